#include "MRateComboBox.h"

#include <QApplication>
#include <QKeyEvent>

MRateComboBox::MRateComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void MRateComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typing = !isEditable() && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typing) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (!m_sinceLastKey.isValid() || m_sinceLastKey.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_sinceLastKey.restart();
    m_typed += text;
    int row = findRate(m_typed);
    if (row < 0 && m_typed != text) {
        // No rate goes on with what was typed before: this key starts a new one.
        m_typed = text;
        row = findRate(m_typed);
    }
    if (row >= 0)
        setCurrentIndex(row);
    event->accept();
}

int MRateComboBox::findRate(const QString& typed) const
{
    const QString percent = typed + QLatin1Char('%');
    for (int row = 0; row < count(); ++row) {
        const QString name = itemText(row);
        if (name.compare(percent, Qt::CaseInsensitive) == 0 || name.compare(typed, Qt::CaseInsensitive) == 0)
            return row;
    }
    for (int row = 0; row < count(); ++row) {
        if (itemText(row).startsWith(typed, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}
