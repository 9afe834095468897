#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "resources/MResources.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

// The program takes its plug-ins from its own folder and that folder's
// "plugins", never from the folder it was started in, which another account may
// be able to write. The real program is started from a copy of it in a folder of
// its own, with a plug-in that leaves a mark when it is loaded; it shows its
// splash picture and ends by itself on a database of a newer version.
class TestPluginFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pluginIsTakenFromTheProgramsFolderOnly_data();
    void pluginIsTakenFromTheProgramsFolderOnly();
};

void TestPluginFolders::initTestCase()
{
    initInvoiceResources();
}

void TestPluginFolders::pluginIsTakenFromTheProgramsFolderOnly_data()
{
    QTest::addColumn<bool>("besideProgram"); // else in the working folder
    QTest::addColumn<QString>("subfolder");

    QTest::newRow("working folder") << false << "imageformats";
    QTest::newRow("working folder's plugins") << false << "plugins/imageformats";
    QTest::newRow("program's folder") << true << "imageformats";
    QTest::newRow("program's plugins") << true << "plugins/imageformats";
}

void TestPluginFolders::pluginIsTakenFromTheProgramsFolderOnly()
{
    QFETCH(bool, besideProgram);
    QFETCH(QString, subfolder);

    QTemporaryDir root(QStringLiteral("/tmp/morva-XXXXXX"));
    QVERIFY(root.isValid());
    const QString programFolder = root.filePath(QStringLiteral("program"));
    const QString workingFolder = root.filePath(QStringLiteral("wspolny"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString marker = root.filePath(QStringLiteral("marker"));
    QVERIFY(QDir().mkpath(programFolder));
    QVERIFY(QDir().mkpath(workingFolder));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Invoice"),
                        programFolder + QStringLiteral("/Invoice")));
    const QString pluginFolder = (besideProgram ? programFolder : workingFolder) + QLatin1Char('/') + subfolder;
    QVERIFY(QDir().mkpath(pluginFolder));
    QVERIFY(QFile::copy(QStringLiteral(MARKER_IMAGEFORMAT),
                        pluginFolder + QLatin1Char('/') + QFileInfo(QStringLiteral(MARKER_IMAGEFORMAT)).fileName()));

    // Written by a newer program: the start shows its splash, tells why it will not
    // open the database and ends.
    const QString dataHome = home + QStringLiteral("/.local/share");
    const QString dataFolder = dataHome + QStringLiteral("/morva/varneli2/data");
    QVERIFY(QDir().mkpath(dataFolder));
    QVERIFY(MTestDatabase::create(dataFolder + QStringLiteral("/Invoice.db3"), 2060));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), root.path());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("INVOICE_AUTOMATIC_DIALOGS"), QStringLiteral("1"));
    env.insert(QStringLiteral("INVOICE_TEST_PLUGIN_MARKER"), marker);
    env.remove(QStringLiteral("QT_PLUGIN_PATH"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(workingFolder);
    program.start(programFolder + QStringLiteral("/Invoice"), QStringList());
    QVERIFY2(program.waitForFinished(60000), "the program did not end on a newer database");
    const QString told = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(told.contains(QStringLiteral("Błąd otwarcia bazy danych")), qPrintable(told));

    QCOMPARE(QFile::exists(marker), besideProgram);
}

INVOICE_TEST_MAIN(TestPluginFolders)
#include "tst_pluginfolders.moc"
