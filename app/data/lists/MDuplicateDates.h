#pragma once

class QSqlDatabase;

// The sale and due dates that the document lists show for the duplicates, which are
// their parents' (a duplicate of a correction shows the correction's), kept in a
// temporary table of the connection with an index by kind and date each:
//   temp.duplicate_date (id, kind, date_sell, date_pay)
// id is the duplicate's, kind its invoice_kind; the dates are the list's texts of
// _date_sell_ and _date_pay_, NULL where the parent is gone. A list sorted by one of
// these dates reads the duplicates in its order from the table and counts them there,
// instead of reading every duplicate's parent. The table follows the documents through
// the document journal (MDocumentChanges): only the duplicates of changed documents are
// written again, everything when any row may have changed.
namespace MDuplicateDates {

// Brings the table up to date with the documents on `db`; false when it cannot, and
// the table is then not to be read.
bool refresh(const QSqlDatabase& db);

} // namespace MDuplicateDates
