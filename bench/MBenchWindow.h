#pragma once

#include <QString>

#include <functional>

class MAppWnd;
class MInvoiceDbView;
class QAction;

// The program's own main window driven by a benchmark, in a process whose home (and so
// the program's folders) is a folder of the benchmark's.
namespace MBenchWindow {

// Handles the window's events for `ms` milliseconds, deleting what was left to be
// deleted later as the program's event loop does.
void settle(int ms);

// Handles events until `done` or `seconds` have passed; false on the latter.
bool waitFor(const std::function<bool()>& done, int seconds = 120);

// The window's command of that text; ends the program when there is none.
QAction* action(const MAppWnd& window, const char* text);

// The sales list's tab of the window, else its current tab's list (null when neither is one).
MInvoiceDbView* salesView(const MAppWnd& window);

// Points the program's folders at `home` and copies `source` to the program's database
// file there; gives that file. Ends the program when it cannot.
QString install(const QString& home, const QString& source);

// Opens the window once on `source` installed under `home`, with the sales list in its
// default order, its filter panel and filter tree on and the first seller the default
// one, and waits for the day's copy, so that a later start on the same home is a day's
// later start; then copies the database as that first start left it to `prepared`. The
// start's work on the database is in it.
void prepareHome(const QString& home, const QString& source, const QString& prepared);

} // namespace MBenchWindow
