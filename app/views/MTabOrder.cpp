/*
 * Orders Tab focus through a given list of fields, and finds the first input field inside a
 * container by walking Qt's focus chain.
 */
#include "MTabOrder.h"

#include <QPushButton>
#include <QTabBar>
#include <QWidget>

void MTabOrder::chain(const QList<QWidget*>& fields)
{
    for (int i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields.at(i - 1), fields.at(i));
}

QWidget* MTabOrder::firstField(QWidget* root)
{
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // root; widgets outside root are passed over, not a stop.
    for (QWidget* widget = root->nextInFocusChain(); widget != root; widget = widget->nextInFocusChain()) {
        const bool field = root->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)
            && widget->isEnabled() && widget->isVisibleTo(root) && !widget->focusProxy()
            && !qobject_cast<QTabBar*>(widget) && !qobject_cast<QPushButton*>(widget);
        if (field)
            return widget;
    }
    return nullptr;
}
