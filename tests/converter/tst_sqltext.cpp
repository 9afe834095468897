/*
 * Checks the SQL text the converter writes: quoted string literals, integers and six-decimal
 * reals, local times, the column clause of each record class, and a whole INSERT statement for a
 * record read from an archive. Most cases compare against fixed expected text. Reals and times are
 * also compared against Qt's own formatting over thousands of generated values. Quoted text is run
 * through an in-memory SQLite database to prove it gives back the same characters. The process
 * time zone, set through TZ, is shared state: every slot that changes it sets it back to UTC,
 * which initTestCase sets first.
 */
#include "CArchiveReader.h"
#include "CBytes.h"
#include "CLocalTime.h"
#include "CRecord.h"
#include "CRecordClass.h"
#include "CRecordStore.h"
#include "CSqlWriter.h"
#include "CWritten.h"
#include "MTestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <ctime>

// QtTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows that its partner fetches with QFETCH.
class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quotesTexts_data();
    void quotesTexts();
    void quotedTextsGiveTheRealCharactersBack_data();
    void quotedTextsGiveTheRealCharactersBack();
    void formatsNumbers();
    void formatsTimes_data();
    void formatsTimes();
    void doublesAsQtWritesThem();
    void timesAsQtShowsThem_data();
    void timesAsQtShowsThem();
    void columnsFollowTheArchiveOrder_data();
    void columnsFollowTheArchiveOrder();
    void statementOfARecord();
};

namespace {

void setTimeZone(const QByteArray& zone)
{
    // Setting TZ alone is not enough: tzset makes the C library read it again, so local-time
    // conversions done after this call use the new zone.
    qputenv("TZ", zone);
    tzset();
}

// How the converter wrote a double before it formatted numbers itself: Qt's
// fixed form, a negative value keeping its sign however small.
QByteArray qtFixed(double value)
{
    const QByteArray text = QByteArray::number(value, 'f', 6);
    // When the sign bit is set but the text has no minus, as for -0.0 or -0.0000001 rounding to
    // zero, a '-' is put in front, so both give "-0.000000".
    return std::signbit(value) && !text.startsWith('-') ? '-' + text : text;
}

// How the converter wrote a time before it converted times itself: Qt's local time.
QByteArray qtLocalTime(qint64 seconds)
{
    // Negative counts, and counts more than a day past the last second of 9999, become the empty
    // literal before QDateTime sees them, so the qint64 maximum never reaches it. The spare day
    // leaves room for zones behind UTC whose local date is still in 9999.
    if (seconds < 0 || seconds > Q_INT64_C(253402300799) + 86400)
        return "''";
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    if (!local.isValid() || local.date().year() > 9999)
        return "''";
    // The C locale keeps the digits and separators independent of the system locale, and the
    // result is wrapped in apostrophes as an SQL literal.
    return '\'' + QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + '\'';
}

} // namespace

void TestSqlText::initTestCase()
{
    // Every row of formatsTimes and of timesAsQtShowsThem assumes UTC as the starting zone.
    setTimeZone("UTC");
}

void TestSqlText::quotesTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("quoted");

    // An empty (null) QByteArray still yields the two-apostrophe literal, never an empty output.
    QTest::newRow("empty text") << QByteArray() << QByteArray("''");
    QTest::newRow("plain text") << QByteArray("abc") << QByteArray("'abc'");
    QTest::newRow("one apostrophe") << QByteArray("'") << QByteArray("''''");
    QTest::newRow("name with an apostrophe") << QByteArray("O'Neil") << QByteArray("'O''Neil'");
    // Control characters are taken out of the literal and joined back with ||, and a CR LF pair
    // becomes a single char(13,10).
    QTest::newRow("line break in the middle") << QByteArray("a\r\nb") << QByteArray("'a' || char(13,10) || 'b'");
    QTest::newRow("tab and lone line feeds") << QByteArray("a\tb\nc") << QByteArray("'a' || char(9) || 'b' || char(10) || 'c'");
    // When the text starts or ends with a control character, no empty '' piece is added at that
    // end.
    QTest::newRow("line breaks at both ends") << QByteArray("\nx\r") << QByteArray("char(10) || 'x' || char(13)");
    QTest::newRow("only a line break") << QByteArray("\r\n") << QByteArray("char(13,10)");
    // Backslashes are copied as they are, because SQLite string literals have no backslash
    // escapes; only the apostrophe is doubled.
    QTest::newRow("backslash sequences stay as they are") << QByteArray("a\\nb\\") << QByteArray("'a\\nb\\'");
    QTest::newRow("Windows-1250 bytes unchanged") << QByteArray("\xa3\xf3\x64\x9f") << QByteArray("'\xa3\xf3\x64\x9f'");
}

void TestSqlText::quotesTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, quoted);
    QCOMPARE(CWritten::quoted(text), quoted);
}

void TestSqlText::quotedTextsGiveTheRealCharactersBack_data()
{
    QTest::addColumn<QByteArray>("text");

    // Builds 5000 CR LF lines, which gives 5000 char(13,10) pieces joined into one expression.
    QByteArray manyLines;
    for (int i = 0; i < 5000; ++i)
        manyLines += "wiersz\r\n";
    QTest::newRow("line break in the middle") << QByteArray("a\r\nb");
    QTest::newRow("tabs, feeds and apostrophes") << QByteArray("\t'a'\n\nb'\t");
    QTest::newRow("backslash sequences") << QByteArray("a\\nb\\t");
    QTest::newRow("250 line feeds in a row") << QByteArray(250, '\n');
    QTest::newRow("5000 lines") << manyLines;
    QTest::newRow("Polish letters") << QByteArray("\xa3\xf3\x64\x9f\r\n\xaf\xf3\xb3\xe6");
}

// The quoted form is run through SQLite itself: the text must come back whole,
// however many line breaks it holds, and the statement must stay on one line.
void TestSqlText::quotedTextsGiveTheRealCharactersBack()
{
    QFETCH(QByteArray, text);
    const QByteArray quoted = CWritten::quoted(text);
    // No raw CR, LF or tab may remain in the literal, so one statement always fits on one line.
    QVERIFY(!quoted.contains('\n'));
    QVERIFY(!quoted.contains('\r'));
    QVERIFY(!quoted.contains('\t'));

    // Both the statement and the expected text are decoded with Windows-1250, so 8-bit bytes
    // compare as the same characters on both sides.
    QTextCodec* codec = QTextCodec::codecForName("Windows-1250");
    // A named connection to an in-memory database keeps each row isolated and leaves nothing on
    // disk.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("quoted"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    {
        // The query lives in its own scope so it is destroyed before the connection is closed and
        // removed.
        QSqlQuery query(db);
        // On a parse failure the SQLite error text is printed with the failure.
        QVERIFY2(query.exec(QStringLiteral("SELECT ") + codec->toUnicode(quoted)), qPrintable(query.lastError().text()));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), codec->toUnicode(text));
    }
    db.close();
    // The last handle is dropped first, so removeDatabase finds the connection unused and the next
    // row can add it again under the same name.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("quoted"));
}

void TestSqlText::formatsNumbers()
{
    // Integers are plain decimal; reals always carry six decimals. A negative value that rounds to
    // zero keeps its minus sign, while 0.0000004 gives an unsigned zero.
    QCOMPARE(CWritten::integer(-3), QByteArray("-3"));
    QCOMPARE(CWritten::integer(2147483647), QByteArray("2147483647"));
    QCOMPARE(CWritten::real(1.5), QByteArray("1.500000"));
    QCOMPARE(CWritten::real(0.0), QByteArray("0.000000"));
    QCOMPARE(CWritten::real(-1234567.125), QByteArray("-1234567.125000"));
    QCOMPARE(CWritten::real(1e9), QByteArray("1000000000.000000"));
    QCOMPARE(CWritten::real(-0.0), QByteArray("-0.000000"));
    QCOMPARE(CWritten::real(-0.0000001), QByteArray("-0.000000"));
    QCOMPARE(CWritten::real(0.0000004), QByteArray("0.000000"));
}

void TestSqlText::formatsTimes_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("epoch in UTC") << QByteArray("UTC") << qint64(0) << QByteArray("'1970-01-01 00:00:00'");
    // CET-1 is a POSIX TZ string one hour east of UTC, so second 0 is written as 01:00:00.
    QTest::newRow("epoch one hour east") << QByteArray("CET-1") << qint64(0) << QByteArray("'1970-01-01 01:00:00'");
    QTest::newRow("a day in 2010") << QByteArray("UTC") << qint64(1262347384) << QByteArray("'2010-01-01 12:03:04'");
    QTest::newRow("after 2038") << QByteArray("UTC") << qint64(4102444800) << QByteArray("'2100-01-01 00:00:00'");
    QTest::newRow("before the epoch") << QByteArray("UTC") << qint64(-1) << QByteArray("''");
    QTest::newRow("last second of 9999") << QByteArray("UTC") << qint64(253402300799) << QByteArray("'9999-12-31 23:59:59'");
    // Any count whose date falls after year 9999 becomes the empty literal.
    QTest::newRow("year 10000") << QByteArray("UTC") << qint64(253402300800) << QByteArray("''");
    QTest::newRow("largest count") << QByteArray("UTC") << std::numeric_limits<qint64>::max() << QByteArray("''");
}

void TestSqlText::formatsTimes()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, seconds);
    QFETCH(QByteArray, text);
    setTimeZone(zone);
    const QByteArray formatted = CWritten::time(CTime{seconds});
    // UTC is restored before QCOMPARE, because a failing QCOMPARE returns from the slot and would
    // skip the reset.
    setTimeZone("UTC");
    QCOMPARE(formatted, text);
}

// Amounts keep the text they always had: Qt rounds a value exactly halfway
// between two sixth decimals (an odd multiple of 1/128) away from zero.
void TestSqlText::doublesAsQtWritesThem()
{
    // 0.0078125 has a 5 in the seventh decimal, so it lies exactly halfway; it must be written
    // 0.007813, and its negative must be written -0.007813. The large, tiny and subnormal values
    // test the length of the fixed form and its sign.
    QVector<double> values = {0.0078125, -0.0078125, 2.5 / 128, 1000.9921875, -97.1328125, 0.5e-6, 1.5e-6,
                              0.1, 0.7, 1e15, 1e16, 1e22, 1e60, 1e300, -1e300, 1.7976931348623157e308,
                              5e-324, -5e-324, 123456789.0000005, 999999.9999995};
    for (int k = -3000; k <= 3000; ++k)
        values << k / 128.0 << k / 100.0 << k * 1.15 << k / 1024.0 + 0.5 << k * 0.0000005;
    // A fixed seed makes the random values the same on every run.
    QRandomGenerator random(20240501);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random.generate64();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // Random bit patterns reach every exponent, including subnormals; NaN and infinities are
        // skipped.
        if (std::isfinite(any))
            values << any;
        // An integer scaled by 2 to the power of minus 0 to 39 is an exact binary fraction, often
        // a tie at the sixth decimal; the second value mimics amounts given in hundredths.
        values << std::ldexp(double(random.bounded(100000000)), -int(random.bounded(40)))
               << random.bounded(1000000000) / 100.0;
    }
    int different = 0;
    for (double value : values) {
        const QByteArray written = CWritten::real(value);
        // Every difference is counted, but only the first five are printed, which keeps the log
        // short.
        if (written != qtFixed(value) && ++different <= 5)
            qWarning("%.17g: %s, not %s", value, written.constData(), qtFixed(value).constData());
    }
    QCOMPARE(different, 0);
}

void TestSqlText::timesAsQtShowsThem_data()
{
    QTest::addColumn<QByteArray>("zone");

    QTest::newRow("Warsaw") << QByteArray("Europe/Warsaw");
    QTest::newRow("London, whose summer time once lasted all year") << QByteArray("Europe/London");
    QTest::newRow("New York") << QByteArray("America/New_York");
    QTest::newRow("St. John's, half an hour off") << QByteArray("America/St_Johns");
    QTest::newRow("Lord Howe, half an hour of summer time") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("Kathmandu, a quarter of an hour off") << QByteArray("Asia/Kathmandu");
    QTest::newRow("Apia, a day left out") << QByteArray("Pacific/Apia");
    QTest::newRow("rules without a zone file") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
    QTest::newRow("UTC") << QByteArray("UTC");
}

// Times keep the text they always had in every zone: at each change of the
// clock and a second and an hour around it, and after 2037, where Qt takes
// the rules of the same day of 2037.
void TestSqlText::timesAsQtShowsThem()
{
    QFETCH(QByteArray, zone);
    setTimeZone(zone);
    QVector<qint64> times = {0, 1, 86399, 2145916799, 2145916800, 2147483647, 2147483648, 4107542399, 4107542400,
                             Q_INT64_C(253402300799), Q_INT64_C(253402300799) + 3600, Q_INT64_C(253402300799) + 86400};
    // QTimeZone needs a zone id. The POSIX rule string and UTC have no slash, so they use Warsaw's
    // transitions, which for them serve only as extra sample times.
    const QTimeZone timeZone(zone.contains('/') ? zone : QByteArray("Europe/Warsaw"));
    const auto transitions = timeZone.transitions(QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                                                  QDateTime::fromSecsSinceEpoch(2145916799, Qt::UTC));
    for (const QTimeZone::OffsetData& transition : transitions) {
        const qint64 at = transition.atUtc.toSecsSinceEpoch();
        // Offsets of a second, half an hour and an hour on both sides of each change cover the
        // whole-hour, half-hour and quarter-hour zones in the rows.
        for (qint64 around : {-3601, -3600, -1801, -1, 0, 1, 1799, 3599, 3600})
            times << at + around;
    }
    // Every second year to 2100, on days that include 29 and 31; invalid dates such as 31 April
    // are skipped. The hours are near midnight, early morning and midday, each one second before
    // the half hour.
    for (int year = 2038; year <= 2100; year += 2) {
        for (int month = 1; month <= 12; ++month) {
            for (int day : {1, 15, 28, 29, 31}) {
                const QDate date(year, month, day);
                if (!date.isValid())
                    continue;
                for (int hour : {0, 1, 2, 3, 12, 23})
                    times << QDateTime(date, QTime(hour, 29, 59), Qt::UTC).toSecsSinceEpoch();
            }
        }
    }
    // Guards against the sample shrinking, for example when a zone yields no transitions.
    QVERIFY(times.size() > 2000);
    // One writer for all, twice over, as a run writes them: the seconds around
    // a change of the clock share their hours, which it keeps.
    CBytes bytes;
    CLocalTime localTime;
    // The writer appends to bytes and converts through the shared localTime object.
    CSqlWriter sql(bytes, localTime);
    int different = 0;
    // The second pass repeats every time after the writer has seen them all, so whatever it keeps
    // from earlier conversions must not change the text.
    for (int pass = 0; pass < 2; ++pass) {
        for (qint64 seconds : times) {
            // Clearing before each call leaves exactly one literal in the buffer.
            bytes.clear();
            sql.time(CTime{seconds});
            const QByteArray written(bytes.data(), int(bytes.size()));
            if (written != qtLocalTime(seconds) && ++different <= 5)
                qWarning("%lld: %s, not %s", seconds, written.constData(), qtLocalTime(seconds).constData());
        }
    }
    // Restored before QCOMPARE, which returns from the slot on failure.
    setTimeZone("UTC");
    QCOMPARE(different, 0);
}

void TestSqlText::columnsFollowTheArchiveOrder_data()
{
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArray>("columns");

    // Each clause lists the columns in archive order and ends with " VALUES (", ready for the
    // values to follow.
    QTest::newRow("country") << QByteArray("CCountry") << QByteArray("(id, name) VALUES (");
    QTest::newRow("province") << QByteArray("CProvince") << QByteArray("(id, name) VALUES (");
    QTest::newRow("buyer") << QByteArray("CBuyer")
                           << QByteArray("(id, id_province, id_country, time_create, time_modify, firm, nip, regon, bank, "
                                         "bank_account, address, city, zipcode, phone, fax, email, www, "
                                         "permit_person_firstname, permit_person_secondname, permit_person_pesel, "
                                         "additional, reduct) VALUES (");
    QTest::newRow("closing text") << QByteArray("CEndText")
                                  << QByteArray("(id, time_create, time_modify, content) VALUES (");
    QTest::newRow("document") << QByteArray("CInvoice")
                              << QByteArray("(id, id_seller, id_seller_base, id_buyer, id_pay_form, id_end_text, "
                                            "invoice_index, id_invoice_index_format, time_create, time_modify, "
                                            "date_put, date_sell, date_pay, place_put, payed, global_netto, "
                                            "global_brutto, invoice_kind, id_parent_invoice, id_currency, day_period, "
                                            "pay_text, count_from_netto) VALUES (");
    QTest::newRow("correction reason") << QByteArray("CInvoiceCorrectMisc")
                                       << QByteArray("(id, id_invoice, correct_reason) VALUES (");
    QTest::newRow("numbering format") << QByteArray("CInvoiceIndexFormat") << QByteArray("(id, name, period) VALUES (");
    QTest::newRow("document line") << QByteArray("CInvoiceProductMisc")
                                   << QByteArray("(id, id_invoice, id_product, amount, reduct) VALUES (");
    QTest::newRow("payment form") << QByteArray("CPayForm") << QByteArray("(id, basic_form, second_form) VALUES (");
    QTest::newRow("product") << QByteArray("CProduct")
                             << QByteArray("(id, netto_price, vat, vat_text, time_create, time_modify, name, code, unit, "
                                           "additional, symbol, vat_kind, id_currency, count_from_netto, "
                                           "brutto_price) VALUES (");
    QTest::newRow("seller") << QByteArray("CSeller")
                            << QByteArray("(id, id_invoice_index_format, id_province, id_country, id_kind, time_create, "
                                          "time_modify, firm, nip, regon, bank, bank_account, address, city, zipcode, "
                                          "phone, fax, email, www, permit_person_firstname, permit_person_secondname, "
                                          "permit_person_pesel, additional, invoice_index_format_text) VALUES (");
}

void TestSqlText::columnsFollowTheArchiveOrder()
{
    QFETCH(QByteArray, className);
    QFETCH(QByteArray, columns);
    const CRecordClass* recordClass = CRecordClass::find(className);
    QVERIFY(recordClass);
    QCOMPARE(recordClass->columnsClause(), columns);
    // The lookup matches the exact class name; a lowercased name must find nothing.
    QVERIFY(!CRecordClass::find(className.toLower()));
}

void TestSqlText::statementOfARecord()
{
    // id 7, the 8-bit text O'Neil.
    QByteArray bytes = QByteArray::fromHex("07000000") + char(6) + "O'Neil";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchiveReader ar(&buffer);
    const CRecordClass& countryClass = *CRecordClass::find("CCountry");
    CBytes draft;
    CRecordStore store;
    // The record is read from the archive with the country class, so its fields come out in that
    // class's column order.
    const CRecord country(countryClass, CRecord::Serialize(ar, countryClass, 1, 0, draft, store));
    // The table name comes from the argument, not from the class. Values are joined with commas
    // and no spaces, and the apostrophe in the text is doubled.
    QCOMPARE(CWritten::statement(country, "country"), QByteArray("INSERT INTO country(id, name) VALUES (7,'O''Neil');"));
    QCOMPARE(CWritten::statement(country, "province"), QByteArray("INSERT INTO province(id, name) VALUES (7,'O''Neil');"));
}

INVOICE_TEST_MAIN(TestSqlText)
#include "tst_sqltext.moc"
