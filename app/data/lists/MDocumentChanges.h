#pragma once

#include <QVariantList>

class QSqlDatabase;

// A journal of the documents changed on a connection, kept by temporary triggers, so
// that a document list kept in its order can put in only the documents that changed
// instead of sorting all of them again. The triggers watch the documents and the tables
// that the list rows show (MInvoiceListQuery::shownTables()): a change of a document's own
// copy of a seller or buyer is a change of the documents that name it, a change of a
// table that many documents show (sellers, payment forms, document kinds, currencies)
// counts as a change of all.
// The triggers see only their own connection: a commit of another connection (another
// program writing the file) counts as a change of all as well.
namespace MDocumentChanges {

// Where the data stood when a mark was taken.
struct Mark
{
    qint64 serial = -1;  // the journal's position
    qint64 version = -1; // the connection's count of other connections' commits (PRAGMA data_version)

    // False for a mark that tells nothing: every row may have changed since.
    bool isKnown() const { return serial >= 0; }
};

// The mark of the data as they stand now, the triggers made when missing. Unknown when
// the triggers cannot be made, and inside an open transaction: its writes may yet be
// undone, and with them the journal's entries that the mark counts.
Mark mark(const QSqlDatabase& db);

// The ids of the documents whose list rows may have changed since `mark`: those changed,
// added or deleted, and the duplicates and corrections that show their data. False when
// any row may have changed (a change of all, another connection's commit, a journal not
// kept all along) and when more than `most` documents did.
bool changedSince(const QSqlDatabase& db, const Mark& mark, int most, QVariantList* ids);

// A table of the documents' rows as they stood before each change and delete since `mark`
// (a row for each), to read in place of the table of documents: id, id_parent_invoice,
// id_seller_base, invoice_kind, is_payed, is_cancelled, date_pay and date_put. Whole only
// where changedSince() tells the changes.
QString formerRows(const Mark& mark);

} // namespace MDocumentChanges
