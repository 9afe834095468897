#include "MTestDatabase.h"
#include "MTestDocumentPdf.h"
#include "MTestEnvironment.h"
#include "MTestPdf.h"
#include "data/program/MDefaultOptions.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "data/paper/MQuickViewHtml.h"
#include "data/documents/MRecompute.h"
#include "data/tax/MRegisterData.h"
#include "resources/MResources.h"

#include <QLocale>
#include <QMap>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// A final invoice after two advances, on paper and in the quick view: what the
// advances leave per rate and in all, as the VAT register counts it, and what is
// left to pay. The documents are saved with the save's own computation; every
// expected amount is worked out by hand from their lines.
//
// The order, net prices: 3 x 410,50 at 23 % = 1 231,50 + 283,25 VAT = 1 514,75;
// 2 x 64,35 at 8 % = 128,70 + 10,30 = 139,00; 1 x 71,40 at 5 % = 71,40 + 3,57 = 74,97;
// in all 1 431,60 + 297,12 = 1 728,72.
//
// Advances, each rate's share of what was received (400,00 and 600,00 of 1 728,72):
//   rate   | FZ/1 net / VAT / gross       | FZ/2 net / VAT / gross
//   23 %   | 284,95 / 65,54 / 350,49      | 427,43 / 98,31 / 525,74
//    8 %   |  29,78 /  2,38 /  32,16      |  44,67 /  3,57 /  48,24
//    5 %   |  16,52 /  0,83 /  17,35      |  24,78 /  1,24 /  26,02
//   (400 / 1 728,72 = 0,2313850...: 1 231,50 -> 284,9507, 283,25 -> 65,5398, 1 514,75 -> 350,4905, and so on;
//    the gross shares add up to 400,00 and 600,00, so no cent moves.)
//
// The final invoice leaves the whole order less both advances:
//   23 %: 1 231,50 - 284,95 - 427,43 = 519,12; 283,25 - 65,54 - 98,31 = 119,40; 1 514,75 - 350,49 - 525,74 = 638,52
//    8 %: 128,70 - 29,78 - 44,67 = 54,25; 10,30 - 2,38 - 3,57 = 4,35; 139,00 - 32,16 - 48,24 = 58,60
//    5 %: 71,40 - 16,52 - 24,78 = 30,10; 3,57 - 0,83 - 1,24 = 1,50; 74,97 - 17,35 - 26,02 = 31,60
//   in all 603,47 / 125,25 / 728,72 (= 1 728,72 - 1 000,00).
//
// Its correction takes one unit at 23 % off: 2 x 410,50 = 821,00 + 188,83 = 1 009,83, which leaves
// 821,00 - 712,38 = 108,62; 188,83 - 163,85 = 24,98; 1 009,83 - 876,23 = 133,60 at 23 %, a change of
// -410,50 / -94,42 / -504,92 against the final invoice; the other rates do not change.
//
// The same order in euro, its advances FZ/3 and FZ/4 received at 4,0000 and the final invoice FK/3
// issued at 4,1200. Each rate's gross part of an advance holds its VAT, gross * rate / (100 + rate),
// the rest being net; the gross parts in euro are those above: 23 % 350,49 -> 65,5387 and 525,74 ->
// 98,3091 VAT, 8 % 32,16 -> 2,3822 and 48,24 -> 3,5733, 5 % 17,35 -> 0,8262 and 26,02 -> 1,2390, the
// same parts as in PLN.
// In PLN each advance line is converted at 4,0000 (23 %: 4 926,00 / 1 132,98 / 6 058,98; 8 %:
// 514,80 / 41,18 / 555,98; 5 %: 285,60 / 14,28 / 299,88) and the gross parts are the same shares of
// these, made to add up to what was received at 4,0000:
//   rate   | FZ/3 net / VAT / gross         | FZ/4 net / VAT / gross
//   23 %   | 1 139,80 / 262,16 / 1 401,96   | 1 709,72 / 393,23 / 2 102,95
//    8 %   |   119,12 /   9,53 /   128,65   |   178,68 /  14,29 /   192,97
//    5 %   |    66,09 /   3,30 /    69,39   |    99,12 /   4,96 /   104,08
//   (FZ/3: 1 401,9575 + 128,6455 + 69,3878 round to 1 600,00, as received, VAT 262,1551, 9,5296,
//    3,3043; FZ/4: 2 102,9363 + 192,9682 + 104,0816 round to 2 399,99, so the missing cent of
//    2 400,00 goes to the 23 % part: 2 102,95, VAT 393,2346, 14,2941, 4,9562.)
// FK/3 leaves in euro what FK/1 leaves, 519,12 / 119,40, 54,25 / 4,35 and 30,10 / 1,50, and the tax
// converts that at its own rating, 4,1200, net and VAT of each rate:
//   23 %: 519,12 x 4,12 = 2 138,7744 -> 2 138,77; 119,40 x 4,12 = 491,928 -> 491,93; 2 630,70
//    8 %:  54,25 x 4,12 =   223,51;                4,35 x 4,12 = 17,922 -> 17,92;    241,43
//    5 %:  30,10 x 4,12 =   124,012 -> 124,01;     1,50 x 4,12 = 6,18;               130,19
//   in all 2 486,29 / 516,03 / 3 002,32, not the whole order at 4,1200 less the advances at 4,0000.
// Its whole order's lines at 4,1200: 3 x 410,50 x 4,12 = 5 073,78 net, 6 240,75 gross, 1 166,97 VAT;
// 2 x 64,35 x 4,12 = 530,244 -> 530,24, 572,66, 42,42; 71,40 x 4,12 = 294,168 -> 294,17, 308,88, 14,71:
// 1 224,10 VAT in PLN.
// On paper the amounts stay in euro and the VAT is printed in PLN as the register counts it:
// the VAT column of the remainder holds 491,93 / 17,92 / 6,18, in all 516,03.
// The correction KFK/2 of FK/3 (at FK/3's rating), one unit at 23 % off as KFK/1, leaves 108,62 /
// 24,98 euro at 23 %: 447,5144 -> 447,51 and 102,9176 -> 102,92 PLN, a change of -1 691,26 /
// -389,01 / -2 080,27 against FK/3's 2 138,77 / 491,93 / 2 630,70; its lines' VAT in PLN,
// 2 x 410,50 x 4,12 = 3 382,52, x 1,23 = 4 160,50, 777,98, changes by 777,98 - 1 166,97 = -388,99.
class TestFinalInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printedRemainder_data();
    void printedRemainder();
    void registerCountsTheSame();
    void quickViewOfOne_data();
    void quickViewOfOne();
    void quickViewOfSeveral_data();
    void quickViewOfSeveral();

private:
    int addDocument(const QString& number, int kind, int unitsAt23, const QVariantMap& fields);
    QString printed(const QString& number);

    std::unique_ptr<MTestDatabase> m_db;
    QMap<QString, int> m_ids;
};

namespace {

// The quick view's HTML as plain text, with the no-wrap marks and the line breaks turned into blanks.
QString plain(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().replace(QLatin1Char('\''), QLatin1Char(' ')).simplified();
}

// Each of `expected` found in `text`, one after the other.
QString missingInOrder(const QString& text, const QStringList& expected)
{
    int from = 0;
    for (const QString& part : expected) {
        const int at = text.indexOf(part, from);
        if (at < 0)
            return part + QStringLiteral(" (in order) in: ") + text;
        from = at + part.size();
    }
    return QString();
}

} // namespace

// The order's three lines, with `unitsAt23` units of the 23 % one.
int TestFinalInvoice::addDocument(const QString& number, int kind, int unitsAt23, const QVariantMap& fields)
{
    QVariantMap row{{QStringLiteral("invoice_kind"), kind},
                    {QStringLiteral("id_seller_base"), 1},
                    {QStringLiteral("id_seller"), m_ids.value(QStringLiteral("seller"))},
                    {QStringLiteral("id_buyer"), m_ids.value(QStringLiteral("buyer"))},
                    {QStringLiteral("invoice_index_string"), number},
                    {QStringLiteral("date_put"), QStringLiteral("2024-05-20 00:00:00")},
                    {QStringLiteral("date_sell"), QStringLiteral("2024-05-20 00:00:00")},
                    {QStringLiteral("date_pay"), QStringLiteral("2024-06-03 00:00:00")},
                    {QStringLiteral("summary_count"), 0},
                    {QStringLiteral("count_from_netto"), 1}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"), row));
    const struct
    {
        const char* name;
        int units;
        const char* price;
        int rate;
    } lines[] = {{"Regał stalowy", unitsAt23, "410.50", 23}, {"Książka", 2, "64.35", 8}, {"Mapa", 1, "71.40", 5}};
    for (const auto& line : lines) {
        const int idProduct = int(MTestDatabase::insert(
            QStringLiteral("invoice_product"),
            {{QStringLiteral("name"), QString::fromUtf8(line.name)},
             {QStringLiteral("unit"), QStringLiteral("szt.")},
             {QStringLiteral("netto_price"), QString::fromLatin1(line.price)},
             {QStringLiteral("vat"), line.rate},
             {QStringLiteral("vat_text"), QString(QString::number(line.rate) + QLatin1Char('%'))},
             {QStringLiteral("count_from_netto"), 1}}));
        if (!MTestDatabase::exec(QStringLiteral("INSERT INTO invoice_product_misc (id_invoice, id_product, amount, "
                                                "reduct, reduct_percent) VALUES (%1, %2, %3, 0, 1)")
                                     .arg(id)
                                     .arg(idProduct)
                                     .arg(line.units)))
            return 0;
    }
    m_ids.insert(number, id);
    return id;
}

void TestFinalInvoice::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    m_ids.insert(QStringLiteral("seller"),
                 int(MTestDatabase::insert(QStringLiteral("invoice_seller"),
                                           {{QStringLiteral("firm"), QStringLiteral("Hurtownia Żuraw S.A.")},
                                            {QStringLiteral("nip"), QStringLiteral("525-000-12-56")},
                                            {QStringLiteral("city"), QStringLiteral("Łódź")}})));
    m_ids.insert(QStringLiteral("buyer"),
                 int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                           {{QStringLiteral("firm"), QStringLiteral("Księgarnia Świt Sp. z o.o.")},
                                            {QStringLiteral("nip"), QStringLiteral("526-000-12-46")},
                                            {QStringLiteral("city"), QStringLiteral("Gdańsk")}})));

    const int first = addDocument(QStringLiteral("FZ/1/2024"), 19, 3,
                                  {{QStringLiteral("brutto_part"), 400},
                                   {QStringLiteral("date_put"), QStringLiteral("2024-05-06 00:00:00")}});
    const int second = addDocument(QStringLiteral("FZ/2/2024"), 19, 3,
                                   {{QStringLiteral("brutto_part"), 600},
                                    {QStringLiteral("date_put"), QStringLiteral("2024-05-13 00:00:00")}});
    const int final = addDocument(QStringLiteral("FK/1/2024"), 23, 3, {});
    const int paid = addDocument(QStringLiteral("FK/2/2024"), 23, 3,
                                 {{QStringLiteral("brutto_part"), 200},
                                  {QStringLiteral("date_payed_part"), QStringLiteral("2024-05-20")}});
    const int correction = addDocument(QStringLiteral("KFK/1/2024"), 24, 2,
                                       {{QStringLiteral("id_parent_invoice"), final},
                                        {QStringLiteral("date_put"), QStringLiteral("2024-05-27 00:00:00")}});
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO invoice_correct_misc (id_invoice, correct_reason) "
                                               "VALUES (") + QString::number(correction) +
                                QStringLiteral(", 'Zwrot jednego regału')")));
    for (int id : {final, paid, correction}) {
        for (int advance : {first, second})
            MTestDatabase::insert(QStringLiteral("invoice_join"),
                                  {{QStringLiteral("id_invoice"), id}, {QStringLiteral("id_invoice_join"), advance}});
    }
    const auto euroAt = [](const char* value, const char* date, const char* table) {
        return QVariantMap{{QStringLiteral("id_currency"), 1},
                           {QStringLiteral("id_currency_rating"),
                            MTestDatabase::insert(QStringLiteral("invoice_currency_rating"),
                                                  {{QStringLiteral("bank_name"), QStringLiteral("NBP")},
                                                   {QStringLiteral("id_currency_from"), 1},
                                                   {QStringLiteral("id_currency_to"), 0},
                                                   {QStringLiteral("rating_date"), QLatin1String(date)},
                                                   {QStringLiteral("currency_amount_from"), 1},
                                                   {QStringLiteral("currency_value"), QLatin1String(value)},
                                                   {QStringLiteral("table_name"), QLatin1String(table)}})}};
    };
    // The same order in euro at 4,0000 PLN: its printout shows the remainder in euro.
    const QVariantMap euro = euroAt("4.0000", "2024-05-02", "084/A/NBP/2024");
    QVariantMap euroAdvance = euro;
    euroAdvance.insert(QStringLiteral("brutto_part"), 400);
    const int firstInEuro = addDocument(QStringLiteral("FZ/3/2024"), 19, 3, euroAdvance);
    euroAdvance.insert(QStringLiteral("brutto_part"), 600);
    const int secondInEuro = addDocument(QStringLiteral("FZ/4/2024"), 19, 3, euroAdvance);
    // The final invoice and its correction at a rating of their own.
    const QVariantMap euroFinal = euroAt("4.1200", "2024-05-17", "095/A/NBP/2024");
    const int finalInEuro = addDocument(QStringLiteral("FK/3/2024"), 23, 3, euroFinal);
    QVariantMap euroCorrection = euroFinal;
    euroCorrection.insert(QStringLiteral("id_parent_invoice"), finalInEuro);
    const int correctionInEuro = addDocument(QStringLiteral("KFK/2/2024"), 24, 2, euroCorrection);
    for (int id : {finalInEuro, correctionInEuro}) {
        for (int advance : {firstInEuro, secondInEuro})
            MTestDatabase::insert(QStringLiteral("invoice_join"),
                                  {{QStringLiteral("id_invoice"), id}, {QStringLiteral("id_invoice_join"), advance}});
    }

    for (auto it = m_ids.cbegin(); it != m_ids.cend(); ++it) {
        if (it.key() == QLatin1String("seller") || it.key() == QLatin1String("buyer"))
            continue;
        QVERIFY(MTestDatabase::exec(QStringLiteral("begin")));
        const MRecompute::Result result = MRecompute::recomputeDocument(it.value());
        QVERIFY2(result.ok(), qPrintable(result.firstError));
        QVERIFY(MTestDatabase::exec(QStringLiteral("commit")));
    }

    initInvoiceResources();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    MDefaultOptions::store(m_db->path(QStringLiteral("dokumenty/")));
    MProgramPaths::pathTemp = m_db->path(QStringLiteral("work/"));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("temp")));
}

// The document printed to a PDF file, read back in the order it was drawn: a table row by row.
QString TestFinalInvoice::printed(const QString& number)
{
    const QString fileName = m_db->path(QString(number).replace(QLatin1Char('/'), QLatin1Char('_'))
                                        + QStringLiteral(".pdf"));
    if (!MTestDocumentPdf::print(m_ids.value(number), fileName))
        return QString();
    // The blanks inside amounts print as invisible apostrophes, which keep them on one line.
    return MTestPdf::drawnText(fileName).replace(QLatin1Char('\''), QLatin1Char(' '));
}

void TestFinalInvoice::printedRemainder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("ratingColumns");

    const QStringList advances{QStringLiteral("Poprzednie zaliczki"), QStringLiteral("FZ/1/2024"),
                               QStringLiteral("2024-05-06"), QStringLiteral("400,00"), QStringLiteral("FZ/2/2024"),
                               QStringLiteral("2024-05-13"), QStringLiteral("600,00")};
    const QStringList remainder{QStringLiteral("Wartość po odliczeniu zaliczek w/g stawek VAT"),
                                QStringLiteral("5% 30,10 1,50 31,60"), QStringLiteral("8% 54,25 4,35 58,60"),
                                QStringLiteral("23% 519,12 119,40 638,52"), QStringLiteral("- 603,47 125,25 728,72")};
    // The share of the typed 200,00 in the whole order, 283,25 * 200 / 1 728,72 = 32,77 VAT at
    // 23 %, is neither the invoice's tax nor an advance's.
    const QStringList settlement{QStringLiteral("Rozliczenie zaliczki"), QStringLiteral("zaliczkę"),
                                 QStringLiteral("32,77")};

    QTest::newRow("final invoice, nothing paid on it")
        << "FK/1/2024"
        << QStringList{QStringLiteral("Podsumowanie w/g stawek VAT"), QStringLiteral("- 1 431,60 297,12 1 728,72")}
               + advances + remainder + QStringList{QStringLiteral("Pozostało do zapłaty: 728,72 PLN")}
        << settlement + QStringList{QStringLiteral("Zapłacono")} << "0";
    QTest::newRow("final invoice with a payment typed on it")
        << "FK/2/2024"
        << advances + remainder
               + QStringList{QStringLiteral("Zapłacono: 200,00 PLN"), QStringLiteral("Data otrzymania należności: 20 maja 2024"),
                             QStringLiteral("Pozostało do zapłaty: 528,72 PLN")}
        << settlement << "0";
    // Net and gross in euro as on the summary above it, the VAT in PLN under the summary's heading;
    // the PLN net and gross the register counts are not printed.
    QTest::newRow("final invoice in euro, the remainder in euro with its VAT in PLN")
        << "FK/3/2024"
        << QStringList{QStringLiteral("Podsumowanie w/g stawek VAT"), QStringLiteral("(PLN)"),
                       QStringLiteral("- 1 431,60 1 224,10 1 728,72"),
                       QStringLiteral("Wartość po odliczeniu zaliczek w/g stawek VAT"), QStringLiteral("(PLN)"),
                       QStringLiteral("5% 30,10 6,18 31,60"), QStringLiteral("8% 54,25 17,92 58,60"),
                       QStringLiteral("23% 519,12 491,93 638,52"), QStringLiteral("- 603,47 516,03 728,72"),
                       QStringLiteral("Pozostało do zapłaty: 728,72 EUR")}
        << QStringList{QStringLiteral("(EUR) Wartość brutto"), QStringLiteral("119,40"), QStringLiteral("125,25"),
                       QStringLiteral("3 002,3"), QStringLiteral("2 630,7")}
        << "0";
    QTest::newRow("final invoice in euro, the VAT in euro and in PLN")
        << "FK/3/2024"
        << QStringList{QStringLiteral("Podsumowanie w/g stawek VAT"), QStringLiteral("Kwota VAT (EUR) Kwota VAT (PLN)"),
                       QStringLiteral("- 1 431,60 297,12 1 224,10 1 728,72"),
                       QStringLiteral("Wartość po odliczeniu zaliczek w/g stawek VAT"),
                       QStringLiteral("Kwota VAT (EUR) Kwota VAT (PLN)"), QStringLiteral("5% 30,10 1,50 6,18 31,60"),
                       QStringLiteral("8% 54,25 4,35 17,92 58,60"), QStringLiteral("23% 519,12 119,40 491,93 638,52"),
                       QStringLiteral("- 603,47 125,25 516,03 728,72")}
        << QStringList() << "2";
    QTest::newRow("final invoice in euro, the VAT in euro only")
        << "FK/3/2024"
        << QStringList{QStringLiteral("Podsumowanie w/g stawek VAT"), QStringLiteral("Kwota VAT Wartość brutto"),
                       QStringLiteral("- 1 431,60 297,12 1 728,72")}
               + remainder
        << QStringList{QStringLiteral("(PLN)"), QStringLiteral("491,93"), QStringLiteral("516,03")} << "1";
    QTest::newRow("correction of a final invoice in euro, the change of its VAT in PLN")
        << "KFK/2/2024"
        << QStringList{QStringLiteral("Zmiana podsumowania w/g stawek VAT"), QStringLiteral("- -410,50 -388,99 -504,92"),
                       QStringLiteral("Zmiana wartości po odliczeniu zaliczek w/g stawek VAT"),
                       QStringLiteral("Kwota VAT (PLN)"), QStringLiteral("5% 0,00 0,00 0,00"),
                       QStringLiteral("8% 0,00 0,00 0,00"), QStringLiteral("23% -410,50 -389,01 -504,92"),
                       QStringLiteral("- -410,50 -389,01 -504,92"), QStringLiteral("Pozostało do zwrotu: 504,92 EUR")}
        << QStringList{QStringLiteral("-94,42")} << "0";
    QTest::newRow("correction of a final invoice, the change of the remainder")
        << "KFK/1/2024"
        << QStringList{QStringLiteral("Zmiana podsumowania w/g stawek VAT"),
                       QStringLiteral("- -410,50 -94,42 -504,92")}
               + advances
               + QStringList{QStringLiteral("Zmiana wartości po odliczeniu zaliczek w/g stawek VAT"),
                             QStringLiteral("5% 0,00 0,00 0,00"), QStringLiteral("8% 0,00 0,00 0,00"),
                             QStringLiteral("23% -410,50 -94,42 -504,92"),
                             QStringLiteral("- -410,50 -94,42 -504,92"),
                             QStringLiteral("Pozostało do zwrotu: 504,92 PLN"),
                             QStringLiteral("słownie: pięćset cztery PLN 92/100"),
                             QStringLiteral("Powód korekty: Zwrot jednego regału")}
        << settlement + QStringList{QStringLiteral("1 504,92"), QStringLiteral("-0,00")} << "0";
}

void TestFinalInvoice::printedRemainder()
{
    QFETCH(QString, number);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);
    QFETCH(QString, ratingColumns);

    QVERIFY(MOptions::setOption(QStringLiteral("SHOW_VAT_RATING_COLUMN"), ratingColumns));
    const QString text = printed(number);
    QVERIFY2(!text.isEmpty(), "the template did not print");
    const QString missing = missingInOrder(text, inOrder);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" in: ") + text));
}

// The remainder printed is the one the VAT register lists for the final invoices.
void TestFinalInvoice::registerCountsTheSame()
{
    const int run = MRegisterData::build(QDate(2024, 5, 1), QDate(2024, 5, 31), {QStringLiteral("1")});
    QVERIFY(run > 0);
    const auto rows = [this, run](const QString& number) {
        const int id = m_ids.value(number);
        return MTestDatabase::rows(QStringLiteral("SELECT vat_text || ' ' || printf('%.2f', round(netto, 2)) || ' ' || "
                                                  "printf('%.2f', round(vat, 2)) || ' ' || printf('%.2f', round(brutto, 2)) "
                                                  "FROM __invoice_vat_summary WHERE id = ")
                                   + QString::number(run) + QStringLiteral(" AND id_invoice = ") + QString::number(id)
                                   + QStringLiteral(" ORDER BY vat_val"));
    };
    const QStringList remainder{QStringLiteral("5% 30.10 1.50 31.60"), QStringLiteral("8% 54.25 4.35 58.60"),
                                QStringLiteral("23% 519.12 119.40 638.52")};
    QCOMPARE(rows(QStringLiteral("FK/1/2024")), remainder);
    QCOMPARE(rows(QStringLiteral("FK/2/2024")), remainder);
    QCOMPARE(rows(QStringLiteral("KFK/1/2024")),
             (QStringList{QStringLiteral("5% 0.00 0.00 0.00"), QStringLiteral("8% 0.00 0.00 0.00"),
                          QStringLiteral("23% -410.50 -94.42 -504.92")}));
    // In euro, by the PLN amounts: what the advances leave in euro, converted at the final invoice's 4,1200.
    QCOMPARE(rows(QStringLiteral("FK/3/2024")),
             (QStringList{QStringLiteral("5% 124.01 6.18 130.19"), QStringLiteral("8% 223.51 17.92 241.43"),
                          QStringLiteral("23% 2138.77 491.93 2630.70")}));
    QCOMPARE(rows(QStringLiteral("KFK/2/2024")),
             (QStringList{QStringLiteral("5% 0.00 0.00 0.00"), QStringLiteral("8% 0.00 0.00 0.00"),
                          QStringLiteral("23% -1691.26 -389.01 -2080.27")}));
}

void TestFinalInvoice::quickViewOfOne_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("final invoice")
        << "FK/1/2024"
        << QStringList{QStringLiteral("Podsumowanie VAT:"), QStringLiteral("Razem: 1431,60 297,12 1728,72"),
                       QStringLiteral("Po odliczeniu zaliczek: 30,10 5% 1,50 31,60 54,25 8% 4,35 58,60 "
                                      "519,12 23% 119,40 638,52 Razem: 603,47 125,25 728,72")}
        << QStringList{QStringLiteral("Rozliczenie VAT zaliczki")};
    // The typed 200,00 changes nothing of what the advances leave.
    QTest::newRow("final invoice with a payment typed on it")
        << "FK/2/2024"
        << QStringList{QStringLiteral("Po odliczeniu zaliczek:"), QStringLiteral("Razem: 603,47 125,25 728,72")}
        << QStringList{QStringLiteral("Rozliczenie VAT zaliczki"), QStringLiteral("32,77")};
    QTest::newRow("correction of a final invoice")
        << "KFK/1/2024"
        << QStringList{QStringLiteral("Po odliczeniu zaliczek: 0,00 5% 0,00 0,00 0,00 8% 0,00 0,00 "
                                      "-410,50 23% -94,42 -504,92 Razem: -410,50 -94,42 -504,92")}
        << QStringList{QStringLiteral("Rozliczenie VAT zaliczki"), QStringLiteral("-0,00")};
    QTest::newRow("advance keeps its settlement")
        << "FZ/1/2024"
        << QStringList{QStringLiteral("Rozliczenie VAT zaliczki: 16,52 5% 0,83 17,35 29,78 8% 2,38 32,16 "
                                      "284,95 23% 65,54 350,49 Razem: 331,25 68,75 400,00")}
        << QStringList{QStringLiteral("Po odliczeniu zaliczek")};
}

void TestFinalInvoice::quickViewOfOne()
{
    QFETCH(QString, number);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);

    const QString text = plain(MQuickViewHtml::oneDocument(m_ids.value(number)));
    const QString missing = missingInOrder(text, inOrder);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" in: ") + text));
}

void TestFinalInvoice::quickViewOfSeveral_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("summary");

    // 400,00 received on FZ/1 (331,25 + 68,75) and the 728,72 FK/1 leaves: 23 % 284,95 + 519,12 = 804,07,
    // 65,54 + 119,40 = 184,94, 350,49 + 638,52 = 989,01.
    QTest::newRow("an advance and the final invoice")
        << QStringList{QStringLiteral("FZ/1/2024"), QStringLiteral("FK/1/2024")}
        << "Podsumowanie VAT: 46,62 5% 2,33 48,95 84,03 8% 6,73 90,76 804,07 23% 184,94 989,01 "
           "Razem: 934,72 194,00 1128,72";
    // 603,47 - 410,50 = 192,97; 125,25 - 94,42 = 30,83; 728,72 - 504,92 = 223,80: what the correction leaves.
    QTest::newRow("the final invoice with its correction")
        << QStringList{QStringLiteral("FK/1/2024"), QStringLiteral("KFK/1/2024")}
        << "Podsumowanie VAT: 30,10 5% 1,50 31,60 54,25 8% 4,35 58,60 108,62 23% 24,98 133,60 "
           "Razem: 192,97 30,83 223,80";
    QTest::newRow("the correction alone")
        << QStringList{QStringLiteral("KFK/1/2024")}
        << "Razem: -410,50 -94,42 -504,92";
    // Both final invoices leave 728,72 each.
    QTest::newRow("two final invoices")
        << QStringList{QStringLiteral("FK/1/2024"), QStringLiteral("FK/2/2024")}
        << "Razem: 1206,94 250,50 1457,44";
}

void TestFinalInvoice::quickViewOfSeveral()
{
    QFETCH(QStringList, numbers);
    QFETCH(QString, summary);

    QList<int> ids;
    for (const QString& number : numbers)
        ids << m_ids.value(number);
    std::sort(ids.begin(), ids.end());
    const QString text = plain(MQuickViewHtml::severalDocuments(ids));
    QVERIFY2(text.contains(summary), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("-0,00")), qPrintable(text));
}

INVOICE_TEST_MAIN(TestFinalInvoice)
#include "tst_finalinvoice.moc"
