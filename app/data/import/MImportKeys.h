#pragma once

#include "data/import/MRowIdRanges.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class MSqlInsertLine;
struct sqlite3;

// The rows of an imported file whose ids other rows of the database hold.
// The runner sets them aside (MSqlScriptRunner::heldTable) instead of
// failing their lines; after the last line each of them is either the same
// row as the one under its id (skipped, as in a file imported again) or
// brought over under a new id, and every link of the file's rows to it
// follows it: a line of a document that got a new id belongs to that
// document, never to the record that holds the old id.
//
// The ids the file's lines give are read once before they run, and which of
// them the database holds once when the run begins: a line all of whose rows
// have taken ids goes aside at once (takenTable), without failing first.
class MImportKeys
{
    Q_DECLARE_TR_FUNCTIONS(MImportKeys)

public:
    // Whether rows of `table` with a taken key `key` are brought over: the
    // user's records, documents and their parts keyed by `id`; the
    // program's dictionaries (countries, kinds, payment forms) keep their
    // own rows.
    static bool holds(const QString& table, const QString& key);

    // A statement line of the file, before the run: the ids a plain INSERT
    // gives rows of a table whose rows are brought over.
    void lineScanned(const MSqlInsertLine& line);
    // Reads which of those ids rows of `db` hold, inside the import's
    // transaction. An empty text on success, otherwise what failed.
    QString readTaken(sqlite3* db);
    // The table of a plain INSERT line whose every row has an id that a row
    // of the database held when the run began; empty for any other line.
    QString takenTable(const MSqlInsertLine& line) const;
    // A line deleted rows of `table` or gave them other ids: which of its ids
    // are taken is no longer known before a line runs.
    void keysChanged(const char* table);

    // A line of the file failed for its own data: the rows it names by id
    // in an INSERT ("INSERT INTO invoice (id, ...) VALUES (5, ...)", also a
    // line cut short after the id) are not in the database. When it inserts
    // into a table that others link to and its ids cannot all be read (the
    // line is cut before them, or gives none), every row of the file that
    // links into that table to an id the file itself did not insert is set
    // aside with it: that row may belong to the failed one. `sqliteTable`:
    // the table SQLite read the line to insert into, when it did; a line
    // whose table only SQLite reads names no id.
    void lineFailed(const QByteArray& statement, const QString& sqliteTable);
    // The rows of `table` that a failed line stored before it failed, undone with it.
    void rowsFailed(const QString& table, const MRowIdRanges& rows);

    // A column of `table` that holds the id of a row of `parent`.
    struct Link
    {
        const char* table;
        const char* column;
        const char* parent;
    };
    // The tables whose rows are brought over, parents before the rows that link to them.
    static QStringList movedTableNames();
    // The links that follow the rows brought over to their new ids.
    static QVector<Link> followedLinks();

    // Brings the rows set aside over on `db`, inside the import's
    // transaction. `inserted`: the rows the import's lines added, by table,
    // whose links follow the rows that got new ids. An empty text on
    // success, otherwise what failed.
    QString bringOver(sqlite3* db, const QHash<QString, MRowIdRanges>& inserted);

    // Rows set aside that were already there under their ids, the same in every column.
    qint64 sameRows() const { return m_sameRows; }
    // Rows brought over under new ids.
    qint64 movedRows() const { return m_movedRows; }
    // One line per table of the rows brought over, their ids in the file
    // and in the database: "buyer: 1 → 9, 2 → 10".
    QStringList movedLines() const { return m_movedLines; }
    // One line per table of the rows set aside with their failed records:
    // "invoice_product_misc (pominięte razem z rekordem, do którego należą): 6".
    QStringList setAsideLines() const { return m_setAsideLines; }

private:
    QHash<QString, MRowIdRanges> m_failed; // by table
    QSet<QString> m_unread;                // tables of failed rows whose ids could not be read
    QHash<QByteArray, MRowIdRanges> m_fileIds; // by table, the ids the file's lines give
    QHash<QByteArray, MRowIdRanges> m_taken;   // of those, the ones the database held as the run began
    QStringList m_setAsideLines;
    qint64 m_sameRows = 0;
    qint64 m_movedRows = 0;
    QStringList m_movedLines;
};
