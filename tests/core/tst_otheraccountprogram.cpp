#include "MFreshHome.h"
#include "MTestBoxClicks.h"
#include "MTestDatabase.h"
#include "MTestEmptyGroup.h"
#include "MTestEnvironment.h"
#include "MTestOtherAccount.h"
#include "core/MAppWnd.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MProgramPaths.h"
#include "resources/MResources.h"
#include "settings/MProgramInfoDlg.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// The program's own folder (~/.local/share/morva/varneli2) holds the settings
// that say where the database is, and the working files of what the user mails
// and prints. Under a loose umask (000, or 002 with a primary group shared with
// colleagues) a start of the program left the folders above it open, and another
// account could rename the program's folder aside and put its own in its place.
// A start makes the folders on its way the user's alone, whatever the umask;
// when it finds a part of the program's folder another account's, or open to
// other accounts' writes, it asks first, naming the account or the group, with
// "Nie" as the default, and on "Nie" ends without reading or making anything
// there. The accounts are real ones made with useradd where the machine lets
// the test make them.
class TestOtherAccountProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startMakesTheWayPrivate_data();
    void startMakesTheWayPrivate();
    void swappedProgramFolderIsAskedAbout_data();
    void swappedProgramFolderIsAskedAbout();
    void openProgramFolderIsAskedAbout_data();
    void openProgramFolderIsAskedAbout();

private:
    QString share() const { return m_home->path() + QStringLiteral("/.local/share"); }
    QString maker() const { return share() + QStringLiteral("/morva"); }
    QString program() const { return maker() + QStringLiteral("/varneli2"); }
    // What a start of an earlier version left in `folder`: the settings naming
    // `dataBase` and a database in it, the working folders.
    bool makeProgramFolder(const QString& folder, const QString& dataBase);
    // Every entry under the home's standard folders, not following links: name,
    // owner, group, mode, size, change time and the content of each file.
    QStringList snapshot() const;
    // Starts the window; false when it ended at once.
    bool startWindow();
    void checkNothingWasOpened() const;

    QScopedPointer<MFreshHome> m_home;
    std::unique_ptr<MAppWnd> m_window;
    mode_t m_umask = 022;
};

namespace {

bool setOwner(const QString& path, uid_t uid, gid_t gid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0;
}

bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

int modeOf(const QString& path)
{
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// Gives the folder `root` with everything in it to `uid`:`gid`.
bool giveAll(const QString& root, uid_t uid, gid_t gid)
{
    bool given = setOwner(root, uid, gid);
    QDirIterator all(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        given = setOwner(all.next(), uid, gid) && given;
    return given;
}

// The name of the group `gid`, as the question names it.
QString groupName(gid_t gid)
{
    const group* entry = ::getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

} // namespace

void TestOtherAccountProgram::initTestCase()
{
    initInvoiceResources();
    // Every box waits for a click.
    MMessageBox::setAutomatic(false);
}

void TestOtherAccountProgram::init()
{
    m_home.reset(new MFreshHome);
    QVERIFY(m_home->isValid());
    m_umask = ::umask(022);
    ::umask(m_umask);
}

void TestOtherAccountProgram::cleanup()
{
    m_window.reset();
    ::umask(m_umask);
    MTestDatabase::close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_home.reset();
}

bool TestOtherAccountProgram::makeProgramFolder(const QString& folder, const QString& dataBase)
{
    for (const QString& sub : {QStringLiteral("config"), QStringLiteral("temp"), QStringLiteral("template/logo")}) {
        if (!QDir().mkpath(folder + QLatin1Char('/') + sub))
            return false;
    }
    {
        QSettings settings(folder + QStringLiteral("/config/Invoice.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("database/path"), QString(dataBase + QLatin1Char('/')));
    }
    if (dataBase == folder) {
        if (!QDir().mkpath(dataBase + QStringLiteral("/data/backup"))
            || !MTestDatabase::build(dataBase + QStringLiteral("/data/Invoice.db3")))
            return false;
        MTestDatabase::close();
    }
    QFile logo(folder + QStringLiteral("/template/logo/seller_1.png"));
    return logo.open(QIODevice::WriteOnly) && logo.write("logo") == 4;
}

QStringList TestOtherAccountProgram::snapshot() const
{
    QStringList entries;
    for (const QString& root : QStringList{m_home->path() + QStringLiteral("/.local"), m_home->path() + QStringLiteral("/Documents")}) {
        if (!QFileInfo::exists(root)) {
            entries << root + QStringLiteral(" missing");
            continue;
        }
        QDirIterator all(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
        QStringList paths{root};
        while (all.hasNext())
            paths << all.next();
        for (const QString& path : qAsConst(paths)) {
            struct stat status;
            if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
                continue;
            QByteArray content;
            QFile file(path);
            if (S_ISREG(status.st_mode) && file.open(QIODevice::ReadOnly))
                content = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
            entries << QStringLiteral("%1 %2:%3 %4 %5 %6.%7 %8")
                           .arg(path)
                           .arg(status.st_uid)
                           .arg(status.st_gid)
                           .arg(status.st_mode, 0, 8)
                           .arg(status.st_size)
                           .arg(status.st_mtim.tv_sec)
                           .arg(status.st_mtim.tv_nsec)
                           .arg(QString::fromLatin1(content));
        }
    }
    entries.sort();
    return entries;
}

bool TestOtherAccountProgram::startWindow()
{
    // The folders dialog of a start without its data folder, seen and closed:
    // the start then ends rather than waiting for a person.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<MProgramInfoDlg*>(QApplication::activeModalWidget()))
            dialog->close();
    });
    closer.start(10);
    m_window = std::make_unique<MAppWnd>();
    closer.stop();
    if (m_window->hasEnded())
        return false;
    return QTest::qWaitFor([this] { return m_window->isVisible() && !MDbStartReads::active(); }, 30000);
}

void TestOtherAccountProgram::checkNothingWasOpened() const
{
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    QVERIFY(MProgramPaths::pathConfig.isEmpty());
    QVERIFY(MProgramPaths::pathTemp.isEmpty());
    QVERIFY(MProgramPaths::pathData.isEmpty());
}

void TestOtherAccountProgram::startMakesTheWayPrivate_data()
{
    QTest::addColumn<int>("umask");

    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 002") << 02;
}

// A first start makes every folder on the way to the program's own the user's
// alone; the documents folder and the folders the user saves into keep the umask's mode.
void TestOtherAccountProgram::startMakesTheWayPrivate()
{
    QFETCH(int, umask);
    ::umask(mode_t(umask));
    MTestBoxClicks clicks;
    QVERIFY(startWindow());
    QVERIFY(clicks.met().isEmpty());

    for (const QString& folder : QStringList{m_home->path() + QStringLiteral("/.local"), share(), maker(), program(),
                                  program() + QStringLiteral("/config"), program() + QStringLiteral("/temp"),
                                  program() + QStringLiteral("/template"), program() + QStringLiteral("/template/logo"),
                                  program() + QStringLiteral("/data"), program() + QStringLiteral("/data/backup")})
        QVERIFY2(modeOf(folder) == 0700, qPrintable(QStringLiteral("%1: %2").arg(folder).arg(modeOf(folder), 0, 8)));
    QCOMPARE(modeOf(program() + QStringLiteral("/config/Invoice.ini")), 0600);
    const QString documents = m_home->path() + QStringLiteral("/Documents");
    for (const QString& folder : QStringList{documents, documents + QStringLiteral("/morva/varneli2/pdf")})
        QVERIFY2(modeOf(folder) == (0777 & ~umask),
                 qPrintable(QStringLiteral("%1: %2").arg(folder).arg(modeOf(folder), 0, 8)));
    // The next start finds nothing to ask about.
    m_window.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    MAppWnd::initPaths();
    QCOMPARE(MProgramPaths::programOtherOwner.path, QString());
}

void TestOtherAccountProgram::swappedProgramFolderIsAskedAbout_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("usersGroup"); // the other account is a member of the user's primary group
    QTest::addColumn<QString>("taken");   // what the other account put in the user's place
    QTest::addColumn<int>("answer");

    const int nie = int(QMessageBox::No);
    QTest::newRow("umask 000, program folder swapped, Nie") << 0 << false << "varneli2" << nie;
    QTest::newRow("umask 000, program folder swapped, its default answer")
        << 0 << false << "varneli2" << int(QMessageBox::NoButton);
    QTest::newRow("umask 002 in a shared group, program folder swapped, Nie") << 02 << true << "varneli2" << nie;
    QTest::newRow("umask 000, maker's folder swapped, Nie") << 0 << false << "morva" << nie;
    QTest::newRow("umask 002 in a shared group, settings file swapped, Nie")
        << 02 << true << "config/Invoice.ini" << nie;
}

// An earlier start under the umask left the folders above the program's open; another
// account moved the user's folder aside and put its own in its place, with settings that
// name the user's moved database and working folders of its own. The start asks first,
// naming that account; on "Nie" it ends, and neither the user's files nor the other's
// change in a byte or a mode.
void TestOtherAccountProgram::swappedProgramFolderIsAskedAbout()
{
    QFETCH(int, umask);
    QFETCH(bool, usersGroup);
    QFETCH(QString, taken);
    QFETCH(int, answer);

    MTestOtherAccount account(usersGroup);
    if (!account.isValid())
        QSKIP(qPrintable(QStringLiteral("no other account to take the folder over: ") + account.failure()));

    // What the earlier start left: the folders it made with the umask's mode, its own folder private.
    const mode_t open = 0777 & ~mode_t(umask);
    const gid_t group = usersGroup ? ::getegid() : account.gid();
    QVERIFY(makeProgramFolder(program(), program()));
    for (const QString& folder : QStringList{m_home->path() + QStringLiteral("/.local"), share(), maker()})
        QVERIFY(setMode(folder, open));
    QDirIterator own(program(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (own.hasNext())
        QVERIFY(setMode(own.next(), 0700));
    QVERIFY(setMode(program(), 0700));

    // The other account's swap.
    QString takenPath;
    if (taken == QLatin1String("varneli2")) {
        const QString moved = maker() + QStringLiteral("/varneli2-stare");
        QVERIFY(QDir().rename(program(), moved));
        QVERIFY(makeProgramFolder(program(), moved));
        QVERIFY(giveAll(program(), account.uid(), group));
        QVERIFY(setMode(program(), 02777 & open));
        takenPath = program();
    } else if (taken == QLatin1String("morva")) {
        const QString moved = share() + QStringLiteral("/morva-stare");
        QVERIFY(QDir().rename(maker(), moved));
        QVERIFY(makeProgramFolder(program(), moved + QStringLiteral("/varneli2")));
        QVERIFY(giveAll(maker(), account.uid(), group));
        QVERIFY(setMode(maker(), open));
        takenPath = maker();
    } else {
        const QString settings = program() + QLatin1Char('/') + taken;
        QVERIFY(QFile::remove(settings));
        {
            QSettings other(settings, QSettings::IniFormat);
            other.setValue(QStringLiteral("database/path"), QStringLiteral("/tmp/cudza/"));
        }
        QVERIFY(setOwner(settings, account.uid(), group));
        QVERIFY(setMode(settings, 0666 & open));
        takenPath = settings;
    }
    const QStringList before = snapshot();

    MTestBoxClicks clicks;
    clicks.answer(QMessageBox::StandardButton(answer));
    QVERIFY(!startWindow());
    QVERIFY(m_window->hasEnded());

    const QList<MTestBoxClicks::Met> met = clicks.met();
    QCOMPARE(met.size(), 1);
    QCOMPARE(met.first().title, QStringLiteral("Katalog programu"));
    const QString whose = QFileInfo(takenPath).isDir() ? QStringLiteral("Katalog %1 należy do innego użytkownika "
                                                                        "komputera: %2.")
                                                       : QStringLiteral("Plik %1 należy do innego użytkownika "
                                                                        "komputera: %2.");
    QVERIFY2(met.first().text.startsWith(whose.arg(QDir::toNativeSeparators(takenPath), account.name())),
             qPrintable(met.first().text));
    checkNothingWasOpened();
    m_window.reset();
    QCOMPARE(snapshot(), before);
}

void TestOtherAccountProgram::openProgramFolderIsAskedAbout_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<QString>("group"); // whose group may write in the maker's folder
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");

    const int nie = int(QMessageBox::No);
    const int tak = int(QMessageBox::Yes);
    QTest::newRow("umask 000, open to every account, Nie") << 0 << "" << nie << true;
    QTest::newRow("umask 000, open to every account, Tak") << 0 << "" << tak << true;
    QTest::newRow("umask 002, the user's group shared with another account, Nie") << 02 << "shared" << nie << true;
    QTest::newRow("umask 002, the user's group shared with another account, Tak") << 02 << "shared" << tak << true;
    QTest::newRow("umask 002, a group of nobody else") << 02 << "empty" << nie << false;
}

// Nothing swapped yet, but the maker's folder is open to other accounts' writes:
// the start asks, naming who may write there. "Tak" starts on the folder and
// keeps it to the user from then on; "Nie" ends with nothing changed.
void TestOtherAccountProgram::openProgramFolderIsAskedAbout()
{
    QFETCH(int, umask);
    QFETCH(QString, group);
    QFETCH(int, answer);
    QFETCH(bool, asked);

    std::unique_ptr<MTestOtherAccount> account;
    std::unique_ptr<MTestEmptyGroup> empty;
    gid_t gid = ::getegid();
    if (group == QLatin1String("shared")) {
        account = std::make_unique<MTestOtherAccount>(true);
        if (!account->isValid())
            QSKIP(qPrintable(QStringLiteral("no other account in the user's group: ") + account->failure()));
    } else if (group == QLatin1String("empty")) {
        empty = std::make_unique<MTestEmptyGroup>();
        if (!empty->isValid())
            QSKIP(qPrintable(QStringLiteral("no group of nobody else: ") + empty->failure()));
        gid = empty->gid();
    }

    QVERIFY(makeProgramFolder(program(), program()));
    QVERIFY(setOwner(maker(), ::geteuid(), gid));
    QVERIFY(setMode(maker(), 0777 & ~mode_t(umask)));
    ::umask(mode_t(umask));
    const QStringList before = snapshot();

    MTestBoxClicks clicks;
    clicks.answer(QMessageBox::StandardButton(answer));
    const bool starts = !asked || answer == QMessageBox::Yes;
    QCOMPARE(startWindow(), starts);

    const QList<MTestBoxClicks::Met> met = clicks.met();
    QCOMPARE(met.size(), asked ? 1 : 0);
    if (asked) {
        const QString path = QDir::toNativeSeparators(maker());
        const QString whose =
            group.isEmpty()
                ? QStringLiteral("Katalog %1 jest Twój, ale zapisywać w nim mogą wszyscy użytkownicy komputera.")
                      .arg(path)
                : QStringLiteral("Katalog %1 jest Twój, ale zapisywać w nim mogą także inni użytkownicy komputera "
                                 "z grupy %2.")
                      .arg(path, groupName(gid));
        QVERIFY2(met.first().text.startsWith(whose), qPrintable(met.first().text));
        QVERIFY2(met.first().text.endsWith(QStringLiteral("Jeśli nie, program zakończy działanie i niczego w tym "
                                                          "katalogu nie odczyta ani nie zmieni.")),
                 qPrintable(met.first().text));
    }
    if (!starts) {
        checkNothingWasOpened();
        m_window.reset();
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(MAppWnd::pathDbFile, program() + QStringLiteral("/data/Invoice.db3"));
    // The program's own folders are the user's alone from then on: the next start asks nothing.
    QCOMPARE(modeOf(maker()), 0700);
    m_window.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    MAppWnd::initPaths();
    QCOMPARE(MProgramPaths::programOtherOwner.path, QString());
}

INVOICE_TEST_MAIN(TestOtherAccountProgram)
#include "tst_otheraccountprogram.moc"
