#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "MTestDiskFault.h"
#include "MTestReadLock.h"
#include "data/documents/MDataRepair.h"
#include "data/documents/MDocumentDelete.h"
#include "data/documents/MDocumentSave.h"
#include "data/documents/MInvoiceDuplicate.h"
#include "data/program/MOptions.h"
#include "data/documents/MPaymentControl.h"
#include "data/import/MSqlImporter.h"
#include "data/db/MSqlTransaction.h"
#include "data/db/MSqliteHandle.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

// The main kinds of writes, each with its commit made to fail by another
// program's read lock: the work is rolled back, the file stays as it was byte
// for byte, the user is told why in Polish, no transaction stays open, and the
// same write lands once the lock is gone.
class TestFailedCommits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writeIsRolledBackAndTheNextLands_data();
    void writeIsRolledBackAndTheNextLands();
    void writeTheFileTookStaysWithAWarning_data();
    void writeTheFileTookStaysWithAWarning();

private:
    // Runs the write of `kind`; false with the reason in `error` when it failed.
    // `commit` (when given) receives what the write's commit left, for the
    // writes that tell it.
    bool write(const QString& kind, QString* error, MSqlCommit* commit = nullptr);
    static void addWriteRows();

    QTemporaryDir m_dir;
    std::unique_ptr<MTestDiskFault> m_disk;
    int m_document = 0;
};

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nieczytelny)");
}

} // namespace

void TestFailedCommits::init()
{
    static int serial = 0;
    m_disk = std::make_unique<MTestDiskFault>();
    QVERIFY(m_disk->isInstalled());
    QVERIFY(MTestDatabase::build(m_dir.filePath(QStringLiteral("%1.db3").arg(++serial))));
    m_document = int(MTestDatabase::insert(QStringLiteral("invoice"),
                                           {{"invoice_kind", 0}, {"invoice_index", 1}, {"invoice_index_string", "FV 1"},
                                            {"date_put", "2024-03-05 00:00:00"}, {"date_sell", "2024-03-05 00:00:00"},
                                            {"date_pay", "2024-03-19 00:00:00"}}));
    // A catalog price the repair completes: 100 net at 23% is 123 gross.
    MTestDatabase::insert(QStringLiteral("product"),
                          {{"netto_price", "100"}, {"brutto_price", "0"}, {"vat", 23}, {"count_from_netto", 1}});
    MOptions::loadOptions();
    // No wait for the reader: the commit fails at once.
    sqlite3_busy_timeout(MSqliteHandle::of(QSqlDatabase::database()), 0);
}

void TestFailedCommits::cleanup()
{
    MTestDatabase::close();
    m_disk.reset();
}

bool TestFailedCommits::write(const QString& kind, QString* error, MSqlCommit* commit)
{
    MSqlCommit unused;
    if (!commit)
        commit = &unused;
    if (kind == QLatin1String("payment")) {
        MPaymentControl::Choice choice;
        choice.cancelled = true;
        *commit = MPaymentControl::write({m_document}, choice);
        *error = commit->reason();
        return commit->isStored();
    }
    if (kind == QLatin1String("delete")) {
        *commit = MDocumentDelete::remove(m_document);
        *error = commit->reason();
        return commit->isStored();
    }
    if (kind == QLatin1String("option"))
        return MOptions::setOption(QStringLiteral("PLACE_PUT"), QStringLiteral("Gdańsk"), error);
    if (kind == QLatin1String("save")) {
        MDocumentSaveState state;
        state.number = 2;
        state.datePut = QDate(2024, 3, 6);
        state.dateSell = QDate(2024, 3, 6);
        state.datePay = QDate(2024, 3, 20);
        state.payForm = QStringLiteral("przelew");
        state.buyerKind = QStringLiteral("Nabywca");
        const MDocumentSave::Result result = MDocumentSave::save(state);
        *error = result.errorText;
        *commit = result.commit;
        return result.ok();
    }
    if (kind == QLatin1String("duplicate")) {
        const MInvoiceDuplicate::Result result =
            MInvoiceDuplicate::insert(m_document, QDate(2024, 3, 7), QStringLiteral("zgubiony oryginał"));
        *error = result.errorText;
        *commit = result.commit;
        return result.ok();
    }
    if (kind == QLatin1String("repair")) {
        const MDataRepair::Result result = MDataRepair::run(0, m_dir.path() + QLatin1Char('/'));
        *error = result.firstError;
        *commit = result.commit;
        return result.ok() && !result.undone;
    }
    const QString path = m_dir.filePath(QStringLiteral("import.sql"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("INSERT INTO buyer (firm, time_create, time_modify) VALUES ('Importowany', '2024-05-01', "
                      "'2024-05-01');\n")
               < 0)
        return false;
    file.close();
    const MSqlImporter::Report report = MSqlImporter::importFile(path, m_dir.path() + QLatin1Char('/'));
    *error = report.run.firstError;
    *commit = report.run.commit;
    return report.ok();
}

void TestFailedCommits::writeIsRolledBackAndTheNextLands_data()
{
    addWriteRows();
}

void TestFailedCommits::addWriteRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored"); // what reads back once the write landed
    QTest::addColumn<QString>("told");   // the step the reason comes after, when there is one

    QTest::newRow("a payment state") << "payment" << "SELECT is_cancelled FROM invoice WHERE id = 1" << "";
    QTest::newRow("a document deleted") << "delete" << "SELECT count(*) = 0 FROM invoice WHERE id = 1" << "";
    QTest::newRow("an option") << "option" << "SELECT content = 'Gdańsk' FROM _options WHERE id = 'PLACE_PUT'" << "";
    QTest::newRow("a document saved") << "save" << "SELECT count(*) = 2 FROM invoice"
                                      << "Nie można zapisać dokumentu.";
    QTest::newRow("a duplicate") << "duplicate" << "SELECT count(*) = 2 FROM invoice" << "";
    QTest::newRow("a repair") << "repair" << "SELECT count(*) FROM product WHERE brutto_price = 123" << "";
    QTest::newRow("an import") << "import" << "SELECT count(*) FROM buyer" << "nie można zatwierdzić zmian";
}

void TestFailedCommits::writeIsRolledBackAndTheNextLands()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, told);

    const QString path = QSqlDatabase::database().databaseName();
    {
        MTestReadLock lock(QStringLiteral("invoice"));
        QVERIFY(lock.isHeld());
        const QByteArray before = fileBytes(path);
        QString error;
        QVERIFY(!write(kind, &error));
        QCOMPARE(fileBytes(path), before);
        QVERIFY2(error.contains(told), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("baza danych jest używana przez inny program (")), qPrintable(error));
        QVERIFY(MSqlTransaction::isIdle());
        QCOMPARE(MTestDatabase::value(stored).toInt(), 0);
        QVERIFY(lock.release());
    }

    QString error;
    QVERIFY2(write(kind, &error), qPrintable(error));
    QVERIFY(MSqlTransaction::isIdle());
    // Read again from the file, as the next start would.
    QVERIFY(MTestDatabase::connect(path));
    QCOMPARE(MTestDatabase::value(stored).toInt(), 1);
}

void TestFailedCommits::writeTheFileTookStaysWithAWarning_data()
{
    addWriteRows();
}

// The disk fails the last sync of the commit, after the file took the write:
// the write is stored, and the writes that tell what their commit left say so
// with the disk's error.
void TestFailedCommits::writeTheFileTookStaysWithAWarning()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);

    // The file locked for the connection alone, as the program keeps it.
    QVERIFY(MTestDatabase::exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
    m_disk->arm(MTestDiskFault::Step::LastJournalSync);
    QString error;
    MSqlCommit commit;
    QVERIFY2(write(kind, &error, &commit), qPrintable(error));
    QVERIFY(m_disk->met());
    // An option alone (a list's layout, a folder last used) is stored without a word.
    if (kind != QLatin1String("option"))
        QCOMPARE(commit.outcome(), MSqlCommit::Outcome::StoredWithWarning);
    QVERIFY(MSqlTransaction::isIdle());
    QCOMPARE(MTestDatabase::value(stored).toInt(), 1);
    // Read again from the file, as the next start would.
    const QString path = QSqlDatabase::database().databaseName();
    QVERIFY(MTestDatabase::connect(path));
    QCOMPARE(MTestDatabase::value(stored).toInt(), 1);
}

INVOICE_TEST_MAIN(TestFailedCommits)
#include "tst_failedcommits.moc"
