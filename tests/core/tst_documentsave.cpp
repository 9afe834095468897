/*
 * Drives MDocumentSave::save end to end against a fresh SQLite database built for every test row.
 * Helpers write rows into the double-underscore working tables the way the editor leaves them,
 * fill an MDocumentSaveState with their keys, save it, and then query the stored tables: totals as
 * two-decimal text, counts of copy rows, and the values a document refers to. Several tests save
 * the same state twice, once with idInvoice set to the first result, to check that a re-save
 * rewrites in place and finds its copies again. Failure tests plant a trigger or fill the disk,
 * dump every table, and require the failed save to leave that dump unchanged.
 */
#include "MTestDatabase.h"
#include "MTestFullDisk.h"
#include "MTestDataEnvironment.h"
#include "MTestFullScans.h"
#include "data/db/MBuyerOrderKeys.h"
#include "data/documents/MDocumentSave.h"
#include "data/db/MSqlErrorText.h"
#include "data/db/MInvoiceCopies.h"
#include "data/documents/MRecompute.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>


// Documents composed in the working tables as the editor leaves them, saved,
// and read back from the stored tables. Money is written as text ("10.00"),
// so whole amounts are stored as integers, as in real databases.
class TestDocumentSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void amounts_data();
    void amounts();
    void snapshots_data();
    void snapshots();
    void sharedSnapshotStaysAsFingerprinted();
    void saveReachesOnlyItsDocumentsRows();
    void buyerKinds_data();
    void buyerKinds();
    void buyerWithoutAddress_data();
    void buyerWithoutAddress();
    void payment_data();
    void payment();
    void documentRow();
    void failureLeavesEverything_data();
    void failureLeavesEverything();
    void failureTellsTheDatabaseReason_data();
    void failureTellsTheDatabaseReason();
    void incompleteWorkingStateIsRefused_data();
    void incompleteWorkingStateIsRefused();
    void correctionReason();

private:
    static int seller(const QString& street = "Polna 1", const QString& pattern = "FV/[nr]/[rrrr]");
    static int buyer(const QString& phone = "123", const QString& city = "Kraków");
    static int product(bool fromNetto, const QString& price, int vat, const QString& profit = "0");
    static int line(int product, const QString& amount, const QString& reduct = "0", bool percent = true);
    static int rating(int units, const QString& value);
    static MDocumentSaveState document(int kind = 0);
    static int save(const MDocumentSaveState& state);
    static QString everything();
    static QString money(const QString& columns, int id);

    // Holds the database files: init names a new file in it for each test row, so no row sees rows
    // another one wrote, and the directory goes with the test object.
    QTemporaryDir m_dir;
};

namespace {

// money() reads these in this order, so every expected totals string lists net, gross and VAT
// first, then the same three converted by the currency rating.
const QString totalColumns = QStringLiteral(
    "global_netto, global_brutto, global_vat, global_netto_rating, global_brutto_rating, global_vat_rating");
// The paid part of the document, split like the totals; in amounts it is non-zero only for the
// kind 19 row whose gross is positive.
const QString partColumns = QStringLiteral(
    "global_netto_part, global_brutto_part, global_vat_part, global_netto_part_rating, global_brutto_part_rating, "
    "global_vat_part_rating");
// The copy tables a save may add to. snapshotCounts lists them in this order, and the added column
// of snapshots_data gives one number per table in the same order, so "0 1 1 0 0 0" means one new
// buyer copy and one new buyer address copy.
const QStringList snapshotTables {"invoice_seller", "invoice_buyer", "invoice_buyer_address",
                                  "invoice_currency_rating", "invoice_end_text", "invoice_product"};

// Runs one statement on the default connection and returns the key SQLite assigned. On failure it
// prints the statement and returns 0, since an invalid lastInsertId converts to 0, so a failed
// helper shows up as a 0 key rather than a crash.
int insert(const QString& sql)
{
    QSqlQuery query;
    if (!query.exec(sql))
        qWarning("%s", qPrintable(sql));
    return query.lastInsertId().toInt();
}

// Row counts of each copy table, space-joined, so two calls taken around a save can be split and
// compared table by table.
QString snapshotCounts()
{
    QStringList counts;
    for (const QString& table : snapshotTables)
        counts << QString::number(MTestDatabase::count(table));
    return counts.join(QLatin1Char(' '));
}

} // namespace

void TestDocumentSave::init()
{
    // The counter outlives every test function and data row, so each init builds a new numbered
    // file instead of reopening one an earlier row already filled.
    static int serial = 0;
    QVERIFY(MTestDatabase::build(m_dir.filePath(QStringLiteral("%1.db3").arg(++serial))));
}

void TestDocumentSave::cleanup()
{
    // Closing here lets the next init build its own file as the default connection.
    MTestDatabase::close();
}

// Writes the one working seller row, id 1, with the street and number pattern a test may vary;
// documentRow shows the default pattern turning number 5 put in 2024 into FV/5/2024.
int TestDocumentSave::seller(const QString& street, const QString& pattern)
{
    // '%2' comes before '%1' in the text, but arg(street, pattern) still fills %1 with the street
    // and %2 with the pattern.
    return insert(QStringLiteral("INSERT INTO __invoice_seller (id, firm, nip, city, id_invoice_index_format, "
                                 "invoice_index_format_text, street, time_create, time_modify) VALUES (1, 'Firma', "
                                 "'5260250274', 'Warszawa', 2, '%2', '%1', '', '')")
                      .arg(street, pattern));
}

int TestDocumentSave::buyer(const QString& phone, const QString& city)
{
    // The contact address is written first, and the buyer then refers to the key it received, so
    // the buyer's copy has an address to take along; two calls, as in buyerKinds, give two buyers
    // with two addresses.
    const int address = insert(QStringLiteral("INSERT INTO __invoice_buyer_address (id, address, city, name) "
                                              "VALUES (4, 'Długa 2', '%1', 'biuro')")
                                   .arg(city));
    return insert(QStringLiteral("INSERT INTO __invoice_buyer (id, firm, phone, id_address_contact, time_create, "
                                 "time_modify) VALUES (3, 'Klient', '%1', %2, '', '')")
                      .arg(phone)
                      .arg(address));
}

// Inserts one working product with only its basis price real and the other price set to 1, then
// lets the update whose count_from_netto matches overwrite that 1.
int TestDocumentSave::product(bool fromNetto, const QString& price, int vat, const QString& profit)
{
    // The second price follows from the basis, as the product arithmetic gives it.
    const int key = insert(QStringLiteral("INSERT INTO __invoice_product (id, name, netto_price, brutto_price, vat, "
                                          "vat_text, count_from_netto, profit_brutto, time_create, time_modify) "
                                          "VALUES (7, 'Towar', '%1', '%2', %3, '%3%', %4, '%5', '', '')")
                      .arg(fromNetto ? price : QStringLiteral("1"), fromNetto ? QStringLiteral("1") : price)
                      .arg(vat)
                      .arg(fromNetto ? 1 : 0)
                      .arg(profit));
    // Net basis: 10.005 at 23 gives round_cents(12.30615) = 12.31 gross. The __id filter keeps
    // products inserted earlier in the same test as they are.
    MTestDatabase::exec(QStringLiteral("UPDATE __invoice_product SET brutto_price = round_cents(netto_price * (1.0 + "
                                       "vat / 100.0)) WHERE count_from_netto = 1 AND __id = %1")
                            .arg(key));
    // Gross basis: 12.30 at 23 gives 10.00 net. Both updates always run, but only the one whose
    // flag matches the row changes it.
    MTestDatabase::exec(QStringLiteral("UPDATE __invoice_product SET netto_price = round_cents(brutto_price / (1.0 + "
                                       "vat / 100.0)) WHERE count_from_netto = 0 AND __id = %1")
                            .arg(key));
    return key;
}

int TestDocumentSave::line(int product, const QString& amount, const QString& reduct, bool percent)
{
    // The 999 net price on the working line is not what the save keeps: the totals expected in
    // amounts follow from the product price alone. percent chooses whether reduct is a percentage
    // or an amount taken off each unit.
    return insert(QStringLiteral("INSERT INTO __invoice_product_misc (id, id_product, amount, reduct, "
                                 "reduct_percent, netto_price) VALUES (0, %1, '%2', '%3', %4, 999)")
                      .arg(product)
                      .arg(amount, reduct)
                      .arg(percent ? 1 : 0));
}

int TestDocumentSave::rating(int units, const QString& value)
{
    // A working rate of value for units of the foreign currency: units 100 with value 4 mean 0.04
    // per unit, as the JPY row of amounts uses.
    return insert(QStringLiteral("INSERT INTO __invoice_currency_rating (id, bank_name, id_currency_from, "
                                 "rating_date, currency_amount_from, currency_value, time_create, time_modify) "
                                 "VALUES (5, 'NBP', 2, '2024-01-29', %1, '%2', '', '')")
                      .arg(units)
                      .arg(value));
}

// The baseline every test starts from: number 5, put 2024-01-30, sold the day before, due
// 2024-03-01, with a pay form and buyer kind that payment and buyerKinds override. Seller, buyer,
// lines and currency are not set here, so a test that needs them adds them.
MDocumentSaveState TestDocumentSave::document(int kind)
{
    MDocumentSaveState state;
    state.kind = kind;
    state.number = 5;
    state.datePut = QDate(2024, 1, 30);
    state.dateSell = QDate(2024, 1, 29);
    state.datePay = QDate(2024, 3, 1);
    state.payForm = QStringLiteral("przelew");
    state.buyerKind = QStringLiteral("Nabywca");
    return state;
}

int TestDocumentSave::save(const MDocumentSaveState& state)
{
    // Returns the saved document's key and prints the error text when the save fails, so the check
    // on the key that follows has a reason in the log.
    const MDocumentSave::Result result = MDocumentSave::save(state);
    if (!result.ok())
        qWarning("%s", qPrintable(result.errorText));
    return result.id;
}

// Every row of every table, working tables included.
QString TestDocumentSave::everything()
{
    QStringList all;
    // Table names come sorted from sqlite_master, so two dumps of the same content give equal
    // strings; the working tables are listed too.
    for (const QString& table :
         MTestDatabase::rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                             "ORDER BY name"))
        all << table + QLatin1Char(':') + MTestDatabase::rows(QStringLiteral("SELECT * FROM ") + table).join('\n');
    return all.join(QLatin1Char('\n'));
}

QString TestDocumentSave::money(const QString& columns, int id)
{
    QStringList parts;
    // Every column is wrapped in printf('%.2f') and joined by '|', so a whole amount stored as
    // integer 27 reads 27.00 and sums read as 33.21.
    for (const QString& column : columns.split(QLatin1Char(',')))
        parts << QStringLiteral("printf('%.2f', ") + column.trimmed() + QLatin1Char(')');
    return MTestDatabase::value(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || '|' || "))
                                + QStringLiteral(" FROM invoice WHERE id = ") + QString::number(id))
        .toString();
}

void TestDocumentSave::amounts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromNetto");
    QTest::addColumn<int>("summaryCount");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("profit");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reduct");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<int>("ratingUnits"); // 0: in PLN
    QTest::addColumn<QString>("ratingValue");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("totals"); // net|gross|VAT|net rating|gross rating|VAT rating
    QTest::addColumn<QString>("parts");

    // Six zeros: the expected parts of every row except the advance paid in half, and both sets
    // for documents without lines or with gross 0.
    const QString none = QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00");
    // Gross 12.30 times 3 is 36.90, less 10 % gives 33.21; 33.21 / 1.23 = 27.00 net and 6.21 VAT.
    // Without a currency the rating columns repeat the totals.
    QTest::newRow("gross, 10 % discount") << 0 << false << 0 << "12.30" << "0" << 1 << "3" << "10" << true << 0 << ""
                                          << "0" << "27.00|33.21|6.21|27.00|33.21|6.21" << none;
    // An amount discount comes off each unit: (12.30 − 1.00) × 3 = 33.90 gross, 27.56 net, 6.34
    // VAT; taken once from 36.90 it would give 35.90.
    QTest::newRow("gross, amount discount 1.00") << 0 << false << 0 << "12.30" << "0" << 1 << "3" << "1.00" << false
                                                 << 0 << "" << "0" << "27.56|33.90|6.34|27.56|33.90|6.34" << none;
    // The net price keeps its third decimal on the line: 2 × 10.005 = 20.01 net, and 20.01 × 1.23
    // = 24.6123 gives 24.61 gross.
    QTest::newRow("net 2 x 10.005") << 0 << true << 0 << "10.005" << "0" << 1 << "2" << "0" << true << 0 << "" << "0"
                                    << "20.01|24.61|4.60|20.01|24.61|4.60" << none;
    // With summaryCount 0 each line rounds on its own: 0.07 net gives 0.0861, so 0.09 gross and
    // 0.02 VAT, and three lines sum to 0.27 and 0.06.
    QTest::newRow("three lines of 0.07, summing the rows") << 0 << true << 0 << "0.07" << "0" << 3 << "1" << "0"
                                                           << true << 0 << "" << "0"
                                                           << "0.21|0.27|0.06|0.21|0.27|0.06" << none;
    // summaryCount 1 works from the summed net instead: 0.21 × 1.23 = 0.2583 rounds to 0.26, one
    // cent below the row by row sum.
    QTest::newRow("three lines of 0.07, computed at the end") << 0 << true << 1 << "0.07" << "0" << 3 << "1" << "0"
                                                              << true << 0 << "" << "0"
                                                              << "0.21|0.26|0.05|0.21|0.26|0.05" << none;
    // Gross 2 × 10.00 = 20.00 and net 16.26; at 4.25 per unit the rating gross is 85.00, rating
    // net 16.26 × 4.25 = 69.105 rounds to 69.11, and rating VAT is 85.00 − 69.11 = 15.89.
    QTest::newRow("EUR at 4.2500 per 1") << 0 << false << 0 << "10.00" << "0" << 1 << "2" << "0" << true << 1
                                         << "4.2500" << "0" << "16.26|20.00|3.74|69.11|85.00|15.89" << none;
    // Kind 27 takes VAT from the 23.00 profit only: 23.00 − 23.00 / 1.23 = 4.30, which leaves
    // 195.70 net of the 200.00 gross.
    QTest::newRow("margin") << 27 << false << 0 << "200.00" << "23.00" << 1 << "1" << "0" << true << 0 << "" << "0"
                            << "195.70|200.00|4.30|195.70|200.00|4.30" << none;
    // Kind 19 stores the paid part: 123,00, written with a decimal comma, is half of 246.00, so
    // each part is half its total, 100.00 net and 23.00 VAT.
    QTest::newRow("advance paid in half") << 19 << false << 0 << "246.00" << "0" << 1 << "1" << "0" << true << 0 << ""
                                          << "123,00" << "200.00|246.00|46.00|200.00|246.00|46.00"
                                          << "100.00|123.00|23.00|100.00|123.00|23.00";
    // A payment of 50 against gross 0 leaves all parts at zero.
    QTest::newRow("advance of gross 0") << 19 << false << 0 << "0" << "0" << 1 << "1" << "0" << true << 0 << ""
                                        << "50" << none << none;
    // The same payment on kind 0 fills no part columns, unlike the kind 19 row above.
    QTest::newRow("VAT invoice with a partial payment") << 0 << false << 0 << "246.00" << "0" << 1 << "1" << "0"
                                                        << true << 0 << "" << "123"
                                                        << "200.00|246.00|46.00|200.00|246.00|46.00" << none;
    // No lines: zero totals, and the stored line count checked below is 0.
    QTest::newRow("no lines") << 0 << false << 0 << "10.00" << "0" << 0 << "1" << "0" << true << 0 << "" << "0"
                              << none << none;
    // Net 10.00 and gross 12.30; 4 for 100 units is 0.04 each, so 0.40 net, 12.30 × 0.04 = 0.492
    // rounding to 0.49 gross, and 0.09 VAT converted.
    QTest::newRow("100 JPY = 4 PLN") << 0 << true << 0 << "10.00" << "0" << 1 << "1" << "0" << true << 100 << "4"
                                     << "0" << "10.00|12.30|2.30|0.40|0.49|0.09" << none;
}

void TestDocumentSave::amounts()
{
    QFETCH(int, kind);
    QFETCH(bool, fromNetto);
    QFETCH(int, summaryCount);
    QFETCH(QString, price);
    QFETCH(QString, profit);
    QFETCH(int, lines);
    QFETCH(QString, amount);
    QFETCH(QString, reduct);
    QFETCH(bool, percent);
    QFETCH(int, ratingUnits);
    QFETCH(QString, ratingValue);
    QFETCH(QString, paid);
    QFETCH(QString, totals);
    QFETCH(QString, parts);

    // Maps the row onto the state: a gross basis for gross prices, an amount discount when the
    // reduction is not a percent, and the paid text as the user typed it.
    MDocumentSaveState state = document(kind);
    state.grossBase = !fromNetto;
    state.summaryCount = summaryCount;
    state.amountDiscount = !percent;
    state.bruttoPart = paid;
    // Only rows in a foreign currency get currency 2 and a working rate; the others save without a
    // rate.
    if (ratingUnits > 0) {
        state.idCurrency = 2;
        state.ratingKey = rating(ratingUnits, ratingValue);
    }
    // Each line gets its own product insert, so three lines mean three working products at the
    // same price.
    for (int i = 0; i < lines; ++i)
        state.lines << line(product(fromNetto, price, 23, profit), amount, reduct, percent);

    const int id = save(state);
    QVERIFY(id > 0);
    QCOMPARE(money(totalColumns, id), totals);
    QCOMPARE(money(partColumns, id), parts);
    // One stored line per working line, so the row without lines expects 0.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_product_misc")), lines);

    // The data repair computes the very same figures from the stored rows.
    const QString lineRows = MTestDatabase::rows("SELECT * FROM invoice_product_misc ORDER BY id").join('\n');
    // Captured as saved, one summary row per VAT rate, to be compared after the recomputation.
    const QString summaryRows =
        MTestDatabase::rows("SELECT id_vat, netto_price, brutto_price, vat_price, netto_rating_price, "
                            "brutto_rating_price, vat_rating_price, netto_part_price, brutto_part_price, "
                            "vat_part_price FROM invoice_summary_vat ORDER BY id_vat")
            .join('\n');
    // A QSqlQuery built with a statement runs it at once, so recomputeAll works between begin and
    // commit on the default connection.
    QSqlQuery(QStringLiteral("begin"));
    QVERIFY(MRecompute::recomputeAll().ok());
    QSqlQuery(QStringLiteral("commit"));
    // Totals, parts, lines and summaries after recomputation must equal what the save wrote.
    QCOMPARE(money(totalColumns, id), totals);
    QCOMPARE(money(partColumns, id), parts);
    QCOMPARE(MTestDatabase::rows("SELECT * FROM invoice_product_misc ORDER BY id").join('\n'), lineRows);
    QCOMPARE(MTestDatabase::rows("SELECT id_vat, netto_price, brutto_price, vat_price, netto_rating_price, "
                                 "brutto_rating_price, vat_rating_price, netto_part_price, brutto_part_price, "
                                 "vat_part_price FROM invoice_summary_vat ORDER BY id_vat")
                 .join('\n'),
             summaryRows);
}

void TestDocumentSave::snapshots_data()
{
    QTest::addColumn<QString>("change"); // what differs at the second save
    QTest::addColumn<bool>("resave");    // the second save rewrites the first document
    QTest::addColumn<QString>("added");  // new rows per snapshot table

    // Saving the unchanged state over the first document adds no copy: each one is found again.
    QTest::newRow("unchanged re-save") << "" << true << "0 0 0 0 0 0";
    // A second document with the same working data refers to the first document's copies.
    QTest::newRow("second document, same data") << "" << false << "0 0 0 0 0 0";
    // A new phone makes a new buyer copy only; the address did not change, so its copy is shared.
    QTest::newRow("changed phone") << "UPDATE __invoice_buyer SET phone = '999'" << false << "0 1 0 0 0 0";
    // A new city makes a new address copy and, since the buyer copy refers to it, a new buyer copy
    // as well.
    QTest::newRow("changed address city") << "UPDATE __invoice_buyer_address SET city = 'Gdańsk'" << false
                                          << "0 1 1 0 0 0";
    QTest::newRow("changed street") << "UPDATE __invoice_seller SET street = 'Leśna 9'" << false << "1 0 0 0 0 0";
    // Rewriting the same document after a seller change still adds one seller copy.
    QTest::newRow("changed office code") << "UPDATE __invoice_seller SET financial_office_code = '1471'" << true
                                         << "1 0 0 0 0 0";
    // A new product price adds one product copy when the first document is rewritten.
    QTest::newRow("changed product price") << "UPDATE __invoice_product SET netto_price = '11.00'" << true
                                           << "0 0 0 0 0 1";
    // A new rate value adds one rate copy when the first document is rewritten.
    QTest::newRow("changed rating") << "UPDATE __invoice_currency_rating SET currency_value = '4.30'" << true
                                    << "0 0 0 1 0 0";
}

void TestDocumentSave::snapshots()
{
    QFETCH(QString, change);
    QFETCH(bool, resave);
    QFETCH(QString, added);

    // One of each: seller, buyer with an address, a rate of 4.25 per unit in currency 2, and one
    // line of a net 10.00 product.
    MDocumentSaveState state = document();
    state.sellerKey = seller();
    state.buyerKey = buyer();
    state.idCurrency = 2;
    state.ratingKey = rating(1, "4.25");
    state.lines << line(product(true, "10.00", 23), "2");
    const int first = save(state);
    QVERIFY(first > 0);
    // Both closing texts are empty: they share one row.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id_end_text = id_end_text2 AND id_end_text > 0 FROM invoice"))
                 .toInt(),
             1);
    // Copy counts after the first save; the change then alters a working row before the second
    // save.
    const QString before = snapshotCounts();

    if (!change.isEmpty())
        QVERIFY(MTestDatabase::exec(change));
    // For resave rows the second save targets the first document, so its key must come back
    // unchanged.
    if (resave)
        state.idInvoice = first;
    const int second = save(state);
    QVERIFY(second > 0);
    QCOMPARE(second == first, resave);

    // Growth per copy table, in snapshotTables order, to be compared with the row's added text.
    QStringList grown;
    const QStringList was = before.split(QLatin1Char(' '));
    const QStringList now = snapshotCounts().split(QLatin1Char(' '));
    for (int i = 0; i < was.size(); ++i)
        grown << QString::number(now.at(i).toInt() - was.at(i).toInt());
    QCOMPARE(grown.join(QLatin1Char(' ')), added);
    // A re-save rewrites the document and its one line in place; otherwise a second document and a
    // second line are added.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), resave ? 1 : 2);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_product_misc")), resave ? 1 : 2);

    // The document refers to snapshots carrying the values of its copies.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT s.street || '/' || s.financial_office_code || '/' || b.phone || '/' || a.city || '/' || "
                 "printf('%.2f', r.currency_value) || '/' || printf('%.2f', p.netto_price) FROM invoice i "
                 "JOIN invoice_seller s ON s.id = i.id_seller JOIN invoice_buyer b ON b.id = i.id_buyer "
                 "JOIN invoice_buyer_address a ON a.id = b.id_address_contact "
                 "JOIN invoice_currency_rating r ON r.id = i.id_currency_rating "
                 "JOIN invoice_product_misc pm ON pm.id_invoice = i.id JOIN invoice_product p ON p.id = pm.id_product "
                 "WHERE i.id = %1")
                                     .arg(second)),
             MTestDatabase::rows(QStringLiteral(
                 "SELECT s.street || '/' || s.financial_office_code || '/' || b.phone || '/' || a.city || '/' || "
                 "printf('%.2f', r.currency_value) || '/' || printf('%.2f', p.netto_price) FROM __invoice_seller s, "
                 "__invoice_buyer b, __invoice_buyer_address a, __invoice_currency_rating r, __invoice_product p")));
}

// A product whose stored gross does not follow from its net, as imported
// data and older versions have them: its snapshot keeps the values it was
// fingerprinted with, so that a re-save finds it again, and a document
// sharing it leaves the older one as it was.
void TestDocumentSave::sharedSnapshotStaysAsFingerprinted()
{
    // The fingerprint columns MInvoiceCopies uses for product copies; the lambda rebuilds a stored
    // copy's hash from its row so the stored id_md5 can be checked against it.
    const QString snapshotColumns = MInvoiceCopies::md5Columns(QStringLiteral("invoice_product")).join(", ");
    // Reads the copy row by id and hashes its values in column order; with no such row it hashes
    // an empty list.
    const auto fingerprintOf = [&snapshotColumns](const QString& id) {
        QSqlQuery row(QStringLiteral("SELECT ") + snapshotColumns + QStringLiteral(" FROM invoice_product WHERE id = ")
                      + id);
        QVariantList values;
        if (row.next()) {
            for (int i = 0; i < row.record().count(); ++i)
                values << row.value(i);
        }
        return MInvoiceCopies::md5(values);
    };
    MDocumentSaveState state = document();
    state.sellerKey = seller();
    state.buyerKey = buyer();
    // Gross 99.99 does not follow from net 10.00 at 23 %, the case the comment above describes;
    // the inner insert's key becomes the line's id_product.
    state.lines << insert(QStringLiteral("INSERT INTO __invoice_product_misc (id, id_product, amount, reduct, "
                                         "reduct_percent) VALUES (0, %1, '2', '0', 1)")
                              .arg(insert(QStringLiteral(
                                  "INSERT INTO __invoice_product (id, name, netto_price, brutto_price, vat, vat_text, "
                                  "count_from_netto, profit_brutto, time_create, time_modify) VALUES (7, 'Towar', "
                                  "'10.00', '99.99', 23, '23%', 1, '0', '', '')"))));
    const int first = save(state);
    QVERIFY(first > 0);
    // Key of the product copy the first document's line refers to.
    const QString snapshot = MTestDatabase::value(QStringLiteral("SELECT id_product FROM invoice_product_misc")).toString();
    const QString stored = MTestDatabase::value(QStringLiteral("SELECT printf('%.2f|%.2f', netto_price, brutto_price) "
                                                               "FROM invoice_product")).toString();
    // The copy keeps 99.99, yet the totals come from net and rate: 2 × 10.00 = 20.00 net, 24.60
    // gross and 4.60 VAT.
    const QString firstAmounts = money(totalColumns, first);
    QCOMPARE(stored, QStringLiteral("10.00|99.99"));
    QCOMPARE(firstAmounts, QStringLiteral("20.00|24.60|4.60|20.00|24.60|4.60"));
    // The stored fingerprint equals the hash of the stored values, 99.99 included.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id_md5 FROM invoice_product")).toString(),
             fingerprintOf(snapshot));

    // The first document is re-saved, then the same state is saved as a new document with
    // idInvoice back to 0; both saves must find the existing copy.
    state.idInvoice = first;
    QCOMPARE(save(state), first);
    state.idInvoice = 0;
    const int second = save(state);
    QVERIFY(second > first);

    // Still one product copy, referred to by every stored line, with its values and fingerprint
    // unchanged and both documents totalled alike.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_product")), 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT DISTINCT id_product FROM invoice_product_misc")),
             QStringList{snapshot});
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT printf('%.2f|%.2f', netto_price, brutto_price) "
                                                 "FROM invoice_product")).toString(),
             stored);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id_md5 FROM invoice_product")).toString(),
             fingerprintOf(snapshot));
    QCOMPARE(money(totalColumns, first), firstAmounts);
    QCOMPARE(money(totalColumns, second), firstAmounts);
}

// A save in a large database costs what it costs in a small one: no
// statement of the save or of its recomputation steps through the rows of
// the other documents.
void TestDocumentSave::saveReachesOnlyItsDocumentsRows()
{
    // 400 other documents mean 400 rates, products and summaries and 2000 lines, well above the
    // scan limit set below.
    const int others = 400;
    // A recursive CTE numbers 1 to 400; each other document is kind 19 with a paid part of 10 and
    // a rate key equal to its own id.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO invoice (id, invoice_kind, invoice_index, id_currency_rating, brutto_part, date_put, date_sell, "
        "date_pay, time_create, time_modify) SELECT i, 19, i, i, 10, '2024-01-02', '2024-01-02', '2024-01-02', '', '' "
        "FROM n").arg(others)));
    // One rate per other document, keyed by that document's id.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice_currency_rating (id, currency_value, currency_amount_from, rating_date, time_create, "
        "time_modify) SELECT id, 4, 1, '2024-01-01', '', '' FROM invoice")));
    // One product copy per other document, its net price equal to its id.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice_product (id, netto_price, vat, vat_text, count_from_netto, time_create, time_modify) "
        "SELECT id, id, 23, '23%', 1, '', '' FROM invoice")));
    // Five lines per other document, amounts 1 to 5, from the cross join of the documents with k.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 5) "
        "INSERT INTO invoice_product_misc (id_invoice, id_product, amount, reduct, reduct_percent) "
        "SELECT i.id, i.id, k.j, 0, 1 FROM invoice i, k")));
    // One summary row per other document.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice_summary_vat (id_invoice, id_vat, netto_price) SELECT id, 24, 1 FROM invoice")));
    // The other documents' buyer keys, as the start writes them.
    QCOMPARE(MBuyerOrderKeys::fill(), QString());

    // An advance with eight lines whose products alternate between net and gross basis at prices
    // 10.00 to 17.00.
    MDocumentSaveState state = document(19);
    state.sellerKey = seller();
    state.buyerKey = buyer();
    state.idCurrency = 2;
    state.ratingKey = rating(1, "4.25");
    state.bruttoPart = QStringLiteral("10");
    for (int i = 0; i < 8; ++i)
        state.lines << line(product(i % 2 == 0, QStringLiteral("1%1.00").arg(i), 23), "2");
    // Every statement may read the document's own rows and the small
    // dictionaries (VAT rates, payment forms), nothing of the size of the others.
    const int limit = 150;
    int id = 0;
    {
        // This watcher lives only in the block, so it is gone before the re-save gets its own;
        // found() must be empty and is printed when it is not.
        MTestFullScans scans(limit);
        id = save(state);
        QVERIFY2(scans.found().isEmpty(), qPrintable(scans.found().join(QLatin1Char('\n'))));
    }
    // The new key comes after the 400 ids inserted above.
    QVERIFY(id > others);
    state.idInvoice = id;
    MTestFullScans scans(limit);
    QCOMPARE(save(state), id);
    QVERIFY2(scans.found().isEmpty(), qPrintable(scans.found().join(QLatin1Char('\n'))));
}

void TestDocumentSave::buyerKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("buyerKind");
    QTest::addColumn<int>("currency");
    QTest::addColumn<int>("storedKind");
    QTest::addColumn<bool>("secondBuyer");
    QTest::addColumn<bool>("storedRating");
    QTest::addColumn<int>("notice");

    // A single party stores kind 5 and no second buyer although buyer2Key is set, and with
    // currency 0 no rate.
    QTest::newRow("one party") << 0 << "Nabywca i Odbiorca" << 0 << 5 << false << false << 7;
    // Two parties keep the second buyer and, with currency 2, the rate.
    QTest::newRow("two parties") << 0 << "Nabywca + Odbiorca" << 2 << 2 << true << true << 7;
    // An empty kind text stores 1.
    QTest::newRow("empty kind") << 0 << "" << 2 << 1 << false << true << 7;
    // Text with quotes stores 1 just as an empty kind does, so it is looked up only as a whole
    // value.
    QTest::newRow("unknown kind quoted") << 0 << "x' OR num = '2" << 2 << 1 << false << true << 7;
    // Kinds 11 and 12 store kind 0 and keep the second buyer whatever buyerKind says; their notice
    // is 8 rather than 7.
    QTest::newRow("purchase RR") << 11 << "Nabywca" << 0 << 0 << true << false << 8;
    QTest::newRow("purchase RR correction") << 12 << "" << 0 << 0 << true << false << 8;
}

void TestDocumentSave::buyerKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, buyerKind);
    QFETCH(int, currency);
    QFETCH(int, storedKind);
    QFETCH(bool, secondBuyer);
    QFETCH(bool, storedRating);
    QFETCH(int, notice);

    MDocumentSaveState state = document(kind);
    state.buyerKind = buyerKind;
    // Two buyers told apart by phone; buyer() also gives each its own address.
    state.buyerKey = buyer("1");
    state.buyer2Key = buyer("2");
    state.idCurrency = currency;
    state.ratingKey = rating(1, "4.25");
    const MDocumentSave::Result result = MDocumentSave::save(state);
    QVERIFY2(result.ok(), qPrintable(result.errorText));
    QCOMPARE(result.notice, notice);
    // The first buyer copy always has phone 1; the second is read through a LEFT JOIN, so a
    // document without id_buyer2 reads empty.
    QCOMPARE(MTestDatabase::value("SELECT buyer_kind FROM invoice").toInt(), storedKind);
    QCOMPARE(MTestDatabase::value("SELECT b.phone FROM invoice i JOIN invoice_buyer b ON b.id = i.id_buyer").toString(),
             QStringLiteral("1"));
    QCOMPARE(MTestDatabase::value("SELECT IFNULL(b.phone, '') FROM invoice i LEFT JOIN invoice_buyer b "
                                  "ON b.id = i.id_buyer2").toString(),
             secondBuyer ? QStringLiteral("2") : QString());
    // invoice_buyer holds only the copies the document made: 2 with a second buyer, else 1.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_buyer")), secondBuyer ? 2 : 1);
    // A rate copy exists only when a currency is set; with currency 0 the working rate is not
    // stored.
    QCOMPARE(MTestDatabase::value("SELECT id_currency_rating > 0 FROM invoice").toBool(), storedRating);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_currency_rating")), storedRating ? 1 : 0);
}

// A buyer without a contact address reads as six empty values: it refers to
// a stored copy of the empty address, as imported documents may hold one,
// and to nothing else; no copy is made for it.
void TestDocumentSave::buyerWithoutAddress_data()
{
    // Address copies stored before the save: address|city|zipcode|province|country|name,
    // and a seventh field where the stored fingerprint is made of another text.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("referred"); // the one the buyer's copy refers to, from 1; 0 none

    QTest::newRow("none stored") << QStringList() << 0;
    // A filled address is not taken for an empty one.
    QTest::newRow("only an address with values") << QStringList{"Długa 2|Kraków|30-001|1|1|biuro"} << 0;
    // Province and country 0 differ from empty text, and the fingerprint is made of "00", so this
    // copy is not the empty address.
    QTest::newRow("empty texts, province and country 0") << QStringList{"|||0|0|"} << 0;
    // Six empty values with the fingerprint of their empty join: the copy the buyer refers to.
    QTest::newRow("empty address") << QStringList{"|||||"} << 1;
    // Of three stored copies only the third matches, so the third key is referred.
    QTest::newRow("empty address after others")
        << QStringList{"Długa 2|Kraków|30-001|1|1|biuro", "|||0|0|", "|||||"} << 3;
    // The fingerprint text is empty but a name is set: the values, not only the fingerprint, have
    // to match.
    QTest::newRow("a name under the empty fingerprint") << QStringList{"|||||biuro|"} << 0;
}

void TestDocumentSave::buyerWithoutAddress()
{
    QFETCH(QStringList, stored);
    QFETCH(int, referred);

    // Keys of the stored copies in row order; referred counts from 1 into this list.
    QVector<int> ids;
    for (const QString& row : qAsConst(stored)) {
        const QStringList values = row.split(QLatin1Char('|'));
        // The fingerprint text is the seventh field when given, else the six values joined with
        // nothing, so the filled row gives "Długa 2Kraków30-00111biuro".
        const QString fingerprinted = values.size() > 6 ? values.at(6) : values.mid(0, 6).join(QString());
        QSqlQuery query;
        query.prepare(QStringLiteral("INSERT INTO invoice_buyer_address (address, city, zipcode, id_province, "
                                     "id_country, name, id_md5) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < 6; ++i)
            query.addBindValue(values.at(i));
        // id_md5 is the hex MD5 of that text's UTF-8 bytes.
        query.addBindValue(QString::fromLatin1(
            QCryptographicHash::hash(fingerprinted.toUtf8(), QCryptographicHash::Md5).toHex()));
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        ids << query.lastInsertId().toInt();
    }
    MDocumentSaveState state = document();
    state.sellerKey = seller();
    // The buyer's contact address key is 0: no working address exists.
    state.buyerKey = insert(QStringLiteral("INSERT INTO __invoice_buyer (id, firm, id_address_contact, time_create, "
                                           "time_modify) VALUES (3, 'Klient', 0, '', '')"));
    const int first = save(state);
    QVERIFY(first > 0);
    const QString refers = QStringLiteral("SELECT b.id_address_contact FROM invoice i JOIN invoice_buyer b "
                                          "ON b.id = i.id_buyer WHERE i.id = %1");
    // The buyer copy refers to the matching stored copy or to 0, and no row adds an address copy.
    QCOMPARE(MTestDatabase::value(refers.arg(first)).toInt(), referred > 0 ? ids.at(referred - 1) : 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_buyer_address")), stored.size());

    // Saved again, the buyer's copy is found again.
    state.idInvoice = first;
    QCOMPARE(save(state), first);
    QCOMPARE(MTestDatabase::value(refers.arg(first)).toInt(), referred > 0 ? ids.at(referred - 1) : 0);
    // The buyer copy is reused, so there is still one.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_buyer")), 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_buyer_address")), stored.size());
}

void TestDocumentSave::payment_data()
{
    QTest::addColumn<QString>("payForm");
    QTest::addColumn<bool>("termInDays");
    QTest::addColumn<bool>("isPayed");
    QTest::addColumn<bool>("choosePayedDate");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("expected"); // date_pay|day_period|id_pay_form|brutto_part|date_payed

    // Put on 2024-01-30 plus 14 days gives 2024-02-13, with day_period 1.
    QTest::newRow("term of 14 days") << "przelew" << true << false << false << "0"
                                     << "2024-02-13 00:00:00|1|2|0|NULL";
    // For barter the term in days is ignored: the state's pay date stays and day_period is 0.
    QTest::newRow("barter ignores the term") << "barter" << true << false << false << "0"
                                             << "2024-03-01 00:00:00|0|3|0|NULL";
    QTest::newRow("no term in days") << "gotówka" << false << false << false << "0"
                                     << "2024-03-01 00:00:00|0|1|0|NULL";
    // An empty form stores id 0 but still applies the term.
    QTest::newRow("unknown form keeps the term") << "" << true << false << false << "0"
                                                 << "2024-02-13 00:00:00|1|0|0|NULL";
    // Read as SQL this text would pick barter and drop the term; it stores id 0 and applies the
    // term, as an unknown name does.
    QTest::newRow("quote in the form is a name") << "x' OR basic_form = 'barter" << true << false << false << "0"
                                                 << "2024-02-13 00:00:00|1|0|0|NULL";
    // A decimal comma and a decimal point both store 100.5.
    QTest::newRow("decimal comma") << "przelew" << false << false << false << "100,50"
                                   << "2024-03-01 00:00:00|0|2|100.5|NULL";
    QTest::newRow("decimal point") << "przelew" << false << false << false << "100.50"
                                   << "2024-03-01 00:00:00|0|2|100.5|NULL";
    // Text that is not a number stores 0.
    QTest::newRow("not a number") << "przelew" << false << false << false << "sto"
                                  << "2024-03-01 00:00:00|0|2|0|NULL";
    // is_payed alone leaves date_payed NULL; only with choosePayedDate is the state's 2024-02-02
    // stored.
    QTest::newRow("paid without a date") << "przelew" << false << true << false << "0"
                                         << "2024-03-01 00:00:00|0|2|0|NULL";
    QTest::newRow("paid with a date") << "przelew" << false << true << true << "0"
                                      << "2024-03-01 00:00:00|0|2|0|2024-02-02";
}

void TestDocumentSave::payment()
{
    QFETCH(QString, payForm);
    QFETCH(bool, termInDays);
    QFETCH(bool, isPayed);
    QFETCH(bool, choosePayedDate);
    QFETCH(QString, paid);
    QFETCH(QString, expected);

    MDocumentSaveState state = document();
    state.payForm = payForm;
    state.termInDays = termInDays;
    state.termDays = 14;
    state.isPayed = isPayed;
    state.choosePayedDate = choosePayedDate;
    state.datePayed = QDate(2024, 2, 2);
    state.bruttoPart = paid;
    const int id = save(state);
    QVERIFY(id > 0);
    // The expected text gets is_payed appended, 1 or 0 from the row.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT date_pay || '|' || day_period || '|' || id_pay_form || '|' || "
                                                 "brutto_part || '|' || IFNULL(date_payed, 'NULL') || '|' || is_payed "
                                                 "FROM invoice WHERE id = %1")
                                      .arg(id))
                 .toString(),
             expected + QLatin1Char('|') + QString::number(isPayed ? 1 : 0));
}

void TestDocumentSave::documentRow()
{
    // A kind 0 document with seller base 9, a contract, one join, a closing text, a pay form for
    // the part and a full-payment date.
    MDocumentSaveState state = document(0);
    state.sellerKey = seller();
    state.idSellerBase = 9;
    state.contractText = QStringLiteral("umowa 1");
    // 41 goes into the working join row; state.joins holds that row's key, not 41.
    state.joins << insert("INSERT INTO __invoice_join (id_invoice_join) VALUES (41)");
    state.endText = QStringLiteral("Dziękujemy");
    state.payFormPart = QStringLiteral("kartą");
    state.payedAllDate = true;
    state.datePayedAll = QDate(2024, 2, 5);
    const MDocumentSave::Result vat = MDocumentSave::save(state);
    QVERIFY2(vat.ok(), qPrintable(vat.errorText));
    // Pattern FV/[nr]/[rrrr] with number 5 and year 2024 gives FV/5/2024.
    QCOMPARE(vat.numberText, QStringLiteral("FV/5/2024"));

    // The same state saved as kind 19, with idInvoice still 0, makes a second document.
    state.kind = 19;
    const int advance = save(state);
    QVERIFY(advance > 0);

    // Ordered by id: the kind 0 row stores neither the contract text nor the join, the kind 19 row
    // stores both, and both share the closing text, pay form part 5 and full-payment date.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT i.invoice_index_string, i.invoice_index, i.id_invoice_index_format, i.id_seller_base, "
                 "i.contract_text, "
                 "IFNULL((SELECT group_concat(id_invoice_join) FROM invoice_join WHERE id_invoice = i.id), ''), "
                 "t.content, i.id_pay_form_part, i.date_payed_all, i.date_put, i.date_sell "
                 "FROM invoice i JOIN invoice_end_text t ON t.id = i.id_end_text ORDER BY i.id")),
             (QStringList{"FV/5/2024|5|2|9|||Dziękujemy|5|2024-02-05|2024-01-30 00:00:00|2024-01-29 00:00:00",
                          "FV/5/2024|5|2|9|umowa 1|41|Dziękujemy|5|2024-02-05|2024-01-30 00:00:00|"
                          "2024-01-29 00:00:00"}));
}

void TestDocumentSave::failureLeavesEverything_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("mend");
    QTest::addColumn<bool>("existing");

    // A trigger aborts the summary insert of a new document.
    QTest::newRow("summary refused") << "CREATE TRIGGER refuse BEFORE INSERT ON invoice_summary_vat "
                                        "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"
                                     << "DROP TRIGGER refuse" << false;
    // The same refusal, met while an existing document is rewritten.
    QTest::newRow("summary refused at a re-save") << "CREATE TRIGGER refuse BEFORE INSERT ON invoice_summary_vat "
                                                     "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"
                                                  << "DROP TRIGGER refuse" << true;
    // The abort comes at the correction reason row.
    QTest::newRow("reason refused") << "CREATE TRIGGER refuse BEFORE INSERT ON invoice_correct_misc "
                                       "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"
                                    << "DROP TRIGGER refuse" << false;
    // Moves the last working product to __id 900 so the second line's product no longer resolves;
    // the mend moves it back to the largest id_product any working line uses.
    QTest::newRow("product copy gone") << "UPDATE __invoice_product SET __id = 900 WHERE __id = (SELECT MAX(__id) "
                                          "FROM __invoice_product)"
                                       << "UPDATE __invoice_product SET __id = (SELECT MAX(id_product) FROM "
                                          "__invoice_product_misc) WHERE __id = 900"
                                       << false;
    // Moves the saved document to id 77 so the re-save of id 1 finds nothing; the mend puts it
    // back.
    QTest::newRow("document deleted meanwhile") << "UPDATE invoice SET id = 77" << "UPDATE invoice SET id = 1"
                                                << true;
}

void TestDocumentSave::failureLeavesEverything()
{
    QFETCH(QString, fault);
    QFETCH(QString, mend);
    QFETCH(bool, existing);

    // A kind 2 correction with a reason and two lines at 23 % and 8 %.
    MDocumentSaveState state = document(2);
    state.correction = true;
    state.correctReason = QStringLiteral("zła cena");
    state.sellerKey = seller();
    state.buyerKey = buyer();
    state.lines << line(product(true, "10.00", 23), "2") << line(product(false, "5.00", 8), "1");
    // For existing rows the document is saved first as id 1 and the working amounts then raised to
    // 3, so the failed save would have changed stored values.
    if (existing) {
        state.idInvoice = save(state);
        QCOMPARE(state.idInvoice, 1);
        QVERIFY(MTestDatabase::exec("UPDATE __invoice_product_misc SET amount = 3"));
    }
    QVERIFY(MTestDatabase::exec(fault));
    // Full dump taken after the fault is planted and before the failing save.
    const QString before = everything();

    const MDocumentSave::Result failed = MDocumentSave::save(state);
    QVERIFY(!failed.ok());
    // The error text opens with the not-saved sentence.
    QVERIFY(failed.errorText.startsWith(QStringLiteral("Dokument nie został zapisany")));
    // Nothing changed, working tables included.
    QCOMPARE(everything(), before);

    QVERIFY(MTestDatabase::exec(mend));
    // After the mend the same state saves as id 1, with one document, one reason row and one
    // summary per VAT rate.
    const int id = save(state);
    QCOMPARE(id, 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_correct_misc")), 1);
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice_summary_vat")), 2);
    // Gross is 2 × 12.30 + 5.00 = 29.60; with amounts 3 it is 3 × 12.30 + 3 × 5.00 = 51.90.
    QCOMPARE(money(QStringLiteral("global_brutto"), id), existing ? QStringLiteral("51.90") : QStringLiteral("29.60"));
}

void TestDocumentSave::failureTellsTheDatabaseReason_data()
{
    QTest::addColumn<QString>("refusingTable"); // empty: the disk runs full
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("reason");  // in Polish, in the box's text
    QTest::addColumn<QString>("details"); // SQLite's own, in the box's details

    // A refusal of a trigger has no sentence of its own: its code is told.
    const QString refused = QStringLiteral("błąd bazy danych (kod 19)");
    // A trigger on each copy table in turn: the error names that step, gives the refusal's code as
    // the reason, and carries the trigger's message as the details.
    QTest::newRow("closing text copy refused") << "invoice_end_text" << "Nie można zapisać tekstu końcowego."
                                               << refused << "odmowa zapisu";
    QTest::newRow("seller copy refused") << "invoice_seller" << "Nie można zapisać danych sprzedawcy."
                                         << refused << "odmowa zapisu";
    QTest::newRow("buyer copy refused") << "invoice_buyer" << "Nie można zapisać danych nabywcy." << refused
                                        << "odmowa zapisu";
    QTest::newRow("contact address copy refused") << "invoice_buyer_address"
                                                  << "Nie można zapisać adresu kontaktowego nabywcy." << refused
                                                  << "odmowa zapisu";
    QTest::newRow("product copy refused") << "invoice_product"
                                          << "Nie można zapisać towaru/usługi pozycji dokumentu." << refused
                                          << "odmowa zapisu";
    // The disk fails whichever part comes first: the save names the document
    // and the cause, in Polish, with SQLite's own words apart.
    QTest::newRow("full disk") << "" << "Nie można zapisać dokumentu." << "brak miejsca na dysku"
                               << "database or disk is full";
}

void TestDocumentSave::failureTellsTheDatabaseReason()
{
    QFETCH(QString, refusingTable);
    QFETCH(QString, step);
    QFETCH(QString, reason);
    QFETCH(QString, details);

    // Set only for the full-disk row; destroying it releases the small file system.
    std::unique_ptr<MTestFullDisk> disk;
    // The file system is let go only once the database on it is closed.
    const auto closeFirst = qScopeGuard([&disk] {
        if (disk)
            MTestDatabase::close();
    });
    if (refusingTable.isEmpty()) {
        // The database is rebuilt inside the mount so its writes fail once the disk is full.
        disk = std::make_unique<MTestFullDisk>(m_dir.filePath(QStringLiteral("pelny")), 4096);
        if (!disk->isMounted())
            QSKIP("this machine does not let the test mount a small file system");
        // Closes the database init built in the temporary directory before building another on the
        // mount.
        MTestDatabase::close();
        QVERIFY(MTestDatabase::build(m_dir.filePath(QStringLiteral("pelny/Invoice.db3"))));
    } else {
        QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 "
                                                   "BEGIN SELECT RAISE(ABORT, 'odmowa zapisu'); END")
                                        .arg(refusingTable)));
    }
    MDocumentSaveState state = document(2);
    state.sellerKey = seller();
    state.buyerKey = buyer();
    state.endText = QStringLiteral("Dziękujemy");
    state.lines << line(product(true, "10.00", 23), "2");
    // Filled only after the working rows exist, so composing succeeds and the save is the first to
    // meet a full disk.
    if (disk)
        disk->fill();

    const MDocumentSave::Result failed = MDocumentSave::save(state);
    QVERIFY(!failed.ok());
    QString told;
    // withoutDetails returns the text without SQLite's details and hands those back through told.
    const QString text = MSqlErrorText::withoutDetails(failed.errorText, &told);
    // The text ends with the step, a blank line and the reason.
    QVERIFY2(text.endsWith(step + QStringLiteral("\n\n") + reason), qPrintable(failed.errorText));
    QCOMPARE(told, details);
    // No raw driver message appears in the text.
    QVERIFY2(!failed.errorText.contains(QStringLiteral("Unable to fetch row")), qPrintable(failed.errorText));
}

void TestDocumentSave::incompleteWorkingStateIsRefused_data()
{
    QTest::addColumn<QString>("loadError");
    QTest::addColumn<bool>("joinGone");
    QTest::addColumn<QString>("told");
    // A recorded load error is repeated after a fixed sentence.
    QTest::newRow("a document that did not load whole")
        << "Nie można skopiować pozycji dokumentu: brak miejsca na dysku" << false
        << "Dokument nie został w całości wczytany do edycji.\n\nNie można skopiować pozycji dokumentu: brak "
           "miejsca na dysku";
    // A second join key, one past the working join row just written, points at no row.
    QTest::newRow("a joined document whose working row is gone") << "" << true
                                                                  << "Nie można odczytać dokumentów powiązanych.";
}

void TestDocumentSave::incompleteWorkingStateIsRefused()
{
    QFETCH(QString, loadError);
    QFETCH(bool, joinGone);
    QFETCH(QString, told);

    // An advance to join to; the kind 23 document refers to it through a working join row.
    const int advance = save(document(19));
    QVERIFY(advance > 0);
    MDocumentSaveState state = document(23);
    state.sellerKey = seller();
    state.buyerKey = buyer();
    state.lines << line(product(true, "10.00", 23), "2");
    state.joins << insert(QStringLiteral("INSERT INTO __invoice_join (id_invoice_join) VALUES (%1)").arg(advance));
    // Adds the key after the one insert just returned, which has no working row behind it.
    if (joinGone)
        state.joins << state.joins.first() + 1;
    // A non-empty load error must make the save refuse.
    state.loadError = loadError;
    const QString before = everything();

    const MDocumentSave::Result refused = MDocumentSave::save(state);
    QVERIFY(!refused.ok());
    // The refusal opens with the database-unchanged sentence and ends with the row's text; the
    // dump then shows no table changed.
    QVERIFY2(refused.errorText.startsWith(QStringLiteral("Dokument nie został zapisany; baza danych pozostała bez "
                                                         "zmian.\n")),
             qPrintable(refused.errorText));
    QVERIFY2(refused.errorText.endsWith(told), qPrintable(refused.errorText));
    QCOMPARE(everything(), before);
}

void TestDocumentSave::correctionReason()
{
    // A correction without lines; its reason is written, then replaced on the re-save.
    MDocumentSaveState state = document(2);
    state.correction = true;
    state.correctReason = QStringLiteral("zła ilość");
    state.idInvoice = save(state);
    QVERIFY(state.idInvoice > 0);
    state.correctReason = QStringLiteral("zła cena");
    QCOMPARE(save(state), state.idInvoice);

    // A plain kind 0 document adds no reason row.
    MDocumentSaveState plain = document(0);
    QVERIFY(save(plain) > 0);
    // One reason row only, holding the second text under the correction's id.
    QCOMPARE(MTestDatabase::rows("SELECT id_invoice || ':' || correct_reason FROM invoice_correct_misc"),
             QStringList{QString::number(state.idInvoice) + QStringLiteral(":zła cena")});
}

INVOICE_TEST_MAIN(TestDocumentSave)
#include "tst_documentsave.moc"
