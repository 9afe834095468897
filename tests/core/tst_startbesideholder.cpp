#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "data/program/MDbOpening.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "data/db/MSqlTransaction.h"
#include "data/db/MSqliteHandle.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MInvoicePaymentDlg.h"
#include "editor/MInvoiceDlg.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

#include <sqlite3.h>

// The real window started while another program (here python3's sqlite3)
// holds the database file longer than a statement waits for it: the start
// asks to try again or to close, never opens on a connection left inside a
// transaction, and every write afterwards is in the file. Also the other
// program coming in while the start's reads let it, under a repair of the window.
class TestStartBesideHolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closingLeavesTheFileAsItWas_data();
    void closingLeavesTheFileAsItWas();
    void writesAfterTryingAgainAreInTheFile_data();
    void writesAfterTryingAgainAreInTheFile();
    void tryingAgainPastAnExclusiveLockOpensTheWindow();
    void repairBesideAReaderIsUndoneThenStored();
    void readerFoundAfterAReadDoesNotStopTheWindow();

private:
    static QString dbFile() { return MAppWnd::pathData + QStringLiteral("data/Invoice.db3"); }
    // Starts the other program, holding the file as `lock` says until letGo()
    // or its end; false when it did not take its lock.
    bool hold(const QString& lock);
    // Tells the other program to let go; true once it has ended its transaction.
    bool letGo();
    // True once the other program has ended well, also when the window's events
    // have already seen it end (waitForFinished() then tells false).
    bool holderEnded();
    // Holds the file as `lock` says and starts the window; the user answers the
    // window's question with "Ponów" once the other program has let go. False
    // when the other program did not take its lock or did not let go.
    bool startTryingAgainAfterLetGo(const QString& lock);
    // The holder's next line of output, trimmed; empty when none came in time.
    QByteArray nextLine();
    // Starts the window and, while a read of its own runs beside it (a filter
    // tree counted again) so that the file is not kept for the window alone,
    // lets the other program begin to read it; false when a step failed.
    bool startWithAReaderBeside();
    static void addLockRows();
    template <typename Dialog>
    Dialog* dialog() const
    {
        return m_window->findChild<Dialog*>();
    }

    QProcess m_holder;
    // Holds the window's own read until the other program has begun to read; a
    // member, as the read's worker may take it after startWithAReaderBeside() returns.
    QSemaphore m_readGate;
    std::unique_ptr<MAppWnd> m_window;
    int m_sale = 0;
    int m_deleted = 0;
    int m_edited = 0;
};

namespace {

// A read transaction as an SQLite browser keeps it, a write not yet
// committed, or a commit under way (no reading at all).
const char* const holderScript = R"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
if sys.argv[2] == 'read':
    db.execute('BEGIN')
    db.execute('SELECT count(*) FROM invoice').fetchall()
elif sys.argv[2] == 'exclusive':
    db.execute('BEGIN EXCLUSIVE')
else:
    db.execute('BEGIN IMMEDIATE')
    db.execute("INSERT INTO _options (id, content) VALUES ('HOLDER', 'x')")
print('held', flush=True)
sys.stdin.readline()
db.execute('ROLLBACK')
print('released', flush=True)
)py";

const QString stamp = QStringLiteral("2024-03-01 10:00:00");

QByteArray md5(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                          : QByteArray();
}

int insertDocument(int index)
{
    return int(MTestDatabase::insert(
        QStringLiteral("invoice"),
        {{"invoice_kind", 0}, {"invoice_index", index}, {"id_seller", 1}, {"id_buyer", 1}, {"id_seller_base", 1},
         {"id_pay_form", 2},
         {"date_put", "2024-03-05 00:00:00"}, {"date_sell", "2024-03-05 00:00:00"},
         {"date_pay", "2024-03-19 00:00:00"}, {"time_create", stamp}, {"time_modify", stamp}}));
}

} // namespace

void TestStartBesideHolder::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    MMessageBox::setAutomatic(true);
}

void TestStartBesideHolder::init()
{
    const QString folder = MAppWnd::pathData + QStringLiteral("data");
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/backup")));
    QVERIFY(MTestDatabase::build(dbFile()));
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"firm", "Morva"}, {"city", "Gdańsk"}, {"invoice_index_format_text", "FV [nr]/[rrrr]"}});
    MTestDatabase::insert(QStringLiteral("seller"),
                          {{"firm", "Morva"}, {"city", "Gdańsk"}, {"id_invoice_index_format", 1},
                           {"invoice_index_format_text", "FV [nr]/[rrrr]"}});
    MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                          {{"id", 1}, {"firm", "Księgarnia Świt Sp. z o.o."}, {"city", "Gdańsk"}});
    m_sale = insertDocument(1);
    m_deleted = insertDocument(2);
    m_edited = insertDocument(3);
    // Left as a program ended in the middle of an edit leaves them.
    MTestDatabase::insert(QStringLiteral("__invoice_join"), {{"id", 1}});
    MTestDatabase::close();
    MMessageBox::takeShown();
}

void TestStartBesideHolder::cleanup()
{
    m_window.reset();
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.kill();
        m_holder.waitForFinished(5000);
    }
    MTestDatabase::close();
    MMessageBox::takeShown();
}

bool TestStartBesideHolder::hold(const QString& lock)
{
    m_holder.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(holderScript), dbFile(), lock});
    return nextLine() == "held";
}

bool TestStartBesideHolder::letGo()
{
    return m_holder.write("\n") == 1 && nextLine() == "released";
}

bool TestStartBesideHolder::holderEnded()
{
    if (m_holder.state() != QProcess::NotRunning && !m_holder.waitForFinished(unreachableMilliseconds))
        return false;
    return m_holder.exitStatus() == QProcess::NormalExit && m_holder.exitCode() == 0;
}

bool TestStartBesideHolder::startTryingAgainAfterLetGo(const QString& lock)
{
    if (!hold(lock))
        return false;
    // Shared: an answer no box took stays queued beyond this test.
    const auto released = std::make_shared<bool>(false);
    MMessageBox::setNextAnswer(QMessageBox::Retry, [this, released] { *released = letGo(); });
    m_window = std::make_unique<MAppWnd>();
    return *released;
}

QByteArray TestStartBesideHolder::nextLine()
{
    // A line may already wait in the buffer, or come in several reads.
    while (!m_holder.canReadLine()) {
        if (!m_holder.waitForReadyRead(unreachableMilliseconds))
            return QByteArray();
    }
    return m_holder.readLine().trimmed();
}

bool TestStartBesideHolder::startWithAReaderBeside()
{
    m_window = std::make_unique<MAppWnd>();
    if (m_window->hasEnded())
        return false;
    QElapsedTimer started;
    started.start();
    while (MDbStartReads::active() && started.elapsed() < unreachableMilliseconds)
        QTest::qWait(50);
    if (MDbStartReads::active())
        return false;
    const bool reading = MDbStartReads::startYielding(m_window.get(), [this](sqlite3*) {
        m_readGate.acquire();
        return std::function<void()>();
    });
    if (!reading)
        return false;
    const bool held = hold(QStringLiteral("read"));
    m_readGate.release();
    return held;
}

void TestStartBesideHolder::addLockRows()
{
    QTest::addColumn<QString>("lock");
    QTest::newRow("a read transaction") << "read";
    QTest::newRow("a write not committed") << "write";
}

void TestStartBesideHolder::closingLeavesTheFileAsItWas_data()
{
    addLockRows();
    QTest::newRow("a commit under way") << "exclusive";
}

void TestStartBesideHolder::closingLeavesTheFileAsItWas()
{
    QFETCH(QString, lock);
    const QByteArray before = md5(dbFile());
    QVERIFY(hold(lock));

    MMessageBox::setNextAnswer(QMessageBox::Close);
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(m_window->hasEnded());
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(dbFile()) + QStringLiteral(" jest używany przez "
                                                                                             "inny program")),
             qPrintable(shown.first().text));
    QVERIFY2(shown.first().text.contains(QStringLiteral("spróbuj ponownie")), qPrintable(shown.first().text));

    m_window.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    QVERIFY(letGo());
    QVERIFY(holderEnded());
    QCOMPARE(md5(dbFile()), before);
}

void TestStartBesideHolder::writesAfterTryingAgainAreInTheFile_data()
{
    addLockRows();
}

void TestStartBesideHolder::writesAfterTryingAgainAreInTheFile()
{
    QFETCH(QString, lock);
    // Past the first wait of the start; the other program lets go while the user is asked.
    QVERIFY(startTryingAgainAfterLetGo(lock));
    QVERIFY(!m_window->hasEnded());
    const QList<MMessageBox::Shown> asked = MMessageBox::takeShown();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().text.contains(QStringLiteral("jest używany przez inny program")),
             qPrintable(asked.first().text));
    QVERIFY(holderEnded());
    // The start emptied the working tables and left no transaction open.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_join")), 0);
    // The day's copy, made beside the window once the start is done.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(MProgramPaths::dailyBackupFile()), unreachableMilliseconds);

    // A payment: the document cancelled.
    m_window->loadTab(7);
    auto* sales = qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(sales);
    sales->reloadView(7, m_sale);
    sales->doIsPayed();
    QVERIFY(dialog<MInvoicePaymentDlg>());
    QCheckBox* cancelled = nullptr;
    for (QCheckBox* box : dialog<MInvoicePaymentDlg>()->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Anulowane"))
            cancelled = box;
    QVERIFY(cancelled);
    cancelled->setChecked(true);
    QVERIFY(QMetaObject::invokeMethod(dialog<MInvoicePaymentDlg>(), "clickOk", Q_ARG(bool, false)));

    // A delete.
    sales->reloadView(7, m_deleted);
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    sales->doDocDelete();
    const QList<MMessageBox::Shown> confirmed = MMessageBox::takeShown();
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed.first().title, QStringLiteral("Potwierdzenie usunięcia dokumentu"));

    // An option.
    QString error;
    QVERIFY2(MOptions::setOption(QStringLiteral("PLACE_PUT"), QStringLiteral("Gdańsk"), &error), qPrintable(error));

    // A document saved from the editor.
    sales->reloadView(7, m_edited);
    QVERIFY(QMetaObject::invokeMethod(sales, "doDocEdit"));
    QVERIFY(dialog<MInvoiceDlg>());
    dialog<MInvoiceDlg>()->clickOk(false);

    // Nothing was refused, and nothing the window told is missing from the file.
    QStringList told;
    for (const MMessageBox::Shown& box : MMessageBox::takeShown())
        told << box.title + QStringLiteral(": ") + box.text;
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    m_window.reset();
    MTestDatabase::close();
    QVERIFY(MTestDatabase::connect(dbFile()));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT is_cancelled FROM invoice WHERE id = %1").arg(m_sale)).toInt(),
             1);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice WHERE id = %1").arg(m_deleted)).toInt(),
             0);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM _options WHERE id = 'PLACE_PUT'")).toString(),
             QStringLiteral("Gdańsk"));
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT time_modify FROM invoice WHERE id = %1").arg(m_edited))
                .toString()
            != stamp);
    // Nothing of the other program's own write.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM _options WHERE id = 'HOLDER'")).toInt(), 0);
}

void TestStartBesideHolder::tryingAgainPastAnExclusiveLockOpensTheWindow()
{
    // A commit under way in the other program: the connection's own first
    // check cannot even read the file. The other program ends it while the
    // user is asked.
    QVERIFY(startTryingAgainAfterLetGo(QStringLiteral("exclusive")));
    QVERIFY(!m_window->hasEnded());
    const QList<MMessageBox::Shown> asked = MMessageBox::takeShown();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().icon, QMessageBox::Critical);
    QVERIFY2(asked.first().text.contains(QDir::toNativeSeparators(dbFile()) + QStringLiteral(" jest używany przez "
                                                                                             "inny program")),
             qPrintable(asked.first().text));
    QVERIFY(holderEnded());
    QVERIFY(MSqlTransaction::isIdle());
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_join")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(MProgramPaths::dailyBackupFile()), unreachableMilliseconds);

    QString error;
    QVERIFY2(MOptions::setOption(QStringLiteral("PLACE_PUT"), QStringLiteral("Gdańsk"), &error), qPrintable(error));
    QVERIFY(MMessageBox::takeShown().isEmpty());
    m_window.reset();
    MTestDatabase::close();
    QVERIFY(MTestDatabase::connect(dbFile()));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM _options WHERE id = 'PLACE_PUT'")).toString(),
             QStringLiteral("Gdańsk"));
}

void TestStartBesideHolder::repairBesideAReaderIsUndoneThenStored()
{
    // A catalog price the repair completes: 100 net at 23% is 123 gross.
    QVERIFY(MTestDatabase::connect(dbFile()));
    const qlonglong product = MTestDatabase::insert(
        QStringLiteral("product"), {{"netto_price", "100"}, {"brutto_price", "0"}, {"vat", 23}, {"count_from_netto", 1}});
    // Of the program's own version: the day's check runs beside the window, not inside an upgrade.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE _version SET num_major = 2, num_minor = 57, "
                                               "check_num_major = 2, check_num_minor = 57")));
    MTestDatabase::close();

    QVERIFY(startWithAReaderBeside());
    MMessageBox::takeShown();

    QAction* repair = nullptr;
    for (QAction* action : m_window->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Napraw bazę"))
            repair = action;
    QVERIFY(repair);
    QVERIFY(repair->isEnabled());

    const QByteArray before = md5(dbFile());
    repair->trigger();
    const QList<MMessageBox::Shown> told = MMessageBox::takeShown();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().icon, QMessageBox::Critical);
    QCOMPARE(told.first().title, QStringLiteral("Napraw bazę"));
    QVERIFY2(told.first().text.startsWith(QStringLiteral("Naprawa bazy danych nie została zapisana; baza danych "
                                                         "pozostała bez zmian.<br>Błąd: ")),
             qPrintable(told.first().text));
    QVERIFY2(told.first().text.contains(QStringLiteral("baza danych jest używana przez inny program")),
             qPrintable(told.first().text));
    QVERIFY(sqlite3_get_autocommit(MSqliteHandle::of(QSqlDatabase::database())) != 0);
    QCOMPARE(md5(dbFile()), before);

    QVERIFY(letGo());
    QVERIFY(holderEnded());
    repair->trigger();
    for (const MMessageBox::Shown& box : MMessageBox::takeShown())
        QVERIFY2(box.icon == QMessageBox::Information, qPrintable(box.text));
    QVERIFY(sqlite3_get_autocommit(MSqliteHandle::of(QSqlDatabase::database())) != 0);
    m_window.reset();
    MTestDatabase::close();
    QVERIFY(MTestDatabase::connect(dbFile()));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT brutto_price FROM product WHERE id = %1").arg(product))
                 .toDouble(),
             123.0);
}

// Once its own read beside it ends, the window takes the file back for itself. A
// program that began to read meanwhile keeps it from that for as long as it reads;
// the window tries again and again, but never stands still waiting for it (a try
// that waited would hold the window for the whole busy wait of five seconds).
void TestStartBesideHolder::readerFoundAfterAReadDoesNotStopTheWindow()
{
    QVERIFY(startWithAReaderBeside());

    QElapsedTimer waited;
    waited.start();
    QTest::qWait(1500);
    QVERIFY2(waited.elapsed() < MDbOpening::busyMilliseconds - 1000, qPrintable(QString::number(waited.elapsed())));

    // Once the other program is done, the file is the window's alone again.
    QVERIFY(letGo());
    QVERIFY(holderEnded());
    QTRY_COMPARE_WITH_TIMEOUT(MTestDatabase::readApart(dbFile(), "SELECT count(*) FROM invoice"),
                              QStringLiteral("busy"), 5000);
    QString error;
    QVERIFY2(MOptions::setOption(QStringLiteral("PLACE_PUT"), QStringLiteral("Gdańsk"), &error), qPrintable(error));
}

INVOICE_TEST_MAIN(TestStartBesideHolder)
#include "tst_startbesideholder.moc"
