#include "MTestKeys.h"

#include "MTestActiveWindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// Where a key goes: an open menu, else the focused widget, else the active window.
static QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* focused = QApplication::focusWidget())
        return focused;
    return QApplication::activeWindow();
}

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = keyTarget();
    if (!target)
        return false;
    QTest::keyClick(target, key, modifiers);
    return true;
}

bool typeText(const QString& text)
{
    QWidget* target = keyTarget();
    if (!target)
        return false;
    for (const QChar c : text) {
        // QTest finds a key only for an ASCII character; a Polish letter comes, as from a
        // keyboard layout, as the text of a key event.
        if (c.unicode() < 0x80)
            QTest::keyClicks(target, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    return true;
}

bool tabTo(QWidget* target, int presses)
{
    for (int i = 0; i < presses && QApplication::focusWidget() != target; ++i) {
        if (!pressKey(Qt::Key_Tab))
            return false;
    }
    return QApplication::focusWidget() == target;
}

bool showPageByKeys(QTabWidget* tabs, int index)
{
    if (!tabTo(tabs->tabBar()))
        return false;
    for (int i = 0; i < tabs->count() && tabs->currentIndex() != index; ++i)
        pressKey(tabs->currentIndex() < index ? Qt::Key_Right : Qt::Key_Left);
    return tabs->currentIndex() == index;
}

bool switchToWindow(QWidget* window)
{
    // Both the platform and the widgets must take the window for active: while one of
    // them lags behind, its late answer (a window closed just before, under load) makes
    // the other window active again, so the request is made again until both agree.
    const QPointer<QWidget> watched(window);
    return QTest::qWaitFor(
        [&watched] {
            if (!watched)
                return false;
            if (QApplication::activeWindow() == watched && QGuiApplication::focusWindow() == watched->windowHandle())
                return true;
            watched->activateWindow();
            QApplication::setActiveWindow(watched);
            return false;
        },
        unreachableMilliseconds);
}

// Closes `modal`, which a test found wrong or left open, so that the call waiting for it returns.
static void closeModal(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

QString actOnModal(const QString& what, const std::function<void()>& open,
                   const std::function<QString(QWidget* modal)>& act)
{
    QString failure = what + QStringLiteral(": the window never opened");
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const QPointer<QWidget> owner = QApplication::activeWindow();
    bool acted = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal || modal == before) {
            if (!acted && waited.elapsed() > unreachableMilliseconds)
                poll.stop();
            return;
        }
        if (acted) {
            // One key, one window: a second one means the key acted twice.
            failure = what + QStringLiteral(": another window, %1, opened after it").arg(modal->metaObject()->className());
            closeModal(modal);
            return;
        }
        acted = true;
        failure = waitForActiveWindow(modal) ? act(modal) : what + QStringLiteral(": the window never became active");
        if (modal && modal->isVisible()) {
            if (failure.isEmpty())
                failure = what + QStringLiteral(": the window stayed open");
            closeModal(modal);
        }
    });
    poll.start();
    open();
    poll.stop();
    // The window manager gives the keys back to the window the closed one stood over.
    if (owner && owner->isVisible() && !switchToWindow(owner) && failure.isEmpty())
        failure = what + QStringLiteral(": the window under it did not become active again");
    return failure;
}
