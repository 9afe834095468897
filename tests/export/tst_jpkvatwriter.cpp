/*
 * Builds invoices, buyers and a seller in a test database, has MJpkVatWriter write JPK_VAT files
 * of variants 2 and 3 from them, and reads the files back element by element. Each test function
 * and data row starts from init, which empties the document tables and inserts one fixture seller;
 * the free helpers reach that seller through fixtureSeller. addDoc turns a Doc and its compact
 * groups string into an invoice row and its VAT summary rows. The member write wraps the request,
 * gives each call a new file name, and checks every file it gets written against the schema of its
 * variant before the caller reads it. The checks cover which K fields each rate's amounts go to,
 * buyer and seller texts, sale dates, which documents are left out and why, and each way a file
 * can end up not written.
 */
#include "MJpkTestFile.h"
#include "MTaxTestSeller.h"
#include "MTestDatabase.h"
#include "MTestDeniedRead.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "data/tax/MJpkVatWriter.h"
#include "data/tax/MRegisterData.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// JPK_VAT files of documents made in a database of the schema script: every
// written file is checked against the official schema of its variant and read back.
class TestJpkVatWriter : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, so the database opened here lasts the whole run, and the file and invoice
    // counters keep counting across tests.
    void initTestCase();
    // Runs before each test function and before each of its data rows, so every row starts with
    // empty document tables and one fresh seller; seeded lookup tables such as vat and country are
    // not touched.
    void init();

    void groupsGoToTheFieldsOfTheirMeaning_data();
    void groupsGoToTheFieldsOfTheirMeaning();
    void advanceAndFinalDocumentsCountLikeTheRegister();
    void rowsFollowTheIdsWithoutGaps();
    void buyerFieldsAreNeverEmpty_data();
    void buyerFieldsAreNeverEmpty();
    void saleDateOnlyWhenItDiffers_data();
    void saleDateOnlyWhenItDiffers();
    void subjectOfEachVariant_data();
    void subjectOfEachVariant();
    void noExportedDocumentWritesNoFile_data();
    void noExportedDocumentWritesNoFile();
    void unwritableTargetIsReportedAndLeftAlone();
    void textsAreShapedToTheSchema_data();
    void textsAreShapedToTheSchema();
    void datesOutsideTheSchemaWriteNoFile_data();
    void datesOutsideTheSchemaWriteNoFile();
    void fullDiskIsNamed();
    void failedSelectionWritesNoFile();
    void periodAndSellerChooseTheRows_data();
    void periodAndSellerChooseTheRows();
    void nothingInThePeriodWritesNoFile_data();
    void nothingInThePeriodWritesNoFile();
    void sellerLackingRequiredDataWritesNoFile_data();
    void sellerLackingRequiredDataWritesNoFile();

private:
    // Writes the documents `ids` for the fixture seller into a new file and returns its path
    // whether or not it was written; the defaults declare March 2024 and the office code that
    // variant 2 needs.
    QString write(const QList<int>& ids, int version, MJpkVatWriter::Result* result = nullptr,
                  const QDate& dateFrom = QDate(2024, 3, 1), const QDate& dateTo = QDate(2024, 3, 31),
                  const QString& officeCode = QStringLiteral("1403"));
    // The schema file that a written file of `version` is validated against.
    QString schema(int version) const;

    // Opened once in initTestCase; it also gives the folder that target files are put in.
    std::unique_ptr<MTestDatabase> m_db;
    // The seller that init inserts; write always asks for this seller.
    int m_idSeller = 0;
    // Never reset, so each write call of the run gets a file name no earlier call used, and a file
    // found on disk can only come from the call that named it.
    int m_file = 0;
};

namespace {

// Rate ids of the seeded table vat.
const QMap<QString, int> rateIds{{QStringLiteral("0%"), 1},   {QStringLiteral("3%"), 4},    {QStringLiteral("5%"), 6},
                                 {QStringLiteral("8%"), 9},   {QStringLiteral("22%"), 23},  {QStringLiteral("23%"), 24},
                                 {QStringLiteral("zw."), 102}, {QStringLiteral("nd."), 103}, {QStringLiteral("np."), 104},
                                 {QStringLiteral("o.o."), 105}};

// Inserts a buyer snapshot row and returns its id; values go in as given, so tests can store
// blanks, control characters or numbers with prefixes and see how the writer shapes them.
int addBuyer(const QString& firm, const QString& nip, const QString& city, const QString& zipcode,
             const QString& address)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{QStringLiteral("firm"), firm},
                                                                        {QStringLiteral("nip"), nip},
                                                                        {QStringLiteral("city"), city},
                                                                        {QStringLiteral("zipcode"), zipcode},
                                                                        {QStringLiteral("address"), address}}));
}

// The seller record of the fixture, which issues every document unless told otherwise.
int fixtureSeller = 0;

// Describes one invoice for addDoc; a default Doc is a kind 0 document issued and sold on
// 2024-03-10, inside the default March period, unpaid, not cancelled, in currency 0, with a buyer
// of its own and no VAT groups.
struct Doc
{
    // The invoice_kind column as stored; the tests mark 1 as a pro-forma and 5 as a duplicate,
    // both of which the writer leaves out.
    int kind = 0;
    // Each group is rate:net:VAT with an optional net part and VAT part; the example's 8% group
    // stores net 1300, VAT 104, gross 1404 and parts 462.96 and 37.04 with a gross part of 500.
    QString groups;          // "23%:100:23|8%:50:4", a part net and VAT may follow: "8%:1300:104:462.96:37.04"
    // The document this one corrects, 0 for none; a correction is written as its difference from
    // the parent, so 80 net against a parent's 100 gives -20.
    int idParent = 0;
    // Left at 0 in most rows; 1 marks a document in a currency with no exchange rate, which the
    // writer leaves out.
    int idCurrency = 0;
    // 0 means no buyer at all, and any other id is stored as is, even one with no row behind it.
    int idBuyer = -1;        // -1: a buyer of its own
    // addDoc appends midnight to a bare day, so 2024-03-10 is stored as 2024-03-10 00:00:00, while
    // a value with a time keeps its time.
    QString datePut = QStringLiteral("2024-03-10"); // a day, or a day and a time
    // A day, a day with a time, or empty; the writer shows it as DataSprzedazy only when it
    // differs from the issue day.
    QString dateSell = QStringLiteral("2024-03-10");
    // When 1 the sale is given by its month, shown as the month's first day: a sale of 2024-02-17
    // becomes 2024-02-01.
    int sellInMonths = 0;
    QString datePayedPart;   // an advance's payment day, or none
    QString datePayed;       // the day it was paid in full, or none
    // Any other value, such as an id with no seller row, is stored as is.
    int idSellerBase = -1;   // -1: the fixture's seller
    // Stored as is_cancelled; 1 keeps the document out of the file and counts it among the
    // cancelled ones in the message.
    int cancelled = 0;
};

// Inserts the invoice that `doc` describes, then one invoice_summary_vat row for each group, and
// returns the invoice id.
int addDoc(const Doc& doc)
{
    // Numbers invoices FV/1/2024, FV/2/2024 and so on across the whole run, since init does not
    // reset it; tests read a number back from the database rather than predicting it.
    static int number = 0;
    // A negative idBuyer makes a new Polish buyer for this document alone, so each document has a
    // buyer row that no other document shares.
    const int idBuyer = doc.idBuyer >= 0 ? doc.idBuyer
                                         : addBuyer(QStringLiteral("Nabywca Sp. z o.o."), QStringLiteral("PL 526-000-12-46"),
                                                    QStringLiteral("Kraków"), QStringLiteral("30-001"),
                                                    QStringLiteral("ul. Długa 5"));
    const int id = int(MTestDatabase::insert(
        QStringLiteral("invoice"), {{QStringLiteral("invoice_kind"), doc.kind},
                                    {QStringLiteral("id_parent_invoice"), doc.idParent},
                                    {QStringLiteral("id_currency"), doc.idCurrency},
                                    {QStringLiteral("id_buyer"), idBuyer},
                                    {QStringLiteral("id_seller_base"),
                                     doc.idSellerBase >= 0 ? doc.idSellerBase : fixtureSeller},
                                    {QStringLiteral("is_cancelled"), doc.cancelled},
                                    {QStringLiteral("invoice_index_string"), QStringLiteral("FV/%1/2024").arg(++number)},
                                    {QStringLiteral("date_put"), doc.datePut.size() > 10
                                                                     ? doc.datePut
                                                                     : QString(doc.datePut + QStringLiteral(" 00:00:00"))},
                                    {QStringLiteral("date_sell"), doc.dateSell},
                                    {QStringLiteral("date_sell_in_months"), doc.sellInMonths},
                                    {QStringLiteral("date_payed_part"),
                                     doc.datePayedPart.isEmpty() ? QVariant() : QVariant(doc.datePayedPart)},
                                    {QStringLiteral("is_payed"), doc.datePayed.isEmpty() ? 0 : 1},
                                    {QStringLiteral("date_payed"),
                                     doc.datePayed.isEmpty() ? QVariant() : QVariant(doc.datePayed)}}));
    // Empty pieces are skipped, so an empty groups string adds no summary rows; each group needs
    // at least three parts, and a missing part net or VAT reads as 0, which gives ordinary
    // documents part amounts of zero.
    for (const QString& group : doc.groups.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList parts = group.split(QLatin1Char(':'));
        // A rate missing from rateIds gets id 999, outside the seeded table; gross is net plus
        // VAT, so 100 and 23 store 123.
        MTestDatabase::insert(QStringLiteral("invoice_summary_vat"),
                              {{QStringLiteral("id_invoice"), id},
                               {QStringLiteral("id_vat"), rateIds.value(parts[0], 999)},
                               {QStringLiteral("netto_price"), parts[1].toDouble()},
                               {QStringLiteral("vat_price"), parts[2].toDouble()},
                               {QStringLiteral("brutto_price"), parts[1].toDouble() + parts[2].toDouble()},
                               {QStringLiteral("netto_part_price"), parts.value(3).toDouble()},
                               {QStringLiteral("vat_part_price"), parts.value(4).toDouble()},
                               {QStringLiteral("brutto_part_price"),
                                parts.value(3).toDouble() + parts.value(4).toDouble()}});
    }
    return id;
}

// A buyer snapshot of number `nip` in the country named `country` of table country.
int addForeignBuyer(const QString& nip, const QString& country)
{
    // The address is the same whatever the country; the tests vary only the number and the
    // country.
    const int id = addBuyer(QStringLiteral("Kunde"), nip, QStringLiteral("Berlin"), QStringLiteral("10115"),
                            QStringLiteral("Straße 1"));
    // The country is looked up by its name in table country; a name with no row leaves the
    // subquery empty and id_country NULL. The number may be empty, as for a buyer abroad with no
    // number.
    MTestDatabase::exec(QStringLiteral("UPDATE invoice_buyer SET id_country = "
                                       "(SELECT id FROM country WHERE name = '%1') WHERE id = %2")
                            .arg(country)
                            .arg(id));
    return id;
}

// The K fields of a row line, in their order.
QString kFields(const QString& line)
{
    QStringList fields;
    // Row lines are name=value pieces joined by ';'; only the K_ pieces are kept, in file order,
    // so comparing the result also checks the order of the fields.
    for (const QString& piece : line.split(QLatin1Char(';'))) {
        if (piece.startsWith(QLatin1String("K_")))
            fields << piece;
    }
    // An empty result means the row has no K field at all, as for a group at nd.
    return fields.join(QLatin1Char(';'));
}

} // namespace

void TestJpkVatWriter::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    // Stops the whole run with the database's error text when it did not open.
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestJpkVatWriter::init()
{
    // Empties the tables the tests fill, so rows and ids of one data row never reach the next;
    // tables not listed keep their seeded rows.
    for (const char* table : {"seller", "invoice", "invoice_buyer", "invoice_summary_vat"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // The fixture seller, with NIP PL 525-000-12-56, which the files show as 5250001256.
    m_idSeller = int(MTestDatabase::insert(QStringLiteral("seller"), MTaxTestSeller::record(QStringLiteral("Sprzedawca S.A."), QStringLiteral("PL 525-000-12-56"))));
    // Copied to the namespace variable so that addDoc, a free function, issues documents for this
    // seller.
    fixtureSeller = m_idSeller;
}

QString TestJpkVatWriter::schema(int version) const
{
    // Any version other than 2 is checked against the schema of variant 3.
    return version == 2 ? QStringLiteral("Schemat_JPK_VAT(2)_v1-0.xsd") : QStringLiteral("Schemat_JPK_VAT(3)_v1-1.xsd");
}

QString TestJpkVatWriter::write(const QList<int>& ids, int version, MJpkVatWriter::Result* result,
                                const QDate& dateFrom, const QDate& dateTo, const QString& officeCode)
{
    // Each call names a new file jpk_1.xml, jpk_2.xml and so on in the database's folder.
    const QString file = m_db->path(QStringLiteral("jpk_%1.xml").arg(++m_file));
    MJpkVatRequest request;
    request.version = version;
    request.ids = ids;
    request.idSeller = m_idSeller;
    request.dateFrom = dateFrom;
    request.dateTo = dateTo;
    request.officeCode = officeCode;
    const MJpkVatWriter::Result written = MJpkVatWriter::write(file, request);
    if (result)
        *result = written;
    // Only a written file is validated; a refused one may not exist at all.
    if (written.outcome == MJpkVatWriter::Outcome::Written) {
        const QString errors = MJpkTestFile::schemaErrors(file, schema(version));
        if (!errors.isEmpty())
            qWarning("%s", qPrintable(errors));
        // Called without the return that QVERIFY adds, so the failure is recorded here yet the
        // caller still goes on to read the file.
        QTest::qVerify(errors.isEmpty(), "schemaErrors", "file refused by the schema", __FILE__, __LINE__);
    }
    return file;
}

// Each row gives a document kind, its groups, the groups of the parent it corrects, a foreign
// buyer, and the K fields its one row must carry in both variants.
void TestJpkVatWriter::groupsGoToTheFieldsOfTheirMeaning_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("parentGroups");
    QTest::addColumn<QString>("buyer"); // number|country of a foreign buyer; empty for the Polish one
    QTest::addColumn<QString>("fields");

    // A German VAT number with the country named as in table country; rows with it show the
    // treatment of a buyer in another EU state.
    const QString german = QStringLiteral("DE811128135|Niemcy");
    // 8% goes to K_17 and K_18, 23% to K_19 and K_20, and the fields come out in numeric order,
    // not in the order of the groups.
    QTest::newRow("23 % i 8 %") << 0 << "23%:100:23|8%:50:4" << "" << ""
                                << "K_17=50.00;K_18=4.00;K_19=100.00;K_20=23.00";
    // 22% shares the fields of 23%: 10 + 100 gives K_19 110.00, and 2.2 + 23 gives K_20 25.20.
    QTest::newRow("22 % i 23 % w jednym polu") << 0 << "22%:10:2.2|23%:100:23" << "" << "" << "K_19=110.00;K_20=25.20";
    // The test function marks every document paid on 2024-03-10, inside the period, so the kind 3
    // document's 5% is counted in K_15 and K_16.
    QTest::newRow("5 % zapłaconej faktury VAT-MP") << 3 << "5%:100:5" << "" << "" << "K_15=100.00;K_16=5.00";
    // The correction carries the difference from its parent: 80 - 100 = -20.00 net and 18.4 - 23 =
    // -4.60 VAT.
    QTest::newRow("korekta 100/23 na 80/23") << 2 << "23%:80:18.4" << "23%:100:23" << "" << "K_19=-20.00;K_20=-4.60";
    // No change still writes both fields as 0.00 rather than leaving them out.
    QTest::newRow("korekta bez zmian") << 2 << "23%:100:23" << "23%:100:23" << "" << "K_19=0.00;K_20=0.00";
    // For a Polish buyer zw. goes to K_10 and 0% to K_13.
    QTest::newRow("zw. i 0%") << 0 << "zw.:40:0|0%:60:0" << "" << "" << "K_10=40.00;K_13=60.00";
    // np. goes to K_11 when the buyer is Polish too.
    QTest::newRow("0% i np.") << 0 << "0%:50:0|np.:30:0" << "" << "" << "K_11=30.00;K_13=50.00";
    // o.o. goes to K_31 even on a kind 0 document.
    QTest::newRow("o.o. na fakturze VAT") << 0 << "o.o.:70:0" << "" << "" << "K_31=70.00";
    // Under kind 15 every group goes to K_31 and no VAT field is written: 70 + 100 = 170.00.
    QTest::newRow("odwrotne obciążenie o.o. i 23%") << 15 << "o.o.:70:0|23%:100:23" << "" << "" << "K_31=170.00";
    // Kind 16 corrects a kind 15 parent, which the test function supplies, and the difference 60 -
    // 100 = -40.00 lands in K_31.
    QTest::newRow("korekta odwrotnego obciążenia") << 16 << "23%:60:13.8" << "23%:100:23" << "" << "K_31=-40.00";
    // This row and the next expect no K field at all, yet the row is still written and counted in
    // the control.
    QTest::newRow("nd.") << 0 << "nd.:100:0" << "" << "" << "";
    QTest::newRow("3%") << 27 << "3%:100:3" << "" << "" << "";
    // A group whose rate is missing from rateIds is stored with id 999 and under kind 15 still
    // goes to K_31.
    QTest::newRow("stawka spoza tabeli") << 15 << "brak:100:0" << "" << "" << "K_31=100.00";
    // The buyer's place decides where the buyer's tax and a 0 % sale go.
    QTest::newRow("odwrotne obciążenie w innym państwie UE") << 15 << "23%:100:0" << "" << german
                                                            << "K_11=100.00;K_12=100.00";
    // Outside the EU the same sale goes to K_11 only; the row above shows that a buyer in another
    // EU state also fills K_12.
    QTest::newRow("odwrotne obciążenie poza UE") << 15 << "23%:100:0" << "" << "CHE-116.281.710|Szwajcaria"
                                                 << "K_11=100.00";
    // A buyer in another EU state moves o.o. from K_31 to K_11 and K_12, as under kind 15.
    QTest::newRow("o.o. na fakturze VAT w innym państwie UE") << 0 << "o.o.:70:0" << "" << german
                                                             << "K_11=70.00;K_12=70.00";
    // The correction's own buyer decides the fields while its parent has a Polish buyer, and the
    // difference -40.00 goes to K_11 and K_12.
    QTest::newRow("korekta odwrotnego obciążenia z własnym nabywcą w UE")
        << 16 << "23%:60:0" << "23%:100:0" << german << "K_11=-40.00;K_12=-40.00";
    // np. to a buyer in another EU state still fills K_11 alone, with no K_12.
    QTest::newRow("np. za granicą tylko w K_11") << 0 << "np.:30:0" << "" << german << "K_11=30.00";
    // 0% for a buyer outside the EU goes to K_22; the empty text before the bar gives that buyer
    // no number.
    QTest::newRow("0% poza UE") << 0 << "0%:60:0" << "" << "|Stany Zjednoczone" << "K_22=60.00";
    // 0% for a buyer with a VAT number of another EU state goes to K_21.
    QTest::newRow("0% na numer VAT innego państwa UE") << 0 << "0%:60:0" << "" << "BE 1018.265.814|Belgia"
                                                       << "K_21=60.00";
    // Without a number the 0% sale to another EU state stays in K_13, the field of the Polish 0%
    // sale.
    QTest::newRow("0% w innym państwie UE bez numeru") << 0 << "0%:60:0" << "" << "|Niemcy" << "K_13=60.00";
    // Mixed groups to an EU buyer: zw. to K_10, np. to K_11, 23% to its pair and 0% to K_21,
    // listed by field number.
    QTest::newRow("kolejność pól schematu") << 0 << "0%:10:0|23%:100:23|np.:1:0|zw.:5:0" << "" << german
                                            << "K_10=5.00;K_11=1.00;K_19=100.00;K_20=23.00;K_21=10.00";
}

void TestJpkVatWriter::groupsGoToTheFieldsOfTheirMeaning()
{
    QFETCH(int, kind);
    QFETCH(QString, groups);
    QFETCH(QString, parentGroups);
    QFETCH(QString, buyer);
    QFETCH(QString, fields);

    Doc doc;
    doc.kind = kind;
    doc.groups = groups;
    // Paid on the issue day so that the cash-method kind 3 is taxed in March; other kinds are
    // written whether paid or not.
    doc.datePayed = QStringLiteral("2024-03-10");
    if (!buyer.isEmpty())
        doc.idBuyer = addForeignBuyer(buyer.section(QLatin1Char('|'), 0, 0), buyer.section(QLatin1Char('|'), 1));
    if (!parentGroups.isEmpty()) {
        Doc parent;
        parent.groups = parentGroups;
        // Kind 16 corrects kind 15; every other correction here has a kind 0 parent.
        parent.kind = kind == 16 ? 15 : 0;
        // The parent is inserted first and gets the lower id, but only the correction is passed to
        // write.
        doc.idParent = addDoc(parent);
    }
    const int id = addDoc(doc);
    // Both variants must put the amounts into the same fields.
    for (int version : {2, 3}) {
        const QString file = write({id}, version);
        const QStringList rows = MJpkTestFile::elements(file, QStringLiteral("SprzedazWiersz"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(kFields(rows[0]), fields);

        const QStringList control = MJpkTestFile::elements(file, QStringLiteral("SprzedazCtrl"));
        QCOMPARE(control.size(), 1);
        QCOMPARE(MJpkTestFile::part(control[0], QStringLiteral("LiczbaWierszySprzedazy")), QStringLiteral("1"));
        // The tax control sum is rebuilt from the row's VAT fields: 25.20 for the 22% and 23% row,
        // 0.00 where only net fields such as K_31 are present.
        double tax = 0.0;
        for (const char* field : {"K_16", "K_18", "K_20"}) {
            const QString value = MJpkTestFile::part(rows[0], QLatin1String(field));
            if (value != QLatin1String("<none>"))
                tax += value.toDouble();
        }
        QCOMPARE(MJpkTestFile::part(control[0], QStringLiteral("PodatekNalezny")), QString::number(tax, 'f', 2));
    }
}

// The K fields that the register's rates go to: net field, VAT field (or none).
QPair<QString, QString> registerFields(const QString& rate)
{
    // Maps a rate text of the register to the K fields a Polish buyer's row fills; any other rate
    // gives an empty pair, which the calling test counts as a failure. 7% shares the fields of 8%,
    // 22% those of 23%.
    if (rate == QLatin1String("22%") || rate == QLatin1String("23%"))
        return {QStringLiteral("K_19"), QStringLiteral("K_20")};
    if (rate == QLatin1String("7%") || rate == QLatin1String("8%"))
        return {QStringLiteral("K_17"), QStringLiteral("K_18")};
    if (rate == QLatin1String("5%"))
        return {QStringLiteral("K_15"), QStringLiteral("K_16")};
    if (rate == QLatin1String("0%"))
        return {QStringLiteral("K_13"), QString()};
    if (rate == QLatin1String("zw."))
        return {QStringLiteral("K_10"), QString()};
    return {};
}

QString sumsText(const QMap<QString, double>& sums)
{
    // QMap keeps its keys sorted, so equal sums give equal text such as K_17=462.96;K_18=37.04;
    // rounding to two places also lets sums of doubles that differ by far less than a cent compare
    // equal.
    QStringList texts;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        texts << it.key() + QLatin1Char('=') + QString::number(it.value(), 'f', 2);
    return texts.join(QLatin1Char(';'));
}

void TestJpkVatWriter::advanceAndFinalDocumentsCountLikeTheRegister()
{
    // A document and a correction of it; each family becomes two rows in the file.
    struct Family
    {
        int kind;
        QString groups;
        int correctionKind;
        QString correctionGroups;
    };
    // Part amounts differ from the whole ones; documents of other kinds keep parts of 0.
    const QList<Family> families{
        {0, "23%:100:23|8%:50:4", 2, "23%:80:18.4|8%:50:4"},
        {3, "5%:200:10", 4, "5%:150:7.5"},
        {19, "8%:1300:104:462.96:37.04", 20, "8%:1300:104:300:24"},
        {23, "23%:2000:460:1000:230|zw.:100:0:50:0", 24, "23%:2000:460:900:207|zw.:100:0:50:0"},
        {27, "23%:300:69|0%:40:0", 28, "23%:250:57.5|0%:40:0"},
    };
    // Each parent id followed by its correction's id, in insertion order, which is also the order
    // of the rows.
    QList<int> ids;
    int advance = 0;
    for (const Family& family : families) {
        Doc doc;
        doc.kind = family.kind;
        doc.groups = family.groups;
        // The cash method taxes a VAT-MP invoice when it is paid: in the period.
        if (family.kind == 3)
            doc.datePayed = QStringLiteral("2024-03-12");
        // The correction reuses doc, so it keeps the parent's dates and payment day and points
        // back at the parent through idParent.
        const int parent = addDoc(doc);
        doc.kind = family.correctionKind;
        doc.groups = family.correctionGroups;
        doc.idParent = parent;
        ids << parent << addDoc(doc);
        // The kind 19 family holds the advance whose rows are checked at the end.
        if (family.kind == 19)
            advance = parent;
    }

    // Builds the register of the same month and seller; its run id selects the register's rows in
    // __invoice_vat_summary.
    const int run = MRegisterData::build(QDate(2024, 3, 1), QDate(2024, 3, 31), {QString::number(fixtureSeller)});
    QVERIFY(run > 0);
    QMap<QString, double> registerSums;
    double registerTax = 0.0;
    QSqlQuery rows;
    QVERIFY(rows.exec(QStringLiteral("SELECT vat_text, netto, vat FROM __invoice_vat_summary WHERE id = %1").arg(run)));
    while (rows.next()) {
        const QPair<QString, QString> fields = registerFields(rows.value(0).toString());
        // A rate that the register shows but registerFields does not map fails here, naming the
        // rate.
        QVERIFY2(!fields.first.isEmpty(), qPrintable(rows.value(0).toString()));
        // Net goes to the rate's net field; 0% and zw. have no VAT field, so they add nothing to
        // the tax.
        registerSums[fields.first] += rows.value(1).toDouble();
        if (!fields.second.isEmpty()) {
            registerSums[fields.second] += rows.value(2).toDouble();
            registerTax += rows.value(2).toDouble();
        }
    }

    for (int version : {2, 3}) {
        const QString file = write(ids, version);
        const QStringList lines = MJpkTestFile::elements(file, QStringLiteral("SprzedazWiersz"));
        // One row for each document, parents and corrections alike.
        QCOMPARE(lines.size(), ids.size());
        QMap<QString, double> jpkSums;
        for (const QString& line : lines) {
            for (const QString& piece : kFields(line).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                jpkSums[piece.section(QLatin1Char('='), 0, 0)] += piece.section(QLatin1Char('='), 1).toDouble();
        }
        // Compared as text, so both sides must list the same fields in the same order with the
        // same amounts to the cent.
        QCOMPARE(sumsText(jpkSums), sumsText(registerSums));
        const QStringList control = MJpkTestFile::elements(file, QStringLiteral("SprzedazCtrl"));
        QCOMPARE(MJpkTestFile::part(control.value(0), QStringLiteral("PodatekNalezny")),
                 QString::number(registerTax, 'f', 2));
        // The advance of the example: its part, not the whole order.
        QCOMPARE(kFields(lines[ids.indexOf(advance)]), QStringLiteral("K_17=462.96;K_18=37.04"));
        // The next row is its correction: parts 300 and 24 against 462.96 and 37.04 give 300 -
        // 462.96 = -162.96 and 24 - 37.04 = -13.04.
        QCOMPARE(kFields(lines[ids.indexOf(advance) + 1]), QStringLiteral("K_17=-162.96;K_18=-13.04"));
    }
}

void TestJpkVatWriter::rowsFollowTheIdsWithoutGaps()
{
    Doc vat;
    vat.groups = QStringLiteral("23%:100:23");
    // Copied before the 8% change below, so every document left out carries the 23% group.
    Doc skipped = vat;
    const int first = addDoc(vat);
    skipped.kind = 1; // pro-forma
    const int proforma = addDoc(skipped);
    const int second = addDoc(vat);
    skipped.kind = 5; // duplicate
    const int duplicate = addDoc(skipped);
    skipped.kind = 0;
    skipped.idCurrency = 1;
    // A kind 0 document in currency 1, left out like the pro-forma and the duplicate.
    const int euro = addDoc(skipped);
    vat.groups = QStringLiteral("8%:10:0.8");
    const int third = addDoc(vat);

    // The ids go in shuffled and mixed with documents that are left out; the rows must come out in
    // id order, numbered 1 to 3 with no gap for the skipped ones.
    const QString file = write({third, euro, first, duplicate, second, proforma}, 3);
    QStringList numbers;
    QStringList lps;
    const QStringList rows = MJpkTestFile::elements(file, QStringLiteral("SprzedazWiersz"));
    for (const QString& row : rows) {
        lps << MJpkTestFile::part(row, QStringLiteral("LpSprzedazy"));
        numbers << MJpkTestFile::part(row, QStringLiteral("DowodSprzedazy"));
    }
    QCOMPARE(lps, QStringList({"1", "2", "3"}));
    // The expected numbers are read back in id order, as the counter in addDoc runs across the
    // whole run.
    const QString expected = MTestDatabase::rows(QStringLiteral("SELECT invoice_index_string FROM invoice WHERE id IN (%1, %2, %3) "
                                                                "ORDER BY id")
                                                     .arg(first)
                                                     .arg(second)
                                                     .arg(third))
                                 .join(QLatin1Char(','));
    QCOMPARE(numbers.join(QLatin1Char(',')), expected);
    const QStringList control = MJpkTestFile::elements(file, QStringLiteral("SprzedazCtrl"));
    // The control row: 3 rows and tax 23 + 23 + 0.8 = 46.80.
    QCOMPARE(control, QStringList({"LiczbaWierszySprzedazy=3;PodatekNalezny=46.80"}));
}

void TestJpkVatWriter::buyerFieldsAreNeverEmpty_data()
{
    QTest::addColumn<int>("buyer"); // 0 none, 1 a snapshot row, 2 a snapshot id without its row
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("nip");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("zipcode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    // Runs of spaces in the name collapse to one, the NIP keeps only its digits, and the address
    // is city, zip code, a comma, then the street.
    QTest::newRow("pełne dane") << 1 << "Firma  Nowa" << "PL 526-000-12-46" << "Kraków" << "30-001" << "ul. Długa 5"
                                << "NrKontrahenta=5260001246;NazwaKontrahenta=Firma Nowa;"
                                   "AdresKontrahenta=Kraków 30-001, ul. Długa 5";
    // brak fills every field when there is no buyer: id 0 here, and in the next row the id 4242,
    // which has no row.
    QTest::newRow("bez nabywcy") << 0 << "" << "" << "" << "" << ""
                                 << "NrKontrahenta=brak;NazwaKontrahenta=brak;AdresKontrahenta=brak";
    QTest::newRow("brak kopii nabywcy") << 2 << "" << "" << "" << "" << ""
                                        << "NrKontrahenta=brak;NazwaKontrahenta=brak;AdresKontrahenta=brak";
    // A number with no digits and a blank name both become brak; the city alone still forms an
    // address, and the empty zip code and street leave Gdańsk followed by a space and a comma.
    QTest::newRow("NIP bez cyfr i pusta nazwa") << 1 << "  " << "brak NIP" << "Gdańsk" << "" << ""
                                                << "NrKontrahenta=brak;NazwaKontrahenta=brak;AdresKontrahenta=Gdańsk ,";
    // These 11 digits are written as brak, while those two rows below, differing in the last digit
    // only, are kept as the number.
    QTest::newRow("PESEL osoby prywatnej") << 1 << "Jan Kowalski" << "85031512344" << "Kraków" << "30-001" << "Polna 1"
                                           << "NrKontrahenta=brak;NazwaKontrahenta=Jan Kowalski;"
                                              "AdresKontrahenta=Kraków 30-001, Polna 1";
    // A foreign prefix stays and the spaces go: DE 811 128 135 becomes DE811128135.
    QTest::newRow("numer z prefiksem innego państwa") << 1 << "Kunde GmbH" << "DE 811 128 135" << "Berlin" << "10115"
                                                      << "Straße 1"
                                                      << "NrKontrahenta=DE811128135;NazwaKontrahenta=Kunde GmbH;"
                                                         "AdresKontrahenta=Berlin 10115, Straße 1";
    QTest::newRow("11 cyfr bez sumy kontrolnej PESEL")
        << 1 << "Jan Kowalski" << "85031512345" << "Kraków" << "30-001" << "Polna 1"
        << "NrKontrahenta=85031512345;NazwaKontrahenta=Jan Kowalski;AdresKontrahenta=Kraków 30-001, Polna 1";
    // Address parts that are empty or blank give no address, so brak stands in for it.
    QTest::newRow("adres z pustych części") << 1 << "Jan Kowalski" << "" << "" << " " << ""
                                            << "NrKontrahenta=brak;NazwaKontrahenta=Jan Kowalski;AdresKontrahenta=brak";
}

void TestJpkVatWriter::buyerFieldsAreNeverEmpty()
{
    QFETCH(int, buyer);
    QFETCH(QString, firm);
    QFETCH(QString, nip);
    QFETCH(QString, city);
    QFETCH(QString, zipcode);
    QFETCH(QString, address);
    QFETCH(QString, expected);

    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    // 0 gives no buyer, 2 the id 4242, which has no row since init empties invoice_buyer, and 1 a
    // new row of the given values.
    doc.idBuyer = buyer == 0 ? 0 : buyer == 2 ? 4242 : addBuyer(firm, nip, city, zipcode, address);
    const int id = addDoc(doc);
    for (int version : {2, 3}) {
        const QStringList rows = MJpkTestFile::elements(write({id}, version), QStringLiteral("SprzedazWiersz"));
        QCOMPARE(rows.size(), 1);
        QStringList buyerParts;
        for (const char* name : {"NrKontrahenta", "NazwaKontrahenta", "AdresKontrahenta"})
            buyerParts << QLatin1String(name) + QLatin1Char('=') + MJpkTestFile::part(rows[0], QLatin1String(name));
        QCOMPARE(buyerParts.join(QLatin1Char(';')), expected);
    }
}

void TestJpkVatWriter::saleDateOnlyWhenItDiffers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("dateSell");
    QTest::addColumn<int>("inMonths");
    QTest::addColumn<QString>("datePayedPart");
    QTest::addColumn<QString>("expected");

    // A sale date equal to the issue day, here given with a midnight time, is left out.
    QTest::newRow("równa dacie wystawienia") << 0 << "2024-03-10 00:00:00" << 0 << "" << "<none>";
    QTest::newRow("inna data") << 0 << "2024-03-08" << 0 << "" << "2024-03-08";
    QTest::newRow("sprzedaż po wystawieniu") << 0 << "2024-03-25" << 0 << "" << "2024-03-25";
    // With sellInMonths the month is shown by its first day: a sale of 2024-02-17 gives
    // 2024-02-01.
    QTest::newRow("miesiąc") << 0 << "2024-02-17" << 1 << "" << "2024-02-01";
    // The first of the issue month still differs from the issue day 2024-03-10, so it is written.
    QTest::newRow("miesiąc wystawienia od pierwszego") << 0 << "2024-03-01" << 1 << "" << "2024-03-01";
    // No sale date leaves the element out.
    QTest::newRow("bez daty sprzedaży") << 0 << "" << 0 << "" << "<none>";
    // An advance is taxed on the day its payment came in, the day its row gives.
    QTest::newRow("zaliczka: dzień zapłaty") << 19 << "2024-04-20" << 0 << "2024-03-05" << "2024-03-05";
    // The payment day equals the issue day, so nothing is written although the sale date differs.
    QTest::newRow("zaliczka zapłacona w dniu wystawienia") << 19 << "2024-03-25" << 0 << "2024-03-10" << "<none>";
    // Without a payment day the advance falls back on its sale date.
    QTest::newRow("zaliczka bez dnia zapłaty") << 19 << "2024-03-08" << 0 << "" << "2024-03-08";
}

void TestJpkVatWriter::saleDateOnlyWhenItDiffers()
{
    QFETCH(int, kind);
    QFETCH(QString, dateSell);
    QFETCH(int, inMonths);
    QFETCH(QString, datePayedPart);
    QFETCH(QString, expected);

    Doc doc;
    doc.kind = kind;
    // Parts equal to the whole amounts, so the kind 19 rows carry the same 100 and 23 as the
    // others.
    doc.groups = QStringLiteral("23%:100:23:100:23");
    doc.dateSell = dateSell;
    doc.sellInMonths = inMonths;
    doc.datePayedPart = datePayedPart;
    const int id = addDoc(doc);
    // A sale of February invoiced in March belongs to February's file, by its sale.
    const QStringList rows =
        MJpkTestFile::elements(write({id}, 3, nullptr, QDate(2024, 2, 1)), QStringLiteral("SprzedazWiersz"));
    QCOMPARE(rows.size(), 1);
    // The issue day stays 2024-03-10 in every row; the period runs from 2024-02-01 to the default
    // 2024-03-31 so that each row's sale and payment days fall inside it.
    QCOMPARE(MJpkTestFile::part(rows[0], QStringLiteral("DataWystawienia")), QStringLiteral("2024-03-10"));
    QCOMPARE(MJpkTestFile::part(rows[0], QStringLiteral("DataSprzedazy")), expected);
}

void TestJpkVatWriter::subjectOfEachVariant_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("subject");

    // Variant 3 names the seller by NIP and name alone.
    QTest::newRow("wersja 3") << 3 << "" << "NIP=5250001256;PelnaNazwa=Sprzedawca S.A.";
    // Variant 2 adds REGON and the full address of the fixture seller; NrLokalu is left out when
    // the flat is empty.
    QTest::newRow("wersja 2 bez lokalu")
        << 2 << ""
        << "NIP=5250001256;PelnaNazwa=Sprzedawca S.A.;REGON=123456785;KodKraju=PL;Wojewodztwo=mazowieckie;"
           "Powiat=warszawski;Gmina=Warszawa;Ulica=Prosta;NrDomu=12;Miejscowosc=Warszawa;KodPocztowy=00-850;"
           "Poczta=Warszawa";
    QTest::newRow("wersja 2 z lokalem")
        << 2 << "4a"
        << "NIP=5250001256;PelnaNazwa=Sprzedawca S.A.;REGON=123456785;KodKraju=PL;Wojewodztwo=mazowieckie;"
           "Powiat=warszawski;Gmina=Warszawa;Ulica=Prosta;NrDomu=12;NrLokalu=4a;Miejscowosc=Warszawa;"
           "KodPocztowy=00-850;Poczta=Warszawa";
}

void TestJpkVatWriter::subjectOfEachVariant()
{
    QFETCH(int, version);
    QFETCH(QString, flat);
    QFETCH(QString, subject);

    QSqlQuery query;
    // Sets the flat of every seller row, which after init is the fixture seller alone.
    query.prepare(QStringLiteral("UPDATE seller SET address_number2 = :flat"));
    query.bindValue(QStringLiteral(":flat"), flat);
    QVERIFY(query.exec());
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    const QString file = write({addDoc(doc)}, version);
    // Podmiot1 must be one element holding exactly these parts in this order.
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("Podmiot1")), QStringList({subject}));
    const QStringList header = MJpkTestFile::elements(file, QStringLiteral("Naglowek"));
    QCOMPARE(header.size(), 1);
    QCOMPARE(MJpkTestFile::part(header[0], QStringLiteral("DataOd")), QStringLiteral("2024-03-01"));
    QCOMPARE(MJpkTestFile::part(header[0], QStringLiteral("DataDo")), QStringLiteral("2024-03-31"));
    // Only variant 2 writes the office code.
    QCOMPARE(MJpkTestFile::part(header[0], QStringLiteral("KodUrzedu")),
             version == 2 ? QStringLiteral("1403") : QStringLiteral("<none>"));
    // Only variant 2 rows begin with the attribute typ=G.
    QCOMPARE(MJpkTestFile::elements(file, QStringLiteral("SprzedazWiersz")).value(0).startsWith(QLatin1String("@typ=G")),
             version == 2);
}

void TestJpkVatWriter::noExportedDocumentWritesNoFile_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("wersja 2") << 2;
    QTest::newRow("wersja 3") << 3;
}

void TestJpkVatWriter::noExportedDocumentWritesNoFile()
{
    QFETCH(int, version);
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    doc.kind = 1;
    const int proforma = addDoc(doc);
    doc.kind = 5;
    const int duplicate = addDoc(doc);
    doc.kind = 0;
    doc.idCurrency = 1;
    const int euro = addDoc(doc);

    MJpkVatWriter::Result result;
    const QString file = write({proforma, duplicate, euro}, version, &result);
    // All three are left out (kind 1, kind 5 and the currency with no rate), so no row remains and
    // the outcome is NothingToExport rather than NotWritten.
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::NothingToExport));
    QVERIFY(result.message.contains(QLatin1String("JPK_VAT")));
    // The target is not created at all.
    QVERIFY(!QFile::exists(file));
}

void TestJpkVatWriter::unwritableTargetIsReportedAndLeftAlone()
{
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    const int id = addDoc(doc);
    const QString folder = m_db->path(QStringLiteral("blocked"));
    // A directory stands where the target file should be, so the file cannot be opened for
    // writing.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/target.xml")));

    // Only the documents and the seller are set; the rest keeps the defaults of MJpkVatRequest.
    MJpkVatRequest request;
    request.ids = {id};
    request.idSeller = m_idSeller;
    const MJpkVatWriter::Result result = MJpkVatWriter::write(folder + QStringLiteral("/target.xml"), request);
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::NotWritten));
    QVERIFY2(result.message.contains(QLatin1String("target.xml")), qPrintable(result.message));
    // The directory in the target's place must survive.
    QVERIFY(QFileInfo(folder + QStringLiteral("/target.xml")).isDir());
    // No file, hidden or not, is left in the folder, so nothing written on the way to the target
    // stays behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestJpkVatWriter::textsAreShapedToTheSchema_data()
{
    QTest::addColumn<QString>("update"); // the statement that puts :text in place
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("expected");

    const QString buyer = QStringLiteral("UPDATE invoice_buyer SET firm = :text");
    const QString seller = QStringLiteral("UPDATE seller SET firm = :text");
    // Counted as one character by the 256 limit below: 255 letters and the emoji fit, while after
    // 256 letters it has no room.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Control characters turn into spaces, then runs of spaces join into one and the ends are
    // trimmed, so the name becomes Firma Nowa.
    QTest::newRow("znak sterujący w nazwie nabywcy")
        << buyer << QString::fromUtf8("Firma\x01 Nowa\x1F") << "NazwaKontrahenta" << "Firma Nowa";
    // Tab, carriage return and line feed are treated the same way, so the three lines become one
    // with single spaces.
    QTest::newRow("tabulator i nowe wiersze") << buyer << "Jan\tKowalski\r\nKraków" << "NazwaKontrahenta"
                                              << "Jan Kowalski Kraków";
    // The old cut counted UTF-16 units and kept half of the emoji that stood across unit 256.
    QTest::newRow("emoji przecięte granicą 256 znaków") << buyer << QString(QString(255, QLatin1Char('a')) + emoji + "b")
                                                        << "NazwaKontrahenta"
                                                        << QString(QString(255, QLatin1Char('a')) + emoji);
    // With 256 letters before it the emoji is dropped whole.
    QTest::newRow("emoji za granicą") << buyer << QString(QString(256, QLatin1Char('a')) + emoji)
                                      << "NazwaKontrahenta" << QString(256, QLatin1Char('a'));
    // A control character between two visible characters becomes one space: FV /1.
    QTest::newRow("znak sterujący w numerze") << "UPDATE invoice SET invoice_index_string = :text"
                                              << QString::fromUtf8("FV\x02/1") << "DowodSprzedazy" << "FV /1";
    QTest::newRow("znak sterujący między słowami") << buyer << QString::fromUtf8("Jan\x01Kowalski\x1FKraków")
                                                   << "NazwaKontrahenta" << "Jan Kowalski Kraków";
    // The address is built from the cleaned street: the vertical tab and the space after it shrink
    // to one space.
    QTest::newRow("adres nabywcy ze znakiem sterującym") << "UPDATE invoice_buyer SET address = :text"
                                                         << QString::fromUtf8("ul.\x0B Długa") << "AdresKontrahenta"
                                                         << "Kraków 30-001, ul. Długa";
    // The seller's name is cut at 240 characters.
    QTest::newRow("nazwa sprzedawcy ponad 240 znaków") << seller << QString(300, QLatin1Char('S')) << "PelnaNazwa"
                                                       << QString(240, QLatin1Char('S'));
    QTest::newRow("znak sterujący w nazwie sprzedawcy") << seller << QString::fromUtf8("Sprzedawca\x07 S.A.")
                                                        << "PelnaNazwa" << "Sprzedawca S.A.";
    // The seller's street is cut at 65 characters; only variant 2 writes it.
    QTest::newRow("ulica sprzedawcy ponad 65 znaków") << "UPDATE seller SET street = :text"
                                                      << QString(80, QLatin1Char('u')) << "Ulica"
                                                      << QString(65, QLatin1Char('u'));
}

void TestJpkVatWriter::textsAreShapedToTheSchema()
{
    QFETCH(QString, update);
    QFETCH(QString, text);
    QFETCH(QString, element);
    QFETCH(QString, expected);

    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    // Inserted before the update because the statements have no WHERE and change only rows already
    // there: its buyer, its number, or the seller.
    const int id = addDoc(doc);
    QSqlQuery query;
    query.prepare(update);
    query.bindValue(QStringLiteral(":text"), text);
    QVERIFY(query.exec());
    // Ulica is written by variant 2 only; the other elements by both.
    for (int version : {2, 3}) {
        MJpkVatWriter::Result result;
        const QString file = write({id}, version, &result);
        // A cleaned or cut text must still give a file the schema accepts.
        QVERIFY2(result.outcome == MJpkVatWriter::Outcome::Written, qPrintable(result.message));
        QStringList values;
        // The element is looked for in the sales rows and in the seller's subject, and must occur
        // exactly once there with the expected value.
        for (const char* parent : {"SprzedazWiersz", "Podmiot1"}) {
            for (const QString& line : MJpkTestFile::elements(file, QLatin1String(parent))) {
                const QString value = MJpkTestFile::part(line, element);
                if (value != QLatin1String("<none>"))
                    values << value;
            }
        }
        if (element != QLatin1String("Ulica") || version == 2)
            QCOMPARE(values, QStringList{expected});
    }
}

void TestJpkVatWriter::datesOutsideTheSchemaWriteNoFile_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QDate>("dateFrom");
    QTest::addColumn<QDate>("dateTo");
    QTest::addColumn<QString>("datePut");
    QTest::addColumn<QString>("dateSell");
    QTest::addColumn<QString>("named"); // what the message must name

    // The usual period end, for rows that test the period's start.
    const QDate march(2024, 3, 31);
    // Variant 3 refuses a period starting before 2016-07-01 and names that day.
    QTest::newRow("okres przed 2016-07-01 w wersji 3")
        << 3 << QDate(2016, 6, 30) << march << "2024-03-10" << "2024-03-10" << "2016-07-01";
    // A period starting on 2030-01-02 is refused in variant 3, and the message names 2030-01-01.
    QTest::newRow("koniec okresu w wersji 3")
        << 3 << QDate(2030, 1, 2) << march << "2024-03-10" << "2024-03-10" << "2030-01-01";
    // A sale of December 2029 belongs to that month, and its issue of 2030 stays in the row.
    QTest::newRow("wystawienie z 2030 roku w wersji 3")
        << 3 << QDate(2029, 12, 1) << QDate(2029, 12, 31) << "2030-01-02" << "2029-12-31" << "2030-01-02";
    // Variant 2 refuses a period starting after 2030-12-31 and names that day.
    QTest::newRow("okres po 2030-12-31 w wersji 2")
        << 2 << QDate(2031, 1, 1) << march << "2024-03-10" << "2024-03-10" << "2030-12-31";
}

void TestJpkVatWriter::datesOutsideTheSchemaWriteNoFile()
{
    QFETCH(int, version);
    QFETCH(QDate, dateFrom);
    QFETCH(QDate, dateTo);
    QFETCH(QString, datePut);
    QFETCH(QString, dateSell);
    QFETCH(QString, named);

    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    doc.datePut = datePut;
    doc.dateSell = dateSell;
    MJpkVatWriter::Result result;
    // The issue day, sale day and period all come from the row.
    const QString file = write({addDoc(doc)}, version, &result, dateFrom, dateTo);
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::NotWritten));
    QVERIFY2(result.message.contains(named), qPrintable(result.message));
    // The message also names the target file.
    QVERIFY2(result.message.contains(QFileInfo(file).fileName()), qPrintable(result.message));
    QVERIFY(!QFile::exists(file));
}

void TestJpkVatWriter::fullDiskIsNamed()
{
    const QString folder = m_db->path(QStringLiteral("full"));
    MTestFullDisk disk(folder, 8);
    // Machines that cannot mount it skip the test instead of failing.
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    // Filled before the write, so the writer meets a disk with no room left.
    disk.fill();

    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    MJpkVatRequest request;
    request.ids = {addDoc(doc)};
    request.idSeller = m_idSeller;
    request.dateFrom = QDate(2024, 3, 1);
    request.dateTo = QDate(2024, 3, 31);
    const MJpkVatWriter::Result result = MJpkVatWriter::write(folder + QStringLiteral("/jpk.xml"), request);
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::NotWritten));
    QVERIFY2(result.message.contains(QLatin1String("jpk.xml")), qPrintable(result.message));
    // The message says there is no room on the disk, besides naming the file.
    QVERIFY2(result.message.contains(QLatin1String("brak miejsca na dysku")), qPrintable(result.message));
    // No partial file is left behind.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/jpk.xml")));
}

// The statement that selects the documents refused: the file is not written and the reason
// names the failure rather than an empty selection.
void TestJpkVatWriter::failedSelectionWritesNoFile()
{
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    const int id = addDoc(doc);
    MJpkVatWriter::Result result;
    QString file;
    {
        // Reading id_seller_base of invoice is refused while denied lives; the braces end it
        // before the second write.
        const MTestDeniedRead denied(QStringLiteral("invoice"), QStringLiteral("id_seller_base"));
        QVERIFY(denied.isActive());
        file = write({id}, 3, &result);
    }
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::NotWritten));
    // The message names the database failure with its code, not an empty selection.
    QVERIFY2(result.message.contains(QStringLiteral("nie można odczytać dokumentów: błąd bazy danych (kod 23)")),
             qPrintable(result.message));
    // A failed selection reports no rows.
    QCOMPARE(result.rows, 0);
    QVERIFY(!QFile::exists(file));

    // With the denial gone the same document is written, so a failed read leaves nothing that
    // blocks the next call.
    write({id}, 3, &result);
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::Written));
}

void TestJpkVatWriter::periodAndSellerChooseTheRows_data()
{
    QTest::addColumn<QString>("datePut");
    QTest::addColumn<bool>("otherSeller");
    QTest::addColumn<int>("cancelled");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("currency");
    QTest::addColumn<QString>("leftOut"); // the reason the user is told; empty when the document is written

    // The reason given for one document outside the period.
    const QString period = QStringLiteral("data sprzedaży lub wystawienia poza okresem: 1");
    // The period holds its first second, 00:00:00 on the 1st, and its last, 23:59:59 on the 31st.
    QTest::newRow("pierwsza chwila okresu") << "2024-03-01 00:00:00" << false << 0 << 0 << 0 << "";
    QTest::newRow("ostatnia chwila okresu") << "2024-03-31 23:59:59" << false << 0 << 0 << 0 << "";
    QTest::newRow("korekta w okresie") << "2024-03-15" << false << 0 << 2 << 0 << "";
    // One second before the period or the first second after it is out.
    QTest::newRow("ostatnia chwila przed okresem") << "2024-02-29 23:59:59" << false << 0 << 0 << 0 << period;
    QTest::newRow("dzień po okresie") << "2024-04-01 00:00:00" << false << 0 << 0 << 0 << period;
    QTest::newRow("korekta po okresie") << "2024-04-02" << false << 0 << 2 << 0 << period;
    QTest::newRow("anulowany") << "2024-03-10" << false << 1 << 0 << 0 << "dokumenty anulowane: 1";
    // Out of the period it would not be in the file, cancelled or not: that is all that is said.
    QTest::newRow("anulowany poza okresem tylko poza okresem") << "2024-04-10" << false << 1 << 0 << 0 << period;
    // Another seller outranks the pro-forma kind: only the seller is named.
    QTest::newRow("proforma innego sprzedawcy tylko innego sprzedawcy")
        << "2024-03-10" << true << 0 << 1 << 0 << "dokumenty innego sprzedawcy: 1";
    // Being out of the period outranks the missing exchange rate.
    QTest::newRow("w euro bez kursu poza okresem tylko poza okresem") << "2024-04-10" << false << 0 << 0 << 1 << period;
    QTest::newRow("innego sprzedawcy") << "2024-03-10" << true << 0 << 0 << 0 << "dokumenty innego sprzedawcy: 1";
    QTest::newRow("w euro bez kursu") << "2024-03-10" << false << 0 << 0 << 1 << "brak kursu waluty: 1";
    // Kind 1 is named under the reason shared by the document kinds that are not exported.
    QTest::newRow("proforma") << "2024-03-10" << false << 0 << 1 << 0
                              << "faktury proforma, duplikaty, rachunki i faktury RR: 1";
}

void TestJpkVatWriter::periodAndSellerChooseTheRows()
{
    QFETCH(QString, datePut);
    QFETCH(bool, otherSeller);
    QFETCH(int, cancelled);
    QFETCH(int, kind);
    QFETCH(int, currency);
    QFETCH(QString, leftOut);

    // The 23% document is always written: tax 23.
    Doc kept;
    kept.groups = QStringLiteral("23%:100:23");
    Doc doc = kept;
    doc.groups = QStringLiteral("8%:50:4");
    doc.datePut = datePut;
    // The sale day is the date part of the issue time, so both dates fall on the same side of the
    // period.
    doc.dateSell = datePut.left(10);
    // fixtureSeller + 1 is a seller id other than the fixture's.
    doc.idSellerBase = otherSeller ? fixtureSeller + 1 : -1;
    doc.cancelled = cancelled;
    doc.kind = kind;
    doc.idCurrency = currency;
    // kept gets the lower id, so its row comes first.
    const QList<int> ids{addDoc(kept), addDoc(doc)};
    // The varied document's number is read back, as addDoc numbers across the run.
    const QString number = MTestDatabase::rows(QStringLiteral("SELECT invoice_index_string FROM invoice WHERE id = %1")
                                                   .arg(ids[1]))
                               .value(0);

    for (int version : {2, 3}) {
        MJpkVatWriter::Result result;
        const QString file = write(ids, version, &result);
        // A document left out does not stop the file: the other row is still written.
        QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::Written));
        QStringList numbers;
        for (const QString& row : MJpkTestFile::elements(file, QStringLiteral("SprzedazWiersz")))
            numbers << MJpkTestFile::part(row, QStringLiteral("DowodSprzedazy"));
        QCOMPARE(numbers.contains(number), leftOut.isEmpty());
        QCOMPARE(numbers.size(), leftOut.isEmpty() ? 2 : 1);
        // The 8 % document's tax counts only when it is written.
        QCOMPARE(MJpkTestFile::part(MJpkTestFile::elements(file, QStringLiteral("SprzedazCtrl")).value(0),
                                    QStringLiteral("PodatekNalezny")),
                 leftOut.isEmpty() ? QStringLiteral("27.00") : QStringLiteral("23.00"));
        // result.leftOut counts the skipped documents.
        QCOMPARE(result.leftOut, leftOut.isEmpty() ? 0 : 1);
        if (leftOut.isEmpty()) {
            // Nothing left out means no message at all.
            QCOMPARE(result.message, QString());
        } else {
            // The one reason, and no other.
            QVERIFY2(result.message.contains(QStringLiteral("Pominięto: ") + leftOut + QLatin1Char('.')),
                     qPrintable(result.message));
            QVERIFY2(result.message.contains(QFileInfo(file).fileName()), qPrintable(result.message));
        }
    }
}

void TestJpkVatWriter::nothingInThePeriodWritesNoFile_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("wersja 2") << 2;
    QTest::newRow("wersja 3") << 3;
}

void TestJpkVatWriter::nothingInThePeriodWritesNoFile()
{
    QFETCH(int, version);
    // A file declaring the 1st to the 11th of the month, its documents of the 12th.
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    doc.datePut = QStringLiteral("2024-03-12");
    doc.dateSell = doc.datePut;
    // Two documents issued and sold on the 12th, after the period ends on the 11th.
    const QList<int> ids{addDoc(doc), addDoc(doc)};
    // The third is cancelled and inside the period, so it is counted as cancelled, not for its
    // date.
    doc.cancelled = 1;
    doc.datePut = QStringLiteral("2024-03-05");
    doc.dateSell = doc.datePut;
    MJpkVatWriter::Result result;
    const QString file = write(ids + QList<int>{addDoc(doc)}, version, &result, QDate(2024, 3, 1), QDate(2024, 3, 11));
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::NothingToExport));
    QVERIFY(!QFile::exists(file));
    // The message names the variant, the period, each reason with its count, and that the file was
    // not saved.
    for (const char* named : {"JPK_VAT", "od 2024-03-01 do 2024-03-11",
                              "data sprzedaży lub wystawienia poza okresem: 2",
                              "dokumenty anulowane: 1", "nie został zapisany"})
        QVERIFY2(result.message.contains(QString::fromUtf8(named)), qPrintable(result.message));
}

void TestJpkVatWriter::sellerLackingRequiredDataWritesNoFile_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("column"); // the seller's column made empty, or none
    QTest::addColumn<QString>("officeCode");
    QTest::addColumn<QString>("named");  // what the refusal names; empty when the file is written

    // The start of the list of seller data variant 2 needs; an empty province2, province3 or regon
    // column names this same list.
    const QString full = QStringLiteral("dane sprzedawcy (NIP, nazwa firmy, REGON, województwo, powiat, gmina");
    QTest::newRow("wersja 2 bez powiatu") << 2 << "province2" << "1403" << full;
    QTest::newRow("wersja 2 bez gminy") << 2 << "province3" << "1403" << full;
    QTest::newRow("wersja 2 bez REGON") << 2 << "regon" << "1403" << full;
    // Variant 2 without an office code names the code as the missing data.
    QTest::newRow("wersja 2 bez kodu urzędu") << 2 << "" << "" << "uzupełnij wymagane dane: kod urzędu skarbowego";
    // An office code not on the list of offices is named in the message.
    QTest::newRow("wersja 2 z kodem spoza listy urzędów") << 2 << "" << "9999" << "9999";
    // Variant 3 needs neither these columns nor an office code, so the file is written.
    QTest::newRow("wersja 3 bez powiatu") << 3 << "province2" << "" << "";
    QTest::newRow("wersja 3 bez gminy") << 3 << "province3" << "" << "";
    // Variant 3 still needs the NIP and the name.
    QTest::newRow("wersja 3 bez NIP") << 3 << "nip" << "1403" << "uzupełnij wymagane dane: dane sprzedawcy (NIP, nazwa firmy)";
    QTest::newRow("wersja 3 bez nazwy") << 3 << "firm" << "1403" << "dane sprzedawcy (NIP, nazwa firmy)";
}

void TestJpkVatWriter::sellerLackingRequiredDataWritesNoFile()
{
    QFETCH(int, version);
    QFETCH(QString, column);
    QFETCH(QString, officeCode);
    QFETCH(QString, named);

    // Empties one column of every seller row, which after init is the fixture seller; the column
    // name goes into the statement as it stands.
    if (!column.isEmpty())
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE seller SET %1 = ''").arg(column)));
    Doc doc;
    doc.groups = QStringLiteral("23%:100:23");
    MJpkVatWriter::Result result;
    const QString file = write({addDoc(doc)}, version, &result, QDate(2024, 3, 1), QDate(2024, 3, 31), officeCode);
    // An empty expectation means the file must be written, and nothing else is checked.
    if (named.isEmpty()) {
        QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::Written));
        return;
    }
    QCOMPARE(int(result.outcome), int(MJpkVatWriter::Outcome::NotWritten));
    QVERIFY2(result.message.contains(named), qPrintable(result.message));
    QVERIFY2(result.message.contains(QFileInfo(file).fileName()), qPrintable(result.message));
    QVERIFY(!QFile::exists(file));
}

INVOICE_TEST_MAIN(TestJpkVatWriter)
#include "tst_jpkvatwriter.moc"
