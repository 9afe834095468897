#include "data/import/MLegacyStaging.h"

#include "data/db/MChosenFile.h"
#include "data/db/MFileWriteError.h"
#include "data/db/MOwnFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MLegacyExport", text);
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path).toHtmlEscaped();
}

MDataMessage failure(const QString& text)
{
    return {MDataMessage::Kind::Critical, tr("Eksportuj z wersji 1"), text};
}

// Removes the plain files of a folder; its subfolders stay. The first file
// that stays, one that is not the user's own regular file among them, is
// named in the message.
MDataMessage removeFiles(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!MOwnFile(dir.filePath(name)).remove())
            return failure(tr("Nie można usunąć pliku %1 z poprzedniej konwersji.").arg(shown(dir.filePath(name))));
    }
    return {};
}

MDataMessage copyFailure(const QString& source, const QString& folder, const QString& reason)
{
    return failure(tr("Nie można skopiować pliku %1 do katalogu %2: %3.")
                       .arg(shown(source), shown(folder), reason.toHtmlEscaped()));
}

QString folderReason(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return tr("pod tą nazwą istnieje plik");
    return MFileWriteError::reason(folder);
}

} // namespace

QString MLegacyStaging::converterName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("mirvole.exe");
#else
    return QStringLiteral("mirvole");
#endif
}

MLegacyStaging::Result MLegacyStaging::stage(const QString& dataFolder, const QString& tempPath,
                                             const QString& converterDir)
{
    Result result;
    const QDir dataDir(dataFolder);
    if (dataDir.dirName() != QLatin1String("data")) {
        result.message = {MDataMessage::Kind::Critical, tr("Błąd wybranego katalogu"),
                          tr("Nie wybrano katalogu o nazwie data.")};
        return result;
    }
    const QString converterSource = QDir(converterDir).filePath(converterName());
    if (!QFileInfo(converterSource).isFile()) {
        result.message = failure(tr("Nie znaleziono konwertera %1.").arg(shown(converterSource)));
        return result;
    }

    // Whatever fails here stops the export before the converter runs: a data
    // file left out would be converted as if the old data had none of its
    // records, and a file of an earlier export as if it were the chosen one.
    const QString staging = tempPath + QStringLiteral("temp/import_1xx");
    const QString stagingData = staging + QStringLiteral("/data");
    if (!QDir().mkpath(stagingData)) {
        result.message = failure(tr("Nie można utworzyć katalogu %1: %2.")
                                     .arg(shown(stagingData), folderReason(stagingData).toHtmlEscaped()));
        return result;
    }
    result.message = removeFiles(stagingData);
    if (result.message.isEmpty())
        result.message = removeFiles(staging);
    if (!result.message.isEmpty())
        return result;

    // With the names that are no files, which are told rather than passed over.
    for (const QString& name :
         dataDir.entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::System, QDir::Unsorted)) {
        const QString source = dataDir.filePath(name);
        const QString reason = MChosenFile::copy(source, stagingData + QLatin1Char('/') + name);
        if (!reason.isEmpty()) {
            result.message = copyFailure(source, stagingData, reason);
            return result;
        }
    }
    const QString converter = staging + QLatin1Char('/') + converterName();
    QString reason = MChosenFile::copy(converterSource, converter);
    if (reason.isEmpty() && !QFile::setPermissions(converter, QFile::permissions(converterSource))) {
        reason = tr("nie można nadać mu prawa uruchomienia");
        QFile::remove(converter);
    }
    if (!reason.isEmpty()) {
        result.message = copyFailure(converterSource, staging, reason);
        return result;
    }

    result.stagedData = stagingData;
    result.converter = converter;
    return result;
}

QString MLegacyStaging::converterReason(const QByteArray& standardError, const QString& stagedData)
{
    const auto lastLine = [](const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (!line->trimmed().isEmpty())
                return line->trimmed();
        }
        return QString();
    };
    const QString fromStandardError = lastLine(QString::fromLocal8Bit(standardError));
    if (!fromStandardError.isEmpty())
        return fromStandardError;
    QFile log(stagedData + QStringLiteral("/mirvole.log"));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    // The log's end is enough: it holds the last line.
    if (log.size() > maxReasonBytes)
        log.seek(log.size() - maxReasonBytes);
    return lastLine(QString::fromUtf8(log.read(maxReasonBytes)));
}
