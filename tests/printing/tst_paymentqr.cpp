/*
 * Tests how a payment QR text is built from a stored invoice and its seller snapshot, and which
 * refusal reason comes back when no code may be made. Each case writes rows with the MTestDatabase
 * helpers and calls MPaymentQr::text, which returns the text or an empty string and can also fill
 * a reason. The tables are emptied before every case, so ids and joins never carry over. One case
 * also draws the code with MQrCode, decodes the image and checks that each field stays in its
 * place.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MQrDecode.h"
#include "data/paper/MPaymentQr.h"
#include "data/paper/MQrCode.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// The payment text of a document's QR code and the reasons why a document gets none,
// on documents stored in a database made by the schema script.
class TestPaymentQr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void checks_data();
    void checks();
    void relatedDocuments_data();
    void relatedDocuments();
    void fieldsKeepToTheirPlaces_data();
    void fieldsKeepToTheirPlaces();

private:
    // Its database must already be open when initTestCase runs, since that slot only checks it.
    MTestDatabase m_db;
    // Holds the QR images written by fieldsKeepToTheirPlaces; it is checked before use.
    QTemporaryDir m_dir;
};

namespace {

// Passes the tax number check digit; the refusal rows change one digit or drop one to fail it.
const QString validNip = QStringLiteral("526-025-02-74");
// Passes the account checksum; the "account checksum" row changes only its last digit.
const QString validAccount = QStringLiteral("61 1090 1014 0000 0712 1981 2874");
// The expected text for the default document: tax number as digits only, "PL", the account's 26
// digits, 1 234,56 as 123456 grosze padded to nine digits, the short name, the number built from
// the pattern, then three empty fields, nine fields in all.
const QString paymentOf123456 =
    QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|FV 7/2024|||");

// A stored document with its seller snapshot: a bank-transfer invoice in PLN of 1 234,56
// numbered "FV 7/2024", whose seller would get a code; `seller` and `invoice` change columns.
int storeDocument(const QVariantMap& seller = {}, const QVariantMap& invoice = {})
{
    QVariantMap sellerRow{
        {QStringLiteral("firm"), QStringLiteral("Firma Testowa Spółka z o.o.")},
        {QStringLiteral("firm_short"), QStringLiteral("Firma Testowa")},
        {QStringLiteral("nip"), validNip},
        {QStringLiteral("bank_account"), validAccount},
        {QStringLiteral("invoice_index_format_text"), QStringLiteral("FV [nr]/[rrrr]")},
    };
    // A key given in `seller` replaces the default column of the same name or adds a new one.
    for (auto it = seller.begin(); it != seller.end(); ++it)
        sellerRow.insert(it.key(), it.value());

    // The seller snapshot is inserted first, because the invoice row needs its id.
    QVariantMap invoiceRow{
        {QStringLiteral("id_seller"), MTestDatabase::insert(QStringLiteral("invoice_seller"), sellerRow)},
        {QStringLiteral("invoice_kind"), 0},
        {QStringLiteral("invoice_index"), 7},
        {QStringLiteral("global_brutto"), 1234.56},
        {QStringLiteral("id_pay_form"), 2},
        {QStringLiteral("id_currency"), 0},
        {QStringLiteral("payed"), 0},
        {QStringLiteral("date_put"), QStringLiteral("2024-01-15")},
    };
    for (auto it = invoice.begin(); it != invoice.end(); ++it)
        invoiceRow.insert(it.key(), it.value());
    // The new invoice's id, which MPaymentQr::text takes.
    return int(MTestDatabase::insert(QStringLiteral("invoice"), invoiceRow));
}

// The document's one VAT summary row, as its save would leave it: its gross and the part of it paid.
void storeSummary(int idInvoice, double gross, double grossPart)
{
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{QStringLiteral("id_invoice"), idInvoice},
                                                                 {QStringLiteral("brutto_price"), gross},
                                                                 {QStringLiteral("brutto_part_price"), grossPart}});
}

// Joins an advance invoice to the final invoice that settles it; used only by the advance
// scenarios.
void join(int idInvoice, int idJoined)
{
    MTestDatabase::insert(QStringLiteral("invoice_join"),
                          {{QStringLiteral("id_invoice"), idInvoice}, {QStringLiteral("id_invoice_join"), idJoined}});
}

// Calls text only for its reason; the returned text is dropped.
QString reasonOf(int idInvoice)
{
    QString reason;
    MPaymentQr::text(idInvoice, &reason);
    return reason;
}

}

void TestPaymentQr::initTestCase()
{
    // Fails the whole run with the database's error text if the connection did not open.
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
}

void TestPaymentQr::init()
{
    // invoice_summary_vat is not cleared here; its rows point at invoice ids.
    for (const char* table : {"invoice", "invoice_seller", "invoice_join"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

void TestPaymentQr::checks_data()
{
    QTest::addColumn<QVariantMap>("seller");
    QTest::addColumn<QVariantMap>("invoice");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");

    const QString firm = QStringLiteral("firm");
    const QString firmShort = QStringLiteral("firm_short");
    const QString nip = QStringLiteral("nip");
    const QString account = QStringLiteral("bank_account");
    const QString pattern = QStringLiteral("invoice_index_format_text");
    const QString gross = QStringLiteral("global_brutto");
    const QString kind = QStringLiteral("invoice_kind");
    const QString payForm = QStringLiteral("id_pay_form");

    // A refused row expects an empty text and the given reason, read as UTF-8 because the reasons
    // hold Polish letters.
    auto refused = [](const char* name, const QVariantMap& seller, const QVariantMap& invoice, const char* reason) {
        QTest::newRow(name) << seller << invoice << QString::fromUtf8(reason) << QString();
    };
    // An accepted row expects an empty reason together with the text.
    auto accepted = [](const char* name, const QVariantMap& seller, const QVariantMap& invoice, const QString& text) {
        QTest::newRow(name) << seller << invoice << QString() << text;
    };

    accepted("bank transfer in PLN", {}, {}, paymentOf123456);

    // One document per check, in the order they are made.
    refused("RR invoice", {}, {{kind, 11}}, "Jest to faktura RR.");
    refused("RR correction", {}, {{kind, 12}}, "Jest to faktura RR.");
    // With the short name empty, the full name is the one measured.
    refused("1: name of 21 characters", {{firmShort, QStringLiteral("")}, {firm, QStringLiteral("Przedsiębiorstwo ABCD")}}, {},
            "Nazwa sprzedawcy ma więcej niż 20 znaków.");
    refused("2: tax number of 9 digits", {{nip, QStringLiteral("526-025-02-7")}}, {}, "NIP sprzedawcy nie ma 10 znaków");
    refused("3: account of 25 digits", {{account, QStringLiteral("6110901014000007121981287")}}, {},
            "Numer konta bankowego sprzedawcy (bez kodu kraju) nie ma 26 znaków.");
    // 10 000 000,00 gives 1000000000 grosze, ten digits; 9 999 999,99 below is the largest amount
    // that still fits in nine.
    refused("4: amount of 10 characters", {}, {{gross, 10000000.00}}, "Kwota brutto ma więcej niż 9 znaków.");
    // The pattern gives 29 characters before "7/2024", so 35 in all; the accepted row below
    // shortens the prefix to 26 for exactly 32.
    refused("5: number of 35 characters", {{pattern, QStringLiteral("FAKTURA-VAT-SPRZEDAZ-ODDZIAL-[nr]/[rrrr]")}}, {},
            "Numer dokumentu ma więcej niż 32 znaki.");
    refused("6: amount zero", {}, {{gross, 0.0}}, "Kwota brutto nie jest dodatnia.");
    refused("6: amount negative", {}, {{gross, -12.5}}, "Kwota brutto nie jest dodatnia.");
    refused("7: currency other than PLN", {}, {{QStringLiteral("id_currency"), 1}}, "Dokument nie jest w walucie PLN.");
    refused("8: cash", {}, {{payForm, 1}}, "Wybrana forma płatności nie jest pusta lub nie jest przelewem.");
    refused("8: pay form 3", {}, {{payForm, 3}}, "Wybrana forma płatności nie jest pusta lub nie jest przelewem.");
    refused("9: paid", {}, {{QStringLiteral("payed"), 1}}, "Dokument ma tekst \"zapłacono\".");
    refused("9: marked paid in payment control", {}, {{QStringLiteral("is_payed"), 1}},
            "Dokument jest oznaczony w kontroli płatności jako zapłacony.");
    refused("10: account checksum", {{account, QStringLiteral("61 1090 1014 0000 0712 1981 2875")}}, {},
            "Numer konta bankowego sprzedawcy jest nieprawidłowy lub nie jest kontem polskim.");
    refused("11: tax number check digit", {{nip, QStringLiteral("5260250275")}}, {}, "NIP sprzedawcy jest nieprawidłowy.");
    // The tax number length fails before the zero amount and the cash pay form are looked at, so
    // only its reason comes back.
    refused("first failing check decides", {{nip, QStringLiteral("123")}}, {{gross, 0.0}, {payForm, 1}},
            "NIP sprzedawcy nie ma 10 znaków");

    // Blanks and a leading "PL" are removed from the account before its length and checksum are
    // tested.
    accepted("account with blanks and PL", {{account, QStringLiteral("PL61 1090 1014 0000 0712 1981 2874")}}, {},
             paymentOf123456);
    // Pay form 0 counts as empty and is accepted like a transfer.
    accepted("no pay form", {}, {{payForm, 0}}, paymentOf123456);
    accepted("full name of 20 characters when the short one is empty",
             {{firmShort, QStringLiteral("")}, {firm, QStringLiteral("  Przedsiębiorstwo AB  ")}}, {},
             QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Przedsiębiorstwo AB|FV 7/2024|||"));
    accepted("number of 32 characters", {{pattern, QStringLiteral("FAKTURA-VAT-SPRZEDAZ-ODDZ-[nr]/[rrrr]")}}, {},
             QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|"
                            "FAKTURA-VAT-SPRZEDAZ-ODDZ-7/2024|||"));
    // The field separator leaves the field before its length is checked.
    accepted("separator in the short name", {{firmShort, QStringLiteral("Firma|Testowa")}}, {},
             QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|FirmaTestowa|FV 7/2024|||"));
    accepted("separators make a full name of 22 characters fit",
             {{firmShort, QStringLiteral("")}, {firm, QStringLiteral("|Przedsiębiorstwo AB|")}}, {},
             QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Przedsiębiorstwo AB|FV 7/2024|||"));
    accepted("separators in the number", {{pattern, QStringLiteral("FV|[nr]||[rrrr]")}}, {},
             QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|FV72024|||"));
    accepted("largest amount of 9 characters", {}, {{gross, 9999999.99}},
             QStringLiteral("5260250274|PL|61109010140000071219812874|999999999|Firma Testowa|FV 7/2024|||"));
    // 0,005 is half a grosz; the expected 000000001 shows it rounds up to one grosz.
    accepted("half a grosz rounds up", {}, {{gross, 0.005}},
             QStringLiteral("5260250274|PL|61109010140000071219812874|000000001|Firma Testowa|FV 7/2024|||"));
}

void TestPaymentQr::checks()
{
    QFETCH(QVariantMap, seller);
    QFETCH(QVariantMap, invoice);
    QFETCH(QString, reason);
    QFETCH(QString, text);

    const int id = storeDocument(seller, invoice);
    // A sentinel, so the accepted rows prove that text() writes an empty reason rather than
    // leaving the argument untouched.
    QString given = QStringLiteral("<not set>");
    QCOMPARE(MPaymentQr::text(id, &given), text);
    QCOMPARE(given, reason);
}

void TestPaymentQr::relatedDocuments_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");

    // The duplicate is stored with another seller, number 9 and gross 1,00, yet its expected text
    // is its parent invoice's.
    QTest::newRow("duplicate: amount, number and seller of its invoice")
        << QStringLiteral("duplicate") << QString() << paymentOf123456;
    // The parent's gross is 1000,00 and the correction keeps the default 1234,56, so 234,56 is
    // left to pay, giving 000023456 and the correction's own number FV 8/2024.
    QTest::newRow("correction raising the total: the difference")
        << QStringLiteral("raising correction") << QString()
        << QStringLiteral("5260250274|PL|61109010140000071219812874|000023456|Firma Testowa|FV 8/2024|||");
    QTest::newRow("duplicate of a raising correction")
        << QStringLiteral("duplicate of correction") << QString()
        << QStringLiteral("5260250274|PL|61109010140000071219812874|000023456|Firma Testowa|FV 8/2024|||");
    // 1000,00 against a parent of 1234,56 leaves minus 234,56, which fails the positive amount
    // check.
    QTest::newRow("correction lowering the total")
        << QStringLiteral("lowering correction") << QStringLiteral("Kwota brutto nie jest dodatnia.") << QString();
    // The expected 900,00 is the final gross of 1234,56 less the advances' 200,00 and 34,56 and
    // less its own part of 100,00; with an own part of 1000,00 nothing stays to pay.
    QTest::newRow("final invoice: advance parts subtracted")
        << QStringLiteral("advances") << QString()
        << QStringLiteral("5260250274|PL|61109010140000071219812874|000090000|Firma Testowa|FV 7/2024|||");
    QTest::newRow("final invoice paid in full by advances")
        << QStringLiteral("paid by advances") << QStringLiteral("Kwota brutto nie jest dodatnia.") << QString();
    // Id 4711 has no row, so the seller fields are empty and the first check to fail is the tax
    // number length.
    QTest::newRow("no such document: its empty seller fails the checks")
        << QStringLiteral("missing") << QStringLiteral("NIP sprzedawcy nie ma 10 znaków") << QString();
    // A duplicate whose parent is not set gives neither a text nor a reason.
    QTest::newRow("duplicate without its invoice") << QStringLiteral("orphan duplicate") << QString() << QString();
}

void TestPaymentQr::relatedDocuments()
{
    QFETCH(QString, scenario);
    QFETCH(QString, reason);
    QFETCH(QString, text);

    const QString parent = QStringLiteral("id_parent_invoice");
    const QString gross = QStringLiteral("global_brutto");
    const QString part = QStringLiteral("brutto_part");
    const QString kind = QStringLiteral("invoice_kind");
    const QString index = QStringLiteral("invoice_index");
    // A seller that differs from the parent's, so a duplicate's text can only match if it comes
    // from the parent.
    const QVariantMap otherSeller{{QStringLiteral("firm_short"), QStringLiteral("Inna Firma")},
                                  {QStringLiteral("nip"), QStringLiteral("1234563218")},
                                  {QStringLiteral("invoice_index_format_text"), QStringLiteral("DUP/[nr]")}};

    int id = 0;
    if (scenario == QLatin1String("duplicate")) {
        const int invoice = storeDocument();
        id = storeDocument(otherSeller, {{kind, 5}, {parent, invoice}, {index, 9}, {gross, 1.0}});
    } else if (scenario == QLatin1String("raising correction") || scenario == QLatin1String("duplicate of correction")) {
        const int invoice = storeDocument({}, {{gross, 1000.0}});
        id = storeDocument({}, {{kind, 2}, {parent, invoice}, {index, 8}});
        if (scenario == QLatin1String("duplicate of correction"))
            id = storeDocument(otherSeller, {{kind, 6}, {parent, id}, {index, 9}, {gross, 5.0}});
    } else if (scenario == QLatin1String("lowering correction")) {
        const int invoice = storeDocument();
        id = storeDocument({}, {{kind, 2}, {parent, invoice}, {index, 8}, {gross, 1000.0}});
    } else if (scenario == QLatin1String("advances") || scenario == QLatin1String("paid by advances")) {
        // Both advances are settled in full; their parts equal their gross.
        const int first = storeDocument({}, {{kind, 19}, {index, 1}, {gross, 200.0}, {part, 200.0}});
        const int second = storeDocument({}, {{kind, 19}, {index, 2}, {gross, 34.56}, {part, 34.56}});
        const double own = scenario == QLatin1String("advances") ? 100.0 : 1000.0;
        id = storeDocument({}, {{kind, 23}, {part, own}});
        storeSummary(first, 200.0, 200.0);
        storeSummary(second, 34.56, 34.56);
        // The final invoice's summary row records nothing paid yet.
        storeSummary(id, 1234.56, 0.0);
        join(id, first);
        join(id, second);
    } else if (scenario == QLatin1String("orphan duplicate")) {
        id = storeDocument({}, {{kind, 5}});
    } else {
        id = 4711;
    }

    // Text and reason come from two separate calls, so each call is checked on its own.
    QCOMPARE(MPaymentQr::text(id), text);
    QCOMPARE(reasonOf(id), reason);
}

void TestPaymentQr::fieldsKeepToTheirPlaces_data()
{
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");

    // The number field comes from the pattern with [nr] as 12 and [rrrr] as the year of date_put.
    QTest::newRow("separators") << "A|B|C" << "FV|[nr]|[rrrr]" << "ABC" << "FV122024";
    QTest::newRow("line breaks") << "Firma\nTestowa" << "FV\n[nr]/[rrrr]" << "Firma Testowa" << "FV 12/2024";
    // By the expected values, each control character becomes a blank, a CR LF pair becomes a
    // single blank, and leading and trailing ones are trimmed.
    QTest::newRow("carriage return, tab and other controls")
        << "\tFirma\r\nTes\x01towa\x7f" << "FV\r[nr]\x1b/[rrrr]" << "Firma Tes towa" << "FV 12 /2024";
}

// A banking application reads the code's fields between the separators and on one line.
void TestPaymentQr::fieldsKeepToTheirPlaces()
{
    QFETCH(QString, shortName);
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(QString, number);

    const int id = storeDocument({{QStringLiteral("firm_short"), shortName},
                                  {QStringLiteral("invoice_index_format_text"), pattern}},
                                 {{QStringLiteral("invoice_index"), 12}});
    const QString text = MPaymentQr::text(id);
    // On an empty text the failure message shows the refusal reason.
    QVERIFY2(!text.isEmpty(), qPrintable(reasonOf(id)));
    QVERIFY(m_dir.isValid());
    const QString folder = m_dir.path() + QLatin1Char('/');
    // The image is written into the temporary folder; an empty HTML result means it was not made.
    QVERIFY(!MQrCode::htmlImage(text, folder, false, 96, 96, 20, 20, 8).isEmpty());

    // The image file named by MQrCode::fileName is read back to the bytes the code holds.
    const QByteArray read = decodeQrPng(folder + MQrCode::fileName(text, false), folder + QStringLiteral("framed.png"));
    // A line break in the decoded bytes would split the payment text across lines.
    QVERIFY2(!read.contains('\n') && !read.contains('\r'), read.constData());
    const QStringList fields = QString::fromUtf8(read).split(QLatin1Char('|'));
    // Nine fields mean no separator was left inside a field or added by the encoding.
    QCOMPARE(fields.size(), 9);
    QCOMPARE(fields.at(4), name);
    QCOMPARE(fields.at(5), number);
    // The amount field stays 123456 grosze however the name and the number were cleaned.
    QCOMPARE(fields.at(3), QStringLiteral("000123456"));
}

INVOICE_TEST_MAIN(TestPaymentQr)
#include "tst_paymentqr.moc"
