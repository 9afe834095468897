#include "MTestInvoiceList.h"

#include "documents/MInvoiceDbView.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A value as text, the days overdue of a payment text left out: they grow at midnight.
QString dayless(const QVariant& value)
{
    static const QRegularExpression days(QStringLiteral(" \\(\\d+ (dni|dzień)\\)$"));
    return value.isNull() ? QStringLiteral("<NULL>") : value.toString().remove(days);
}

} // namespace

std::unique_ptr<MInvoiceDbView> openSalesList()
{
    auto view = std::make_unique<MInvoiceDbView>(nullptr, nullptr, 7);
    view->initWidget();
    view->afterInitWidget();
    view->resize(1000, 600);
    view->show();
    return view;
}

void sortInvoiceList(MInvoiceDbView* view, int column, Qt::SortOrder order)
{
    QHeaderView* header = view->tableView()->horizontalHeader();
    if (header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order)
        view->refreshFilter();
    else
        header->setSortIndicator(column, order);
}

QList<QStringList> wholeInvoiceList(MInvoiceDbView* view)
{
    QList<QStringList> rows;
    QSqlQuery query;
    if (!query.exec(view->buildSqlQuery(false, false, false)))
        return rows;
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < query.record().count(); ++column)
            row << dayless(query.value(column));
        rows << row;
    }
    return rows;
}

QStringList invoiceListRow(MSqlQueryModel* model, int row)
{
    const QSqlRecord record = model->record(row);
    QStringList values;
    for (int column = 0; column < record.count(); ++column)
        values << dayless(record.value(column));
    return values;
}

int rowOfDocument(const QList<QStringList>& list, int id)
{
    for (int row = 0; row < list.size(); ++row) {
        if (list.at(row).first().toInt() == id)
            return row;
    }
    return -1;
}
