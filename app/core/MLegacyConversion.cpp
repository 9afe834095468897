/*
 * Runs the staged converter as a child process and tells only its failures, in a critical box over
 * the window. The constructor connects the process's error, standard error and finished signals
 * before it starts the process, so no early signal is missed. Standard error collects in a bounded
 * buffer whose end becomes the reason in the failure text.
 */
#include "core/MLegacyConversion.h"

#include "data/import/MLegacyStaging.h"
#include "views/MMessageBox.h"

#include <QFileInfo>
#include <QWidget>

MLegacyConversion::MLegacyConversion(QWidget* window, const QString& converter, const QString& stagedData)
    : QObject(window)
    , m_window(window)
    // Its child, not the window's: this object's connections are gone before
    // its children are destroyed, so the end of a converter that the closing
    // window stops shows no box over a window that is no more.
    , m_process(new QProcess(this))
    , m_stagedData(stagedData)
{
    m_process->setWorkingDirectory(QFileInfo(converter).absolutePath());
    // Input and output go to the null device; only standard error is read.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::errorOccurred, this, &MLegacyConversion::doErrorOccurredProcess);
    connect(m_process, &QProcess::readyReadStandardError, this, &MLegacyConversion::doReadyReadStandardErrorProcess);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &MLegacyConversion::doFinishedProcess);
    m_process->start(converter, QStringList());
}

void MLegacyConversion::doErrorOccurredProcess(QProcess::ProcessError error)
{
    if (error == QProcess::FailedToStart)
        MMessageBox::critical(m_window, tr("Eksportuj z wersji 1"),
                              tr("Nie można uruchomić konwertera: %1").arg(m_process->errorString().toHtmlEscaped()));
}

void MLegacyConversion::doReadyReadStandardErrorProcess()
{
    m_standardError += m_process->readAllStandardError();
    // Only the last maxReasonBytes are kept: once the buffer grows past that, its oldest bytes are
    // dropped.
    if (m_standardError.size() > MLegacyStaging::maxReasonBytes)
        m_standardError.remove(0, m_standardError.size() - MLegacyStaging::maxReasonBytes);
}

void MLegacyConversion::doFinishedProcess(int exitCode, QProcess::ExitStatus status)
{
    // What standard error still holds is read first, so the reason includes the converter's last
    // output.
    doReadyReadStandardErrorProcess();
    // A normal exit with code 0 counts as success and shows nothing.
    if (status == QProcess::NormalExit && exitCode == 0)
        return;
    QString text = status == QProcess::NormalExit
        ? tr("Konwersja danych z wersji 1.xx nie powiodła się (kod wyjścia konwertera: %1).").arg(exitCode)
        : tr("Konwerter danych z wersji 1.xx przerwał pracę.");
    const QString reason = MLegacyStaging::converterReason(m_standardError, m_stagedData);
    if (!reason.isEmpty())
        text += QStringLiteral("<br>") + reason.toHtmlEscaped();
    MMessageBox::critical(m_window, tr("Eksportuj z wersji 1"), text);
}
