#include "CMirvoleApp.h"

#include "CMainDoc.h"
#include "CMessageLog.h"
#include "CWriteError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString GetModulePath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString GetDataPath()
{
    return GetModulePath() + QLatin1String("data/");
}

namespace {

// The output of an earlier run goes before this one starts: whatever becomes
// of this run, that file must not be imported as its result. One that cannot
// be removed is at least emptied; one that cannot be emptied either ends the
// run. Anything but a file at that name is left to the write, which fails.
bool removeStaleOutput(const QString& outputPath, CMessageLog& log)
{
    QFile stale(outputPath);
    if (!QFileInfo(outputPath).isFile() || stale.remove())
        return true;
    const QString reason = CWriteError::reason(outputPath, stale.errorString());
    if (stale.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    log.show(QCoreApplication::translate("CMirvoleApp", "Nie można usunąć pliku %1 z poprzedniej konwersji: %2.")
                 .arg(QDir::toNativeSeparators(outputPath), reason));
    return false;
}

// Writes the statements under a temporary name and renames the file only when
// it is complete, so that the application never imports half a file as if it
// were the whole. The commit does not look at whether the last bytes reached
// the file: the flush before it does. False, with the reason, when the file
// could not be written whole; the temporary file goes with `output`, so that
// the room it took is free again for the log.
bool writeOutput(const CMainDoc& doc, const QString& outputPath, QString* reason)
{
    QSaveFile output(outputPath);
    if (output.open(QIODevice::WriteOnly) && doc.WriteSql(output) && output.flush() && output.commit())
        return true;
    *reason = CWriteError::reason(outputPath, output.errorString());
    return false;
}

} // namespace

CMirvoleApp::CMirvoleApp(const QString& dataPath)
    : m_dataPath(dataPath)
{
}

CMirvoleApp::ExitCode CMirvoleApp::Run()
{
    CMessageLog log(m_dataPath + QLatin1String("mirvole.log"));
    if (!QFileInfo(m_dataPath).isDir()) {
        log.show(QCoreApplication::translate("CMirvoleApp", "Nie znaleziono katalogu z plikami danych: %1.")
                     .arg(QDir::toNativeSeparators(QDir::cleanPath(m_dataPath))));
        return OutputFailed;
    }

    const QString outputPath = m_dataPath + QLatin1String("mirvole.sql");
    if (!removeStaleOutput(outputPath, log))
        return OutputFailed;

    CMainDoc doc(m_dataPath, log);
    doc.LoadAll();

    QString reason;
    if (writeOutput(doc, outputPath, &reason))
        return Converted;
    // A file left by an earlier run must not pass for the output of this one.
    QFile::remove(outputPath);
    // One line, the last the run writes: the application shows it as the reason.
    log.show(QCoreApplication::translate("CMirvoleApp", "Nie można zapisać pliku %1: %2.")
                 .arg(QDir::toNativeSeparators(outputPath), reason));
    return OutputFailed;
}
