#include "MCheckKeys.h"

#include "views/MSelectListModel.h"
#include "views/MSqlQueryTreeModel.h"

#include <QAbstractItemView>
#include <QKeyEvent>

MCheckKeys::MCheckKeys(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
{
}

void MCheckKeys::install(QAbstractItemView* view)
{
    view->installEventFilter(new MCheckKeys(view));
}

bool MCheckKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tick = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!tick || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A key held down ticks once, not on and off as long as it is held.
    if (key->isAutoRepeat())
        return true;
    return tickCurrentRow();
}

bool MCheckKeys::tickCurrentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return false;
    // The mark stands in column 0, whichever cell of the row is current.
    if (auto* list = qobject_cast<MSelectListModel*>(m_view->model())) {
        list->itemClicked(current.sibling(current.row(), 0));
        return true;
    }
    if (auto* tree = qobject_cast<MSqlQueryTreeModel*>(m_view->model())) {
        tree->treeViewItemClicked(current);
        return true;
    }
    return false;
}
