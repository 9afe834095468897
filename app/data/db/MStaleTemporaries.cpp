#include "data/db/MStaleTemporaries.h"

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
}
