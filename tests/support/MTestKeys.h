#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QTabWidget;
class QWidget;

// A user at the keyboard: keys go to the widget that has the focus, as the system
// delivers them, and windows are switched as a window manager switches them.

// Presses `key` on the open menu or else the widget that has the keyboard focus, or
// else the active window; false when there is none of them.
bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text`, Polish letters too, where pressKey() presses its keys.
bool typeText(const QString& text);
// Presses Tab until `target` has the focus, at most `presses` times; false when Tab
// never reached it.
bool tabTo(QWidget* target, int presses = 40);
// Brings page `index` of `tabs` forward from the tabs' own bar, reached by Tab, by
// Left and Right; false when the bar was not reached or the page did not come.
bool showPageByKeys(QTabWidget* tabs, int index);
// Makes `window` the active window, as Alt+Tab does, and waits until it is.
bool switchToWindow(QWidget* window);

// Runs `open`, which shows a modal window by a key and waits for it to close, and
// meanwhile acts on that window through `act` once it is the active window. Returns
// what went wrong, named by `what`, or an empty text when nothing did. A window that
// never comes is waited for a bounded time; a window that `act` leaves open, or that
// `act` found wrong, is closed, so that `open` returns and the test goes on. Then the
// window that was active before becomes so again.
QString actOnModal(const QString& what, const std::function<void()>& open,
                   const std::function<QString(QWidget* modal)>& act);
