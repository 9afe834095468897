#include "MMessageBox.h"

#include "data/db/MSqlErrorText.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QQueue>
#include <QSpacerItem>
#include <QTextDocument>

#include <memory>

namespace {

struct Answer
{
    QMessageBox::StandardButton button;
    std::function<void()> whenAsked;
};

struct Seam
{
    bool automatic = false;
    QQueue<Answer> answers;
    QList<MMessageBox::Shown> shown;
};

Seam& seam()
{
    static Seam instance;
    return instance;
}

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (uint bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::NoButton;
}

} // namespace

QMessageBox::StandardButton MMessageBox::critical(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return show(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MMessageBox::showPlain(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                                   const QString& text, QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return show(icon, parent, title, text, buttons, defaultButton, Qt::PlainText);
}

void MMessageBox::showCommit(QWidget* parent, const QString& title, const MSqlCommit& commit,
                             const QString& notStored, Qt::TextFormat format)
{
    if (commit.isClean())
        return;
    // The caller's words come in its format; the outcome's own are plain text.
    const bool own = commit.outcome() != MSqlCommit::Outcome::NotStored;
    const QString text = commit.text(notStored);
    show(commit.isStored() ? QMessageBox::Warning : QMessageBox::Critical, parent, title,
         own && format == Qt::RichText ? text.toHtmlEscaped() : text, QMessageBox::Ok, QMessageBox::NoButton,
         own && format == Qt::AutoText ? Qt::PlainText : format);
}

void MMessageBox::show(QWidget* parent, const MDataMessage& message)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (message.kind) {
    case MDataMessage::Kind::None:
        return;
    case MDataMessage::Kind::Information:
        icon = QMessageBox::Information;
        break;
    case MDataMessage::Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MDataMessage::Kind::Critical:
        icon = QMessageBox::Critical;
        break;
    }
    show(icon, parent, message.title, message.text, QMessageBox::Ok, QMessageBox::NoButton, Qt::AutoText,
         message.details);
}

void MMessageBox::setAutomatic(bool automatic)
{
    seam().automatic = automatic;
}

bool MMessageBox::isAutomatic()
{
    return seam().automatic;
}

void MMessageBox::setNextAnswer(QMessageBox::StandardButton answer, const std::function<void()>& whenAsked)
{
    seam().answers.enqueue({answer, whenAsked});
}

QList<MMessageBox::Shown> MMessageBox::takeShown()
{
    return std::exchange(seam().shown, {});
}

QMessageBox::StandardButton MMessageBox::show(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                              const QString& fullText, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton, Qt::TextFormat format,
                                              const QString& plainDetails)
{
    QString details;
    const QString text = MSqlErrorText::withoutDetails(fullText, &details);
    if (!plainDetails.isEmpty())
        details = details.isEmpty() ? plainDetails : details + QLatin1Char('\n') + plainDetails;
    Seam& s = seam();
    if (s.automatic) {
        const Qt::TextFormat shownFormat =
            format != Qt::AutoText ? format : Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText;
        s.shown.append({icon, title, text, details, shownFormat});
        if (!s.answers.isEmpty()) {
            const Answer answer = s.answers.dequeue();
            if (answer.whenAsked)
                answer.whenAsked();
            return answer.button;
        }
        return defaultButton != QMessageBox::NoButton ? defaultButton : firstButton(buttons);
    }

    const std::unique_ptr<QMessageBox> box(createBox(icon, parent, title, text, buttons, defaultButton, format));
    box->setDetailedText(details);
    return QMessageBox::StandardButton(box->exec());
}

QMessageBox* MMessageBox::createBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton, Qt::TextFormat format)
{
    QWidget* owner = parent && parent->window()->isVisible() ? parent : nullptr;
    auto* box = new QMessageBox(icon, title, text, buttons, owner);
    box->setTextFormat(format);
    box->setDefaultButton(defaultButton);

    // The title bar is drawn by the window manager, which cuts a title wider than the
    // box. Room for the bold title, the window icon and the title bar's buttons.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title) + 160;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    return box;
}
