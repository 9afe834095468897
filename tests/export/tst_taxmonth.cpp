#include "MJpkTestFile.h"
#include "MTaxTestSeller.h"
#include "MTestDatabase.h"
#include "MTestDocumentPdf.h"
#include "MTestEnvironment.h"
#include "MTestPdf.h"
#include "data/program/MDefaultOptions.h"
#include "data/tax/MJpkFaWriter.h"
#include "data/tax/MJpkVatWriter.h"
#include "data/documents/MRecompute.h"
#include "data/program/MProgramPaths.h"
#include "data/paper/MQuickViewHtml.h"
#include "data/tax/MRegisterData.h"
#include "data/tax/MVatSummary.h"
#include "printing/MDocTemplate.h"
#include "resources/MResources.h"

#include <QLocale>
#include <QMap>
#include <QSqlQuery>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// One month of every sales document kind, saved with the save's own
// computation, and what its stored totals, the VAT register, JPK_VAT and
// JPK_FA make of each document; then the turn of December 2026 into January
// 2027, whose documents are taxed by sales and payments on either side of
// their issue and in euro at several ratings. Every expected amount is worked
// out by hand from the documents' lines.
class TestTaxMonth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachDocumentCounts_data();
    void eachDocumentCounts();
    void filesPassTheirSchemas();
    void jpkVatNamesWhatItLeftOutAndWhy();
    void registerEqualsJpkVatPerField();
    void registerPrintout();
    void statementSumsWhatTheRegisterCounts();
    void printedReverseChargeAndMargin_data();
    void printedReverseChargeAndMargin();

    void yearEndEachDocumentCounts_data();
    void yearEndEachDocumentCounts();
    void yearEndFilesPassTheirSchemas();
    void yearEndJpkVatSaysWhatItTook_data();
    void yearEndJpkVatSaysWhatItTook();
    void yearEndRegisterPrintout_data();
    void yearEndRegisterPrintout();
    void quickViewSumsAsTheStatement();

private:
    int addDocument(const QString& name, int kind, const QString& lines, const QVariantMap& fields);
    int addRating(const QString& value, const QString& date);
    // The documents of December 2026 and January 2027, their register runs and files.
    void writeYearEnd();
    // MJpkTestFile::elements, read once per file and element.
    QStringList elements(const QString& file, const QString& element);
    // Lays out `resource` on `docTemplate` into the PDF `name`; its page texts joined.
    QString printPdf(MDocTemplate& docTemplate, const QString& resource, const QString& name);

    std::unique_ptr<MTestDatabase> m_db;
    QMap<QString, int> m_ids;
    QString m_jpkVat;
    QString m_jpkFa;
    QString m_jpkFaEuro;
    MJpkVatWriter::Result m_vatResult;
    QList<int> m_documents;
    int m_run = 0;

    // December 2026 and January 2027, by the month's label "12.2026", "01.2027".
    QList<int> m_yearEnd;
    QMap<QString, int> m_yearEndRuns;
    QMap<QString, QString> m_yearEndVat;
    QMap<QString, MJpkVatWriter::Result> m_yearEndVatResults;
    // JPK_FA by month and currency, "12.2026 EUR".
    QMap<QString, QString> m_yearEndFa;
    QMap<QString, QStringList> m_elements;
};

namespace {

// Rate ids of the seeded table vat.
const QMap<QString, int> rateValues{{QStringLiteral("5%"), 5}, {QStringLiteral("8%"), 8}, {QStringLiteral("23%"), 23},
                                    {QStringLiteral("np."), 0}, {QStringLiteral("zw."), 0}};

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

const QStringList yearEndMonths{QStringLiteral("12.2026"), QStringLiteral("01.2027")};

QDate firstDay(const QString& month)
{
    return QDate::fromString(QStringLiteral("01.") + month, QStringLiteral("dd.MM.yyyy"));
}

// The register rows of document `id` in run `run`: rate:net:VAT:gross joined by ";".
QString registerRows(int run, int id)
{
    return MTestDatabase::rows(QStringLiteral("SELECT vat_text || ':' || ") + money("netto")
                               + QStringLiteral(" || ':' || ") + money("vat") + QStringLiteral(" || ':' || ")
                               + money("brutto") + QStringLiteral(" FROM __invoice_vat_summary WHERE id = %1 AND "
                                                                  "id_invoice = %2 ORDER BY vat_val")
                                                      .arg(run)
                                                      .arg(id))
        .join(QLatin1Char(';'));
}

// The stored part amounts of document `id` per rate, in its currency or (`inPln`) converted.
QString partRows(int id, bool inPln)
{
    const QString rated = inPln ? QStringLiteral("_rating") : QString();
    return MTestDatabase::rows(QStringLiteral("SELECT v.name || ':' || ") + money("s.netto_part" + rated + "_price")
                               + QStringLiteral(" || ':' || ") + money("s.vat_part" + rated + "_price")
                               + QStringLiteral(" || ':' || ") + money("s.brutto_part" + rated + "_price")
                               + QStringLiteral(" FROM invoice_summary_vat s JOIN vat v ON v.id = s.id_vat "
                                                "WHERE s.id_invoice = %1 ORDER BY v.val")
                                     .arg(id))
        .join(QLatin1Char(';'));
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
    m_ids.insert(QStringLiteral("seller snapshot"),
                 MTaxTestSeller::add(1, QStringLiteral("Sprzedawca S.A."), QStringLiteral("525-000-12-56")));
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
    // A final invoice corrected without any change: every difference is zero.
    const int unchanged = addDocument(QStringLiteral("KK/2"), 24, QStringLiteral("1 n1300.00 8%"),
                                      {{QStringLiteral("id_parent_invoice"), final}});
    for (int id : {final, finalCorrection, unchanged})
        MTestDatabase::insert(QStringLiteral("invoice_join"),
                              {{QStringLiteral("id_invoice"), id}, {QStringLiteral("id_invoice_join"), advance}});
    const int plain = addDocument(QStringLiteral("FV/2"), 0, QStringLiteral("1 n300.00 23%"), {});
    addDocument(QStringLiteral("KV/1"), 2, QStringLiteral("1 n300.00 23%"), {{QStringLiteral("id_parent_invoice"), plain}});

    // Euro at 4,2500 PLN, the rating stored with the invoice; and an invoice in euro without one.
    const int rating = int(MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                                                 {{QStringLiteral("bank_name"), QStringLiteral("NBP")},
                                                  {QStringLiteral("id_currency_from"), 1},
                                                  {QStringLiteral("id_currency_to"), 0},
                                                  {QStringLiteral("rating_date"), QStringLiteral("2024-03-14")},
                                                  {QStringLiteral("currency_amount_from"), 1},
                                                  {QStringLiteral("currency_value"), QStringLiteral("4.2500")},
                                                  {QStringLiteral("table_name"), QStringLiteral("052/A/NBP/2024")}}));
    addDocument(QStringLiteral("FE/1"), 0, QStringLiteral("10 n100.00 23%"),
                {{QStringLiteral("id_currency"), 1}, {QStringLiteral("id_currency_rating"), rating}});
    addDocument(QStringLiteral("FZ/5"), 19, QStringLiteral("1 n1000.00 23%"),
                {{QStringLiteral("id_currency"), 1}, {QStringLiteral("id_currency_rating"), rating},
                 {QStringLiteral("brutto_part"), 615}});
    addDocument(QStringLiteral("FE/2"), 0, QStringLiteral("1 n100.00 23%"), {{QStringLiteral("id_currency"), 1}});
    // A rating of the euro into dollars gives no amounts in PLN.
    const int toDollars = int(MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                                                    {{QStringLiteral("id_currency_from"), 1},
                                                     {QStringLiteral("id_currency_to"), 2},
                                                     {QStringLiteral("rating_date"), QStringLiteral("2024-03-14")},
                                                     {QStringLiteral("currency_amount_from"), 1},
                                                     {QStringLiteral("currency_value"), QStringLiteral("1.0800")}}));
    addDocument(QStringLiteral("FE/3"), 0, QStringLiteral("1 n100.00 23%"),
                {{QStringLiteral("id_currency"), 1}, {QStringLiteral("id_currency_rating"), toDollars}});
    addDocument(QStringLiteral("FN/1"), 0, QStringLiteral("1 n500.00 np."), {});
    addDocument(QStringLiteral("PF/1"), 1, QStringLiteral("1 n1000.00 23%"), {});

    // Tax points: sold on 28 March, invoiced on 2 April; sold in February (given as a month), invoiced
    // on 4 March; paid on 28 February, the advance invoiced on 2 March; paid on 29 March, invoiced on
    // 3 April.
    addDocument(QStringLiteral("FP/1"), 0, QStringLiteral("1 n200.00 23%"),
                {{QStringLiteral("date_put"), QStringLiteral("2024-04-02 00:00:00")},
                 {QStringLiteral("date_sell"), QStringLiteral("2024-03-28 00:00:00")}});
    addDocument(QStringLiteral("FP/2"), 0, QStringLiteral("1 n50.00 23%"),
                {{QStringLiteral("date_put"), QStringLiteral("2024-03-04 00:00:00")},
                 {QStringLiteral("date_sell"), QStringLiteral("2024-02-01 00:00:00")},
                 {QStringLiteral("date_sell_in_months"), 1}});
    addDocument(QStringLiteral("FZ/3"), 19, QStringLiteral("1 n100.00 23%"),
                {{QStringLiteral("brutto_part"), 123},
                 {QStringLiteral("date_put"), QStringLiteral("2024-03-02 00:00:00")},
                 {QStringLiteral("date_sell"), QStringLiteral("2024-03-20 00:00:00")},
                 {QStringLiteral("date_payed_part"), QStringLiteral("2024-02-28")}});
    addDocument(QStringLiteral("FZ/4"), 19, QStringLiteral("1 n1000.00 8%"),
                {{QStringLiteral("brutto_part"), 540},
                 {QStringLiteral("date_put"), QStringLiteral("2024-04-03 00:00:00")},
                 {QStringLiteral("date_sell"), QStringLiteral("2024-04-20 00:00:00")},
                 {QStringLiteral("date_payed_part"), QStringLiteral("2024-03-29")}});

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
    m_vatResult = MJpkVatWriter::write(m_jpkVat, vat);
    QCOMPARE(m_vatResult.outcome, MJpkVatWriter::Outcome::Written);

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
    fa.idCurrency = 1;
    fa.currencySymbol = QStringLiteral("EUR");
    m_jpkFaEuro = faFolder + QStringLiteral("/jpk_fa_eur.xml");
    QCOMPARE(MJpkFaWriter::write(m_jpkFaEuro, fa).outcome, MJpkFaWriter::Outcome::Written);
    m_documents = documents;
    writeYearEnd();
}

int TestTaxMonth::addRating(const QString& value, const QString& date)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                                     {{QStringLiteral("bank_name"), QStringLiteral("NBP")},
                                      {QStringLiteral("id_currency_from"), 1},
                                      {QStringLiteral("id_currency_to"), 0},
                                      {QStringLiteral("rating_date"), date},
                                      {QStringLiteral("currency_amount_from"), 1},
                                      {QStringLiteral("currency_value"), value},
                                      {QStringLiteral("table_name"), QString(QStringLiteral("NBP ") + date)}}));
}

// The turn of the year, every document of seller 1, lines at net prices:
//   FV/1/12/2026  issued 29.12.2026 for a delivery of 04.01.2027: 400,00 at 23 % = 400,00 + 92,00
//   FZ/1/12/2026  advance issued 30.12.2026 on an order of 1 000,00 at 8 % (1 080,00), 540,00 received
//                 on 05.01.2027: VAT 540 * 8 / 108 = 40,00, net 500,00
//   FV/1/1/2027   issued 08.01.2027 for a sale of 28.12.2026: 2 x 150,00 at 23 % = 300,00 + 69,00
//   FZ/2/12/2026  euro advance issued and paid on 15.12.2026 at 4,2000 on an order of 5 000,00 EUR at
//                 23 % (6 150,00): 1 230,00 EUR received, 230,00 VAT and 1 000,00 net; in PLN
//                 1 230 * 4,2 = 5 166,00, VAT 5 166 * 23 / 123 = 966,00, net 4 200,00
//   FK/1/1/2027   its final invoice at 4,3000, 12.01.2027, the same order: in euro 5 000,00 - 1 000,00
//                 = 4 000,00 and 1 150,00 - 230,00 = 920,00 remain, in PLN 4 000 * 4,3 = 17 200,00 and
//                 920 * 4,3 = 3 956,00 (not 21 500,00 - 4 200,00 and 4 945,00 - 966,00 at two ratings)
//   FE/1/12/2026  euro invoice of 10.12.2026 at 4,2150: 1 049,37 EUR at 23 %, 241,36 VAT; 60,00 EUR at
//                 8 %, 4,80 VAT; in PLN, each line converted, 1 049,37 * 4,215 = 4 423,09455 -> 4 423,09,
//                 x 1,23 = 5 440,4007 -> 5 440,40, VAT 1 017,31; 60 * 4,215 = 252,90, x 1,08 = 273,13,
//                 VAT 20,23
//   KE/1/1/2027   its correction of 14.01.2027 typed with a rating of its own, 4,3000: the 23 % line down
//                 to 874,47 EUR, the 8 % line unchanged. At FE/1's rating 874,47 * 4,215 = 3 685,89105 ->
//                 3 685,89, x 1,23 = 4 533,6447 -> 4 533,64, VAT 847,75: a change of -737,20 / -169,56 /
//                 -906,76, and none at 8 % (at its own rating 3 760,22 - 4 423,09 = -662,87 and +5,10 at 8 %)
//   FZ/3/1/2027   advance issued 03.01.2027 for 700,00 received on 31.12.2026, on an order of 1 675,04 at
//                 23 % (2 060,2992 -> 2 060,30, VAT 385,26) and 418,76 at 5 % (439,698 -> 439,70, VAT 20,94),
//                 2 500,00 in all: gross shares 2 060,30 * 0,28 = 576,884 -> 576,88 and 439,70 * 0,28 =
//                 123,116 -> 123,12 (700,00); VAT 576,88 * 23 / 123 = 107,8723 -> 107,87 and 123,12 * 5 / 105
//                 = 5,8629 -> 5,86; net 469,01 and 117,26 (a 28 % share of 418,76 would be 117,25)
//   FK/2/1/2027   its final invoice of 20.01.2027: 1 675,04 - 469,01 = 1 206,03, 385,26 - 107,87 = 277,39,
//                 2 060,30 - 576,88 = 1 483,42; 418,76 - 117,26 = 301,50, 20,94 - 5,86 = 15,08,
//                 439,70 - 123,12 = 316,58; 1 800,00 in all
//   FV/2/1/2027   issued 05.01.2027 for a sale month of December 2026: 100,00 + 23,00, taxed on 31.12.2026
//   RA/1/12/2026  a bill of 11.12.2026, 50,00 gross "zw.": no VAT document
//
// December's register and JPK_VAT: FV/1/1/2027, FZ/2/12/2026, FE/1/12/2026, FZ/3/1/2027, FV/2/1/2027:
//   23 %: 300,00 + 4 200,00 + 4 423,09 + 469,01 + 100,00 = 9 492,10; 69,00 + 966,00 + 1 017,31 + 107,87
//         + 23,00 = 2 183,18; 369,00 + 5 166,00 + 5 440,40 + 576,88 + 123,00 = 11 675,28
//    8 %: 252,90 / 20,23 / 273,13;  5 %: 117,26 / 5,86 / 123,12
//   in all 9 862,26 / 2 209,27 / 12 071,53.
// January's: FV/1/12/2026, FZ/1/12/2026, FK/1/1/2027, KE/1/1/2027, FK/2/1/2027:
//   23 %: 400,00 + 17 200,00 - 737,20 + 1 206,03 = 18 068,83; 92,00 + 3 956,00 - 169,56 + 277,39
//         = 4 155,83; 492,00 + 21 156,00 - 906,76 + 1 483,42 = 22 224,66
//    8 %: 500,00 + 0,00 = 500,00 / 40,00 / 540,00;  5 %: 301,50 / 15,08 / 316,58
//   in all 18 870,33 / 4 210,91 / 23 081,24.
void TestTaxMonth::writeYearEnd()
{
    const int at42 = addRating(QStringLiteral("4.2000"), QStringLiteral("2026-12-14"));
    const int at4215 = addRating(QStringLiteral("4.2150"), QStringLiteral("2026-12-09"));
    const int at43 = addRating(QStringLiteral("4.3000"), QStringLiteral("2027-01-11"));
    const auto day = [](const char* date) { return QVariant(QLatin1String(date) + QStringLiteral(" 00:00:00")); };
    const auto euro = [](int rating) {
        return QVariantMap{{QStringLiteral("id_currency"), 1}, {QStringLiteral("id_currency_rating"), rating}};
    };
    const auto dated = [&day](QVariantMap fields, const char* put, const char* sell) {
        fields.insert(QStringLiteral("date_put"), day(put));
        fields.insert(QStringLiteral("date_sell"), day(sell));
        return fields;
    };

    m_yearEnd << addDocument(QStringLiteral("FV/1/12/2026"), 0, QStringLiteral("1 n400.00 23%"),
                             dated({}, "2026-12-29", "2027-01-04"));
    m_yearEnd << addDocument(QStringLiteral("FZ/1/12/2026"), 19, QStringLiteral("1 n1000.00 8%"),
                             dated({{QStringLiteral("brutto_part"), 540},
                                    {QStringLiteral("date_payed_part"), QStringLiteral("2027-01-05")}},
                                   "2026-12-30", "2027-02-15"));
    m_yearEnd << addDocument(QStringLiteral("FV/1/1/2027"), 0, QStringLiteral("2 n150.00 23%"),
                             dated({}, "2027-01-08", "2026-12-28"));
    QVariantMap advance = euro(at42);
    advance.insert({{QStringLiteral("brutto_part"), 1230},
                    {QStringLiteral("date_payed_part"), QStringLiteral("2026-12-15")}});
    const int euroAdvance = addDocument(QStringLiteral("FZ/2/12/2026"), 19, QStringLiteral("1 n5000.00 23%"),
                                       dated(advance, "2026-12-15", "2027-01-12"));
    const int euroFinal = addDocument(QStringLiteral("FK/1/1/2027"), 23, QStringLiteral("1 n5000.00 23%"),
                                      dated(euro(at43), "2027-01-12", "2027-01-12"));
    const int euroInvoice = addDocument(QStringLiteral("FE/1/12/2026"), 0, QStringLiteral("1 n1049.37 23%|1 n60.00 8%"),
                                        dated(euro(at4215), "2026-12-10", "2026-12-10"));
    QVariantMap correction = euro(at43);
    correction.insert(QStringLiteral("id_parent_invoice"), euroInvoice);
    m_yearEnd << euroAdvance << euroFinal << euroInvoice
              << addDocument(QStringLiteral("KE/1/1/2027"), 2, QStringLiteral("1 n874.47 23%|1 n60.00 8%"),
                             dated(correction, "2027-01-14", "2026-12-10"));
    const int shareAdvance = addDocument(QStringLiteral("FZ/3/1/2027"), 19, QStringLiteral("1 n1675.04 23%|1 n418.76 5%"),
                                         dated({{QStringLiteral("brutto_part"), 700},
                                                {QStringLiteral("date_payed_part"), QStringLiteral("2026-12-31")}},
                                               "2027-01-03", "2027-01-20"));
    const int shareFinal = addDocument(QStringLiteral("FK/2/1/2027"), 23, QStringLiteral("1 n1675.04 23%|1 n418.76 5%"),
                                       dated({}, "2027-01-20", "2027-01-20"));
    m_yearEnd << shareAdvance << shareFinal
              << addDocument(QStringLiteral("FV/2/1/2027"), 0, QStringLiteral("1 n100.00 23%"),
                             dated({{QStringLiteral("date_sell_in_months"), 1}}, "2027-01-05", "2026-12-01"))
              << addDocument(QStringLiteral("RA/1/12/2026"), 9, QStringLiteral("1 g50.00 zw."),
                             dated({}, "2026-12-11", "2026-12-11"));
    for (const auto& join : {qMakePair(euroFinal, euroAdvance), qMakePair(shareFinal, shareAdvance)})
        MTestDatabase::insert(QStringLiteral("invoice_join"),
                              {{QStringLiteral("id_invoice"), join.first}, {QStringLiteral("id_invoice_join"), join.second}});
    for (int id : qAsConst(m_yearEnd)) {
        QVERIFY(MTestDatabase::exec(QStringLiteral("begin")));
        const MRecompute::Result result = MRecompute::recomputeDocument(id);
        QVERIFY2(result.ok(), qPrintable(result.firstError));
        QVERIFY(MTestDatabase::exec(QStringLiteral("commit")));
    }

    for (const QString& month : yearEndMonths) {
        const QDate from = firstDay(month);
        const QDate to = from.addMonths(1).addDays(-1);
        m_yearEndRuns.insert(month, MRegisterData::build(from, to, {QStringLiteral("1")}));
        QVERIFY(m_yearEndRuns.value(month) > 0);

        MJpkVatRequest vat;
        vat.ids = m_yearEnd;
        vat.idSeller = 1;
        vat.dateFrom = from;
        vat.dateTo = to;
        m_yearEndVat.insert(month, m_db->path(QStringLiteral("jpk_vat_%1.xml").arg(month)));
        m_yearEndVatResults.insert(month, MJpkVatWriter::write(m_yearEndVat.value(month), vat));
        QCOMPARE(m_yearEndVatResults.value(month).outcome, MJpkVatWriter::Outcome::Written);

        for (const QString& currency : {QStringLiteral("PLN"), QStringLiteral("EUR")}) {
            MJpkFaRequest fa;
            fa.ids = m_yearEnd;
            fa.idCurrency = currency == QLatin1String("PLN") ? 0 : 1;
            fa.currencySymbol = currency;
            fa.dateFrom = from;
            fa.dateTo = to;
            fa.officeCode = QStringLiteral("1403");
            fa.idSeller = 1;
            const QString folder = m_db->path(QStringLiteral("fa_%1_%2").arg(month, currency));
            QVERIFY(QDir().mkpath(folder));
            const QString key = month + QLatin1Char(' ') + currency;
            m_yearEndFa.insert(key, folder + QStringLiteral("/jpk_fa.xml"));
            QCOMPARE(MJpkFaWriter::write(m_yearEndFa.value(key), fa).outcome, MJpkFaWriter::Outcome::Written);
        }
    }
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
    // 10 * 6,50 = 65,00, the VAT being the buyer's: in the register as "o.o.", as JPK_VAT's K_31.
    QTest::newRow("reverse charge, no VAT of its own")
        << "FO/1" << "65.00|0.00|65.00|0.00|0.00|0.00" << "8%:0.00:0.00:0.00" << "o.o.:65.00:0.00:65.00" << "K_31=65.00"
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
    // 8 * 6,50 = 52,00 against 65,00, the buyer's tax in the register too.
    QTest::newRow("reverse-charge correction")
        << "KO/1" << "52.00|0.00|52.00|0.00|0.00|0.00" << "8%:0.00:0.00:0.00" << "o.o.:-13.00:0.00:-13.00"
        << "K_31=-13.00"
        << "P_15=-13.00;P_18=true;P_106E_2=false;P_106E_3=false";
    QTest::newRow("cancelled invoice counts nowhere")
        << "FV/1" << "100.00|23.00|123.00|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "" << "<none>" << "<none>";
    // 100,00 of 369,10 received: gross shares 33,35 + 33,32 + 33,32 = 99,99; the cent goes to the largest,
    // at 23 %: 33,36. Each share holds its rate's VAT, 33,36 * 23 / 123 = 6,2380, 33,32 * 8 / 108 = 2,4681,
    // 33,32 * 5 / 105 = 1,5867, and the rest is net: 27,12, 30,85, 31,73.
    QTest::newRow("three-rate advance, the shares add up to the payment")
        << "FZ/2" << "331.11|37.99|369.10|89.70|10.30|100.00" << "5%:31.73:1.59:33.32;8%:30.85:2.47:33.32;23%:27.12:6.24:33.36"
        << "5%:31.73:1.59:33.32;8%:30.85:2.47:33.32;23%:27.12:6.24:33.36"
        << "K_15=31.73;K_16=1.59;K_17=30.85;K_18=2.47;K_19=27.12;K_20=6.24"
        << "P_13_1=100.08;P_14_1=23.02;P_13_2=113.89;P_14_2=9.11;P_13_3=117.14;P_14_3=5.86;P_15=369.10;P_18=false;"
           "P_106E_2=false;P_106E_3=false;ZALZaplata=100.00;ZALPodatek=10.30";
    // 1 300,00 - 462,96 = 837,04 and 104,00 - 37,04 = 66,96 on both sides: no change.
    QTest::newRow("final invoice correction without a change, zeros without a minus")
        << "KK/2" << "1300.00|104.00|1404.00|0.00|0.00|0.00" << "8%:0.00:0.00:0.00" << "8%:0.00:0.00:0.00"
        << "K_17=0.00;K_18=0.00" << "P_13_2=0.00;P_14_2=0.00;P_15=0.00;P_18=false;P_106E_2=false;P_106E_3=false";
    QTest::newRow("invoice corrected without a change")
        << "KV/1" << "300.00|69.00|369.00|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "23%:0.00:0.00:0.00"
        << "K_19=0.00;K_20=0.00" << "P_13_1=0.00;P_14_1=0.00;P_15=0.00;P_18=false;P_106E_2=false;P_106E_3=false";
    // 10 * 100,00 EUR = 1 000,00 EUR, VAT 230,00 EUR; in PLN 1 000,00 * 4,25 = 4 250,00 and 4 250,00 * 23 %
    // = 977,50. JPK_FA lists it in its euro file.
    QTest::newRow("euro invoice, in PLN at its rating")
        << "FE/1" << "1000.00|230.00|1230.00|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "23%:4250.00:977.50:5227.50"
        << "K_19=4250.00;K_20=977.50" << "<none>";
    // Half of 1 230,00 EUR received: 615,00 EUR, in PLN 615,00 * 4,25 = 2 613,75, of which 2 613,75 / 1,23
    // = 2 125,00 net and 488,75 VAT.
    QTest::newRow("euro advance, what was received in PLN")
        << "FZ/5" << "1000.00|230.00|1230.00|500.00|115.00|615.00" << "23%:500.00:115.00:615.00"
        << "23%:2125.00:488.75:2613.75" << "K_19=2125.00;K_20=488.75" << "<none>";
    QTest::newRow("euro invoice without a rating counts nowhere in PLN")
        << "FE/2" << "100.00|23.00|123.00|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "" << "<none>" << "<none>";
    QTest::newRow("euro invoice rated into dollars counts nowhere in PLN")
        << "FE/3" << "100.00|23.00|123.00|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "" << "<none>" << "<none>";
    QTest::newRow("sale outside the scope of the tax")
        << "FN/1" << "500.00|0.00|500.00|0.00|0.00|0.00" << "np.:0.00:0.00:0.00" << "np.:500.00:0.00:500.00"
        << "K_11=500.00" << "P_15=500.00;P_18=false;P_106E_2=false;P_106E_3=false";
    // Taxed in March by its sale on the 28th; JPK_FA of March lists what was issued in March.
    QTest::newRow("invoiced in April for a sale in March")
        << "FP/1" << "200.00|46.00|246.00|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "23%:200.00:46.00:246.00"
        << "K_19=200.00;K_20=46.00" << "<none>";
    // Taxed in February, the month of the sale; issued in March.
    QTest::newRow("invoiced in March for a sale month of February")
        << "FP/2" << "50.00|11.50|61.50|0.00|0.00|0.00" << "23%:0.00:0.00:0.00" << "" << "<none>"
        << "P_13_1=50.00;P_14_1=11.50;P_15=61.50;P_18=false;P_106E_2=false;P_106E_3=false";
    // The whole 123,00 paid on 28 February: taxed in February.
    QTest::newRow("advance paid in February, invoiced in March")
        << "FZ/3" << "100.00|23.00|123.00|100.00|23.00|123.00" << "23%:100.00:23.00:123.00" << "" << "<none>"
        << "P_13_1=100.00;P_14_1=23.00;P_15=123.00;P_18=false;P_106E_2=false;P_106E_3=false;ZALZaplata=123.00;"
           "ZALPodatek=23.00";
    // 540,00 of 1 080,00 paid on 29 March: 1 000,00 * 540 / 1 080 = 500,00 and 80,00 * 540 / 1 080 = 40,00.
    QTest::newRow("advance paid in March, invoiced in April")
        << "FZ/4" << "1000.00|80.00|1080.00|500.00|40.00|540.00" << "8%:500.00:40.00:540.00" << "8%:500.00:40.00:540.00"
        << "K_17=500.00;K_18=40.00" << "<none>";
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
    QCOMPARE(partRows(id.toInt(), false), parts);
    QCOMPARE(::registerRows(m_run, id.toInt()), registerRows);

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
    QCOMPARE(MJpkTestFile::schemaErrors(m_jpkFaEuro, QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd")), QString());
    // The control sums follow the records. JPK_FA in PLN, issued in March: 1 404,00 + 904,00 + 199,99 + 65,00
    // + 0,00 - 108,00 - 20,00 - 13,00 + 369,10 = 2 801,09 of the first documents, + 0,00 (KK/2) + 369,00 (FV/2)
    // + 0,00 (KV/1) + 500,00 (FN/1) + 61,50 (FP/2) + 123,00 (FZ/3) = 3 854,59; in euro 1 230,00 + 123,00
    // + 123,00 + 1 230,00.
    QCOMPARE(MJpkTestFile::part(MJpkTestFile::elements(m_jpkFa, QStringLiteral("FakturaCtrl")).value(0),
                                QStringLiteral("WartoscFaktur")),
             QStringLiteral("3854.59"));
    QCOMPARE(MJpkTestFile::part(MJpkTestFile::elements(m_jpkFaEuro, QStringLiteral("FakturaCtrl")).value(0),
                                QStringLiteral("WartoscFaktur")),
             QStringLiteral("2706.00"));
    // JPK_VAT of March, by the tax point: 37,04 + 66,96 + 9,35 + 7,40 - 8,00 - 3,74 + 1,59 + 2,47 + 6,24
    // = 119,31 of the first documents, + 0,00 (KK/2) + 69,00 (FV/2) + 0,00 (KV/1) + 977,50 (FE/1) + 46,00 (FP/1)
    // + 40,00 (FZ/4) + 488,75 (FZ/5) = 1 740,56, in 9 + 8 rows.
    QCOMPARE(MJpkTestFile::elements(m_jpkVat, QStringLiteral("SprzedazCtrl")),
             QStringList{QStringLiteral("LiczbaWierszySprzedazy=17;PodatekNalezny=1740.56")});
}

void TestTaxMonth::jpkVatNamesWhatItLeftOutAndWhy()
{
    // Left out: the pro-forma, FE/2 and FE/3 without a rating into PLN, the cancelled FV/1, FP/2 and FZ/3
    // taxed in February;
    // taken by an earlier date: FP/1 (sale) and FZ/4 (payment).
    QCOMPARE(m_vatResult.rows, 17);
    QCOMPARE(m_vatResult.leftOut, 6);
    QCOMPARE(m_vatResult.takenByOtherDay, 2);
    for (const char* named : {"Pominięto: faktury proforma, duplikaty, rachunki i faktury RR: 1, brak kursu waluty: 2, "
                              "dokumenty anulowane: 1, data sprzedaży lub wystawienia poza okresem: 2.",
                              "Dokumenty, których data sprzedaży lub otrzymania zapłaty jest inna niż data "
                              "wystawienia, ujęto w okresie według daty sprzedaży lub otrzymania zapłaty: 2."})
        QVERIFY2(m_vatResult.message.contains(QString::fromUtf8(named)), qPrintable(m_vatResult.message));
}

void TestTaxMonth::registerEqualsJpkVatPerField()
{
    // The register's rates in the fields JPK_VAT reports them in: net, then VAT where there is one.
    const QMap<QString, QStringList> fieldsOfRate{
        {QStringLiteral("23%"), {QStringLiteral("K_19"), QStringLiteral("K_20")}},
        {QStringLiteral("8%"), {QStringLiteral("K_17"), QStringLiteral("K_18")}},
        {QStringLiteral("5%"), {QStringLiteral("K_15"), QStringLiteral("K_16")}},
        {QStringLiteral("np."), {QStringLiteral("K_11")}},
        {QStringLiteral("o.o."), {QStringLiteral("K_31")}}};
    QMap<QString, double> fromRegister;
    for (const QString& row : MTestDatabase::rows(QStringLiteral("SELECT vat_text || '|' || SUM(netto) || '|' || "
                                                                 "SUM(vat) FROM __invoice_vat_summary WHERE id = ")
                                                  + QString::number(m_run) + QStringLiteral(" GROUP BY vat_text"))) {
        const QStringList parts = row.split(QLatin1Char('|'));
        QVERIFY2(fieldsOfRate.contains(parts[0]), qPrintable(row));
        const QStringList names = fieldsOfRate.value(parts[0]);
        for (int i = 0; i < names.size(); ++i)
            fromRegister[names[i]] += parts[1 + i].toDouble();
    }
    QMap<QString, double> fromFile;
    for (const QString& line : MJpkTestFile::elements(m_jpkVat, QStringLiteral("SprzedazWiersz"))) {
        for (const QString& piece : line.split(QLatin1Char(';'))) {
            if (piece.startsWith(QLatin1String("K_")))
                fromFile[piece.section(QLatin1Char('='), 0, 0)] += piece.section(QLatin1Char('='), 1).toDouble();
        }
    }
    QCOMPARE(fromRegister.keys(), fromFile.keys());
    for (auto it = fromFile.cbegin(); it != fromFile.cend(); ++it)
        QVERIFY2(qAbs(fromRegister.value(it.key()) - it.value()) < 0.005, qPrintable(it.key()));
    // The output tax by hand, as in the file's control sum.
    QCOMPARE(QString::number(fromRegister.value(QStringLiteral("K_16")) + fromRegister.value(QStringLiteral("K_18"))
                                 + fromRegister.value(QStringLiteral("K_20")),
                             'f', 2),
             QStringLiteral("1740.56"));
}

QString TestTaxMonth::printPdf(MDocTemplate& docTemplate, const QString& resource, const QString& name)
{
    initInvoiceResources();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    MDefaultOptions::store(m_db->path(QStringLiteral("dokumenty/")));
    MProgramPaths::pathTemp = m_db->path(QStringLiteral("work/"));
    QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("temp"));

    const QString fileName = m_db->path(name);
    docTemplate.setPageGenerated(1);
    if (!MTestDocumentPdf::print(docTemplate, resource, fileName))
        return QString();
    const QString text = MTestPdf::pageTexts(fileName).join(QLatin1Char(' '));
    // The text extraction reads the blank that noWrap() keeps together as an apostrophe.
    return QString(text).replace(QLatin1Char('\''), QLatin1Char(' '));
}

void TestTaxMonth::registerPrintout()
{
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setPageOrientation(QPrinter::Landscape);
    docTemplate.setIdRecord(m_run);
    docTemplate.setIdSellerBase(1);
    docTemplate.setDateFrom(QDate(2024, 3, 1));
    docTemplate.setDateTo(QDate(2024, 3, 31));
    docTemplate.setDatePrint(QDate(2024, 4, 10));
    const QString text = printPdf(docTemplate, QStringLiteral(":/template/invoice_register.js"), QStringLiteral("rejestr.pdf"));
    QVERIFY(!text.isEmpty());
    // In order: the euro invoice in PLN, the sale outside the tax under its own name, the invoice of 2 April
    // for the sale of 28 March, the advance of 3 April paid on 29 March; the summary by rate with the buyer's
    // tax as "o.o." (65,00 - 13,00) and the totals, whose VAT is JPK_VAT's 1 740,56 and whose net is
    // 52,00 + 500,00 + 31,73 + 1 823,45 + 6 926,50 = 9 333,68, 8 % being 462,96 + 837,04 + 92,60 - 100,00
    // + 30,85 + 0,00 + 500,00 = 1 823,45, 23 % 40,64 - 16,26 + 27,12 + 300,00
    // + 0,00 + 4 250,00 + 200,00 + 2 125,00 = 6 926,50; the gross 52,00 + 500,00 + 33,32 + 1 969,32
    // + 8 519,60 = 11 074,24, 23 % being 49,99 - 20,00 + 33,36 + 369,00 + 0,00 + 5 227,50 + 246,00
    // + 2 613,75 = 8 519,60.
    const QStringList inOrder{QStringLiteral("4 250,00 977,50 5 227,50 23% 4 250,00 977,50 5 227,50"),
                              QStringLiteral("500,00 0,00 500,00 np. 500,00 0,00 500,00"),
                              QStringLiteral("2024-04-02 2024-03-28"),
                              QStringLiteral("2024-04-03 2024-04-20"),
                              QStringLiteral("Podsumowanie w/g stawek VAT"),
                              QStringLiteral("o.o. 52,00 0,00 52,00"),
                              QStringLiteral("9 333,68 1 740,56 11 074,24")};
    int from = 0;
    for (const QString& expected : inOrder) {
        const int at = text.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(expected + QStringLiteral(" in order in: ") + text));
        from = at + expected.size();
    }
    // The corrections without a change print zeros without a minus; FE/2 (123,00), FZ/3 (123,00), FP/2 (61,50)
    // and the pro-forma (1 230,00) are not in March's register.
    QVERIFY2(text.contains(QStringLiteral("0,00 0,00 0,00 8% 0,00 0,00 0,00")), qPrintable(text));
    for (const char* absent : {"-0,00", "123,00", "61,50", "1 230,00"})
        QVERIFY2(!text.contains(QLatin1String(absent)), qPrintable(QLatin1String(absent) + QStringLiteral(" in: ") + text));
}

void TestTaxMonth::statementSumsWhatTheRegisterCounts()
{
    QList<int> selected;
    for (const char* number : {"FE/1", "FO/1", "FN/1", "FV/2", "PF/1", "FV/1"})
        selected << m_ids.value(QLatin1String(number));
    const MVatSummary::Sales sales = MVatSummary::buildSales(selected);
    QVERIFY(sales.runId > 0 && sales.summaryRunId > 0);

    // The summary by hand: 23 % of FE/1 4 250,00 / 977,50 / 5 227,50 and FV/2 300,00 / 69,00 / 369,00;
    // "np." 500,00 of FN/1; "o.o." 65,00 of FO/1. The pro-forma and the cancelled invoice are listed only.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text || ':' || ") + money("SUM(netto)")
                                 + QStringLiteral(" || ':' || ") + money("SUM(vat)") + QStringLiteral(" || ':' || ")
                                 + money("SUM(brutto)") + QStringLiteral(" FROM __invoice_vat_summary WHERE id = ")
                                 + QString::number(sales.summaryRunId)
                                 + QStringLiteral(" GROUP BY vat_text ORDER BY vat_kind DESC, vat_val")),
             (QStringList{"o.o.:65.00:0.00:65.00", "np.:500.00:0.00:500.00", "23%:4550.00:1046.50:5596.50"}));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT COUNT(DISTINCT id_invoice) FROM __invoice_vat_summary WHERE id = ")
                                 + QString::number(sales.runId)),
             QStringList{QStringLiteral("6")});
    QCOMPARE(sales.note, QStringLiteral("Podsumowanie nie obejmuje 2 z 6 zaznaczonych dokumentów, których nie ujmuje "
                                        "rejestr VAT (faktury proforma, duplikaty, rachunki i faktury RR: 1, "
                                        "dokumenty anulowane: 1)."));

    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setPageOrientation(QPrinter::Landscape);
    docTemplate.setIdRecord(sales.runId);
    docTemplate.setIdSummaryRecord(sales.summaryRunId);
    docTemplate.setSummaryNote(sales.note);
    docTemplate.setDocOpenName(QStringLiteral("INVOICE_SELL"));
    const QString text =
        printPdf(docTemplate, QStringLiteral(":/template/invoice_set_selected.js"), QStringLiteral("zestawienie.pdf"));
    const int summary = text.indexOf(QStringLiteral("Podsumowanie w/g stawek VAT"));
    QVERIFY2(summary > 0, qPrintable(text));
    // Listed: the pro-forma's 1 230,00 and the cancelled invoice's 123,00 gross.
    QVERIFY2(text.left(summary).contains(QStringLiteral("1 230,00")), qPrintable(text));
    QVERIFY2(text.left(summary).contains(QStringLiteral("123,00")), qPrintable(text));
    // Summed: 4 550,00 + 500,00 + 65,00 = 5 115,00 net, 1 046,50 VAT, 6 161,50 gross.
    const QString summed = text.mid(summary);
    for (const char* expected : {"o.o.", "np.", "23%", "4 550,00", "1 046,50", "5 596,50", "5 115,00", "6 161,50",
                                 "Podsumowanie nie obejmuje 2 z 6 zaznaczonych dokumentów"})
        QVERIFY2(summed.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in: ") + summed));
    QVERIFY2(!summed.contains(QStringLiteral("1 230,00")), qPrintable(summed));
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

QStringList TestTaxMonth::elements(const QString& file, const QString& element)
{
    const QString key = file + QLatin1Char('|') + element;
    if (!m_elements.contains(key))
        m_elements.insert(key, MJpkTestFile::elements(file, element));
    return m_elements.value(key);
}

void TestTaxMonth::yearEndEachDocumentCounts_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("parts");        // per rate: rate:net part:VAT part:gross part
    QTest::addColumn<QString>("partsInPln");   // the same converted at the document's rating
    QTest::addColumn<QString>("registerRows"); // the month whose register lists it, then its rows
    QTest::addColumn<QString>("jpkVat");       // the month whose JPK_VAT has its row, then its sale day and K fields
    QTest::addColumn<QString>("jpkFa");        // the JPK_FA file of its record, then P_6 and its amounts

    // Every amount from the table above writeYearEnd().
    const QString none23 = QStringLiteral("23%:0.00:0.00:0.00");
    QTest::newRow("invoice issued in December for a delivery in January")
        << "FV/1/12/2026" << none23 << none23 << "01.2027 23%:400.00:92.00:492.00"
        << "01.2027 DataSprzedazy=2027-01-04;K_19=400.00;K_20=92.00"
        << "12.2026 PLN P_6=2027-01-04;P_13_1=400.00;P_14_1=92.00;P_15=492.00";
    QTest::newRow("advance invoiced in December, paid in January")
        << "FZ/1/12/2026" << "8%:500.00:40.00:540.00" << "8%:500.00:40.00:540.00" << "01.2027 8%:500.00:40.00:540.00"
        << "01.2027 DataSprzedazy=2027-01-05;K_17=500.00;K_18=40.00"
        << "12.2026 PLN P_6=2027-01-05;P_13_2=1000.00;P_14_2=80.00;P_15=1080.00;ZALZaplata=540.00;ZALPodatek=40.00";
    QTest::newRow("invoice issued in January for a sale in December")
        << "FV/1/1/2027" << none23 << none23 << "12.2026 23%:300.00:69.00:369.00"
        << "12.2026 DataSprzedazy=2026-12-28;K_19=300.00;K_20=69.00"
        << "01.2027 PLN P_6=2026-12-28;P_13_1=300.00;P_14_1=69.00;P_15=369.00";
    QTest::newRow("euro advance at 4,2000")
        << "FZ/2/12/2026" << "23%:1000.00:230.00:1230.00" << "23%:4200.00:966.00:5166.00"
        << "12.2026 23%:4200.00:966.00:5166.00" << "12.2026 K_19=4200.00;K_20=966.00"
        << "12.2026 EUR P_6=2026-12-15;P_13_1=5000.00;P_14_1=1150.00;P_15=6150.00;ZALZaplata=1230.00;ZALPodatek=230.00";
    QTest::newRow("euro final invoice at 4,3000, its remainder converted")
        << "FK/1/1/2027" << none23 << none23 << "01.2027 23%:17200.00:3956.00:21156.00"
        << "01.2027 K_19=17200.00;K_20=3956.00" << "01.2027 EUR P_6=2027-01-12;P_13_1=4000.00;P_14_1=920.00;P_15=4920.00";
    QTest::newRow("euro invoice at 4,2150")
        << "FE/1/12/2026" << "8%:0.00:0.00:0.00;23%:0.00:0.00:0.00" << "8%:0.00:0.00:0.00;23%:0.00:0.00:0.00"
        << "12.2026 8%:252.90:20.23:273.13;23%:4423.09:1017.31:5440.40"
        << "12.2026 K_17=252.90;K_18=20.23;K_19=4423.09;K_20=1017.31"
        << "12.2026 EUR P_6=2026-12-10;P_13_1=1049.37;P_14_1=241.36;P_13_2=60.00;P_14_2=4.80;P_15=1355.53";
    // In euro: 874,47 - 1 049,37 = -174,90, VAT 201,13 - 241,36 = -40,23, gross 1 140,40 - 1 355,53 = -215,13.
    QTest::newRow("euro correction with a rating of its own, counted at its invoice's")
        << "KE/1/1/2027" << "8%:0.00:0.00:0.00;23%:0.00:0.00:0.00" << "8%:0.00:0.00:0.00;23%:0.00:0.00:0.00"
        << "01.2027 8%:0.00:0.00:0.00;23%:-737.20:-169.56:-906.76"
        << "01.2027 DataSprzedazy=2026-12-10;K_17=0.00;K_18=0.00;K_19=-737.20;K_20=-169.56"
        << "01.2027 EUR P_6=2026-12-10;P_13_1=-174.90;P_14_1=-40.23;P_13_2=0.00;P_14_2=0.00;P_15=-215.13";
    QTest::newRow("advance paid in December, invoiced in January, its net the gross less VAT")
        << "FZ/3/1/2027" << "5%:117.26:5.86:123.12;23%:469.01:107.87:576.88"
        << "5%:117.26:5.86:123.12;23%:469.01:107.87:576.88" << "12.2026 5%:117.26:5.86:123.12;23%:469.01:107.87:576.88"
        << "12.2026 DataSprzedazy=2026-12-31;K_15=117.26;K_16=5.86;K_19=469.01;K_20=107.87"
        << "01.2027 PLN P_6=2026-12-31;P_13_1=1675.04;P_14_1=385.26;P_13_3=418.76;P_14_3=20.94;P_15=2500.00;"
           "ZALZaplata=700.00;ZALPodatek=113.73";
    QTest::newRow("final invoice less that advance")
        << "FK/2/1/2027" << "5%:0.00:0.00:0.00;" + none23 << "5%:0.00:0.00:0.00;" + none23
        << "01.2027 5%:301.50:15.08:316.58;23%:1206.03:277.39:1483.42" << "01.2027 K_15=301.50;K_16=15.08;K_19=1206.03;K_20=277.39"
        << "01.2027 PLN P_6=2027-01-20;P_13_1=1206.03;P_14_1=277.39;P_13_3=301.50;P_14_3=15.08;P_15=1800.00";
    QTest::newRow("invoice issued in January for a sale month of December")
        << "FV/2/1/2027" << none23 << none23 << "12.2026 23%:100.00:23.00:123.00"
        << "12.2026 DataSprzedazy=2026-12-01;K_19=100.00;K_20=23.00"
        << "01.2027 PLN P_6=2026-12-01;P_13_1=100.00;P_14_1=23.00;P_15=123.00";
    QTest::newRow("bill, in no tax file") << "RA/1/12/2026" << "zw.:0.00:0.00:0.00" << "zw.:0.00:0.00:0.00" << ""
                                          << "" << "";
}

void TestTaxMonth::yearEndEachDocumentCounts()
{
    QFETCH(QString, number);
    QFETCH(QString, parts);
    QFETCH(QString, partsInPln);
    QFETCH(QString, registerRows);
    QFETCH(QString, jpkVat);
    QFETCH(QString, jpkFa);
    const int id = m_ids.value(number);
    QVERIFY(m_yearEnd.contains(id));

    QCOMPARE(partRows(id, false), parts);
    QCOMPARE(partRows(id, true), partsInPln);
    QStringList inRegister;
    QStringList inVat;
    for (const QString& month : yearEndMonths) {
        const QString rows = ::registerRows(m_yearEndRuns.value(month), id);
        if (!rows.isEmpty())
            inRegister << month + QLatin1Char(' ') + rows;
        const QString line = lineOf(elements(m_yearEndVat.value(month), QStringLiteral("SprzedazWiersz")),
                                    QStringLiteral("DowodSprzedazy"), number);
        if (line != QLatin1String("<none>"))
            inVat << month + QLatin1Char(' ') + fields(line, {QStringLiteral("DataSprzedazy")});
    }
    QStringList inFa;
    for (auto it = m_yearEndFa.cbegin(); it != m_yearEndFa.cend(); ++it) {
        const QString line = lineOf(elements(it.value(), QStringLiteral("Faktura")), QStringLiteral("P_2A"), number);
        if (line != QLatin1String("<none>")) {
            inFa << it.key() + QLatin1Char(' ')
                        + fields(line, {QStringLiteral("P_6"), QStringLiteral("P_15"), QStringLiteral("ZALZaplata"),
                                        QStringLiteral("ZALPodatek")});
        }
    }
    QCOMPARE(inRegister.join(QStringLiteral(" | ")), registerRows);
    QCOMPARE(inVat.join(QStringLiteral(" | ")), jpkVat);
    QCOMPARE(inFa.join(QStringLiteral(" | ")), jpkFa);
}

void TestTaxMonth::yearEndFilesPassTheirSchemas()
{
    for (const QString& file : m_yearEndVat)
        QCOMPARE(MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_VAT(3)_v1-1.xsd")), QString());
    for (const QString& file : m_yearEndFa)
        QCOMPARE(MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd")), QString());
    // JPK_FA by the issue day: December in PLN 492,00 + 1 080,00, in euro 6 150,00 + 1 355,53; January in
    // PLN 369,00 + 2 500,00 + 1 800,00 + 123,00, in euro 4 920,00 - 215,13.
    const QMap<QString, QString> sums{{QStringLiteral("12.2026 PLN"), QStringLiteral("1572.00")},
                                      {QStringLiteral("12.2026 EUR"), QStringLiteral("7505.53")},
                                      {QStringLiteral("01.2027 PLN"), QStringLiteral("4792.00")},
                                      {QStringLiteral("01.2027 EUR"), QStringLiteral("4704.87")}};
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        QCOMPARE(MJpkTestFile::part(elements(m_yearEndFa.value(it.key()), QStringLiteral("FakturaCtrl")).value(0),
                                    QStringLiteral("WartoscFaktur")),
                 it.value());
    }
}

void TestTaxMonth::yearEndJpkVatSaysWhatItTook_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("control");        // SprzedazCtrl
    QTest::addColumn<QString>("registerTotals"); // net|VAT|gross of the month's register
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<int>("takenByOtherDay");
    QTest::addColumn<QStringList>("named");

    // December leaves out January's five documents and the bill; it takes FV/1/1/2027, FZ/3/1/2027 and
    // FV/2/1/2027 by their sale or payment day. January leaves out December's five and the bill of
    // December, for its kind whatever its day; it takes FV/1/12/2026 and FZ/1/12/2026 by theirs.
    const QString taken = QStringLiteral("ujęto w okresie według daty sprzedaży lub otrzymania zapłaty: %1.");
    QTest::newRow("grudzień 2026")
        << "12.2026" << "LiczbaWierszySprzedazy=5;PodatekNalezny=2209.27" << "9862.26|2209.27|12071.53" << 6 << 3
        << QStringList{QStringLiteral("Pominięto: faktury proforma, duplikaty, rachunki i faktury RR: 1, data "
                                      "sprzedaży lub wystawienia poza okresem: 5."),
                       taken.arg(3)};
    QTest::newRow("styczeń 2027")
        << "01.2027" << "LiczbaWierszySprzedazy=5;PodatekNalezny=4210.91" << "18870.33|4210.91|23081.24" << 6 << 2
        << QStringList{QStringLiteral("Pominięto: faktury proforma, duplikaty, rachunki i faktury RR: 1, data "
                                      "sprzedaży lub wystawienia poza okresem: 5."),
                       taken.arg(2)};
}

void TestTaxMonth::yearEndJpkVatSaysWhatItTook()
{
    QFETCH(QString, month);
    QFETCH(QString, control);
    QFETCH(QString, registerTotals);
    QFETCH(int, leftOut);
    QFETCH(int, takenByOtherDay);
    QFETCH(QStringList, named);

    QCOMPARE(elements(m_yearEndVat.value(month), QStringLiteral("SprzedazCtrl")), QStringList{control});
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT %1 || '|' || %2 || '|' || %3 FROM __invoice_vat_summary "
                                                "WHERE id = %4")
                                     .arg(money("SUM(netto)"), money("SUM(vat)"), money("SUM(brutto)"))
                                     .arg(m_yearEndRuns.value(month))),
             QStringList{registerTotals});
    const MJpkVatWriter::Result result = m_yearEndVatResults.value(month);
    QCOMPARE(result.leftOut, leftOut);
    QCOMPARE(result.takenByOtherDay, takenByOtherDay);
    for (const QString& text : named)
        QVERIFY2(result.message.contains(text), qPrintable(result.message));
}

void TestTaxMonth::yearEndRegisterPrintout_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");

    // The documents in the order of their issue (its day and the sale day, a sale month as its month),
    // then the summary by rate and the totals.
    QTest::newRow("grudzień 2026")
        << "12.2026"
        << QStringList{QStringLiteral("2026-12-10 2026-12-10"), QStringLiteral("8% 252,90 20,23 273,13"),
                       QStringLiteral("23% 4 423,09 1 017,31 5 440,40"), QStringLiteral("2026-12-15 2027-01-12"),
                       QStringLiteral("23% 4 200,00 966,00 5 166,00"), QStringLiteral("2027-01-03 2027-01-20"),
                       QStringLiteral("5% 117,26 5,86 123,12"), QStringLiteral("23% 469,01 107,87 576,88"),
                       QStringLiteral("2027-01-05 2026-12"), QStringLiteral("2027-01-08 2026-12-28"),
                       QStringLiteral("Podsumowanie w/g stawek VAT"), QStringLiteral("5% 117,26 5,86 123,12"),
                       QStringLiteral("8% 252,90 20,23 273,13"), QStringLiteral("23% 9 492,10 2 183,18 11 675,28"),
                       QStringLiteral("9 862,26 2 209,27 12 071,53")}
        << QStringList{QStringLiteral("2026-12-29"), QStringLiteral("21 156,00"), QStringLiteral("2026-12-11")};
    QTest::newRow("styczeń 2027")
        << "01.2027"
        << QStringList{QStringLiteral("2026-12-29 2027-01-04"), QStringLiteral("23% 400,00 92,00 492,00"),
                       QStringLiteral("2026-12-30 2027-02-15"), QStringLiteral("8% 500,00 40,00 540,00"),
                       QStringLiteral("2027-01-12 2027-01-12"), QStringLiteral("23% 17 200,00 3 956,00 21 156,00"),
                       QStringLiteral("2027-01-14 2026-12-10"), QStringLiteral("23% -737,20 -169,56 -906,76"),
                       QStringLiteral("2027-01-20 2027-01-20"), QStringLiteral("5% 301,50 15,08 316,58"),
                       QStringLiteral("Podsumowanie w/g stawek VAT"), QStringLiteral("5% 301,50 15,08 316,58"),
                       QStringLiteral("8% 500,00 40,00 540,00"), QStringLiteral("23% 18 068,83 4 155,83 22 224,66"),
                       QStringLiteral("18 870,33 4 210,91 23 081,24")}
        << QStringList{QStringLiteral("2027-01-03"), QStringLiteral("2027-01-08"), QStringLiteral("2026-12-11")};
}

void TestTaxMonth::yearEndRegisterPrintout()
{
    QFETCH(QString, month);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);

    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setPageOrientation(QPrinter::Landscape);
    docTemplate.setIdRecord(m_yearEndRuns.value(month));
    docTemplate.setIdSellerBase(1);
    docTemplate.setDateFrom(firstDay(month));
    docTemplate.setDateTo(firstDay(month).addMonths(1).addDays(-1));
    docTemplate.setDatePrint(QDate(2027, 2, 10));
    const QString text = printPdf(docTemplate, QStringLiteral(":/template/invoice_register.js"),
                                  QStringLiteral("rejestr_%1.pdf").arg(month));
    QVERIFY(!text.isEmpty());
    int from = 0;
    for (const QString& expected : inOrder) {
        const int at = text.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(expected + QStringLiteral(" in order in: ") + text));
        from = at + expected.size();
    }
    for (const QString& unexpected : absent + QStringList{QStringLiteral("-0,00")})
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" in: ") + text));
}

// The quick view of several sales documents sums them as the statement's tax summary does. By hand,
// of FV/1/1/2027, FK/1/1/2027, KE/1/1/2027, FZ/3/1/2027, the margin invoice FM/1 (taxed on 40,64 / 9,35 /
// 49,99), the reverse-charge FO/1 ("o.o." 65,00), and left out the bill, the pro-forma and the cancelled
// FV/1:
//   23 %: 300,00 + 17 200,00 - 737,20 + 469,01 + 40,64 = 17 272,45; 69,00 + 3 956,00 - 169,56 + 107,87
//         + 9,35 = 3 972,66; 369,00 + 21 156,00 - 906,76 + 576,88 + 49,99 = 21 245,11
//    8 %: 0,00 (KE/1/1/2027);  5 %: 117,26 / 5,86 / 123,12;  "o.o.": 65,00 / 0,00 / 65,00
//   in all 17 454,71 / 3 978,52 / 21 433,23.
void TestTaxMonth::quickViewSumsAsTheStatement()
{
    QList<int> selected;
    for (const char* number : {"FV/1/1/2027", "FK/1/1/2027", "KE/1/1/2027", "FZ/3/1/2027", "RA/1/12/2026", "FM/1",
                               "FO/1", "PF/1", "FV/1"})
        selected << m_ids.value(QLatin1String(number));
    std::sort(selected.begin(), selected.end());
    const QString note = QStringLiteral("Podsumowanie nie obejmuje 3 z 9 zaznaczonych dokumentów, których nie ujmuje "
                                        "rejestr VAT (faktury proforma, duplikaty, rachunki i faktury RR: 2, dokumenty "
                                        "anulowane: 1).");

    const MVatSummary::Sales sales = MVatSummary::buildSales(selected);
    QVERIFY(sales.summaryRunId > 0);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text || ':' || ") + money("SUM(netto)")
                                 + QStringLiteral(" || ':' || ") + money("SUM(vat)") + QStringLiteral(" || ':' || ")
                                 + money("SUM(brutto)") + QStringLiteral(" FROM __invoice_vat_summary WHERE id = ")
                                 + QString::number(sales.summaryRunId)
                                 + QStringLiteral(" GROUP BY vat_text ORDER BY vat_kind DESC, vat_val")),
             (QStringList{"o.o.:65.00:0.00:65.00", "5%:117.26:5.86:123.12", "8%:0.00:0.00:0.00",
                          "23%:17272.45:3972.66:21245.11"}));
    QCOMPARE(sales.note, note);

    QTextDocument quickView;
    quickView.setHtml(MQuickViewHtml::severalDocuments(selected, true));
    QCOMPARE(quickView.toPlainText().replace(QLatin1Char('\''), QLatin1Char(' ')).simplified(),
             QStringLiteral("Podsumowanie VAT: 65,00 o.o. 0,00 65,00 117,26 5% 5,86 123,12 0,00 8% 0,00 0,00 "
                            "17272,45 23% 3972,66 21245,11 Razem: 17454,71 3978,52 21433,23 ")
                 + note);
}

INVOICE_TEST_MAIN(TestTaxMonth)
#include "tst_taxmonth.moc"
