/*
 * Saves a PDF, CSV or JPK file through the separate SAVE_CHOSEN_FILE program, started by
 * MTestUmaskProcess under each row's umask, and checks the mode left at the chosen name. Before
 * the save, each row prepares what stands at that name: nothing, the user's own file with a set
 * mode, a link set by MTestLinkTrap to the user's or a colleague's file, or a file that a
 * colleague account writes through MTestGroupAccount. Afterwards the file must begin with its
 * kind's bytes. Where a link stood, the trap must report the link replaced and no change to the
 * file it pointed at.
 */
#include "MTestDataEnvironment.h"
#include "MTestGroupAccount.h"
#include "MTestLinkTrap.h"
#include "MTestUmaskProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

// The mode of a file the user saves under a name of their choosing (a PDF, a
// CSV list, a JPK file), each saved by a program started under the umask of
// its row, as the program reads its umask when it starts: a new file takes
// what the umask leaves of 0666, one that replaces a file of the user's that
// file's mode; a link or another account's file under the name gives nothing.
class TestChosenFileWrite : public QObject
{
    Q_OBJECT

public:
    // What stands under the target name before the save; the colleague cases need another account
    // and skip where one cannot be used.
    enum class Before
    {
        Nothing,
        UsersFile,
        LinkToUsersFile,
        LinkToColleaguesFile,
        ColleaguesFile,
    };

private slots:
    void init();

    void modeOfTheSavedFile_data();
    void modeOfTheSavedFile();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

// Registered so that Before can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TestChosenFileWrite::Before)

namespace {

// The name each kind is saved under, and the bytes its files begin with.
const QMap<QString, QPair<QString, QByteArray>> kinds{
    {QStringLiteral("pdf"), {QStringLiteral("faktura.pdf"), QByteArrayLiteral("%PDF-")}},
    {QStringLiteral("csv"), {QStringLiteral("lista.csv"), QByteArrayLiteral("\xEF\xBB\xBF")}},
    {QStringLiteral("jpk"), {QStringLiteral("jpk.xml"), QByteArrayLiteral("<?xml")}},
};

// Uses lstat, so a link still standing at the name yields the link's own mode, not its target's.
// The mask keeps the permission, set-id and sticky bits, and -1 means nothing is there.
int mode(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

void TestChosenFileWrite::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestChosenFileWrite::modeOfTheSavedFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("umask");
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("earlierMode");
    QTest::addColumn<int>("expected");

    // A new file gets 0666 less the umask: 0666 & ~027 = 0640.
    QTest::newRow("new CSV under 027") << "csv" << 027 << Before::Nothing << -1 << 0640;
    QTest::newRow("new JPK under 002") << "jpk" << 002 << Before::Nothing << -1 << 0664;
    // Replacing the user's file keeps its 0640, although the umask alone would give 0600.
    QTest::newRow("CSV replacing the user's 0640 file under 077") << "csv" << 077 << Before::UsersFile << 0640 << 0640;
    QTest::newRow("JPK replacing the user's 0600 file under 022") << "jpk" << 022 << Before::UsersFile << 0600 << 0600;
    // The file pointed at is the user's private 0600 one.
    QTest::newRow("PDF over a link to the user's file under 022") << "pdf" << 022 << Before::LinkToUsersFile << -1
                                                                  << 0644;
    QTest::newRow("CSV over a link to the user's file under 002") << "csv" << 002 << Before::LinkToUsersFile << -1
                                                                  << 0664;
    // The colleague's file is 0666.
    QTest::newRow("PDF over a colleague's link to its file under 077") << "pdf" << 077 << Before::LinkToColleaguesFile
                                                                       << -1 << 0600;
    QTest::newRow("CSV over a colleague's link to its file under 077") << "csv" << 077 << Before::LinkToColleaguesFile
                                                                       << -1 << 0600;
    QTest::newRow("JPK over a colleague's link to its file under 022") << "jpk" << 022 << Before::LinkToColleaguesFile
                                                                       << -1 << 0644;
    QTest::newRow("PDF over a colleague's file under 077") << "pdf" << 077 << Before::ColleaguesFile << -1 << 0600;
    QTest::newRow("JPK over a colleague's file under 027") << "jpk" << 027 << Before::ColleaguesFile << -1 << 0640;
}

void TestChosenFileWrite::modeOfTheSavedFile()
{
    QFETCH(QString, kind);
    QFETCH(int, umask);
    QFETCH(Before, before);
    QFETCH(int, earlierMode);
    QFETCH(int, expected);

    const QString folder = m_dir->filePath(QStringLiteral("biuro"));
    const QString target = folder + QLatin1Char('/') + kinds.value(kind).first;
    std::unique_ptr<MTestGroupAccount> colleague;
    std::unique_ptr<MTestLinkTrap> trap;
    // byColleague chooses both whose file the trap's link points to and the trap's last argument.
    const bool byColleague = before == Before::LinkToColleaguesFile || before == Before::ColleaguesFile;
    if (before == Before::LinkToUsersFile || before == Before::LinkToColleaguesFile) {
        trap = std::make_unique<MTestLinkTrap>(folder, kinds.value(kind).first,
                                               byColleague ? MTestLinkTrap::Target::ColleaguesFile
                                                           : MTestLinkTrap::Target::UsersFile,
                                               byColleague);
        if (!trap->whyNotTried().isEmpty())
            QSKIP(qPrintable(trap->whyNotTried()));
        QVERIFY2(trap->failure().isEmpty(), qPrintable(trap->failure()));
    } else if (before == Before::ColleaguesFile) {
        colleague = std::make_unique<MTestGroupAccount>();
        MTEST_SHARE_FOLDER_OR_SKIP(*colleague, folder, "");
        QString output;
        // $1 is the target path passed as the script's argument; the colleague's file is made
        // 0666, and the script's output is shown if it fails.
        QVERIFY2(colleague->run(QStringLiteral("echo 'plik kolegi' > \"$1\" && chmod 666 \"$1\""), {target},
                                &output),
                 qPrintable(output));
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    if (before == Before::UsersFile) {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("starszy plik\n");
        earlier.close();
        // The mode is set after writing, because the file's creation mode here is cut by this
        // test's own umask.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(earlierMode)), 0);
    }

    MTestUmaskProcess program{mode_t(umask)};
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // The arguments are the kind key from kinds and the full target path.
    program.start(QStringLiteral(SAVE_CHOSEN_FILE), {kind, target});
    QVERIFY2(program.waitForFinished(60000), "the program saving the file did not end");
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
             program.readAllStandardError().constData());

    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Only the first five bytes are read; the CSV marker is three bytes long, hence startsWith.
    QVERIFY(saved.read(5).startsWith(kinds.value(kind).second));
    // Compared as octal text so that a failure prints modes such as 644.
    QCOMPARE(QString::number(mode(target), 8), QString::number(expected, 8));
    if (trap) {
        QVERIFY(trap->isReplaced());
        QCOMPARE(trap->victimChange(), QString());
    }
}

INVOICE_TEST_MAIN(TestChosenFileWrite)
#include "tst_chosenfilewrite.moc"
