/*
 * Helpers that drive the program's own main window from a benchmark process, running the event
 * loop by hand instead of through exec. install points the program's folders at a benchmark home
 * and puts a fresh copy of a database there. prepareHome builds on install: it opens one window,
 * stores the list options, waits for the dated backup and then copies the database out. settle and
 * waitFor run events so that deferred deletions and pending work complete, while action and
 * salesView look things up in a live window. Every failure prints to stderr and ends the process
 * with status 1.
 */
#include "MBenchWindow.h"

#include "MBenchFigures.h"

#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "views/MTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Tab kind that prepareHome passes to loadTab to open the sales list.
const int salesList = 7;

} // namespace

namespace MBenchWindow {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents on its own does not carry out deleteLater requests outside a running loop,
        // so each pass delivers them explicitly.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool waitFor(const std::function<bool()>& done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // done is checked before any events run, so a condition that is already true returns at
        // once; with the default of 120 it gives up after more than 120 000 ms.
        if (timer.elapsed() > seconds * 1000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QAction* action(const MAppWnd& window, const char* text)
{
    const QString wanted = QString::fromUtf8(text);
    for (QAction* candidate : window.findChildren<QAction*>())
        if (candidate->text() == wanted)
            return candidate;
    fail(QStringLiteral("no action %1").arg(wanted));
}

MInvoiceDbView* salesView(const MAppWnd& window)
{
    const int index = window.indexOfTab(QStringLiteral("MInvoiceDbView_Sell"));
    return qobject_cast<MInvoiceDbView*>(index >= 0 ? window.tabMain()->widget(index)
                                                    : window.tabMain()->currentWidget());
}

QString install(const QString& home, const QString& source)
{
    MBenchFigures::useHome(home);
    // Must follow useHome so that pathData is derived from the new home.
    MAppWnd::initPaths();
    const QString dbFile = MAppWnd::pathData + QStringLiteral("data/Invoice.db3");
    // QFile::copy will not overwrite an existing file, so the old one is removed first.
    QFile::remove(dbFile);
    if (!QFile::copy(source, dbFile))
        fail(QStringLiteral("cannot copy %1 to %2").arg(source, dbFile));
    // Makes the copy writable by its owner even when the source file was read-only.
    QFile::setPermissions(dbFile, QFile::ReadOwner | QFile::WriteOwner);
    return dbFile;
}

void prepareHome(const QString& home, const QString& source, const QString& prepared)
{
    const QString dbFile = install(home, source);
    {
        MAppWnd window;
        if (window.hasEnded())
            fail(QStringLiteral("the window did not open"));
        window.loadTab(salesList, true);
        for (const char* suffix : {"INVOICE_SELL_DB_VIEW", "INVOICE_BUY_DB_VIEW"}) {
            const QString view = QString::fromLatin1(suffix);
            MAppWnd::setOption(QStringLiteral("COLUMN_SORT_") + view, QStringLiteral("0;0"));
            MAppWnd::setOption(QStringLiteral("FILTER_SHOW_") + view, QStringLiteral("1"));
            MAppWnd::setOption(QStringLiteral("FILTER_TREE_SWITCH_") + view, QStringLiteral("1"));
            MAppWnd::setOption(QStringLiteral("FILTER_TREE_UNCHECKED_") + view, QString());
            MAppWnd::setOption(QStringLiteral("SEARCH_SWITCH_") + view, QStringLiteral("0"));
        }
        // The user's own seller is the default one, so that a new document's editor
        // proposes its next number.
        MAppWnd::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), QStringLiteral("1"));
        window.saveTabs();
        // The backup name carries today's date as yyyyMMdd, so only a backup made today satisfies
        // the wait.
        const QString backup = MAppWnd::pathData + QStringLiteral("data/backup/Invoice_")
            + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");
        if (!waitFor([&backup] { return QFileInfo(backup).size() > 0; }, 600))
            fail(QStringLiteral("the day's copy was not made"));
        // Lets the last events run before the window is destroyed at the end of this scope.
        settle(300);
    }
    // Runs only after the window is gone, so the copy below is taken from a closed database.
    MBenchFigures::closeConnection();
    QFile::remove(prepared);
    if (!QFile::copy(dbFile, prepared))
        fail(QStringLiteral("cannot copy the prepared database"));
}

} // namespace MBenchWindow
