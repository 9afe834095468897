#include "MTestDatabase.h"
#include "MTestDataEnvironment.h"
#include "MTestFullDisk.h"
#include "data/documents/MDataRepair.h"
#include "data/program/MDbOpening.h"
#include "data/db/MSqlValue.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// An upgrade whose program is killed during the data repair: the next start
// must still carry out the migrations, once. An upgrade whose repair meets a
// full disk keeps the new version row and the migrations together, or neither.
class TestKilledUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void nextStartCompletesTheMigrations();
    void fullDiskKeepsVersionAndMigrationsTogether_data();
    void fullDiskKeepsVersionAndMigrationsTogether();
};

void TestKilledUpgrade::nextStartCompletesTheMigrations()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Invoice.db3"));
    const QString tempPath = dir.path() + QLatin1Char('/');
    // A 2.11 database: its sellers' bank accounts move into seller_bank in the repair.
    QVERIFY(MTestDatabase::create(path, 2011));
    QVERIFY(MTestDatabase::connect(path));
    for (int id = 1; id <= 2; ++id)
        MTestDatabase::insert(QStringLiteral("seller"), {{"id", id},
                                                         {"firm", QStringLiteral("Sprzedawca %1").arg(id)},
                                                         {"bank", QStringLiteral("Bank %1").arg(id)},
                                                         {"bank_account", QStringLiteral("1234 %1").arg(id)}});
    // Its unit is added by the repair, before the migrations; the helper dies there.
    MTestDatabase::insert(QStringLiteral("product"), {{"name", QStringLiteral("Usługa")}, {"unit", QStringLiteral("godz.")}});
    MTestDatabase::close();

    QProcess killed;
    killed.start(QStringLiteral(UPGRADE_KILLED), {path, tempPath});
    QVERIFY(killed.waitForFinished(60000));
    QVERIFY2(killed.exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("exit %1: %2").arg(killed.exitCode()).arg(QString::fromLocal8Bit(killed.readAllStandardError()))));

    MDataMessage failure;
    QVERIFY(MDbOpening::createConnection(path, &failure));
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.11/2.11"));
    MDbOpening::Steps steps;
    steps.repairDb = [&tempPath](int numLastDb) { return MDataRepair::run(numLastDb, tempPath).firstError; };
    QCOMPARE(int(MDbOpening(tempPath, steps).open()), int(MDbOpening::Outcome::Opened));

    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_seller, bank, bank_account, is_default FROM seller_bank "
                                                "ORDER BY id_seller")),
             (QStringList{"1|Bank 1|1234 1|1", "2|Bank 2|1234 2|1"}));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM product_unit")), QStringList{"godz."});
}

void TestKilledUpgrade::fullDiskKeepsVersionAndMigrationsTogether_data()
{
    // -1: the file may not grow by a page once the repair begins; otherwise it
    // lies on a small file system with that much room left before the start.
    QTest::addColumn<int>("freeKilobytes");
    QTest::newRow("the file at its page limit in the repair") << -1;
    QTest::newRow("100 KB left on the disk") << 100;
    QTest::newRow("400 KB left on the disk") << 400;
    QTest::newRow("1 MB left on the disk") << 1024;
}

void TestKilledUpgrade::fullDiskKeepsVersionAndMigrationsTogether()
{
    QFETCH(int, freeKilobytes);
    QTemporaryDir dir;
    const QString tempPath = dir.path() + QLatin1Char('/');
    std::unique_ptr<MTestFullDisk> disk;
    QString path = dir.filePath(QStringLiteral("Invoice.db3"));
    if (freeKilobytes >= 0) {
        disk = std::make_unique<MTestFullDisk>(dir.filePath(QStringLiteral("small")), 8192);
        if (!disk->isMounted())
            QSKIP("this machine does not let the test mount a small file system");
        path = dir.filePath(QStringLiteral("small/Invoice.db3"));
    }
    const auto closeFirst = qScopeGuard([] { MTestDatabase::close(); });

    // A 2.11 database whose sellers' bank accounts move into seller_bank in the
    // repair: more of them than the pages the file has room for.
    QVERIFY(MTestDatabase::create(path, 2011));
    QVERIFY(MTestDatabase::connect(path));
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO seller (firm, bank, bank_account, time_create, time_modify) "
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300) "
        "SELECT 'Sprzedawca ' || x, 'Bank ' || hex(randomblob(40)), 'PL ' || x, '2011-01-01', '2011-01-01' FROM n")));
    MTestDatabase::close();

    MDataMessage failure;
    QVERIFY2(MDbOpening::createConnection(path, &failure), qPrintable(failure.text));
    if (disk)
        QVERIFY(disk->leave(freeKilobytes));
    MDbOpening::Steps steps;
    steps.repairDb = [&](int numLastDb) {
        if (freeKilobytes < 0)
            QSqlQuery().exec(QStringLiteral("PRAGMA max_page_count = %1")
                                 .arg(sqlValue(QStringLiteral("PRAGMA page_count")).toInt()));
        const MDataRepair::Result result = MDataRepair::run(numLastDb, tempPath);
        return result.undone ? result.firstError : QString();
    };
    MDbOpening opening(tempPath, steps);
    const MDbOpening::Outcome outcome = opening.open();
    MTestDatabase::close();
    if (disk)
        QVERIFY(disk->makeRoom());

    // As the next start reads the file.
    QVERIFY(MTestDatabase::connect(path));
    const QString version = MTestDatabase::versionRow();
    const int banks = MTestDatabase::count(QStringLiteral("seller_bank"));
    QVERIFY2((version == QLatin1String("2.57/2.57") && banks == 300)
                 || (version == QLatin1String("2.11/2.11") && banks == 0),
             qPrintable(QStringLiteral("version %1 with %2 bank rows").arg(version).arg(banks)));
    QCOMPARE(outcome == MDbOpening::Outcome::Opened, version == QLatin1String("2.57/2.57"));
    if (outcome != MDbOpening::Outcome::Opened)
        QVERIFY2(opening.message().text.contains(QStringLiteral("Nie można zaktualizować bazy danych")),
                 qPrintable(opening.message().text));
    if (freeKilobytes < 0)
        QCOMPARE(int(outcome), int(MDbOpening::Outcome::UpgradeFailed));
}

INVOICE_TEST_MAIN(TestKilledUpgrade)
#include "tst_killedupgrade.moc"
