#include "MHelpButton.h"

#include "views/MFocusMark.h"

#include <QCursor>
#include <QIcon>
#include <QToolTip>

MHelpButton::MHelpButton(QWidget* parent)
    : QPushButton(parent)
{
    setIcon(QIcon(QStringLiteral(":/resource/help_tooltip_16_16.png")));
    setFixedSize(16, 16);
    setMouseTracking(true);
    setFlat(true);
    // Enter presses the button while it has the focus, as it presses any focused button;
    // pressed elsewhere in a dialog, Enter stays with the dialog's default button.
    setAutoDefault(true);
    markFlatButtonFocus(this);
    connect(this, &QPushButton::clicked, this, &MHelpButton::clickedButton);
}

void MHelpButton::setHelpText(const QString& text)
{
    m_helpText = text;
}

void MHelpButton::clickedButton(bool /*b*/)
{
    // Pressed by a key, the button is not under the pointer, which may be anywhere:
    // the help then shows beside the button.
    const QPoint at = underMouse() ? QCursor::pos() : mapToGlobal(rect().bottomLeft());
    QToolTip::showText(at, m_helpText);
}

void MHelpButton::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    QToolTip::showText(QCursor::pos(), m_helpText, this);
}

void MHelpButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    QToolTip::hideText();
}
