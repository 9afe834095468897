/*
 * Tests formatInvoiceNumber, which fills the tokens of a number pattern from a sequence number,
 * month and year. It also tests two lookups built on it: invoiceNumber takes a seller's pattern
 * from the snapshot or the working-copy table, and invoiceNumberById takes a saved document and
 * its seller. initTestCase fills the test database once, and the lookup rows depend on those ids.
 * Every row with a missing seller, document, pattern or sequence number expects an empty result.
 */
#include "MTestDatabase.h"
#include "MTestDataEnvironment.h"
#include "data/documents/MDocumentNumber.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestDocumentNumber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pattern_data();
    void pattern();
    void hugeWidthIsBounded();
    void numberFromSnapshotOrWorkingCopy_data();
    void numberFromSnapshotOrWorkingCopy();
    void numberOfSavedDocument_data();
    void numberOfSavedDocument();

private:
    // Fails the running test and shows both the database error and the statement.
    void exec(const QString& sql);
    MTestDatabase m_db;
};

void TestDocumentNumber::exec(const QString& sql)
{
    QSqlQuery query;
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + QLatin1String(": ") + sql));
}

// Two sellers whose snapshot and working copy keys differ, so that reading the
// wrong table or key shows.
void TestDocumentNumber::initTestCase()
{
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));

    // Sellers 3 and 4 get different patterns in the snapshot table, and seller 5 gets an empty
    // one.
    const QString snapshot = QStringLiteral(
        "INSERT INTO invoice_seller (id, firm, invoice_index_format_text, time_create, time_modify) "
        "VALUES (%1, 'Firma', '%2', current_timestamp, current_timestamp)");
    exec(snapshot.arg(3).arg(QStringLiteral("FV/[nr]/[mm]/[rrrr]")));
    exec(snapshot.arg(4).arg(QStringLiteral("[nr|4]/[rr]")));
    exec(snapshot.arg(5).arg(QString()));
    // The working-copy row has __id 3 but id 4, with a third pattern. Finding K/... for seller 3
    // shows the lookup goes by __id, and seller 4 finding nothing shows it does not go by id.
    exec(QStringLiteral("INSERT INTO __invoice_seller (__id, id, firm, invoice_index_format_text, time_create, "
                        "time_modify) VALUES (3, 4, 'Firma', 'K/[nr|3]/[m]', current_timestamp, current_timestamp)"));

    const QString document = QStringLiteral(
        "INSERT INTO invoice (id, id_seller, invoice_index, date_put, date_sell, date_pay, time_create, time_modify) "
        "VALUES (%1, %2, %3, '%4', '%4', '%4', current_timestamp, current_timestamp)");
    // Document 10 belongs to seller 3 in March 2015 and 11 to seller 4 in November 2019. Document
    // 12 has sequence number 0, 13 points at a seller that does not exist, and no document 14
    // exists.
    exec(document.arg(10).arg(3).arg(7).arg(QStringLiteral("2015-03-31 00:00:00")));
    exec(document.arg(11).arg(4).arg(7).arg(QStringLiteral("2019-11-01 00:00:00")));
    exec(document.arg(12).arg(4).arg(0).arg(QStringLiteral("2019-11-01 00:00:00")));
    exec(document.arg(13).arg(99).arg(1).arg(QStringLiteral("2019-11-01 00:00:00")));
}

void TestDocumentNumber::pattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");

    // [nr] is the sequence number and [nr|w] the same number zero-padded to w digits. [m] and [mm]
    // give the month without and with a leading zero, and [r] to [rrrr] give the last one to four
    // digits of the year.
    QTest::newRow("number, month, full year") << "FV/[nr]/[mm]/[rrrr]" << 7 << 3 << 2015 << "FV/7/03/2015";
    QTest::newRow("padded number, two-digit year") << "[nr|4]/[rr]" << 7 << 3 << 2015 << "0007/15";
    QTest::newRow("longer number is not cut") << "[nr|2]" << 123 << 3 << 2015 << "123";
    QTest::newRow("month without zero, last year digit") << "[m].[r]" << 11 << 11 << 2019 << "11.9";
    QTest::newRow("month below ten") << "[m]|[mm]" << 1 << 9 << 2019 << "9|09";
    QTest::newRow("three year digits") << "[rrr]" << 1 << 1 << 2015 << "015";
    QTest::newRow("no token") << "Faktura" << 7 << 3 << 2015 << "Faktura";
    // Every occurrence of a token is replaced, so [rr][rr] with 2024 gives 2424.
    QTest::newRow("tokens repeated") << "[nr]-[nr]/[mm]/[mm]/[rr][rr]" << 5 << 10 << 2024 << "5-5/10/10/2424";
    QTest::newRow("plain and padded number") << "[nr]/[nr|3]" << 7 << 3 << 2015 << "7/007";
    QTest::newRow("same width token twice") << "[nr|3]/[nr|3]" << 7 << 3 << 2015 << "007/007";
    // Only the first width token's exact text is replaced, everywhere it occurs: [nr|3]/[nr|5]
    // gives 007/[nr|5].
    QTest::newRow("only the first width token is read") << "[nr|3]/[nr|5]" << 7 << 3 << 2015 << "007/[nr|5]";
    // An unreadable or negative width still replaces the token but pads nothing, and [nr|4 without
    // its bracket is no token.
    QTest::newRow("unreadable width pads nothing") << "A[nr|x]" << 7 << 3 << 2015 << "A7";
    QTest::newRow("negative width pads nothing") << "[nr|-3]" << 7 << 3 << 2015 << "7";
    QTest::newRow("width token without bracket") << "[nr|4" << 7 << 3 << 2015 << "[nr|4";
    // Tokens are matched case-sensitively.
    QTest::newRow("capitals are no tokens") << "[NR]/[MM]/[RRRR]" << 7 << 3 << 2015 << "[NR]/[MM]/[RRRR]";
    QTest::newRow("Polish text kept") << "Rachunek nr [nr] z [rrrr] r." << 12 << 6 << 2020 << "Rachunek nr 12 z 2020 r.";
}

void TestDocumentNumber::pattern()
{
    QFETCH(QString, pattern);
    QFETCH(int, index);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, expected);
    QCOMPARE(formatInvoiceNumber(pattern, index, month, year), expected);
}

void TestDocumentNumber::hugeWidthIsBounded()
{
    // A width of 2000000000 is capped: the result is 256 characters, the number 7 padded with
    // zeros on the left.
    const QString number = formatInvoiceNumber(QStringLiteral("[nr|2000000000]"), 7, 1, 2020);
    QCOMPARE(number.size(), 256);
    QVERIFY(number.endsWith(QLatin1String("07")));
    QVERIFY(number.startsWith(QLatin1String("000")));
}

void TestDocumentNumber::numberFromSnapshotOrWorkingCopy_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("idSeller");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("expected");

    QTest::newRow("snapshot by its id") << 7 << 3 << true << "FV/7/03/2015";
    QTest::newRow("working copy by its __id") << 7 << 3 << false << "K/007/3";
    QTest::newRow("working copy not found") << 7 << 4 << false << "";
    QTest::newRow("snapshot not found") << 7 << 99 << true << "";
    QTest::newRow("empty pattern") << 7 << 5 << true << "";
    QTest::newRow("index zero") << 0 << 3 << true << "";
    QTest::newRow("seller zero") << 7 << 0 << true << "";
}

void TestDocumentNumber::numberFromSnapshotOrWorkingCopy()
{
    QFETCH(int, index);
    QFETCH(int, idSeller);
    QFETCH(bool, saved);
    QFETCH(QString, expected);
    // Month 3 and year 2015 are passed in, and saved picks the snapshot table by id or the working
    // copy by __id.
    QCOMPARE(invoiceNumber(index, idSeller, 3, 2015, saved), expected);
}

void TestDocumentNumber::numberOfSavedDocument_data()
{
    QTest::addColumn<int>("idInvoice");
    QTest::addColumn<QString>("expected");

    // The month and year come from the document's own dates, so 2015-03-31 gives 03 and 2015.
    QTest::newRow("month and year of the issue date") << 10 << "FV/7/03/2015";
    QTest::newRow("padded, another year") << 11 << "0007/19";
    QTest::newRow("document without sequence number") << 12 << "";
    QTest::newRow("seller snapshot missing") << 13 << "";
    QTest::newRow("document missing") << 14 << "";
    QTest::newRow("id zero") << 0 << "";
}

void TestDocumentNumber::numberOfSavedDocument()
{
    QFETCH(int, idInvoice);
    QFETCH(QString, expected);
    QCOMPARE(invoiceNumberById(idInvoice), expected);
}

INVOICE_TEST_MAIN(TestDocumentNumber)
#include "tst_documentnumber.moc"
