#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestImportFolder.h"
#include "core/MSqlImport.h"
#include "data/db/MSqliteHandle.h"
#include "data/documents/MDataRepair.h"
#include "data/program/MDbOpening.h"
#include "data/program/MOptions.h"
#include "views/MMessageBox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QtTest>

#include <sqlite3.h>

#include <cmath>

// Old documents imported into a database that already holds a week of the
// user's own work under the same ids: whatever happens on the way (a kill
// after "Tak", a small disk, a failed line, another program's lock), the
// database ends in its old state or holds the whole file with every document
// repaired, the user's own documents never change unseen.
class TestImportIntoUsedDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void killAfterYesLeavesTheOldStateOrTheWhole_data();
    void killAfterYesLeavesTheOldStateOrTheWhole();
    void smallDiskLeavesTheOldStateOrTheWhole();
    void failedOldDocumentStaysOffTheUsersDocument_data();
    void failedOldDocumentStaysOffTheUsersDocument();
    void oldDocumentInAnySpellingKeepsItsLines_data();
    void oldDocumentInAnySpellingKeepsItsLines();
    void anotherProgramsLockStopsTheImport();
    void lockHeldAsTheImportBeginsKeepsItsCheck_data();
    void lockHeldAsTheImportBeginsKeepsItsCheck();
    void shortWriteOfAnotherProgramIsWaitedFor();
    void changedUsersDocumentIsNamed_data();
    void changedUsersDocumentIsNamed();
    void failedRepairKeepsTheStoredOptions();
    void repairKeepsToWhatTheFileBearsOn_data();
    void repairKeepsToWhatTheFileBearsOn();

private:
    // The import as the window runs it, "Tak" to its question, and its report box.
    MSqlImport::Report importWithYes(const QString& path, MMessageBox::Shown* report = nullptr);

    MTestImportFolder m_folder;
    qint64 m_statementsAfterYes = 0;
};

namespace {

const int userDocuments = 31;
const QString userStamp = QStringLiteral("'2024-03-04 09:00:00', '2024-03-04 09:00:00'");
const QString oldStamp = QStringLiteral("'2009-02-03 10:11:12', '2009-02-04 08:00:00'");

// The user's week: 12 buyers, 10 products at 100,00 net and 23 %, one
// seller; documents 1-31, "FV n/2024", each of one line of one unit. Each is
// worth 123,00 gross (100,00 + 23 %).
QStringList usersWeek()
{
    QStringList statements{
        "INSERT INTO seller (id, firm, city, time_create, time_modify) VALUES (1, 'Nowa Firma', 'Łódź', " + userStamp
            + ")",
        "INSERT INTO invoice_seller (id, firm, city, time_create, time_modify) VALUES (1, 'Nowa Firma', 'Łódź', "
            + userStamp + ")",
    };
    for (int id = 1; id <= 12; ++id)
        for (const char* table : {"buyer", "invoice_buyer"})
            statements << QStringLiteral("INSERT INTO %1 (id, firm, city, time_create, time_modify) "
                                         "VALUES (%2, 'Klient %2', 'Łódź', %3)")
                              .arg(QLatin1String(table))
                              .arg(id)
                              .arg(userStamp);
    for (int id = 1; id <= 10; ++id)
        for (const char* table : {"product", "invoice_product"})
            statements << QStringLiteral("INSERT INTO %1 (id, name, unit, netto_price, brutto_price, vat, "
                                         "vat_text, count_from_netto, time_create, time_modify) "
                                         "VALUES (%2, 'Usługa %2', 'godz.', 100, 123, 23, '23%', 1, %3)")
                              .arg(QLatin1String(table))
                              .arg(id)
                              .arg(userStamp);
    for (int id = 1; id <= userDocuments; ++id) {
        const int buyer = 1 + (id - 1) % 12;
        const QString day = QStringLiteral("'2024-03-%1 00:00:00'").arg(1 + (id - 1) % 28, 2, 10, QLatin1Char('0'));
        statements << QStringLiteral("INSERT INTO invoice (id, id_seller, id_seller_base, id_buyer, id_buyer_base, "
                                     "id_pay_form, invoice_index, invoice_index_string, invoice_kind, "
                                     "count_from_netto, date_put, date_sell, date_pay, place_put, time_create, "
                                     "time_modify) VALUES (%1, 1, 1, %2, %2, 1, %1, 'FV %1/2024', 0, 1, %3, %3, %3, "
                                     "'Łódź', %4)")
                          .arg(id)
                          .arg(buyer)
                          .arg(day, userStamp);
        statements << QStringLiteral("INSERT INTO invoice_product_misc (id, id_invoice, id_product, amount) "
                                     "VALUES (%1, %1, %2, 1)")
                          .arg(id)
                          .arg(1 + (id - 1) % 10);
    }
    return statements;
}

QString oldDocument(int id, const QString& netTotal = QStringLiteral("0"))
{
    return QStringLiteral("INSERT INTO invoice (id, id_seller, id_seller_base, id_buyer, id_buyer_base, id_pay_form, "
                          "invoice_index, invoice_kind, count_from_netto, time_create, time_modify, date_put, "
                          "date_sell, date_pay, place_put, payed, global_netto, global_brutto) VALUES (%1, 1, 1, %2, "
                          "%2, 1, %1, 0, 1, %3, '2009-02-03 00:00:00', '2009-02-03 00:00:00', '2009-02-17 00:00:00', "
                          "'Radom', 0, %4, 0);")
        .arg(id)
        .arg(1 + (id - 1) % 5)
        .arg(oldStamp, netTotal);
}

QString oldLine(int id, int invoice, int product, int amount)
{
    return QStringLiteral("INSERT INTO invoice_product_misc (id, id_invoice, id_product, amount, reduct) "
                          "VALUES (%1, %2, %3, %4, 0);")
        .arg(id)
        .arg(invoice)
        .arg(product)
        .arg(amount);
}

// What the converter writes for an old folder, table after table, every row
// under its own id: 5 buyers, 6 products, one seller, `documents` documents of
// three lines each, and document 5 with a fourth line of an id the user's
// week does not hold. `document5` is document 5's line.
QStringList oldFile(int documents, const QString& document5 = oldDocument(5))
{
    QStringList statements;
    for (int id = 1; id <= 5; ++id)
        for (const char* table : {"buyer", "invoice_buyer"})
            statements << QStringLiteral("INSERT INTO %1 (id, id_province, id_country, time_create, time_modify, "
                                         "firm, city) VALUES (%2, 7, 1, %3, 'Stary Odbiorca %2', 'Radom');")
                              .arg(QLatin1String(table))
                              .arg(id)
                              .arg(oldStamp);
    for (int id = 1; id <= documents; ++id)
        statements << (id == 5 ? document5 : oldDocument(id));
    for (int id = 1; id <= 6; ++id)
        for (const char* table : {"invoice_product", "product"})
            statements << QStringLiteral("INSERT INTO %1 (id, netto_price, vat, vat_text, count_from_netto, "
                                         "time_create, time_modify, name, code, unit, additional) VALUES (%2, %2.50, "
                                         "22, '22%', 1, %3, 'Stary towar %2', '', 'szt.', '');")
                              .arg(QLatin1String(table))
                              .arg(id)
                              .arg(oldStamp);
    for (int id = 1; id <= documents; ++id)
        for (int line = 0; line < 3; ++line)
            statements << oldLine(3 * (id - 1) + line + 1, id, 1 + (id + line) % 6, 1 + line);
    statements << oldLine(5000, 5, 1, 4);
    for (const char* table : {"invoice_seller", "seller"})
        statements << QStringLiteral("INSERT INTO %1 (id, id_province, id_country, time_create, time_modify, firm, "
                                     "city) VALUES (1, 7, 1, %2, 'Stara Firma', 'Radom');")
                          .arg(QLatin1String(table))
                          .arg(oldStamp);
    return statements;
}

// The user's documents as stored: each with its lines and its VAT summary
// (without the summary rows' own ids, which a repair gives anew).
QStringList usersDocuments()
{
    return MTestDatabase::rows(QStringLiteral("SELECT * FROM invoice WHERE id <= %1 ORDER BY id").arg(userDocuments))
        + MTestDatabase::rows(QStringLiteral("SELECT * FROM invoice_product_misc WHERE id_invoice <= %1 ORDER BY id")
                                  .arg(userDocuments))
        + MTestDatabase::rows(QStringLiteral("SELECT id_invoice, id_vat, netto_price, brutto_price, vat_price FROM "
                                             "invoice_summary_vat WHERE id_invoice <= %1 ORDER BY id_invoice, id_vat")
                                  .arg(userDocuments));
}

// Documents without their VAT summary: none after a repair.
int documentsWithoutSummary()
{
    return MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice i WHERE NOT EXISTS "
                                               "(SELECT 1 FROM invoice_summary_vat s WHERE s.id_invoice = i.id)"))
        .toInt();
}

// The old documents that arrived: they are placed in Radom.
int oldDocuments()
{
    return MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice WHERE place_put = 'Radom'")).toInt();
}

QByteArray fileMd5(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                          : QByteArray();
}

// Stores the user's week in the default connection's database, repaired as after its saves.
bool storeUsersWeek(const QString& tempPath)
{
    for (const QString& statement : usersWeek()) {
        if (!MTestDatabase::exec(statement))
            return false;
    }
    const MDataRepair::Result repair =
        MDataRepair::run(MDbOpening::dbNumMajor() * 1000 + MDbOpening::dbNumMinor(), tempPath);
    if (!repair.ok())
        qWarning("%s", qPrintable(repair.firstError));
    return repair.ok()
        && MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice WHERE global_brutto = 123")).toInt()
        == userDocuments;
}

} // namespace

void TestImportIntoUsedDatabase::init()
{
    QVERIFY(m_folder.buildDatabase());
    QVERIFY(storeUsersWeek(m_folder.path()));
    MMessageBox::takeShown();
}

void TestImportIntoUsedDatabase::cleanup()
{
    QVERIFY(m_folder.clear());
}

MSqlImport::Report TestImportIntoUsedDatabase::importWithYes(const QString& path, MMessageBox::Shown* report)
{
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    const MSqlImport::Report imported = MSqlImport::importFile(path, m_folder.path());
    MSqlImport::showReport(nullptr, imported);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    if (report && !shown.isEmpty())
        *report = shown.last();
    return imported;
}

void TestImportIntoUsedDatabase::killAfterYesLeavesTheOldStateOrTheWhole_data()
{
    // The part of the statements after "Tak" that ran before the kill; -1: after the import, before its report.
    QTest::addColumn<double>("part");
    QTest::newRow("at the first statement") << 0.0;
    QTest::newRow("a quarter in") << 0.25;
    QTest::newRow("half way") << 0.5;
    QTest::newRow("three quarters in") << 0.75;
    QTest::newRow("at the last statement") << 1.0;
    QTest::newRow("before the report") << -1.0;
}

// The import runs in a program of its own, killed at a moment between the
// user's "Tak" and the report; the file is then opened again, as the next
// start opens it.
void TestImportIntoUsedDatabase::killAfterYesLeavesTheOldStateOrTheWhole()
{
    QFETCH(double, part);
    const QString database = QSqlDatabase::database().databaseName();
    const QStringList before = usersDocuments();
    MTestDatabase::close();
    const QString sql = m_folder.writeLines(oldFile(40));
    const QString pristine = m_folder.filePath(QStringLiteral("pristine.db3"));
    QVERIFY(QFile::copy(database, pristine));

    const auto runHelper = [&](const QString& moment, QProcess* helper) {
        helper->start(QStringLiteral(IMPORT_KILLED), {database, sql, m_folder.path(), moment});
        return helper->waitForFinished(120000);
    };
    if (m_statementsAfterYes == 0) {
        // How many statements follow "Tak" in an import left to end.
        QProcess counting;
        QVERIFY(runHelper(QStringLiteral("none"), &counting));
        QVERIFY2(counting.exitStatus() == QProcess::NormalExit && counting.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(counting.readAllStandardError())));
        m_statementsAfterYes = counting.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(m_statementsAfterYes > 0);
        QVERIFY(QFile::remove(database));
        QVERIFY(QFile::copy(pristine, database));
    }

    const QString moment = part < 0
        ? QStringLiteral("report")
        : QString::number(qBound<qint64>(1, qint64(std::ceil(part * double(m_statementsAfterYes))), m_statementsAfterYes));
    QProcess killed;
    QVERIFY(runHelper(moment, &killed));
    QVERIFY2(killed.exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("exit %1: %2")
                            .arg(killed.exitCode())
                            .arg(QString::fromLocal8Bit(killed.readAllStandardError()))));

    QVERIFY(MTestDatabase::connect(database));
    QCOMPARE(usersDocuments(), before);
    const int arrived = oldDocuments();
    QVERIFY2(arrived == 0 || arrived == 40, qPrintable(QString::number(arrived)));
    QCOMPARE(documentsWithoutSummary(), 0);
    if (part < 0)
        QCOMPARE(arrived, 40);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

// The database on a small disk with less and less room left: the import
// stores the whole file with every document repaired, or nothing, and then
// says that the disk is full.
void TestImportIntoUsedDatabase::smallDiskLeavesTheOldStateOrTheWhole()
{
    // What the import adds, on a disk with room to spare.
    const QString sql = m_folder.writeLines(oldFile(400));
    const QString database = QSqlDatabase::database().databaseName();
    const qint64 sizeBefore = QFileInfo(database).size();
    const MSqlImport::Report whole = importWithYes(sql);
    QVERIFY2(whole.ok(), qPrintable(whole.message()));
    const qint64 added = QFileInfo(database).size() - sizeBefore;
    QVERIFY(added > 0);
    MTestDatabase::close();

    MTestFullDisk disk(m_folder.filePath(QStringLiteral("small")), 16 * 1024);
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    const auto closeFirst = qScopeGuard([] { MTestDatabase::close(); });
    const QString onDisk = m_folder.filePath(QStringLiteral("small/Invoice.db3"));
    bool stored = false;
    bool refused = false;
    // The room left as a part of the file's size after the import: the
    // file and its journal both take room. Close steps where the file's
    // lines fit and their repair may not.
    for (const double part : {0.3, 0.34, 0.38, 0.42, 0.46, 0.5, 0.54, 0.58, 0.6, 0.9, 1.5}) {
        const QString level = QStringLiteral("%1 of the file's size after the import").arg(part);
        QVERIFY(MTestDatabase::build(onDisk));
        QVERIFY(storeUsersWeek(m_folder.path()));
        const QStringList before = usersDocuments();
        const QByteArray bytesBefore = fileMd5(onDisk);
        QVERIFY2(disk.leave(int(double(added + sizeBefore) * part / 1024)), qPrintable(level));

        MImportWatch::Control control;
        control.confirm = [](const QString&) { return true; };
        const MSqlImporter::Report report = MSqlImporter::importFile(sql, m_folder.path(), control);
        const MDataMessage box = report.box();
        if (report.run.committed) {
            stored = true;
            QVERIFY2(report.ok(), qPrintable(level + ": " + report.message()));
            QCOMPARE(oldDocuments(), 400);
            QCOMPARE(documentsWithoutSummary(), 0);
            QVERIFY2(box.kind == MDataMessage::Kind::Information, qPrintable(level + ": " + box.text));
        } else {
            refused = true;
            QVERIFY2(box.kind == MDataMessage::Kind::Critical, qPrintable(level + ": " + box.text));
            for (const char* told : {"nie powiódł się", "Baza danych nie została zmieniona.", "brak miejsca na dysku"})
                QVERIFY2(box.text.contains(QString::fromUtf8(told)), qPrintable(level + ": " + box.text));
            QCOMPARE(usersDocuments(), before);
            QCOMPARE(oldDocuments(), 0);
            QVERIFY2(fileMd5(onDisk) == bytesBefore, qPrintable(level));
        }
        MTestDatabase::close();
        QVERIFY(disk.makeRoom());
        QVERIFY(QFile::remove(onDisk));
    }
    // The levels reach from a disk too small for the import to one with room for it.
    QVERIFY(stored);
    QVERIFY(refused);
}

void TestImportIntoUsedDatabase::failedOldDocumentStaysOffTheUsersDocument_data()
{
    QTest::addColumn<QString>("document5");
    QTest::addColumn<QString>("error");

    QTest::newRow("a net total the import refuses") << oldDocument(5, QStringLiteral("1e13"))
                                                    << "kolumna invoice.global_netto wymaga liczby";
    const QString whole = oldDocument(5);
    QTest::newRow("a line cut in half") << whole.left(whole.size() / 2 + whole.indexOf(QStringLiteral("VALUES")) / 2)
                                        << "polecenie nie zostało wykonane";
    // Cut before its values: the line names no id, and no row of the file links to an id of its own there.
    QTest::newRow("a line cut inside its column list") << whole.left(whole.indexOf(QStringLiteral("id_buyer_base")))
                                                       << "polecenie nie zostało wykonane";
    QTest::newRow("a line cut inside its table's name") << QStringLiteral("INSERT INTO invo")
                                                        << "polecenie nie zostało wykonane";
    // Only SQLite reads where its table's name ends: what it skips is not known.
    QTest::newRow("a conflict clause behind a common table")
        << "WITH stary AS (SELECT 1) " + QString(whole).replace(QStringLiteral("INSERT INTO"), QStringLiteral("INSERT OR IGNORE INTO"))
        << "wiersz wpisuje dane do tabeli invoice w postaci, której import nie odczytuje";
}

// Old document 5 fails; its four lines, three of ids the user's lines hold
// and one of a free id, link to id 5, which the user's own document 5 holds.
// They are set aside with it and reported; every user's document stays as
// it was, and the rest of the file arrives.
void TestImportIntoUsedDatabase::failedOldDocumentStaysOffTheUsersDocument()
{
    QFETCH(QString, document5);
    QFETCH(QString, error);
    const QStringList before = usersDocuments();

    MMessageBox::Shown box;
    const MSqlImport::Report report = importWithYes(m_folder.writeLines(oldFile(40, document5)), &box);

    QVERIFY(report.run.committed);
    QCOMPARE(report.run.errors, 1);
    QVERIFY2(report.run.firstError.contains(error), qPrintable(report.run.firstError));
    QCOMPARE(usersDocuments(), before);
    QCOMPARE(oldDocuments(), 39);
    QCOMPARE(documentsWithoutSummary(), 0);
    // Every old line that stayed is on an old document: 39 of three lines each.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice_product_misc m JOIN invoice i "
                                                 "ON i.id = m.id_invoice WHERE i.place_put = 'Radom'"))
                 .toInt(),
             39 * 3);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_product_misc")), userDocuments + 39 * 3);
    const QString setAside = QStringLiteral("invoice_product_misc (pominięte razem z rekordem, do którego należą): 4");
    QVERIFY2(report.orphans.contains(setAside), qPrintable(report.orphans.join('\n')));
    QVERIFY2(box.text.contains(QStringLiteral("Po imporcie zostały wiersze bez rekordu, do którego należą:<br>")
                               + setAside),
             qPrintable(box.text));
    QVERIFY(report.changedDocuments.isEmpty());
}

void TestImportIntoUsedDatabase::oldDocumentInAnySpellingKeepsItsLines_data()
{
    QTest::addColumn<QString>("document5");
    QTest::addColumn<bool>("linesOrIgnore");
    QTest::addColumn<int>("documents");

    const QString plain = oldDocument(5);
    const auto spelled = [&plain](const QString& table) {
        return QString(plain).replace(QStringLiteral("INSERT INTO invoice "), table);
    };
    QTest::newRow("plain") << plain << false << 40;
    QTest::newRow("double-quoted") << spelled(QStringLiteral("INSERT INTO \"invoice\" ")) << false << 40;
    QTest::newRow("bracketed") << spelled(QStringLiteral("INSERT INTO [invoice] ")) << false << 40;
    QTest::newRow("back-quoted") << spelled(QStringLiteral("INSERT INTO `invoice` ")) << false << 40;
    QTest::newRow("main.") << spelled(QStringLiteral("INSERT INTO main.invoice ")) << false << 40;
    QTest::newRow("single-quoted") << spelled(QStringLiteral("INSERT INTO 'invoice' ")) << false << 40;
    QTest::newRow("leading comment") << "/* stary */ " + plain << false << 40;
    QTest::newRow("comment after the table's name")
        << spelled(QStringLiteral("INSERT INTO invoice /* stary */ ")) << false << 40;
    QTest::newRow("comment inside main. and quotes")
        << spelled(QStringLiteral("INSERT/**/INTO main /* s */ . 'invoice'")) << false << 40;
    QTest::newRow("OR IGNORE") << spelled(QStringLiteral("INSERT OR IGNORE INTO invoice ")) << false << 40;
    QTest::newRow("OR FAIL") << spelled(QStringLiteral("INSERT OR FAIL INTO invoice ")) << false << 40;
    QTest::newRow("ON CONFLICT DO NOTHING")
        << plain.left(plain.size() - 1) + QStringLiteral(" ON CONFLICT(id) DO NOTHING;") << false << 40;
    QTest::newRow("its lines OR IGNORE") << plain << true << 40;
    QTest::newRow("OR IGNORE, its lines too")
        << spelled(QStringLiteral("INSERT OR IGNORE INTO invoice ")) << true << 40;
    // A row of a free id before the row of the taken one: the line fails at the second.
    const QString free = oldDocument(41);
    QTest::newRow("a new id and a taken one in one line")
        << free.left(free.size() - 1) + QStringLiteral(", ") + plain.mid(plain.indexOf(QStringLiteral("VALUES ")) + 7)
        << false << 41;
}

// Old document 5 in any spelling SQLite reads alike, and its four lines
// (three of ids the user's lines hold): the old document arrives under a new
// id with its own lines, the user's documents stay byte for byte, and the
// report counts what was added, nothing "already in the database".
void TestImportIntoUsedDatabase::oldDocumentInAnySpellingKeepsItsLines()
{
    QFETCH(QString, document5);
    QFETCH(bool, linesOrIgnore);
    QFETCH(int, documents);
    const QStringList before = usersDocuments();
    QStringList file = oldFile(40, document5);
    if (linesOrIgnore)
        file.replaceInStrings(QRegularExpression(QStringLiteral("^INSERT INTO (invoice_product_misc .* VALUES \\(\\d+, 5, )")),
                              QStringLiteral("INSERT OR IGNORE INTO \\1"));

    MMessageBox::Shown box;
    const MSqlImport::Report report = importWithYes(m_folder.writeLines(file), &box);

    QVERIFY2(report.ok(), qPrintable(report.message()));
    QCOMPARE(report.run.repeatFailures + report.sameRows, 0);
    QCOMPARE(usersDocuments(), before);
    QCOMPARE(oldDocuments(), documents);
    // Old document 41 has no lines.
    QCOMPARE(documentsWithoutSummary(), documents - 40);
    const QStringList old5 = MTestDatabase::rows(
        QStringLiteral("SELECT id FROM invoice WHERE place_put = 'Radom' AND invoice_index = 5"));
    QCOMPARE(old5.size(), 1);
    QVERIFY2(old5.first().toInt() > userDocuments, qPrintable(old5.first()));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT printf('%g', amount) FROM invoice_product_misc "
                                                "WHERE id_invoice = %1 ORDER BY amount")
                                     .arg(old5.first())),
             (QStringList{"1", "2", "3", "4"}));
    // By hand: 40 old documents of three lines each, and document 5's fourth.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice_product_misc m JOIN invoice i "
                                                 "ON i.id = m.id_invoice WHERE i.place_put = 'Radom'"))
                 .toInt(),
             40 * 3 + 1);
    for (const QString& added : {QStringLiteral("<br>invoice: dodane %1,").arg(documents),
                                 QStringLiteral("<br>invoice_product_misc: dodane 121,")})
        QVERIFY2(box.text.contains(added), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("już są w bazie")), qPrintable(box.text));
}

namespace {

// Another program's write transaction that ends once the import's
// connection has begun 20 of the file's lines: part-way through the file.
struct LetGoPartWay
{
    sqlite3* other = nullptr;
    int lines = 0;
};

int letGoAfterTwentyLines(unsigned, void* data, void*, void* sql)
{
    auto* letGo = static_cast<LetGoPartWay*>(data);
    if (qstrncmp(static_cast<const char*>(sql), "INSERT INTO ", 12) == 0 && ++letGo->lines == 20)
        sqlite3_exec(letGo->other, "ROLLBACK", nullptr, nullptr, nullptr);
    return 0;
}

} // namespace

// Another program holds a write transaction when the import begins and lets
// go while the import would go on: nothing of the file is stored, and the
// report names the other program.
void TestImportIntoUsedDatabase::anotherProgramsLockStopsTheImport()
{
    const QString database = QSqlDatabase::database().databaseName();
    const QStringList before = usersDocuments();
    const int buyers = MTestDatabase::count(QStringLiteral("buyer"));
    LetGoPartWay letGo;
    QCOMPARE(sqlite3_open(database.toUtf8().constData(), &letGo.other), SQLITE_OK);
    const auto closeOther = qScopeGuard([&letGo] { sqlite3_close(letGo.other); });
    QCOMPARE(sqlite3_exec(letGo.other,
                          "BEGIN IMMEDIATE; INSERT INTO end_text (content, time_create, time_modify) "
                          "VALUES ('inny program', '2024-03-05', '2024-03-05')",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // The program's own wait for a lock, shortened.
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    sqlite3_busy_timeout(db, 200);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, letGoAfterTwentyLines, &letGo);
    const auto stopTracing = qScopeGuard([db] { sqlite3_trace_v2(db, 0, nullptr, nullptr); });

    MMessageBox::Shown box;
    const MSqlImport::Report report = importWithYes(m_folder.writeLines(oldFile(40)), &box);

    QVERIFY(!report.run.committed);
    QCOMPARE(box.icon, QMessageBox::Critical);
    for (const char* told : {"nie powiódł się", "Baza danych nie została zmieniona.",
                             "baza danych jest używana przez inny program", "zaimportuj plik ponownie"})
        QVERIFY2(box.text.contains(QString::fromUtf8(told)), qPrintable(box.text));
    QCOMPARE(usersDocuments(), before);
    QCOMPARE(oldDocuments(), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), buyers);
    QCOMPARE(MTestDatabase::count(QStringLiteral("end_text")), 0);
}

namespace {

const char* const otherProgramsRow =
    "INSERT INTO end_text (content, time_create, time_modify) VALUES ('inny program', '2024-03-05', '2024-03-05')";

// Another program's write transaction on the default connection's file,
// begun by `begin`, which it ends while the import's connection waits for its
// lock: once that connection has waited out `wholeWaits` waits, a few steps
// into the next one. The import's waits stand in for the program's own,
// shortened to 100 ms; the other program keeps its lock for as many of them
// as the case says, however slow the machine is. Going, it rolls back what it
// has not ended and gives the connection the program's own wait again.
class OtherProgramsWrite
{
public:
    OtherProgramsWrite(const char* begin, int wholeWaits, const char* write = otherProgramsRow)
        : m_db(MSqliteHandle::of(QSqlDatabase::database()))
        , m_wholeWaits(wholeWaits)
    {
        m_writing = sqlite3_open(QSqlDatabase::database().databaseName().toUtf8().constData(), &m_other) == SQLITE_OK
            && sqlite3_exec(m_other, begin, nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(m_other, write, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_busy_handler(m_db, &OtherProgramsWrite::wait, this);
    }

    ~OtherProgramsWrite()
    {
        sqlite3_busy_timeout(m_db, MDbOpening::busyMilliseconds);
        sqlite3_exec(m_other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_other);
    }

    bool isWriting() const { return m_writing; }
    // The other program ended its transaction, its row kept.
    bool ended() const { return m_ended; }
    // Waits the import's connection gave up.
    int waitsOut() const { return m_waitsOut; }

    // Ends the transaction now, its row kept, and lets the connection wait as the program's does.
    bool end()
    {
        sqlite3_busy_timeout(m_db, MDbOpening::busyMilliseconds);
        m_ended = sqlite3_exec(m_other, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        return m_ended;
    }

private:
    static const int waitSteps = 20; // of 5 ms each

    static int wait(void* data, int step)
    {
        auto* write = static_cast<OtherProgramsWrite*>(data);
        if (!write->m_ended && write->m_waitsOut == write->m_wholeWaits && step == 2)
            write->m_ended = sqlite3_exec(write->m_other, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (step >= waitSteps) {
            ++write->m_waitsOut;
            return 0;
        }
        sqlite3_sleep(5);
        return 1;
    }

    sqlite3* m_db;
    sqlite3* m_other = nullptr;
    int m_wholeWaits;
    int m_waitsOut = 0;
    bool m_writing = false;
    bool m_ended = false;
};

// A line of old document 6 whose amount the recomputation cannot take.
const char* const hugeAmount =
    "INSERT INTO invoice_product_misc (id, id_invoice, id_product, amount, reduct) VALUES (6000, 6, 1, 1e13, 0);";

int hugeAmounts()
{
    return MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice_product_misc WHERE amount > 1e12")).toInt();
}

} // namespace

void TestImportIntoUsedDatabase::lockHeldAsTheImportBeginsKeepsItsCheck_data()
{
    QTest::addColumn<QByteArray>("begin");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<int>("wholeWaits");

    // A write lock lets the import read: what it read before its own lock
    // would miss what the other program stores as it goes.
    QTest::newRow("let go at the first wait, a line without its document stored")
        << QByteArray("BEGIN IMMEDIATE")
        << QByteArray("INSERT INTO invoice_product_misc (id, id_invoice, id_product, amount) VALUES (9000, 9000, 1, 1)")
        << 0;
    QTest::newRow("let go at the third wait") << QByteArray("BEGIN EXCLUSIVE") << QByteArray(otherProgramsRow) << 2;
}

// Another program holds the file locked as the import begins and lets go at
// one of the import's waits for it. Let go at the first, the import takes
// the lock and then reads what it checks and compares with: the line its
// check refuses is refused, and what the other program stored is none of
// the import's. Later, after a wait the import gave up, the import stops at
// its begin and nothing of the file is stored. Once the lock is gone the
// same file's line is refused.
void TestImportIntoUsedDatabase::lockHeldAsTheImportBeginsKeepsItsCheck()
{
    QFETCH(QByteArray, begin);
    QFETCH(QByteArray, write);
    QFETCH(int, wholeWaits);
    const QStringList before = usersDocuments();
    const QString sql = m_folder.writeLines(oldFile(40) << QString::fromLatin1(hugeAmount));
    OtherProgramsWrite other(begin.constData(), wholeWaits, write.constData());
    QVERIFY(other.isWriting());

    MMessageBox::Shown box;
    const MSqlImport::Report locked = importWithYes(sql, &box);

    if (wholeWaits == 0) {
        QVERIFY(other.ended());
        QCOMPARE(other.waitsOut(), 0);
        QVERIFY(locked.run.committed);
        QCOMPARE(locked.run.errors, 1);
        QVERIFY2(locked.run.firstError.contains(QStringLiteral("kolumna invoice_product_misc.amount wymaga liczby")),
                 qPrintable(locked.run.firstError));
        QCOMPARE(hugeAmounts(), 0);
        QCOMPARE(oldDocuments(), 40);
        QCOMPARE(usersDocuments(), before);
        QVERIFY2(locked.orphans.isEmpty(), qPrintable(locked.orphans.join('\n')));
        return;
    }
    QVERIFY2(!locked.run.committed, qPrintable(locked.message()));
    QCOMPARE(box.icon, QMessageBox::Critical);
    for (const char* told : {"nie powiódł się", "Baza danych nie została zmieniona.",
                             "baza danych jest używana przez inny program"})
        QVERIFY2(box.text.contains(QString::fromUtf8(told)), qPrintable(box.text));
    QVERIFY(!other.ended());
    QVERIFY(other.end());
    QCOMPARE(usersDocuments(), before);
    QCOMPARE(oldDocuments(), 0);
    QCOMPARE(hugeAmounts(), 0);

    const MSqlImport::Report free = importWithYes(sql);

    QVERIFY(free.run.committed);
    QCOMPARE(free.run.errors, 1);
    QVERIFY2(free.run.firstError.contains(QStringLiteral("kolumna invoice_product_misc.amount wymaga liczby")),
             qPrintable(free.run.firstError));
    QCOMPARE(hugeAmounts(), 0);
    QCOMPARE(oldDocuments(), 40);
    QCOMPARE(usersDocuments(), before);
}

// Another program ends a short write just as the import begins: the import
// waits for it, as it waits for any lock, and then stores the whole file
// beside what the other program wrote.
void TestImportIntoUsedDatabase::shortWriteOfAnotherProgramIsWaitedFor()
{
    const QStringList before = usersDocuments();
    OtherProgramsWrite write("BEGIN IMMEDIATE", 0);
    QVERIFY(write.isWriting());

    const MSqlImport::Report report = importWithYes(m_folder.writeLines(oldFile(40)));

    QVERIFY2(report.ok(), qPrintable(report.message()));
    QVERIFY(write.ended());
    QCOMPARE(write.waitsOut(), 0);
    QCOMPARE(oldDocuments(), 40);
    QCOMPARE(documentsWithoutSummary(), 0);
    QCOMPARE(usersDocuments(), before);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT content FROM end_text")), QStringList{"inny program"});
}

void TestImportIntoUsedDatabase::changedUsersDocumentIsNamed_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("named");

    // By hand: 7 × 100,00 net at 23 % is 861,00 gross, one unit 123,00.
    QTest::newRow("a line of the user's document 2 changed by the file")
        << QStringList{"UPDATE invoice_product_misc SET amount = 7 WHERE id = 2;"}
        << "FV 2/2024 z dnia 2024-03-02: brutto było 123,00, jest 861,00";
    QTest::newRow("the file's own documents alone") << QStringList() << QString();
}

// A file that changes rows the amounts come from, which were there before it,
// is followed by the repair of every document; one that was the user's before
// the import and whose totals changed is named in the report, the file's own
// documents are not.
void TestImportIntoUsedDatabase::changedUsersDocumentIsNamed()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, named);

    MMessageBox::Shown box;
    const MSqlImport::Report report = importWithYes(m_folder.writeLines(oldFile(40) + extra), &box);

    QVERIFY2(report.ok(), qPrintable(report.message()));
    QCOMPARE(oldDocuments(), 40);
    const QString check = QStringLiteral("Sprawdź, czy te dokumenty wymagają korekty:");
    if (named.isEmpty()) {
        QCOMPARE(box.icon, QMessageBox::Information);
        QVERIFY2(!box.text.contains(check), qPrintable(box.text));
        return;
    }
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.contains(check + QStringLiteral("<br>Faktura VAT ") + named), qPrintable(box.text));
    QCOMPARE(report.changedDocuments.size(), 1);
}

// The repair reads the options the file set, inside the import's transaction;
// when it fails, the import is undone and so are those options, also in the
// program's memory.
void TestImportIntoUsedDatabase::failedRepairKeepsTheStoredOptions()
{
    const QString key = QStringLiteral("EMAIL_SMTP_SERVER");
    QVERIFY(MOptions::setOption(key, QStringLiteral("smtp.nowak.pl")));
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "CREATE TEMP TRIGGER repair_fails BEFORE INSERT ON main.invoice_summary_vat "
        "BEGIN SELECT RAISE(ABORT, 'zapis podsumowania odrzucony'); END")));
    const auto dropTrigger = qScopeGuard([] { MTestDatabase::exec(QStringLiteral("DROP TRIGGER temp.repair_fails")); });

    MMessageBox::Shown box;
    const MSqlImport::Report report = importWithYes(
        m_folder.writeLines(oldFile(40) + QStringList{"UPDATE _options SET content = 'smtp.obcy.pl' WHERE id = "
                                                      "'EMAIL_SMTP_SERVER';"}),
        &box);

    QVERIFY(!report.run.committed);
    QCOMPARE(box.icon, QMessageBox::Critical);
    for (const char* told : {"naprawa danych po imporcie nie powiodła się", "Baza danych nie została zmieniona."})
        QVERIFY2(box.text.contains(QString::fromUtf8(told)), qPrintable(box.text));
    QCOMPARE(oldDocuments(), 0);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM _options WHERE id = 'EMAIL_SMTP_SERVER'")).toString(),
             QStringLiteral("smtp.nowak.pl"));
    QCOMPARE(MOptions::option(key), QStringLiteral("smtp.nowak.pl"));
}

void TestImportIntoUsedDatabase::repairKeepsToWhatTheFileBearsOn_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("linked");

    // The file's documents 1-5 take new ids; 7 is the user's document, which the file does not hold.
    QTest::newRow("a document of the file joined to the user's document 7")
        << QStringList{"INSERT INTO invoice_join (id, id_invoice, id_invoice_join) VALUES (1, 3, 7);"} << true;
    QTest::newRow("a duplicate of the user's document 7 in the file")
        << QStringList{QStringLiteral(
               "INSERT INTO invoice (id, id_parent_invoice, id_seller, id_seller_base, id_buyer, id_buyer_base, "
               "id_pay_form, invoice_index, invoice_kind, count_from_netto, time_create, time_modify, date_put, "
               "date_sell, date_pay, place_put) VALUES (60, 7, 1, 1, 1, 1, 1, 7, 5, 1, %1, '2024-03-07 00:00:00', "
               "'2024-03-07 00:00:00', '2024-03-21 00:00:00', 'Radom');")
                           .arg(oldStamp)}
        << true;
    QTest::newRow("nothing of the user's") << QStringList() << false;
}

// The repair after an import recomputes the documents of the file and those
// they link to, not the user's others: a user's document whose stored total
// is wrong (999,00 where its line gives 123,00) keeps it unless the file
// links to it, and only a recomputed one is named to the user.
void TestImportIntoUsedDatabase::repairKeepsToWhatTheFileBearsOn()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, linked);

    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET global_brutto = 999 WHERE id IN (7, 9)")));
    MMessageBox::Shown box;
    const MSqlImport::Report report = importWithYes(m_folder.writeLines(oldFile(5) + extra), &box);

    QVERIFY2(report.ok(), qPrintable(report.message()));
    const auto gross = [](const QString& where) {
        return MTestDatabase::value(QStringLiteral("SELECT global_brutto FROM invoice WHERE ") + where).toDouble();
    };
    QCOMPARE(gross(QStringLiteral("id = 9")), 999.0);
    QCOMPARE(gross(QStringLiteral("id = 7")), linked ? 123.0 : 999.0);
    // By hand: the file's document 1 holds 1 × 2,50 + 2 × 3,50 + 3 × 4,50 net at 22 %:
    // 3,05 + 8,54 + 16,47 = 28,06 gross, recomputed from nothing stored.
    QCOMPARE(gross(QStringLiteral("place_put = 'Radom' AND invoice_index = 1 AND invoice_kind = 0")), 28.06);

    const QString check = QStringLiteral("Sprawdź, czy te dokumenty wymagają korekty:");
    QVERIFY2(!box.text.contains(QStringLiteral("FV 9/2024")), qPrintable(box.text));
    if (!linked) {
        QVERIFY2(!box.text.contains(check), qPrintable(box.text));
        QVERIFY(report.changedDocuments.isEmpty());
        return;
    }
    QVERIFY2(box.text.contains(check + QStringLiteral("<br>Faktura VAT FV 7/2024 z dnia 2024-03-07: brutto było "
                                                      "999,00, jest 123,00")),
             qPrintable(box.text));
    QCOMPARE(report.changedDocuments.size(), 1);
}

INVOICE_TEST_MAIN(TestImportIntoUsedDatabase)
#include "tst_importintouseddatabase.moc"
