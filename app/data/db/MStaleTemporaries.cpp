#include "data/db/MStaleTemporaries.h"

#include "data/db/MOwnFile.h"
#include "data/db/MPrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

QString MStaleTemporaries::fileTemplate(const QString& target)
{
    return target + QStringLiteral(".XXXXXX.tmp");
}

void MStaleTemporaries::remove(const QString& folder, const QRegularExpression& targetNames)
{
    if (folder.isEmpty())
        return;
    const QRegularExpression temporary(QStringLiteral("^(?:%1)\\.[A-Za-z0-9]{6}\\.tmp(?:-journal)?$")
                                           .arg(targetNames.pattern()),
                                       targetNames.patternOptions());
    QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& file : files) {
        if (temporary.match(file).hasMatch())
            MOwnFile(dir.filePath(file)).remove();
    }
    const QRegularExpression privateFolder(QStringLiteral("^(%1)\\.[A-Za-z0-9]{6}$").arg(targetNames.pattern()),
                                           targetNames.patternOptions());
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : folders) {
        const QRegularExpressionMatch match = privateFolder.match(name);
        if (match.hasMatch())
            MPrivateFolder::removeStale(dir.filePath(name), match.captured(1));
    }
}

void MStaleTemporaries::removeWritten(const QString& folder, const QString& suffix, const QByteArray& signature,
                                     const QDateTime& before)
{
    const QRegularExpression temporary(QStringLiteral("^.+\\.%1\\.[A-Za-z0-9]{6}\\.tmp$")
                                           .arg(QRegularExpression::escape(suffix)),
                                       QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : files) {
        if (!temporary.match(name).hasMatch())
            continue;
        MOwnFile file(dir.filePath(name));
        if (file.isOpen() && file.lastModified() < before
            && (file.size() == 0 || file.head(signature.size()) == signature))
            file.remove();
    }
}
