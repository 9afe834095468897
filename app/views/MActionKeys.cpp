/*
 * Gives the toolbar actions of a list or text box their keys and lets the keyboard reach toolbar
 * buttons. bind() sets an action's key from its role and ties the key to one target widget.
 * takeFocus() makes a whole toolbar one Tab stop. takeButtonFocus() makes each tool button its own
 * Tab stop and shares one Enter filter among them.
 */
#include "MActionKeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

// Enter on a focused tool button presses it, as Space does: a tool button takes only Space.
class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    // Only Return or Enter on a QToolButton is handled, and that key press is consumed. Any other
    // key, and any widget that is not a tool button, goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter))
            return false;
        button->click();
        return true;
    }
};

} // namespace

QKeySequence MActionKeys::key(Role role)
{
    // A role missing from the switch falls through to an empty sequence, which gives the action no
    // key.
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
    // The key works only while the target or one of its children has the focus. Adding the action
    // to the target is what ties the key to that widget.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    target->addAction(action);
    // The tool tip is the text with the key in the platform's notation, such as "Edytuj (F2)".
    action->setToolTip(action->text() + QStringLiteral(" (") + sequence.toString(QKeySequence::NativeText)
                       + QStringLiteral(")"));
}

void MActionKeys::takeFocus(QToolBar* toolBar)
{
    // TabFocus makes the toolbar a Tab stop that a mouse click does not focus.
    toolBar->setFocusPolicy(Qt::TabFocus);
    toolBar->setStyleSheet(QStringLiteral("QToolBar:focus { border: 1px solid palette(highlight); }"));
}

QList<QWidget*> MActionKeys::takeButtonFocus(QToolBar* toolBar)
{
    // One filter serves every button, and as the toolbar's child it is destroyed with the toolbar.
    auto* enterFilter = new EnterPressesButton(toolBar);
    QList<QWidget*> buttons;
    for (QAction* action : toolBar->actions()) {
        auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        // Entries that are not tool buttons, such as separators or embedded widgets, are skipped
        // and left out of the result.
        if (!button)
            continue;
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(enterFilter);
        buttons << button;
    }
    return buttons;
}
