#include "MFreshHome.h"
#include "MTestEnvironment.h"
#include "MTestFifo.h"
#include "data/program/MProgramPaths.h"

#include <QApplication>
#include <QDate>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

class TestProgramFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstStartMakesTheFoldersAndRemembersTheDataFolder();
    void chosenDataFolderIsUsedAsItIs();
    void missingChosenDataFolderIsNotMade();
    void previousInstallation_data();
    void previousInstallation();
    void noDatabaseNoBackup_data();
    void noDatabaseNoBackup();
    void emptyBackupIsNoBackup();
    void oneBackupADayNeverOverwritten();
    void upgradeBackupIsKeptOnce();
    void copiesOfKilledBackupsAreRemoved();
    void backupsHoldEveryCommittedRow_data();
    void backupsHoldEveryCommittedRow();
    void cleaningEmptiesTheTemporaryFoldersOnly();
    void cleaningLeavesWhatIsNotTheUsersOwnFile();

private:
    QString home() const;
    static void writeFile(const QString& fileName, const QByteArray& content);
    static QByteArray readFile(const QString& fileName);
    // A database file whose one row holds `note`, made and closed again.
    static void writeDatabase(const QString& fileName, const QString& note);
    // The notes of the database file, "|"-joined; the error when it cannot be read.
    static QString readNotes(const QString& fileName);
    void setChosenDataFolder(const QString& path);

    QScopedPointer<MFreshHome> m_home;
    QScopedPointer<QTemporaryDir> m_installation;
};

void TestProgramFolders::init()
{
    m_home.reset(new MFreshHome);
    m_installation.reset(new QTemporaryDir);
    QVERIFY(m_home->isValid() && m_installation->isValid());
}

QString TestProgramFolders::home() const
{
    return m_home->path();
}

void TestProgramFolders::writeFile(const QString& fileName, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray TestProgramFolders::readFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestProgramFolders::writeDatabase(const QString& fileName, const QString& note)
{
    QFile::remove(fileName);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(fileName);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE note (text TEXT)")));
        query.prepare(QStringLiteral("INSERT INTO note VALUES (:text)"));
        query.bindValue(QStringLiteral(":text"), note);
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

QString TestProgramFolders::readNotes(const QString& fileName)
{
    if (!QFile::exists(fileName))
        return QStringLiteral("<no file>");
    QStringList notes;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral("SELECT text FROM note ORDER BY rowid")))
            notes << query.lastError().text();
        while (query.next())
            notes << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return notes.join(QLatin1Char('|'));
}

void TestProgramFolders::setChosenDataFolder(const QString& path)
{
    QSettings settings(home() + QStringLiteral("/.local/share/morva/varneli2/config/Invoice.ini"),
                       QSettings::IniFormat);
    settings.setValue(QStringLiteral("database/path"), path);
}

void TestProgramFolders::firstStartMakesTheFoldersAndRemembersTheDataFolder()
{
    MProgramPaths::initPaths(m_installation->path());

    const QString base = home() + QStringLiteral("/.local/share/morva/varneli2/");
    const QString documents = home() + QStringLiteral("/Documents/morva/varneli2/");
    QCOMPARE(MProgramPaths::pathConfig, base);
    QCOMPARE(MProgramPaths::pathTemp, base);
    QCOMPARE(MProgramPaths::pathData, base);
    QCOMPARE(MProgramPaths::pathDocuments, documents);
    for (const QString& folder : {QStringLiteral("config"), QStringLiteral("temp"), QStringLiteral("template"),
                                  QStringLiteral("template/logo"), QStringLiteral("data"),
                                  QStringLiteral("data/backup")})
        QVERIFY2(QDir(base + folder).exists(), qPrintable(folder));
    for (const QString& folder : {QStringLiteral("pdf"), QStringLiteral("export"), QStringLiteral("backup")})
        QVERIFY2(QDir(documents + folder).exists(), qPrintable(folder));

    QSettings settings(base + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("database/path")).toString(), base);
}

void TestProgramFolders::chosenDataFolderIsUsedAsItIs()
{
    const QString chosen = home() + QStringLiteral("/firma/");
    QVERIFY(QDir().mkpath(chosen));
    setChosenDataFolder(chosen);

    MProgramPaths::initPaths(m_installation->path());

    QCOMPARE(MProgramPaths::pathData, chosen);
    QVERIFY(QDir(chosen + QStringLiteral("data/backup")).exists());
    QVERIFY(!QDir(chosen + QStringLiteral("morva")).exists());
    QSettings settings(MProgramPaths::pathConfig + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("database/path")).toString(), chosen);
}

void TestProgramFolders::missingChosenDataFolderIsNotMade()
{
    const QString chosen = home() + QStringLiteral("/pendrive/");
    setChosenDataFolder(chosen);

    MProgramPaths::initPaths(m_installation->path());

    QCOMPARE(MProgramPaths::pathData, chosen);
    QVERIFY(!QDir(chosen).exists());
}

void TestProgramFolders::previousInstallation_data()
{
    QTest::addColumn<QByteArray>("lastInstContent");
    QTest::addColumn<QString>("previousDatabase"); // "file", "none" or "link to a FIFO"
    QTest::addColumn<bool>("databasePresent");
    QTest::addColumn<QByteArray>("expectedDatabase");

    // "@" stands for the previous installation's folder written with backslashes.
    QTest::newRow("windows path with a line end is copied in") << QByteArray("@\r\nsecond line\r\n") << "file"
                                                               << false << QByteArray("previous");
    QTest::newRow("path with blanks around it is copied in") << QByteArray("   @   ") << "file" << false
                                                             << QByteArray("previous");
    QTest::newRow("present database is kept") << QByteArray("@\r\n") << "file" << true << QByteArray("current");
    QTest::newRow("installation without a database") << QByteArray("@\r\n") << "none" << false << QByteArray();
    // A FIFO that nobody writes to is neither waited on nor copied as an empty database.
    QTest::newRow("installation whose database is a link to a FIFO")
        << QByteArray("@\r\n") << "link to a FIFO" << false << QByteArray();
    QTest::newRow("empty file") << QByteArray() << "file" << false << QByteArray();
    QTest::newRow("no file") << QByteArray("none") << "file" << false << QByteArray();
}

void TestProgramFolders::previousInstallation()
{
    QFETCH(QByteArray, lastInstContent);
    QFETCH(QString, previousDatabase);
    QFETCH(bool, databasePresent);
    QFETCH(QByteArray, expectedDatabase);

    const QString previous = home() + QStringLiteral("/stara instalacja");
    QDir().mkpath(previous + QStringLiteral("/data"));
    QScopedPointer<MTestFifo> fifo;
    if (previousDatabase == QLatin1String("file")) {
        writeFile(previous + QStringLiteral("/data/Invoice.db3"), "previous");
    } else if (previousDatabase == QLatin1String("link to a FIFO")) {
        fifo.reset(new MTestFifo(previous + QStringLiteral("/potok")));
        QVERIFY(fifo->isValid());
        QVERIFY(QFile::link(fifo->path(), previous + QStringLiteral("/data/Invoice.db3")));
    }
    const QString dbFile = home() + QStringLiteral("/.local/share/morva/varneli2/data/Invoice.db3");
    if (databasePresent)
        writeFile(dbFile, "current");
    if (lastInstContent != "none") {
        QByteArray content = lastInstContent;
        content.replace('@', QFile::encodeName(previous).replace('/', '\\'));
        writeFile(m_installation->filePath(QStringLiteral("last_inst.conf")), content);
    }

    MProgramPaths::initPaths(m_installation->path());

    QCOMPARE(readFile(dbFile), expectedDatabase);
    QCOMPARE(QFile::exists(dbFile), !expectedDatabase.isEmpty());
    if (fifo)
        QVERIFY(!fifo->wasOpened());
}

void TestProgramFolders::noDatabaseNoBackup_data()
{
    QTest::addColumn<bool>("emptyFile");

    QTest::newRow("no file") << false;
    QTest::newRow("empty file, as a new connection leaves it") << true;
}

void TestProgramFolders::noDatabaseNoBackup()
{
    QFETCH(bool, emptyFile);

    MProgramPaths::initPaths(m_installation->path());
    MProgramPaths::pathDbFile = MProgramPaths::pathData + QStringLiteral("data/Invoice.db3");
    if (emptyFile)
        writeFile(MProgramPaths::pathDbFile, QByteArray());

    MProgramPaths::backupDb(QString());
    MProgramPaths::backupDb(QStringLiteral("v00"));

    QVERIFY(QDir(MProgramPaths::pathData + QStringLiteral("data/backup")).isEmpty());
}

void TestProgramFolders::oneBackupADayNeverOverwritten()
{
    MProgramPaths::initPaths(m_installation->path());
    MProgramPaths::pathDbFile = MProgramPaths::pathData + QStringLiteral("data/Invoice.db3");
    const QString backup = MProgramPaths::pathData + QStringLiteral("data/backup/Invoice_")
                           + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");

    writeDatabase(MProgramPaths::pathDbFile, QStringLiteral("morning"));
    MProgramPaths::backupDb(QString());
    writeDatabase(MProgramPaths::pathDbFile, QStringLiteral("evening"));
    MProgramPaths::backupDb(QString());

    QCOMPARE(readNotes(backup), QStringLiteral("morning"));
    QCOMPARE(QDir(MProgramPaths::pathData + QStringLiteral("data/backup")).count(), 3u); // ".", ".." and the copy
}

void TestProgramFolders::emptyBackupIsNoBackup()
{
    // An empty dated file, left by a start that copied a database not made
    // yet, must not stand for the day's copy.
    MProgramPaths::initPaths(m_installation->path());
    MProgramPaths::pathDbFile = MProgramPaths::pathData + QStringLiteral("data/Invoice.db3");
    const QString backup = MProgramPaths::pathData + QStringLiteral("data/backup/Invoice_")
                           + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");
    writeFile(backup, QByteArray());
    QVERIFY(MProgramPaths::dailyBackupDue());

    writeDatabase(MProgramPaths::pathDbFile, QStringLiteral("data"));
    MProgramPaths::backupDb(QString());

    QCOMPARE(readNotes(backup), QStringLiteral("data"));
    QVERIFY(!MProgramPaths::dailyBackupDue());
}

// What a backup killed while copying leaves: the copy under its temporary
// name, beside its journal. The next backup removes it, nothing else.
void TestProgramFolders::copiesOfKilledBackupsAreRemoved()
{
    MProgramPaths::initPaths(m_installation->path());
    MProgramPaths::pathDbFile = MProgramPaths::pathData + QStringLiteral("data/Invoice.db3");
    const QString folder = MProgramPaths::pathData + QStringLiteral("data/backup/");
    const QByteArray database = QByteArray("SQLite format 3", 16) + QByteArray(4080, 'x');
    const QString killed = QStringLiteral("Invoice_v250.db3.k8Qz0a.tmp");
    writeFile(folder + killed, database.left(2048));
    writeFile(folder + killed + QStringLiteral("-journal"), QByteArray(512, '\xd9'));
    writeFile(folder + QStringLiteral("Invoice_20200101.db3.Pq2Lm9.tmp"), QByteArray());
    // Not the program's: a text under a like name, and a plain old backup.
    writeFile(folder + QStringLiteral("notatki.Ab12Cd.tmp"), "moje notatki");
    writeFile(folder + QStringLiteral("Invoice_20200102.db3"), database);

    writeDatabase(MProgramPaths::pathDbFile, QStringLiteral("dzisiaj"));
    MProgramPaths::backupDb(QStringLiteral("v250"));

    const QString today = QStringLiteral("Invoice_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                          + QStringLiteral(".db3");
    QStringList expected {QStringLiteral("Invoice_20200102.db3"), QStringLiteral("Invoice_v250.db3"),
                          QStringLiteral("notatki.Ab12Cd.tmp"), today};
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(readNotes(folder + today), QStringLiteral("dzisiaj"));
    QCOMPARE(readNotes(folder + QStringLiteral("Invoice_v250.db3")), QStringLiteral("dzisiaj"));
    QCOMPARE(QFile(folder + today).permissions(), QFile(MProgramPaths::pathDbFile).permissions());
}

void TestProgramFolders::backupsHoldEveryCommittedRow_data()
{
    QTest::addColumn<QString>("suffix");

    QTest::newRow("daily") << "";
    QTest::newRow("before an upgrade") << "v250";
}

// A database in WAL mode keeps committed rows in its WAL file until a
// checkpoint moves them into the database file; a copy of that file alone
// misses them.
void TestProgramFolders::backupsHoldEveryCommittedRow()
{
    QFETCH(QString, suffix);

    MProgramPaths::initPaths(m_installation->path());
    MProgramPaths::pathDbFile = MProgramPaths::pathData + QStringLiteral("data/Invoice.db3");
    writeDatabase(MProgramPaths::pathDbFile, QStringLiteral("przed"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(MProgramPaths::pathDbFile);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(query.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        // As the program's connection, which keeps the file locked for good once it wrote.
        QVERIFY(query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO note VALUES ('pierwszy')")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO note VALUES ('drugi')")));
        QVERIFY(QFileInfo(MProgramPaths::pathDbFile + QStringLiteral("-wal")).size() > 0);

        MProgramPaths::backupDb(suffix);

        QVERIFY(QFileInfo(MProgramPaths::pathDbFile + QStringLiteral("-wal")).size() > 0);
        QCOMPARE(query.exec(QStringLiteral("SELECT count(*) FROM note")) && query.next() ? query.value(0).toInt() : -1,
                 3);
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));

    const QString folder = MProgramPaths::pathData + QStringLiteral("data/backup/");
    QStringList copies {QStringLiteral("Invoice_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                        + QStringLiteral(".db3")};
    if (!suffix.isEmpty())
        copies << QStringLiteral("Invoice_") + suffix + QStringLiteral(".db3");
    for (const QString& copy : qAsConst(copies))
        QCOMPARE(readNotes(folder + copy), QStringLiteral("przed|pierwszy|drugi"));
}

void TestProgramFolders::upgradeBackupIsKeptOnce()
{
    MProgramPaths::initPaths(m_installation->path());
    MProgramPaths::pathDbFile = MProgramPaths::pathData + QStringLiteral("data/Invoice.db3");
    const QString backupFolder = MProgramPaths::pathData + QStringLiteral("data/backup/");

    writeDatabase(MProgramPaths::pathDbFile, QStringLiteral("2.50"));
    MProgramPaths::backupDb(QStringLiteral("v250"));
    writeDatabase(MProgramPaths::pathDbFile, QStringLiteral("2.50 again"));
    MProgramPaths::backupDb(QStringLiteral("v250"));

    QCOMPARE(readNotes(backupFolder + QStringLiteral("Invoice_v250.db3")), QStringLiteral("2.50"));
    QCOMPARE(readNotes(backupFolder + QStringLiteral("Invoice_")
                       + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3")),
             QStringLiteral("2.50"));
}

void TestProgramFolders::cleaningEmptiesTheTemporaryFoldersOnly()
{
    MProgramPaths::initPaths(m_installation->path());
    const QString temp = MProgramPaths::pathTemp;
    const QStringList files = {
        QStringLiteral("temp/faktura.pdf"),
        QStringLiteral("temp/import_1xx/mirvole.exe"),
        QStringLiteral("temp/import_1xx/data/Buyer.dat"),
        QStringLiteral("template/logo/seller_1.png"),
    };
    for (const QString& file : files)
        writeFile(temp + file, "x");
    writeFile(temp + QStringLiteral("temp/.hidden"), "x");
    writeFile(temp + QStringLiteral("template/invoice.js"), "x");
    writeFile(MProgramPaths::pathData + QStringLiteral("data/Invoice.db3"), "x");

    MProgramPaths::cleanDisk();

    for (const QString& file : files)
        QVERIFY2(!QFile::exists(temp + file), qPrintable(file));
    QVERIFY(QDir(temp + QStringLiteral("temp/import_1xx/data")).exists());
    QVERIFY(QDir(temp + QStringLiteral("template/logo")).exists());
    QVERIFY(QFile::exists(temp + QStringLiteral("temp/.hidden")));
    QVERIFY(QFile::exists(temp + QStringLiteral("template/invoice.js")));
    QVERIFY(QFile::exists(MProgramPaths::pathData + QStringLiteral("data/Invoice.db3")));
}

// A start that the user let go on in a program folder open to other accounts
// cleans its temporary folders there too: what another account keeps in them
// is not the program's to remove.
void TestProgramFolders::cleaningLeavesWhatIsNotTheUsersOwnFile()
{
    const passwd* other = ::getpwnam("nobody");
    if (::geteuid() != 0 || !other || other->pw_uid == ::geteuid())
        QSKIP("giving a file to another account (nobody) needs root and that account");
    MProgramPaths::initPaths(m_installation->path());
    const QString temp = MProgramPaths::pathTemp;
    const QString own = temp + QStringLiteral("temp/faktura.pdf");
    const QString othersFile = temp + QStringLiteral("temp/cudza.pdf");
    const QString othersStaged = temp + QStringLiteral("temp/import_1xx/data/Buyer.dat");
    const QString othersLogo = temp + QStringLiteral("template/logo/seller_7.png");
    writeFile(own, "x");
    for (const QString& file : {othersFile, othersStaged, othersLogo}) {
        writeFile(file, "kolegi");
        QVERIFY(::chown(QFile::encodeName(file).constData(), other->pw_uid, other->pw_gid) == 0);
    }
    const QString fifo = temp + QStringLiteral("template/logo/seller_8.png");
    MTestFifo pipe(fifo);
    QVERIFY(pipe.isValid());

    MProgramPaths::cleanDisk();

    QVERIFY(!QFile::exists(own));
    for (const QString& file : {othersFile, othersStaged, othersLogo}) {
        QCOMPARE(readFile(file), QByteArray("kolegi"));
        QCOMPARE(QFileInfo(file).ownerId(), other->pw_uid);
    }
    QVERIFY(QFileInfo(fifo).exists());
    QVERIFY(!pipe.wasOpened());
}

INVOICE_TEST_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
