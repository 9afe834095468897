#pragma once

#include <QList>
#include <QStringList>
#include <Qt>

#include <memory>

class MInvoiceDbView;
class MSqlQueryModel;

// Short ways to read the document lists in tests against the list read whole by its
// own statement. Rows are compared as text with the days overdue of a payment text left
// out: they grow at midnight, and a test may run across it.

// The sales list, built, shown at a fixed size and with its filter panel restored.
std::unique_ptr<MInvoiceDbView> openSalesList();

// Sorts `view` by `column` in `order` as a click on its header does; when the list is
// sorted so already, which the header would not tell, runs its statement again instead.
void sortInvoiceList(MInvoiceDbView* view, int column, Qt::SortOrder order);

// The list's statement read to its end, row by row as text.
QList<QStringList> wholeInvoiceList(MInvoiceDbView* view);

// The values of a row as the model holds them, before their display, as text.
QStringList invoiceListRow(MSqlQueryModel* model, int row);

// The row of document `id` in `list` (rows read whole, the id first), -1 for none.
int rowOfDocument(const QList<QStringList>& list, int id);
