#include "MTestEnvironment.h"
#include "core/MSingleApplication.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QSystemSemaphore>
#include <QtTest>

#include <memory>

#include <pwd.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString key = QStringLiteral("___morva_invoice___");

// True where the guard's socket for `tempDir` cannot lie in that folder, its path
// passing the 108 bytes of a Unix socket's path.
bool socketPathTooLong(const QString& tempDir)
{
    return !MSingleApplication::serverName(key, tempDir).startsWith(tempDir + QLatin1Char('/'));
}

// The key of the System V objects that Qt would make for the program's name: the
// name and the user's id, which every account of the machine can read. A segment
// or a lock of that key, whoever made it, must not matter to the start.
QString systemVKey()
{
    return key + QLatin1Char('-') + QString::number(::geteuid());
}

// The shared memory of that key when the temporary folder is `tempDir` (the
// key's file lies in the temporary folder of the moment the key is set).
std::unique_ptr<QSharedMemory> guardSegment(const QString& tempDir)
{
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempDir));
    auto memory = std::make_unique<QSharedMemory>(systemVKey());
    qputenv("TMPDIR", tmpdir);
    return memory;
}

// The file whose key Qt gives a lock of that key, as another account works it
// out: in the temporary folder, the key's letters and the SHA-1 of the key.
QString lockKeyFile(const QString& tempDir)
{
    QString letters;
    for (const QChar c : systemVKey()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            letters += c;
    }
    return tempDir + QStringLiteral("/qipc_systemsem_") + letters
        + QString::fromLatin1(QCryptographicHash::hash(systemVKey().toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Runs `program` with `arguments` as nobody: the account's own ids, none of this one's groups.
void startAsNobody(QProcess* process, const passwd* nobody, const QString& program, const QStringList& arguments)
{
    process->start(QStringLiteral("setpriv"),
                   QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                               QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                               program}
                       + arguments);
}

// A temporary folder shared as /tmp is: anybody may make entries, only their owner
// removes them; `helper` is copied into it, where nobody may run it.
QString sharedFolderWith(const QTemporaryDir& sharedTemp, const QString& helper)
{
    const QString tempDir = sharedTemp.path();
    if (::chmod(QFile::encodeName(tempDir).constData(), 01777) != 0)
        return QString();
    const QString copy = tempDir + QLatin1Char('/') + QFileInfo(helper).fileName();
    if (!QFile::copy(helper, copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0)
        return QString();
    return copy;
}

} // namespace

// This process is itself an instance holding the guard, in a private temporary
// folder too long to hold the guard's socket; the real program is started
// beside it. The stale case runs the program in a temporary folder of its own.
class TestSingleApplication : public QObject
{
    Q_OBJECT

public:
    explicit TestSingleApplication(MSingleApplication* app)
        : m_app(app)
    {
    }

private slots:
    void firstInstanceHoldsTheGuard();
    void secondStartTellsTheRunningInstanceAndEnds();
    void startAfterAKilledInstanceTakesTheGuardOver_data();
    void startAfterAKilledInstanceTakesTheGuardOver();
    void segmentHeldByAnotherProgramDoesNotStopTheStart();
    void lockAtZeroUnderTheProgramsKeyDoesNotHoldTheStart_data();
    void lockAtZeroUnderTheProgramsKeyDoesNotHoldTheStart();
    void twoStartsAtOnceLeaveOneInstance_data();
    void twoStartsAtOnceLeaveOneInstance();
    void guardOfAnotherAccountIsNoRunningCopy();
    // Last: this process gives its guard up.
    void startAfterTheGuardIsGivenUpRuns();

private:
    void checkHoldsTheGuard(QProcess* program, const QString& tempDir);
    // A start in `tempDir` holds the guard; it is killed and its guard released afterwards.
    void nextStartHoldsTheGuard(const QString& tempDir);
    QProcess* startProgram(const QString& tempDir, bool automaticDialogs);
    static bool instanceAnswers(const QString& tempDir);
    static void releaseGuard(const QString& tempDir);

    MSingleApplication* m_app;
};

QProcess* TestSingleApplication::startProgram(const QString& tempDir, bool automaticDialogs)
{
    auto* process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempDir);
    env.insert(QStringLiteral("HOME"), tempDir + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), tempDir + QStringLiteral("/home/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tempDir + QStringLiteral("/home/.config"));
    if (automaticDialogs)
        env.insert(QStringLiteral("INVOICE_AUTOMATIC_DIALOGS"), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/Invoice"), QStringList());
    return process;
}

bool TestSingleApplication::instanceAnswers(const QString& tempDir)
{
    QLocalSocket socket;
    socket.connectToServer(MSingleApplication::serverName(key, tempDir));
    if (!socket.waitForConnected(1000))
        return false;
    socket.disconnectFromServer();
    return true;
}

// A killed program leaves its socket behind, and a test's own segment under the
// program's key may leave its lock; the system keeps such a lock until somebody
// takes it over, so the test releases them itself before its temporary folder goes.
void TestSingleApplication::releaseGuard(const QString& tempDir)
{
    {
        const std::unique_ptr<QSharedMemory> memory = guardSegment(tempDir);
        if (memory->attach())
            memory->detach();
    }
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempDir));
    // Taking the lock over in Create mode removes it when the object goes.
    QSystemSemaphore lock(systemVKey(), 1, QSystemSemaphore::Create);
    qputenv("TMPDIR", tmpdir);
    // The socket may lie outside the temporary folder, in a folder of its own in /tmp
    // that would stay behind the test.
    const QString server = MSingleApplication::serverName(key, tempDir);
    QLocalServer::removeServer(server);
    if (socketPathTooLong(tempDir))
        QDir().rmdir(QFileInfo(server).path());
}

void TestSingleApplication::firstInstanceHoldsTheGuard()
{
    QVERIFY(socketPathTooLong(QDir::tempPath()));
    QVERIFY(!m_app->isRunning());
    QVERIFY(!m_app->sendMessage(QStringLiteral("nobody listens")));
    QVERIFY(instanceAnswers(QDir::tempPath()));
}

void TestSingleApplication::secondStartTellsTheRunningInstanceAndEnds()
{
    QSignalSpy received(m_app, &MSingleApplication::messageAvailable);
    QProcess* second = startProgram(QDir::tempPath(), true);

    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 15000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(QString::fromUtf8(second->readAllStandardError())
                 .contains(QStringLiteral("morva FAKTURY: Aplikacja morva FAKTURY jest już uruchomiona.")),
             "the second start must tell the user that the program runs");
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("__morva_invoice___"));
    // No window was built: the second start made no program folders.
    QVERIFY(!QDir(QDir::tempPath() + QStringLiteral("/home/.local/share/morva")).exists());
}

void TestSingleApplication::startAfterAKilledInstanceTakesTheGuardOver_data()
{
    QTest::addColumn<QString>("folderTemplate");
    QTest::addColumn<bool>("tooLong");

    QTest::newRow("short temporary folder") << QStringLiteral("/tmp/morva-XXXXXX") << false;
    QTest::newRow("temporary folder too long for the socket beside the key")
        << QDir::tempPath() + QStringLiteral("/XXXXXX") << true;
}

void TestSingleApplication::startAfterAKilledInstanceTakesTheGuardOver()
{
    QFETCH(QString, folderTemplate);
    QFETCH(bool, tooLong);
    QTemporaryDir otherTemp(folderTemplate);
    QVERIFY(otherTemp.isValid());
    const QString tempDir = otherTemp.path();
    QCOMPARE(socketPathTooLong(tempDir), tooLong);

    QProcess* first = startProgram(tempDir, true);
    QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(tempDir), 15000);
    first->kill();
    QVERIFY(first->waitForFinished(5000));
    QVERIFY(!instanceAnswers(tempDir));

    nextStartHoldsTheGuard(tempDir);
}

// A System V key comes from a few bits of a file's inode, so another program's
// segment can have the key of the program's name. This process plays that
// program: it holds that segment in a fresh temporary folder and answers on no
// server there.
void TestSingleApplication::segmentHeldByAnotherProgramDoesNotStopTheStart()
{
    QTemporaryDir otherTemp(QStringLiteral("/tmp/morva-XXXXXX"));
    QVERIFY(otherTemp.isValid());
    const QString tempDir = otherTemp.path();

    const std::unique_ptr<QSharedMemory> foreign = guardSegment(tempDir);
    QVERIFY2(foreign->create(1), qPrintable(foreign->errorString()));

    QProcess* program = startProgram(tempDir, true);
    checkHoldsTheGuard(program, tempDir);
    if (QTest::currentTestFailed())
        return;

    program->kill();
    QVERIFY(program->waitForFinished(5000));
    foreign->detach();
    releaseGuard(tempDir);
}

void TestSingleApplication::lockAtZeroUnderTheProgramsKeyDoesNotHoldTheStart_data()
{
    QTest::addColumn<bool>("otherAccount");

    QTest::newRow("left by a program of the user's") << false;
    QTest::newRow("made by another account") << true;
}

// A System V lock at zero, open to every account, under the key Qt would derive
// for the program's name: a start that took it would wait on it for good. The
// start goes on to its guard and window, and a second start still finds it.
void TestSingleApplication::lockAtZeroUnderTheProgramsKeyDoesNotHoldTheStart()
{
    QFETCH(bool, otherAccount);
    const passwd* nobody = nullptr;
    if (otherAccount) {
        if (::geteuid() != 0)
            QSKIP("not tried: a lock made by another account, which needs root to act as nobody; "
                  "the same lock made by the user's own program is tried");
        nobody = ::getpwnam("nobody");
        QVERIFY2(nobody, "the account nobody is missing");
    }
    QTemporaryDir sharedTemp(QStringLiteral("/tmp/morva-XXXXXX"));
    QVERIFY(sharedTemp.isValid());
    const QString tempDir = sharedTemp.path();
    const QString helper = sharedFolderWith(sharedTemp, QStringLiteral(FOREIGN_SEMAPHORE));
    QVERIFY(!helper.isEmpty());

    // The name worked out is the one Qt gives the lock.
    {
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tempDir));
        QSystemSemaphore probe(systemVKey(), 1, QSystemSemaphore::Create);
        qputenv("TMPDIR", tmpdir);
        QVERIFY2(QFile::exists(lockKeyFile(tempDir)), qPrintable(lockKeyFile(tempDir)));
    }
    QVERIFY(!QFile::exists(lockKeyFile(tempDir)));

    QProcess squatter;
    squatter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (otherAccount)
        startAsNobody(&squatter, nobody, helper, {lockKeyFile(tempDir)});
    else
        squatter.start(helper, {lockKeyFile(tempDir)});
    QVERIFY(squatter.waitForFinished(15000));
    QCOMPARE(squatter.exitCode(), 0);
    bool made = false;
    const int semaphore = squatter.readAllStandardOutput().trimmed().toInt(&made);
    QVERIFY2(made, "the lock was not made");
    const auto removeLock = qScopeGuard([semaphore] { ::semctl(semaphore, 0, IPC_RMID); });
    if (otherAccount)
        QCOMPARE(QFileInfo(lockKeyFile(tempDir)).ownerId(), nobody->pw_uid);

    QElapsedTimer started;
    started.start();
    QProcess* program = startProgram(tempDir, true);
    checkHoldsTheGuard(program, tempDir);
    qInfo("the start held its guard after %lld ms", started.elapsed());
    if (QTest::currentTestFailed())
        return;

    program->kill();
    QVERIFY(program->waitForFinished(5000));
    releaseGuard(tempDir);
}

void TestSingleApplication::twoStartsAtOnceLeaveOneInstance_data()
{
    QTest::addColumn<bool>("foreignSegment");

    QTest::newRow("fresh temporary folder") << false;
    QTest::newRow("segment held by another program") << true;
}

// Whichever of two starts makes the segment or listens first, one of them
// stays and the other tells the user that the program runs.
void TestSingleApplication::twoStartsAtOnceLeaveOneInstance()
{
    QFETCH(bool, foreignSegment);
    QTemporaryDir otherTemp(QStringLiteral("/tmp/morva-XXXXXX"));
    QVERIFY(otherTemp.isValid());
    const QString tempDir = otherTemp.path();

    const std::unique_ptr<QSharedMemory> foreign = guardSegment(tempDir);
    if (foreignSegment)
        QVERIFY2(foreign->create(1), qPrintable(foreign->errorString()));

    QProcess* first = startProgram(tempDir, true);
    QProcess* second = startProgram(tempDir, true);
    QTRY_VERIFY_WITH_TIMEOUT(first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning, 15000);
    QProcess* ended = first->state() == QProcess::NotRunning ? first : second;
    QProcess* staying = ended == first ? second : first;
    QCOMPARE(ended->exitCode(), 0);
    QVERIFY(QString::fromUtf8(ended->readAllStandardError()).contains(QStringLiteral("jest już uruchomiona")));
    // The other start may have taken the guard and not yet begun to listen.
    QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(tempDir), 15000);
    QCOMPARE(staying->state(), QProcess::Running);

    staying->kill();
    QVERIFY(staying->waitForFinished(5000));
    if (foreignSegment)
        foreign->detach();
    releaseGuard(tempDir);
}

// Another account of the machine makes, in the shared temporary folder, the
// socket and the segment under the names this user's start would look for:
// the start goes on to its window all the same.
void TestSingleApplication::guardOfAnotherAccountIsNoRunningCopy()
{
    if (::geteuid() != 0)
        QSKIP("acting as another account needs root, which may start a program as nobody");
    const passwd* nobody = ::getpwnam("nobody");
    QVERIFY2(nobody, "the account nobody is missing");

    QTemporaryDir sharedTemp(QStringLiteral("/tmp/morva-XXXXXX"));
    QVERIFY(sharedTemp.isValid());
    const QString tempDir = sharedTemp.path();
    // The build folder need not be open to nobody; a copy in the shared folder is.
    const QString helper = sharedFolderWith(sharedTemp, QStringLiteral(FOREIGN_GUARD));
    QVERIFY(!helper.isEmpty());

    QProcess foreign;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tempDir);
    foreign.setProcessEnvironment(env);
    foreign.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startAsNobody(&foreign, nobody, helper, {MSingleApplication::serverName(key, tempDir), systemVKey()});
    QVERIFY2(foreign.waitForReadyRead(15000) && foreign.readAll().startsWith("ready"),
             "the other account's program did not make its guard");
    QFileInfo planted(MSingleApplication::serverName(key, tempDir));
    QCOMPARE(planted.ownerId(), nobody->pw_uid);

    QProcess* program = startProgram(tempDir, true);
    // Past the guard the start makes its folders and its database.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(tempDir + QStringLiteral("/home/.local/share/morva/varneli2/data/Invoice.db3"))
            || program->state() == QProcess::NotRunning,
        15000);
    const bool running = program->state() == QProcess::Running;
    if (running) {
        program->kill();
        QVERIFY(program->waitForFinished(5000));
    }
    foreign.closeWriteChannel();
    QVERIFY(foreign.waitForFinished(5000));
    QVERIFY2(running, qPrintable(QString::fromUtf8(program->readAllStandardError())));
}

// A program that starts itself again gives the guard up first: the new start
// becomes the running instance instead of ending as a second one.
void TestSingleApplication::startAfterTheGuardIsGivenUpRuns()
{
    const QString tempDir = QDir::tempPath();
    m_app->releaseGuard();
    QVERIFY(!instanceAnswers(tempDir));
    nextStartHoldsTheGuard(tempDir);
}

void TestSingleApplication::nextStartHoldsTheGuard(const QString& tempDir)
{
    QProcess* next = startProgram(tempDir, true);
    checkHoldsTheGuard(next, tempDir);
    if (QTest::currentTestFailed())
        return;

    next->kill();
    QVERIFY(next->waitForFinished(5000));
    releaseGuard(tempDir);
}

// `program` runs and answers on its server, and a further start in its
// temporary folder finds it and ends.
void TestSingleApplication::checkHoldsTheGuard(QProcess* program, const QString& tempDir)
{
    QTRY_VERIFY_WITH_TIMEOUT(instanceAnswers(tempDir), 15000);
    QCOMPARE(program->state(), QProcess::Running);

    QProcess* another = startProgram(tempDir, true);
    QTRY_COMPARE_WITH_TIMEOUT(another->state(), QProcess::NotRunning, 15000);
    QCOMPARE(another->exitCode(), 0);
    QVERIFY(QString::fromUtf8(another->readAllStandardError()).contains(QStringLiteral("jest już uruchomiona")));
    QCOMPARE(program->state(), QProcess::Running);
}

int main(int argc, char* argv[])
{
    MTestEnvironment environment;
    const QString longTemp = QDir::tempPath() + QLatin1Char('/') + QString(90, QLatin1Char('t'));
    if (!QDir().mkpath(longTemp))
        qFatal("Cannot create a long temporary folder for the test");
    qputenv("TMPDIR", QFile::encodeName(longTemp));
    MSingleApplication app(argc, argv, key);
    TestSingleApplication test(&app);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
