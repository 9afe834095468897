#pragma once

#include <QVariantList>

class QSqlDatabase;

// A journal of the documents changed on a connection, kept by temporary triggers, so
// that a document list kept in its order can put in only the documents that changed
// instead of sorting all of them again. A change of a table that many documents show
// (sellers, payment forms, document kinds, currencies) counts as a change of all.
namespace MDocumentChanges {

// The journal's position now, the triggers made when missing; -1 when they cannot be made.
qint64 mark(const QSqlDatabase& db);

// The ids of the documents whose list rows may have changed since `mark`: those changed,
// added or deleted, and the duplicates and corrections that show their data. False when
// any row may have changed (a change of all, too many changes, a journal not kept all along).
bool changedSince(const QSqlDatabase& db, qint64 mark, QVariantList* ids);

} // namespace MDocumentChanges
