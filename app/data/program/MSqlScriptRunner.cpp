#include "data/program/MSqlScriptRunner.h"

#include "data/db/MDbVersion.h"
#include "data/program/MProgramVersion.h"
#include "data/program/MSqlScriptRun.h"

namespace {

const QLatin1String versionKeyword("VERSION");

} // namespace

const int MSqlScriptRunner::programVersion = MProgramVersion::versionNumber;

QString MSqlScriptRunner::heldTable(const QString& table)
{
    return QStringLiteral("import_held_") + table;
}

QString MSqlScriptRunner::shadowTable(const QString& table)
{
    return QStringLiteral("import_shadow_") + table;
}

MSqlScriptRunner::Versions MSqlScriptRunner::databaseVersions(int program)
{
    Versions versions;
    versions.program = program;
    MDbVersion row;
    QString error;
    MDbVersion::read(&row, &error);
    versions.database = row.number();
    versions.check = row.checkNumber();
    return versions;
}

MSqlScriptRunner::Result MSqlScriptRunner::run(const QString& path, bool localEncoding)
{
    return MSqlScriptRun(path, localEncoding, std::nullopt, Rights::Schema, nullptr).exec();
}

MSqlScriptRunner::Result MSqlScriptRunner::run(const QString& path, bool localEncoding, const Versions& versions)
{
    return MSqlScriptRun(path, localEncoding, versions, Rights::Schema, nullptr).exec();
}

int MSqlScriptRunner::headerVersion(const QString& trimmedLine)
{
    if (!trimmedLine.startsWith(QLatin1String("--")))
        return -1;
    const QString comment = trimmedLine.mid(2).trimmed();
    if (!comment.startsWith(versionKeyword))
        return -1;
    const QString version = comment.mid(versionKeyword.size()).trimmed();
    const int dot = version.indexOf(QLatin1Char('.'));
    const int major = version.left(dot).toInt();
    const int minor = dot < 0 ? 0 : version.mid(dot + 1).toInt();
    return major * 1000 + minor;
}

MSqlScriptRunner::Result MSqlScriptRunner::runImport(const QString& path, LineObserver* observer)
{
    return MSqlScriptRun(path, true, std::nullopt, Rights::Import, observer).exec();
}
