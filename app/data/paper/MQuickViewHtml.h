#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

// The HTML of the document lists' quick view. One document shows its lines, VAT summary
// and totals (a duplicate as the document it duplicates; a correction with the lines
// before and after and its difference to the corrected document; advance and final
// invoices also with their advance settlement). Several documents show the VAT summary
// and totals over all of them in Polish złoty, as the statement of the same documents
// sums them (MVatSummary::sums), with a grey note on what is left out, or the
// reason why they could not be summed.
namespace MQuickViewHtml {

QString oneDocument(int id);
// `sales`: the documents of the sales list, else of the purchase list.
QString severalDocuments(const QList<int>& ids, bool sales = true);
// The same summed on `db`, a connection of its own beside the window's.
QString severalDocumentsOn(const QList<int>& ids, bool sales, const QSqlDatabase& db);

} // namespace MQuickViewHtml
