/*
 * Gives a flat push button a border in the highlight colour while it has the focus.
 */
#include "MFocusMark.h"

#include <QPushButton>

void markFlatButtonFocus(QPushButton* button)
{
    button->setStyleSheet(QStringLiteral("QPushButton:flat:focus { border: 1px solid palette(highlight); }"));
}
