#pragma once

class QDialog;
class QPushButton;
class QWidget;

// Lays `dialog` out as a grid with margin 5 and spacing 0: `content` on top,
// a gap of 5, then "OK" and "Anuluj" (70 x 25, with their icons) side by side
// at the bottom right, last in the Tab round, "OK" the default button; the first field of `content` has the focus.
// Gives the two buttons for the caller to connect.
void layOutOkCancel(QDialog* dialog, QWidget* content, QPushButton** ok, QPushButton** cancel);
