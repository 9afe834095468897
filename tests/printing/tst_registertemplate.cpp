/*
 * Tests the VAT sales register and the sales statement templates from database rows to printed
 * PDF. Fixtures insert sellers, buyers, documents and VAT rate rows, then MRegisterData::build or
 * MVatSummary::build turns them into a run id. print, printStatement or checkPagesFilled hands
 * that id to an MDocTemplate, which MTemplateRun drives with a script template. The output is read
 * back as page texts, positioned words, drawn letters or page images and compared with the
 * database or with layout rules. m_nextId and m_nextSeller give each test fresh documents and
 * sellers, and resolution tests rerun single data rows of this program in a child process.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestMarkup.h"
#include "MTestPdf.h"
#include "data/paper/MDocTemplateData.h"
#include "data/program/MOptions.h"
#include "data/tax/MRegisterData.h"
#include "data/tax/MVatSummary.h"
#include "printing/MDocTemplate.h"
#include "printing/MHtmlPageList.h"
#include "printing/MTemplateRun.h"
#include "printing/MTextPrinter.h"
#include "resources/MResources.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScriptEngine>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtMath>
#include <QtTest>

#include <algorithm>

namespace {
// Declared ahead so that checkPagesFilled can take a pointer to it before the class is defined
// further down.
class MModelHeightTemplate;
}

// The VAT register laid out by its template from real register runs and
// printed to PDF, read back page by page.
class TestRegisterTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void headAndDocuments();
    void summaryEqualsTheDocuments();
    // Each _data slot fills the rows that QtTest runs the slot of the same name with.
    void headerSeller_data();
    void headerSeller();
    void paging_data();
    void paging();
    void pagingAtResolution_data();
    void pagingAtResolution();
    void pagesAreFilled_data();
    void pagesAreFilled();
    void pagesAreFilledToThePixel_data();
    void pagesAreFilledToThePixel();
    void pagesPrintedAloneLookAsInWholeDocument();
    void emptyRun();
    void abortedRunPrintsNothing();
    void textsStayInTheirCells_data();
    void textsStayInTheirCells();
    void textsStayInTheirCellsAtResolution_data();
    void textsStayInTheirCellsAtResolution();
    void databaseTextPrintsAsText_data();
    void databaseTextPrintsAsText();

private:
    // Prints the register of run `runId` into `name`; the template object stays for inspection.
    QString print(int runId, int idSellerBase, const QString& name, bool abort = false);
    // Prints the statement of the sales documents `ids` into `name`.
    QString printStatement(const QList<int>& ids, const QString& name);
    // Prints `documents` of buyer `buyer` (kinds 0, 2 and 4 in turn) as the register or the
    // statement named by `report` into `name`.
    QString printDocuments(const QString& report, int documents, int buyer, const QString& name);
    // `count` documents for a seller of their own, the i-th with 1 + i % `rates`
    // rates; returns the seller id.
    int sellerWithDocuments(int count, int rates = 1);
    // Runs the register of `seller`, or the statement of its documents, as `report`
    // names it, on `model` and checks that every page takes every row group that
    // fits; `groupHeight` holds the documents and their heights.
    void checkPagesFilled(MModelHeightTemplate* model, const QString& report, int seller,
                          const QHash<int, double>& groupHeight, int leastPages);

    // The test database; initTestCase fails at once if it did not open.
    MTestDatabase m_db;
    // Every PDF of the run is written here.
    QTemporaryDir m_dir;
    // Shared by print and printStatement; checkPagesFilled evaluates in an engine of its own.
    QScriptEngine m_engine;
    // Replaced on every print, so a test reads the state of its own last print: the generated
    // flag, the page counter, the page list and the text edit.
    QScopedPointer<MDocTemplate> m_template;
    // The register run of seller 1's two documents, built once in initTestCase and printed by
    // several tests.
    int m_runId = 0;
    // Starting at 1000 keeps test documents clear of documents 1 and 2. addDocument stores the id
    // as the invoice index, so a printed number FV-n/03/2024 carries the id n.
    int m_nextId = 1000;
    // Starting at 100 keeps per-test sellers clear of sellers 1 and 2.
    int m_nextSeller = 100;
};

namespace {

// The register's template object with page heights of a model instead of a layout:
// a height a table row and 40 pixels more for each long buyer name, reported
// rounded up to whole pixels as a layout's are, on a page of a chosen height.
// Heights that add up row group by row group let the test say exactly how many
// groups fit on a page.
class MModelHeightTemplate : public MDocTemplate
{
    Q_OBJECT

public:
    MModelHeightTemplate(double rowHeight, int pageHeight)
        : MDocTemplate(QPrinter::ScreenResolution, nullptr)
        , m_rowHeight(rowHeight)
        , m_pageHeight(pageHeight)
    {
    }

    // Counts each "<tr>" as one row and each occurrence of the long name as 40 more. Example: 4
    // rows and one long name at 12 pixels a row give 48 + 40 = 88.
    double heightOf(const QString& html) const
    {
        return m_rowHeight * html.count(QStringLiteral("<tr>")) + 40 * html.count(longName());
    }
    // A document's expected height, counted as two rows for each of its rates plus 40 with a long
    // buyer name. Example: 3 rates with a long name at 12 pixels give 12 * 2 * 3 + 40 = 112.
    static double groupHeight(double rowHeight, int rates, bool longName)
    {
        return rowHeight * 2 * rates + (longName ? 40 : 0);
    }
    static QString longName() { return QStringLiteral("Przedsiębiorstwo o długiej nazwie"); }

public slots:
    // The script calls these slots in place of a layout. The height is rounded up as a layout's
    // is: 3 rows of 12.3 give 36.9, reported as 37.
    int getDocHeight() { return qCeil(heightOf(m_html)); }
    // A fixed height whatever the content, so each test chooses how much fits on a page.
    int getPageHeight() { return m_pageHeight; }
    // Keeps the HTML that the next getDocHeight measures.
    void setHtml(QString s) { m_html = s; }

private:
    double m_rowHeight;
    int m_pageHeight;
    QString m_html;
};

// The reporting period is March 2024 and the print date is 2 April; headAndDocuments expects them
// in the printed header.
const QDate periodFrom(2024, 3, 1);
const QDate periodTo(2024, 3, 31);
const QDate printDate(2024, 4, 2);

// Inserts a sales document of kind 0 under invoice_seller 1, whose number format initTestCase
// sets. The invoice index equals the id. The day is zero-padded to two digits, so day 4 gives
// "2024-03-04 10:00:00" for both the put and the sale date.
void addDocument(int id, int seller, int day, int buyer)
{
    MTestDatabase::insert(QStringLiteral("invoice"),
                          {{"id", id},
                           {"invoice_kind", 0},
                           {"id_seller_base", seller},
                           {"id_buyer", buyer},
                           {"invoice_index", id},
                           {"id_seller", 1},
                           {"date_put", QStringLiteral("2024-03-%1 10:00:00").arg(day, 2, 10, QLatin1Char('0'))},
                           {"date_sell", QStringLiteral("2024-03-%1 10:00:00").arg(day, 2, 10, QLatin1Char('0'))}});
}

// Gross is always stored as net plus VAT, e.g. 100 and 23 give 123.
void addRate(int idInvoice, int idVat, double netto, double vat)
{
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", idInvoice},
                                                                   {"id_vat", idVat},
                                                                   {"netto_price", netto},
                                                                   {"vat_price", vat},
                                                                   {"brutto_price", netto + vat}});
}

// Formats with two decimals through the template data's own formatter, so sums computed here
// compare as text with the printed ones.
QString money(double value)
{
    return MDocTemplateData::moneyFormat(value, 2);
}

// The screen's resolution is fixed when a process starts: runs `command` of this
// test program in a process of its own at `dpi` and fails with its output.
void runAtResolution(int dpi, const QString& command)
{
    // The QT_FONT_DPI variable is set only for the child; this process keeps its own resolution.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    child.setProcessEnvironment(env);
    // Merged channels let readAll return both output streams as the failure message.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument names a test function and data tag, such as "paging:13 documents", so the child
    // runs only that row.
    child.start(QCoreApplication::applicationFilePath(), {command});
    // Waits up to 120 seconds for the child. QVERIFY returns only from this helper, which is why
    // it returns void.
    QVERIFY(child.waitForFinished(120000));
    QVERIFY2(child.exitCode() == 0, child.readAll().constData());
}

} // namespace

void TestRegisterTemplate::initTestCase()
{
    // The database must be open before any insert below; its error text explains a failure.
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
    QVERIFY(m_dir.isValid());
    initInvoiceResources();
    // The engine processes pending events every millisecond while a script runs.
    m_engine.setProcessEventsInterval(1);
    // Set once for the whole test case, before any print.
    MOptions::setOption(QStringLiteral("SHOW_MONTH_STYLE"), QStringLiteral("1"));

    MTestDatabase::insert(QStringLiteral("seller"), {{"id", 1},
                                                     {"firm", QStringLiteral("Hurtownia Kwiatek")},
                                                     {"address", QStringLiteral("ul. Polna 7")},
                                                     {"zipcode", QStringLiteral("00-950")},
                                                     {"city", QStringLiteral("Warszawa")},
                                                     {"nip", QStringLiteral("5260001246")},
                                                     {"regon", QStringLiteral("012345678")},
                                                     {"phone", QStringLiteral("22 555 01 01")}});
    // The same firm entered as the JPK fields ask: street and numbers, the address left empty.
    MTestDatabase::insert(QStringLiteral("seller"), {{"id", 2},
                                                     {"firm", QStringLiteral("Hurtownia Kwiatek")},
                                                     {"street", QStringLiteral("Kwiatowa")},
                                                     {"address_number1", QStringLiteral("5")},
                                                     {"address_number2", QStringLiteral("2")},
                                                     {"zipcode", QStringLiteral("00-950")},
                                                     {"city", QStringLiteral("Warszawa")},
                                                     {"nip", QStringLiteral("5260001246")}});
    // Numbers of documents under invoice_seller 1 follow this format, e.g. document 1 prints as
    // FV-1/03/2024.
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"id", 1}, {"invoice_index_format_text", QStringLiteral("FV-[nr]/[mm]/[rrrr]")}});
    // Buyer 1 is the default buyer of every document made by addDocument's callers, except where a
    // test stores a buyer of its own.
    MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{"id", 1},
                                                            {"firm", QStringLiteral("Sklep Bratek")},
                                                            {"address", QStringLiteral("ul. Leśna 3")},
                                                            {"zipcode", QStringLiteral("30-001")},
                                                            {"city", QStringLiteral("Kraków")},
                                                            {"nip", QStringLiteral("6760001234")}});
    // Document 1, on 4 March, has VAT id 24 (printed as 23%) and id 102 (printed as exempt,
    // "zw."), as headAndDocuments expects.
    addDocument(1, 1, 4, 1);
    addRate(1, 24, 100, 23);
    addRate(1, 102, 40, 0);
    // Five rates in one document.
    addDocument(2, 1, 20, 1);
    addRate(2, 24, 10, 2.3);
    addRate(2, 9, 20, 1.6);
    addRate(2, 6, 30, 1.5);
    addRate(2, 1, 40, 0);
    addRate(2, 102, 50, 0);
    // A run of seller "1" over March; a positive id means the build succeeded.
    m_runId = MRegisterData::build(periodFrom, periodTo, {QStringLiteral("1")});
    QVERIFY(m_runId > 0);
}

// Builds a fresh template for each call, so no layout or counter carries over from an earlier
// print.
QString TestRegisterTemplate::print(int runId, int idSellerBase, const QString& name, bool abort)
{
    const QString fileName = m_dir.filePath(name);
    m_template.reset(new MDocTemplate(QPrinter::ScreenResolution, nullptr));
    m_template->isPdf(true);
    // Output goes to a PDF file in the temporary directory under the given name.
    m_template->getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    m_template->getPrinter()->setOutputFileName(fileName);
    m_template->setPageOrientation(QPrinter::Landscape);
    m_template->setTextEdit(nullptr, true);
    m_template->setImportDeferred(true);
    // textsStayInTheirCells checks printed words against these margins, taken as 10 mm on an A4
    // landscape page.
    m_template->setPageMargins(10, 10, 10, 10);
    m_template->isPaging(true);
    m_template->setIdRecord(runId);
    m_template->setIdSellerBase(idSellerBase);
    m_template->setDateFrom(periodFrom);
    m_template->setDateTo(periodTo);
    m_template->setDatePrint(printDate);
    // Passes the abort flag to the template; only abortedRunPrintsNothing sets it.
    m_template->setDocAborted(abort);
    // The generated flag starts false and the page counter starts at 1; tests read both back after
    // the run.
    m_template->setDocGenerated(false);
    m_template->setPageGenerated(1);
    // Returns an empty name when the script run fails; callers test it with isEmpty.
    if (!MTemplateRun::print(&m_engine, m_template.data(), QStringLiteral(":/template/invoice_register.js"), nullptr))
        return QString();
    return fileName;
}

// Set up as print is, but the record id comes from MVatSummary::build over the chosen documents.
// It sets no seller, dates or abort flag.
QString TestRegisterTemplate::printStatement(const QList<int>& ids, const QString& name)
{
    const QString fileName = m_dir.filePath(name);
    m_template.reset(new MDocTemplate(QPrinter::ScreenResolution, nullptr));
    m_template->isPdf(true);
    m_template->getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    m_template->getPrinter()->setOutputFileName(fileName);
    m_template->setPageOrientation(QPrinter::Landscape);
    m_template->setTextEdit(nullptr, true);
    m_template->setImportDeferred(true);
    m_template->setPageMargins(10, 10, 10, 10);
    m_template->isPaging(true);
    m_template->setIdRecord(MVatSummary::build(ids));
    m_template->setDocOpenName(QStringLiteral("INVOICE_SELL"));
    m_template->setPageGenerated(1);
    if (!MTemplateRun::print(&m_engine, m_template.data(), QStringLiteral(":/template/invoice_set_selected.js"),
                             nullptr))
        return QString();
    return fileName;
}

// Each call makes a fresh seller. The document kind cycles through 2 * (i % 3): i = 0, 1, 2, 3
// give kinds 0, 2, 4, 0. Days cycle 1 to 28, and each document has one rate, id 24, with net 1000
// + i.
QString TestRegisterTemplate::printDocuments(const QString& report, int documents, int buyer, const QString& name)
{
    const int seller = m_nextSeller++;
    MTestDatabase::insert(QStringLiteral("seller"), {{"id", seller}, {"firm", QStringLiteral("Firma %1").arg(seller)}});
    QList<int> ids;
    for (int i = 0; i < documents; ++i) {
        const int id = m_nextId++;
        addDocument(id, seller, 1 + i % 28, buyer);
        // The kind is changed after the insert because addDocument always stores kind 0.
        MTestDatabase::exec(QStringLiteral("UPDATE invoice SET invoice_kind = %1 WHERE id = %2").arg(2 * (i % 3)).arg(id));
        addRate(id, 24, 1000 + i, 230 + i);
        ids.append(id);
    }
    if (report == QLatin1String("statement"))
        return printStatement(ids, name);
    // The register path builds a run for this seller alone, so other tests' documents stay out of
    // it.
    return print(MRegisterData::build(periodFrom, periodTo, {QString::number(seller)}), seller, name);
}

// Document i gets the rates r = 0 up to i % rates, capped at five, taken in the order of vatIds.
// With rates 3, documents 0, 1, 2 and 3 get 1, 2, 3 and 1 rates. Every document goes to buyer 1,
// with net 10 + i and VAT 0.23 times that.
int TestRegisterTemplate::sellerWithDocuments(int count, int rates)
{
    static const int vatIds[] = {24, 9, 6, 1, 102};
    const int seller = m_nextSeller++;
    MTestDatabase::insert(QStringLiteral("seller"), {{"id", seller}, {"firm", QStringLiteral("Firma %1").arg(seller)}});
    for (int i = 0; i < count; ++i) {
        const int id = m_nextId++;
        addDocument(id, seller, 1 + i % 28, 1);
        for (int r = 0; r <= i % rates && r < 5; ++r)
            addRate(id, vatIds[r], 10 + i, 0.23 * (10 + i));
    }
    return seller;
}

void TestRegisterTemplate::headAndDocuments()
{
    const QString fileName = print(m_runId, 1, QStringLiteral("rejestr.pdf"));
    QVERIFY(!fileName.isEmpty());
    // Pages are joined with spaces so that an expected part may span a page break.
    const QString text = MTestPdf::pageTexts(fileName).join(QLatin1Char(' '));
    const QStringList expected{
        QStringLiteral("REJESTR VAT SPRZEDAŻY"),
        QStringLiteral("z dnia: 02 kwietnia 2024"),
        QStringLiteral("za okres: 01 marca 2024 - 31 marca 2024"),
        QStringLiteral("Hurtownia Kwiatek"),
        QStringLiteral("00-950 Warszawa"),
        QStringLiteral("NIP: 5260001246, REGON: 012345678"),
        QStringLiteral("tel: 22 555 01 01"),
        QStringLiteral("FV-1/03/2024"),
        QStringLiteral("FV-2/03/2024"),
        QStringLiteral("Sklep Bratek"),
        QStringLiteral("6760001234"),
        QStringLiteral("2024-03-04"),
        // The rates of a document: exempt first, then by rising value.
        QStringLiteral("zw. 40,00 0,00 40,00 23% 100,00 23,00 123,00"),
        QStringLiteral("zw. 50,00 0,00 50,00 0% 40,00 0,00 40,00 5% 30,00 1,50 31,50 8% 20,00 1,60 21,60 "
                       "23% 10,00 2,30 12,30"),
        QStringLiteral("Podsumowanie w/g stawek VAT"),
    };
    for (const QString& part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
    // The flag is set when a run completes.
    QVERIFY(m_template->isDocGenerated());
}

void TestRegisterTemplate::summaryEqualsTheDocuments()
{
    const QString fileName = print(m_runId, 1, QStringLiteral("podsumowanie.pdf"));
    const QString text = MTestPdf::pageTexts(fileName).join(QLatin1Char(' '));
    // Only the text after the summary heading is compared, so document rows with the same amounts
    // cannot match.
    const int at = text.indexOf(QStringLiteral("Podsumowanie w/g stawek VAT"));
    QVERIFY(at >= 0);
    const QString summary = text.mid(at);
    // The sums by rate and in total, taken from the documents' own summaries.
    const QStringList byRate = MTestDatabase::rows(QStringLiteral(
        "SELECT v.name, SUM(s.netto_price), SUM(s.vat_price), SUM(s.brutto_price) FROM invoice_summary_vat s "
        "JOIN vat v ON v.id = s.id_vat WHERE s.id_invoice IN (1, 2) GROUP BY v.name ORDER BY v.kind DESC, v.val"));
    // Documents 1 and 2 together use five distinct rates.
    QCOMPARE(byRate.size(), 5);
    QString expected;
    for (const QString& row : byRate) {
        // rows joins a row's columns with '|'.
        const QStringList values = row.split(QLatin1Char('|'));
        expected += values.at(0) + QLatin1Char(' ') + money(values.at(1).toDouble()) + QLatin1Char(' ') +
                    money(values.at(2).toDouble()) + QLatin1Char(' ') + money(values.at(3).toDouble()) +
                    QLatin1Char(' ');
    }
    // The totals line follows the rates. For documents 1 and 2: net 100 + 40 + 10 + 20 + 30 + 40 +
    // 50 = 290, VAT 23 + 2.3 + 1.6 + 1.5 = 28.4, gross 318.4.
    const QStringList total = MTestDatabase::rows(QStringLiteral(
        "SELECT SUM(s.netto_price), SUM(s.vat_price), SUM(s.brutto_price) FROM invoice_summary_vat s "
        "WHERE s.id_invoice IN (1, 2)")).value(0).split(QLatin1Char('|'));
    expected += money(total.at(0).toDouble()) + QLatin1Char(' ') + money(total.at(1).toDouble()) + QLatin1Char(' ') +
                money(total.at(2).toDouble());
    QVERIFY2(summary.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + summary));
    QVERIFY(summary.contains(QStringLiteral("Razem")));
}

void TestRegisterTemplate::headerSeller_data()
{
    QTest::addColumn<int>("idSellerBase");
    QTest::addColumn<bool>("sellerShown");
    QTest::addColumn<QString>("address");

    // Seller 1 has an address of its own. Seller 2 has only a street and numbers, expected as "ul.
    // Kwiatowa 5/2". Id 0 and the missing id 77 print no seller.
    QTest::newRow("seller 1") << 1 << true << QStringLiteral("ul. Polna 7");
    QTest::newRow("address made of street and numbers") << 2 << true << QStringLiteral("ul. Kwiatowa 5/2");
    QTest::newRow("none") << 0 << false << QString();
    QTest::newRow("seller that no longer exists") << 77 << false << QString();
}

void TestRegisterTemplate::headerSeller()
{
    QFETCH(int, idSellerBase);
    QFETCH(bool, sellerShown);
    QFETCH(QString, address);
    const QString fileName = print(m_runId, idSellerBase, QStringLiteral("sprzedawca.pdf"));
    const QString text = MTestPdf::pageTexts(fileName).join(QLatin1Char(' '));
    // The seller's name and NIP appear only for a stored seller, while the title and the documents
    // print in every case.
    QCOMPARE(text.contains(QStringLiteral("Hurtownia Kwiatek")), sellerShown);
    QCOMPARE(text.contains(QStringLiteral("NIP: 5260001246")), sellerShown);
    if (!address.isEmpty())
        QVERIFY2(text.contains(address), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("REJESTR VAT SPRZEDAŻY")));
    QVERIFY(text.contains(QStringLiteral("FV-1/03/2024")));
}

void TestRegisterTemplate::paging_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("printFooter");
    QTest::addColumn<int>("rates");

    // Rows of single-rate documents across a range of counts.
    for (int count : {1, 2, 5, 12, 13, 14, 20, 27, 33, 40})
        QTest::addRow("%d documents", count) << count << false << 1;
    // The program's footer line shares the footer row with the page number.
    for (int count : {1, 12, 13, 14, 40})
        QTest::addRow("%d documents, program footer", count) << count << true << 1;
    // Row groups of different heights: pages hold different numbers of documents.
    for (int rates : {2, 3, 5})
        for (int count : {9, 23, 47})
            QTest::addRow("%d documents of up to %d rates", count, rates) << count << false << rates;
}

void TestRegisterTemplate::paging()
{
    QFETCH(int, count);
    QFETCH(bool, printFooter);
    QFETCH(int, rates);
    // The option is reset right after print, before the first check, so a failing check cannot
    // leave the footer on for later tests.
    MOptions::setOption(QStringLiteral("SHOW_PRINT_FOOTER"), printFooter ? QStringLiteral("1") : QStringLiteral("0"));
    // Taken before sellerWithDocuments advances m_nextId, so the seller's documents are firstId to
    // firstId + count - 1.
    const int firstId = m_nextId;
    const int seller = sellerWithDocuments(count, rates);
    const int runId = MRegisterData::build(periodFrom, periodTo, {QString::number(seller)});
    const QString fileName = print(runId, seller, QStringLiteral("strony_%1.pdf").arg(count));
    MOptions::setOption(QStringLiteral("SHOW_PRINT_FOOTER"), QStringLiteral("0"));
    QVERIFY(!fileName.isEmpty());
    const QStringList pages = MTestPdf::pageTexts(fileName);
    const int pageCount = MTestPdf::info(fileName, QStringLiteral("Pages")).toInt();
    // Pages read from the PDF, the PDF's own page count and the template's counter must all agree.
    QCOMPARE(pages.size(), pageCount);
    QVERIFY2(m_template->getPageGenerated() == pageCount, qPrintable(pages.join(QStringLiteral(" | "))));

    int summaries = 0;
    int documents = 0;
    QSet<int> numbers;
    // Documents on each page; a page followed by more documents is full, and
    // every group here is far smaller than half a page.
    QList<int> perPage;
    const QRegularExpression number(QStringLiteral("FV-(\\d+)/03/2024"));
    for (int page = 0; page < pageCount; ++page) {
        const QString text = pages.at(page);
        // Each page ends with "Strona n z N", its number out of the total.
        const QString footer = QStringLiteral("Strona %1 z %2").arg(page + 1).arg(pageCount);
        QVERIFY2(text.endsWith(footer), qPrintable(QStringLiteral("page %1: ").arg(page + 1) + text));
        QCOMPARE(text.contains(QStringLiteral("Wydruk z programu morva FAKTURY")), printFooter);
        summaries += text.count(QStringLiteral("Podsumowanie w/g stawek VAT"));
        const int firstDocument = text.indexOf(number);
        if (firstDocument >= 0) {
            // On any page with a document, the column heading "Rodzaj" comes before its first
            // document.
            const int heading = text.indexOf(QStringLiteral("Rodzaj"));
            QVERIFY2(heading >= 0 && heading < firstDocument, qPrintable(text));
        }
        documents += text.count(number);
        perPage.append(text.count(number));
        for (auto match = number.globalMatch(text); match.hasNext();)
            numbers.insert(match.next().captured(1).toInt());
    }
    // The VAT summary is printed exactly once in the whole register.
    QCOMPARE(summaries, 1);
    QCOMPARE(documents, count);
    // Each page followed by a page with documents holds at least two documents. The loop stops at
    // the first page whose next page has none, such as a summary-only last page.
    for (int page = 0; page + 1 < perPage.size() && perPage.at(page + 1) > 0; ++page)
        QVERIFY2(perPage.at(page) >= 2, qPrintable(QStringLiteral("page %1 of %2 documents: %3")
                                                       .arg(page + 1).arg(count).arg(perPage.at(page))));
    QSet<int> expected;
    for (int id = firstId; id < firstId + count; ++id)
        expected.insert(id);
    // Together with the count, the set check means every document printed once and no other number
    // appeared.
    QCOMPARE(numbers, expected);
}

void TestRegisterTemplate::pagingAtResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("tag");

    // Tags must equal row names of paging_data, e.g. "13 documents" and "47 documents of up to 5
    // rates", for the child to find them.
    for (int dpi : {72, 144, 192})
        for (const char* tag : {"13 documents", "47 documents of up to 5 rates"})
            QTest::addRow("%d dpi, %s", dpi, tag) << dpi << QString::fromLatin1(tag);
}

// At each resolution every page must still end with its page number, none cut
// off at the right edge.
void TestRegisterTemplate::pagingAtResolution()
{
    QFETCH(int, dpi);
    QFETCH(QString, tag);

    // The child reruns one paging row at this resolution.
    runAtResolution(dpi, QStringLiteral("paging:") + tag);
}

// Each page holds as many row groups as fit: the page is below the full height,
// and with the first group of the next page it would not be. Groups of one to five
// rates, some with a long buyer name, so that pages hold different numbers of groups.
// Both paged reports search the rows of a page by least heights.
void TestRegisterTemplate::pagesAreFilled_data()
{
    // Both reports run through the same check.
    QTest::addColumn<QString>("report");
    QTest::newRow("register") << QStringLiteral("register");
    QTest::newRow("statement") << QStringLiteral("statement");
}

void TestRegisterTemplate::pagesAreFilled()
{
    QFETCH(QString, report);
    // The insert returns the new buyer's id. Its firm is the exact name that heightOf counts.
    const int longBuyer = int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                                    {{"firm", MModelHeightTemplate::longName()},
                                                     {"address", QStringLiteral("ul. Długa 1")},
                                                     {"zipcode", QStringLiteral("00-001")},
                                                     {"city", QStringLiteral("Warszawa")}}));
    static const int vatIds[] = {24, 9, 6, 1, 102};
    const int seller = m_nextSeller++;
    MTestDatabase::insert(QStringLiteral("seller"), {{"id", seller}, {"firm", QStringLiteral("Firma %1").arg(seller)}});
    const double rowHeight = 12;
    QHash<int, double> groupHeight;
    for (int i = 0; i < 90; ++i) {
        const int id = m_nextId++;
        // Long names fall at i = 0, 3, 10, 11, 17, 22, 24 and so on.
        const bool longName = i % 7 == 3 || i % 11 == 0;
        // Rates run 1 + (3i + i / 4) % 5: i = 0, 1, 2, 3, 4 give 1, 4, 2, 5, 4.
        const int rates = 1 + (i * 3 + i / 4) % 5;
        // Four documents a day, so the 90 documents cover days 1 to 23.
        addDocument(id, seller, 1 + i / 4, longName ? longBuyer : 1);
        for (int r = 0; r < rates; ++r)
            addRate(id, vatIds[r], 10 + i, 0.23 * (10 + i));
        // E.g. i = 3 has 5 rates and a long name: 12 * 2 * 5 + 40 = 160.
        groupHeight.insert(id, MModelHeightTemplate::groupHeight(rowHeight, rates, longName));
    }
    // Pages 718 pixels high leave 718 - 35 = 683 for the check.
    MModelHeightTemplate model(rowHeight, 718);
    // At least four pages must result.
    checkPagesFilled(&model, report, seller, groupHeight, 4);
}

// Layouts measure in fractions of a pixel and report whole pixels rounded up, so
// a page may take one more group than whole-pixel differences of heights promise.
// Rows of 12.3 pixels on pages of every height over two rows' span: each page still
// takes every group that fits.
void TestRegisterTemplate::pagesAreFilledToThePixel_data()
{
    // Runs with the same two reports as pagesAreFilled.
    pagesAreFilled_data();
}

void TestRegisterTemplate::pagesAreFilledToThePixel()
{
    QFETCH(QString, report);
    const int seller = sellerWithDocuments(12);
    const double rowHeight = 12.3;
    QHash<int, double> groupHeight;
    // The twelve ids just taken by sellerWithDocuments, each one rate without a long name: 2 *
    // 12.3 = 24.6 pixels a group.
    for (int id = m_nextId - 12; id < m_nextId; ++id)
        groupHeight.insert(id, MModelHeightTemplate::groupHeight(rowHeight, 1, false));
    // Page heights 300 to 324 give usable heights of 265 to 289, so the fractional group heights
    // meet the page limit at many different remainders.
    for (int pageHeight = 300; pageHeight < 325; ++pageHeight) {
        MModelHeightTemplate model(rowHeight, pageHeight);
        checkPagesFilled(&model, report, seller, groupHeight, 2);
        // A failed check returns only from checkPagesFilled, so the loop tests for failure itself
        // and stops with the page height that failed.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("page height %1").arg(pageHeight)));
    }
}

void TestRegisterTemplate::checkPagesFilled(MModelHeightTemplate* model, const QString& report, int seller,
                                            const QHash<int, double>& groupHeight, int leastPages)
{
    // A statement's run is built from the documents in groupHeight; a register's from the seller
    // over the period.
    const bool statement = report == QLatin1String("statement");
    const int runId = statement ? MVatSummary::build(groupHeight.keys())
                                : MRegisterData::build(periodFrom, periodTo, {QString::number(seller)});
    model->setPageOrientation(QPrinter::Landscape);
    model->setTextEdit(nullptr, true);
    model->setPageMargins(10, 10, 10, 10);
    model->isPaging(true);
    model->setIdRecord(runId);
    model->setIdSellerBase(seller);
    model->setDateFrom(periodFrom);
    model->setDateTo(periodTo);
    model->setDatePrint(printDate);
    model->setDocOpenName(QStringLiteral("INVOICE_SELL"));
    // A fresh engine each call, so every page height starts with a clean script state.
    QScriptEngine engine;
    // The script lays out the model, whose page list holds the HTML read below.
    QVERIFY(MTemplateRun::run(&engine, model,
                              statement ? QStringLiteral(":/template/invoice_set_selected.js")
                                        : QStringLiteral(":/template/invoice_register.js"),
                              nullptr));
    // The height a page is compared against, e.g. 718 gives 683.
    const int full = model->getPageHeight() - 10 - 5 - 20;

    // The pages of the output with the documents on each, in order.
    const QStringList pages = model->pageList()->wholeHtml().split(QStringLiteral("<div"), Qt::SkipEmptyParts).mid(1);
    const QRegularExpression number(QStringLiteral("FV-(\\d+)/03/2024"));
    QList<QList<int>> documents;
    QList<int> all;
    for (const QString& page : pages) {
        documents.append(QList<int>());
        for (auto match = number.globalMatch(page); match.hasNext();)
            documents.last().append(match.next().captured(1).toInt());
        all += documents.last();
    }
    QList<int> expected = groupHeight.keys();
    std::sort(expected.begin(), expected.end());
    // Every document must appear exactly once and in id order across the pages.
    QCOMPARE(all, expected);
    QVERIFY2(pages.size() >= leastPages, qPrintable(QString::number(pages.size())));
    // A page followed by a page that starts with a document must be below full, yet full with that
    // document added. Example: full 683, page 600, next 112: 600 < 683 and 712 >= 683 pass. With a
    // next group of 60, 660 < 683 fails, since the page should have taken it.
    for (int page = 0; page + 1 < pages.size() && !documents.at(page + 1).isEmpty(); ++page) {
        const double height = model->heightOf(pages.at(page));
        const double next = groupHeight.value(documents.at(page + 1).first());
        QVERIFY2(qCeil(height) < full && qCeil(height + next) >= full,
                 qPrintable(QStringLiteral("page %1: %2 of %3 pixels, next group %4")
                                .arg(page + 1).arg(height).arg(full).arg(next)));
    }
}

// The register is printed page by page from its HTML; every page must look
// exactly as it does in the whole document laid out at once.
void TestRegisterTemplate::pagesPrintedAloneLookAsInWholeDocument()
{
    // The footer is on for this print and reset right after it, before any check.
    MOptions::setOption(QStringLiteral("SHOW_PRINT_FOOTER"), QStringLiteral("1"));
    const int seller = sellerWithDocuments(47, 5);
    const int runId = MRegisterData::build(periodFrom, periodTo, {QString::number(seller)});
    const QString byPages = print(runId, seller, QStringLiteral("po_stronie.pdf"));
    MOptions::setOption(QStringLiteral("SHOW_PRINT_FOOTER"), QStringLiteral("0"));
    QVERIFY(!byPages.isEmpty());
    // The register must have been printed page by page from its page list.
    QVERIFY(m_template->outputInPages());
    const MHtmlPageList* list = m_template->pageList();
    // The page list holds one entry for each generated page.
    QCOMPARE(list->count(), m_template->getPageGenerated());
    // Each page printed from the layout of its measure, with the footer's margin set there.
    for (int i = 0; i < list->count(); ++i)
        QVERIFY2(list->isRecorded(i), qPrintable(QStringLiteral("page %1 not kept from its measure").arg(i + 1)));

    // The same text edit is then printed as one document into a second file, to compare with.
    const QString whole = m_dir.filePath(QStringLiteral("w_calosci.pdf"));
    m_template->getPrinter()->setOutputFileName(whole);
    MTextPrinter::print(m_template->getTextEdit(), m_template->getPrinter(), false);

    // The titles must be set and equal in both files.
    QVERIFY(!MTestPdf::info(whole, QStringLiteral("Title")).isEmpty());
    QCOMPARE(MTestPdf::info(byPages, QStringLiteral("Title")), MTestPdf::info(whole, QStringLiteral("Title")));
    QCOMPARE(MTestPdf::pageTexts(byPages), MTestPdf::pageTexts(whole));
    // Both files are rasterised at 60 and compared image by image; the output must have at least
    // three pages.
    const QList<QImage> pages = MTestPdf::pageImages(byPages, 60);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    const QList<QImage> expected = MTestPdf::pageImages(whole, 60);
    QCOMPARE(pages.size(), expected.size());
    for (int page = 0; page < pages.size(); ++page)
        QVERIFY2(pages.at(page) == expected.at(page), qPrintable(QStringLiteral("page %1").arg(page + 1)));
}

void TestRegisterTemplate::emptyRun()
{
    // An empty seller list gives a run without documents.
    const int runId = MRegisterData::build(periodFrom, periodTo, {});
    const QString fileName = print(runId, 1, QStringLiteral("pusty.pdf"));
    const QStringList pages = MTestPdf::pageTexts(fileName);
    // An empty run must still print one page with the heading, the summary and its total, but no
    // document numbers.
    QVERIFY2(pages.size() == 1, qPrintable(pages.join(QStringLiteral(" | "))));
    const QString text = pages.value(0);
    QVERIFY(text.contains(QStringLiteral("Rodzaj")));
    QVERIFY(text.contains(QStringLiteral("Podsumowanie w/g stawek VAT")));
    QVERIFY(text.contains(QStringLiteral("Razem")));
    QVERIFY(!text.contains(QStringLiteral("FV-")));
    QVERIFY(text.endsWith(QStringLiteral("Strona 1 z 1")));
}

void TestRegisterTemplate::abortedRunPrintsNothing()
{
    const QString name = QStringLiteral("przerwany.pdf");
    // With the abort flag no PDF file is created, though the run still counts as generated and its
    // text edit stays empty.
    print(m_runId, 1, name, true);
    QVERIFY(!QFile::exists(m_dir.filePath(name)));
    QVERIFY(m_template->isDocGenerated());
    QVERIFY(m_template->getTextEdit()->toPlainText().trimmed().isEmpty());
}

namespace {

// A buyer whose name, address and number are longer than their columns.
int storeLongBuyer()
{
    // A 120-character word without spaces, a digit in every tenth place (W×9 then '0', W×9 then
    // '1', and so on), so it cannot break at a space.
    QString word;
    for (int i = 0; i < 120; ++i)
        word += QLatin1Char(i % 10 == 9 ? '0' + i / 10 % 10 : 'W');
    // The firm and address end with that word (the address with its first 60 characters) and the
    // NIP is 18 characters long; all are wider than their columns.
    return int(MTestDatabase::insert(
        QStringLiteral("invoice_buyer"),
        {{"firm", QString(QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe ") + word)},
         {"address", QString(QStringLiteral("ul. Księcia Józefa Poniatowskiego ") + word.left(60))},
         {"zipcode", QStringLiteral("30-001")},
         {"city", QStringLiteral("Kraków")},
         {"nip", QStringLiteral("PL6760001234567890")}}));
}

// Boxes overlap only when they cross by more than 1 point on both axes; touching or nearly
// touching boxes count as apart.
bool overlap(const MTestPdf::Word& a, const MTestPdf::Word& b)
{
    // A glyph box reaches a little into the next line of text at small resolutions.
    const double tolerance = 1.0;
    return a.left + tolerance < b.right && b.left + tolerance < a.right && a.top + tolerance < b.bottom
        && b.top + tolerance < a.bottom;
}

} // namespace

void TestRegisterTemplate::textsStayInTheirCells_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("documents");

    // Each report is printed with 3 and with 40 documents.
    for (const char* report : {"register", "statement"}) {
        QTest::addRow("%s of 3 documents", report) << QString::fromLatin1(report) << 3;
        QTest::addRow("%s of 40 documents", report) << QString::fromLatin1(report) << 40;
    }
}

// Names, addresses, numbers and kinds longer than their columns wrap inside their cells:
// no two words of a page overprint each other, none leaves the page, and the summary's
// heading ends where its table does.
void TestRegisterTemplate::textsStayInTheirCells()
{
    QFETCH(QString, report);
    QFETCH(int, documents);

    const QString fileName = printDocuments(report, documents, storeLongBuyer(), QStringLiteral("komorki.pdf"));
    QVERIFY(!fileName.isEmpty());
    const QList<MTestPdf::Words> pages = MTestPdf::pageWords(fileName);
    QVERIFY(!pages.isEmpty());
    // Points per millimetre, about 2.835. The bounds are 10 mm ≈ 28.35 pt and 287 mm ≈ 813.6 pt,
    // each with 0.5 pt of slack.
    const double mmToPt = 72 / 25.4;
    int kinds = 0;
    for (int page = 0; page < pages.size(); ++page) {
        const MTestPdf::Words& words = pages.at(page);
        for (int i = 0; i < words.size(); ++i) {
            const MTestPdf::Word& word = words.at(i);
            QVERIFY2(word.left >= 10 * mmToPt - 0.5 && word.right <= (297 - 10) * mmToPt + 0.5,
                     qPrintable(QStringLiteral("page %1: «%2» at %3-%4 pt").arg(page + 1).arg(word.text)
                                    .arg(word.left).arg(word.right)));
            // Each pair of words on a page is compared once.
            for (int j = i + 1; j < words.size(); ++j)
                QVERIFY2(!overlap(word, words.at(j)),
                         qPrintable(QStringLiteral("page %1: «%2» over «%3» at %4, %5 pt").arg(page + 1)
                                        .arg(word.text, words.at(j).text).arg(word.left).arg(word.top)));
            // A bool adds as 0 or 1, counting the words "korygująca".
            kinds += word.text == QStringLiteral("korygująca");
        }
    }
    // Every document but each third is a correction.
    QCOMPARE(kinds, documents - (documents + 2) / 3);

    // The heading over the summary ends no further right than the summary's amounts.
    const MTestPdf::Words& last = pages.last();
    double headingRight = -1;
    double amountsRight = 0;
    for (int i = 0; i < last.size(); ++i) {
        // The heading is four words, "Podsumowanie w/g stawek VAT"; its right edge is that of the
        // fourth.
        if (last.at(i).text == QLatin1String("Podsumowanie") && i + 3 < last.size())
            headingRight = last.at(i + 3).right;
        // After the heading, words with a comma are taken as amounts and their rightmost edge is
        // kept.
        if (headingRight >= 0 && last.at(i).text.contains(QLatin1Char(',')))
            amountsRight = qMax(amountsRight, last.at(i).right);
    }
    QVERIFY(headingRight > 0);
    // The heading may pass the amounts by up to 4 points.
    QVERIFY2(headingRight <= amountsRight + 4, qPrintable(QStringLiteral("heading to %1 pt, amounts to %2 pt")
                                                              .arg(headingRight).arg(amountsRight)));
}

void TestRegisterTemplate::textsStayInTheirCellsAtResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("tag");

    // Tags must equal row names of textsStayInTheirCells_data, e.g. "register of 40 documents".
    for (int dpi : {72, 192})
        for (const char* tag : {"register of 40 documents", "statement of 40 documents"})
            QTest::addRow("%d dpi, %s", dpi, tag) << dpi << QString::fromLatin1(tag);
}

void TestRegisterTemplate::textsStayInTheirCellsAtResolution()
{
    QFETCH(int, dpi);
    QFETCH(QString, tag);

    // The child reruns one textsStayInTheirCells row at this resolution.
    runAtResolution(dpi, QStringLiteral("textsStayInTheirCells:") + tag);
}

void TestRegisterTemplate::databaseTextPrintsAsText_data()
{
    QTest::addColumn<QString>("report");

    QTest::newRow("register") << "register";
    QTest::newRow("statement") << "statement";
}

// Markup in the buyer's texts prints as the characters it is, and a picture it names is
// never read.
void TestRegisterTemplate::databaseTextPrintsAsText()
{
    QFETCH(QString, report);

    // The markup names a picture file in the temporary directory; nothingOpened later checks that
    // it was never read.
    const MTestMarkup markup(m_dir.filePath(QStringLiteral("obrazek")));
    // The firm, address and city all hold the markup, and the NIP holds a tag pair around digits.
    const int buyer = int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                                {{"firm", markup.text()}, {"address", markup.text()},
                                                 {"city", markup.text()}, {"nip", QStringLiteral("<i>676</i>")}}));
    // Two documents go to this buyer, printed as the chosen report.
    const QString fileName = printDocuments(report, 2, buyer, QStringLiteral("znaczniki.pdf"));
    QVERIFY(markup.nothingOpened());
    QVERIFY(!fileName.isEmpty());

    const QString letters = MTestPdf::drawnLetters(fileName);
    // Spaces are removed because the drawn letters come without them, as the summary heading check
    // shows.
    const QString printed = markup.text().remove(QLatin1Char(' '));
    // The register must show the markup text six times, the statement twice.
    QVERIFY2(letters.count(printed) == (report == QLatin1String("register") ? 6 : 2), qPrintable(letters));
    // The NIP's tags print literally, twice in either report.
    QCOMPARE(letters.count(QStringLiteral("<i>676</i>")), 2);
    QVERIFY(letters.contains(QStringLiteral("Podsumowaniew/gstawekVAT")));
}

// The generated meta-object code is included because both Q_OBJECT classes live in this file.
INVOICE_TEST_MAIN(TestRegisterTemplate)
#include "tst_registertemplate.moc"
