/*
 * Checks with Qt Test that MRecompute rewrites, to the cent, the money of invoice lines, VAT
 * summary rows, document totals and advance parts, and leaves alone what it must not touch. init()
 * builds a fresh database for every test function and data row, and cleanup() closes it. The
 * static helpers insert documents, product snapshots, lines and currency ratings, with prices
 * given as text. Each test runs recomputeAll() or MRecompute::recomputeDocument() between begin
 * and commit, then reads values back through money(), which prints columns with two decimals
 * joined by '|', so one expected string checks a whole row. The last test compares both paths
 * column by column, storage class included.
 */
#include "MTestDatabase.h"
#include "MTestDataEnvironment.h"
#include "data/documents/MRecompute.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The amounts of documents recomputed from their stored inputs, to the cent,
// on documents written into a database made by the schema script. Money is
// given as text ("10.00") the way imported files carry it, so that whole
// amounts are stored as integers, as they are in real databases.
class TestRecompute : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineValues_data();
    void lineValues();
    void linesOutsideTheRulesAreLeftAlone();
    void summaryMethods_data();
    void summaryMethods();
    void summaryRowPerRate();
    void rateNamedTwiceCountsOnce();
    void documentWithoutLinesKeepsItsTotals();
    void advanceParts_data();
    void advanceParts();
    void advancePartsInPln_data();
    void advancePartsInPln();
    void productPricesFollowTheirBasis();
    void oneDocumentLeavesTheOthers();
    void passesTakeEveryDocumentOnce_data();
    void passesTakeEveryDocumentOnce();
    void wholeDatabaseAsDocumentByDocument_data();
    void wholeDatabaseAsDocumentByDocument();

private:
    // Inserts an invoice row and returns its id. rating is the id of a rating snapshot, with 0
    // meaning none. bruttoPart goes to brutto_part, the gross amount the advance tests treat as
    // paid.
    static qint64 document(int kind, int summaryCount = 0, qint64 rating = 0, const QString& bruttoPart = "0");
    // Inserts a product snapshot into invoice_product. fromNetto picks which of netto and brutto
    // is the basis, vat is the rate in per cent, and profit goes to profit_brutto, the margin from
    // which the margin rows take their VAT.
    static qint64 product(bool fromNetto, const QString& netto, const QString& brutto, int vat,
                          const QString& profit = "0");
    // reduct is a per-cent discount when percent is true and an amount off the unit price
    // otherwise. The lineValues rows show both: 5 per cent off and 0.50 off each turn 3 x 10.00
    // into 28.50.
    static qint64 line(qint64 document, qint64 product, const QString& amount, const QString& reduct = "0",
                       bool percent = true);
    // Inserts a currency rating in which currency_value PLN buys amountFrom units, e.g. (100, "4")
    // for 100 JPY = 4 PLN.
    static qint64 rating(int amountFrom, const QString& value);

    // Lives as long as the test object, so the database file of every function and data row stays
    // in this one directory until the run ends.
    QTemporaryDir m_dir;
};

namespace {

// Builds a query that prints each listed column with two decimals and joins the results with '|'.
// For example, money("a, b", "t") gives SELECT printf('%.2f', a) || '|' || printf('%.2f', b) FROM
// t. An integer 10 and a real 10.0 both read 10.00 here, so storage class is checked only where
// quote() is used instead.
QString money(const QString& columns, const QString& from)
{
    QStringList parts;
    // Splitting on the comma and trimming lets the column lists be written with ", " between
    // names.
    for (const QString& column : columns.split(QLatin1Char(',')))
        parts << QStringLiteral("printf('%.2f', ") + column.trimmed() + QLatin1Char(')');
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || '|' || ")) + QStringLiteral(" FROM ") + from;
}

// The order matches the expected strings, net|gross|VAT|net rating|gross rating|VAT rating.
// invoice_summary_vat has the same column names, so one list reads both lines and summary rows.
const QString lineColumns = QStringLiteral(
    "netto_price, brutto_price, vat_price, netto_rating_price, brutto_rating_price, vat_rating_price");
// Same order as lineColumns, which lets lineValues compare a document's totals against the very
// string it expects of its single line.
const QString totalColumns = QStringLiteral(
    "global_netto, global_brutto, global_vat, global_netto_rating, global_brutto_rating, global_vat_rating");
// The advance parts of a summary row: six values in the order of lineColumns.
const QString partColumns = QStringLiteral(
    "netto_part_price, brutto_part_price, vat_part_price, netto_part_rating_price, brutto_part_rating_price, "
    "vat_part_rating_price");
// The advance part totals of a document. advanceParts also splits this list on ", " to build an
// UPDATE, so its separators must stay exactly ", ".
const QString partTotalColumns = QStringLiteral(
    "global_netto_part, global_brutto_part, global_vat_part, global_netto_part_rating, global_brutto_part_rating, "
    "global_vat_part_rating");

// Runs the whole recomputation in one transaction. It returns an empty string on success and the
// first error otherwise, so QCOMPARE(recomputeAll(), QString()) shows the error text when it
// fails.
QString recomputeAll()
{
    // A QSqlQuery built from a non-empty string executes it at once; the temporary exists only for
    // that effect.
    QSqlQuery("begin");
    const MRecompute::Result result = MRecompute::recomputeAll();
    QSqlQuery("commit");
    return result.ok() ? QString() : result.firstError;
}

} // namespace

// Builds a fresh database file named "<function>-<tag>.db3" in m_dir, so no data row inherits rows
// that another one left. QVERIFY stops the test if the build fails.
void TestRecompute::init()
{
    QVERIFY(MTestDatabase::build(m_dir.filePath(QStringLiteral("%1-%2.db3")
                                                 .arg(QTest::currentTestFunction())
                                                 .arg(QString::fromLatin1(QTest::currentDataTag())))));
}

// Closes the database after every test function and data row, before init() builds the next file.
void TestRecompute::cleanup()
{
    MTestDatabase::close();
}

// global_netto and global_brutto start at 999, so a test can tell rewritten totals from kept ones;
// documentWithoutLinesKeepsItsTotals still reads 999.00 as gross.
qint64 TestRecompute::document(int kind, int summaryCount, qint64 rating, const QString& bruttoPart)
{
    return MTestDatabase::insert(QStringLiteral("invoice"), {{"invoice_kind", kind},
                                                          {"summary_count", summaryCount},
                                                          {"id_currency_rating", rating},
                                                          {"brutto_part", bruttoPart},
                                                          {"global_netto", "999"},
                                                          {"global_brutto", "999"}});
}

qint64 TestRecompute::product(bool fromNetto, const QString& netto, const QString& brutto, int vat,
                              const QString& profit)
{
    // vat_text is the rate name, e.g. "23%", in the form rateNamedTwiceCountsOnce looks up in
    // table vat. summaryRowPerRate overwrites it to reach a rate that has no row there.
    return MTestDatabase::insert(QStringLiteral("invoice_product"),
                              {{"name", "towar"},
                               {"count_from_netto", fromNetto ? 1 : 0},
                               {"netto_price", netto},
                               {"brutto_price", brutto},
                               {"vat", vat},
                               {"vat_text", QString(QString::number(vat) + QLatin1Char('%'))},
                               {"profit_brutto", profit}});
}

qint64 TestRecompute::line(qint64 document, qint64 product, const QString& amount, const QString& reduct,
                           bool percent)
{
    // No price columns are written, so every value the tests read back for a computed line comes
    // from the recomputation.
    return MTestDatabase::insert(QStringLiteral("invoice_product_misc"), {{"id_invoice", document},
                                                                       {"id_product", product},
                                                                       {"amount", amount},
                                                                       {"reduct", reduct},
                                                                       {"reduct_percent", percent ? 1 : 0}});
}

qint64 TestRecompute::rating(int amountFrom, const QString& value)
{
    return MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                              {{"currency_amount_from", amountFrom}, {"currency_value", value}});
}

// Worked cases at 23 %. Gross 123.00 x 2 = 246.00, 10 % off is 221.40, and the net is 221.40 /
// 1.23 = 180.00. With 3.00 off the unit price, 120.00 x 2 = 240.00 and the net is 240 / 1.23 =
// 195.12. The margin rows take VAT from profit 23.00 x 2 = 46.00 before the discount: 46 x 23 /
// 123 = 8.60, so the net is 221.40 - 8.60 = 212.80.
void TestRecompute::lineValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromNetto");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("profit");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reduct");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<int>("ratingUnits"); // 0: no rating snapshot
    QTest::addColumn<QString>("ratingValue");
    QTest::addColumn<QString>("expected"); // net|gross|VAT|net rating|gross rating|VAT rating

    // 10.00 x 3 = 30.00, and 5 % off gives 28.50. VAT is 28.50 x 0.23 = 6.555 -> 6.56, and gross
    // is 28.50 + 6.56 = 35.06. Without a rating the rating columns repeat the PLN ones.
    QTest::newRow("net, per-cent discount") << 0 << true << "10.00" << "0" << "3" << "5" << true << 0 << ""
                                            << "28.50|35.06|6.56|28.50|35.06|6.56";
    QTest::newRow("net, amount discount") << 0 << true << "10.00" << "0" << "3" << "0.50" << false << 0 << ""
                                          << "28.50|35.06|6.56|28.50|35.06|6.56";
    QTest::newRow("gross, no discount") << 0 << false << "123.00" << "0" << "1" << "0" << true << 0 << ""
                                        << "100.00|123.00|23.00|100.00|123.00|23.00";
    QTest::newRow("gross, per-cent discount") << 0 << false << "123.00" << "0" << "2" << "10" << true << 0 << ""
                                              << "180.00|221.40|41.40|180.00|221.40|41.40";
    QTest::newRow("gross, amount discount") << 0 << false << "123.00" << "0" << "2" << "3" << false << 0 << ""
                                            << "195.12|240.00|44.88|195.12|240.00|44.88";
    QTest::newRow("margin: VAT from the undiscounted margin")
        << 27 << false << "123.00" << "23.00" << "2" << "10" << true << 0 << ""
        << "212.80|221.40|8.60|212.80|221.40|8.60";
    QTest::newRow("margin correction") << 28 << false << "123.00" << "23.00" << "2" << "0" << true << 0 << ""
                                       << "237.40|246.00|8.60|237.40|246.00|8.60";
    // Reverse charge stores the net as gross and no VAT. The gross-based correction row stores the
    // net of its price, 123.00 / 1.23 = 100.00, as both net and gross.
    QTest::newRow("reverse charge, net: no VAT") << 15 << true << "10.00" << "0" << "3" << "5" << true << 0 << ""
                                                 << "28.50|28.50|0.00|28.50|28.50|0.00";
    QTest::newRow("reverse-charge correction, gross: net of the price, no VAT")
        << 16 << false << "123.00" << "0" << "1" << "0" << true << 0 << "" << "100.00|100.00|0.00|100.00|100.00|0.00";
    // On a margin document a net-based line gets ordinary VAT whatever its profit: 100.00 becomes
    // 123.00.
    QTest::newRow("net line of a margin document has ordinary VAT")
        << 27 << true << "100.00" << "23.00" << "1" << "0" << true << 0 << ""
        << "100.00|123.00|23.00|100.00|123.00|23.00";
    // The rating values are the line values times 4 / 100: 10.00 -> 0.40 and 12.30 -> 0.49, with
    // VAT the difference, 0.09.
    QTest::newRow("100 JPY = 4 PLN on a whole 10.00 line") << 0 << true << "10.00" << "0" << "1" << "0" << true
                                                           << 100 << "4" << "10.00|12.30|2.30|0.40|0.49|0.09";
    // Gross-based: 120.00 x 0.04 = 4.80 gross in the rating, net 4.80 / 1.23 = 3.90, and VAT 0.90.
    QTest::newRow("whole rating, amount discount, gross line") << 0 << false << "123.00" << "0" << "1" << "3" << false
                                                               << 100 << "4" << "97.56|120.00|22.44|3.90|4.80|0.90";
    // 30.00 x 4.3123 = 129.37. The gross 159.13 is that rounded rating net times 1.23 (159.1251),
    // not 36.90 x 4.3123 = 159.12. VAT is 159.13 - 129.37 = 29.76.
    QTest::newRow("non-whole rating 4.3123") << 0 << true << "10.00" << "0" << "3" << "0" << true << 1 << "4.3123"
                                             << "30.00|36.90|6.90|129.37|159.13|29.76";
    // Gross 123.00 x 4.5 = 553.50, VAT 4.30 x 4.5 = 19.35, and the rest, 534.15, is net.
    QTest::newRow("margin in foreign currency") << 27 << false << "123.00" << "23.00" << "1" << "0" << true << 1
                                                << "4.5" << "118.70|123.00|4.30|534.15|553.50|19.35";
    // -1 makes lineValues store a rating of 0 units through qMax, which differs from 0 meaning no
    // rating at all. Such a rating yields zero rating values.
    QTest::newRow("rating of 0 units gives no rating values") << 0 << true << "10.00" << "0" << "1" << "0" << true
                                                              << -1 << "4" << "10.00|12.30|2.30|0.00|0.00|0.00";
}

void TestRecompute::lineValues()
{
    QFETCH(int, kind);
    QFETCH(bool, fromNetto);
    QFETCH(QString, price);
    QFETCH(QString, profit);
    QFETCH(QString, amount);
    QFETCH(QString, reduct);
    QFETCH(bool, percent);
    QFETCH(int, ratingUnits);
    QFETCH(QString, ratingValue);
    QFETCH(QString, expected);

    // ratingUnits 0 means no snapshot, stored as id 0; a negative count becomes a snapshot with 0
    // units.
    const qint64 idRating = ratingUnits == 0 ? 0 : rating(qMax(ratingUnits, 0), ratingValue);
    const qint64 idDocument = document(kind, 0, idRating);
    // The other price is stale on purpose: the basis price decides.
    const qint64 idProduct = fromNetto ? product(true, price, "1", 23, profit) : product(false, "1", price, 23, profit);
    // With a single line there is one summary row, and the totals equal the line.
    const qint64 idLine = line(idDocument, idProduct, amount, reduct, percent);

    QCOMPARE(recomputeAll(), QString());
    // Comparing against a one-element list also checks that exactly one row matches.
    QCOMPARE(MTestDatabase::rows(money(lineColumns, QStringLiteral("invoice_product_misc WHERE id = %1").arg(idLine))),
             QStringList{expected});
    // One line, one rate: the summary row and the totals repeat the line.
    QCOMPARE(MTestDatabase::rows(money(lineColumns, QStringLiteral("invoice_summary_vat WHERE id_invoice = %1")
                                                     .arg(idDocument))),
             QStringList{expected});
    QCOMPARE(MTestDatabase::rows(money(totalColumns, QStringLiteral("invoice WHERE id = %1").arg(idDocument))),
             QStringList{expected});
}

// Builds three lines the recomputation must not change. One has a reduct_percent that is neither
// of the two values line() writes. One points to a product snapshot that does not exist. The third
// is gross-based and points to a document that does not exist.
void TestRecompute::linesOutsideTheRulesAreLeftAlone()
{
    const qint64 idDocument = document(0);
    const qint64 net = product(true, "10", "0", 23);
    const qint64 gross = product(false, "0", "10", 23);
    const qint64 unknownDiscount = line(idDocument, net, "1");
    line(idDocument, 9999, "1"); // no product snapshot
    line(9999, gross, "1");      // gross-based, without its document
    QSqlQuery query;
    // 2 is neither 1, per cent, nor 0, amount.
    QVERIFY(query.exec(QStringLiteral("UPDATE invoice_product_misc SET reduct_percent = 2 WHERE id = %1")
                           .arg(unknownDiscount)));
    // There is no WHERE clause, so all three lines get the same stale values and one expected
    // string serves every row.
    QVERIFY(query.exec(QStringLiteral("UPDATE invoice_product_misc SET netto_price = 7.123, brutto_price = 8, "
                                      "vat_price = 1, netto_rating_price = 2, brutto_rating_price = 3, "
                                      "vat_rating_price = 4.005")));

    QCOMPARE(recomputeAll(), QString());
    // Kept, only rounded.
    const QString kept = QStringLiteral("7.12|8.00|1.00|2.00|3.00|4.01");
    // Three identical rows, each only rounded to the cent (7.123 -> 7.12, 4.005 -> 4.01), show
    // that none was recomputed.
    QCOMPARE(MTestDatabase::rows(money(lineColumns, QStringLiteral("invoice_product_misc ORDER BY id"))),
             (QStringList{kept, kept, kept}));
}

void TestRecompute::summaryMethods_data()
{
    QTest::addColumn<bool>("fromNetto");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("summaryCount");
    QTest::addColumn<QString>("expected"); // net|gross|VAT of the summary and of the document

    // Three net lines of 0.10 are 0.12 gross each; from the summed net 0.30 the gross is 0.37.
    QTest::newRow("net lines, sum of lines") << true << "0.10" << 0 << "0.30|0.36|0.06";
    // summaryCount 0 adds the rounded line values, while 1 computes the other value from the
    // summed basis. In both cases VAT is gross minus net: 0.36 - 0.30 against 0.37 - 0.30.
    QTest::newRow("net lines, from summed net") << true << "0.10" << 1 << "0.30|0.37|0.07";
    // Three gross lines of 1.00 are 0.81 net each; from the summed gross 3.00 the net is 2.44.
    QTest::newRow("gross lines, sum of lines") << false << "1.00" << 0 << "2.43|3.00|0.57";
    // The gross basis works the same way: 3.00 - 2.43 = 0.57 against 3.00 - 2.44 = 0.56.
    QTest::newRow("gross lines, from summed gross") << false << "1.00" << 1 << "2.44|3.00|0.56";
}

void TestRecompute::summaryMethods()
{
    QFETCH(bool, fromNetto);
    QFETCH(QString, price);
    QFETCH(int, summaryCount);
    QFETCH(QString, expected);

    // A rating of 1 = 2 is attached, but only the PLN columns are checked here.
    const qint64 idDocument = document(0, summaryCount, rating(1, "2"));
    // Three identical lines, each with a product snapshot of its own.
    for (int i = 0; i < 3; ++i)
        line(idDocument, fromNetto ? product(true, price, "0", 23) : product(false, "0", price, 23), "1");

    QCOMPARE(recomputeAll(), QString());
    // id_vat is printed along with the money columns. 24.00 is the id of the 23 % row in the built
    // database, the same id advanceParts selects.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("netto_price, brutto_price, vat_price, id_vat"),
                                    QStringLiteral("invoice_summary_vat WHERE id_invoice = %1").arg(idDocument))),
             QStringList{expected + QStringLiteral("|24.00")});
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("global_netto, global_brutto, global_vat"),
                                    QStringLiteral("invoice WHERE id = %1").arg(idDocument))),
             QStringList{expected});
}

// Three rates plus one name with no row in table vat. 100 + 2 x 50 = 200.00 at 23 % gives 246.00,
// 10.00 at 8 % gives 10.80, and 10.00 under id_vat 0 gives 10.50, still taxed by the snapshot's
// vat of 5. Totals are 220.00 / 267.30 / 47.30.
void TestRecompute::summaryRowPerRate()
{
    const qint64 idDocument = document(0);
    line(idDocument, product(true, "100", "0", 23), "1");
    line(idDocument, product(true, "50", "0", 23), "2");
    line(idDocument, product(true, "10", "0", 8), "1");
    const qint64 unknownRate = product(true, "10", "0", 5);
    QSqlQuery query;
    // After this, the snapshot's rate name matches no row of vat, while its vat stays 5.
    QVERIFY(query.exec(QStringLiteral("UPDATE invoice_product SET vat_text = 'no such rate' WHERE id = %1")
                           .arg(unknownRate)));
    line(idDocument, unknownRate, "1");
    // Summary rows of the previous computation are replaced, not added to.
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", idDocument}, {"netto_price", 5}});

    QCOMPARE(recomputeAll(), QString());
    // Ordering by id_vat puts the unknown rate (0) first, then 8 % and 23 %. Exactly three rows
    // also show that the stale row with net 5 is gone.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("id_vat, netto_price, brutto_price, vat_price"),
                                    QStringLiteral("invoice_summary_vat ORDER BY id_vat"))),
             (QStringList{"0.00|10.00|10.50|0.50", "9.00|10.00|10.80|0.80", "24.00|200.00|246.00|46.00"}));
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("global_netto, global_brutto, global_vat"),
                                    QStringLiteral("invoice"))),
             QStringList{"220.00|267.30|47.30"});
}

// A VAT rate whose name is stored twice: the first row takes the lines, and
// the lines are neither doubled nor refused.
void TestRecompute::rateNamedTwiceCountsOnce()
{
    const qint64 idDocument = document(0);
    line(idDocument, product(true, "100", "0", 23), "1");
    // Reads the lowest id named 23% before a second row of that name is added; the summary row
    // must carry this id.
    const QString first = MTestDatabase::value(QStringLiteral("SELECT min(id) FROM vat WHERE name = '23%'")).toString();
    QVERIFY(!first.isEmpty());
    // A second 23% row, with a higher id than the first.
    MTestDatabase::insert(QStringLiteral("vat"), {{"name", "23%"}, {"val", 23}});

    QCOMPARE(recomputeAll(), QString());
    // One row with the first id shows the line is summed once, not under both ids.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_vat || '|' || printf('%.2f|%.2f', netto_price, brutto_price) "
                                                "FROM invoice_summary_vat")),
             QStringList{first + QStringLiteral("|100.00|123.00")});
    // The line itself is computed as usual: 100.00 net, 123.00 gross.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("netto_price, brutto_price"), QStringLiteral("invoice_product_misc"))),
             QStringList{"100.00|123.00"});
}

void TestRecompute::documentWithoutLinesKeepsItsTotals()
{
    const qint64 empty = document(0);
    QSqlQuery query;
    // 12.345 is a total that no line explains. The document has no lines, so recomputation only
    // rounds it to 12.35, and gross keeps the 999 that document() wrote.
    QVERIFY(query.exec(QStringLiteral("UPDATE invoice SET global_netto = 12.345 WHERE id = %1").arg(empty)));

    QCOMPARE(recomputeAll(), QString());
    // Kept, only rounded.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("global_netto, global_brutto"),
                                    QStringLiteral("invoice WHERE id = %1").arg(empty))),
             QStringList{"12.35|999.00"});
    // A document without lines gets no summary row.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM invoice_summary_vat")).toInt(), 0);
}

void TestRecompute::advanceParts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("bruttoPart");
    QTest::addColumn<QString>("amount"); // of both lines
    QTest::addColumn<QString>("prices"); // gross prices of the 23% and the 8% line
    QTest::addColumn<QString>("parts");  // of the 23% summary row
    QTest::addColumn<QString>("partTotals");

    // 200.00 gross in all, 50.00 paid: a quarter of every gross summary value, in PLN and in the
    // rating (1 EUR = 2 PLN), each holding the VAT of its rate, gross * rate / (100 + rate), and
    // the rest net. With 80.40 and 119.60 the 23% row is 65.37 / 80.40 / 15.03
    // (130.73 / 160.80 / 30.07) and the 8% row 110.74 / 119.60 / 8.86 (221.48 / 239.20 / 17.72):
    //   23%: gross 20.10, VAT 20.10 * 23 / 123 = 3.7585 -> 3.76, net 16.34;
    //        40.20, 40.20 * 23 / 123 = 7.5171 -> 7.52, 32.68
    //    8%: gross 29.90, VAT 29.90 * 8 / 108 = 2.2148 -> 2.21, net 27.69 (a quarter of the row's VAT,
    //        2.215 -> 2.22, would make 27.69 + 2.22 = 29.91); 59.80, 4.4296 -> 4.43, 55.37
    //   in all 44.03 / 50.00 / 5.97 and 88.05 / 100.00 / 11.95.
    const QString quarter = QStringLiteral("16.34|20.10|3.76|32.68|40.20|7.52");
    const QString quarterTotals = QStringLiteral("44.03|50.00|5.97|88.05|100.00|11.95");
    const QString none = QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00");
    // The paid amount is given as "50.00" here and as "50", whole and so stored as an integer, on
    // the next rows. Kinds 19, 20, 23 and 24 all come to the same parts.
    QTest::newRow("advance") << 19 << "50.00" << "1" << "80.40;119.60" << quarter << quarterTotals;
    QTest::newRow("advance correction") << 20 << "50" << "1" << "80.40;119.60" << quarter << quarterTotals;
    QTest::newRow("final") << 23 << "50" << "1" << "80.40;119.60" << quarter << quarterTotals;
    QTest::newRow("final correction") << 24 << "50" << "1" << "80.40;119.60" << quarter << quarterTotals;
    // Whole totals are stored as integers: 50 / 200 must not be an integer division.
    // The 23% row is 100.00 / 123.00 / 23.00, the 8% row 71.30 / 77.00 / 5.70 (142.59 / 154.00 / 11.41):
    //   23%: gross 30.75, VAT 5.75, net 25.00; 61.50, 11.50, 50.00
    //    8%: gross 19.25, VAT 19.25 * 8 / 108 = 1.4259 -> 1.43, net 17.82; 38.50, 2.8519 -> 2.85, 35.65
    QTest::newRow("advance with whole amounts") << 19 << "50" << "1" << "123;77"
                                                << "25.00|30.75|5.75|50.00|61.50|11.50"
                                                << "42.82|50.00|7.18|85.65|100.00|14.35";
    // Kinds 21 and 0 get no parts although brutto_part is 50: their part columns, first set to
    // 9.99, must read 0.
    QTest::newRow("advance duplicate keeps 0") << 21 << "50" << "1" << "80.40;119.60" << none << none;
    QTest::newRow("ordinary invoice keeps 0") << 0 << "50" << "1" << "80.40;119.60" << none << none;
    // An amount of -1 makes the lines total -200.00 gross, which advanceParts also checks. With no
    // positive total, no parts are stored.
    QTest::newRow("advance without a positive total") << 19 << "50" << "-1" << "80.40;119.60" << none << none;
}

void TestRecompute::advanceParts()
{
    QFETCH(int, kind);
    QFETCH(QString, bruttoPart);
    QFETCH(QString, amount);
    QFETCH(QString, prices);
    QFETCH(QString, parts);
    QFETCH(QString, partTotals);

    // Kind and paid amount come from the row. The 1 = 2 rating makes each rating part twice its
    // PLN part, e.g. 40.20 against 20.10.
    const qint64 idDocument = document(kind, 0, rating(1, "2"), bruttoPart);
    // The first ';' field is the gross price of the 23 % line and the second that of the 8 % line;
    // both lines take the row's amount.
    line(idDocument, product(false, "0", prices.section(QLatin1Char(';'), 0, 0), 23), amount);
    line(idDocument, product(false, "0", prices.section(QLatin1Char(';'), 1, 1), 8), amount);
    // Part totals of an earlier computation are replaced, by 0 where there are no parts.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET ") +
                                partTotalColumns.split(QStringLiteral(", ")).join(QStringLiteral(" = 9.99, ")) +
                                QStringLiteral(" = 9.99")));

    QCOMPARE(recomputeAll(), QString());
    // The document's gross is 200.00 per unit of amount: 200.00 for 1 and -200.00 for -1.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT global_brutto FROM invoice")).toDouble(),
             amount.toDouble() * 200.0);
    // id_vat 24 is the 23 % row.
    QCOMPARE(MTestDatabase::rows(money(partColumns, QStringLiteral("invoice_summary_vat WHERE id_vat = 24"))),
             QStringList{parts});
    QCOMPARE(MTestDatabase::rows(money(partTotalColumns, QStringLiteral("invoice"))), QStringList{partTotals});
}

// An order of three rates, net prices: 3 x 410.50 at 23 % = 1231.50 + 283.25 VAT = 1514.75;
// 2 x 64.35 at 8 % = 128.70 + 10.30 = 139.00; 1 x 71.40 at 5 % = 71.40 + 3.57 = 74.97; 1728.72 gross.
// Every gross part is the summary gross times paid / 1728.72, rounded; then the gross parts are made
// to add up to what was paid, in the currency and in PLN, the difference going to the largest part
// (here always the 23 % row). Each gross part holds the VAT of its rate, gross * rate / (100 + rate)
// rounded, and the rest is net.
//
// 600.00 EUR at 4.0000: PLN rows 4926.00 / 6058.98 / 1132.98, 514.80 / 555.98 / 41.18,
// 285.60 / 299.88 / 14.28 (net / gross / VAT). Shares of 600 / 1728.72: in EUR 427.4261 / 525.7358 /
// 98.3097, 44.6689 / 48.2438 / 3.5749, 24.7813 / 26.0204 / 1.2391, gross 525.74 + 48.24 + 26.02 = 600.00;
// in PLN 1709.7043 / 2102.9363 / 393.2320, 178.6756 / 192.9682 / 14.2927, 99.1254 / 104.0816 / 4.9563,
// gross 2102.94 + 192.97 + 104.08 = 2399.99 against 600.00 x 4 = 2400.00: 23 % gets 2102.95.
// VAT in EUR 525.74 * 23 / 123 = 98.3091, 48.24 * 8 / 108 = 3.5733, 26.02 * 5 / 105 = 1.2390; in PLN
// 2102.95 * 23 / 123 = 393.2346, 192.97 * 8 / 108 = 14.2941, 104.08 * 5 / 105 = 4.9562: nets 427.43, 44.67,
// 24.78 and 1709.72, 178.68, 99.12.
//
// 1000.00 EUR at 4.0000: in EUR 712.3768 / 876.2263 / 163.8496, 74.4481 / 80.4063 / 5.9582,
// 41.3022 / 43.3673 / 2.0651, gross 876.23 + 80.41 + 43.37 = 1000.01: 23 % gets 876.22;
// in PLN 2849.5071 / 3504.8938 / 655.3866, 297.7926 / 321.6137 / 23.8211, 165.2089 / 173.4694 / 8.2604,
// gross 3504.89 + 321.61 + 173.47 = 3999.97 against 4000.00: 23 % gets 3504.92.
// VAT 876.22 -> 163.8460, 80.41 -> 5.9563, 43.37 -> 2.0652; 3504.92 -> 655.3915, 321.61 -> 23.8230,
// 173.47 -> 8.2605: nets 712.37, 74.45, 41.30 and 2849.53, 297.79, 165.21.
//
// 250.00 in a currency of 100 units = 1.0850 PLN: PLN rows r(3 x 410.50 x 1.085 / 100) = 13.36 /
// r(13.36 x 1.23) = 16.43 / 3.07, 1.40 / 1.51 / 0.11, 0.77 / 0.81 / 0.04; shares of 250 / 1728.72 in
// the currency 178.0942 / 219.0566 / 40.9624, 18.6120 / 20.1016 / 1.4895, 10.3256 / 10.8418 / 0.5163
// (gross 219.06 + 20.10 + 10.84 = 250.00), in PLN 1.9321 / 2.3760 / 0.4440, 0.2025 / 0.2184 / 0.0159,
// 0.1114 / 0.1171 / 0.0058, gross 2.38 + 0.22 + 0.12 = 2.72 against r(250 x 1.085 / 100) = 2.71:
// 23 % gets 2.37. VAT 219.06 -> 40.9624, 20.10 -> 1.4889, 10.84 -> 0.5162; 2.37 -> 0.4432, 0.22 -> 0.0163,
// 0.12 -> 0.0057: nets 178.10, 18.61, 10.32 and 1.93, 0.20, 0.11.
//
// 500.00: shares 356.1884 / 438.1132 / 81.9248, 37.2241 / 40.2032 / 2.9791, 20.6511 / 21.6837 / 1.0326,
// gross 438.11 + 40.20 + 21.68 = 499.99: 23 % gets 438.12. VAT 438.12 -> 81.9249, 40.20 -> 2.9778,
// 21.68 -> 1.0324: nets 356.20, 37.22, 20.65. Euro without a rating snapshot converts with factor 1,
// so its PLN parts are the same. A document in PLN keeps its PLN gross parts as shared out (438.11,
// VAT 81.9230, net 356.19): they repeat its own amounts, and the tax reads its own columns.
void TestRecompute::advancePartsInPln_data()
{
    // Written to id_currency; 0 is PLN, as the last row shows by keeping its PLN shares
    // unadjusted.
    QTest::addColumn<int>("currency");
    QTest::addColumn<int>("ratingUnits"); // 0: no rating snapshot
    QTest::addColumn<QString>("ratingValue");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QStringList>("parts"); // of the 23 %, 8 % and 5 % rows
    QTest::addColumn<QString>("partTotals");

    QTest::newRow("euro advance a cent short in PLN")
        << 1 << 1 << "4.0000" << "600.00"
        << QStringList{"427.43|525.74|98.31|1709.72|2102.95|393.23", "44.67|48.24|3.57|178.68|192.97|14.29",
                       "24.78|26.02|1.24|99.12|104.08|4.96"}
        << "496.88|600.00|103.12|1987.52|2400.00|412.48";
    // "1000" is the paid amount written without decimals.
    QTest::newRow("euro advance a cent over in euro, three short in PLN")
        << 1 << 1 << "4.0000" << "1000"
        << QStringList{"712.37|876.22|163.85|2849.53|3504.92|655.39", "74.45|80.41|5.96|297.79|321.61|23.82",
                       "41.30|43.37|2.07|165.21|173.47|8.26"}
        << "828.12|1000.00|171.88|3312.53|4000.00|687.47";
    QTest::newRow("rating of 100 units, a cent over in PLN")
        << 3 << 100 << "1.0850" << "250"
        << QStringList{"178.10|219.06|40.96|1.93|2.37|0.44", "18.61|20.10|1.49|0.20|0.22|0.02",
                       "10.32|10.84|0.52|0.11|0.12|0.01"}
        << "207.03|250.00|42.97|2.24|2.71|0.47";
    QTest::newRow("euro advance without a rating snapshot")
        << 1 << 0 << "" << "500"
        << QStringList{"356.20|438.12|81.92|356.20|438.12|81.92", "37.22|40.20|2.98|37.22|40.20|2.98",
                       "20.65|21.68|1.03|20.65|21.68|1.03"}
        << "414.07|500.00|85.93|414.07|500.00|85.93";
    // Currency 0: the PLN parts keep 438.11 and sum to 499.99, while the parts in the document's
    // own amounts are adjusted to 500.00.
    QTest::newRow("PLN advance keeps its shares")
        << 0 << 0 << "" << "500"
        << QStringList{"356.20|438.12|81.92|356.19|438.11|81.92", "37.22|40.20|2.98|37.22|40.20|2.98",
                       "20.65|21.68|1.03|20.65|21.68|1.03"}
        << "414.07|500.00|85.93|414.06|499.99|85.93";
}

void TestRecompute::advancePartsInPln()
{
    QFETCH(int, currency);
    QFETCH(int, ratingUnits);
    QFETCH(QString, ratingValue);
    QFETCH(QString, paid);
    QFETCH(QStringList, parts);
    QFETCH(QString, partTotals);

    // Kind 19 is the advance. A rating snapshot is made only when ratingUnits is not 0, and paid
    // goes to brutto_part.
    const qint64 idDocument = document(19, 0, ratingUnits == 0 ? 0 : rating(ratingUnits, ratingValue), paid);
    // Only one invoice exists, so the UPDATE needs no WHERE.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_currency = %1").arg(currency)));
    // The three net lines of the worked example: 3 x 410.50 at 23 %, 2 x 64.35 at 8 % and 71.40 at
    // 5 %.
    line(idDocument, product(true, "410.50", "0", 23), "3");
    line(idDocument, product(true, "64.35", "0", 8), "2");
    line(idDocument, product(true, "71.40", "0", 5), "1");

    // Descending gross puts the 23, 8 and 5 % rows in the order of the expected parts, followed by
    // the single row of part totals.
    const auto storedParts = [] {
        return MTestDatabase::rows(money(partColumns, QStringLiteral("invoice_summary_vat ORDER BY brutto_price DESC")))
               << MTestDatabase::rows(money(partTotalColumns, QStringLiteral("invoice")));
    };
    // The save recomputes the one document, the repair all of them: both come to the same parts.
    QSqlQuery("begin");
    // Recomputes only this document, as a save does; its parts must already be right.
    const MRecompute::Result result = MRecompute::recomputeDocument(int(idDocument));
    QSqlQuery("commit");
    QVERIFY2(result.ok(), qPrintable(result.firstError));
    QCOMPARE(storedParts(), parts + QStringList{partTotals});
    // A second run, over all documents, must leave the same stored parts, so the two paths agree.
    QCOMPARE(recomputeAll(), QString());
    QCOMPARE(storedParts(), parts + QStringList{partTotals});
}

void TestRecompute::productPricesFollowTheirBasis()
{
    // Catalog rows in table product: net 100 at 23 % gives gross 123.00.
    MTestDatabase::insert(QStringLiteral("product"),
                       {{"count_from_netto", 1}, {"netto_price", "100"}, {"brutto_price", "0"}, {"vat", 23}});
    // Gross 10.00 at 8 % gives net 10 / 1.08 = 9.259 -> 9.26.
    MTestDatabase::insert(QStringLiteral("product"),
                       {{"count_from_netto", 0}, {"netto_price", "0"}, {"brutto_price", "10.00"}, {"vat", 8}});
    // Snapshots with a stale other price: net 0.99 x 1.23 = 1.2177 -> 1.22. For the next one,
    // gross 1.99 / 1.05 = 1.895 -> 1.90. The stale 5 is replaced either way.
    product(true, "0.99", "5", 23);
    product(false, "5", "1.99", 5);

    QCOMPARE(recomputeAll(), QString());
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("netto_price, brutto_price"), QStringLiteral("product"))),
             (QStringList{"100.00|123.00", "9.26|10.00"}));
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("netto_price, brutto_price"), QStringLiteral("invoice_product"))),
             (QStringList{"0.99|1.22", "1.90|1.99"}));
}

void TestRecompute::oneDocumentLeavesTheOthers()
{
    const qint64 first = document(0);
    const qint64 firstProduct = product(true, "10", "0", 23);
    // 2 x 10.00 = 20.00 net and 24.60 gross for the first document.
    line(first, firstProduct, "2");
    const qint64 second = document(0);
    const qint64 secondProduct = product(true, "20", "0", 23);
    line(second, secondProduct, "1");
    const qint64 catalog = MTestDatabase::insert(
        QStringLiteral("product"), {{"count_from_netto", 1}, {"netto_price", "100"}, {"brutto_price", "0"}, {"vat", 23}});
    // A stale summary row on the second document, which must survive.
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", second}, {"netto_price", 5}});

    QSqlQuery("begin");
    // Only the first document is recomputed.
    QVERIFY(MRecompute::recomputeDocument(first).ok());
    QSqlQuery("commit");

    // The second keeps the 999 totals that document() wrote.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("global_netto, global_brutto"), QStringLiteral("invoice ORDER BY id"))),
             (QStringList{"20.00|24.60", "999.00|999.00"}));
    // Product snapshots are fingerprinted and shared: a document's recomputation leaves them as they are.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("brutto_price"), QStringLiteral("invoice_product ORDER BY id"))),
             (QStringList{"0.00", "0.00"}));
    // The catalog row keeps gross 0, although net 100 at 23 % would give 123.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT brutto_price FROM product WHERE id = %1").arg(catalog)).toInt(), 0);
    // The second document's stale summary row keeps its net of 5.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT netto_price FROM invoice_summary_vat WHERE id_invoice = %1")
                                   .arg(second))
                 .toInt(),
             5);
    // The second document's line was never computed, so it reads 0 rather than 20.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT netto_price FROM invoice_product_misc WHERE id_product = %1")
                                   .arg(secondProduct))
                 .toInt(),
             0);
}

void TestRecompute::passesTakeEveryDocumentOnce_data()
{
    QTest::addColumn<int>("documentsPerPass");
    QTest::newRow("one document a pass") << 1;
    QTest::newRow("two a pass") << 2;
    QTest::newRow("three a pass") << 3;
    // 20000 is more than the documents created here, so one pass takes them all.
    QTest::newRow("all in one pass") << 20000;
}

// Documents by their ids, one without lines among them, a document whose id is
// below every other, and a line and a summary row of a document that is not
// there: whatever the passes, each line is computed and each document summed once.
void TestRecompute::passesTakeEveryDocumentOnce()
{
    QFETCH(int, documentsPerPass);
    // An explicit id of -5, below every id that document() returns; its global_netto of 7.777 must
    // come back only rounded.
    const qint64 lowest = MTestDatabase::insert(QStringLiteral("invoice"), {{"id", -5}, {"invoice_kind", 0},
                                                                           {"global_netto", "7.777"}});
    // 3 x 1.00 at 23 % gives 3.00 / 3.69 / 0.69; the line is computed even though its document
    // gets no summary.
    line(lowest, product(true, "1", "0", 23), "3");
    const qint64 first = document(0);
    line(first, product(true, "10", "0", 23), "2");
    const qint64 empty = document(0);
    QSqlQuery query;
    // The empty document's stale total, checked as 12.35 below.
    QVERIFY(query.exec(QStringLiteral("UPDATE invoice SET global_netto = 12.345 WHERE id = %1").arg(empty)));
    const qint64 third = document(0);
    line(third, product(true, "100", "0", 8), "1");
    // 3 x 12.30 gross = 36.90, net 36.90 / 1.23 = 30.00, so the third document totals 130.00 /
    // 144.90 / 14.90.
    line(third, product(false, "0", "12.30", 23), "3");
    const qint64 fourth = document(0);
    // 10 x 0.99 = 9.90 at 5 %: VAT 0.495 -> 0.50, gross 10.40.
    line(fourth, product(true, "0.99", "0", 5), "10");
    // A net-based line of a missing document; it is still computed, to 5.00 / 6.15 / 1.15.
    line(fourth + 1000, product(true, "5", "0", 23), "1");
    // A summary row of a missing document, which must not survive.
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", fourth + 1000}, {"netto_price", 5}});
    // A stale row on the third document, which must be replaced.
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", third}, {"netto_price", 5}});

    QSqlQuery("begin");
    const MRecompute::Result result = MRecompute::recomputeAll(documentsPerPass);
    QSqlQuery("commit");
    QVERIFY2(result.ok(), qPrintable(result.firstError));

    // 3 * 1,00 at 23 %; 2 * 10,00 at 23 %; 1 * 100,00 at 8 % and 3 * 12,30 gross at 23 % (net 36,90 / 1,23);
    // 10 * 0,99 at 5 %; 1 * 5,00 at 23 %.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("netto_price, brutto_price, vat_price"),
                                       QStringLiteral("invoice_product_misc ORDER BY id"))),
             (QStringList{"3.00|3.69|0.69", "20.00|24.60|4.60", "100.00|108.00|8.00", "30.00|36.90|6.90",
                          "9.90|10.40|0.50", "5.00|6.15|1.15"}));
    // A document whose id is not above 0 has no summary: its totals are kept, rounded.
    QCOMPARE(MTestDatabase::rows(money(QStringLiteral("global_netto, global_brutto, global_vat"),
                                       QStringLiteral("invoice ORDER BY id"))),
             (QStringList{"7.78|0.00|0.00", "20.00|24.60|4.60", "12.35|999.00|0.00", "130.00|144.90|14.90",
                          "9.90|10.40|0.50"}));
    // Four rows in all. The id -5 document, the empty one and the missing one have none, the stale
    // net 5 rows are gone, and the third document has one row per rate: 30.00 at 23 % and 100.00
    // at 8 %.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_invoice || '|' || printf('%.2f', netto_price) "
                                                "FROM invoice_summary_vat ORDER BY id_invoice, netto_price")),
             (QStringList{QStringLiteral("%1|20.00").arg(first), QStringLiteral("%1|30.00").arg(third),
                          QStringLiteral("%1|100.00").arg(third), QStringLiteral("%1|9.90").arg(fourth)}));
}

void TestRecompute::wholeDatabaseAsDocumentByDocument_data()
{
    QTest::addColumn<int>("documentsPerPass");
    QTest::newRow("two documents a pass") << 2;
    QTest::newRow("all in one pass") << 20000;
}

// The repair recomputes every document at once, the editor the one it saves:
// on documents of every kind the recomputation tells apart (price bases,
// discounts of both kinds, several rates with the exempt, reverse-charge and
// out-of-scope ones, both summary methods, foreign currencies with and
// without a rating, corrections, advance, final and VAT-MP invoices with
// their parts, margin and reverse-charge documents) both store the same
// values, storage class included.
void TestRecompute::wholeDatabaseAsDocumentByDocument()
{
    QFETCH(int, documentsPerPass);
    // One line to be written: price as text on the side chosen by fromNetto, with rateName stored
    // as vat_text and rate as vat.
    struct Line
    {
        bool fromNetto;
        const char* price;
        const char* rateName;
        int rate;
        // Stored as profit_brutto; only the margin lines set it.
        const char* profit;
        const char* amount;
        const char* reduct;
        bool percent;
    };
    // One document to be written: paid goes to brutto_part, currency to id_currency, and a rating
    // is made only when ratingUnits is not 0.
    struct Document
    {
        int kind;
        int summaryCount;
        int currency;    // 0: PLN
        int ratingUnits; // 0: no rating snapshot
        const char* ratingValue;
        const char* paid;
        QVector<Line> lines;
    };
    // 10.005 has three decimals, so its line values need rounding.
    const Line net23{true, "10.005", "23%", 23, "0", "2", "0", true};
    const Line net8Percent{true, "64.35", "8%", 8, "0", "3", "7.5", true};
    const Line net5Amount{true, "71.40", "5%", 5, "0", "1.5", "0.40", false};
    const Line gross23Percent{false, "12.30", "23%", 23, "0", "3", "10", true};
    const Line gross8Amount{false, "119.60", "8%", 8, "0", "2", "1.00", false};
    // Three lines at rate 0, told apart only by their rate name.
    const Line exempt{true, "100", "zw.", 0, "0", "1", "0", true};
    const Line outOfScope{false, "55.55", "o.o.", 0, "0", "2", "0", true};
    const Line notTaxedHere{true, "99.99", "np.", 0, "0", "1", "5", true};
    // Its rate row is deleted from vat after the documents are written.
    const Line unknownRate{true, "3.33", "17%", 17, "0", "3", "0", true};
    // Margin lines with profits of 23.00 and 20.00, one with a per-cent discount and one with an
    // amount off.
    const Line margin{false, "200.00", "23%", 23, "23.00", "1", "10", true};
    const Line marginAmount{false, "123.45", "8%", 8, "20.00", "2", "3.45", false};
    // 0.07 x 1.23 = 0.0861 -> 0.09 per line. Three of them on a summary-count 1 document give 0.21
    // x 1.23 = 0.2583 -> 0.26 rather than 0.27.
    const Line tiny{true, "0.07", "23%", 23, "0", "1", "0", true};
    // Fields in order: kind, summaryCount, currency, ratingUnits, ratingValue, paid, lines. The
    // kinds 19 to 24 carry paid amounts.
    const QVector<Document> documents = {
        {0, 0, 0, 0, "", "0", {net23, net8Percent, net5Amount, exempt, notTaxedHere}},
        {0, 1, 0, 0, "", "0", {tiny, tiny, tiny, net8Percent, unknownRate}},
        {0, 1, 0, 0, "", "0", {gross23Percent, gross8Amount, gross23Percent, outOfScope}},
        {0, 0, 2, 1, "4.3123", "0", {net23, net8Percent, exempt}},
        {0, 1, 2, 100, "1.0850", "0", {gross23Percent, gross8Amount}},
        {0, 0, 2, 0, "", "0", {net5Amount, tiny}},
        {2, 0, 0, 0, "", "0", {net23, net8Percent}},
        {2, 1, 2, 1, "4.25", "0", {gross8Amount, outOfScope}},
        {3, 0, 0, 0, "", "123.45", {net23, net8Percent, net5Amount}},
        {4, 0, 0, 0, "", "0", {gross23Percent}},
        {15, 0, 0, 0, "", "0", {net23, notTaxedHere}},
        {16, 0, 0, 0, "", "0", {gross23Percent, gross8Amount}},
        {19, 0, 0, 0, "", "50.00", {gross23Percent, gross8Amount}},
        {19, 1, 2, 1, "4.0000", "600", {net23, net8Percent, net5Amount}},
        {20, 0, 2, 100, "1.0850", "250", {net23, net8Percent, net5Amount}},
        {21, 0, 0, 0, "", "50", {gross23Percent, gross8Amount}},
        {23, 0, 0, 0, "", "1000", {net23, net8Percent, exempt}},
        {24, 0, 2, 0, "", "500", {net23, net5Amount}},
        {19, 0, 0, 0, "", "50", {tiny}},
        {27, 0, 0, 0, "", "0", {margin, marginAmount}},
        {28, 1, 2, 1, "4.5", "0", {margin, marginAmount, net23}},
    };
    // For each document: an optional rating, the invoice, its currency, and one fresh snapshot per
    // line.
    for (const Document& document : documents) {
        const qint64 idRating = document.ratingUnits == 0 ? 0 : rating(document.ratingUnits, document.ratingValue);
        const qint64 idDocument = this->document(document.kind, document.summaryCount, idRating, document.paid);
        QVERIFY(MTestDatabase::exec(
            QStringLiteral("UPDATE invoice SET id_currency = %1 WHERE id = %2").arg(document.currency).arg(idDocument)));
        for (const Line& line : document.lines) {
            // As in product(), but with the rate name taken from the line, and the price on the
            // side not used set to a stale 1.
            const qint64 idProduct = MTestDatabase::insert(
                QStringLiteral("invoice_product"),
                {{"name", "towar"},
                 {"count_from_netto", line.fromNetto ? 1 : 0},
                 {"netto_price", line.fromNetto ? QString::fromLatin1(line.price) : QStringLiteral("1")},
                 {"brutto_price", line.fromNetto ? QStringLiteral("1") : QString::fromLatin1(line.price)},
                 {"vat", line.rate},
                 {"vat_text", QString::fromLatin1(line.rateName)},
                 {"profit_brutto", QString::fromLatin1(line.profit)}});
            this->line(idDocument, idProduct, line.amount, line.reduct, line.percent);
        }
    }
    // The 17 % rate is no row of table vat: its lines are summed under id_vat 0.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM vat WHERE name = '17%'")));

    // quote() keeps the storage class: 10 and 10.0 differ.
    const auto stored = [] {
        // quoted("a, b") gives "quote(a) || '|' || quote(b)", so an integer 10 and a real 10.0
        // read differently.
        const auto quoted = [](const QString& columns) {
            return QString(QStringLiteral("quote(") + columns.split(QStringLiteral(", ")).join(QStringLiteral(") || '|' || quote("))
                           + QLatin1Char(')'));
        };
        // One list holding lines by id, summary rows with their parts, and documents with totals
        // and part totals.
        return MTestDatabase::rows(QStringLiteral("SELECT id || '|' || %1 FROM invoice_product_misc ORDER BY id")
                                       .arg(quoted(lineColumns)))
               + MTestDatabase::rows(QStringLiteral("SELECT id_invoice || '|' || id_vat || '|' || %1 || '|' || %2 "
                                                    "FROM invoice_summary_vat ORDER BY id_invoice, id_vat, netto_price")
                                         .arg(quoted(lineColumns), quoted(partColumns)))
               + MTestDatabase::rows(QStringLiteral("SELECT id || '|' || %1 || '|' || %2 FROM invoice ORDER BY id")
                                         .arg(quoted(totalColumns), quoted(partTotalColumns)));
    };

    QSqlQuery("begin");
    // Every invoice id, read inside the transaction in ascending order.
    const QVector<QVariant> ids = [] {
        QVector<QVariant> all;
        QSqlQuery query(QStringLiteral("SELECT id FROM invoice ORDER BY id"));
        while (query.next())
            all << query.value(0);
        return all;
    }();
    // Each document is recomputed alone, as a save does, all in one transaction.
    for (const QVariant& id : ids) {
        const MRecompute::Result result = MRecompute::recomputeDocument(id.toInt());
        QVERIFY2(result.ok(), qPrintable(result.firstError));
    }
    QSqlQuery("commit");
    const QStringList oneByOne = stored();
    // Checks that every document written was found and recomputed.
    QCOMPARE(ids.size(), documents.size());
    // The first advance's parts add up to its 50.00 paid: the parts were computed.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT global_brutto_part FROM invoice WHERE invoice_kind = 19 "
                                                 "ORDER BY id LIMIT 1"))
                 .toDouble(),
             50.0);

    // Nothing of the first computation is left for the second to find.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice_summary_vat")));
    // Zeroes every line value, so the second run must write them all again.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_product_misc SET ") +
                                lineColumns.split(QStringLiteral(", ")).join(QStringLiteral(" = 0, ")) +
                                QStringLiteral(" = 0")));
    // Sets every total and part total to 999, so nothing kept from the first run can pass for a
    // result.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET ") +
                                QString(totalColumns + QStringLiteral(", ") + partTotalColumns)
                                    .split(QStringLiteral(", "))
                                    .join(QStringLiteral(" = 999, ")) +
                                QStringLiteral(" = 999")));
    QSqlQuery("begin");
    // The full run, with the row's pass size.
    const MRecompute::Result result = MRecompute::recomputeAll(documentsPerPass);
    QSqlQuery("commit");
    QVERIFY2(result.ok(), qPrintable(result.firstError));
    // Must equal the document-by-document result, storage class included through quote().
    QCOMPARE(stored(), oneByOne);
}

INVOICE_TEST_MAIN(TestRecompute)
#include "tst_recompute.moc"
