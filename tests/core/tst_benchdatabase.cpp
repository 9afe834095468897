/*
 * Generates a benchmark database once into a temporary directory, opens it, and checks through SQL
 * queries and the program's own classes that its contents match what the program would write.
 * initTestCase must succeed first, since every slot queries the database it opens, and
 * cleanupTestCase closes it. amountsAreTheRecomputedOnes snapshots every amount as quoted text,
 * reruns the recomputation in a committed transaction and compares row by row, so the slots after
 * it read recomputed values. Most other checks run a query returning offending ids, expected
 * empty, next to counts that show the data is large enough for the check to mean something.
 */
#include "MBenchDatabase.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/documents/MDocumentNumber.h"
#include "data/tax/MIdentifierCheck.h"
#include "data/tax/MJpkDates.h"
#include "data/tax/MJpkSelection.h"
#include "data/tax/MJpkSeller.h"
#include "data/documents/MRecompute.h"
#include "resources/MResources.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// The generated database of the benchmarks holds what the program itself
// would store: the amounts its recomputation gives and the numbers its
// numbering gives, so that the benchmarks measure what the program meets.
class TestBenchDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void amountsAreTheRecomputedOnes();
    void numbersFollowTheSellersPatterns();
    void duplicatesAreTheirRowAlone();
    void linesAndCorrectionsFollowTheirDocuments();
    void sellersHaveWhatTheJpkFilesAsk();
    void jpkSelectionIsOneSellersMonths_data();
    void jpkSelectionIsOneSellersMonths();

private:
    // Holds the generated database file; its path plus a trailing slash is also handed to the
    // generator.
    QTemporaryDir m_dir;
};

namespace {

// Every stored amount, row by row; quote() keeps the storage class.
QStringList amounts()
{
    // Each ORDER BY fixes the row order so both snapshots line up index by index; as a literal an
    // integer 5 reads "5" and a real 5.0 reads "5.0", so a change of type fails like a change of
    // value.
    static const QStringList selects {
        QStringLiteral("SELECT quote(id), quote(netto_price), quote(brutto_price) FROM product ORDER BY id"),
        QStringLiteral("SELECT quote(id), quote(netto_price), quote(brutto_price) FROM invoice_product ORDER BY id"),
        QStringLiteral("SELECT quote(id), quote(netto_price), quote(brutto_price), quote(vat_price), "
                       "quote(netto_rating_price), quote(brutto_rating_price), quote(vat_rating_price) "
                       "FROM invoice_product_misc ORDER BY id"),
        QStringLiteral("SELECT quote(id_invoice), quote(id_vat), quote(netto_price), quote(brutto_price), "
                       "quote(vat_price), quote(netto_rating_price), quote(brutto_rating_price), "
                       "quote(vat_rating_price), quote(netto_part_price), quote(brutto_part_price), "
                       "quote(vat_part_price), quote(netto_part_rating_price), quote(brutto_part_rating_price), "
                       "quote(vat_part_rating_price) FROM invoice_summary_vat ORDER BY id_invoice, id_vat"),
        QStringLiteral("SELECT quote(id), quote(global_netto), quote(global_brutto), quote(global_vat), "
                       "quote(global_netto_rating), quote(global_brutto_rating), quote(global_vat_rating), "
                       "quote(global_netto_part), quote(global_brutto_part), quote(global_vat_part), "
                       "quote(global_netto_part_rating), quote(global_brutto_part_rating), "
                       "quote(global_vat_part_rating) FROM invoice ORDER BY id"),
    };
    // Tables are appended in the order above, so one list covers the whole database.
    QStringList rows;
    for (const QString& select : selects)
        rows << MTestDatabase::rows(select);
    return rows;
}

} // namespace

void TestBenchDatabase::initTestCase()
{
    initInvoiceResources();
    // These sizes carry the lower bounds checked below, such as more than 1000 numbered documents
    // and more than 100 lines per price base.
    MBenchDatabase::Size size;
    size.documents = 1500;
    size.buyers = 200;
    size.products = 150;
    const QString path = m_dir.filePath(QStringLiteral("Invoice.db3"));
    // A failure here stops every test function from running, since QtTest skips them when
    // initTestCase fails.
    QVERIFY(MBenchDatabase::generate(path, m_dir.path() + QLatin1Char('/'), size));
    QVERIFY(MTestDatabase::prepare(path));
}

void TestBenchDatabase::cleanupTestCase()
{
    MTestDatabase::close();
}

void TestBenchDatabase::amountsAreTheRecomputedOnes()
{
    const QStringList stored = amounts();
    // The commit ends the transaction, so the slots after this one do not run inside it.
    QVERIFY(MTestDatabase::exec(QStringLiteral("begin")));
    QVERIFY(MRecompute::recomputeAll().ok());
    QVERIFY(MTestDatabase::exec(QStringLiteral("commit")));
    const QStringList recomputed = amounts();
    QCOMPARE(recomputed.size(), stored.size());
    // Comparing element by element makes a failure show the first differing row, id included.
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(stored.at(i), recomputed.at(i));

    // Guards against a vacuous pass: an empty table would trivially equal its recomputation.
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice_summary_vat")).toInt() > 1000);
    // Advance and final invoices have their part of the payment.
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE invoice_kind IN (19, 23) "
                                                "AND global_brutto > 0 AND global_brutto_part > 0"))
                .toInt()
            > 10);
}

void TestBenchDatabase::numbersFollowTheSellersPatterns()
{
    // Kind 5 rows are left out here and checked in duplicatesAreTheirRowAlone.
    QSqlQuery documents(QStringLiteral("SELECT id, invoice_index_string FROM invoice WHERE invoice_kind <> 5 ORDER BY id"));
    int checked = 0;
    while (documents.next()) {
        QCOMPARE(documents.value(1).toString(), invoiceNumberById(documents.value(0).toInt()));
        ++checked;
    }
    // In the query below, the subquery counts documents of the same seller base with id up to this
    // one, in the same kind group and period. Kinds 2, 4, 16, 20, 24, 28 share group 2, kinds 1
    // and 9 keep their own, all others fall to 0: kind 3 gives 0*3 = 0, kind 9 gives 1*9 = 9. The
    // period is the first seven characters of date_put, year and month, when the seller's format
    // is 1, else the first four.
    QVERIFY(checked > 1000);
    // Each series (seller, period, group of kinds) counts 1, 2, 3, ... in order of issue.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT i.id FROM invoice i JOIN invoice_seller s ON s.id = i.id_seller WHERE i.invoice_index <> "
                 "(SELECT COUNT(*) FROM invoice o JOIN invoice_seller os ON os.id = o.id_seller "
                 "WHERE o.id_seller_base = i.id_seller_base AND o.id <= i.id "
                 "AND (CASE WHEN o.invoice_kind IN (2, 4, 16, 20, 24, 28) THEN 2 ELSE o.invoice_kind IN (1, 9) * o.invoice_kind END) "
                 "= (CASE WHEN i.invoice_kind IN (2, 4, 16, 20, 24, 28) THEN 2 ELSE i.invoice_kind IN (1, 9) * i.invoice_kind END) "
                 "AND substr(o.date_put, 1, IIF(s.id_invoice_index_format = 1, 7, 4)) = "
                 "substr(i.date_put, 1, IIF(s.id_invoice_index_format = 1, 7, 4))) LIMIT 5")),
             QStringList());
}

void TestBenchDatabase::duplicatesAreTheirRowAlone()
{
    // Ensures the query below covers enough kind 5 rows to mean something.
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE invoice_kind = 5")).toInt() > 10);
    // A kind 2 or 5 row fails if its parent is missing or not kind 0 (IS NOT also catches the NULL
    // of the LEFT JOIN), or comes at or after it, or, for kind 2 only since AND binds before OR,
    // has another seller base; any line attached to a kind 5 document fails too.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT d.id FROM invoice d LEFT JOIN invoice p ON p.id = d.id_parent_invoice "
                 "WHERE d.invoice_kind IN (2, 5) AND (p.invoice_kind IS NOT 0 OR p.id_seller_base <> d.id_seller_base "
                 "AND d.invoice_kind = 2 OR p.id >= d.id) "
                 "UNION ALL SELECT id_invoice FROM invoice_product_misc pm JOIN invoice d ON d.id = pm.id_invoice "
                 "WHERE d.invoice_kind = 5 LIMIT 5")),
             QStringList());
}

// A line's product copy is on its document's price base, and a correction is in its
// parent's currency, at its rating and on its price base, as the editor makes them.
void TestBenchDatabase::linesAndCorrectionsFollowTheirDocuments()
{
    // Both price bases need more than 100 lines, so the equality checks below cover each.
    for (const int base : {0, 1}) {
        QVERIFY(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice_product_misc pm JOIN invoice i "
                                                    "ON i.id = pm.id_invoice WHERE i.count_from_netto = %1")
                                         .arg(base))
                    .toInt()
                > 100);
    }
    // Any line whose product copy differs from its document on count_from_netto is reported.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT pm.id FROM invoice_product_misc pm JOIN invoice i ON i.id = pm.id_invoice "
                 "JOIN invoice_product p ON p.id = pm.id_product WHERE p.count_from_netto <> i.count_from_netto "
                 "LIMIT 5")),
             QStringList());
    // Kind 2 documents are compared with their parent on currency, rating and price base.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT c.id FROM invoice c JOIN invoice p ON p.id = c.id_parent_invoice WHERE c.invoice_kind = 2 "
                 "AND (c.id_currency <> p.id_currency OR c.id_currency_rating <> p.id_currency_rating "
                 "OR c.count_from_netto <> p.count_from_netto) LIMIT 5")),
             QStringList());
}

// Every seller passes the NIP check and holds what JPK_VAT(2), JPK_VAT(3) and JPK_FA(1)
// ask of it, its tax office among those the schemas list.
void TestBenchDatabase::sellersHaveWhatTheJpkFilesAsk()
{
    QSqlQuery sellers(QStringLiteral("SELECT id, nip, financial_office_code FROM seller ORDER BY id"));
    QStringList nips;
    while (sellers.next()) {
        const QString nip = sellers.value(1).toString();
        // QVERIFY2 prints the failing NIP.
        QVERIFY2(isNipValid(nip), qPrintable(nip));
        nips << nip;
        const MJpkSeller seller = MJpkSeller::load(sellers.value(0).toInt());
        QVERIFY(seller.hasFullData());
        // Version 2 is checked against the seller's stored office code, version 3 with no code
        // given; each call must return a null QString.
        QCOMPARE(seller.refusal(2, sellers.value(2).toString()), QString());
        QCOMPARE(seller.refusal(3, QString()), QString());
    }
    // Exactly three sellers; removeDuplicates returns how many it dropped, so 0 proves all NIPs
    // differ.
    QCOMPARE(nips.size(), 3);
    QCOMPARE(nips.removeDuplicates(), 0);
}

void TestBenchDatabase::jpkSelectionIsOneSellersMonths_data()
{
    // A version of 0 selects JPK_FA through MJpkDates::fa(), any other value
    // MJpkDates::vat(version); a count of 100000 is above what a seller holds.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("version");

    QTest::newRow("JPK_VAT(3), kilka dokumentów") << 40 << 3;
    QTest::newRow("JPK_FA(1), kilka dokumentów") << 40 << 0;
    QTest::newRow("JPK_VAT(3), więcej niż ma sprzedawca") << 100000 << 3;
    QTest::newRow("JPK_FA(1), więcej niż ma sprzedawca") << 100000 << 0;
}

// The benchmarks' selection is what the export dialog gives the writers: one seller's
// documents of whole months that the file's schema takes, and enough of them.
void TestBenchDatabase::jpkSelectionIsOneSellersMonths()
{
    QFETCH(int, count);
    QFETCH(int, version);
    const MJpkDates dates = version > 0 ? MJpkDates::vat(version) : MJpkDates::fa();
    const MBenchDatabase::JpkSelection selection = MBenchDatabase::jpkSelection(count, dates);
    QVERIFY(selection.idSeller > 0);
    // Whole months: the range starts on day 1 and ends on its month's last day.
    QCOMPARE(selection.dateFrom.day(), 1);
    QCOMPARE(selection.dateTo.day(), selection.dateTo.daysInMonth());
    QVERIFY(dates.acceptsPeriod(selection.dateFrom, selection.dateTo));

    const MJpkSelection taken(selection.ids, selection.idSeller, selection.dateFrom, selection.dateTo, 0,
                              version > 0 ? MJpkSelection::File::Vat : MJpkSelection::File::Fa);
    QVERIFY(!taken.ids().isEmpty());
    // Left out only for their kind, currency or cancellation, never for seller or period.
    QVERIFY2(!taken.leftOutReasons().contains(QStringLiteral("sprzedawcy"))
                 && !taken.leftOutReasons().contains(QStringLiteral("okresem")),
             qPrintable(taken.leftOutReasons()));
    // JPK_FA takes documents in PLN; JPK_VAT also those in another currency rated into PLN.
    const QString inPln = version > 0 ? QStringLiteral("(id_currency = 0 OR EXISTS (SELECT 1 FROM "
                                                       "invoice_currency_rating r WHERE r.id = "
                                                       "invoice.id_currency_rating AND r.id_currency_to = 0))")
                                      : QStringLiteral("id_currency = 0");
    // %1 is the seller base, %2 the first day and %3 the day after the last; a strict less-than
    // against the next day takes every value on the last day even with text after the date.
    const QString inPeriod = QStringLiteral(
        "SELECT COUNT(*) FROM invoice WHERE id_seller_base = %1 AND ") + inPln + QStringLiteral(" AND is_cancelled = 0 AND "
        "invoice_kind IN (0, 2, 3, 4, 15, 16, 19, 20, 23, 24, 27, 28) AND date_put >= '%2' AND date_put < '%3'");
    // The number of qualifying documents in the full range the dates object spans, the most any
    // selection could take.
    const int all = MTestDatabase::value(inPeriod.arg(selection.idSeller)
                                             .arg(dates.firstPeriodDay.toString(Qt::ISODate),
                                                  dates.lastPeriodDay.addDays(1).toString(Qt::ISODate)))
                        .toInt();
    // The selection takes exactly the qualifying documents of its months, none dropped and none
    // extra.
    QCOMPARE(taken.ids().size(),
             MTestDatabase::value(inPeriod.arg(selection.idSeller)
                                      .arg(selection.dateFrom.toString(Qt::ISODate),
                                           selection.dateTo.addDays(1).toString(Qt::ISODate)))
                 .toInt());
    // With 40 and at least 40 available, at least 40 must be taken; with 100000, all of them.
    QVERIFY(taken.ids().size() >= qMin(count, all));
    // One month fewer would not hold enough.
    const QDate shorter = selection.dateFrom.addMonths(1);
    // When count is at least all, no range can hold count documents, so this check is skipped.
    if (count < all) {
        QVERIFY(MTestDatabase::value(inPeriod.arg(selection.idSeller)
                                         .arg(shorter.toString(Qt::ISODate),
                                              selection.dateTo.addDays(1).toString(Qt::ISODate)))
                    .toInt()
                < count);
    }
}

INVOICE_TEST_MAIN(TestBenchDatabase)
#include "tst_benchdatabase.moc"
