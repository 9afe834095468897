/*
 * Exercises MJpkFaWriter without the dialog. The helpers in the anonymous namespace build
 * documents as rows of the test database, and write puts their ids into an MJpkFaRequest for March
 * 2024 and writes it to a fresh file. The tests read Faktura, FakturaWiersz and the control
 * elements back through MJpkTestFile. Any result reported as Written is also checked against the
 * JPK_FA(1) schema inside write, so every test that writes gets that check. init empties every
 * document table and inserts the seller again, copying its id into fixtureSeller for the free
 * helpers.
 */
#include "MJpkTestFile.h"
#include "MTaxTestSeller.h"
#include "MTestDatabase.h"
#include "MTestDeniedRead.h"
#include "MTestEnvironment.h"
#include "data/tax/MJpkFaWriter.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

// JPK_FA(1) files of documents made in a database of the schema script: every
// written file is checked against the official schema and read back.
class TestJpkFaWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordsCarryTheFieldsOfTheirMeaning_data();
    void recordsCarryTheFieldsOfTheirMeaning();
    void partiesOfARecord_data();
    void partiesOfARecord();
    void controlSumsAddUpFromTheFile();
    void rowsOfALine_data();
    void rowsOfALine();
    void discountAndMarginRows_data();
    void discountAndMarginRows();
    void failedSelectionWritesNoFile();
    void aDuplicateTakesItsParentsCurrency();
    void fileWithoutRecordsOrRowsIsNotWritten_data();
    void fileWithoutRecordsOrRowsIsNotWritten();
    void currencyGoesIntoTheFileName_data();
    void currencyGoesIntoTheFileName();
    void periodAndSellerChooseTheRecords_data();
    void periodAndSellerChooseTheRecords();
    void sellerLackingRequiredDataWritesNoFile_data();
    void sellerLackingRequiredDataWritesNoFile();

private:
    QString write(const QList<int>& ids, MJpkFaWriter::Result* result = nullptr, int idCurrency = 0,
                  const QString& symbol = QStringLiteral("PLN"), const QString& officeCode = QStringLiteral("1403"));

    // Opened once for all tests; its path also gives every output file its folder.
    std::unique_ptr<MTestDatabase> m_db;
    int m_idSeller = 0;
    // Counts calls to write so each gets its own file (jpk_fa_1.xml, jpk_fa_2.xml and so on) and
    // no test reads a file left by an earlier one.
    int m_file = 0;
};

namespace {

// Maps a VAT text to the id_vat stored in invoice_summary_vat; addDoc stores 999 for a text not in
// the map.
const QMap<QString, int> rateIds{{QStringLiteral("0%"), 1},   {QStringLiteral("4%"), 5},    {QStringLiteral("5%"), 6},
                                 {QStringLiteral("8%"), 9},   {QStringLiteral("23%"), 24},  {QStringLiteral("zw."), 102},
                                 {QStringLiteral("nd."), 103}, {QStringLiteral("np."), 104}, {QStringLiteral("o.o."), 105}};

// The seller record of the fixture, which issues every document unless told otherwise.
int fixtureSeller = 0;

// Describes one document for addDoc. The defaults give a kind-0 document put on 10 March 2024 with
// its own buyer and seller snapshot, the fixture seller, no VAT groups and one line.
struct Doc
{
    int kind = 0;
    QString groups;          // "23%:100:23|8%:50:4"
    double gross = 0.0;
    int idParent = 0;
    int idCurrency = 0;
    int idBuyer = -1;        // -1: a buyer of its own
    int idSeller = -1;       // -1: a seller snapshot of its own
    // Stored in invoice_end_text and linked as id_end_text2; the margin rows use it for procedure
    // texts.
    QString endText;
    // Stored as global_brutto_part and global_vat_part; the kind-19 row expects them back as
    // ZALZaplata and ZALPodatek.
    double grossPart = 0.0;
    double vatPart = 0.0;
    // When false addDoc adds no line, so a test can add its own lines or leave the document
    // without any.
    bool withLine = true;
    QString datePut = QStringLiteral("2024-03-10 00:00:00");
    int idSellerBase = -1;   // -1: the fixture's seller
    // Written to is_cancelled; 1 makes the writer leave the document out and count it.
    int cancelled = 0;
};

// The tax number is stored as written, separators and prefix included; partiesOfARecord sets the
// buyer's country afterwards.
int addBuyer(const QString& nip)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{QStringLiteral("firm"), QStringLiteral("Nabywca")},
                                                                        {QStringLiteral("nip"), nip},
                                                                        {QStringLiteral("city"), QStringLiteral("Kraków")},
                                                                        {QStringLiteral("zipcode"), QStringLiteral("30-001")},
                                                                        {QStringLiteral("address"), QStringLiteral("Długa 5")}}));
}

// The snapshot's NIP has dashes; the expected P_4B holds only its digits.
int addSellerCopy()
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_seller"), {{QStringLiteral("firm"), QStringLiteral("Sprzedawca S.A.")},
                                                                         {QStringLiteral("nip"), QStringLiteral("525-000-12-56")},
                                                                         {QStringLiteral("city"), QStringLiteral("Warszawa")},
                                                                         {QStringLiteral("zipcode"), QStringLiteral("00-850")},
                                                                         {QStringLiteral("address"), QStringLiteral("Prosta 12")}}));
}

// amount, net and gross are the line's totals, not unit prices; the unit prices come from the
// product.
int addLine(int idInvoice, int idProduct, double amount, double net, double gross)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_product_misc"), {{QStringLiteral("id_invoice"), idInvoice},
                                                                               {QStringLiteral("id_product"), idProduct},
                                                                               {QStringLiteral("amount"), amount},
                                                                               {QStringLiteral("netto_price"), net},
                                                                               {QStringLiteral("brutto_price"), gross}}));
}

int addProduct(const QString& name, const QString& unit, const QString& rate, double net, double gross)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_product"), {{QStringLiteral("name"), name},
                                                                          {QStringLiteral("unit"), unit},
                                                                          {QStringLiteral("vat_text"), rate},
                                                                          {QStringLiteral("netto_price"), net},
                                                                          {QStringLiteral("brutto_price"), gross}}));
}

// The number addDoc stores for a document; the tests match P_2A and P_2B against it.
QString number(int id)
{
    return QStringLiteral("FV/%1/2024").arg(id);
}

// Stores the end text first, because the invoice refers to it. It then stores the invoice, its
// number, one invoice_summary_vat row per group and, unless withLine is false, one line of a 23%
// product at net 10.00 and gross 12.30. For example, groups "23%:100:23|8%:50:4" give rows with
// id_vat 24 and 9 and gross 123 and 54.
int addDoc(const Doc& doc)
{
    int idEndText = 0;
    if (!doc.endText.isEmpty())
        idEndText = int(MTestDatabase::insert(QStringLiteral("invoice_end_text"), {{QStringLiteral("content"), doc.endText}}));
    const int id = int(MTestDatabase::insert(
        QStringLiteral("invoice"),
        {{QStringLiteral("invoice_kind"), doc.kind},
         {QStringLiteral("id_parent_invoice"), doc.idParent},
         {QStringLiteral("id_currency"), doc.idCurrency},
         {QStringLiteral("id_buyer"), doc.idBuyer >= 0 ? doc.idBuyer : addBuyer(QStringLiteral("PL 526-000-12-46"))},
         {QStringLiteral("id_seller"), doc.idSeller >= 0 ? doc.idSeller : addSellerCopy()},
         {QStringLiteral("id_end_text2"), idEndText},
         {QStringLiteral("global_brutto"), doc.gross},
         {QStringLiteral("global_brutto_part"), doc.grossPart},
         {QStringLiteral("global_vat_part"), doc.vatPart},
         {QStringLiteral("id_seller_base"), doc.idSellerBase >= 0 ? doc.idSellerBase : fixtureSeller},
         {QStringLiteral("is_cancelled"), doc.cancelled},
         {QStringLiteral("date_put"), doc.datePut},
         {QStringLiteral("date_sell"), QStringLiteral("2024-03-08")}}));
    // The number contains the id, so it can only be set after the insert.
    MTestDatabase::exec(QStringLiteral("UPDATE invoice SET invoice_index_string = '%1' WHERE id = %2").arg(number(id)).arg(id));
    // SkipEmptyParts makes an empty groups string add no summary row at all.
    for (const QString& group : doc.groups.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList parts = group.split(QLatin1Char(':'));
        MTestDatabase::insert(QStringLiteral("invoice_summary_vat"),
                              {{QStringLiteral("id_invoice"), id},
                               {QStringLiteral("id_vat"), rateIds.value(parts[0], 999)},
                               {QStringLiteral("netto_price"), parts[1].toDouble()},
                               {QStringLiteral("vat_price"), parts[2].toDouble()},
                               {QStringLiteral("brutto_price"), parts[1].toDouble() + parts[2].toDouble()}});
    }
    if (doc.withLine)
        addLine(id, addProduct(QStringLiteral("Usługa"), QStringLiteral("szt."), QStringLiteral("23%"), 10, 12.3), 1, 10,
                12.3);
    return id;
}

// The parts of a record line after the parties and dates (from P_13 on).
QString amountsAndKind(const QString& line)
{
    // Drops leading parts until one starts with P_13, P_14 or P_15; a line with none of them gives
    // an empty string.
    QStringList parts = line.split(QLatin1Char(';'));
    while (!parts.isEmpty() && !parts.first().startsWith(QLatin1String("P_13")) && !parts.first().startsWith(QLatin1String("P_14"))
           && !parts.first().startsWith(QLatin1String("P_15")))
        parts.removeFirst();
    return parts.join(QLatin1Char(';'));
}

// Builds the P_16 to P_23 flags expected in a record: cash sets P_16, reverse sets P_18, and
// margin is appended as given. By default margin sets both P_106E flags to false.
QString flags(bool cash, bool reverse, const QString& margin = QStringLiteral("P_106E_2=false;P_106E_3=false"))
{
    return QStringLiteral("P_16=%1;P_17=false;P_18=%2;P_19=false;P_20=false;P_21=false;P_23=false;%3")
        .arg(cash ? QStringLiteral("true") : QStringLiteral("false"),
             reverse ? QStringLiteral("true") : QStringLiteral("false"), margin);
}

} // namespace

void TestJpkFaWriter::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestJpkFaWriter::init()
{
    for (const char* table : {"seller", "invoice", "invoice_buyer", "invoice_seller", "invoice_summary_vat",
                              "invoice_product", "invoice_product_misc", "invoice_end_text", "invoice_correct_misc"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    m_idSeller = int(MTestDatabase::insert(QStringLiteral("seller"), MTaxTestSeller::record()));
    // The free helper addDoc cannot read m_idSeller, so the id is copied into fixtureSeller.
    fixtureSeller = m_idSeller;
}

// Writes ids for 1 to 31 March 2024 with the fixture seller and the given currency and office
// code. The result goes out through result when one is passed.
QString TestJpkFaWriter::write(const QList<int>& ids, MJpkFaWriter::Result* result, int idCurrency,
                               const QString& symbol, const QString& officeCode)
{
    const QString file = m_db->path(QStringLiteral("jpk_fa_%1.xml").arg(++m_file));
    MJpkFaRequest request;
    request.ids = ids;
    request.idCurrency = idCurrency;
    request.currencySymbol = symbol;
    request.dateFrom = QDate(2024, 3, 1);
    request.dateTo = QDate(2024, 3, 31);
    request.officeCode = officeCode;
    request.idSeller = m_idSeller;
    const MJpkFaWriter::Result written = MJpkFaWriter::write(file, request);
    if (result)
        *result = written;
    // QVERIFY returns from a void function and cannot be used in a function returning QString, so
    // QTest::qVerify records the schema check directly after printing the schema's errors.
    if (written.outcome == MJpkFaWriter::Outcome::Written) {
        const QString errors = MJpkTestFile::schemaErrors(file, QStringLiteral("Schemat_JPK_FA(1)_v1-0.xsd"));
        if (!errors.isEmpty())
            qWarning("%s", qPrintable(errors));
        QTest::qVerify(errors.isEmpty(), "schemaErrors", "file refused by the schema", __FILE__, __LINE__);
    }
    // The file name is returned even when nothing was written, so tests can check that the file
    // does not exist.
    return file;
}

void TestJpkFaWriter::recordsCarryTheFieldsOfTheirMeaning_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<double>("gross");
    QTest::addColumn<int>("parentKind"); // -1: no parent
    QTest::addColumn<QString>("parentGroups");
    QTest::addColumn<double>("parentGross");
    QTest::addColumn<QString>("reason");  // "-": no reason row
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("expected"); // {parent} stands for the parent's number

    const QString korekta = QStringLiteral("RodzajFaktury=KOREKTA;PrzyczynaKorekty=%1;NrFaKorygowanej={parent};"
                                           "OkresFaKorygowanej=-");
    // Parent 100/23, correction 80/18.40: P_13_1 = 80 − 100 = −20.00, P_14_1 = 18.40 − 23 = −4.60
    // and P_15 = 98.40 − 123 = −24.60. The record carries the difference from the parent.
    QTest::newRow("korekta 80/18.40 z 100/23")
        << 2 << "23%:80:18.4" << 98.4 << 0 << "23%:100:23" << 123.0 << "Zmiana ceny" << ""
        << "P_13_1=-20.00;P_14_1=-4.60;P_15=-24.60;" + flags(false, false) + ";" + korekta.arg("Zmiana ceny");
    // The same amounts as the parent give zero differences; with no invoice_correct_misc row the
    // reason written is brak.
    QTest::newRow("korekta bez przyczyny")
        << 2 << "23%:100:23" << 123.0 << 0 << "23%:100:23" << 123.0 << "-" << ""
        << "P_13_1=0.00;P_14_1=0.00;P_15=0.00;" + flags(false, false) + ";" + korekta.arg("brak");
    // With no parent the amounts are written as they stand, and no KOREKTA field after
    // RodzajFaktury appears.
    QTest::newRow("korekta bez dokumentu korygowanego")
        << 2 << "23%:100:23" << 123.0 << -1 << "" << 0.0 << "Rabat" << ""
        << "P_13_1=100.00;P_14_1=23.00;P_15=123.00;" + flags(false, false) + ";RodzajFaktury=KOREKTA";
    // ZALZaplata and ZALPodatek come from grossPart 61.5 and vatPart 11.5, which the test sets for
    // kind 19, not from the groups.
    QTest::newRow("zaliczkowa")
        << 19 << "23%:100:23" << 123.0 << -1 << "" << 0.0 << "-" << ""
        << "P_13_1=100.00;P_14_1=23.00;P_15=123.00;" + flags(false, false)
               + ";RodzajFaktury=ZAL;ZALZaplata=61.50;ZALPodatek=11.50";
    // Kind 20 on a kind-19 parent is a correction too: 50 − 100 = −50.00 net, 11.50 − 23 = −11.50
    // VAT and 61.50 − 123 = −61.50 gross.
    QTest::newRow("korekta zaliczkowej")
        << 20 << "23%:50:11.5" << 61.5 << 19 << "23%:100:23" << 123.0 << "Zwrot" << ""
        << "P_13_1=-50.00;P_14_1=-11.50;P_15=-61.50;" + flags(false, false) + ";" + korekta.arg("Zwrot");
    // The 8% group goes to P_13_2 and P_14_2, and kind 3 sets P_16.
    QTest::newRow("VAT MP") << 3 << "8%:100:8" << 108.0 << -1 << "" << 0.0 << "-" << ""
                            << "P_13_2=100.00;P_14_2=8.00;P_15=108.00;" + flags(true, false) + ";RodzajFaktury=POZ";
    // An o.o. group has no P_13 field, so only P_15 carries it; kind 15 sets P_18.
    QTest::newRow("odwrotne obciążenie") << 15 << "o.o.:100:0" << 100.0 << -1 << "" << 0.0 << "-" << ""
                                         << "P_15=100.00;" + flags(false, true) + ";RodzajFaktury=POZ";
    QTest::newRow("końcowa") << 23 << "5%:100:5" << 105.0 << -1 << "" << 0.0 << "-" << ""
                             << "P_13_3=100.00;P_14_3=5.00;P_15=105.00;" + flags(false, false) + ";RodzajFaktury=POZ";
    // Kind 27 with an end text that names no procedure keeps both P_106E flags false.
    QTest::newRow("marża bez tekstu procedury")
        << 27 << "23%:100:23" << 123.0 << -1 << "" << 0.0 << "-" << "Dziękujemy."
        << "P_13_1=100.00;P_14_1=23.00;P_15=123.00;" + flags(false, false) + ";RodzajFaktury=POZ";
    // With the art procedure in the end text, P_106E_3 is set and P_106E_3A carries the text in
    // lower case without its full stop. Only the zw. group gets a P_13 field, while P_15 still
    // holds the full 163.00.
    QTest::newRow("marża - dzieła sztuki")
        << 27 << "23%:100:23|zw.:40:0" << 163.0 << -1 << "" << 0.0 << "-" << "Procedura marży - dzieła sztuki."
        << "P_13_7=40.00;P_15=163.00;"
               + flags(false, false, "P_106E_2=false;P_106E_3=true;P_106E_3A=procedura marży - dzieła sztuki")
               + ";RodzajFaktury=POZ";
    // The travel-agency text is found after a line break and in capitals, and sets P_106E_2; the
    // 0% net goes to P_13_6.
    QTest::newRow("marża biura podróży")
        << 27 << "0%:30:0" << 30.0 << -1 << "" << 0.0 << "-" << "Uwaga:\nPROCEDURA MARŻY DLA BIUR PODRÓŻY"
        << "P_13_6=30.00;P_15=30.00;" + flags(false, false, "P_106E_2=true;P_106E_3=false") + ";RodzajFaktury=POZ";
    // np. has no P_13 field but counts in P_15: 50 + 30 = 80.00.
    QTest::newRow("0% i np.") << 0 << "0%:50:0|np.:30:0" << 80.0 << -1 << "" << 0.0 << "-" << ""
                              << "P_13_6=50.00;P_15=80.00;" + flags(false, false) + ";RodzajFaktury=VAT";
    QTest::newRow("zw.") << 0 << "zw.:70:0" << 70.0 << -1 << "" << 0.0 << "-" << ""
                         << "P_13_7=70.00;P_15=70.00;" + flags(false, false) + ";RodzajFaktury=VAT";
    // nd., o.o. and 4% groups have no P_13 field of their own; only P_15 carries their gross.
    QTest::newRow("nd. i o.o.") << 0 << "nd.:10:0|o.o.:20:0" << 30.0 << -1 << "" << 0.0 << "-" << ""
                                << "P_15=30.00;" + flags(false, false) + ";RodzajFaktury=VAT";
    QTest::newRow("tylko 4%") << 0 << "4%:100:4" << 104.0 << -1 << "" << 0.0 << "-" << ""
                              << "P_15=104.00;" + flags(false, false) + ";RodzajFaktury=VAT";
}

void TestJpkFaWriter::recordsCarryTheFieldsOfTheirMeaning()
{
    QFETCH(int, kind);
    QFETCH(QString, groups);
    QFETCH(double, gross);
    QFETCH(int, parentKind);
    QFETCH(QString, parentGroups);
    QFETCH(double, parentGross);
    QFETCH(QString, reason);
    QFETCH(QString, endText);
    QFETCH(QString, expected);

    Doc doc;
    doc.kind = kind;
    doc.groups = groups;
    doc.gross = gross;
    doc.endText = endText;
    // Only the kind-19 row expects the advance fields, so only it gets the part amounts.
    if (kind == 19) {
        doc.grossPart = 61.5;
        doc.vatPart = 11.5;
    }
    // The parent is stored first so its id can go into id_parent_invoice.
    if (parentKind >= 0) {
        Doc parent;
        parent.kind = parentKind;
        parent.groups = parentGroups;
        parent.gross = parentGross;
        doc.idParent = addDoc(parent);
    }
    const int id = addDoc(doc);
    if (reason != QLatin1String("-"))
        MTestDatabase::insert(QStringLiteral("invoice_correct_misc"),
                              {{QStringLiteral("id_invoice"), id}, {QStringLiteral("correct_reason"), reason}});

    const QStringList records = MJpkTestFile::elements(write({id}), QStringLiteral("Faktura"));
    QCOMPARE(records.size(), 1);
    // {parent} is replaced by the parent's number; rows without a parent have idParent 0 and no
    // placeholder.
    QCOMPARE(amountsAndKind(records[0]), QString(expected).replace(QStringLiteral("{parent}"), number(doc.idParent)));
}

void TestJpkFaWriter::partiesOfARecord_data()
{
    QTest::addColumn<QString>("buyer");  // "-" none, else the buyer's number and country, "|" between
    QTest::addColumn<int>("seller"); // 0 none, 1 a snapshot, 2 a snapshot id without its row
    QTest::addColumn<QString>("expected");

    // The common head of rows with both parties: the buyer's address joins city, zip code and
    // street, and P_4B is the seller's NIP without dashes.
    const QString parties = QStringLiteral("P_1=2024-03-10;P_2A={number};P_3A=Nabywca;P_3B=Kraków 30-001, Długa 5;"
                                           "P_3C=Sprzedawca S.A.;P_3D=Warszawa 00-850,Prosta 12;P_4A=PL;P_4B=5250001256;");
    // Dashes are stripped from the buyer's number, and PL is written when no country is set.
    QTest::newRow("nabywca i sprzedawca") << "526-000-12-46|" << 1 << parties + "P_5A=PL;P_5B=5260001246;P_6=2024-03-08";
    // Without a tax number, or with a PESEL, the buyer has neither prefix nor number.
    QTest::newRow("nabywca bez NIP") << "|" << 1 << parties + "P_6=2024-03-08";
    QTest::newRow("nabywca z PESEL") << "85031512344|" << 1 << parties + "P_6=2024-03-08";
    // A number with the prefix of another EU state gives P_5A from the prefix but no P_5B.
    QTest::newRow("nabywca z numerem VAT innego państwa UE") << "DE 811128135|Niemcy" << 1
                                                            << parties + "P_5A=DE;P_6=2024-03-08";
    // Two letters followed by ten digits keep both the prefix and the digits.
    QTest::newRow("numer UE w kształcie NIP") << "BE1018265814|Belgia" << 1
                                             << parties + "P_5A=BE;P_5B=1018265814;P_6=2024-03-08";
    // A number from a state outside the EU writes neither P_5A nor P_5B.
    QTest::newRow("nabywca spoza UE z numerem") << "CHE-116.281.710|Szwajcaria" << 1 << parties + "P_6=2024-03-08";
    // A PL prefix and a blank before a Polish number give the same fields as the number alone.
    QTest::newRow("polski NIP zapisany z PL") << "PL 526-000-12-46|Polska" << 1
                                              << parties + "P_5A=PL;P_5B=5260001246;P_6=2024-03-08";
    // Seller id 777 has no invoice_seller row: P_3C and P_3D fall back to brak, P_4A is still PL
    // and no P_4B follows.
    QTest::newRow("bez nabywcy i bez kopii sprzedawcy")
        << "-" << 2 << "P_1=2024-03-10;P_2A={number};P_3C=brak;P_3D=brak;P_4A=PL;P_6=2024-03-08";
    // With no seller snapshot at all, P_4A is absent too.
    QTest::newRow("bez sprzedawcy") << "-" << 0 << "P_1=2024-03-10;P_2A={number};P_3C=brak;P_3D=brak;P_6=2024-03-08";
}

void TestJpkFaWriter::partiesOfARecord()
{
    QFETCH(QString, buyer);
    QFETCH(int, seller);
    QFETCH(QString, expected);

    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    doc.gross = 123;
    if (buyer == QLatin1String("-")) {
        doc.idBuyer = 0;
    } else {
        // The part before | is the tax number and the part after it is the country name. IFNULL
        // sets id_country to 0 when no country has that name, as with an empty name.
        doc.idBuyer = addBuyer(buyer.section(QLatin1Char('|'), 0, 0));
        MTestDatabase::exec(QStringLiteral("UPDATE invoice_buyer SET id_country = IFNULL((SELECT id FROM country "
                                           "WHERE name = '%1'), 0) WHERE id = %2")
                                .arg(buyer.section(QLatin1Char('|'), 1))
                                .arg(doc.idBuyer));
    }
    // 0 stores no seller snapshot, 2 an id that no row has, and 1 a fresh snapshot.
    doc.idSeller = seller == 0 ? 0 : seller == 2 ? 777 : addSellerCopy();
    const int id = addDoc(doc);
    const QStringList records = MJpkTestFile::elements(write({id}), QStringLiteral("Faktura"));
    QCOMPARE(records.size(), 1);
    // Every document here has only a 23% group, so P_13_1 is the first field after the parties and
    // marks where they end.
    const QString parties = records[0].left(records[0].indexOf(QLatin1String(";P_13_1")));
    // The line starts with the record's typ attribute, G, before the fields.
    QCOMPARE(parties, QStringLiteral("@typ=G;") + QString(expected).replace(QStringLiteral("{number}"), number(id)));
}

// Two documents of 0.0625 gross each total 0.125, which is expected as 0.13. The rows are the
// first document's default line (net 10), the second's default line (10) and its extra line
// (3.75), 23.75 in all. The pro-forma's line must be absent although its id is passed first.
void TestJpkFaWriter::controlSumsAddUpFromTheFile()
{
    Doc doc;
    doc.groups = QStringLiteral("23%:0.05:0.01");
    doc.gross = 0.0625;
    const int first = addDoc(doc);
    const int second = addDoc(doc);
    addLine(second, addProduct(QStringLiteral("Druga"), QStringLiteral(""), QStringLiteral("23%"), 2.5, 3.08), 1.5, 3.75, 4.61);
    doc.kind = 1; // a pro-forma with its own line: no record, no rows
    const int proforma = addDoc(doc);

    const QString file = write({proforma, second, first});
    const QStringList records = MJpkTestFile::elements(file, QStringLiteral("Faktura"));
    const QStringList rows = MJpkTestFile::elements(file, QStringLiteral("FakturaWiersz"));
    QCOMPARE(records.size(), 2);
    QCOMPARE(rows.size(), 3);
    double netRows = 0.0;
    for (const QString& row : rows) {
        QVERIFY(MJpkTestFile::part(row, QStringLiteral("P_2B")) != number(proforma));
        netRows += MJpkTestFile::part(row, QStringLiteral("P_11")).toDouble();
    }
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("FakturaCtrl")),
             QStringList{"LiczbaFaktur=2;WartoscFaktur=0.13"});
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("FakturaWierszCtrl")),
             QStringList{QStringLiteral("LiczbaWierszyFaktur=3;WartoscWierszyFaktur=%1").arg(netRows, 0, 'f', 2)});
    QCOMPARE(netRows, 23.75);
    // StawkiPodatku carries the same five rates, although only 23% is used here.
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("StawkiPodatku")),
             QStringList{"Stawka1=0.23;Stawka2=0.08;Stawka3=0.05;Stawka4=0.00;Stawka5=0.00"});
}

void TestJpkFaWriter::rowsOfALine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("rate"); // "-": no product snapshot
    QTest::addColumn<QString>("expected");

    // P_8B is the amount 1.5 with six decimals, P_9A and P_9B are the product's prices 10.00 and
    // 12.30, P_11 and P_11A are the line's net and gross, and P_12 is the rate without its per
    // cent sign.
    QTest::newRow("pełna pozycja") << "Projekt" << "godz." << "23%"
                                   << "P_7=Projekt;P_8A=godz.;P_8B=1.500000;P_9A=10.00;P_9B=12.30;P_11=-12.30;"
                                      "P_11A=-15.13;P_12=23";
    // An empty unit is written as -, and zw. becomes zw in P_12.
    QTest::newRow("zwolniona") << "Szkolenie" << "" << "zw." << "P_7=Szkolenie;P_8A=-;P_8B=1.500000;P_9A=10.00;"
                                                                "P_9B=12.30;P_11=-12.30;P_11A=-15.13;P_12=zw";
    // np. and a 4% rate give no P_12 at all.
    QTest::newRow("np.") << "Usługa" << "szt" << "np." << "P_7=Usługa;P_8A=szt;P_8B=1.500000;P_9A=10.00;"
                                                          "P_9B=12.30;P_11=-12.30;P_11A=-15.13";
    QTest::newRow("stawka spoza listy") << "Usługa" << "szt" << "4%" << "P_7=Usługa;P_8A=szt;P_8B=1.500000;"
                                                                         "P_9A=10.00;P_9B=12.30;P_11=-12.30;P_11A=-15.13";
    // A blank in place of what XML cannot carry keeps words apart.
    QTest::newRow("znaki sterujące w nazwie i jednostce")
        << QString::fromUtf8("Okno\x01Projekt\x1B") << QString::fromUtf8("m\x08" "kw.") << "23%"
        << "P_7=Okno Projekt;P_8A=m kw.;P_8B=1.500000;P_9A=10.00;P_9B=12.30;P_11=-12.30;P_11A=-15.13;P_12=23";
    // 255 letters, one character of two UTF-16 units and x make 258 units but 257 characters. The
    // name is cut to 256 characters, keeping the pair whole and dropping x.
    QTest::newRow("emoji przecięte granicą 256 znaków")
        << QString(QString(255, QLatin1Char('n')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "x") << "szt" << "23%"
        << QString(QStringLiteral("P_7=") + QString(255, QLatin1Char('n')) + QString::fromUtf8("\xF0\x9F\x98\x80")
                   + ";P_8A=szt;P_8B=1.500000;P_9A=10.00;P_9B=12.30;P_11=-12.30;P_11A=-15.13;P_12=23");
    // Product id 999 has no invoice_product row, so there is no P_7, the unit is -, and the unit
    // prices are 0.00, while the line's own values remain.
    QTest::newRow("bez produktu") << "" << "" << "-" << "P_8A=-;P_8B=1.500000;P_9A=0.00;P_9B=0.00;P_11=-12.30;"
                                                       "P_11A=-15.13";
}

void TestJpkFaWriter::rowsOfALine()
{
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, rate);
    QFETCH(QString, expected);

    Doc doc;
    // One negative 23% group matches the line added below; withLine is off so the default line
    // does not add a second row.
    doc.groups = QStringLiteral("23%:-12.3:-2.83");
    doc.gross = -15.13;
    doc.withLine = false;
    const int id = addDoc(doc);
    const int idProduct = rate == QLatin1String("-") ? 999 : addProduct(name, unit, rate, 10, 12.3);
    addLine(id, idProduct, 1.5, -12.3, -15.13);
    const QStringList rows = MJpkTestFile::elements(write({id}), QStringLiteral("FakturaWiersz"));
    QCOMPARE(rows, QStringList{QStringLiteral("@typ=G;P_2B=%1;").arg(number(id)) + expected});
}

void TestJpkFaWriter::discountAndMarginRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<double>("reduct");
    QTest::addColumn<int>("reductPercent");
    QTest::addColumn<QString>("expected"); // the row from P_8B on, then WartoscWierszyFaktur

    // 10 x 45,00 less 10 %: 405,00 net, a discount of 450,00 - 405,00; less 4,50 a unit the same.
    QTest::newRow("rabat procentowy") << 0 << "" << 10.0 << 1
                                      << "P_8B=10.000000;P_9A=45.00;P_9B=55.35;P_10=45.00;P_11=405.00;P_11A=498.15;"
                                         "P_12=23|405.00";
    // The same 405.00 is reached here with reduct_percent 0, so reduct is taken as an amount per
    // unit.
    QTest::newRow("rabat kwotowy") << 0 << "" << 4.5 << 0
                                   << "P_8B=10.000000;P_9A=45.00;P_9B=55.35;P_10=45.00;P_11=405.00;P_11A=498.15;"
                                      "P_12=23|405.00";
    // With no discount, P_10 is absent and the rest of the row is unchanged.
    QTest::newRow("bez rabatu") << 0 << "" << 0.0 << 1
                                << "P_8B=10.000000;P_9A=45.00;P_9B=55.35;P_11=405.00;P_11A=498.15;P_12=23|405.00";
    // A margin record's rows carry the gross price and value only; its discount is inside P_11A.
    QTest::newRow("marża z rabatem") << 27 << "Procedura marży - towary używane." << 10.0 << 1
                                     << "P_8B=10.000000;P_9B=55.35;P_11A=498.15|0.00";
    // Kind 28 with the travel-agency text is written like the kind-27 margin row. Its row has no
    // P_11, so the row value control sum is 0.00.
    QTest::newRow("korekta marży biura podróży") << 28 << "Procedura marży dla biur podróży" << 0.0 << 1
                                                 << "P_8B=10.000000;P_9B=55.35;P_11A=498.15|0.00";
    // Without a procedure in its text a margin kind is written like any other invoice.
    QTest::newRow("marża bez procedury") << 27 << "Dziękujemy." << 10.0 << 1
                                         << "P_8B=10.000000;P_9A=45.00;P_9B=55.35;P_10=45.00;P_11=405.00;"
                                            "P_11A=498.15;P_12=23|405.00";
}

void TestJpkFaWriter::discountAndMarginRows()
{
    QFETCH(int, kind);
    QFETCH(QString, endText);
    QFETCH(double, reduct);
    QFETCH(int, reductPercent);
    QFETCH(QString, expected);

    Doc doc;
    doc.kind = kind;
    doc.endText = endText;
    doc.groups = QStringLiteral("23%:405:93.15");
    doc.gross = 498.15;
    doc.withLine = false;
    const int id = addDoc(doc);
    const int line = addLine(id, addProduct(QStringLiteral("Towar"), QStringLiteral("szt."), QStringLiteral("23%"), 45,
                                            55.35),
                             10, 405, 498.15);
    // reduct holds the discount; reduct_percent 1 reads it as a per cent and 0 as an amount off
    // each unit.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_product_misc SET reduct = %1, reduct_percent = %2 "
                                               "WHERE id = %3")
                                    .arg(reduct)
                                    .arg(reductPercent)
                                    .arg(line)));
    const QString file = write({id});
    const QStringList rows = MJpkTestFile::elements(file, QStringLiteral("FakturaWiersz"));
    QCOMPARE(rows.size(), 1);
    // The row is compared from P_8B on, so name and unit do not matter; the row value control sum
    // is appended after |.
    const QString row = rows[0].mid(rows[0].indexOf(QLatin1String("P_8B")));
    QCOMPARE(row + QLatin1Char('|')
                 + MJpkTestFile::part(MJpkTestFile::elements(file, QStringLiteral("FakturaWierszCtrl")).value(0),
                                      QStringLiteral("WartoscWierszyFaktur")),
             expected);
}

// The statement that selects the documents refused: no file, and the reason names the failure.
void TestJpkFaWriter::failedSelectionWritesNoFile()
{
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    doc.gross = 123;
    const int id = addDoc(doc);
    MJpkFaWriter::Result result;
    QString file;
    {
        // The denial lasts only inside the braces, so the read fails for the first write alone.
        const MTestDeniedRead denied(QStringLiteral("invoice"), QStringLiteral("id_seller_base"));
        QVERIFY(denied.isActive());
        file = write({id}, &result);
    }
    QCOMPARE(int(result.outcome), int(MJpkFaWriter::Outcome::NotWritten));
    QVERIFY2(result.message.contains(QStringLiteral("nie można odczytać dokumentów: błąd bazy danych (kod 23)")),
             qPrintable(result.message));
    QVERIFY(!QFile::exists(file));

    // The same ids are written once the denial is gone, so the refusal alone stopped the first
    // write.
    write({id}, &result);
    QCOMPARE(int(result.outcome), int(MJpkFaWriter::Outcome::Written));
}

// A duplicate's own row holds no currency: a euro invoice and its duplicate make one euro file,
// and no PLN file whose only document the duplicate would be.
void TestJpkFaWriter::aDuplicateTakesItsParentsCurrency()
{
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    doc.gross = 123;
    doc.idCurrency = 1;
    const int invoice = addDoc(doc);
    // The duplicate row gets only kind 5 and its parent; no currency is given for it.
    const int duplicate = int(MTestDatabase::insert(QStringLiteral("invoice"),
                                                    {{QStringLiteral("invoice_kind"), 5},
                                                     {QStringLiteral("id_parent_invoice"), invoice}}));
    QString error;
    // A second file for PLN would mean the duplicate had been grouped by its own row instead of
    // its parent's.
    const QVector<MJpkFaWriter::CurrencyFile> files =
        MJpkFaWriter::currencyFiles({duplicate, invoice}, QStringLiteral("/tmp/out/jpk.xml"), &error);
    QCOMPARE(error, QString());
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].idCurrency, 1);
    QCOMPARE(files[0].fileName, QStringLiteral("/tmp/out/jpk-EUR.xml"));

    // With id_currency unreadable no files are returned, and error starts with the database error.
    const MTestDeniedRead denied(QStringLiteral("invoice"), QStringLiteral("id_currency"));
    QVERIFY(denied.isActive());
    QVERIFY(MJpkFaWriter::currencyFiles({duplicate, invoice}, QStringLiteral("/tmp/out/jpk.xml"), &error).isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("błąd bazy danych (kod 23)")), qPrintable(error));
}

void TestJpkFaWriter::fileWithoutRecordsOrRowsIsNotWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withLine");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("reason");

    // Each row leaves nothing to write: only a pro-forma, an invoice without lines, or a currency
    // with an empty symbol. The message must give the reason and the file.
    QTest::newRow("tylko proforma") << 1 << true << "PLN" << "nie wchodzi do JPK_FA";
    QTest::newRow("faktura bez pozycji") << 0 << false << "PLN" << "nie mają pozycji";
    QTest::newRow("waluta bez symbolu") << 0 << true << "" << "waluta nie ma symbolu";
}

void TestJpkFaWriter::fileWithoutRecordsOrRowsIsNotWritten()
{
    QFETCH(int, kind);
    QFETCH(bool, withLine);
    QFETCH(QString, symbol);
    QFETCH(QString, reason);

    Doc doc;
    doc.kind = kind;
    doc.groups = QStringLiteral("23%:100:23");
    doc.gross = 123;
    doc.withLine = withLine;
    MJpkFaWriter::Result result;
    const QString file = write({addDoc(doc)}, &result, 0, symbol);
    QCOMPARE(int(result.outcome), int(MJpkFaWriter::Outcome::NothingToExport));
    QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    QVERIFY2(result.message.contains(QDir::toNativeSeparators(file)), qPrintable(result.message));
    QVERIFY(!QFile::exists(file));
}

void TestJpkFaWriter::currencyGoesIntoTheFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("expected");

    // The symbol goes before the last suffix, and .xml is added when the name has none; a dot in a
    // directory name is not a suffix.
    QTest::newRow("z rozszerzeniem") << "/tmp/out/jpk.xml" << "PLN" << "/tmp/out/jpk-PLN.xml";
    QTest::newRow("bez rozszerzenia") << "/tmp/out/jpk" << "EUR" << "/tmp/out/jpk-EUR.xml";
    QTest::newRow("kilka kropek") << "/tmp/out/a.b.c" << "PLN" << "/tmp/out/a.b-PLN.c";
    QTest::newRow("kropka w katalogu") << "/tmp/o.ut/jpk" << "USD" << "/tmp/o.ut/jpk-USD.xml";
    // Dots, slashes, backslashes, blanks, line ends and ł each become _. For example, ../../etc/x
    // gives ______etc_x, and the file stays in the chosen folder.
    QTest::newRow("symbol z katalogami") << "/tmp/out/jpk.xml" << "../../etc/x" << "/tmp/out/jpk-______etc_x.xml";
    QTest::newRow("symbol z ukośnikiem wstecznym i złotym") << "/tmp/out/jpk.xml" << "a\\b zł"
                                                          << "/tmp/out/jpk-a_b_z_.xml";
    QTest::newRow("symbol z końcem wiersza") << "/tmp/out/jpk" << "EU\nR" << "/tmp/out/jpk-EU_R.xml";
}

void TestJpkFaWriter::currencyGoesIntoTheFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, symbol);
    QFETCH(QString, expected);
    QCOMPARE(MJpkFaWriter::currencyFileName(chosen, symbol), expected);
}

void TestJpkFaWriter::periodAndSellerChooseTheRecords_data()
{
    QTest::addColumn<QString>("datePut");
    QTest::addColumn<bool>("otherSeller");
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<int>("currency");
    QTest::addColumn<QString>("leftOut"); // the reason the user is told; empty when nothing is left out
    QTest::addColumn<int>("records");     // of the PLN file

    // The period in write ends on 31 March, so 23:59:59 of that day is inside it and both
    // documents are recorded.
    QTest::newRow("ostatnia chwila okresu") << "2024-03-31 23:59:59" << false << 0 << 0 << "" << 2;
    // One second later the date is outside the period; the document is counted in leftOut and the
    // message names the reason.
    QTest::newRow("dzień po okresie") << "2024-04-01 00:00:00" << false << 0 << 0
                                      << "data wystawienia poza okresem: 1" << 1;
    QTest::newRow("anulowany") << "2024-03-10 00:00:00" << false << 1 << 0 << "dokumenty anulowane: 1" << 1;
    QTest::newRow("innego sprzedawcy") << "2024-03-10 00:00:00" << true << 0 << 0
                                       << "dokumenty innego sprzedawcy: 1" << 1;
    // A document in another currency goes into that currency's file, not left out of this one.
    QTest::newRow("w euro") << "2024-03-10 00:00:00" << false << 0 << 1 << "" << 1;
}

void TestJpkFaWriter::periodAndSellerChooseTheRecords()
{
    QFETCH(QString, datePut);
    QFETCH(bool, otherSeller);
    QFETCH(int, cancelled);
    QFETCH(int, currency);
    QFETCH(QString, leftOut);
    QFETCH(int, records);

    Doc kept;
    kept.groups = QStringLiteral("23%:100:23");
    kept.gross = 123;
    Doc doc = kept;
    doc.datePut = datePut;
    // fixtureSeller + 1 is a seller id other than the fixture's, so the document belongs to
    // another seller.
    doc.idSellerBase = otherSeller ? fixtureSeller + 1 : -1;
    doc.cancelled = cancelled;
    doc.idCurrency = currency;
    // kept always stays in the PLN file, so records is 2 when doc is kept too and 1 otherwise.
    const QList<int> ids{addDoc(kept), addDoc(doc)};

    MJpkFaWriter::Result result;
    const QString file = write(ids, &result);
    QCOMPARE(int(result.outcome), int(MJpkFaWriter::Outcome::Written));
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("Faktura")).size(), records);
    // Every document with a record has one line; no other document has a row.
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("FakturaWiersz")).size(), records);
    // Each record is 123.00 gross, so two records give 246 and the appended .00 completes the
    // expected value.
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("FakturaCtrl")).value(0),
             QStringLiteral("LiczbaFaktur=%1;WartoscFaktur=%2").arg(records).arg(records * 123).append(".00"));
    // At most one document is left out here, so leftOut is 0 or 1; with none left out the message
    // is empty.
    QCOMPARE(result.leftOut, leftOut.isEmpty() ? 0 : 1);
    if (leftOut.isEmpty()) {
        QCOMPARE(result.message, QString());
    } else {
        QVERIFY2(result.message.contains(leftOut), qPrintable(result.message));
        QVERIFY2(result.message.contains(QDir::toNativeSeparators(file)), qPrintable(result.message));
    }
}

void TestJpkFaWriter::sellerLackingRequiredDataWritesNoFile_data()
{
    QTest::addColumn<QString>("column"); // the seller's column made empty, or none
    QTest::addColumn<QString>("officeCode");
    QTest::addColumn<QString>("named");

    // Only the start of the list is compared, so blanking either column gives the same expected
    // text.
    const QString full = QStringLiteral("uzupełnij wymagane dane: dane sprzedawcy (NIP, nazwa firmy, REGON, "
                                        "województwo, powiat, gmina");
    QTest::newRow("bez powiatu") << "province2" << "1403" << full;
    QTest::newRow("bez gminy") << "province3" << "1403" << full;
    // An empty office code names only the office, because the seller stays complete.
    QTest::newRow("bez kodu urzędu") << "" << "" << "uzupełnij wymagane dane: kod urzędu skarbowego";
    // A code not on the list of offices is reported by the code itself.
    QTest::newRow("kod spoza listy urzędów") << "" << "0000" << "0000";
}

void TestJpkFaWriter::sellerLackingRequiredDataWritesNoFile()
{
    QFETCH(QString, column);
    QFETCH(QString, officeCode);
    QFETCH(QString, named);

    // An empty column keeps the seller complete, so only the office code is under test.
    if (!column.isEmpty())
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE seller SET %1 = ''").arg(column)));
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    doc.gross = 123;
    MJpkFaWriter::Result result;
    const QString file = write({addDoc(doc)}, &result, 0, QStringLiteral("PLN"), officeCode);
    QCOMPARE(int(result.outcome), int(MJpkFaWriter::Outcome::NotWritten));
    QVERIFY2(result.message.contains(named), qPrintable(result.message));
    QVERIFY2(result.message.contains(QDir::toNativeSeparators(file)), qPrintable(result.message));
    QVERIFY(!QFile::exists(file));
}

INVOICE_TEST_MAIN(TestJpkFaWriter)
#include "tst_jpkfawriter.moc"
