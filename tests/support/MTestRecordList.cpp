#include "MTestRecordList.h"

#include "core/MAppWnd.h"
#include "records/MRecordDbView.h"
#include "views/MTabWidget.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QItemSelectionModel>

// Opens a view in this order: its widgets are built, the view is shown, and only then does
// afterInitWidget() run.
void openRecordList(MRecordDbView* view)
{
    view->initWidget();
    view->show();
    view->afterInitWidget();
}

MRecordDbView* openListTab(MAppWnd* window, int kind)
{
    window->loadTab(kind);
    // Returns null when the current tab is not an MRecordDbView.
    return qobject_cast<MRecordDbView*>(window->tabMain()->currentWidget());
}

QList<int> listIds(const MTableView* table, int column)
{
    QList<int> ids;
    const QAbstractItemModel* model = table->model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids.append(model->index(row, column).data().toInt());
    return ids;
}

// Clears the selection first, then adds each whole row. Column 1 only serves as the index that
// names the row.
void selectListRows(MTableView* table, const QList<int>& rows)
{
    table->selectionModel()->clear();
    for (int row : rows) {
        table->selectionModel()->setCurrentIndex(table->model()->index(row, 1),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

int listRowDefault(const MTableView* table)
{
    const auto* model = qobject_cast<const MSqlQueryModel*>(table->model());
    // Returns -1 when the table's model is not an MSqlQueryModel.
    return model ? model->rowDefault() : -1;
}

void setOptions(const QStringList& keyValues)
{
    // Splits each entry at its first '=': "a=b=c" sets option "a" to "b=c". An entry with no '='
    // sets an empty value.
    for (const QString& keyValue : keyValues)
        MAppWnd::setOption(keyValue.section(QLatin1Char('='), 0, 0), keyValue.section(QLatin1Char('='), 1));
}
