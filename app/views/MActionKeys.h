#pragma once

#include <QKeySequence>
#include <QList>

class QAction;
class QToolBar;
class QWidget;

// The keys of the actions on a toolbar that serves one list or text box. A key acts
// only while the widget it is bound to, or a widget inside it, has the focus: two
// toolbars on one page keep their keys apart, and a text field keeps Insert and Delete
// for typing. Each action's tool tip names its key.
class MActionKeys
{
public:
    enum Role
    {
        ShowBase, // F3, "Pokaż bazę"
        Add,      // Insert, "Dodaj"
        Change,   // F4, "Zamień"
        Edit,     // F2, "Edytuj"
        Delete,   // Delete, "Usuń"
        Default,  // Ctrl+D, "Domyślny"
    };

    static QKeySequence key(Role role);
    // Gives `action` the key of `role`, acting while `target` holds the focus.
    static void bind(QAction* action, Role role, QWidget* target);
    // Makes a toolbar one stop of the Tab order, marked while it holds the focus, for
    // the keys of a toolbar whose text box must not take them.
    static void takeFocus(QToolBar* toolBar);
    // Makes each button of a toolbar whose actions have no keys a stop of the Tab order,
    // which Space and Enter press. Returns the buttons in the toolbar's order.
    static QList<QWidget*> takeButtonFocus(QToolBar* toolBar);
};
