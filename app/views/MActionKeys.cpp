#include "MActionKeys.h"

#include <QAction>
#include <QToolBar>

QKeySequence MActionKeys::key(Role role)
{
    switch (role) {
    case ShowBase: return QKeySequence(Qt::Key_F3);
    case Add: return QKeySequence(Qt::Key_Insert);
    case Change: return QKeySequence(Qt::Key_F4);
    case Edit: return QKeySequence(Qt::Key_F2);
    case Delete: return QKeySequence(Qt::Key_Delete);
    case Default: return QKeySequence(Qt::CTRL + Qt::Key_D);
    }
    return QKeySequence();
}

void MActionKeys::bind(QAction* action, Role role, QWidget* target)
{
    const QKeySequence sequence = key(role);
    action->setShortcut(sequence);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    target->addAction(action);
    action->setToolTip(action->text() + QStringLiteral(" (") + sequence.toString(QKeySequence::NativeText)
                       + QStringLiteral(")"));
}

void MActionKeys::takeFocus(QToolBar* toolBar)
{
    toolBar->setFocusPolicy(Qt::TabFocus);
    toolBar->setStyleSheet(QStringLiteral("QToolBar:focus { border: 1px solid palette(highlight); }"));
}
