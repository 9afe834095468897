#include "MRateComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>

MRateComboBox::MRateComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The open list's own search goes on from the row shown, so "8" typed on
    // "23%" would find "80%": its keys are taken here first.
    view()->installEventFilter(this);
}

void MRateComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!typeRate(event))
        QComboBox::keyPressEvent(event);
}

bool MRateComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress && typeRate(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

bool MRateComboBox::typeRate(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typing = !isEditable() && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typing)
        return false;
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
    if (row >= 0) {
        setCurrentIndex(row);
        view()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
    }
    event->accept();
    return true;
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
