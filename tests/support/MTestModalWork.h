#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Works a modal window from within the loop it runs in, for a test whose next call opens
// the window and returns only once it has closed. `work` runs as soon as `find` gives a
// shown window. A window that the work left open (a check in it failed, or its OK did not
// close it) or none shown within the bound: the popups and the modal window are closed, so
// that the call returns at once, and the test fails naming `what`.
class MTestModalWork : public QObject
{
public:
    using Find = std::function<QWidget*()>;
    using Work = std::function<void(QWidget* window)>;

    MTestModalWork(const QString& what, const Find& find, const Work& work);
    // The active modal window, when it is a `Window`, worked on as `work` says.
    template <typename Window>
    static Find activeModal()
    {
        return [] { return qobject_cast<Window*>(QApplication::activeModalWidget()); };
    }

    // The work ran, passed and its window closed.
    bool done() const;
    // Waits, for a call that opened the window without waiting in it, until the work has
    // ended or the window did not show within the bound; then done().
    bool waitDone();

private:
    void look();
    void fail(const QString& why);
    // Closes the popups and `window`, or the active modal window without one.
    static void closeOpen(QWidget* window);

    const QString m_what;
    const Find m_find;
    const Work m_work;
    QTimer m_poll;
    QTimer m_bound;
    bool m_ended = false;
    bool m_done = false;
};
