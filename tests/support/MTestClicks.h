#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QPushButton;
class QTableView;
class QToolButton;
class QWidget;

// Where a user clicks: the widgets a test presses with the mouse, found by what the
// user reads on them.

// The push button under `parent` whose text, without surrounding blanks, is `text`.
QPushButton* pushButtonNamed(QWidget* parent, const QString& text);

// The button that a toolbar under `window` shows for its action `text`.
QToolButton* toolBarButton(QWidget* window, const QString& text);

// The first cell of `row` that `table` shows; invalid while the row is not laid out.
QRect shownCell(const QTableView* table, int row);

// A double click at `pos` of `widget` as the system delivers it: press, release, double
// click, release. QTest::mouseDClick() sends the double click alone, which an item view
// takes for no double click, having seen no press on the item.
void doubleClickAt(QWidget* widget, const QPoint& pos);
