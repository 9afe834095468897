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
    QCoreApplication::instance()->installEventFilter(this);
}

MImportProgress::~MImportProgress()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool MImportProgress::keepGoing(double done)
{
    m_dialog.setValue(qBound(0, int(done * steps), steps - 1));
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}

void MImportProgress::finish()
{
    QCoreApplication::instance()->removeEventFilter(this);
    m_dialog.hide();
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
