#include "core/MImportProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace {

const int steps = 1000;

} // namespace

MImportProgress::MImportProgress(QWidget* parent, const QString& fileName)
    : m_dialog(parent)
{
    m_dialog.setWindowTitle(tr("Importuj do bazy"));
    m_dialog.setLabelText(tr("Import pliku %1…").arg(QDir::toNativeSeparators(fileName)));
    m_dialog.setCancelButtonText(tr("Anuluj"));
    m_dialog.setRange(0, steps);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setMinimumDuration(500);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setValue(0);
    holdTimers(true);
}

MImportProgress::~MImportProgress()
{
    holdTimers(false);
}

bool MImportProgress::keepGoing(double done)
{
    // The lines go on after a question that was answered with "Tak".
    holdTimers(true);
    m_dialog.setValue(qBound(0, int(done * steps), steps - 1));
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}

void MImportProgress::finish()
{
    holdTimers(false);
    // The dialog shows itself once its minimum duration has passed; reset() stops
    // that timer, which would otherwise bring it up over the question a moment later.
    m_dialog.reset();
    m_dialog.hide();
}

void MImportProgress::holdTimers(bool hold)
{
    if (hold == m_holdingTimers)
        return;
    m_holdingTimers = hold;
    if (hold)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool MImportProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Timer)
        return false;
    for (QObject* object = watched; object; object = object->parent()) {
        if (object == &m_dialog)
            return false;
    }
    return true;
}
