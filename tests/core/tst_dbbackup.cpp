#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "MTestGroupAccount.h"
#include "MTestHookedVfs.h"
#include "data/db/MDbBackup.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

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
    void copyFolderTakenAwayWhileWritten_data();
    void copyFolderTakenAwayWhileWritten();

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

void TestDbBackup::copyFolderTakenAwayWhileWritten_data()
{
    QTest::addColumn<bool>("byColleague");
    QTest::newRow("by this account") << false;
    QTest::newRow("by a colleague in a shared folder") << true;
}

// An account that may change the target's folder (an office's shared folder)
// moves the folder the copy is being written in away and puts a link to a
// folder of the user's under its name, as the copy begins to read the
// database: nothing is written where the link points, the older copy stays,
// the link stays, and the copy fails, saying why.
void TestDbBackup::copyFolderTakenAwayWhileWritten()
{
    QFETCH(bool, byColleague);

    MTestGroupAccount colleague;
    QString shared = m_dir->path();
    if (byColleague) {
        shared = m_dir->filePath(QStringLiteral("biuro"));
        const QString whyNotShared = colleague.whyNotShared(shared);
        if (!whyNotShared.isEmpty())
            QSKIP(qPrintable(whyNotShared
                             + QStringLiteral("; the same change by this account is tested in the other row")));
        QVERIFY(colleague.shareFolder(shared));
    }
    const QString source = m_dir->filePath(QStringLiteral("Invoice.db3"));
    const QString target = shared + QStringLiteral("/kopia.db3");
    {
        QFile older(target);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("poprzednia kopia");
    }
    const QString userFolder = m_dir->filePath(QStringLiteral("moje"));
    QVERIFY(QDir().mkpath(userFolder));
    const QString moved = shared + QStringLiteral("/odsunięty");

    QString made;
    const char* layer = MTestHookedVfs::install(nullptr, MTestHookedVfs::Step::ExistenceAsked, [&](const QString&) {
        const QStringList folders =
            QDir(shared).entryList({QStringLiteral("kopia.db3.*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        if (folders.size() != 1)
            return;
        made = shared + QLatin1Char('/') + folders.first();
        QString output;
        if (!colleague.runAs(byColleague, MTestGroupAccount::moveAwayAndLink(), {made, moved, userFolder}, &output))
            qWarning("The copy's folder was not taken away: %s", qPrintable(output));
    });
    QVERIFY(layer);
    sqlite3* reader = nullptr;
    QCOMPARE(sqlite3_open_v2(source.toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, layer), SQLITE_OK);
    const MDbBackup::Result result = MDbBackup::copyThrough(reader, source, target);
    sqlite3_close_v2(reader);

    QVERIFY2(!made.isEmpty(), "the copy's folder was not found as the copy began");
    QVERIFY(QFileInfo(made).isSymLink());
    QCOMPARE(result.outcome, MDbBackup::Outcome::Failed);
    QVERIFY2(result.message.startsWith(QStringLiteral("Nie wykonano kopii zapasowej bazy danych do pliku %1: "
                                                      "katalog tymczasowy %2 ")
                                           .arg(target, made)),
             qPrintable(result.message));
    QFile older(target);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("poprzednia kopia"));
    QCOMPARE(QDir(userFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QFileInfo(made).symLinkTarget(), userFolder);
    // The folder the copy was written in is emptied wherever it was moved.
    QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

INVOICE_TEST_MAIN(TestDbBackup)
#include "tst_dbbackup.moc"
