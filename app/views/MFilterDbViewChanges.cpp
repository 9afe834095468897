/*
 * Brings the filter tree up to the documents changed since it was counted, without counting it
 * again. It asks the document journal for the changed ids and runs a query giving the tree rows of
 * those documents now and before the changes. Each distinct entry is then read once more from its
 * own reads. Entries with no document are removed from the model and the others are added where
 * missing. A false result means the tree must be counted again.
 */
#include "MFilterDbView.h"

#include "views/MSqlQueryTreeModel.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// More documents changed than this are followed by counting the tree again.
const int followedDocuments = 200;

// The values on the path of a tree row's text, from its group down.
QStringList pathValues(const QString& row)
{
    QStringList values;
    for (const QString& level : row.split(QLatin1Char('\n'))) {
        const QStringList parts = level.split(QLatin1Char('\t'));
        // A level "label\tvalue" gives its value and a level without a tab gives itself, so
        // "Rodzaj\t2\nFaktura\t5" gives ["2", "5"].
        values << (parts.size() > 1 ? parts.at(1) : parts.at(0));
    }
    return values;
}

} // namespace

bool MFilterDbView::followDocumentChanges()
{
    // Counts from another day are not followed, because which documents are overdue depends on the
    // date.
    if (!m_treeModel || !m_countedMark.isKnown() || m_countedDay != QDate::currentDate())
        return false;
    const QSqlDatabase db = QSqlDatabase::database();
    const MDocumentChanges::Mark now = documentsMark();
    QVariantList ids;
    if (!now.isKnown() || !MDocumentChanges::changedSince(db, m_countedMark, followedDocuments, &ids))
        return false;
    // With no changed ids, only the mark moves.
    if (!ids.isEmpty() && !checkEntriesAgain(changedDocumentsTreeQuery(ids, m_countedMark)))
        return false;
    // The next call reads the journal from this point on.
    m_countedMark = now;
    return true;
}

bool MFilterDbView::checkEntriesAgain(const QString& sql)
{
    QList<QStringList> entries;
    QSet<QString> seen;
    QSqlQuery rows;
    rows.setForwardOnly(true);
    if (sql.isEmpty() || !rows.exec(sql))
        return false;
    while (rows.next()) {
        const QString row = rows.value(0).toString();
        // The rows from before and after the changes often repeat an entry, so each row is taken
        // once.
        if (!row.isEmpty() && !seen.contains(row)) {
            seen.insert(row);
            entries << pathValues(row);
        }
    }
    rows.finish();

    // Every entry is read before the tree changes: one that cannot be leaves the tree as it was.
    QList<QStringList> reads;
    for (const QStringList& values : qAsConst(entries)) {
        reads << entryReads(values);
        if (reads.last().isEmpty())
            return false;
    }
    QStringList present;
    QList<QStringList> absent;
    for (int entry = 0; entry < entries.size(); ++entry) {
        QString found;
        // For an entry under a base seller, the originals are read first and then the copies.
        for (const QString& read : reads.at(entry)) {
            QSqlQuery query;
            query.setForwardOnly(true);
            if (!query.exec(read))
                return false;
            if (query.next())
                found = query.value(0).toString();
            query.finish();
            if (!found.isEmpty())
                break;
        }
        if (found.isEmpty())
            absent << entries.at(entry);
        else
            present << found;
    }
    for (const QStringList& values : qAsConst(absent))
        m_treeModel->removeEntry(values);
    m_treeModel->addMissing(present);
    return true;
}
