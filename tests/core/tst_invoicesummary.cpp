/*
 * Checks MInvoiceSummary against rows written straight into a fresh test database for each data
 * row. rates feeds working lines through addLine and passes their keys with the price base, the
 * summing method and the reverse-charge flag, then compares each returned Rate and the gross total
 * as two-decimal text. advanceSum sums brutto_part of the invoices reached through join rows, and
 * readAmount parses amount text typed with a comma or a point. Every test also writes one row
 * whose key is left out, so a sum that picked rows by anything but the given keys would fail.
 */
#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "data/documents/MInvoiceSummary.h"

#include <QTemporaryDir>
#include <QtTest>

// The editor's totals over working lines written by SQL, to the cent.
class TestInvoiceSummary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rates_data();
    void rates();
    void advanceSum_data();
    void advanceSum();
    void readAmount_data();
    void readAmount();

private:
    // Holds every database file of the run; QTemporaryDir deletes the directory with its files
    // when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// A working line with its product copy: "rate name|rate|net base (1/0)|line net|line gross|line VAT".
int addLine(const QString& line)
{
    // The fields are read by position, so each line string must carry all six parts.
    const QStringList v = line.split(QLatin1Char('|'));
    // The product copy holds the rate name, the rate and whether prices are net based; its
    // returned key links the line written next.
    const qint64 product = MTestDatabase::insert(
        QStringLiteral("__invoice_product"),
        {{"id", 1}, {"name", "Towar"}, {"vat_text", v.at(0)}, {"vat", v.at(1)}, {"count_from_netto", v.at(2)}});
    // The line is one unit with net, gross and VAT already rounded, so sums per row can be
    // predicted straight from these fields; the returned key is what the tests pass on.
    return int(MTestDatabase::insert(QStringLiteral("__invoice_product_misc"), {{"id", 1},
                                                                                {"id_product", product},
                                                                                {"amount", 1},
                                                                                {"netto_price", v.at(3)},
                                                                                {"brutto_price", v.at(4)},
                                                                                {"vat_price", v.at(5)}}));
}

QString cents(double value)
{
    // Fixed two-decimal text makes every comparison exact to the cent instead of comparing
    // doubles.
    return QString::number(value, 'f', 2);
}

} // namespace

void TestInvoiceSummary::init()
{
    // The counter is shared by all rows and only grows, so each data row builds a new file in
    // m_dir and starts from empty tables.
    static int serial = 0;
    QVERIFY(MTestDatabase::build(m_dir.filePath(QStringLiteral("%1.db3").arg(++serial))));
}

void TestInvoiceSummary::cleanup()
{
    MTestDatabase::close();
}

void TestInvoiceSummary::rates_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("grossBase");
    QTest::addColumn<int>("method");
    // Rates appear in the order returned; in these rows the lower id always comes first.
    QTest::addColumn<QStringList>("expected"); // "vat id: net / gross / VAT" per rate
    QTest::addColumn<QString>("gross");
    QTest::addColumn<bool>("reverseCharge");

    // SumRows adds the stored amounts of each row, while AtTheEnd recomputes from the summed base,
    // as the rows below show by a cent.
    const int rows = MInvoiceSummary::SumRows;
    const int end = MInvoiceSummary::AtTheEnd;
    const QString net100 = QStringLiteral("23%|23|1|100.00|123.00|23.00");
    const QStringList threeNet100 {net100, net100, net100};
    const QString gross10 = QStringLiteral("8%|8|0|9.26|10.00|0.74");
    const QString net010 = QStringLiteral("23%|23|1|0.10|0.12|0.02");
    const QString gross1 = QStringLiteral("23%|23|0|0.81|1.00|0.19");

    QTest::newRow("3 x 100.00 net at 23%, rows") << threeNet100 << false << rows << QStringList {"24: 300.00 / 369.00 / 69.00"}
                                                 << "369.00" << false;
    QTest::newRow("3 x 100.00 net at 23%, at the end")
        << threeNet100 << false << end << QStringList {"24: 300.00 / 369.00 / 69.00"} << "369.00" << false;
    // At the end 20.00 / 1.08 = 18.518..., rounded to 18.52 net, which leaves 1.48 VAT.
    QTest::newRow("2 x 10.00 gross at 8%, at the end")
        << QStringList {gross10, gross10} << true << end << QStringList {"9: 18.52 / 20.00 / 1.48"} << "20.00" << false;
    // Rows add the stored cents: 3 × 0.12 = 0.36 gross and 3 × 0.02 = 0.06 VAT.
    QTest::newRow("3 x 0.10 net, rows keep the rows' cents")
        << QStringList {net010, net010, net010} << false << rows << QStringList {"24: 0.30 / 0.36 / 0.06"} << "0.36"
        << false;
    // At the end the net sum is taxed once: 0.30 × 1.23 = 0.369, rounded to 0.37, so VAT is 0.07,
    // a cent above the rows.
    QTest::newRow("3 x 0.10 net, at the end rounds once")
        << QStringList {net010, net010, net010} << false << end << QStringList {"24: 0.30 / 0.37 / 0.07"} << "0.37"
        << false;
    // With gross-based lines the rows give 3 × 0.81 = 2.43 net and 3 × 0.19 = 0.57 VAT.
    QTest::newRow("3 x 1.00 gross, rows") << QStringList {gross1, gross1, gross1} << true << rows
                                          << QStringList {"24: 2.43 / 3.00 / 0.57"} << "3.00" << false;
    // At the end the gross sum is untaxed once: 3.00 / 1.23 = 2.439..., rounded to 2.44 net,
    // leaving 0.56 VAT.
    QTest::newRow("3 x 1.00 gross, at the end") << QStringList {gross1, gross1, gross1} << true << end
                                                << QStringList {"24: 2.44 / 3.00 / 0.56"} << "3.00" << false;
    QTest::newRow("two rates") << QStringList {net100, gross10, net100} << false << rows
                               << QStringList {"9: 9.26 / 10.00 / 0.74", "24: 200.00 / 246.00 / 46.00"} << "256.00"
                               << false;
    // The 7.5% line is expected under id 0, listed as its own rate beside 23%.
    QTest::newRow("rate without a row counts apart")
        << QStringList {net100, QStringLiteral("7,5%|7.5|1|10.00|10.75|0.75")} << false << end
        << QStringList {"0: 10.00 / 10.75 / 0.75", "24: 100.00 / 123.00 / 23.00"} << "133.75" << false;
    // Reverse charge: no VAT, every rate's gross is its net, by either method.
    const QString net650 = QStringLiteral("8%|8|1|6.50|7.02|0.52");
    QStringList tenNet650;
    for (int i = 0; i < 10; ++i)
        tenNet650 << net650;
    // Reverse charge keeps the net sum and sets gross equal to it with zero VAT, so 10 × 6.50
    // gives 65.00 by either method.
    QTest::newRow("reverse charge, 10 x 6.50 net at 8%, rows")
        << tenNet650 << false << rows << QStringList {"9: 65.00 / 65.00 / 0.00"} << "65.00" << true;
    QTest::newRow("reverse charge, 10 x 6.50 net at 8%, at the end")
        << tenNet650 << false << end << QStringList {"9: 65.00 / 65.00 / 0.00"} << "65.00" << true;
    // On a gross base the net 18.52 derived from 20.00 becomes the gross, so the total falls to
    // 18.52.
    QTest::newRow("reverse charge, 2 x 10.00 gross at 8%, at the end")
        << QStringList {gross10, gross10} << true << end << QStringList {"9: 18.52 / 18.52 / 0.00"} << "18.52" << true;
    QTest::newRow("reverse charge, two rates")
        << QStringList {net100, gross10} << false << rows
        << QStringList {"9: 9.26 / 9.26 / 0.00", "24: 100.00 / 100.00 / 0.00"} << "109.26" << true;
    // With no keys the list is empty and the gross total is 0.00.
    QTest::newRow("no lines") << QStringList() << false << end << QStringList() << "0.00" << false;
}

void TestInvoiceSummary::rates()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, grossBase);
    QFETCH(int, method);
    QFETCH(QStringList, expected);
    QFETCH(QString, gross);
    QFETCH(bool, reverseCharge);

    // A line outside the document must not count.
    QVERIFY(addLine(QStringLiteral("23%|23|1|1000.00|1230.00|230.00")) > 0);
    QList<int> keys;
    for (const QString& line : lines) {
        keys << addLine(line);
        QVERIFY(keys.last() > 0);
    }
    const QVector<MInvoiceSummary::Rate> rates = MInvoiceSummary::rates(keys, grossBase, method, reverseCharge);
    QStringList found;
    for (const MInvoiceSummary::Rate& rate : rates)
        found << QStringLiteral("%1: %2 / %3 / %4")
                     .arg(rate.vatId)
                     .arg(cents(rate.netto), cents(rate.brutto), cents(rate.vat));
    QCOMPARE(found, expected);
    // brutto adds the grosses of the returned rates, for example 246.00 + 10.00 = 256.00 in the
    // two-rate row.
    QCOMPARE(cents(MInvoiceSummary::brutto(rates)), gross);
}

void TestInvoiceSummary::advanceSum_data()
{
    QTest::addColumn<QStringList>("parts"); // brutto_part of each joined document, "-" for a missing document
    QTest::addColumn<double>("expected");

    QTest::newRow("nothing joined") << QStringList() << 0.0;
    QTest::newRow("one advance") << QStringList {"100.50"} << 100.5;
    QTest::newRow("two advances") << QStringList {"100.50", "200"} << 300.5;
    // A missing document adds nothing and does not stop the other joins from counting.
    QTest::newRow("missing document counts nothing") << QStringList {"-", "50"} << 50.0;
    QTest::newRow("only missing documents") << QStringList {"-"} << 0.0;
}

void TestInvoiceSummary::advanceSum()
{
    QFETCH(QStringList, parts);
    QFETCH(double, expected);

    // A join row of another editor must not count.
    const qint64 foreign = MTestDatabase::insert(QStringLiteral("invoice"), {{"brutto_part", 1000}});
    QVERIFY(MTestDatabase::insert(QStringLiteral("__invoice_join"), {{"id_invoice_join", foreign}}) > 0);
    QList<int> keys;
    for (const QString& part : parts) {
        const qint64 invoice =
            part == QLatin1String("-") ? 999 : MTestDatabase::insert(QStringLiteral("invoice"), {{"brutto_part", part}});
        keys << int(MTestDatabase::insert(QStringLiteral("__invoice_join"), {{"id_invoice_join", invoice}}));
        QVERIFY(keys.last() > 0);
    }
    QCOMPARE(MInvoiceSummary::advanceSum(keys), expected);
}

void TestInvoiceSummary::readAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("decimal comma") << "100,5" << 100.5;
    QTest::newRow("decimal point") << "100.50" << 100.5;
    QTest::newRow("whole") << "369" << 369.0;
    QTest::newRow("negative") << "-2,25" << -2.25;
    // Empty and non-numeric text both read as 0, the same as a typed zero.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("not a number") << "sto" << 0.0;
    // A point and a comma together are not taken as a thousands separator; the whole text reads as
    // 0.
    QTest::newRow("two separators") << "1.000,00" << 0.0;
}

void TestInvoiceSummary::readAmount()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(MInvoiceSummary::readAmount(text), expected);
}

INVOICE_TEST_MAIN(TestInvoiceSummary)
#include "tst_invoicesummary.moc"
