/*
 * Helpers that find widgets by their shown text or by a table row, and send QTest mouse input to
 * them.
 */
#include "MTestClicks.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

QPushButton* pushButtonNamed(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        // Text is trimmed, so padding around a button's label does not matter; the first match is
        // returned.
        if (button->text().trimmed() == text)
            return button;
    }
    return nullptr;
}

QToolButton* toolBarButton(QWidget* window, const QString& text)
{
    for (QToolBar* toolBar : window->findChildren<QToolBar*>()) {
        for (QAction* action : toolBar->actions()) {
            if (action->text() == text)
                return qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
        }
    }
    return nullptr;
}

QRect shownCell(const QTableView* table, int row)
{
    // Gives the rectangle of the row's first column that is not hidden, or an empty QRect when all
    // are hidden.
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            return table->visualRect(table->model()->index(row, column));
    }
    return QRect();
}

void doubleClickAt(QWidget* widget, const QPoint& pos)
{
    // A plain click comes first so the widget gets a whole press and release before the double
    // click, and the final release leaves the button up.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
}
