/*
 * Polls with QTest::qWaitFor until the given widget is the active window; a deleted widget never
 * counts.
 */
#include "MTestActiveWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

bool waitForActiveWindow(QWidget* window)
{
    const QPointer<QWidget> watched(window);
    return QTest::qWaitFor([&watched] { return watched && QApplication::activeWindow() == watched; },
                           unreachableMilliseconds);
}
