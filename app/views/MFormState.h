#pragma once

#include <QStringList>

class QWidget;

// What the user can change in a window: the texts, ticks, choices, dates and
// the rows of the lists under a widget, read in a fixed order, so that two
// readings compare equal exactly when nothing was changed in between (or a
// change was undone). Other windows among the children (record dialogs,
// pop-ups) and read-only fields are left out.
class MFormState
{
public:
    static QStringList read(const QWidget* root);

    // Asks "Czy zamknąć bez zapisania zmian?" with No as the default; true when the
    // user answers Yes.
    static bool confirmDiscard(QWidget* dialog);
};
