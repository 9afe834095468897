#pragma once

#include <QString>

class QSqlDatabase;

// The documents' buyer keys (invoice.buyer_order): the sort key, in the Polish
// collation, of the name of the buyer that a document's list row shows: its own buyer's,
// a duplicate's parent's. By them the document lists read each kind in their buyers'
// order from an index. The file's triggers empty a key whose buyer may have changed,
// whatever program writes the file; the program writes the keys again in its own writes
// of documents and buyers' copies, and at the start. A list finds the keys complete or
// sorts by the names themselves: a key not yet written costs speed, never the order.
namespace MBuyerOrderKeys {

// The kinds of the duplicates, whose list rows show their parent's data (SQL list).
extern const char* const duplicateKinds;

// Writes the key of every document that has none, on the default connection, inside
// the caller's transaction: empty text, else the reason.
QString fill();

// Whether every document of `db` has its key; false when it cannot be read.
bool complete(const QSqlDatabase& db);

// At the start, in a transaction of its own: the keys that another version of the
// collation made are emptied (all of them, once), then every missing key is written.
// Empty text, else the reason; what is not written is written at the next start.
QString refreshAtStart();

} // namespace MBuyerOrderKeys
