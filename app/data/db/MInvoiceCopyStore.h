#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class QSqlRecord;

// Stores the copies of one save (MInvoiceCopies::storeCopy and
// storeWorkingCopy): each copy table's columns are read once and its
// look-up, insert and working-row statements are prepared once, however many
// copies of it the save stores. Meant to live no longer than the save, since
// a later change of a table's columns is not seen.
class MInvoiceCopyStore
{
public:
    // As MInvoiceCopies::storeCopy.
    int storeCopy(const QString& table, const QSqlRecord& copy);
    // As MInvoiceCopies::storeWorkingCopy.
    int storeWorkingCopy(const QString& table, int workingId);
    // The id of a stored copy of `table` whose content columns are all empty
    // (NULL or the empty text), fingerprinted as a record that has none; 0
    // when there is none, -1 when the look-up failed.
    int findEmptyCopy(const QString& table);
    // The database's reason why the last store failed; empty when the
    // database reported none (no such copy table or working row).
    QString errorText() const;

private:
    struct Statements
    {
        QStringList columns;    // content columns, as MInvoiceCopies::contentColumns
        QStringList md5Columns;
        QSqlQuery find;
        QSqlQuery insert;
        QSqlQuery working;
    };

    // Null for a table that is not a copy table.
    Statements* statementsOf(const QString& table);

    // The reason of `query`'s failure kept in m_errorText; returns 0, the failed store.
    int fail(const QSqlQuery& query);

    QHash<QString, Statements> m_tables;
    QString m_errorText;
};
