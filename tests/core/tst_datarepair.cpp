/*
 * Tests the data repair (MDataRepair::run and runForDocuments) on SQLite databases built by
 * MTestDatabase. Each slot seeds rows through the static helpers seller, snapshot and document,
 * then runs the repair on the default connection with a temporary folder under m_dir. It then
 * compares the table rows, the MOptions cache and the returned Result (ok, failed, firstError,
 * changed, undone) with fixed expectations. The last slots hold a read lock, fill the file or its
 * disk, or take another connection's write lock, and check that a repair which cannot finish
 * leaves every table as it was.
 */
#include "MBenchDatabase.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestReadLock.h"
#include "data/documents/MDataRepair.h"
#include "data/program/MDbOpening.h"
#include "data/program/MOptions.h"
#include "data/program/MSqlScriptRunner.h"
#include "data/db/MSqliteHandle.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

// The data repair on databases made by the schema script: the steps that
// run on every repair on a current database, and the version-bound steps on
// databases left at the version before each of them and then upgraded.
class TestDataRepair : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function, and for data-driven
    // functions before and after each data row.
    void init();
    void cleanup();

    void versionBoundSteps_data();
    void versionBoundSteps();
    void sellersOfKindOne();
    void patternTextsAndDocumentNumbers();
    void documentNumbersAcrossPeriods();
    void productVatNamesAndMissingPrices();
    void unitsAreCollectedOnce();
    void everySellerGetsOneDefaultBank();
    void amountsAreRecomputed();
    void secondRepairChangesNothing();
    void changedSavedDocumentsAreListed();
    void limitedRepairTakesTheDocumentsAndTheirLinks_data();
    void limitedRepairTakesTheDocumentsAndTheirLinks();
    void failedCommitKeepsNothing();
    void fullFileKeepsAllOrNothing_data();
    void fullFileKeepsAllOrNothing();
    void anotherProgramsWriteLockEndsTheRepairAtOnce();

private:
    // Ends in a slash, so the repair receives the folder of m_dir as a path prefix rather than a
    // bare folder name.
    QString tempPath() const { return m_dir.path() + QStringLiteral("/"); }
    QString databasePath() const;
    static qint64 seller(const QVariantMap& values = {});
    static qint64 snapshot(int idKind, const QString& pattern, int idFormat = 0);
    static qint64 document(qint64 idSeller, int kind, int index = 1, const QString& number = QString(),
                           const QString& date = QStringLiteral("2024-03-05"));
    static MDataRepair::Result repair(int lastVersion, const QString& tempPath);

    // One folder for the whole test object, removed when the object is destroyed; it holds every
    // database file, template/logo and generated.db3, which later data rows reuse.
    QTemporaryDir m_dir;
};

namespace {

// An option whose content is a semicolon list of column sizes; versionBoundSteps expects the
// repair to rewrite it depending on the starting version.
const QString buyerSizes = QStringLiteral("COLUMN_SIZE_BUYER_DB_VIEW");
// Thirteen sizes: the value stored before each repair, and the one expected back whenever no
// column step applies.
const QString thirteenColumns = QStringLiteral("10;11;12;13;14;15;16;17;18;19;20;21;22");

// Every row of every table of the default connection's file.
QStringList everyTable()
{
    // Table names are ordered and SQLite's internal tables such as sqlite_sequence are left out,
    // so two snapshots are equal only when every user table holds the same rows.
    return MTestDatabase::tableRows(MTestDatabase::rows(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")));
}

// Totals are printed with two decimals, so comparisons ignore floating noise below a cent;
// ordering by id keeps lists from different runs aligned.
const QString totalsSql = QStringLiteral(
    "SELECT id, printf('%.2f|%.2f|%.2f|%.2f', global_netto, global_vat, global_brutto, global_brutto_part) "
    "FROM invoice ORDER BY id");

} // namespace

QString TestDataRepair::databasePath() const
{
    return m_dir.filePath(QStringLiteral("%1-%2.db3")
                              .arg(QTest::currentTestFunction())
                              .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
}

void TestDataRepair::init()
{
    // QImage::save does not create folders, so versionBoundSteps needs template/logo to exist
    // before it writes the seller logo.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("template/logo"))));
    // Data-driven functions open their own database in the slot body (versionBoundSteps needs the
    // starting version), so only plain functions get a fresh one here.
    if (QTest::currentDataTag() == nullptr)
        QVERIFY(MTestDatabase::build(databasePath()));
}

void TestDataRepair::cleanup()
{
    // Closed first, so the database files are no longer held open when they are deleted.
    MTestDatabase::close();
    // Each function's files go when it ends: the whole test fits a small disk.
    for (const QString& file : {databasePath(), m_dir.filePath(QStringLiteral("limited.db3"))})
        QVERIFY2(QFile::remove(file) || !QFile::exists(file), qPrintable(file));
}

// Inserts a seller with a firm and bank fields and returns its id; each entry of values replaces
// or adds a column, so seller({{"bank", "X"}}) keeps the firm and account but changes the bank.
qint64 TestDataRepair::seller(const QVariantMap& values)
{
    QVariantMap row{{"firm", "Firma"}, {"bank", "Bank Polski"}, {"bank_account", "12 3456"}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    return MTestDatabase::insert(QStringLiteral("seller"), row);
}

// Inserts an invoice_seller row, which the tests use as a document's id_seller. A null pattern is
// written as an empty string rather than NULL.
qint64 TestDataRepair::snapshot(int idKind, const QString& pattern, int idFormat)
{
    return MTestDatabase::insert(QStringLiteral("invoice_seller"), {{"firm", "Firma"},
                                                                 {"id_kind", idKind},
                                                                 {"invoice_index_format_text", pattern.isNull() ? QStringLiteral("") : pattern},
                                                                 {"id_invoice_index_format", idFormat}});
}

// Inserts an invoice row and returns its id; a null number is stored as an empty string, and the
// default date has no time part.
qint64 TestDataRepair::document(qint64 idSeller, int kind, int index, const QString& number, const QString& date)
{
    return MTestDatabase::insert(QStringLiteral("invoice"), {{"id_seller", idSeller},
                                                          {"invoice_kind", kind},
                                                          {"invoice_index", index},
                                                          {"invoice_index_string", number.isNull() ? QStringLiteral("") : number},
                                                          {"date_put", date}});
}

// Logs the failed count and first error before returning, so a bare QVERIFY(repair(...).ok())
// still shows why the repair failed.
MDataRepair::Result TestDataRepair::repair(int lastVersion, const QString& tempPath)
{
    const MDataRepair::Result result = MDataRepair::run(lastVersion, tempPath);
    if (!result.ok())
        qWarning("repair: %d failed, first: %s", result.failed, qPrintable(result.firstError));
    return result;
}

void TestDataRepair::versionBoundSteps_data()
{
    QTest::addColumn<int>("from");        // 0: a new database, repaired with 0
    QTest::addColumn<bool>("logoStored"); // seller logo file moved into the database
    QTest::addColumn<bool>("md5Cleared"); // snapshot fingerprints cleared with the bank move
    QTest::addColumn<QString>("sizes");   // of the buyer list
    QTest::addColumn<QString>("storedFontSizeDiff"); // "": absent
    QTest::addColumn<QString>("fontSizeDiff");

    // Expected outcomes of the buyer sizes: "both" drops 11 and puts 100 before the last size 22
    // (still thirteen entries); "inserted" keeps all thirteen and puts 100 before the last two, 21
    // and 22.
    const QString both = QStringLiteral("10;12;13;14;15;16;17;18;19;20;21;100;22");
    const QString inserted = QStringLiteral("10;11;12;13;14;15;16;17;18;19;20;100;21;22");
    // Read down the rows: only 2.07 moves the logo; fingerprints are cleared from 2.07 to 2.11;
    // "both" applies up to 2.14 and "inserted" from 2.15 to 2.50; a stored font size 0 becomes 2
    // up to 2.47; 2.51 and a new database change nothing.
    QTest::newRow("new database") << 0 << false << false << thirteenColumns << "0" << "0";
    QTest::newRow("2.07") << 2007 << true << true << both << "0" << "2";
    QTest::newRow("2.10") << 2010 << false << true << both << "0" << "2";
    QTest::newRow("2.11") << 2011 << false << true << both << "0" << "2";
    QTest::newRow("2.12") << 2012 << false << false << both << "0" << "2";
    QTest::newRow("2.14") << 2014 << false << false << both << "0" << "2";
    QTest::newRow("2.15") << 2015 << false << false << inserted << "0" << "2";
    QTest::newRow("2.47") << 2047 << false << false << inserted << "0" << "2";
    QTest::newRow("2.48") << 2048 << false << false << inserted << "0" << "0";
    QTest::newRow("2.50") << 2050 << false << false << inserted << "0" << "0";
    QTest::newRow("2.51") << 2051 << false << false << thirteenColumns << "0" << "0";
    QTest::newRow("2.47 without a stored font size") << 2047 << false << false << inserted << "" << "";
}

void TestDataRepair::versionBoundSteps()
{
    QFETCH(int, from);
    QFETCH(bool, logoStored);
    QFETCH(bool, md5Cleared);
    QFETCH(QString, sizes);
    QFETCH(QString, storedFontSizeDiff);
    QFETCH(QString, fontSizeDiff);

    // The state an older program left behind: its tables, its data, its options.
    QVERIFY(MTestDatabase::build(databasePath(), from));
    // The default seller carries Bank Polski and 12 3456, which the seller_bank check expects to
    // find in exactly one default row.
    const qint64 idSeller = seller();
    // A snapshot with a fingerprint, so the test can see whether the repair clears it.
    MTestDatabase::insert(QStringLiteral("invoice_seller"), {{"firm", "Firma"}, {"id_md5", "0123abcd"}});
    MTestDatabase::insert(QStringLiteral("_options"), {{"id", buyerSizes}, {"content", thirteenColumns}});
    // An empty column leaves the option row out entirely, and the repair must not create it.
    if (!storedFontSizeDiff.isEmpty())
        MTestDatabase::insert(QStringLiteral("_options"), {{"id", "FONT_SIZE_DIFF"}, {"content", storedFontSizeDiff}});
    // A 30 × 20 image, so the stored logo row must read width 30 and height 20 at zoom 1.
    QImage logo(30, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The file name carries the seller's id, which is how a stored logo gets its id_seller.
    const QString logoPath = m_dir.filePath(QStringLiteral("template/logo/seller_%1.png").arg(idSeller));
    QVERIFY(logo.save(logoPath));
    // A new database is already at the current schema; older ones get the upgrade scripts only
    // after their old-version data is in place, as a real upgrade would.
    if (from > 0) {
        const MSqlScriptRunner::Result upgraded = MTestDatabase::upgrade();
        QVERIFY2(upgraded.ok(), qPrintable(upgraded.firstError));
    }

    // The repair is told the version the data was written by, not the version after the upgrade.
    const MDataRepair::Result result = repair(from, tempPath());
    QVERIFY2(result.ok(), qPrintable(result.firstError));

    // Opening must succeed: the logo file stays on disk after the repair, and its bytes are
    // compared with the stored blob.
    QFile logoFile(logoPath);
    QVERIFY(logoFile.open(QIODevice::ReadOnly));
    const QStringList logos = MTestDatabase::rows(QStringLiteral("SELECT id_seller, zoom, width, height FROM seller_logo"));
    QCOMPARE(logos, logoStored ? QStringList{QStringLiteral("%1|1|30|20").arg(idSeller)} : QStringList());
    if (logoStored)
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT data FROM seller_logo")).toByteArray(), logoFile.readAll());

    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id_md5 FROM invoice_seller")).toString(),
             md5Cleared ? QString() : QStringLiteral("0123abcd"));
    // Moved from the seller row by the bank step, or made by the default bank step: one either way.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_seller, bank, bank_account, is_default FROM seller_bank")),
             QStringList{QStringLiteral("%1|Bank Polski|12 3456|1").arg(idSeller)});

    // Both the options cache and the stored row are checked, so a change made only in one of them
    // fails.
    QCOMPARE(MOptions::option(buyerSizes), sizes);
    QCOMPARE(MOptions::option(QStringLiteral("FONT_SIZE_DIFF")), fontSizeDiff);
    // Counts rows rather than reading content: an absent option must stay absent and not be
    // written as an empty row.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM _options WHERE id = 'FONT_SIZE_DIFF'")).toInt(),
             fontSizeDiff.isEmpty() ? 0 : 1);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM _options WHERE id = '%1'").arg(buyerSizes))
                 .toString(),
             sizes);
}

void TestDataRepair::sellersOfKindOne()
{
    // A kind-1 snapshot: its documents are expected to change kind 0 to 3 and 2 to 4, keep 9, and
    // the snapshot itself ends with id_kind 0.
    const qint64 kindOne = snapshot(1, QString());
    const qint64 kindZero = snapshot(0, QString());
    const qint64 invoice = document(kindOne, 0);
    const qint64 correction = document(kindOne, 2);
    const qint64 bill = document(kindOne, 9);
    // A document of a kind-0 snapshot, expected to keep kind 0.
    const qint64 otherSeller = document(kindZero, 0);

    QVERIFY(repair(0, tempPath()).ok());
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, invoice_kind FROM invoice ORDER BY id")),
             (QStringList{QStringLiteral("%1|3").arg(invoice), QStringLiteral("%1|4").arg(correction),
                          QStringLiteral("%1|9").arg(bill), QStringLiteral("%1|0").arg(otherSeller)}));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice_seller WHERE id_kind <> 0")).toInt(), 0);
}

void TestDataRepair::patternTextsAndDocumentNumbers()
{
    // Format 1 of the reference rows is "[nr]/[mm]/[rrrr]".
    seller({{"id_invoice_index_format", 1}, {"invoice_index_format_text", ""}});
    // Format 77 yields no text: its empty text stays empty.
    seller({{"id_invoice_index_format", 77}, {"invoice_index_format_text", ""}});
    // A text already set is kept even though format 1 would give another.
    seller({{"id_invoice_index_format", 1}, {"invoice_index_format_text", "F/[nr]"}});
    // An empty snapshot text with format 1 is filled from the reference rows, and the document's
    // stored number is rebuilt from it.
    const qint64 monthly = snapshot(0, QString(), 1);
    const qint64 yearly = snapshot(0, QStringLiteral("[nr]/[rrrr]"));
    // A quote in the pattern and a format that differs: the text is kept as given, and the number
    // keeps the quote, O'3/11 for index 3 in November 2023.
    const qint64 quoted = snapshot(0, QStringLiteral("O'[nr]/[mm]"), 2);
    // The stored "stary" is replaced: index 7 on 2024-03-05 with [nr]/[mm]/[rrrr] gives 7/03/2024.
    document(monthly, 0, 7, QStringLiteral("stary"));
    // An empty number is filled: 5/2024; the next document's non-empty "zostaje" is expected to
    // stay.
    document(yearly, 0, 5, QString());
    document(yearly, 0, 6, QStringLiteral("zostaje"));
    document(quoted, 0, 3, QString(), QStringLiteral("2023-11-30"));
    // 9999 is a seller id no snapshot has, so this document stays without a number.
    document(9999, 0, 8, QString());

    QVERIFY(repair(0, tempPath()).ok());
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_index_format_text FROM seller ORDER BY id")),
             (QStringList{"[nr]/[mm]/[rrrr]", "", "F/[nr]"}));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_index_format_text FROM invoice_seller ORDER BY id")),
             (QStringList{"[nr]/[mm]/[rrrr]", "[nr]/[rrrr]", "O'[nr]/[mm]"}));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_index_string FROM invoice ORDER BY id")),
             (QStringList{"7/03/2024", "5/2024", "zostaje", "O'3/11", ""}));
}

void TestDataRepair::documentNumbersAcrossPeriods()
{
    // Many documents of several sellers repaired at once: each gets the number of its own
    // pattern, month and year, and only a number that changes is written.
    struct Numbered
    {
        const char* pattern; // of the seller snapshot; nullptr: no snapshot
        // The document's invoice_kind.
        int kind;
        // Its invoice_index, the [nr] of the pattern.
        int index;
        // With a time part, so the periods are read from full timestamps.
        const char* date;
        // The number before the repair; "" for none.
        const char* stored;
        // The number after the repair; "" for none.
        const char* expected;
    };
    // Worked examples: 23:59:59 on 2023-12-31 still counts to 2023; [nr|4] pads 7 to 0007; [m]
    // gives the month unpadded (2) and [rr] gives 24; [rrr] gives 010 for 2010; [r] gives 9 for
    // 2019; index 0 ends with no number even if text was stored; a stored 6/2023 for a 2024 date
    // is expected to stay.
    const QList<Numbered> documents{
        {"[nr]/[mm]/[rrrr]", 0, 12, "2023-12-31 23:59:59", "12/12/2022", "12/12/2023"},
        {"[nr]/[mm]/[rrrr]", 0, 1, "2024-01-01 00:00:00", "", "1/01/2024"},
        {"[nr]/[mm]/[rrrr]", 0, 3, "2024-01-15 00:00:00", "3/01/2024", "3/01/2024"},
        {"KOR/[nr]/[mm]/[rrr]", 2, 2, "2010-10-05 00:00:00", "KOR/2/9/010", "KOR/2/10/010"},
        {"KOR/[nr]/[mm]/[rrr]", 6, 2, "2010-11-05 00:00:00", "", "KOR/2/11/010"},
        {"FV [nr|4]-[m]-[rr]", 0, 7, "2024-02-29 00:00:00", "", "FV 0007-2-24"},
        {"[mm][mm]/[nr|3]/[r]", 5, 9, "2019-09-01 00:00:00", "dawny", "0909/009/9"},
        {"[nr]/[rrrr]", 0, 5, "2024-12-31 00:00:00", "", "5/2024"},
        {"[nr]/[rrrr]", 0, 6, "2024-12-31 00:00:00", "6/2023", "6/2023"},
        {"[nr]/[mm]", 0, 0, "2024-05-05 00:00:00", "bez numeru", ""},
        {nullptr, 0, 4, "2024-05-05 00:00:00", "", ""},
    };
    QStringList expected;
    QStringList written;
    for (const Numbered& numbered : documents) {
        // Each document gets its own snapshot; nullptr rows use 9999, an id no snapshot has.
        const qint64 idSeller = numbered.pattern ? snapshot(0, QString::fromUtf8(numbered.pattern)) : 9999;
        const qint64 id = document(idSeller, numbered.kind, numbered.index, QString::fromUtf8(numbered.stored),
                                QString::fromLatin1(numbered.date));
        expected << QStringLiteral("%1|%2").arg(id).arg(QString::fromUtf8(numbered.expected));
        // Only rows whose stored text differs from the expected one may be written; equal ones,
        // such as 3/01/2024, must not appear in the write log.
        if (qstrcmp(numbered.stored, numbered.expected) != 0)
            written << QString::number(id);
    }
    QSqlQuery log;
    // The temp table and trigger live in the temp schema of the default connection, and the
    // trigger fires on every update of the number, even one writing the same value, so the log
    // shows exactly which rows the repair wrote.
    QVERIFY(log.exec(QStringLiteral("CREATE TEMP TABLE written_numbers (id INTEGER)")));
    QVERIFY(log.exec(QStringLiteral("CREATE TEMP TRIGGER number_written AFTER UPDATE OF invoice_index_string "
                                    "ON main.invoice BEGIN INSERT INTO written_numbers VALUES (new.id); END")));

    QVERIFY(repair(0, tempPath()).ok());
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, invoice_index_string FROM invoice ORDER BY id")), expected);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id FROM temp.written_numbers ORDER BY id")), written);
}

void TestDataRepair::productVatNamesAndMissingPrices()
{
    // The same six rows go into both tables, so the catalogue and the document lines are checked
    // against one expected list.
    for (const QString& table : {QStringLiteral("product"), QStringLiteral("invoice_product")}) {
        // Net 100 at 23 % counted from net: gross 123.00 and name 23%.
        MTestDatabase::insert(table, {{"netto_price", "100"}, {"brutto_price", "0"}, {"vat", 23}, {"count_from_netto", 1}});
        // Gross 10 at 8 % counted from gross: net 10 / 1.08 = 9.259 gives 9.26.
        MTestDatabase::insert(table, {{"netto_price", "0"}, {"brutto_price", "10"}, {"vat", 8}, {"count_from_netto", 0}});
        // Rate 7 of kind 1 has no name, yet gross is still recomputed from net: 5 × 1.07 = 5.35.
        MTestDatabase::insert(table, {{"netto_price", "5"}, {"brutto_price", "5"}, {"vat", 7}, {"vat_kind", 1},
                                   {"count_from_netto", 1}});
        // A name already set is kept, and prices that already agree stay as they are.
        MTestDatabase::insert(table, {{"netto_price", "5"}, {"brutto_price", "6.15"}, {"vat", 23},
                                   {"vat_text", "23% własna"}, {"count_from_netto", 1}});
        // Gross 10.01 at 5 %: net 10.01 / 1.05 = 9.533 gives 9.53.
        MTestDatabase::insert(table, {{"netto_price", "0"}, {"brutto_price", "10.01"}, {"vat", 5}, {"count_from_netto", 0}});
        // The name is that of the whole rate, 23, not 24.
        MTestDatabase::insert(table, {{"netto_price", "100"}, {"brutto_price", "0"}, {"vat", "23.5"}, {"count_from_netto", 1}});
    }

    QVERIFY(repair(0, tempPath()).ok());
    // No VAT row has rate 7 of kind 1: the name stays empty.
    const QStringList expected{"23%|100.00|123.00", "8%|9.26|10.00", "|5.00|5.35", "23% własna|5.00|6.15",
                               "5%|9.53|10.01", "23%|100.00|123.50"};
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text, printf('%.2f', netto_price), "
                                             "printf('%.2f', brutto_price) FROM product ORDER BY id")),
             expected);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text, printf('%.2f', netto_price), "
                                             "printf('%.2f', brutto_price) FROM invoice_product ORDER BY id")),
             expected);
}

void TestDataRepair::unitsAreCollectedOnce()
{
    // kg is already in the table and must not be added a second time.
    MTestDatabase::insert(QStringLiteral("product_unit"), {{"name", "kg"}});
    // The empty unit is not collected and the repeated szt. is collected once; invoice lines add
    // m².
    for (const QString& unit : QStringList{"szt.", "kg", "", "szt."})
        MTestDatabase::insert(QStringLiteral("product"), {{"unit", unit}, {"vat_text", "23%"}});
    for (const QString& unit : QStringList{"szt.", "m²"})
        MTestDatabase::insert(QStringLiteral("invoice_product"), {{"unit", unit}, {"vat_text", "23%"}});

    QVERIFY(repair(0, tempPath()).ok());
    // The second run proves the collection does not add what the first one stored.
    QVERIFY(repair(0, tempPath()).ok());
    // By id: the existing kg first, then the new units in the order m², szt.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM product_unit ORDER BY id")),
             (QStringList{"kg", "m²", "szt."}));
}

void TestDataRepair::everySellerGetsOneDefaultBank()
{
    // A seller with no bank row gets one default row made from its own bank fields.
    const qint64 without = seller({{"bank", "Bank Śląski"}, {"bank_account", "PL 11"}});
    const qint64 with = seller();
    // A seller that already has a bank row, even a non-default one, gets no new row, and its row
    // stays as it was.
    MTestDatabase::insert(QStringLiteral("seller_bank"), {{"id_seller", with}, {"bank", "inny"}, {"is_default", 0}});

    QVERIFY(repair(0, tempPath()).ok());
    // Run twice: the second repair must not add a second default row.
    QVERIFY(repair(0, tempPath()).ok());
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_seller, bank, bank_account, is_default FROM seller_bank "
                                             "ORDER BY id")),
             (QStringList{QStringLiteral("%1|inny||0").arg(with), QStringLiteral("%1|Bank Śląski|PL 11|1").arg(without)}));
}

void TestDataRepair::amountsAreRecomputed()
{
    const qint64 idDocument = document(snapshot(0, QStringLiteral("[nr]")), 0);
    const qint64 idProduct = MTestDatabase::insert(
        QStringLiteral("invoice_product"),
        {{"netto_price", "10"}, {"vat", 23}, {"vat_text", "23%"}, {"count_from_netto", 1}});
    // 3 × 10 net less reduct 5 gives 30 × 0.95 = 28.50 net; VAT 28.50 × 0.23 = 6.555 gives 6.56;
    // gross 28.50 + 6.56 = 35.06.
    MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                       {{"id_invoice", idDocument}, {"id_product", idProduct}, {"amount", 3}, {"reduct", 5}});

    QVERIFY(repair(0, tempPath()).ok());
    // Printed as net, gross, VAT, which is the order of the expected string.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', global_netto, global_brutto, "
                                             "global_vat) FROM invoice")),
             QStringList{"28.50|35.06|6.56"});
}

void TestDataRepair::secondRepairChangesNothing()
{
    // Covers a format text fill, a kind-1 snapshot with a correction, gross-based pricing, a unit
    // and the buyer-size option, so every repair step has something to do on the first run.
    seller({{"id_invoice_index_format", 1}});
    const qint64 idDocument = document(snapshot(1, QString(), 1), 2, 4);
    const qint64 idProduct = MTestDatabase::insert(
        QStringLiteral("invoice_product"), {{"netto_price", "0"}, {"brutto_price", "9.99"}, {"vat", 8}, {"unit", "h"}});
    MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                       {{"id_invoice", idDocument}, {"id_product", idProduct}, {"amount", "1.5"}});
    MTestDatabase::insert(QStringLiteral("_options"), {{"id", buyerSizes}, {"content", thirteenColumns}});

    // The first run brings the data to its repaired state; only what the second run changes is
    // compared.
    QVERIFY(repair(0, tempPath()).ok());
    // Summary rows are made anew on every repair: compared without their ids.
    const QStringList queries{
        "SELECT * FROM invoice", "SELECT * FROM invoice_seller", "SELECT * FROM seller", "SELECT * FROM seller_bank",
        "SELECT * FROM product_unit", "SELECT * FROM invoice_product", "SELECT * FROM invoice_product_misc",
        "SELECT id_invoice, id_vat, netto_price, brutto_price, vat_price, netto_rating_price, brutto_rating_price, "
        "vat_rating_price, netto_part_price, brutto_part_price, vat_part_price, netto_part_rating_price, "
        "brutto_part_rating_price, vat_part_rating_price FROM invoice_summary_vat",
        "SELECT * FROM _options"};
    // Every query's rows are joined into one list, so QCOMPARE reports the first differing row.
    QStringList first;
    for (const QString& query : queries)
        first << MTestDatabase::rows(query);

    QVERIFY(repair(0, tempPath()).ok());
    QStringList second;
    for (const QString& query : queries)
        second << MTestDatabase::rows(query);
    QCOMPARE(second, first);
    // The cache must agree with the unchanged stored option after two runs.
    QCOMPARE(MOptions::option(buyerSizes), thirteenColumns);
}

void TestDataRepair::changedSavedDocumentsAreListed()
{
    // Documents as an earlier save stored them: a reverse-charge invoice of 10 * 6,50 at 8 % with 5,20 of VAT,
    // a margin invoice of 199,99 (margin 49,99, VAT 9,35) with its net at 199,99 / 1,23, a VAT invoice right.
    struct Saved
    {
        // Its invoice_kind; 15 and 27 are the kinds the expected list names.
        int kind;
        const char* number;
        const char* date;
        const char* totals; // net, VAT, gross
        const char* line;   // amount, net price, gross price, margin, rate, from net
    };
    // The third document, kind 0, is correct as stored and must not be listed as changed.
    const QList<Saved> saved{{15, "FO/1", "2024-03-05 00:00:00", "65|5.2|70.2", "10|6.5|0|0|8|1"},
                             {27, "FM/1", "2024-03-10 00:00:00", "162.59|9.35|199.99", "1|0|199.99|49.99|23|0"},
                             {0, "FV/1", "2024-03-01 00:00:00", "10|2.3|12.3", "1|10|0|0|23|1"}};
    for (const Saved& document : saved) {
        const QStringList totals = QString::fromLatin1(document.totals).split(QLatin1Char('|'));
        const QStringList line = QString::fromLatin1(document.line).split(QLatin1Char('|'));
        // Only totals are written here; the document has no seller snapshot, so its stored number
        // is empty unless the repair builds one.
        const qint64 id = MTestDatabase::insert(
            QStringLiteral("invoice"), {{"invoice_kind", document.kind}, {"invoice_index", 1},
                                        {"invoice_index_string", document.number}, {"date_put", document.date},
                                        {"global_netto", totals[0]}, {"global_vat", totals[1]},
                                        {"global_brutto", totals[2]}});
        const qint64 idProduct = MTestDatabase::insert(
            QStringLiteral("invoice_product"),
            {{"netto_price", line[1]}, {"brutto_price", line[2]}, {"profit_brutto", line[3]}, {"vat", line[4]},
             {"vat_text", QString(line[4] + QLatin1Char('%'))}, {"count_from_netto", line[5]}, {"unit", "szt."}});
        MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                              {{"id_invoice", id}, {"id_product", idProduct}, {"amount", line[0]}});
    }

    const MDataRepair::Result result = repair(0, tempPath());
    QVERIFY(result.ok());
    QStringList changed;
    // Each changed document becomes kind name|number|date|old gross|new gross; the date is
    // expected without its time.
    for (const MDataRepair::ChangedDocument& document : result.changed)
        changed << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(document.kind, document.number, document.date)
                       .arg(document.oldGross, 0, 'f', 2)
                       .arg(document.newGross, 0, 'f', 2);
    // Reverse charge: gross 70.20 drops to 65.00 with no VAT. Margin: gross stays 199.99 but the
    // document is still listed, since its net changes from 162.59 to 199.99 − 9.35 = 190.64.
    QCOMPARE(changed, (QStringList{QStringLiteral("Faktura VAT odwrotne obciążenie|FO/1|2024-03-05|70.20|65.00"),
                                   QStringLiteral("Faktura VAT marża|FM/1|2024-03-10|199.99|199.99")}));
    // By date: the VAT invoice of 03-01 first, unchanged at 10.00|2.30|12.30.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', global_netto, global_vat, "
                                                "global_brutto) FROM invoice ORDER BY date_put")),
             (QStringList{"10.00|2.30|12.30", "65.00|0.00|65.00", "190.64|9.35|199.99"}));

    // Once repaired, nothing is listed again.
    QCOMPARE(repair(0, tempPath()).changed.size(), 0);
}

void TestDataRepair::limitedRepairTakesTheDocumentsAndTheirLinks_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("recomputed");

    // The documents of the fixture below, by name.
    QTest::newRow("a document with its original, duplicate and joins either way")
        << QStringList{"A"} << QStringList{"A", "D", "J1", "J2", "P"};
    // F's original P is recomputed, but A and D, linked to F only through P, are two steps away
    // and keep 999.00.
    QTest::newRow("a duplicate's original, not its original's other links")
        << QStringList{"F"} << QStringList{"F", "P"};
    QTest::newRow("one without links, alone") << QStringList{"U"} << QStringList{"U"};
    // F and U were inserted one after the other, so their ids are consecutive; only F's link P is
    // added.
    QTest::newRow("two of consecutive ids") << QStringList{"F", "U"} << QStringList{"F", "P", "U"};
    // "none" maps to 1000, an id no inserted document has: nothing is recomputed and nothing
    // listed.
    QTest::newRow("an id no document has") << QStringList{"none"} << QStringList();
    QTest::newRow("no document") << QStringList() << QStringList();
}

// The repair after an import recomputes the documents given and those they
// link to, one step away; every other document keeps its stored totals,
// and only the recomputed ones are told as changed.
void TestDataRepair::limitedRepairTakesTheDocumentsAndTheirLinks()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, recomputed);

    // Data rows get no database from init, so each row builds a fresh one here.
    QVERIFY(MTestDatabase::build(databasePath()));
    // Each document: one line of 1 × 10,00 net at 23 %, 12,30 gross, stored as 999,00.
    // P is A's original, D A's duplicate, F P's other duplicate; A is joined to J1, and J2 to A.
    const qint64 idProduct = MTestDatabase::insert(
        QStringLiteral("invoice_product"),
        {{"netto_price", "10"}, {"vat", 23}, {"vat_text", "23%"}, {"count_from_netto", 1}});
    QMap<QString, qint64> ids;
    for (const char* name : {"P", "A", "D", "J1", "J2", "F", "U"}) {
        const qint64 id = MTestDatabase::insert(
            QStringLiteral("invoice"), {{"invoice_index", ids.size() + 1},
                                        {"invoice_index_string", QString::fromLatin1(name)},
                                        {"date_put", "2024-03-05 00:00:00"}, {"global_brutto", 999}});
        MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                              {{"id_invoice", id}, {"id_product", idProduct}, {"amount", 1}});
        ids.insert(QString::fromLatin1(name), id);
    }
    // Added after the loop, so it gets no row and no links.
    ids.insert(QStringLiteral("none"), 1000);
    // %1 takes a's id and %2 b's, so each call below reads as "a is linked to b".
    const auto link = [&ids](const char* sql, const char* a, const char* b) {
        return MTestDatabase::exec(QString::fromLatin1(sql).arg(ids.value(QLatin1String(a))).arg(ids.value(QLatin1String(b))));
    };
    QVERIFY(link("UPDATE invoice SET id_parent_invoice = %2 WHERE id = %1", "A", "P"));
    QVERIFY(link("UPDATE invoice SET id_parent_invoice = %2 WHERE id = %1", "D", "A"));
    QVERIFY(link("UPDATE invoice SET id_parent_invoice = %2 WHERE id = %1", "F", "P"));
    QVERIFY(link("INSERT INTO invoice_join (id_invoice, id_invoice_join) VALUES (%1, %2)", "A", "J1"));
    QVERIFY(link("INSERT INTO invoice_join (id_invoice, id_invoice_join) VALUES (%1, %2)", "J2", "A"));

    QVector<qint64> documents;
    for (const QString& name : given)
        documents << ids.value(name);
    // The limited repair of a given list of documents, here without version-bound steps.
    const MDataRepair::Result result = MDataRepair::runForDocuments(0, tempPath(), documents);
    QVERIFY2(result.ok(), qPrintable(result.firstError));

    QStringList expected;
    // Names in alphabetical order, matching ORDER BY invoice_index_string; a recomputed document
    // reads 1 × 10 × 1.23 = 12.30.
    for (const QString name : {"A", "D", "F", "J1", "J2", "P", "U"})
        expected << name + (recomputed.contains(name) ? QStringLiteral("|12.30") : QStringLiteral("|999.00"));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_index_string, printf('%.2f', global_brutto) "
                                                "FROM invoice ORDER BY invoice_index_string")),
             expected);
    QStringList changed;
    for (const MDataRepair::ChangedDocument& document : result.changed)
        changed << document.number;
    // Sorted because the test does not fix the order in which changed documents are reported.
    changed.sort();
    QCOMPARE(changed, recomputed);
}

void TestDataRepair::failedCommitKeepsNothing()
{
    MTestDatabase::insert(QStringLiteral("product"),
                          {{"netto_price", "100"}, {"brutto_price", "0"}, {"vat", 23}, {"count_from_netto", 1}});
    MTestDatabase::insert(QStringLiteral("_options"), {{"id", buyerSizes}, {"content", thirteenColumns}});

    // A reader on another connection makes the final commit fail at once.
    const QString dbPath = QSqlDatabase::database().databaseName();
    // A second connection to the same file for MTestReadLock; QSQLITE_BUSY_TIMEOUT=0 makes a busy
    // file fail at once instead of waiting.
    QVERIFY(MTestDatabase::connect(dbPath, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0")));
    {
        // Held while the repair runs, and released inside the block so the checks after it can
        // read freely.
        MTestReadLock lock(QStringLiteral("product"));
        QVERIFY(lock.isHeld());

        // Run from 2014 so the version-bound buyer-size step runs too; its change must not reach
        // the options cache once the commit fails.
        const MDataRepair::Result result = MDataRepair::run(2014, tempPath());
        QVERIFY(!result.ok());
        QVERIFY2(!result.firstError.isEmpty(), "the failure carries the database's message");
        // Releasing must succeed, or the checks below would run against a still-locked file.
        QVERIFY(lock.release());
    }

    // Nothing of the repair stays, in the database or in the options cache.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text, printf('%.2f', brutto_price) FROM product")),
             QStringList{"|0.00"});
    // The cache still holds the stored value, not the one the failed repair computed.
    QCOMPARE(MOptions::option(buyerSizes), thirteenColumns);
    // BEGIN succeeds only when no transaction is open; the ROLLBACK then ends the one the check
    // itself opened.
    QVERIFY2(QSqlQuery().exec(QStringLiteral("begin")), "no transaction is left open");
    QVERIFY(QSqlQuery().exec(QStringLiteral("rollback")));
}

void TestDataRepair::fullFileKeepsAllOrNothing_data()
{
    // -1: the file may not grow by a single page; otherwise it lies on a small
    // file system with that much room left.
    QTest::addColumn<int>("freeKilobytes");
    // No room at all: the repair can only be undone.
    QTest::newRow("the file at its page limit") << -1;
    QTest::newRow("50 KB left on the disk") << 50;
    QTest::newRow("400 KB left on the disk") << 400;
    QTest::newRow("1.5 MB left on the disk") << 1536;
    QTest::newRow("3.2 MB left on the disk") << 3277;
}

// 3 000 documents of which 1 000 carry wrong totals: the repair ends either
// with every total right or, told as not saved, with the file as it was.
void TestDataRepair::fullFileKeepsAllOrNothing()
{
    QFETCH(int, freeKilobytes);
    // Closed before the generated file is made or copied, so nothing holds the earlier database
    // open.
    MTestDatabase::close();
    const QString generated = m_dir.filePath(QStringLiteral("generated.db3"));
    // Generated once and reused by later rows, since m_dir outlives the data rows.
    if (!QFile::exists(generated)) {
        MBenchDatabase::Size size;
        size.documents = 3000;
        size.buyers = 300;
        size.products = 300;
        // The generation takes some 12 MB at its peak, with its journal.
        const qint64 available = QStorageInfo(m_dir.path()).bytesAvailable();
        // 16 MB leaves headroom over the 12 MB peak the generation needs.
        if (available < 16 * 1024 * 1024)
            QSKIP(qPrintable(QStringLiteral("the disk is too small for the generated database: %1 MB free of the "
                                            "16 MB it needs")
                                 .arg(available / (1024 * 1024))));
        // Under another name until it is whole: a generation that failed (a full disk)
        // leaves no file for the next row to take as the generated one.
        const QString generating = generated + QStringLiteral(".generating");
        // A leftover from a generation that failed in an earlier run or row is removed before
        // starting again.
        QFile::remove(generating);
        QVERIFY2(MBenchDatabase::generate(generating, tempPath(), size), "the database could not be generated");
        QVERIFY(QFile::rename(generating, generated));
    }

    // Set only when a small file system is mounted; the scope guard closes the database before the
    // disk is released.
    std::unique_ptr<MTestFullDisk> disk;
    // The file system is let go only once the database on it is closed.
    const auto closeFirst = qScopeGuard([&disk] {
        if (disk)
            MTestDatabase::close();
    });
    QString path = m_dir.filePath(QStringLiteral("limited.db3"));
    // The small file system's size in KB is the file size plus 8192, e.g. 4000 KB of data gives
    // 12192 KB, before leave() cuts the free room down.
    if (freeKilobytes >= 0) {
        disk = std::make_unique<MTestFullDisk>(m_dir.filePath(QStringLiteral("small")),
                                               int(QFileInfo(generated).size() / 1024) + 8192);
        if (!disk->isMounted())
            QSKIP("this machine does not let the test mount a small file system");
        path = m_dir.filePath(QStringLiteral("small/Invoice.db3"));
    }
    // The copy left by an earlier row is removed, so each row starts from the unchanged generated
    // file.
    QFile::remove(path);
    QVERIFY(QFile::copy(generated, path));
    QVERIFY(MTestDatabase::connect(path));
    // Read before the totals are spoiled: the values a successful repair must restore.
    const QStringList rightTotals = MTestDatabase::rows(totalsSql);
    // The last 1000 documents with lines get net + 1, gross 0 and part 7, all of which the repair
    // must recompute.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "UPDATE invoice SET global_netto = global_netto + 1, global_brutto = 0, global_brutto_part = 7 "
        "WHERE id IN (SELECT id_invoice FROM invoice_product_misc GROUP BY id_invoice ORDER BY id_invoice DESC "
        "LIMIT 1000)")));
    // Proves the update changed something, so a repair that did nothing cannot pass the success
    // branch.
    QVERIFY(MTestDatabase::rows(totalsSql) != rightTotals);
    // The spoiled state, which an undone repair must leave unchanged in every table.
    const QStringList before = everyTable();

    // The program's own connection, with its cache and locking.
    MDataMessage failure;
    // The program's own connection and options, so the repair runs as it would in use and not on
    // the test connection.
    QVERIFY2(MDbOpening::createConnection(path, &failure), qPrintable(failure.text));
    MOptions::loadOptions();
    // On the small disk, leave() takes the free room down to freeKilobytes; otherwise
    // max_page_count is set to the current page count, so the file cannot grow by a single page.
    if (disk)
        QVERIFY(disk->leave(freeKilobytes));
    else
        QVERIFY(MTestDatabase::exec(QStringLiteral("PRAGMA max_page_count = %1")
                                        .arg(MTestDatabase::value(QStringLiteral("PRAGMA page_count")).toInt())));

    // Space is taken away only after the connection and options are loaded, so the repair itself
    // is what meets the full disk.
    const MDataRepair::Result result = MDataRepair::run(0, tempPath());
    // Room is made again before reconnecting, so the checks read the file without hitting the
    // limit.
    if (disk)
        QVERIFY(disk->makeRoom());

    // As the next start reads the file.
    QVERIFY(MTestDatabase::connect(path));
    // integrity_check returns the single row "ok" when the file is intact.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    // Either undone with every table as before, or complete with every total right; a partly
    // repaired file fails both branches.
    if (result.undone) {
        QVERIFY2(!result.firstError.isEmpty(), "the user is told why");
        QCOMPARE(everyTable(), before);
    } else {
        QVERIFY2(result.ok(), qPrintable(result.firstError));
        QCOMPARE(MTestDatabase::rows(totalsSql), rightTotals);
    }
    // With no room to grow, a completed repair is not accepted.
    if (freeKilobytes < 0)
        QVERIFY2(result.undone, "a file that cannot grow cannot take the repair");
}

void TestDataRepair::anotherProgramsWriteLockEndsTheRepairAtOnce()
{
    MTestDatabase::insert(QStringLiteral("product"),
                          {{"netto_price", "100"}, {"brutto_price", "0"}, {"vat", 23}, {"count_from_netto", 1}});
    // A seller and an unpriced product give the repair rows to write, so it must take the write
    // lock.
    seller();
    // Options are loaded before the lock is taken, so the repair can start with a filled cache.
    MOptions::loadOptions();
    const QStringList before = everyTable();

    // Another program is writing: its transaction holds the file's write lock.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
    // The same file as the default connection, opened through a second Qt connection.
    other.setDatabaseName(QSqlDatabase::database().databaseName());
    QVERIFY(other.open());
    // The handle is closed and dropped before removeDatabase, which warns about a connection name
    // still in use.
    const auto closeOther = qScopeGuard([&other] {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));
    });
    // BEGIN IMMEDIATE takes the file's write lock at once and holds it until the ROLLBACK below.
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));

    // Each wait for the lock is counted and given up at once, as the busy
    // wait gives up in the end.
    int waits = 0;
    // The raw handle of the default connection, on which the repair runs.
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    // tries is 0 on the first call of each busy episode, so the counter counts episodes rather
    // than retries; returning 0 makes SQLite give up with SQLITE_BUSY at once.
    sqlite3_busy_handler(
        db,
        [](void* counter, int tries) {
            if (tries == 0)
                ++*static_cast<int*>(counter);
            return 0;
        },
        &waits);
    const MDataRepair::Result result = MDataRepair::run(0, tempPath());
    // Removed right after the repair, so the second repair below and later tests wait as usual.
    sqlite3_busy_handler(db, nullptr, nullptr);

    QVERIFY(result.undone);
    QVERIFY2(result.firstError.contains(QStringLiteral("baza danych jest używana przez inny program")),
             qPrintable(result.firstError));
    // Exactly one wait: the repair stops at the first busy lock instead of retrying it or meeting
    // it again in later steps.
    QCOMPARE(waits, 1);
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
    // Nothing of the failed repair stays in any table.
    QCOMPARE(everyTable(), before);

    // Once the other program is done, the repair goes through.
    QVERIFY(!repair(0, tempPath()).undone);
    // 100 net at 23 % from net gives 123 gross, proving the second repair wrote its changes.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT brutto_price FROM product")).toDouble(), 123.0);
}

INVOICE_TEST_MAIN(TestDataRepair)
#include "tst_datarepair.moc"
