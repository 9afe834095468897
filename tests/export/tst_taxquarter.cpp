#include "MJpkTestFile.h"
#include "MTaxPeriodFiles.h"
#include "MTestDatabase.h"
#include "MTestDocumentPdf.h"
#include "MTestEnvironment.h"
#include "MTestPdf.h"
#include "data/program/MDefaultOptions.h"
#include "data/program/MProgramPaths.h"
#include "data/documents/MRecompute.h"
#include "data/paper/MQuickViewHtml.h"
#include "data/tax/MJpkFaWriter.h"
#include "data/tax/MJpkVatWriter.h"
#include "data/tax/MRegisterData.h"
#include "data/tax/MVatSummary.h"
#include "resources/MResources.h"

#include <QDir>
#include <QLocale>
#include <QMap>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// Two sellers over the end of the first quarter of 2027 and the month after,
// and again over June to August 2027, every document saved with the save's
// own computation; what the VAT register, JPK_VAT(2) and (3), JPK_FA, the
// statement's summary and the quick view make of them. Every expected amount
// below is worked out by hand from the VAT act and the documents' lines.
//
// Sellers: 1 "Sprzedawca S.A.", the ordinary method; 2 "Usługi Jan Nowak",
// a small taxpayer on the cash method, whose invoices are VAT-MP (kind 3).
//
// March and April 2027, seller 1 (lines at net prices):
//   FO/1/03/2027  reverse charge (15) of 10.03 to a German taxpayer, DE811128135: 2 x 1 500,00 = 3 000,00, no
//                 VAT. A service to a taxpayer of another EU state (art. 28b, art. 100 ust. 1 pkt 4):
//                 K_11 and of it K_12, 3 000,00; the register lists it as "o.o."
//   FO/2/03/2027  reverse charge of 12.03 to a Swiss taxpayer, CHE-116.281.710: 800,00, outside the EU: K_11
//   FO/3/03/2027  reverse charge of 14.03 to a Polish buyer, PL 526-000-12-46: 2 000,00, the domestic
//                 reverse charge (art. 17 ust. 1 pkt 7 and 8): K_31
//   FV/1/03/2027  VAT invoice of 16.03 to a US buyer without a number: 4 x 250,00 at 0 % = 1 000,00, an
//                 export of goods (art. 41 ust. 4): K_22
//   FV/2/03/2027  VAT invoice of 18.03 to a Belgian taxpayer, BE 1018.265.814: 10 x 120,00 at 0 % = 1 200,00,
//                 an intra-Community supply (art. 42): K_21
//   FV/3/03/2027  VAT invoice of 20.03 to the German taxpayer, one "o.o." line of 500,00: K_11 and K_12; the
//                 buyer accounts for the tax (art. 106e ust. 1 pkt 18): P_18 true
//   FV/4/03/2027  VAT invoice of 22.03 to the Polish buyer: 3 x 100,00 at 23 % = 300,00 + 69,00 = 369,00
//   KO/1/04/2027  correction (16) of FO/1 of 08.04, to 1 x 1 500,00: -1 500,00, K_11 and K_12 (its own
//                 buyer, the German one)
//   FV/5/04/2027  VAT invoice of 20.04 to the Polish buyer: 2 x 250,00 at 8 % = 500,00 + 40,00 = 540,00
// Seller 2, the cash method (art. 21 ust. 1): the tax arises with the payment, to a buyer without a NIP
// no later than the 180th day from the delivery, the day of the delivery not counted (art. 12 par. 1 of
// the Ordynacja podatkowa):
//   FM/1/03/2027  VAT-MP of 26.03, sold 26.03, paid 12.04: 700,00 + 161,00 = 861,00, taxed in April
//   FM/2/03/2027  VAT-MP of 15.03: 2 x 500,00 = 1 000,00 + 230,00 = 1 230,00; 500,00 paid on 28.03, the
//                 rest on 10.04. The part holds VAT 500 * 23 / 123 = 93,4959 -> 93,50 and net 406,50,
//                 taxed in March; the rest 1 000,00 - 406,50 = 593,50, 230,00 - 93,50 = 136,50,
//                 1 230,00 - 500,00 = 730,00, taxed in April
//   FM/3/03/2027  VAT-MP of 20.03 to a taxpayer, not paid: 3 x 40,00 = 120,00 + 27,60 = 147,60, in no
//                 period yet
//   FM/4/10/2026  VAT-MP of 02.10.2026 to a private person (a PESEL in the NIP field), paid on 20.04.2027:
//                 246,00 gross = 200,00 + 46,00; the 180th day from 02.10.2026 is 31.03.2027 (29 days of
//                 October from the 3rd, 30, 31, 31, 28, then 31 of March), before the payment: taxed in March
//   FM/5/04/2027  VAT-MP of 02.04 marked paid without a day: 100,00 + 23,00, in no period
//   KM/1/04/2027  its correction (4) of FM/1, of 15.04, to 600,00: -100,00 / -23,00, on the later of its
//                 issue day and the day FM/1 was paid (12.04), 15.04
// Registers and JPK_VAT:
//   seller 1, March: o.o. 3 000,00 + 800,00 + 2 000,00 + 500,00 = 6 300,00; 0 % 1 000,00 + 1 200,00
//                 = 2 200,00; 23 % 300,00 / 69,00 / 369,00; in all 8 800,00 / 69,00 / 8 869,00, 7 rows
//   seller 1, April: o.o. -1 500,00; 8 % 500,00 / 40,00 / 540,00; in all -1 000,00 / 40,00 / -960,00
//   seller 2, March: 23 % 406,50 + 200,00 = 606,50; 93,50 + 46,00 = 139,50; 500,00 + 246,00 = 746,00
//   seller 2, April: 23 % 700,00 + 593,50 - 100,00 = 1 193,50; 161,00 + 136,50 - 23,00 = 274,50;
//                 861,00 + 730,00 - 123,00 = 1 468,00
// JPK_FA lists what was issued in the month: seller 1 March 3 000,00 + 800,00 + 2 000,00 + 1 000,00
//   + 1 200,00 + 500,00 + 369,00 = 8 869,00, the rows' P_11 the same less the VAT, 8 800,00; April
//   -1 500,00 + 540,00 = -960,00 and rows 1 500,00 + 500,00 = 2 000,00; seller 2 March 861,00 + 1 230,00
//   + 147,60 = 2 238,60, rows 700,00 + 1 000,00 + 120,00 = 1 820,00; April 123,00 - 123,00 = 0,00, rows
//   100,00 + 600,00 = 700,00.
//
// June to August 2027, seller 1:
//   FV/1/06/2027  VAT invoice of 10.06 to the Polish buyer: 10 x 45,00 at 23 % less 10 % = 405,00,
//                 x 1,23 = 498,15, VAT 93,15 (a discount of 450,00 - 405,00 = 45,00); 4 x 12,50 at 8 % less
//                 2,50 a unit = 40,00 + 3,20 = 43,20 (a discount of 50,00 - 40,00 = 10,00); 2 x 30,00 at 5 %
//                 = 60,00 + 3,00 = 63,00 without a discount
//   DV/1/07/2027  its duplicate of 05.07
//   FE/2/06/2027  invoice in euro of 15.06 at 4,2000 to the Polish buyer: 2 000,00 EUR at 23 %; in PLN
//                 8 400,00, x 1,23 = 10 332,00, VAT 1 932,00
//   DE/1/07/2027  its duplicate of 06.07
//   KE/2/07/2027  its correction of 20.07 typed with a rating of its own, 4,3500, to 1 700,00 EUR: at its
//                 invoice's 4,2000 7 140,00, x 1,23 = 8 782,20, VAT 1 642,20, a change of -1 260,00 /
//                 -289,80 / -1 549,80 (at 4,35 the VAT would be 1 700,85, a change of -231,15)
//   FE/1/07/2027  margin invoice (27) in euro of 10.07 at 4,3000, used goods: 2 x 1 500,00 EUR less 5 %
//                 = 2 850,00 EUR; a margin of 300,00 a unit, whose VAT is 600,00 - 600,00 * 100 / 123
//                 = 600,00 - 487,80 = 112,20 EUR; in PLN the margin 2 x 300 x 4,3 = 2 580,00, its VAT
//                 2 580,00 - 2 097,56 = 482,44, taxed on 2 097,56
//   KE/1/08/2027  its correction (28) of 05.08 to 1 x 1 500,00 EUR less 5 % = 1 425,00 EUR; margin 300,00,
//                 in PLN 1 290,00, VAT 1 290,00 - 1 048,78 = 241,22: a change of -1 048,78 / -241,22 /
//                 -1 290,00
// Seller 2:
//   FM/1/06/2027  VAT-MP of 05.06 paid on 25.06: 3 x 123,00 gross at 23 % less 12,30 a unit = 332,10,
//                 net 332,10 / 1,23 = 270,00, VAT 62,10 (a discount of 3 x 100,00 - 270,00 = 30,00)
//   DM/1/07/2027  its duplicate of 02.07
//   FM/2/07/2027  VAT-MP of 01.07: 200,00 + 46,00 = 246,00; 100,00 paid on 05.07 (VAT 18,70, net 81,30),
//                 the rest on 10.08: both shares in the period, the whole taxed in it
// Registers and JPK_VAT of June to August:
//   seller 1: 23 % 405,00 + 8 400,00 - 1 260,00 + 2 097,56 - 1 048,78 = 8 593,78; 93,15 + 1 932,00
//                 - 289,80 + 482,44 - 241,22 = 1 976,57; 498,15 + 10 332,00 - 1 549,80 + 2 580,00
//                 - 1 290,00 = 10 570,35; 8 % 40,00 / 3,20 / 43,20; 5 % 60,00 / 3,00 / 63,00; in all
//                 8 693,78 / 1 982,77 / 10 676,55
//   seller 2: 23 % 270,00 + 200,00 = 470,00; 62,10 + 46,00 = 108,10; 332,10 + 246,00 = 578,10
// JPK_FA: seller 1 in PLN 604,35, rows 405,00 + 40,00 + 60,00 = 505,00; in euro 2 460,00 - 369,00
//   + 2 850,00 - 1 425,00 = 3 516,00, rows 2 000,00 + 1 700,00 (the margin rows carry no P_11); seller 2
//   332,10 + 246,00 = 578,10, rows 270,00 + 200,00 = 470,00.
class TestTaxQuarter : public QObject, private MTaxPeriodFiles
{
    Q_OBJECT

private slots:
    void initTestCase();

    void quarterEndDocuments_data();
    void quarterEndDocuments();
    void eachFile_data();
    void eachFile();
    void summerDocuments_data();
    void summerDocuments();
    void summerRows_data();
    void summerRows();
    void everyFilePassesItsSchema();
    void statementAndQuickView_data();
    void statementAndQuickView();
    void correctionPrintedAtItsInvoicesRating();

private:
    QList<int> m_quarterEnd;
    QList<int> m_summer;
};

namespace {

const QStringList quarterEndMonths{QStringLiteral("03.2027"), QStringLiteral("04.2027")};
const QString summer = QStringLiteral("06-08.2027");

} // namespace

void TestTaxQuarter::initTestCase()
{
    QVERIFY(openWithSellers());
    m_buyers.insert(QStringLiteral("CH"), addBuyer(QStringLiteral("Kunde AG"), QStringLiteral("CHE-116.281.710"), QStringLiteral("Szwajcaria")));
    m_buyers.insert(QStringLiteral("US"), addBuyer(QStringLiteral("Customer Inc."), QStringLiteral(""), QStringLiteral("Stany Zjednoczone")));
    m_buyers.insert(QStringLiteral("BE"), addBuyer(QStringLiteral("Client SPRL"), QStringLiteral("BE 1018.265.814"), QStringLiteral("Belgia")));
    m_buyers.insert(QStringLiteral("PESEL"), addBuyer(QStringLiteral("Jan Kowalski"), QStringLiteral("85031512344"), QString()));
    m_buyers.insert(QStringLiteral("PL2"), addBuyer(QStringLiteral("Firma Budowlana Sp. z o.o."), QStringLiteral("951-234-56-75"), QStringLiteral("Polska")));
    const auto to = [this](const char* buyer, QVariantMap fields) {
        fields.insert(QStringLiteral("id_buyer"), m_buyers.value(QLatin1String(buyer)));
        return fields;
    };
    const auto put = [](const char* day) { return QVariantMap{{QStringLiteral("date_put"), QLatin1String(day)}}; };

    // March and April 2027.
    m_quarterEnd << addDocument("FO/1/03/2027", 1, 15, "2 x n1500.00/1845.00 23%", to("DE", put("2027-03-10")))
                 << addDocument("FO/2/03/2027", 1, 15, "1 x n800.00/984.00 23%", to("CH", put("2027-03-12")))
                 << addDocument("FO/3/03/2027", 1, 15, "1 x n2000.00/2460.00 23%", to("PL", put("2027-03-14")))
                 << addDocument("FV/1/03/2027", 1, 0, "4 x n250.00/250.00 0%", to("US", put("2027-03-16")))
                 << addDocument("FV/2/03/2027", 1, 0, "10 x n120.00/120.00 0%", to("BE", put("2027-03-18")))
                 << addDocument("FV/3/03/2027", 1, 0, "1 x n500.00/500.00 o.o.", to("DE", put("2027-03-20")))
                 << addDocument("FV/4/03/2027", 1, 0, "3 x n100.00/123.00 23%", to("PL", put("2027-03-22")));
    QVariantMap correction = to("DE", put("2027-04-08"));
    correction.insert(QStringLiteral("id_parent_invoice"), m_ids.value(QStringLiteral("FO/1/03/2027")));
    m_quarterEnd << addDocument("KO/1/04/2027", 1, 16, "1 x n1500.00/1845.00 23%", correction)
                 << addDocument("FV/5/04/2027", 1, 0, "2 x n250.00/270.00 8%", to("PL", put("2027-04-20")));
    QVariantMap paid = to("PL2", put("2027-03-26"));
    paid.insert({{QStringLiteral("is_payed"), 1}, {QStringLiteral("date_payed"), QStringLiteral("2027-04-12")}});
    m_quarterEnd << addDocument("FM/1/03/2027", 2, 3, "1 x n700.00/861.00 23%", paid);
    QVariantMap twoParts = to("PL2", put("2027-03-15"));
    twoParts.insert({{QStringLiteral("brutto_part"), 500},
                     {QStringLiteral("date_payed_part"), QStringLiteral("2027-03-28")},
                     {QStringLiteral("is_payed"), 1},
                     {QStringLiteral("date_payed"), QStringLiteral("2027-04-10")}});
    m_quarterEnd << addDocument("FM/2/03/2027", 2, 3, "2 x n500.00/615.00 23%", twoParts)
                 << addDocument("FM/3/03/2027", 2, 3, "3 x n40.00/49.20 23%", to("PL2", put("2027-03-20")));
    QVariantMap private180 = to("PESEL", put("2026-10-02"));
    private180.insert({{QStringLiteral("is_payed"), 1}, {QStringLiteral("date_payed"), QStringLiteral("2027-04-20")}});
    m_quarterEnd << addDocument("FM/4/10/2026", 2, 3, "1 x g246.00/200.00 23%", private180);
    QVariantMap noDay = to("PL2", put("2027-04-02"));
    noDay.insert(QStringLiteral("is_payed"), 1);
    m_quarterEnd << addDocument("FM/5/04/2027", 2, 3, "1 x n100.00/123.00 23%", noDay);
    QVariantMap cashCorrection = to("PL2", put("2027-04-15"));
    cashCorrection.insert(QStringLiteral("id_parent_invoice"), m_ids.value(QStringLiteral("FM/1/03/2027")));
    m_quarterEnd << addDocument("KM/1/04/2027", 2, 4, "1 x n600.00/738.00 23%", cashCorrection);

    // June to August 2027.
    const auto euro = [](int rating, QVariantMap fields) {
        fields.insert({{QStringLiteral("id_currency"), 1}, {QStringLiteral("id_currency_rating"), rating}});
        return fields;
    };
    const auto duplicate = [this, &put](const char* parent, const char* day) {
        QVariantMap fields = put(day);
        fields.insert({{QStringLiteral("id_parent_invoice"), m_ids.value(QLatin1String(parent))},
                       {QStringLiteral("id_seller_base"), 0}, {QStringLiteral("id_seller"), 0}});
        return fields;
    };
    const int at42 = addRating(QStringLiteral("4.2000"), QStringLiteral("2027-06-14"));
    const int at435 = addRating(QStringLiteral("4.3500"), QStringLiteral("2027-07-19"));
    const int at43 = addRating(QStringLiteral("4.3000"), QStringLiteral("2027-07-09"));
    const int procedure = int(MTestDatabase::insert(QStringLiteral("invoice_end_text"),
                                                    {{QStringLiteral("content"),
                                                      QStringLiteral("Procedura marży - towary używane.")}}));
    m_summer << addDocument("FV/1/06/2027", 1, 0,
                            "10 x n45.00/55.35 23% -10%|4 x n12.50/13.50 8% -2.50|2 x n30.00/31.50 5%",
                            to("PL", put("2027-06-10")))
             << addDocument("DV/1/07/2027", 0, 5, "", duplicate("FV/1/06/2027", "2027-07-05"))
             << addDocument("FE/2/06/2027", 1, 0, "1 x n2000.00/2460.00 23%", to("PL", euro(at42, put("2027-06-15"))))
             << addDocument("DE/1/07/2027", 0, 5, "", duplicate("FE/2/06/2027", "2027-07-06"));
    QVariantMap ownRating = to("PL", euro(at435, put("2027-07-20")));
    ownRating.insert(QStringLiteral("id_parent_invoice"), m_ids.value(QStringLiteral("FE/2/06/2027")));
    m_summer << addDocument("KE/2/07/2027", 1, 2, "1 x n1700.00/2091.00 23%", ownRating);
    QVariantMap margin = to("PL", euro(at43, put("2027-07-10")));
    margin.insert({{QStringLiteral("hide_vat"), 1}, {QStringLiteral("id_end_text2"), procedure}});
    m_summer << addDocument("FE/1/07/2027", 1, 27, "2 x m1500.00/1219.51/300.00 23% -5%", margin);
    QVariantMap marginCorrection = to("PL", euro(at43, put("2027-08-05")));
    marginCorrection.insert({{QStringLiteral("hide_vat"), 1}, {QStringLiteral("id_end_text2"), procedure},
                             {QStringLiteral("id_parent_invoice"), m_ids.value(QStringLiteral("FE/1/07/2027"))}});
    m_summer << addDocument("KE/1/08/2027", 1, 28, "1 x m1500.00/1219.51/300.00 23% -5%", marginCorrection);
    QVariantMap paidInJune = to("PL2", put("2027-06-05"));
    paidInJune.insert({{QStringLiteral("is_payed"), 1}, {QStringLiteral("date_payed"), QStringLiteral("2027-06-25")}});
    m_summer << addDocument("FM/1/06/2027", 2, 3, "3 x g123.00/100.00 23% -12.30", paidInJune)
             << addDocument("DM/1/07/2027", 0, 7, "", duplicate("FM/1/06/2027", "2027-07-02"));
    QVariantMap bothShares = to("PL2", put("2027-07-01"));
    bothShares.insert({{QStringLiteral("brutto_part"), 100},
                       {QStringLiteral("date_payed_part"), QStringLiteral("2027-07-05")},
                       {QStringLiteral("is_payed"), 1},
                       {QStringLiteral("date_payed"), QStringLiteral("2027-08-10")}});
    m_summer << addDocument("FM/2/07/2027", 2, 3, "1 x n200.00/246.00 23%", bothShares);

    for (int id : m_quarterEnd + m_summer) {
        QVERIFY(MTestDatabase::exec(QStringLiteral("begin")));
        const MRecompute::Result result = MRecompute::recomputeDocument(id);
        QVERIFY2(result.ok(), qPrintable(result.firstError));
        QVERIFY(MTestDatabase::exec(QStringLiteral("commit")));
    }
    for (int seller : {1, 2}) {
        for (const QString& month : quarterEndMonths) {
            writeFiles(month, seller, firstDay(month), firstDay(month).addMonths(1).addDays(-1), m_quarterEnd,
                       {QStringLiteral("PLN")});
        }
        writeFiles(summer, seller, QDate(2027, 6, 1), QDate(2027, 8, 31), m_summer,
                   seller == 1 ? QStringList{QStringLiteral("PLN"), QStringLiteral("EUR")}
                               : QStringList{QStringLiteral("PLN")});
    }
}

void TestTaxQuarter::quarterEndDocuments_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("registerRows"); // the month whose register lists it, then its rows
    QTest::addColumn<QString>("jpkVat");       // the month whose JPK_VAT has its row, then its fields
    QTest::addColumn<QString>("jpkFa");        // the month whose JPK_FA has its record, then its fields

    // Every amount from the table above the class.
    QTest::newRow("reverse charge to a German taxpayer")
        << "FO/1/03/2027" << "03.2027 o.o.:3000.00:0.00:3000.00"
        << "03.2027 NrKontrahenta=DE811128135;K_11=3000.00;K_12=3000.00"
        << "03.2027 P_5A=DE;P_15=3000.00;P_16=false;P_18=true";
    QTest::newRow("reverse charge to a Swiss taxpayer")
        << "FO/2/03/2027" << "03.2027 o.o.:800.00:0.00:800.00" << "03.2027 NrKontrahenta=CHE116281710;K_11=800.00"
        << "03.2027 P_15=800.00;P_16=false;P_18=true";
    QTest::newRow("domestic reverse charge")
        << "FO/3/03/2027" << "03.2027 o.o.:2000.00:0.00:2000.00" << "03.2027 NrKontrahenta=5260001246;K_31=2000.00"
        << "03.2027 P_5A=PL;P_5B=5260001246;P_15=2000.00;P_16=false;P_18=true";
    QTest::newRow("0 % to a US buyer, an export")
        << "FV/1/03/2027" << "03.2027 0%:1000.00:0.00:1000.00" << "03.2027 NrKontrahenta=brak;K_22=1000.00"
        << "03.2027 P_13_6=1000.00;P_15=1000.00;P_16=false;P_18=false";
    QTest::newRow("0 % to a Belgian VAT number, an intra-Community supply")
        << "FV/2/03/2027" << "03.2027 0%:1200.00:0.00:1200.00" << "03.2027 NrKontrahenta=BE1018265814;K_21=1200.00"
        << "03.2027 P_5A=BE;P_5B=1018265814;P_13_6=1200.00;P_15=1200.00;P_16=false;P_18=false";
    QTest::newRow("o.o. line to a German taxpayer")
        << "FV/3/03/2027" << "03.2027 o.o.:500.00:0.00:500.00"
        << "03.2027 NrKontrahenta=DE811128135;K_11=500.00;K_12=500.00"
        << "03.2027 P_5A=DE;P_15=500.00;P_16=false;P_18=true";
    QTest::newRow("23 % to a Polish buyer written with PL")
        << "FV/4/03/2027" << "03.2027 23%:300.00:69.00:369.00"
        << "03.2027 NrKontrahenta=5260001246;K_19=300.00;K_20=69.00"
        << "03.2027 P_5A=PL;P_5B=5260001246;P_13_1=300.00;P_14_1=69.00;P_15=369.00;P_16=false;P_18=false";
    QTest::newRow("reverse-charge correction, its own German buyer")
        << "KO/1/04/2027" << "04.2027 o.o.:-1500.00:0.00:-1500.00"
        << "04.2027 NrKontrahenta=DE811128135;K_11=-1500.00;K_12=-1500.00"
        << "04.2027 P_5A=DE;P_15=-1500.00;P_16=false;P_18=true";
    QTest::newRow("8 % in April") << "FV/5/04/2027" << "04.2027 8%:500.00:40.00:540.00"
                                  << "04.2027 NrKontrahenta=5260001246;K_17=500.00;K_18=40.00"
                                  << "04.2027 P_5A=PL;P_5B=5260001246;P_13_2=500.00;P_14_2=40.00;P_15=540.00;"
                                     "P_16=false;P_18=false";
    QTest::newRow("cash method, sold in March, paid in April")
        << "FM/1/03/2027" << "04.2027 23%:700.00:161.00:861.00"
        << "04.2027 NrKontrahenta=9512345675;K_19=700.00;K_20=161.00"
        << "03.2027 P_5A=PL;P_5B=9512345675;P_13_1=700.00;P_14_1=161.00;P_15=861.00;P_16=true;P_18=false";
    QTest::newRow("cash method, paid in two parts across months")
        << "FM/2/03/2027" << "03.2027 23%:406.50:93.50:500.00 | 04.2027 23%:593.50:136.50:730.00"
        << "03.2027 NrKontrahenta=9512345675;K_19=406.50;K_20=93.50 | 04.2027 NrKontrahenta=9512345675;"
           "K_19=593.50;K_20=136.50"
        << "03.2027 P_5A=PL;P_5B=9512345675;P_13_1=1000.00;P_14_1=230.00;P_15=1230.00;P_16=true;P_18=false";
    QTest::newRow("cash method, not paid") << "FM/3/03/2027" << "" << ""
                                           << "03.2027 P_5A=PL;P_5B=9512345675;P_13_1=120.00;P_14_1=27.60;"
                                              "P_15=147.60;P_16=true;P_18=false";
    QTest::newRow("cash method, a private buyer past the 180th day")
        << "FM/4/10/2026" << "03.2027 23%:200.00:46.00:246.00" << "03.2027 NrKontrahenta=brak;K_19=200.00;K_20=46.00"
        << "";
    QTest::newRow("cash method, paid without a day") << "FM/5/04/2027" << "" << ""
                                                     << "04.2027 P_5A=PL;P_5B=9512345675;P_13_1=100.00;"
                                                        "P_14_1=23.00;P_15=123.00;P_16=true;P_18=false";
    QTest::newRow("cash-method correction after its invoice was paid")
        << "KM/1/04/2027" << "04.2027 23%:-100.00:-23.00:-123.00"
        << "04.2027 NrKontrahenta=9512345675;K_19=-100.00;K_20=-23.00"
        << "04.2027 P_5A=PL;P_5B=9512345675;P_13_1=-100.00;P_14_1=-23.00;P_15=-123.00;P_16=true;P_18=false";
}

void TestTaxQuarter::quarterEndDocuments()
{
    QFETCH(QString, number);
    QFETCH(QString, registerRows);
    QFETCH(QString, jpkVat);
    QFETCH(QString, jpkFa);
    QVERIFY(m_quarterEnd.contains(m_ids.value(number)));
    compareDocument(number, quarterEndMonths, {QStringLiteral("NrKontrahenta")},
                    {QStringLiteral("P_5A"), QStringLiteral("P_5B"), QStringLiteral("P_15"), QStringLiteral("P_16"),
                     QStringLiteral("P_18")},
                    registerRows, jpkVat, jpkFa);
}

void TestTaxQuarter::eachFile_data()
{
    QTest::addColumn<QString>("key");            // the period and the seller
    QTest::addColumn<QString>("registerTotals"); // net|VAT|gross
    QTest::addColumn<QString>("control");        // SprzedazCtrl of both variants
    QTest::addColumn<QString>("leftOut");        // what the JPK_VAT message names as left out
    QTest::addColumn<int>("takenByOtherDay");
    QTest::addColumn<QStringList>("faControls"); // by currency, PLN then EUR: FakturaCtrl;FakturaWierszCtrl
    QTest::addColumn<QStringList>("faLeftOut");  // by currency: what the JPK_FA message names

    // Every file of March and April selects all fifteen documents of the two months; JPK_FA
    // takes them by their issue day.
    QTest::newRow("seller 1, March")
        << "03.2027 1" << "8800.00|69.00|8869.00" << "LiczbaWierszySprzedazy=7;PodatekNalezny=69.00"
        << "dokumenty innego sprzedawcy: 6, data sprzedaży lub wystawienia poza okresem: 2" << 0
        << QStringList{"LiczbaFaktur=7;WartoscFaktur=8869.00;LiczbaWierszyFaktur=7;WartoscWierszyFaktur=8800.00"}
        << QStringList{"dokumenty innego sprzedawcy: 6, data wystawienia poza okresem: 2"};
    QTest::newRow("seller 1, April")
        << "04.2027 1" << "-1000.00|40.00|-960.00" << "LiczbaWierszySprzedazy=2;PodatekNalezny=40.00"
        << "dokumenty innego sprzedawcy: 6, data sprzedaży lub wystawienia poza okresem: 7" << 0
        << QStringList{"LiczbaFaktur=2;WartoscFaktur=-960.00;LiczbaWierszyFaktur=2;WartoscWierszyFaktur=2000.00"}
        << QStringList{"dokumenty innego sprzedawcy: 6, data wystawienia poza okresem: 7"};
    // FM/2 by the day of its part, FM/4 by its 180th day.
    QTest::newRow("seller 2, March")
        << "03.2027 2" << "606.50|139.50|746.00" << "LiczbaWierszySprzedazy=2;PodatekNalezny=139.50"
        << "dokumenty innego sprzedawcy: 9, data sprzedaży lub wystawienia poza okresem: 2, metoda kasowa: brak "
           "daty zapłaty: 1, metoda kasowa: dokumenty niezapłacone: 1"
        << 2 << QStringList{"LiczbaFaktur=3;WartoscFaktur=2238.60;LiczbaWierszyFaktur=3;WartoscWierszyFaktur=1820.00"}
        << QStringList{"dokumenty innego sprzedawcy: 9, data wystawienia poza okresem: 3"};
    // FM/1 and the rest of FM/2 by their payment days; KM/1 by its issue day.
    QTest::newRow("seller 2, April")
        << "04.2027 2" << "1193.50|274.50|1468.00" << "LiczbaWierszySprzedazy=3;PodatekNalezny=274.50"
        << "dokumenty innego sprzedawcy: 9, data sprzedaży lub wystawienia poza okresem: 1, metoda kasowa: brak "
           "daty zapłaty: 1, metoda kasowa: dokumenty niezapłacone: 1"
        << 2 << QStringList{"LiczbaFaktur=2;WartoscFaktur=0.00;LiczbaWierszyFaktur=2;WartoscWierszyFaktur=700.00"}
        << QStringList{"dokumenty innego sprzedawcy: 9, data wystawienia poza okresem: 4"};
    // A duplicate counts as its parent's seller and currency, and is left out for its kind: seller 1's
    // file names its two duplicates as such and seller 2's VAT-MP invoices and their duplicate as another
    // seller's; its PLN JPK_FA names no duplicate of the euro invoice, its euro file does.
    QTest::newRow("seller 1, June to August")
        << "06-08.2027 1" << "8693.78|1982.77|10676.55" << "LiczbaWierszySprzedazy=5;PodatekNalezny=1982.77"
        << "faktury proforma, duplikaty, rachunki i faktury RR: 2, dokumenty innego sprzedawcy: 3" << 0
        << QStringList{"LiczbaFaktur=1;WartoscFaktur=604.35;LiczbaWierszyFaktur=3;WartoscWierszyFaktur=505.00",
                       "LiczbaFaktur=4;WartoscFaktur=3516.00;LiczbaWierszyFaktur=4;WartoscWierszyFaktur=3700.00"}
        << QStringList{"faktury proforma, duplikaty, rachunki i faktury RR: 1, dokumenty innego sprzedawcy: 3",
                       "faktury proforma, duplikaty, rachunki i faktury RR: 1"};
    QTest::newRow("seller 2, June to August")
        << "06-08.2027 2" << "470.00|108.10|578.10" << "LiczbaWierszySprzedazy=2;PodatekNalezny=108.10"
        << "faktury proforma, duplikaty, rachunki i faktury RR: 1, dokumenty innego sprzedawcy: 7" << 2
        << QStringList{"LiczbaFaktur=2;WartoscFaktur=578.10;LiczbaWierszyFaktur=2;WartoscWierszyFaktur=470.00"}
        << QStringList{"faktury proforma, duplikaty, rachunki i faktury RR: 1, dokumenty innego sprzedawcy: 2"};
}

void TestTaxQuarter::eachFile()
{
    QFETCH(QString, key);
    QFETCH(QString, registerTotals);
    QFETCH(QString, control);
    QFETCH(QString, leftOut);
    QFETCH(int, takenByOtherDay);
    QFETCH(QStringList, faControls);
    QFETCH(QStringList, faLeftOut);

    QCOMPARE(runTotals(m_runs.value(key)), registerTotals);
    QCOMPARE(elements(m_vat3.value(key), QStringLiteral("SprzedazCtrl")), QStringList{control});
    QCOMPARE(elements(m_vat2.value(key), QStringLiteral("SprzedazCtrl")), QStringList{control});
    const MJpkVatWriter::Result result = m_vatResults.value(key);
    QVERIFY2(result.message.contains(QStringLiteral("Pominięto: ") + leftOut + QLatin1Char('.')),
             qPrintable(result.message));
    QCOMPARE(result.takenByOtherDay, takenByOtherDay);
    const QStringList currencies{QStringLiteral("PLN"), QStringLiteral("EUR")};
    for (int at = 0; at < faControls.size(); ++at) {
        const QString faKey = key + QLatin1Char(' ') + currencies[at];
        const QString fa = m_fa.value(faKey);
        QCOMPARE(elements(fa, QStringLiteral("FakturaCtrl")).value(0) + QLatin1Char(';')
                     + elements(fa, QStringLiteral("FakturaWierszCtrl")).value(0),
                 faControls[at]);
        const QString message = m_faResults.value(faKey).message;
        QVERIFY2(message.contains(QStringLiteral("Pominięto: ") + faLeftOut[at] + QLatin1Char('.')), qPrintable(message));
    }
}

void TestTaxQuarter::summerDocuments_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("registerRows");
    QTest::addColumn<QString>("jpkVat");
    QTest::addColumn<QString>("jpkFa"); // the file's currency, then the record's fields

    QTest::newRow("discounted lines")
        << "FV/1/06/2027" << "5%:60.00:3.00:63.00;8%:40.00:3.20:43.20;23%:405.00:93.15:498.15"
        << "K_15=60.00;K_16=3.00;K_17=40.00;K_18=3.20;K_19=405.00;K_20=93.15"
        << "PLN P_13_1=405.00;P_14_1=93.15;P_13_2=40.00;P_14_2=3.20;P_13_3=60.00;P_14_3=3.00;P_15=604.35;"
           "P_106E_2=false;P_106E_3=false";
    QTest::newRow("duplicate of a PLN invoice") << "DV/1/07/2027" << "" << "" << "";
    QTest::newRow("euro invoice at 4,2000")
        << "FE/2/06/2027" << "23%:8400.00:1932.00:10332.00" << "K_19=8400.00;K_20=1932.00"
        << "EUR P_13_1=2000.00;P_14_1=460.00;P_15=2460.00;P_106E_2=false;P_106E_3=false";
    QTest::newRow("duplicate of a euro invoice") << "DE/1/07/2027" << "" << "" << "";
    // In euro: 1 700,00 - 2 000,00, 391,00 - 460,00, 2 091,00 - 2 460,00.
    QTest::newRow("euro correction with a rating of its own, at its invoice's")
        << "KE/2/07/2027" << "23%:-1260.00:-289.80:-1549.80" << "K_19=-1260.00;K_20=-289.80"
        << "EUR P_13_1=-300.00;P_14_1=-69.00;P_15=-369.00;P_106E_2=false;P_106E_3=false";
    QTest::newRow("euro margin invoice")
        << "FE/1/07/2027" << "23%:2097.56:482.44:2580.00" << "K_19=2097.56;K_20=482.44"
        << "EUR P_15=2850.00;P_106E_2=false;P_106E_3=true;P_106E_3A=procedura marży - towary używane";
    QTest::newRow("euro margin correction")
        << "KE/1/08/2027" << "23%:-1048.78:-241.22:-1290.00" << "K_19=-1048.78;K_20=-241.22"
        << "EUR P_15=-1425.00;P_106E_2=false;P_106E_3=true;P_106E_3A=procedura marży - towary używane";
    QTest::newRow("cash method with a discount, paid in June")
        << "FM/1/06/2027" << "23%:270.00:62.10:332.10" << "K_19=270.00;K_20=62.10"
        << "PLN P_13_1=270.00;P_14_1=62.10;P_15=332.10;P_106E_2=false;P_106E_3=false";
    QTest::newRow("duplicate of a VAT-MP invoice") << "DM/1/07/2027" << "" << "" << "";
    QTest::newRow("cash method, both shares in the period")
        << "FM/2/07/2027" << "23%:200.00:46.00:246.00" << "K_19=200.00;K_20=46.00"
        << "PLN P_13_1=200.00;P_14_1=46.00;P_15=246.00;P_106E_2=false;P_106E_3=false";
}

void TestTaxQuarter::summerDocuments()
{
    QFETCH(QString, number);
    QFETCH(QString, registerRows);
    QFETCH(QString, jpkVat);
    QFETCH(QString, jpkFa);
    const int id = m_ids.value(number);
    QVERIFY(m_summer.contains(id));

    QStringList inRegister;
    QStringList inVat;
    QStringList inFa;
    for (int seller : {1, 2}) {
        const QString key = summer + QLatin1Char(' ') + QString::number(seller);
        const QString rows = MTaxPeriodFiles::registerRows(m_runs.value(key), id);
        if (!rows.isEmpty())
            inRegister << rows;
        for (const QString& line : linesOf(elements(m_vat3.value(key), QStringLiteral("SprzedazWiersz")),
                                           QStringLiteral("DowodSprzedazy"), number))
            inVat << fields(line, {});
        for (const QString& currency : {QStringLiteral("PLN"), QStringLiteral("EUR")}) {
            const QString file = m_fa.value(key + QLatin1Char(' ') + currency);
            if (file.isEmpty())
                continue;
            for (const QString& line : linesOf(elements(file, QStringLiteral("Faktura")), QStringLiteral("P_2A"), number)) {
                inFa << currency + QLatin1Char(' ')
                            + fields(line, {QStringLiteral("P_15"), QStringLiteral("P_106E_2"),
                                            QStringLiteral("P_106E_3"), QStringLiteral("P_106E_3A")});
            }
        }
    }
    QCOMPARE(inRegister.join(QStringLiteral(" | ")), registerRows);
    QCOMPARE(inVat.join(QStringLiteral(" | ")), jpkVat);
    QCOMPARE(inFa.join(QStringLiteral(" | ")), jpkFa);
}

void TestTaxQuarter::summerRows_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("rows"); // the JPK_FA rows of the document, quantity to rate

    // P_10 is quantity x unit net price less the net value; a margin row has no net amounts,
    // no rate and no discount of its own (its discount is inside P_11A).
    QTest::newRow("per-cent, per-unit and no discount")
        << "FV/1/06/2027"
        << QStringList{"P_8B=10.000000;P_9A=45.00;P_9B=55.35;P_10=45.00;P_11=405.00;P_11A=498.15;P_12=23",
                       "P_8B=4.000000;P_9A=12.50;P_9B=13.50;P_10=10.00;P_11=40.00;P_11A=43.20;P_12=8",
                       "P_8B=2.000000;P_9A=30.00;P_9B=31.50;P_11=60.00;P_11A=63.00;P_12=5"};
    QTest::newRow("gross prices less an amount a unit")
        << "FM/1/06/2027" << QStringList{"P_8B=3.000000;P_9A=100.00;P_9B=123.00;P_10=30.00;P_11=270.00;P_11A=332.10;P_12=23"};
    QTest::newRow("euro correction") << "KE/2/07/2027"
                                     << QStringList{"P_8B=1.000000;P_9A=1700.00;P_9B=2091.00;P_11=1700.00;P_11A=2091.00;"
                                                    "P_12=23"};
    QTest::newRow("margin invoice, discounted") << "FE/1/07/2027" << QStringList{"P_8B=2.000000;P_9B=1500.00;P_11A=2850.00"};
    QTest::newRow("margin correction") << "KE/1/08/2027" << QStringList{"P_8B=1.000000;P_9B=1500.00;P_11A=1425.00"};
}

void TestTaxQuarter::summerRows()
{
    QFETCH(QString, number);
    QFETCH(QStringList, rows);

    const QStringList names{QStringLiteral("P_8B"), QStringLiteral("P_9A"), QStringLiteral("P_9B"),
                            QStringLiteral("P_10"), QStringLiteral("P_11"), QStringLiteral("P_11A"),
                            QStringLiteral("P_12")};
    QStringList found;
    for (const QString& file : m_fa) {
        for (const QString& line : linesOf(elements(file, QStringLiteral("FakturaWiersz")), QStringLiteral("P_2B"), number)) {
            QStringList picked;
            for (const QString& piece : line.split(QLatin1Char(';'))) {
                if (names.contains(piece.section(QLatin1Char('='), 0, 0)))
                    picked << piece;
            }
            found << picked.join(QLatin1Char(';'));
        }
    }
    QCOMPARE(found, rows);
}

void TestTaxQuarter::everyFilePassesItsSchema()
{
    compareEveryFileWithItsSchema();
}

void TestTaxQuarter::statementAndQuickView_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("summary"); // rate:net:VAT:gross, as the statement orders rates
    QTest::addColumn<QString>("quickView");   // the quick view's text
    QTest::addColumn<QString>("note");

    // Without a period every VAT-MP invoice counts whole, paid or not: 23 % 700,00 + 1 000,00 + 120,00
    // + 200,00 + 100,00 = 2 120,00, 161,00 + 230,00 + 27,60 + 46,00 + 23,00 = 487,60, 861,00 + 1 230,00
    // + 147,60 + 246,00 + 123,00 = 2 607,60; the buyer's tax of FO/1, FO/2 and FV/3 as "o.o.", 4 300,00;
    // the export 1 000,00 at 0 %; in all 7 420,00 / 487,60 / 7 907,60.
    QTest::newRow("end of the quarter")
        << QStringList{"FM/1/03/2027", "FM/2/03/2027", "FM/3/03/2027", "FM/4/10/2026", "FM/5/04/2027",
                       "FO/1/03/2027", "FO/2/03/2027", "FV/3/03/2027", "FV/1/03/2027"}
        << QStringList{"o.o.:4300.00:0.00:4300.00", "0%:1000.00:0.00:1000.00", "23%:2120.00:487.60:2607.60"}
        << "Podsumowanie VAT: 4300,00 o.o. 0,00 4300,00 1000,00 0% 0,00 1000,00 2120,00 23% 487,60 2607,60 "
           "Razem: 7420,00 487,60 7907,60"
        << "";
    // Both sellers' documents of the summer: 23 % 8 593,78 + 270,00 + 200,00 = 9 063,78, 1 976,57
    // + 62,10 + 46,00 = 2 084,67, 10 570,35 + 332,10 + 246,00 = 11 148,45; in all 9 163,78 / 2 090,87
    // / 11 254,65; the three duplicates left out.
    QTest::newRow("summer")
        << QStringList{"FV/1/06/2027", "DV/1/07/2027", "FE/2/06/2027", "DE/1/07/2027", "KE/2/07/2027",
                       "FE/1/07/2027", "KE/1/08/2027", "FM/1/06/2027", "DM/1/07/2027", "FM/2/07/2027"}
        << QStringList{"5%:60.00:3.00:63.00", "8%:40.00:3.20:43.20", "23%:9063.78:2084.67:11148.45"}
        << "Podsumowanie VAT: 60,00 5% 3,00 63,00 40,00 8% 3,20 43,20 9063,78 23% 2084,67 11148,45 "
           "Razem: 9163,78 2090,87 11254,65"
        << "Podsumowanie nie obejmuje 3 z 10 zaznaczonych dokumentów, których nie ujmuje rejestr VAT (faktury "
           "proforma, duplikaty, rachunki i faktury RR: 3).";
}

void TestTaxQuarter::statementAndQuickView()
{
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, summary);
    QFETCH(QString, quickView);
    QFETCH(QString, note);

    QList<int> ids;
    for (const QString& number : numbers)
        ids << m_ids.value(number);
    std::sort(ids.begin(), ids.end());
    const MVatSummary::Sales sales = MVatSummary::buildSales(ids);
    QVERIFY2(sales.error.isEmpty(), qPrintable(sales.error));
    QVERIFY(sales.summaryRunId > 0);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text || ':' || %1 || ':' || %2 || ':' || %3 "
                                                "FROM __invoice_vat_summary WHERE id = %4 GROUP BY vat_text "
                                                "ORDER BY MAX(vat_kind) DESC, MAX(vat_val)")
                                     .arg(money("SUM(netto)"), money("SUM(vat)"), money("SUM(brutto)"))
                                     .arg(sales.summaryRunId)),
             summary);
    QCOMPARE(sales.note, note);

    QTextDocument view;
    view.setHtml(MQuickViewHtml::severalDocuments(ids, true));
    QCOMPARE(view.toPlainText().replace(QLatin1Char('\''), QLatin1Char(' ')).simplified(),
             QString(quickView + QLatin1Char(' ') + note).trimmed());
}

// The printout of KE/2/07/2027 gives its PLN figures at FE/2's rating, as the register and both
// files count them, and shows that rating alone: the line's VAT 1 642,20 (not 1 700,85 at 4,35) and
// a change of -289,80 (not -231,15).
void TestTaxQuarter::correctionPrintedAtItsInvoicesRating()
{
    initInvoiceResources();
    MDefaultOptions::store(m_db->path(QStringLiteral("dokumenty/")));
    MProgramPaths::pathTemp = m_db->path(QStringLiteral("work/"));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("temp")));

    const QString fileName = m_db->path(QStringLiteral("KE_2.pdf"));
    QVERIFY(MTestDocumentPdf::print(m_ids.value(QStringLiteral("KE/2/07/2027")), fileName));
    const QString text = MTestPdf::pageTexts(fileName).join(QLatin1Char(' ')).replace(QLatin1Char('\''), QLatin1Char(' '));
    // The invoice's line (1 932,00) and the correction's, the change per rate and in all, the rating.
    for (const char* expected : {"Było:", "Powinno być:", "1 932,00", "1 642,20", "23% -300,00 -289,80 -369,00",
                                 "-300,00 -289,80 -369,00 Do zwrotu", "1 EUR = 4,2000 PLN"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QStringLiteral(" in: ") + text));
    for (const char* absent : {"4,3500", "1 700,85", "-231,15"})
        QVERIFY2(!text.contains(QLatin1String(absent)), qPrintable(QLatin1String(absent) + QStringLiteral(" in: ") + text));
}

INVOICE_TEST_MAIN(TestTaxQuarter)
#include "tst_taxquarter.moc"
