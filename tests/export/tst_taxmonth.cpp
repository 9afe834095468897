#include "MJpkTestFile.h"
#include "MTestDatabase.h"
#include "MTestDocumentPdf.h"
#include "MTestPdf.h"
#include "data/MDefaultOptions.h"
#include "data/MJpkFaWriter.h"
#include "data/MJpkVatWriter.h"
#include "data/MRecompute.h"
#include "data/MProgramPaths.h"
#include "data/MRegisterData.h"
#include "resources/MResources.h"

#include <QLocale>
#include <QMap>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// One month of every sales document kind, saved with the save's own
// computation, and what its stored totals, the VAT register, JPK_VAT and
// JPK_FA make of each document. Every expected amount is worked out by hand
// from the documents' lines.
class TestTaxMonth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachDocumentCounts_data();
    void eachDocumentCounts();
    void filesPassTheirSchemas();
    void printedReverseChargeAndMargin_data();
    void printedReverseChargeAndMargin();

private:
    int addDocument(const QString& name, int kind, const QString& lines, const QVariantMap& fields);

    std::unique_ptr<MTestDatabase> m_db;
    QMap<QString, int> m_ids;
    QString m_jpkVat;
    QString m_jpkFa;
    int m_run = 0;
};

namespace {

// Rate ids of the seeded table vat.
const QMap<QString, int> rateValues{{QStringLiteral("5%"), 5}, {QStringLiteral("8%"), 8}, {QStringLiteral("23%"), 23}};

QString money(const QString& column)
{
    return QStringLiteral("printf('%.2f', ") + column + QLatin1Char(')');
}

// The K fields of a JPK_VAT line, or the P fields of a JPK_FA line, that carry amounts or the
// kind's flags, in their order.
QString fields(const QString& line, const QStringList& names)
{
    QStringList found;
    for (const QString& piece : line.split(QLatin1Char(';'))) {
        const QString name = piece.section(QLatin1Char('='), 0, 0);
        if (names.contains(name) || name.startsWith(QLatin1String("K_")) || name.startsWith(QLatin1String("P_13"))
            || name.startsWith(QLatin1String("P_14")))
            found << piece;
    }
    return found.join(QLatin1Char(';'));
}

QString lineOf(const QStringList& lines, const QString& numberField, const QString& number)
{
    for (const QString& line : lines) {
        if (MJpkTestFile::part(line, numberField) == number)
            return line;
    }
    return QStringLiteral("<none>");
}

} // namespace

// `lines`: "quantity x price rate" parts joined by "|", the price net ("n"), gross ("g") or a
// margin price with its gross margin ("m199.99/49.99").
int TestTaxMonth::addDocument(const QString& name, int kind, const QString& lines, const QVariantMap& fields)
{
    QVariantMap row{{QStringLiteral("invoice_kind"), kind},
                    {QStringLiteral("id_seller_base"), 1},
                    {QStringLiteral("id_seller"), m_ids.value(QStringLiteral("seller snapshot"))},
                    {QStringLiteral("id_buyer"), m_ids.value(QStringLiteral("buyer snapshot"))},
                    {QStringLiteral("invoice_index_string"), name},
                    {QStringLiteral("date_put"), QStringLiteral("2024-03-15 00:00:00")},
                    {QStringLiteral("date_sell"), QStringLiteral("2024-03-15 00:00:00")},
                    {QStringLiteral("summary_count"), 0},
                    {QStringLiteral("count_from_netto"), lines.contains(QLatin1String(" n")) ? 1 : 0}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"), row));
    for (const QString& line : lines.split(QLatin1Char('|'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString rate = parts[2];
        const QChar basis = parts[1].at(0);
        const QStringList prices = parts[1].mid(1).split(QLatin1Char('/'));
        const int idProduct = int(MTestDatabase::insert(
            QStringLiteral("invoice_product"),
            {{QStringLiteral("name"), QString(QStringLiteral("Towar ") + rate)},
             {QStringLiteral("unit"), QStringLiteral("szt.")},
             {QStringLiteral("netto_price"), basis == QLatin1Char('n') ? prices[0] : QStringLiteral("0")},
             {QStringLiteral("brutto_price"), basis == QLatin1Char('n') ? QStringLiteral("0") : prices[0]},
             {QStringLiteral("profit_brutto"), prices.value(1, QStringLiteral("0"))},
             {QStringLiteral("vat"), rateValues.value(rate)},
             {QStringLiteral("vat_text"), rate},
             {QStringLiteral("count_from_netto"), basis == QLatin1Char('n') ? 1 : 0}}));
        MTestDatabase::insert(QStringLiteral("invoice_product_misc"), {{QStringLiteral("id_invoice"), id},
                                                                     {QStringLiteral("id_product"), idProduct},
                                                                     {QStringLiteral("amount"), parts[0]},
                                                                     {QStringLiteral("reduct"), 0},
                                                                     {QStringLiteral("reduct_percent"), 1}});
    }
    m_ids.insert(name, id);
    return id;
}

void TestTaxMonth::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM seller")));
    const QVariantMap seller{{QStringLiteral("firm"), QStringLiteral("Sprzedawca S.A.")},
                             {QStringLiteral("nip"), QStringLiteral("525-000-12-56")},
                             {QStringLiteral("address"), QStringLiteral("ul. Prosta 12")},
                             {QStringLiteral("city"), QStringLiteral("Warszawa")},
                             {QStringLiteral("zipcode"), QStringLiteral("00-850")}};
    QVariantMap sellerRecord = seller;
    sellerRecord.insert({{QStringLiteral("id"), 1},
                         {QStringLiteral("regon"), QStringLiteral("123456785")},
                         {QStringLiteral("id_province"), 7},
                         {QStringLiteral("province2"), QStringLiteral("warszawski")},
                         {QStringLiteral("province3"), QStringLiteral("Warszawa")},
                         {QStringLiteral("street"), QStringLiteral("Prosta")},
                         {QStringLiteral("address_number1"), QStringLiteral("12")},
                         {QStringLiteral("city_post"), QStringLiteral("Warszawa")},
                         {QStringLiteral("financial_office_code"), QStringLiteral("1403")}});
    MTestDatabase::insert(QStringLiteral("seller"), sellerRecord);
    m_ids.insert(QStringLiteral("seller snapshot"), int(MTestDatabase::insert(QStringLiteral("invoice_seller"), seller)));
    m_ids.insert(QStringLiteral("buyer snapshot"),
                 int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                           {{QStringLiteral("firm"), QStringLiteral("Nabywca Sp. z o.o.")},
                                            {QStringLiteral("nip"), QStringLiteral("526-000-12-46")},
                                            {QStringLiteral("address"), QStringLiteral("ul. Długa 5")},
                                            {QStringLiteral("city"), QStringLiteral("Kraków")},
                                            {QStringLiteral("zipcode"), QStringLiteral("30-001")}})));
    const int procedure = int(MTestDatabase::insert(
        QStringLiteral("invoice_end_text"), {{QStringLiteral("content"), QStringLiteral("Procedura marży - towary używane.")}}));

    // The order: 1 300,00 net at 8 %, 1 404,00 gross, of which 500,00 came in advance.
    const int advance = addDocument(QStringLiteral("FZ/1"), 19, QStringLiteral("1 n1300.00 8%"),
                                    {{QStringLiteral("brutto_part"), 500}});
    // The final invoice with "Kwota wpłaty" left at 0.
    const int final = addDocument(QStringLiteral("FK/1"), 23, QStringLiteral("1 n1300.00 8%"), {});
    const int margin = addDocument(QStringLiteral("FM/1"), 27, QStringLiteral("1 m199.99/49.99 23%"),
                                   {{QStringLiteral("hide_vat"), 1}, {QStringLiteral("id_end_text2"), procedure}});
    const int reverse = addDocument(QStringLiteral("FO/1"), 15, QStringLiteral("10 n6.50 8%"), {});
    addDocument(QStringLiteral("KZ/1"), 20, QStringLiteral("1 n1300.00 8%"),
                {{QStringLiteral("id_parent_invoice"), advance}, {QStringLiteral("brutto_part"), 600}});
    const int finalCorrection = addDocument(QStringLiteral("KK/1"), 24, QStringLiteral("1 n1200.00 8%"),
                                            {{QStringLiteral("id_parent_invoice"), final}});
    addDocument(QStringLiteral("KM/1"), 28, QStringLiteral("1 m179.99/29.99 23%"),
                {{QStringLiteral("id_parent_invoice"), margin}, {QStringLiteral("hide_vat"), 1},
                 {QStringLiteral("id_end_text2"), procedure}});
    addDocument(QStringLiteral("KO/1"), 16, QStringLiteral("8 n6.50 8%"), {{QStringLiteral("id_parent_invoice"), reverse}});
    addDocument(QStringLiteral("FV/1"), 0, QStringLiteral("1 n100.00 23%"), {{QStringLiteral("is_cancelled"), 1}});
    addDocument(QStringLiteral("FZ/2"), 19, QStringLiteral("1 n100.08 23%|1 n113.89 8%|1 n117.14 5%"),
                {{QStringLiteral("brutto_part"), 100}});
    for (int id : {final, finalCorrection})
        MTestDatabase::insert(QStringLiteral("invoice_join"),
                              {{QStringLiteral("id_invoice"), id}, {QStringLiteral("id_invoice_join"), advance}});

    QList<int> documents;
    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (!it.key().contains(QLatin1String("snapshot")))
            documents << it.value();
    }
    for (int id : documents) {
        QVERIFY(MTestDatabase::exec(QStringLiteral("begin")));
        const MRecompute::Result result = MRecompute::recomputeDocument(id);
        QVERIFY2(result.ok(), qPrintable(result.firstError));
        QVERIFY(MTestDatabase::exec(QStringLiteral("commit")));
    }
    m_run = MRegisterData::build(QDate(2024, 3, 1), QDate(2024, 3, 31), {QStringLiteral("1")});
    QVERIFY(m_run > 0);

    m_jpkVat = m_db->path(QStringLiteral("jpk_vat.xml"));
    MJpkVatRequest vat;
    vat.ids = documents;
    vat.idSeller = 1;
    vat.dateFrom = QDate(2024, 3, 1);
    vat.dateTo = QDate(2024, 3, 31);
    QCOMPARE(MJpkVatWriter::write(m_jpkVat, vat).outcome, MJpkVatWriter::Outcome::Written);

    MJpkFaRequest fa;
    fa.ids = documents;
    fa.currencySymbol = QStringLiteral("PLN");
    fa.dateFrom = vat.dateFrom;
    fa.dateTo = vat.dateTo;
    fa.officeCode = QStringLiteral("1403");
    fa.idSeller = 1;
    const QString faFolder = m_db->path(QStringLiteral("fa"));
    QVERIFY(QDir().mkpath(faFolder));
    m_jpkFa = faFolder + QStringLiteral("/jpk_fa.xml");
    QCOMPARE(MJpkFaWriter::write(m_jpkFa, fa).outcome, MJpkFaWriter::Outcome::Written);
}

void TestTaxMonth::eachDocumentCounts_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("totals");   // net|VAT|gross|net part|VAT part|gross part
    QTest::addColumn<QString>("parts");    // per rate: rate:net part:VAT part:gross part
    QTest::addColumn<QString>("registerRows"); // per rate: rate:net:VAT:gross; empty when not listed
    QTest::addColumn<QString>("jpkVat");   // K fields, "<none>" when the document has no row
    QTest::addColumn<QString>("jpkFa");    // amounts and flags, "<none>" when the document has no record

    // 500,00 of 1 404,00 received: 1 300,00 * 500 / 1 404 = 462,96 net and 104,00 * 500 / 1 404 = 37,04 VAT.
    QTest::newRow("advance, counted by what was received")
        << "FZ/1" << "1300.00|104.00|1404.00|462.96|37.04|500.00" << "8%:462.96:37.04:500.00"
        << "8%:462.96:37.04:500.00" << "K_17=462.96;K_18=37.04"
        << "P_13_2=1300.00;P_14_2=104.00;P_15=1404.00;P_18=false;P_106E_2=false;P_106E_3=false;"
           "ZALZaplata=500.00;ZALPodatek=37.04";
    // The whole order less the advance: 1 300,00 - 462,96 and 104,00 - 37,04, whatever was paid on it.
    QTest::newRow("final invoice with nothing paid, less its advance")
        << "FK/1" << "1300.00|104.00|1404.00|0.00|0.00|0.00" << "8%:0.00:0.00:0.00" << "8%:837.04:66.96:904.00"
        << "K_17=837.04;K_18=66.96" << "P_13_2=837.04;P_14_2=66.96;P_15=904.00;P_18=false;P_106E_2=false;P_106E_3=false";
    // Margin 49,99 at 23 %: VAT 49,99 - 49,99 * 100 / 123 = 49,99 - 40,64 = 9,35, taxed on 40,64;
    // the price less that VAT is 190,64.
    QTest::newRow("margin invoice, taxed on its margin")
        << "FM/1" << "190.64|9.35|199.99|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "23%:40.64:9.35:49.99"
        << "K_19=40.64;K_20=9.35"
        << "P_15=199.99;P_18=false;P_106E_2=false;P_106E_3=true;P_106E_3A=procedura marży - towary używane";
    // 10 * 6,50 = 65,00, the VAT being the buyer's.
    QTest::newRow("reverse charge, no VAT of its own")
        << "FO/1" << "65.00|0.00|65.00|0.00|0.00|0.00" << "8%:0.00:0.00:0.00" << "" << "K_31=65.00"
        << "P_15=65.00;P_18=true;P_106E_2=false;P_106E_3=false";
    // 600,00 received: 1 300,00 * 600 / 1 404 = 555,56 and 104,00 * 600 / 1 404 = 44,44; less the advance's.
    QTest::newRow("advance correction, by what was received")
        << "KZ/1" << "1300.00|104.00|1404.00|555.56|44.44|600.00" << "8%:555.56:44.44:600.00"
        << "8%:92.60:7.40:100.00" << "K_17=92.60;K_18=7.40"
        << "P_13_2=0.00;P_14_2=0.00;P_15=0.00;P_18=false;P_106E_2=false;P_106E_3=false";
    // 1 200,00 - 462,96 = 737,04 and 96,00 - 37,04 = 58,96 against 837,04 and 66,96; 1 296,00 - 500,00 = 796,00
    // against 904,00.
    QTest::newRow("final invoice correction, the difference of the remainders")
        << "KK/1" << "1200.00|96.00|1296.00|0.00|0.00|0.00" << "8%:0.00:0.00:0.00" << "8%:-100.00:-8.00:-108.00"
        << "K_17=-100.00;K_18=-8.00"
        << "P_13_2=-100.00;P_14_2=-8.00;P_15=-108.00;P_18=false;P_106E_2=false;P_106E_3=false";
    // Margin 29,99: VAT 29,99 - 24,38 = 5,61 on 24,38; against 9,35 on 40,64.
    QTest::newRow("margin correction, the difference of the margins")
        << "KM/1" << "174.38|5.61|179.99|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "23%:-16.26:-3.74:-20.00"
        << "K_19=-16.26;K_20=-3.74"
        << "P_15=-20.00;P_18=false;P_106E_2=false;P_106E_3=true;P_106E_3A=procedura marży - towary używane";
    // 8 * 6,50 = 52,00 against 65,00.
    QTest::newRow("reverse-charge correction")
        << "KO/1" << "52.00|0.00|52.00|0.00|0.00|0.00" << "8%:0.00:0.00:0.00" << "" << "K_31=-13.00"
        << "P_15=-13.00;P_18=true;P_106E_2=false;P_106E_3=false";
    QTest::newRow("cancelled invoice counts nowhere")
        << "FV/1" << "100.00|23.00|123.00|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "" << "<none>" << "<none>";
    // 100,00 of 369,10 received: gross shares 33,35 + 33,32 + 33,32 = 99,99; the cent goes to the largest,
    // at 23 %, on its gross and net: 100,08 * 100 / 369,10 = 27,11 + 0,01.
    QTest::newRow("three-rate advance, the shares add up to the payment")
        << "FZ/2" << "331.11|37.99|369.10|89.72|10.30|100.00" << "5%:31.74:1.59:33.32;8%:30.86:2.47:33.32;23%:27.12:6.24:33.36"
        << "5%:31.74:1.59:33.32;8%:30.86:2.47:33.32;23%:27.12:6.24:33.36"
        << "K_15=31.74;K_16=1.59;K_17=30.86;K_18=2.47;K_19=27.12;K_20=6.24"
        << "P_13_1=100.08;P_14_1=23.02;P_13_2=113.89;P_14_2=9.11;P_13_3=117.14;P_14_3=5.86;P_15=369.10;P_18=false;"
           "P_106E_2=false;P_106E_3=false;ZALZaplata=100.00;ZALPodatek=10.30";
}

void TestTaxMonth::eachDocumentCounts()
{
    QFETCH(QString, number);
    QFETCH(QString, totals);
    QFETCH(QString, parts);
    QFETCH(QString, registerRows);
    QFETCH(QString, jpkVat);
    QFETCH(QString, jpkFa);
    const QString id = QString::number(m_ids.value(number));

    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT ")
                                 + QStringList{money("global_netto"), money("global_vat"), money("global_brutto"),
                                               money("global_netto_part"), money("global_vat_part"),
                                               money("global_brutto_part")}
                                       .join(QStringLiteral(" || '|' || "))
                                 + QStringLiteral(" FROM invoice WHERE id = ") + id)
                 .join(QString()),
             totals);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT v.name || ':' || ") + money("s.netto_part_price")
                                 + QStringLiteral(" || ':' || ") + money("s.vat_part_price") + QStringLiteral(" || ':' || ")
                                 + money("s.brutto_part_price")
                                 + QStringLiteral(" FROM invoice_summary_vat s JOIN vat v ON v.id = s.id_vat "
                                                  "WHERE s.id_invoice = ")
                                 + id + QStringLiteral(" ORDER BY v.val"))
                 .join(QLatin1Char(';')),
             parts);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text || ':' || ") + money("netto")
                                 + QStringLiteral(" || ':' || ") + money("vat") + QStringLiteral(" || ':' || ")
                                 + money("brutto") + QStringLiteral(" FROM __invoice_vat_summary WHERE id = ")
                                 + QString::number(m_run) + QStringLiteral(" AND id_invoice = ") + id
                                 + QStringLiteral(" ORDER BY vat_val"))
                 .join(QLatin1Char(';')),
             registerRows);

    const QString vatLine = lineOf(MJpkTestFile::elements(m_jpkVat, QStringLiteral("SprzedazWiersz")),
                                   QStringLiteral("DowodSprzedazy"), number);
    QCOMPARE(vatLine == QLatin1String("<none>") ? vatLine : fields(vatLine, {}), jpkVat);
    const QString faLine =
        lineOf(MJpkTestFile::elements(m_jpkFa, QStringLiteral("Faktura")), QStringLiteral("P_2A"), number);
    QCOMPARE(faLine == QLatin1String("<none>")
                 ? faLine
                 : fields(faLine, {QStringLiteral("P_15"), QStringLiteral("P_18"), QStringLiteral("P_106E_2"),
                                   QStringLiteral("P_106E_3"), QStringLiteral("P_106E_3A"),
                                   QStringLiteral("ZALZaplata"), QStringLiteral("ZALPodatek")}),
             jpkFa);
}

void TestTaxMonth::filesPassTheirSchemas()
{
    QCOMPARE(MJpkTestFile::schemaErrors(m_jpkVat, QStringLiteral("Schemat_JPK_VAT(3)_v1-1.xsd")), QString());
    QCOMPARE(MJpkTestFile::schemaErrors(m_jpkFa, QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd")), QString());
    // The control sums follow the records: 1 404,00 + 904,00 + 199,99 + 65,00 + 0,00 - 108,00 - 20,00 - 13,00
    // + 369,10 = 2 801,09, and the output tax of the rows 37,04 + 66,96 + 9,35 + 7,40 - 8,00 - 3,74 + 1,59 + 2,47
    // + 6,24 = 119,31.
    QCOMPARE(MJpkTestFile::part(MJpkTestFile::elements(m_jpkFa, QStringLiteral("FakturaCtrl")).value(0),
                                QStringLiteral("WartoscFaktur")),
             QStringLiteral("2801.09"));
    QCOMPARE(MJpkTestFile::part(MJpkTestFile::elements(m_jpkVat, QStringLiteral("SprzedazCtrl")).value(0),
                                QStringLiteral("PodatekNalezny")),
             QStringLiteral("119.31"));
}

void TestTaxMonth::printedReverseChargeAndMargin_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("reverse charge: net to pay, the buyer's VAT named")
        << "FO/1"
        << QStringList{QStringLiteral("FAKTURA"), QStringLiteral("odwrotne obciążenie"), QStringLiteral("65,00"),
                       QStringLiteral("Do zapłaty: 65,00 PLN")}
        << QStringList{QStringLiteral("70,20"), QStringLiteral("5,20")};
    QTest::newRow("margin: the price to pay and the procedure")
        << "FM/1"
        << QStringList{QStringLiteral("FAKTURA"), QStringLiteral("marża"), QStringLiteral("199,99"),
                       QStringLiteral("Do zapłaty: 199,99 PLN"), QStringLiteral("Procedura marży - towary używane.")}
        << QStringList{QStringLiteral("9,35"), QStringLiteral("190,64")};
}

void TestTaxMonth::printedReverseChargeAndMargin()
{
    QFETCH(QString, number);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);

    initInvoiceResources();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    MDefaultOptions::store(m_db->path(QStringLiteral("dokumenty/")));
    MProgramPaths::pathTemp = m_db->path(QStringLiteral("work/"));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("temp")));

    const QString fileName = m_db->path(number.section(QLatin1Char('/'), 0, 0) + QStringLiteral(".pdf"));
    QVERIFY(MTestDocumentPdf::print(m_ids.value(number), fileName));

    const QString text = MTestPdf::pageTexts(fileName).join(QLatin1Char(' '));
    int from = 0;
    for (const QString& expected : inOrder) {
        const int at = text.indexOf(expected, from, Qt::CaseInsensitive);
        QVERIFY2(at >= 0, qPrintable(expected + QStringLiteral(" in order in: ") + text));
        from = at + expected.size();
    }
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" in: ") + text));
    QCOMPARE(MTestPdf::pageImages(fileName, 50).size(), 1);
}

QTEST_MAIN(TestTaxMonth)
#include "tst_taxmonth.moc"
