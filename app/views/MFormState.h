#pragma once

#include <QHash>
#include <QString>

class QWidget;

// What the user can change in a window: the texts, ticks, choices, dates and
// the rows of the lists under a widget, each kept with the widget that holds
// it, so that two readings compare equal exactly when nothing was changed in
// between (or a change was undone). The order in which the children are met
// does not count: showing a page raises it among its siblings. Other windows
// among the children (record dialogs, pop-ups) and read-only fields are left out.
class MFormState
{
public:
    using Values = QHash<const QWidget*, QString>;

    static Values read(const QWidget* root);

    // Asks "Czy zamknąć bez zapisania zmian?" with No as the default; true when the
    // user answers Yes.
    static bool confirmDiscard(QWidget* dialog);
};
