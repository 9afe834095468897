/*
 * Tests MInvoiceNumbering, which proposes the next document number from invoices already stored.
 * nextNumber takes a seller, a kind, a period and an issue date, and returns one more than the
 * highest stored number for that seller in the series of that kind within the period holding the
 * date. It returns 1 when there is none, and 0 when the period is not a known one. sellerPeriod
 * reads a seller's period and falls back to the value it is given. The last test checks that the
 * query from nextNumberSql reads invoice through one covering index seek. Each test runs on a new
 * database file.
 */
#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "data/documents/MInvoiceNumbering.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The number proposed for a new document, against documents stored by SQL.
class TestInvoiceNumbering : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nextNumber_data();
    void nextNumber();
    void sellerPeriod();
    void nextNumberReadsTheSellersPeriodAlone_data();
    void nextNumberReadsTheSellersPeriodAlone();

private:
    QTemporaryDir m_dir;
};

void TestInvoiceNumbering::init()
{
    static int serial = 0;
    // Each run, and each data row, gets its own file, so stored rows from one row do not feed the
    // next.
    QVERIFY(MTestDatabase::build(m_dir.filePath(QStringLiteral("%1.db3").arg(++serial))));
}

void TestInvoiceNumbering::cleanup()
{
    MTestDatabase::close();
}

void TestInvoiceNumbering::nextNumber_data()
{
    QTest::addColumn<QStringList>("stored"); // "seller|kind|date_put|number"
    QTest::addColumn<int>("seller");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("issued");
    QTest::addColumn<int>("expected");

    // Monthly and Yearly are the periods nextNumber knows. The last rows pass 0 and 3 to show that
    // other values give no proposal.
    const int month = MInvoiceNumbering::Monthly;
    const int year = MInvoiceNumbering::Yearly;
    const QStringList march {"1|0|2026-03-02 00:00:00|1", "1|0|2026-03-20 00:00:00|2"};
    // Kinds 0, 3 and 0 are spread over the year with numbers 1, 2 and 3, for the yearly rows.
    const QStringList mixed {"1|0|2026-01-10 00:00:00|1", "1|3|2026-05-10 00:00:00|2", "1|0|2026-06-01 00:00:00|3"};
    // Several kinds on one day, each with its own number, so the rows can show which kinds share a
    // series.
    const QStringList others {"1|0|2026-03-01 00:00:00|5", "1|2|2026-03-01 00:00:00|4", "1|1|2026-03-01 00:00:00|6",
                              "1|11|2026-03-01 00:00:00|3", "1|12|2026-03-01 00:00:00|2"};

    QTest::newRow("first of the month") << QStringList() << 1 << 0 << month << QDate(2026, 3, 15) << 1;
    QTest::newRow("second of the month") << QStringList {march.first()} << 1 << 0 << month << QDate(2026, 3, 15) << 2;
    // Both March numbers lie outside April, so the series starts again at 1.
    QTest::newRow("next month starts again") << march << 1 << 0 << month << QDate(2026, 4, 1) << 1;
    // The highest March number is 2, so 3 is proposed.
    QTest::newRow("same month after two") << march << 1 << 0 << month << QDate(2026, 3, 31) << 3;
    // Kinds 0 and 3 share one yearly series, so the highest is 3 and 4 is proposed. Kind 23 in the
    // next row does the same.
    QTest::newRow("yearly VAT-MP shares with VAT") << mixed << 1 << 3 << year << QDate(2026, 7, 1) << 4;
    QTest::newRow("yearly final shares with VAT") << mixed << 1 << 23 << year << QDate(2026, 12, 31) << 4;
    QTest::newRow("correction starts at 1") << mixed << 1 << 2 << year << QDate(2026, 7, 1) << 1;
    // Kinds 2 and 16 are counted together for kind 24: the highest is 2, so 3 is proposed.
    QTest::newRow("corrections share")
        << QStringList {"1|2|2026-02-01 00:00:00|1", "1|16|2026-02-03 00:00:00|2"} << 1 << 24 << year
        << QDate(2026, 8, 1) << 3;
    // Pro-forma (kind 1) counts only its own row with number 6 and ignores kind 0's 5.
    QTest::newRow("pro-forma apart") << others << 1 << 1 << month << QDate(2026, 3, 9) << 7;
    QTest::newRow("bill apart") << others << 1 << 9 << month << QDate(2026, 3, 9) << 1;
    // Kind 11 sees only its own number 3 and gets 4. Kind 12 sees 2 and gets 3.
    QTest::newRow("RR apart") << others << 1 << 11 << month << QDate(2026, 3, 9) << 4;
    QTest::newRow("RR correction apart") << others << 1 << 12 << month << QDate(2026, 3, 9) << 3;
    // Kind 5 counts no stored row, so it gets 1 however many others exist.
    QTest::newRow("duplicate kind has no series") << others << 1 << 5 << month << QDate(2026, 3, 9) << 1;
    // A document put on the 31st still counts for an issue on the same day in January.
    QTest::newRow("31 January") << QStringList {"1|0|2026-01-31 00:00:00|3"} << 1 << 0 << month
                                << QDate(2026, 1, 31) << 4;
    QTest::newRow("1 February") << QStringList {"1|0|2026-01-31 00:00:00|3"} << 1 << 0 << month
                                << QDate(2026, 2, 1) << 1;
    // A document put at midnight on 1 February counts for February and, in the next row, not for
    // January.
    QTest::newRow("first of February counts for February")
        << QStringList {"1|0|2026-02-01 00:00:00|5"} << 1 << 0 << month << QDate(2026, 2, 20) << 6;
    QTest::newRow("first of February not for January")
        << QStringList {"1|0|2026-02-01 00:00:00|5"} << 1 << 0 << month << QDate(2026, 1, 20) << 1;
    QTest::newRow("December holds to the year's end")
        << QStringList {"1|0|2026-12-31 00:00:00|8"} << 1 << 0 << month << QDate(2026, 12, 1) << 9;
    QTest::newRow("new year starts again")
        << QStringList {"1|0|2026-12-31 00:00:00|8"} << 1 << 0 << year << QDate(2027, 1, 1) << 1;
    // The proposal follows the highest number (7), not how many documents there are (2).
    QTest::newRow("typed number raises the series")
        << QStringList {"1|0|2026-03-01 00:00:00|1", "1|0|2026-03-02 00:00:00|7"} << 1 << 0 << month
        << QDate(2026, 3, 3) << 8;
    QTest::newRow("other seller apart") << QStringList {"2|0|2026-03-01 00:00:00|9"} << 1 << 0 << month
                                        << QDate(2026, 3, 3) << 1;
    // Seller 2 counts only its own 9 and ignores seller 1's 2.
    QTest::newRow("second seller's own series") << QStringList {"2|0|2026-03-01 00:00:00|9", "1|0|2026-03-01 00:00:00|2"}
                                                << 2 << 0 << month << QDate(2026, 3, 3) << 10;
    QTest::newRow("no period, no proposal") << march << 1 << 0 << 0 << QDate(2026, 3, 15) << 0;
    QTest::newRow("unknown period, no proposal") << march << 1 << 0 << 3 << QDate(2026, 3, 15) << 0;
}

void TestInvoiceNumbering::nextNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(int, seller);
    QFETCH(int, kind);
    QFETCH(int, period);
    QFETCH(QDate, issued);
    QFETCH(int, expected);

    for (const QString& document : stored) {
        const QStringList values = document.split(QLatin1Char('|'));
        // Only seller, kind, put date and number are set. The insert must return a positive key.
        QVERIFY(MTestDatabase::insert(QStringLiteral("invoice"), {{"id_seller_base", values.at(0).toInt()},
                                                                  {"invoice_kind", values.at(1).toInt()},
                                                                  {"date_put", values.at(2)},
                                                                  {"invoice_index", values.at(3).toInt()}})
                > 0);
    }
    QCOMPARE(MInvoiceNumbering::nextNumber(seller, kind, period, issued), expected);
}

void TestInvoiceNumbering::sellerPeriod()
{
    // The row's id is 4 and its period is 2.
    const qint64 key = MTestDatabase::insert(QStringLiteral("__invoice_seller"),
                                             {{"id", 4}, {"id_invoice_index_format", 2}});
    QVERIFY(key > 0);
    // The row key from the insert, not the id 4, finds the seller. A key with no row gives the
    // fallback 1.
    QCOMPARE(MInvoiceNumbering::sellerPeriod(int(key), 1), 2);
    QCOMPARE(MInvoiceNumbering::sellerPeriod(int(key) + 1, 1), 1);
}

void TestInvoiceNumbering::nextNumberReadsTheSellersPeriodAlone_data()
{
    QTest::addColumn<int>("kind");

    // Kinds 0 and 24 start series of several kinds each, and kinds 1 and 9 start series of one
    // kind, so the check covers both shapes of query.
    QTest::newRow("invoices of six kinds") << 0;
    QTest::newRow("corrections of six kinds") << 24;
    QTest::newRow("pro-forma alone") << 1;
    QTest::newRow("bills alone") << 9;
}

// However many documents the database holds, the next number reads the
// seller's documents of the period and the series' kinds, and no others:
// the index seeks the seller, each kind and the period's dates, and holds
// the number itself.
void TestInvoiceNumbering::nextNumberReadsTheSellersPeriodAlone()
{
    QFETCH(int, kind);

    QSqlQuery plan;
    // EXPLAIN QUERY PLAN returns SQLite's plan steps instead of running the query.
    QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + MInvoiceNumbering::nextNumberSql(kind)));
    // The bound values only let the query run, since the plan depends on the query's shape.
    plan.bindValue(QStringLiteral(":from"), QStringLiteral("2026-03-01 00:00:00"));
    plan.bindValue(QStringLiteral(":to"), QStringLiteral("2026-04-01 00:00:00"));
    plan.bindValue(QStringLiteral(":seller"), 1);
    QVERIFY2(plan.exec(), qPrintable(plan.lastError().text()));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    // Needs a SEARCH on a covering index, with equality on seller and kind and both bounds on
    // date_put. Any index name matches.
    const QRegularExpression seek(QStringLiteral(
        "^SEARCH invoice USING COVERING INDEX \\w+ \\(id_seller_base=\\? AND invoice_kind=\\? AND date_put>\\? AND date_put<\\?\\)$"));
    // Exactly one step reads invoice, so the table is never also scanned or read a second time.
    QCOMPARE(steps.filter(QStringLiteral("invoice")).size(), 1);
    // When the match fails, the message lists every step joined by "; ".
    QVERIFY2(seek.match(steps.filter(QStringLiteral("invoice")).first()).hasMatch(),
             qPrintable(steps.join(QStringLiteral("; "))));
}

INVOICE_TEST_MAIN(TestInvoiceNumbering)
#include "tst_invoicenumbering.moc"
