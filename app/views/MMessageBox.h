#pragma once

#include "data/db/MDataMessage.h"
#include "data/db/MSqlCommit.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

// Every message box of the program goes through here, so that tests can
// answer a box in advance and read what the user would have been told.
// SQLite's own texts that a database error put into the text
// (MSqlErrorText) are shown apart, in the box's details.
class MMessageBox
{
public:
    struct Shown
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QString details;
        // How the box shows its text: Qt::RichText or Qt::PlainText.
        Qt::TextFormat format;
    };

    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // A box whose text is plain text, shown as written whatever it holds: for a text
    // that quotes a record's name or number, which the boxes above would take for
    // markup when it looks like a tag ("<b>"), as they take any text that does.
    static QMessageBox::StandardButton showPlain(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The end of a write (MSqlCommit::text with the caller's `notStored`, which
    // the box shows in `format`): a warning when the change was stored and the
    // disk failed after it, critical when it was not stored or it is not known
    // whether it was; nothing when it was stored cleanly.
    static void showCommit(QWidget* parent, const QString& title, const MSqlCommit& commit,
                           const QString& notStored, Qt::TextFormat format = Qt::PlainText);

    // The message a piece of data work returned, in a box of its kind with an
    // OK button and its details; nothing for an empty message.
    static void show(QWidget* parent, const MDataMessage& message);

    // Test seam: while automatic, no box is shown; each box takes the next
    // queued answer, or its default button (else its first button) when none is queued.
    // `whenAsked` (when given) runs as the box takes that answer, before the program
    // goes on: what the user did while the box was open.
    static void setAutomatic(bool automatic);
    static bool isAutomatic();
    static void setNextAnswer(QMessageBox::StandardButton answer, const std::function<void()>& whenAsked = {});
    static QList<Shown> takeShown();

    // The box that is shown when no test answers: wide enough for the title bar to show
    // the whole title, and centred on the screen while its parent's window is not shown
    // yet (at start-up), instead of on that window's place in a corner.
    static QMessageBox* createBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                  const QString& text, QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton,
                                  Qt::TextFormat format = Qt::AutoText);

private:
    static QMessageBox::StandardButton show(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton,
                                            Qt::TextFormat format = Qt::AutoText,
                                            const QString& plainDetails = QString());
};
