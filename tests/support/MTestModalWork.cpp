/*
 * Drives a modal window from inside the event loop that the window's own exec runs, for a test
 * whose call blocks until that window closes. The constructor starts two timers: a 10 ms poll that
 * calls look(), and a single-shot bound that ends the wait when no window shows. look() runs the
 * work once and then waits for the window to close. m_ended tells waitDone() that one of these two
 * paths has finished, and m_done records whether the work passed.
 */
#include "MTestModalWork.h"

#include "MTestActiveWindow.h"

#include <QApplication>
#include <QDialog>
#include <QtTest>

MTestModalWork::MTestModalWork(const QString& what, const Find& find, const Work& work)
    : m_what(what)
    , m_find(find)
    , m_work(work)
{
    // Polling from a timer lets look() run inside the nested loop of the window's exec, while the
    // test's own call is still blocked.
    connect(&m_poll, &QTimer::timeout, this, &MTestModalWork::look);
    m_poll.start(10);
    m_bound.setSingleShot(true);
    // No window showed: stop polling, fail, and close whatever modal window is active, so that a
    // blocked call can return.
    connect(&m_bound, &QTimer::timeout, this, [this] {
        m_poll.stop();
        m_ended = true;
        fail(QStringLiteral("did not show within %1 s").arg(unreachableMilliseconds / 1000));
        closeOpen(nullptr);
    });
    m_bound.start(unreachableMilliseconds);
}

bool MTestModalWork::done() const
{
    return m_done;
}

bool MTestModalWork::waitDone()
{
    // The window's bound, then as long again for the work.
    return QTest::qWaitFor([this] { return m_ended; }, 2 * unreachableMilliseconds) && m_done;
}

void MTestModalWork::look()
{
    QWidget* found = m_find();
    if (!found || !found->isVisible())
        return;
    m_poll.stop();
    m_bound.stop();
    // The guard becomes null if the work deletes the window, so the close check below never reads
    // a freed widget.
    const QPointer<QWidget> window(found);
    const bool failedBefore = QTest::currentTestFailed();
    m_work(found);
    const auto closed = [&window] { return !window || !window->isVisible(); };
    // Only a failure raised during this work closes the window at once; a failure from earlier in
    // the test does not.
    if (QTest::currentTestFailed() && !failedBefore) {
        closeOpen(window);
    } else if (!QTest::qWaitFor(closed, unreachableMilliseconds)) {
        fail(QStringLiteral("stayed open after the test's work"));
        closeOpen(window);
    } else {
        m_done = !QTest::currentTestFailed();
    }
    // Set last on every path, so waitDone() only returns once the close has been waited for.
    m_ended = true;
}

void MTestModalWork::fail(const QString& why)
{
    QTest::qFail(qPrintable(m_what + QLatin1Char(' ') + why), __FILE__, __LINE__);
}

void MTestModalWork::closeOpen(QWidget* window)
{
    // At most ten popups are closed, so a popup that refuses to close cannot keep this loop
    // running.
    for (int popups = 0; popups < 10 && QApplication::activePopupWidget(); ++popups)
        QApplication::activePopupWidget()->close();
    if (!window)
        window = QApplication::activeModalWidget();
    // Rejecting a dialog ends its exec, which lets the blocked call return.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else if (window)
        window->close();
}
