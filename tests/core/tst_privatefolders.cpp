#include "MFreshHome.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "data/program/MProgramPaths.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// What another account of the machine may see of the program's files: the
// folders of the database, its copies, the settings and the working files are
// the user's alone, and so are the database, the settings file and the folders
// the program makes on the way to its own; the documents the user saves, the
// folders the user chose and the standard folders the program finds keep their
// usual modes. The process runs under the usual umask 022 throughout.
class TestPrivateFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startKeepsTheBusinessToItsOwner_data();
    void startKeepsTheBusinessToItsOwner();
    void baseFolderStandingInIsLeftAlone();
    void foldersOfAnotherAccountAreLeftAlone();

private:
    QString home() const;
    // A start of the main window that goes as far as its window, and with `copyDue` (a
    // database made before) as far as the day's copy made beside it; false when it ended.
    static bool start(bool copyDue);
    // The mode's permission bits of `path` (not following a link); -1 when it is missing.
    static int mode(const QString& path);
    static void setMode(const QString& path, int mode);

    QScopedPointer<MFreshHome> m_home;
    mode_t m_umask = 0;
};

void TestPrivateFolders::initTestCase()
{
    initInvoiceResources();
    m_umask = ::umask(022);
}

void TestPrivateFolders::cleanupTestCase()
{
    ::umask(m_umask);
}

void TestPrivateFolders::init()
{
    m_home.reset(new MFreshHome);
    QVERIFY(m_home->isValid());
    // A home that others may enter, as many are: what the program keeps in it must not be.
    setMode(home(), 0755);
    MMessageBox::takeShown();
}

void TestPrivateFolders::cleanup()
{
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_home.reset();
}

QString TestPrivateFolders::home() const
{
    return m_home->path();
}

bool TestPrivateFolders::start(bool copyDue)
{
    bool started = false;
    {
        MAppWnd window;
        started = !window.hasEnded();
        if (started && copyDue)
            started = QTest::qWaitFor([] { return !MProgramPaths::dailyBackupDue(); }, 15000);
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    return started;
}

int TestPrivateFolders::mode(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

void TestPrivateFolders::setMode(const QString& path, int mode)
{
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0, qPrintable(path));
}

void TestPrivateFolders::startKeepsTheBusinessToItsOwner_data()
{
    QTest::addColumn<bool>("olderStart");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("first start") << false << "";
    QTest::newRow("start after an older one that left everything open") << true << "";
    QTest::newRow("data folder chosen by the user") << false << "firma";
    QTest::newRow("data folder chosen by the user, opened by an older start") << true << "firma";
}

void TestPrivateFolders::startKeepsTheBusinessToItsOwner()
{
    QFETCH(bool, olderStart);
    QFETCH(QString, chosen);

    const QString program = home() + QStringLiteral("/.local/share/morva/varneli2/");
    const QString documents = home() + QStringLiteral("/Documents/morva/varneli2/");
    QString dataBase = program;
    if (!chosen.isEmpty()) {
        dataBase = home() + QLatin1Char('/') + chosen + QLatin1Char('/');
        QVERIFY(QDir().mkpath(dataBase));
        setMode(dataBase, 0755);
        QVERIFY(QDir().mkpath(program + QStringLiteral("config")));
        QSettings settings(program + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("database/path"), dataBase);
    }
    const QStringList privateFolders{home() + QStringLiteral("/.local/share/morva"),
                                     program,
                                     program + QStringLiteral("config"),
                                     program + QStringLiteral("temp"),
                                     program + QStringLiteral("template"),
                                     program + QStringLiteral("template/logo"),
                                     dataBase + QStringLiteral("data"),
                                     dataBase + QStringLiteral("data/backup"),
                                     documents + QStringLiteral("backup")};
    const QStringList privateFiles{program + QStringLiteral("config/Invoice.ini"),
                                   dataBase + QStringLiteral("data/Invoice.db3")};

    if (olderStart) {
        QVERIFY(start(false));
        // An older version made everything open to others.
        QDirIterator all(home(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString path = all.next();
            setMode(path, QFileInfo(path).isDir() ? 0755 : 0644);
        }
    }
    QVERIFY(start(olderStart));

    // The named ones, and whatever else the start made among them: every folder under
    // the program's own, and every file of the data folder (the database, its journal
    // and its copies, which take its mode).
    QStringList folders = privateFolders;
    QStringList files = privateFiles;
    QDirIterator programFolders(program, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                QDirIterator::Subdirectories);
    while (programFolders.hasNext())
        folders << programFolders.next();
    QDirIterator dataFiles(dataBase + QStringLiteral("data"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (dataFiles.hasNext())
        files << dataFiles.next();
    for (const QString& folder : qAsConst(folders))
        QVERIFY2(mode(folder) == 0700, qPrintable(QStringLiteral("%1: %2").arg(folder).arg(mode(folder), 0, 8)));
    for (const QString& file : qAsConst(files))
        QVERIFY2(mode(file) == 0600, qPrintable(QStringLiteral("%1: %2").arg(file).arg(mode(file), 0, 8)));
    QCOMPARE(QDir(dataBase + QStringLiteral("data/backup")).isEmpty(QDir::Files), !olderStart);

    // The standard folders above the program's own: made by the program, they are the
    // user's alone; found (made by the test's settings, or opened by the user after an
    // earlier start), they keep their mode.
    const bool madeByTheProgram = !olderStart && chosen.isEmpty();
    for (const QString& folder : QStringList{home() + QStringLiteral("/.local"), home() + QStringLiteral("/.local/share")}) {
        const int expected = madeByTheProgram ? 0700 : 0755;
        QVERIFY2(mode(folder) == expected, qPrintable(QStringLiteral("%1: %2").arg(folder).arg(mode(folder), 0, 8)));
    }
    // What the user sees as folders of their own keeps the usual mode.
    QStringList usual{home(),
                      home() + QStringLiteral("/Documents"),
                      documents,
                      documents + QStringLiteral("pdf"),
                      documents + QStringLiteral("export")};
    if (!chosen.isEmpty())
        usual << dataBase;
    for (const QString& folder : qAsConst(usual))
        QVERIFY2(mode(folder) == 0755, qPrintable(QStringLiteral("%1: %2").arg(folder).arg(mode(folder), 0, 8)));
}

// Where the program's own folder cannot be made (a file of its name is in the way),
// the base folder stands in for it and keeps its mode.
void TestPrivateFolders::baseFolderStandingInIsLeftAlone()
{
    const QString data = home() + QStringLiteral("/.local/share");
    const QString documents = home() + QStringLiteral("/Documents");
    for (const QString& base : {data, documents}) {
        QVERIFY(QDir().mkpath(base));
        setMode(base, 0755);
        QFile blocker(base + QStringLiteral("/morva"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    MProgramPaths::initPaths(home());

    QCOMPARE(MProgramPaths::pathConfig, data);
    QCOMPARE(MProgramPaths::pathDocuments, documents);
    QCOMPARE(mode(data), 0755);
    QCOMPARE(mode(documents), 0755);
}

// A data folder on a disk of another account: its folders are not the user's to change.
void TestPrivateFolders::foldersOfAnotherAccountAreLeftAlone()
{
    if (::geteuid() != 0)
        QSKIP("folders of another account need root, who may give them to nobody");
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY2(nobody, "the account nobody is missing");
    const QString shared = home() + QStringLiteral("/wspolny/");
    for (const QString& folder : {QStringLiteral("data"), QStringLiteral("data/backup")}) {
        QVERIFY(QDir().mkpath(shared + folder));
        setMode(shared + folder, 0755);
        QCOMPARE(::chown(QFile::encodeName(shared + folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const QString program = home() + QStringLiteral("/.local/share/morva/varneli2/");
    QVERIFY(QDir().mkpath(program + QStringLiteral("config")));
    {
        QSettings settings(program + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("database/path"), shared);
    }

    MProgramPaths::initPaths(home());

    QCOMPARE(MProgramPaths::pathData, shared);
    QCOMPARE(mode(shared + QStringLiteral("data")), 0755);
    QCOMPARE(mode(shared + QStringLiteral("data/backup")), 0755);
    QCOMPARE(QFileInfo(shared + QStringLiteral("data")).ownerId(), nobody->pw_uid);
    // The program's own folders are still the user's alone.
    QCOMPARE(mode(program + QStringLiteral("config")), 0700);
}

INVOICE_TEST_MAIN(TestPrivateFolders)
#include "tst_privatefolders.moc"
