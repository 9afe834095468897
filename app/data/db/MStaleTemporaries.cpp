#include "data/db/MStaleTemporaries.h"

#include "data/db/MPrivateFolder.h"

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
            dir.remove(file);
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
