/*
 * Polls the top-level widgets every 20 ms for a visible message box, pairs it with the next queued
 * answer and records what it shows in a Met entry. look() handles one box at a time and keeps it
 * in m_box until it has been looked at long enough and is active, or until activation has waited
 * five seconds. click() then clears m_box, runs the whenAsked hook and clicks the chosen button
 * through the box's window.
 */
#include "MTestBoxClicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QSplashScreen>
#include <QWindow>
#include <QtTest>

namespace {

// A box that the window system does not make active within this time is clicked all the same.
const int activationMilliseconds = 5000;

} // namespace

MTestBoxClicks::MTestBoxClicks()
{
    connect(&m_timer, &QTimer::timeout, this, &MTestBoxClicks::look);
    m_timer.start(20);
}

void MTestBoxClicks::answer(QMessageBox::StandardButton button, int lookMilliseconds,
                            const std::function<void()>& whenAsked)
{
    m_answers.enqueue({button, lookMilliseconds, whenAsked});
}

QList<MTestBoxClicks::Met> MTestBoxClicks::met() const
{
    return m_met;
}

bool MTestBoxClicks::splashShows()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QSplashScreen*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

void MTestBoxClicks::look()
{
    // A new box is looked for only when none is being handled; the first visible one found takes
    // the next answer.
    if (!m_box) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            m_box = box;
            // A box that no answer was given for is answered by its default button.
            m_answer = m_answers.isEmpty() ? Answer{QMessageBox::NoButton, 0, {}} : m_answers.dequeue();
            m_met.append({box->windowTitle(), box->text(), box->detailedText(), false, false, false});
            m_looking.start();
            break;
        }
        if (!m_box)
            return;
    }

    Met& met = m_met.last();
    // Once set, covered stays true for this box even if the splash or the other modal goes away.
    met.covered = met.covered || splashShows() || QApplication::activeModalWidget() != m_box;
    const qint64 looked = m_looking.elapsed();
    // Example: with lookMilliseconds 300 and the box active at 100 ms, the click comes on the
    // first tick after 300 ms; a box that never becomes active is clicked after about 5000 ms.
    if (looked < m_answer.lookMilliseconds
        || (QApplication::activeWindow() != m_box && looked < activationMilliseconds))
        return;
    click();
}

void MTestBoxClicks::click()
{
    const QPointer<QMessageBox> box = m_box;
    // m_box is cleared before the hook and the click run, so the next tick looks for a new box
    // rather than handling this one again.
    m_box = nullptr;
    Met& met = m_met.last();
    met.active = QApplication::activeWindow() == box;
    if (m_answer.whenAsked)
        m_answer.whenAsked();

    // Falls back to the box's default button, then to its first button, when the requested button
    // is absent.
    QAbstractButton* button = box->button(m_answer.button);
    if (!button)
        button = box->defaultButton();
    if (!button)
        button = box->buttons().value(0);
    if (!button)
        return;
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(box, button->rect().center()));
    // answered is true only when a specific answer was queued and the click through the window
    // closed or deleted the box.
    met.answered = m_answer.button != QMessageBox::NoButton && (!box || !box->isVisible());
    if (box && box->isVisible())
        button->click();
}
