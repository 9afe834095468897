#include "MTestDatabase.h"
#include "MTestDataEnvironment.h"
#include "data/tax/MTaxPoint.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

// The tax points of the cash method (art. 21 ust. 1): a VAT-MP invoice to a
// taxpayer is taxed on the days it was paid, one to a buyer without a NIP no
// later than the 180th day from the delivery (the delivery day the first), and
// every tax point is found again through the indexes a register reads by.
class TestTaxPoint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void daysOfTheShares_data();
    void daysOfTheShares();

private:
    std::unique_ptr<MTestDatabase> m_db;
};

void TestTaxPoint::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestTaxPoint::daysOfTheShares_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("nip");       // "-": no buyer snapshot at all
    QTest::addColumn<QString>("sale");      // a day, or "yyyy-MM" for a sale month
    QTest::addColumn<QString>("paid");      // "": not paid, "?": marked paid without a day, else the day
    QTest::addColumn<QString>("part");      // "": none, "?": a part without a day, else its day
    QTest::addColumn<QString>("restDay");   // "" for none
    QTest::addColumn<QString>("partDay");
    QTest::addColumn<QString>("state");     // "": has its days, else why it has none

    const QString nip = QStringLiteral("526-000-12-46");
    QTest::newRow("VAT invoice on its sale day") << 0 << nip << "2027-03-05" << "" << "" << "2027-03-05" << "" << "";
    QTest::newRow("taxpayer, paid the next month")
        << 3 << nip << "2027-03-05" << "2027-04-02" << "" << "2027-04-02" << "" << "";
    QTest::newRow("taxpayer, not paid") << 3 << nip << "2027-03-05" << "" << "" << "" << "" << "niezapłacone";
    QTest::newRow("taxpayer, paid without a day") << 3 << nip << "2027-03-05" << "?" << "" << "" << "" << "bez daty";
    QTest::newRow("taxpayer, a part paid, the rest not")
        << 3 << nip << "2027-03-05" << "" << "2027-03-20" << "" << "2027-03-20" << "niezapłacone";
    QTest::newRow("taxpayer, a part without a day is in the rest")
        << 3 << nip << "2027-03-05" << "2027-04-02" << "?" << "2027-04-02" << "" << "";
    QTest::newRow("taxpayer, paid without a day after a part")
        << 3 << nip << "2027-03-05" << "?" << "2027-03-20" << "" << "" << "bez daty";
    // 03.10.2026 is the first day: 29 days of October, 30 of November, 31, 31, 28, and 31 of March.
    QTest::newRow("no NIP, not paid: the 180th day")
        << 3 << "" << "2026-10-03" << "" << "" << "2027-03-31" << "" << "";
    QTest::newRow("no NIP, paid before the 180th day")
        << 3 << "" << "2026-10-03" << "2026-11-15" << "" << "2026-11-15" << "" << "";
    QTest::newRow("no NIP, paid after the 180th day")
        << 3 << "" << "2026-10-03" << "2027-05-01" << "" << "2027-03-31" << "" << "";
    QTest::newRow("a PESEL is no NIP") << 3 << "85031512344" << "2026-10-03" << "" << "" << "2027-03-31" << ""
                                       << "";
    QTest::newRow("eleven digits that are no PESEL are a number")
        << 3 << "85031512345" << "2026-10-03" << "" << "" << "" << "" << "niezapłacone";
    QTest::newRow("a NIP field without a digit") << 3 << "brak" << "2026-10-03" << "" << "" << "2027-03-31" << ""
                                                 << "";
    QTest::newRow("no buyer") << 3 << "-" << "2026-10-03" << "" << "" << "2027-03-31" << "" << "";
    // Delivered in October as a month: its last day, 31.10.2026, is the first of the 180.
    QTest::newRow("no NIP, a sale month") << 3 << "" << "2026-10" << "" << "" << "2027-04-28" << "" << "";
    QTest::newRow("no NIP, a part before the 180th day")
        << 3 << "" << "2026-10-03" << "" << "2026-12-01" << "2027-03-31" << "2026-12-01" << "";
    QTest::newRow("no NIP, a part after the 180th day")
        << 3 << "" << "2026-10-03" << "" << "2027-05-10" << "2027-03-31" << "2027-03-31" << "";
    QTest::newRow("VAT-MP correction on its issue day")
        << 4 << nip << "2027-03-05" << "2027-04-02" << "" << "2027-03-10" << "" << "";
}

void TestTaxPoint::daysOfTheShares()
{
    QFETCH(int, kind);
    QFETCH(QString, nip);
    QFETCH(QString, sale);
    QFETCH(QString, paid);
    QFETCH(QString, part);
    QFETCH(QString, restDay);
    QFETCH(QString, partDay);
    QFETCH(QString, state);

    const int idBuyer = nip == QLatin1String("-")
                            ? 0
                            : int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                                        {{QStringLiteral("firm"), QStringLiteral("Nabywca")},
                                                         {QStringLiteral("nip"), nip}}));
    const bool month = sale.size() == 7;
    QVariantMap row{{QStringLiteral("invoice_kind"), kind},
                    {QStringLiteral("id_buyer"), idBuyer},
                    {QStringLiteral("date_put"), QStringLiteral("2027-03-10 00:00:00")},
                    {QStringLiteral("date_sell"), QString((month ? sale + QStringLiteral("-01") : sale) + QStringLiteral(" 00:00:00"))},
                    {QStringLiteral("date_sell_in_months"), month ? 1 : 0},
                    {QStringLiteral("is_payed"), paid.isEmpty() ? 0 : 1}};
    if (!paid.isEmpty() && paid != QLatin1String("?"))
        row.insert(QStringLiteral("date_payed"), paid);
    if (!part.isEmpty()) {
        row.insert(QStringLiteral("brutto_part"), 100);
        if (part != QLatin1String("?"))
            row.insert(QStringLiteral("date_payed_part"), part);
    }
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"), row));

    const QString i = QStringLiteral("i");
    const QStringList days = MTestDatabase::rows(
        QStringLiteral("SELECT IFNULL(%1, '') || '|' || IFNULL(%2, '') || '|' || "
                       "CASE WHEN %3 THEN 'bez daty' WHEN %4 THEN 'niezapłacone' ELSE '' END "
                       "FROM invoice i WHERE i.id = %5")
            .arg(MTaxPoint::daySql(MTaxPoint::Rule::TaxPoint, i), MTaxPoint::partDaySql(i),
                 MTaxPoint::paidWithoutDaySql(i), MTaxPoint::awaitingPaymentSql(i))
            .arg(id));
    QCOMPARE(days, QStringList{restDay + QLatin1Char('|') + partDay + QLatin1Char('|') + state});

    // Each tax point is found as a register finds its documents, and only on its day.
    for (const QString& day : {restDay, partDay}) {
        if (day.isEmpty())
            continue;
        const QDate date = QDate::fromString(day, Qt::ISODate);
        for (const QDate& from : {date, date.addDays(1)}) {
            QSqlQuery query;
            query.prepare(QStringLiteral("SELECT count(*) FROM invoice i WHERE i.id = %1 AND %2 AND %3")
                              .arg(id)
                              .arg(MTaxPoint::candidatesSql(i), MTaxPoint::inPeriodSql(MTaxPoint::Rule::TaxPoint, i)));
            MTaxPoint::bindPeriod(query, from, from);
            QVERIFY(query.exec() && query.next());
            QCOMPARE(query.value(0).toInt() == 1, from == date || (from.toString(Qt::ISODate) == restDay
                                                                   || from.toString(Qt::ISODate) == partDay));
        }
    }
}

INVOICE_TEST_MAIN(TestTaxPoint)
#include "tst_taxpoint.moc"
