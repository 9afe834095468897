#include "data/program/MProgramPaths.h"

#include "data/db/MChosenFile.h"
#include "data/db/MDbBackup.h"
#include "data/db/MOwnerAccess.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

QString MProgramPaths::pathConfig;
QString MProgramPaths::pathTemp;
QString MProgramPaths::pathData;
QString MProgramPaths::pathDocuments;
QString MProgramPaths::pathDbFile;
QString MProgramPaths::pathInstallation;
MProgramPaths::OtherOwner MProgramPaths::dataOtherOwner;

namespace {

const QString programFolder = QStringLiteral("morva/varneli2");
// The default folder of the user's copies of the database, under the documents folder.
const QString copiesSubfolder = QStringLiteral("backup");

QString writableLocation(QStandardPaths::StandardLocation primary, QStandardPaths::StandardLocation fallback)
{
    const QString location = QStandardPaths::writableLocation(primary);
    return location.isEmpty() ? QStandardPaths::writableLocation(fallback) : location;
}

// Which of the folders that programFolderIn() makes only their owner may enter.
enum class Privacy
{
    // The program's own folder and every subfolder: the database, its copies,
    // the settings and the working files of documents.
    Whole,
    // Only the subfolder of the database's copies; the documents the user saves
    // beside it stay as readable as the rest of the user's documents.
    BackupOnly,
};

// Extends an existing base folder by the program's own folder (when that can be
// made) and makes the given subfolders below it. The private ones are kept to
// their owner, also when an earlier start made them open to others; the base
// folder itself is never changed, not even when it has to stand in for the
// program's folder.
QString programFolderIn(const QString& base, const QStringList& subfolders, Privacy privacy)
{
    if (base.isEmpty() || !QDir(base).exists())
        return base;

    QDir baseDir(base);
    QString folder = base;
    if (baseDir.exists(programFolder) || baseDir.mkpath(programFolder))
        folder = base + QLatin1Char('/') + programFolder + QLatin1Char('/');
    // The base folder standing in for the program's is the user's own: it keeps its mode.
    const bool ownFolder = folder != base;

    if (ownFolder && privacy == Privacy::Whole)
        MOwnerAccess::restrict(folder);
    for (const QString& subfolder : subfolders) {
        const QString path = folder + subfolder;
        if (!QDir(path).exists())
            baseDir.mkpath(programFolder + QLatin1Char('/') + subfolder);
        if (ownFolder && (privacy == Privacy::Whole || subfolder == copiesSubfolder))
            MOwnerAccess::restrict(path);
    }
    return folder;
}

// Whether the data folder is the program's folder in a standard location (no
// folder was chosen); its subfolders are then made as the other program folders' are.
bool standardDataFolder = false;

// A standard base folder may be missing on a fresh account; it is made rather
// than leaving the program without its folders.
QString standardProgramFolder(QStandardPaths::StandardLocation primary, QStandardPaths::StandardLocation fallback,
                              const QStringList& subfolders, Privacy privacy)
{
    const QString base = writableLocation(primary, fallback);
    if (!base.isEmpty())
        QDir().mkpath(base);
    return programFolderIn(base, subfolders, privacy);
}

QString previousInstallation(const QString& installationDir)
{
    QFile file;
    if (!MChosenFile::open(installationDir + QStringLiteral("/last_inst.conf"), &file))
        return QString();
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString line = stream.readLine().trimmed();
    line.replace(QLatin1Char('\\'), QDir::separator());
    return line;
}

bool isReadable(const QString& fileName)
{
    QFile file;
    return MChosenFile::open(fileName, &file);
}

} // namespace

void MProgramPaths::initPaths(const QString& installationDir)
{
    pathInstallation = installationDir;
    pathConfig = standardProgramFolder(QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
                                       {QStringLiteral("config")}, Privacy::Whole);

    QSettings settings(pathConfig + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
    const QString storedDataPath = settings.value(QStringLiteral("database/path"), QString()).toString();

    pathTemp = standardProgramFolder(QStandardPaths::GenericDataLocation, QStandardPaths::HomeLocation,
                                     {QStringLiteral("temp"), QStringLiteral("template"),
                                      QStringLiteral("template/logo")},
                                     Privacy::Whole);

    if (storedDataPath.isEmpty()) {
        standardDataFolder = true;
        pathData = standardProgramFolder(QStandardPaths::GenericDataLocation, QStandardPaths::HomeLocation, {},
                                         Privacy::Whole);
        if (QDir(pathData).exists())
            settings.setValue(QStringLiteral("database/path"), pathData);
    } else {
        // A folder the user chose is never made here: when it is missing (a
        // removed drive), the window reports it instead of starting on an empty one.
        standardDataFolder = false;
        pathData = storedDataPath;
    }
    // What another account owns is asked about first: it could read the
    // database, and set its options, as the user uses it.
    dataOtherOwner = otherOwnerOfData(pathData);
    if (dataOtherOwner.path.isEmpty())
        prepareDataFolder();

    pathDocuments = standardProgramFolder(QStandardPaths::DocumentsLocation, QStandardPaths::HomeLocation,
                                          {QStringLiteral("pdf"), QStringLiteral("export"), copiesSubfolder},
                                          Privacy::BackupOnly);

    // The settings file is written in place once made, keeping the mode it has.
    settings.sync();
    MOwnerAccess::restrict(settings.fileName());
}

MProgramPaths::OtherOwner MProgramPaths::otherOwnerOfData(const QString& base)
{
    const QDir folder(base);
    for (const QString& entry :
         {QStringLiteral("data"), QStringLiteral("data/backup"), QStringLiteral("data/Invoice.db3")}) {
        const QString path = folder.filePath(entry);
        const QString account = MOwnerAccess::otherOwner(path);
        if (!account.isEmpty())
            return {path, account};
    }
    return {};
}

void MProgramPaths::prepareDataFolder(const QString& installationDir)
{
    if (pathData.isEmpty())
        return;
    if (standardDataFolder) {
        programFolderIn(writableLocation(QStandardPaths::GenericDataLocation, QStandardPaths::HomeLocation),
                        {QStringLiteral("data"), QStringLiteral("data/backup")}, Privacy::Whole);
    } else if (QDir(pathData).exists()) {
        // The chosen folder itself stays as the user has it; what the program keeps in it is private.
        MOwnerAccess::makeFolder(pathData + QStringLiteral("data"));
        MOwnerAccess::makeFolder(pathData + QStringLiteral("data/backup"));
    }

    const QString dbFile = pathData + QStringLiteral("data/Invoice.db3");
    if (QDir(pathData).exists() && !QFile::exists(dbFile)) {
        const QString previous = previousInstallation(installationDir);
        // The connection keeps the copy to its owner.
        if (!previous.isEmpty())
            MChosenFile::copy(previous + QStringLiteral("/data/Invoice.db3"), dbFile);
    }
}

QString MProgramPaths::dailyBackupFile()
{
    return pathData + QStringLiteral("data/backup/Invoice_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".db3");
}

bool MProgramPaths::dailyBackupDue()
{
    const QFileInfo backup(dailyBackupFile());
    return !backup.exists() || backup.size() == 0;
}

void MProgramPaths::backupDb(const QString& suffix)
{
    QStringList names = {dailyBackupFile()};
    if (!suffix.isEmpty())
        names.append(backupFile(suffix));

    if (!isReadable(pathDbFile) || QFileInfo(pathDbFile).size() == 0)
        return;
    // An existing copy is never replaced: the first copy of a day (or of an
    // upgrade) is the one worth keeping. An empty file left by an earlier
    // version, which copied a database not made yet, keeps nothing.
    for (const QString& name : qAsConst(names)) {
        const QFileInfo backup(name);
        if (backup.exists() && backup.size() == 0)
            QFile::remove(name);
        if (!QFile::exists(name))
            MDbBackup::write(pathDbFile, name);
    }
}

QString MProgramPaths::backupFile(const QString& suffix)
{
    return pathData + QStringLiteral("data/backup/Invoice_") + suffix + QStringLiteral(".db3");
}

void MProgramPaths::cleanDisk()
{
    const QStringList folders = {
        pathTemp + QStringLiteral("temp/import_1xx/data"),
        pathTemp + QStringLiteral("temp/import_1xx"),
        pathTemp + QStringLiteral("temp"),
        pathTemp + QStringLiteral("template/logo"),
    };
    for (const QString& folder : folders) {
        QDir dir(folder);
        const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& file : files)
            dir.remove(file);
    }
}
