#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>

#include <functional>

// Answers the program's real message boxes as a person does, for tests that run
// without the boxes' automatic answers: each box that comes up is looked at for a
// while, then its button is clicked through the box's window, so that a modal
// window standing over the box takes the click as it would take a person's.
// What the person met is kept for the test.
class MTestBoxClicks : public QObject
{
    Q_OBJECT

public:
    struct Met
    {
        QString title;
        QString text;
        // What the box keeps for its "Show Details..." button.
        QString details;
        // The box was the active window when it was clicked.
        bool active = false;
        // While it was looked at, a splash screen showed or another modal window stood over it.
        bool covered = false;
        // The click through its window closed it; otherwise its button was pressed past the
        // window, so that the program could go on.
        bool answered = false;
    };

    MTestBoxClicks();

    // The answer to the next box that comes up, clicked once it has been looked at for
    // `lookMilliseconds`; `whenAsked` runs just before the click.
    void answer(QMessageBox::StandardButton button, int lookMilliseconds = 0,
                const std::function<void()>& whenAsked = {});

    // The boxes met so far, in order.
    QList<Met> met() const;

private:
    struct Answer
    {
        QMessageBox::StandardButton button;
        int lookMilliseconds;
        std::function<void()> whenAsked;
    };

    void look();
    void click();
    static bool splashShows();

    QTimer m_timer;
    QQueue<Answer> m_answers;
    QList<Met> m_met;
    QPointer<QMessageBox> m_box;
    Answer m_answer{QMessageBox::NoButton, 0, {}};
    QElapsedTimer m_looking;
};
