#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "data/db/MDbBackup.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

// A backup made in a thread of its own, through its own connection, while the
// program's connection stays open on the database with rows it committed.
class TestDbBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copyInAnotherThreadHoldsEveryCommittedRow_data();
    void copyInAnotherThreadHoldsEveryCommittedRow();

private:
    // The "firm" of every buyer in `file` by id and its integrity check, "|"-joined, read past the default connection.
    static QString buyersAndCheck(const QString& file);

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestDbBackup::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(MTestDatabase::prepare(m_dir->filePath(QStringLiteral("Invoice.db3"))));
}

void TestDbBackup::cleanup()
{
    MTestDatabase::close();
}

QString TestDbBackup::buyersAndCheck(const QString& file)
{
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral("SELECT firm FROM buyer ORDER BY id")))
            values << query.lastError().text();
        while (query.next())
            values << query.value(0).toString();
        if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
            values << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return values.join(QLatin1Char('|'));
}

void TestDbBackup::copyInAnotherThreadHoldsEveryCommittedRow_data()
{
    QTest::addColumn<QString>("journalMode");

    QTest::newRow("WAL, rows not moved into the file yet") << "wal";
    QTest::newRow("rollback journal") << "delete";
}

void TestDbBackup::copyInAnotherThreadHoldsEveryCommittedRow()
{
    QFETCH(QString, journalMode);

    const QString source = m_dir->filePath(QStringLiteral("Invoice.db3"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("PRAGMA journal_mode = ") + journalMode).toString(), journalMode);
    QVERIFY(MTestDatabase::exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
    MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Alfa"}});
    MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Żółw"}});

    const QString target = m_dir->filePath(QStringLiteral("kopia.db3"));
    MDbBackup::Result result;
    std::thread worker([&result, &source, &target] { result = MDbBackup::copy(source, target); });
    worker.join();

    QVERIFY2(result.outcome == MDbBackup::Outcome::Written, qPrintable(result.message));
    QCOMPARE(result.message, QStringLiteral("Kopia zapasowa bazy danych została zapisana w pliku %1.").arg(target));
    QCOMPARE(buyersAndCheck(target), QStringLiteral("Alfa|Żółw|ok"));
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("kopia*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kopia.db3")});
    // The writer goes on as before.
    MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Beta"}});
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 3);
}

INVOICE_TEST_MAIN(TestDbBackup)
#include "tst_dbbackup.moc"
