/*
 * Turns Enter on an item view into the enterPressed signal carrying the current index. install()
 * makes the filter the view's child. focusFirstItem() sets a current item so that the first Enter
 * already has an item to act on.
 */
#include "MEnterKeyFilter.h"

#include <QAbstractItemView>
#include <QKeyEvent>

MEnterKeyFilter::MEnterKeyFilter(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
{
}

MEnterKeyFilter* MEnterKeyFilter::install(QAbstractItemView* view)
{
    auto* filter = new MEnterKeyFilter(view);
    view->installEventFilter(filter);
    return filter;
}

void MEnterKeyFilter::focusFirstItem(QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    // With no model or no rows, only the focus is given. NoUpdate sets the current item without
    // selecting it.
    if (model && model->rowCount() > 0)
        view->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::NoUpdate);
    view->setFocus();
}

bool MEnterKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const QModelIndex current = m_view->currentIndex();
    // Enter is consumed even without a current item, so the dialog's default button does not act
    // on it either.
    if (current.isValid())
        emit enterPressed(current);
    return true;
}
