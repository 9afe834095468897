#pragma once

class QWidget;

// How long a test waits for what a correct program does at once: so long that only a
// fault, never a loaded machine, reaches it.
constexpr int unreachableMilliseconds = 60000;

// Waits until `window` is the application's active window, the one the keys go to;
// false when it did not become so. QTest::qWaitForWindowActive() does not serve a
// dialog: it takes the dialog for active as soon as the window under it is.
bool waitForActiveWindow(QWidget* window);
