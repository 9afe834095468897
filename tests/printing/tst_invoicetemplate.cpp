/*
 * Stores documents of many kinds straight into the test database, runs the invoice.js template on
 * them through MDocTemplate and MTemplateRun, prints them to PDF in a temporary folder and checks
 * the result as text, word positions or rendered pixels. storeDocument and its helpers write a
 * seller, buyer, document, lines and VAT summaries; storeFixture picks one of the named cases;
 * printPages and previewPages turn an id into the text of its pages. init empties the document
 * tables and resets the shared options before each test, so rows and options one test sets never
 * reach the next. The helpers in the anonymous namespace measure line tops, footers and ruled
 * lines from MTestPdf's words and grey images.
 */
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestMarkup.h"
#include "MTestPdf.h"
#include "data/program/MDefaultOptions.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "printing/MDocTemplate.h"
#include "printing/MHtmlPageList.h"
#include "printing/MTemplateRun.h"
#include "printing/MTextPrinter.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScriptEngine>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>

// The document template run for stored documents of every kind and printed to PDF,
// then read back as text: what a bookkeeper finds on the printed pages.
class TestInvoiceTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void printedDocument_data();
    void printedDocument();
    void pagesOfALongInvoice_data();
    void pagesOfALongInvoice();
    void signaturesKeepToTheLastPage_data();
    void signaturesKeepToTheLastPage();
    void envelopeModes_data();
    void envelopeModes();
    void addressInEnvelopeWindow_data();
    void addressInEnvelopeWindow();
    void ruledLinesAreThin_data();
    void ruledLinesAreThin();
    void refundWordsOnlyOnTheRRInvoice_data();
    void refundWordsOnlyOnTheRRInvoice();
    void headingsHaveRoomInTheirColumns_data();
    void headingsHaveRoomInTheirColumns();
    void longWordsStayOnThePage_data();
    void longWordsStayOnThePage();
    void measuredPagesPrintAsTheirHtml_data();
    void measuredPagesPrintAsTheirHtml();
    void databaseTextPrintsAsText();
    void directionControlsEndWithTheirField_data();
    void directionControlsEndWithTheirField();
    void paymentQrCodeDecodes();
    void resourceIsAsciiAndRepeatable();

private:
    // Snapshots of both parties, a document of `kind` and its lines; the id of the document.
    int storeDocument(const QVariantMap& invoice, const QList<QVariantMap>& lines);
    // Each call inserts a new row and returns its id, so every stored document gets its own seller
    // and buyer.
    int storeSeller();
    int storeBuyer(const QString& firm);
    // Writes one product and its line on the document. Keys left out of values take defaults: name
    // "Towar", amount 1, unit price netto/amount.
    void storeLine(int idInvoice, const QVariantMap& values);
    // One row per VAT rate in the document's summary. idVat is the summary's rate id as the
    // fixtures pair it with their lines.
    void storeSummary(int idInvoice, int idVat, double netto, double vat, double brutto);
    // The stock invoice: 23 % and 8 % lines, 1 234,56 PLN to pay by transfer.
    int storeVatInvoice(const QVariantMap& changes = QVariantMap());
    // Stores the document named by fixture and returns its id, or 0 for an unknown name or a
    // failed update.
    int storeFixture(const QString& fixture);
    // An invoice of `count` lines named "Pozycja 1" and on, 10,00 net at 23 % each; every
    // wrapEvery-th name is long enough to wrap, every hideEvery-th line has no number.
    int storeLongInvoice(int count, int wrapEvery = 0, int hideEvery = 0);

    // A new template that prints straight to fileName as PDF, with 10 mm margins and paging on.
    // The caller deletes it.
    MDocTemplate* pdfTemplate(const QString& fileName, int idRecord, int docView);
    // The pages of the printed document with the no-wrap marks read as blanks.
    QStringList printPages(int idRecord, int docView, const QString& name);
    // The same of the document's preview, as its tab draws it, printed to a PDF file.
    QStringList previewPages(int idRecord, const QString& name);
    static QStringList pdfPages(const QString& fileName);

    // The test database, shared by every test. init clears its document tables.
    MTestDatabase m_db;
    // Holds every PDF and image the tests write. A name used twice overwrites the earlier file.
    QTemporaryDir m_dir;
    // One script engine for all runs. resourceIsAsciiAndRepeatable checks that two runs on it give
    // the same HTML.
    QScriptEngine m_engine;
};

namespace {

const QString kSellerFirm = QStringLiteral("Firma Testowa Sp. z o.o.");
const QString kBuyerFirm = QStringLiteral("Hurtownia Kowalski");
const QString kFarmerFirm = QStringLiteral("Gospodarstwo Rolne Nowak");
// The exact text the payment QR code must decode to, compared whole with zbarimg's output.
const QString kPayment = QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma Testowa|FV 1/2024|||");

QString pagesText(const QStringList& pages)
{
    // Pages joined by newlines, so searches made in order can run on from one page into the next.
    return pages.join(QLatin1Char('\n'));
}

// Tops of the document's lines on a page: their names start with "Pozycja".
QVector<double> lineTops(const MTestPdf::Words& words)
{
    // Sorted, so neighbouring entries give a row's spacing. The list is empty for a page without
    // lines.
    QVector<double> tops;
    for (const MTestPdf::Word& word : words)
        if (word.text == QLatin1String("Pozycja"))
            tops.append(word.top);
    std::sort(tops.begin(), tops.end());
    return tops;
}

double footerTop(const MTestPdf::Words& words)
{
    // The first "Strona" word is the page number of the footer. A page without it gives 0, and
    // contentBottom then also gives 0.
    for (const MTestPdf::Word& word : words)
        if (word.text == QLatin1String("Strona"))
            return word.top;
    return 0.0;
}

// The bottom of the lowest text above the page's footer.
double contentBottom(const MTestPdf::Words& words)
{
    const double footer = footerTop(words);
    double bottom = 0.0;
    for (const MTestPdf::Word& word : words)
        if (word.bottom < footer)
            bottom = qMax(bottom, word.bottom);
    return bottom;
}

// The spacing of two one-line rows: the least distance between the tops of two lines.
double smallestSpacing(const QList<MTestPdf::Words>& pages)
{
    // Stays 1e9 when no page has two lines.
    double spacing = 1e9;
    for (const MTestPdf::Words& words : pages) {
        const QVector<double> tops = lineTops(words);
        for (int i = 1; i < tops.size(); ++i)
            spacing = qMin(spacing, tops.at(i) - tops.at(i - 1));
    }
    return spacing;
}

// A straight line of the printed page: a dark box at least `minLength` pixels long.
struct Rule
{
    // along0 and along1 are the first and last pixel along the line. across0 and across1 are the
    // first and last row (or column) it covers.
    int along0 = 0;
    int along1 = 0;
    int across0 = 0;
    int across1 = 0;
    // Inclusive count: a rule over rows 50 to 52 is 3 pixels thick.
    int thickness() const { return across1 - across0 + 1; }
    double centre() const { return (across0 + across1) / 2.0; }
};

// The lines of a page in shades of grey along `orientation`: runs of dark pixels at least
// `minLength` long, joined with the overlapping runs of the neighbouring rows (or columns) into one line.
QVector<Rule> rules(const QImage& gray, Qt::Orientation orientation, int minLength)
{
    // Example: a horizontal rule three rows thick from x 100 to 900 at rows 50–52. Row 50 opens
    // {100, 900, 50, 50}, rows 51 and 52 merge into it to give {100, 900, 50, 52}, and at row 53
    // nothing continues it, so it moves to done.
    const bool horizontal = orientation == Qt::Horizontal;
    const int lines = horizontal ? gray.height() : gray.width();
    const int length = horizontal ? gray.width() : gray.height();
    // Reads one byte per pixel, as in an 8-bit grey image. Below 128 counts as dark. Vertically,
    // line is the column and at is the row.
    auto dark = [&](int line, int at) {
        return horizontal ? gray.constScanLine(line)[at] < 128 : gray.constScanLine(at)[line] < 128;
    };
    QVector<Rule> done;
    // Rules that had a run in the previous line and can still grow. next collects the ones reached
    // in the current line.
    QVector<Rule> open;
    for (int line = 0; line < lines; ++line) {
        QVector<Rule> next;
        for (int at = 0; at < length;) {
            if (!dark(line, at)) {
                ++at;
                continue;
            }
            const int start = at;
            while (at < length && dark(line, at))
                ++at;
            // Runs shorter than minLength, such as letter strokes, are dropped; at already points
            // past them.
            if (at - start < minLength)
                continue;
            Rule rule{start, at - 1, line, line};
            // Goes backwards so remove(i) does not shift the entries still to be visited. A run
            // bridging two open rules absorbs both.
            for (int i = open.size() - 1; i >= 0; --i) {
                const Rule& before = open.at(i);
                if (before.along0 <= rule.along1 && rule.along0 <= before.along1) {
                    // The merged rule spans both extents along the line and keeps the starting row
                    // of the rule it continues.
                    rule = {qMin(rule.along0, before.along0), qMax(rule.along1, before.along1), before.across0, line};
                    open.remove(i);
                }
            }
            next.append(rule);
        }
        // Open rules that found no overlapping run in this line are finished.
        done += open;
        open = next;
    }
    // Rules still open at the last line end there.
    return done + open;
}

// Pixels of a 600 dpi rendering in a millimetre.
constexpr double kDotsPerMM = 600 / 25.4;

} // namespace

void TestInvoiceTemplate::initTestCase()
{
    // The test database must open, or every later step fails without a clear reason.
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
    QVERIFY(m_dir.isValid());
    initInvoiceResources();
    // Default options are stored with the document folder under the database's path.
    MDefaultOptions::store(m_db.path(QStringLiteral("dokumenty/")));
    // The temporary folder is redirected into the test's space, and the temp and template/logo
    // folders are created there.
    MProgramPaths::pathTemp = m_db.path(QStringLiteral("work/"));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("temp")));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("template/logo")));
    // The script engine processes events every millisecond while a template runs.
    m_engine.setProcessEventsInterval(1);
    // EUR with id 90 is used by the "eur" fixture. currency is not among the tables init clears,
    // so this row lasts for the whole test case.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO currency (id, symbol, name) VALUES (90, 'EUR', 'euro')")));
}

void TestInvoiceTemplate::init()
{
    // Drops message boxes shown by the previous test.
    MMessageBox::takeShown();
    // Every document table is emptied. The product tables are included, so the updates without
    // WHERE in some tests only touch this test's rows.
    for (const char* table : {"invoice", "invoice_seller", "invoice_buyer", "invoice_product", "invoice_product_misc",
                              "invoice_summary_vat", "invoice_join", "invoice_currency_rating", "invoice_correct_misc"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // The options every test starts from. Each option a printedDocument row sets is in this list,
    // so it is reset before the next row.
    const QList<QPair<QString, QString>> options{
        {QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("1")},
        {QStringLiteral("SHOW_LOGO"), QStringLiteral("0")},
        {QStringLiteral("SELLER_SHOW_FIELD_NIP"), QStringLiteral("1")},
        {QStringLiteral("BUYER_SHOW_FIELD_NIP"), QStringLiteral("1")},
        {QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT"), QStringLiteral("0")},
        {QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT_PDF"), QStringLiteral("1")},
        {QStringLiteral("SHOW_PRODUCT_SYMBOL_COLUMN"), QStringLiteral("0")},
        {QStringLiteral("SHOW_REDUCT_COLUMNS"), QStringLiteral("2")},
        {QStringLiteral("SHOW_VAT_RATING_COLUMN"), QStringLiteral("0")},
        {QStringLiteral("FONT_SIZE_DIFF"), QStringLiteral("2")}};
    for (const auto& option : options)
        MOptions::setOption(option.first, option.second);
}

int TestInvoiceTemplate::storeSeller()
{
    return int(MTestDatabase::insert(
        QStringLiteral("invoice_seller"),
        {{QStringLiteral("firm"), kSellerFirm},
         {QStringLiteral("firm_short"), QStringLiteral("Firma Testowa")},
         {QStringLiteral("address"), QStringLiteral("ul. Długa 5")},
         {QStringLiteral("zipcode"), QStringLiteral("00-950")},
         {QStringLiteral("city"), QStringLiteral("Warszawa")},
         {QStringLiteral("nip"), QStringLiteral("5260250274")},
         {QStringLiteral("bank_account"), QStringLiteral("61109010140000071219812874")},
         {QStringLiteral("permit_person_firstname"), QStringLiteral("Anna")},
         {QStringLiteral("permit_person_secondname"), QStringLiteral("Wystawczyni")},
         {QStringLiteral("invoice_index_format_text"), QStringLiteral("FV [nr]/[rrrr]")}}));
}

int TestInvoiceTemplate::storeBuyer(const QString& firm)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                     {{QStringLiteral("firm"), firm},
                                      {QStringLiteral("address"), QStringLiteral("ul. Polna 12")},
                                      {QStringLiteral("zipcode"), QStringLiteral("30-001")},
                                      {QStringLiteral("city"), QStringLiteral("Kraków")},
                                      {QStringLiteral("nip"), QStringLiteral("6770065406")},
                                      {QStringLiteral("permit_person_firstname"), QStringLiteral("Jan")},
                                      {QStringLiteral("permit_person_secondname"), QStringLiteral("Odbiorca")}}));
}

// Defaults for a transfer-paid document with index 1 and dated 2024, which the seller's format
// prints as "FV 1/2024". Keys in invoice override them.
int TestInvoiceTemplate::storeDocument(const QVariantMap& invoice, const QList<QVariantMap>& lines)
{
    QVariantMap values{{QStringLiteral("id_seller"), storeSeller()},
                       {QStringLiteral("id_buyer"), storeBuyer(kBuyerFirm)},
                       {QStringLiteral("invoice_index"), 1},
                       {QStringLiteral("count_from_netto"), 1},
                       {QStringLiteral("id_pay_form"), 2},
                       {QStringLiteral("place_put"), QStringLiteral("Warszawa")},
                       {QStringLiteral("date_put"), QStringLiteral("2024-01-15")},
                       {QStringLiteral("date_sell"), QStringLiteral("2024-01-15")},
                       {QStringLiteral("date_pay"), QStringLiteral("2024-01-29")}};
    for (auto it = invoice.cbegin(); it != invoice.cend(); ++it)
        values.insert(it.key(), it.value());
    const int id = int(MTestDatabase::insert(QStringLiteral("invoice"), values));
    // Lines are stored after the document, since each refers to its id.
    for (const QVariantMap& line : lines)
        storeLine(id, line);
    return id;
}

void TestInvoiceTemplate::storeLine(int idInvoice, const QVariantMap& values)
{
    const double vat = values.value(QStringLiteral("vat")).toDouble();
    const double netto = values.value(QStringLiteral("netto")).toDouble();
    // Without "amount", one unit. The unit price then defaults to netto/amount, e.g. 800,00 over 4
    // gives 200,00.
    const double amount = values.value(QStringLiteral("amount"), QVariant(1)).toDouble();
    const qint64 idProduct = MTestDatabase::insert(
        QStringLiteral("invoice_product"),
        {{QStringLiteral("name"), values.value(QStringLiteral("name"), QVariant(QStringLiteral("Towar")))},
         {QStringLiteral("symbol"), values.value(QStringLiteral("symbol"), QVariant(QStringLiteral("")))},
         {QStringLiteral("unit"), QStringLiteral("szt.")},
         {QStringLiteral("netto_price"), values.value(QStringLiteral("price"), QVariant(netto / amount))},
         {QStringLiteral("brutto_price"), values.value(QStringLiteral("price_brutto"), QVariant(0))},
         {QStringLiteral("vat"), vat},
         {QStringLiteral("vat_text"), QString(QString::number(vat) + QLatin1Char('%'))}});
    MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                          {{QStringLiteral("id_invoice"), idInvoice},
                           {QStringLiteral("id_product"), idProduct},
                           {QStringLiteral("amount"), amount},
                           {QStringLiteral("reduct"), values.value(QStringLiteral("reduct"), QVariant(0))},
                           {QStringLiteral("position_hide"), values.value(QStringLiteral("hide"), QVariant(0))},
                           {QStringLiteral("netto_price"), netto},
                           {QStringLiteral("vat_price"), values.value(QStringLiteral("vat_price"), QVariant(0.0))},
                           {QStringLiteral("brutto_price"), values.value(QStringLiteral("brutto"))}});
}

void TestInvoiceTemplate::storeSummary(int idInvoice, int idVat, double netto, double vat, double brutto)
{
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{QStringLiteral("id_invoice"), idInvoice},
                                                                 {QStringLiteral("id_vat"), idVat},
                                                                 {QStringLiteral("netto_price"), netto},
                                                                 {QStringLiteral("vat_price"), vat},
                                                                 {QStringLiteral("brutto_price"), brutto}});
}

// Totals match the two lines: 800,00 + 232,00 = 1 032,00 net, 184,00 + 18,56 = 202,56 VAT, 1
// 234,56 gross. changes overrides these or adds keys such as the kind.
int TestInvoiceTemplate::storeVatInvoice(const QVariantMap& changes)
{
    QVariantMap invoice{{QStringLiteral("global_netto"), 1032.0},
                        {QStringLiteral("global_vat"), 202.56},
                        {QStringLiteral("global_brutto"), 1234.56}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        invoice.insert(it.key(), it.value());
    const int id = storeDocument(
        invoice,
        {{{QStringLiteral("name"), QStringLiteral("Krzesło biurowe")}, {QStringLiteral("vat"), 23},
          {QStringLiteral("amount"), 4}, {QStringLiteral("netto"), 800.0}, {QStringLiteral("vat_price"), 184.0},
          {QStringLiteral("brutto"), 984.0}},
         {{QStringLiteral("name"), QStringLiteral("Książka kucharska")}, {QStringLiteral("vat"), 8},
          {QStringLiteral("amount"), 2}, {QStringLiteral("netto"), 232.0}, {QStringLiteral("vat_price"), 18.56},
          {QStringLiteral("brutto"), 250.56}}});
    // Summary ids 24 and 9 pair with the 23 % and 8 % lines here and in every fixture.
    storeSummary(id, 24, 800.0, 184.0, 984.0);
    storeSummary(id, 9, 232.0, 18.56, 250.56);
    return id;
}

int TestInvoiceTemplate::storeFixture(const QString& fixture)
{
    const QString kind = QStringLiteral("invoice_kind");
    if (fixture == QLatin1String("vat"))
        return storeVatInvoice();
    if (fixture == QLatin1String("correction") || fixture == QLatin1String("rr correction")) {
        const bool rr = fixture.startsWith(QLatin1String("rr"));
        // The RR correction points at a stored "rr" document. The plain correction points at a
        // stock invoice.
        const int parent = rr ? storeFixture(QStringLiteral("rr")) : storeVatInvoice();
        // The corrected chair line drops from 800,00 to 700,00 net, so each total falls by 100,00
        // net, 23,00 VAT and 123,00 gross.
        const int id = storeDocument(
            {{kind, rr ? 12 : 2}, {QStringLiteral("invoice_index"), 2}, {QStringLiteral("id_parent_invoice"), parent},
             {QStringLiteral("global_netto"), 932.0}, {QStringLiteral("global_vat"), 179.56},
             {QStringLiteral("global_brutto"), 1111.56}},
            {{{QStringLiteral("name"), QStringLiteral("Krzesło biurowe")}, {QStringLiteral("vat"), 23},
              {QStringLiteral("amount"), 4}, {QStringLiteral("netto"), 700.0}, {QStringLiteral("vat_price"), 161.0},
              {QStringLiteral("brutto"), 861.0}},
             {{QStringLiteral("name"), QStringLiteral("Książka kucharska")}, {QStringLiteral("vat"), 8},
              {QStringLiteral("amount"), 2}, {QStringLiteral("netto"), 232.0}, {QStringLiteral("vat_price"), 18.56},
              {QStringLiteral("brutto"), 250.56}}});
        storeSummary(id, 24, 700.0, 161.0, 861.0);
        storeSummary(id, 9, 232.0, 18.56, 250.56);
        MTestDatabase::insert(QStringLiteral("invoice_correct_misc"),
                              {{QStringLiteral("id_invoice"), id}, {QStringLiteral("correct_reason"),
                                                                    QStringLiteral("Rabat posprzedażowy")}});
        // A failed parent comes back as 0, so the correction is not used without its parent.
        return parent > 0 ? id : 0;
    }
    if (fixture == QLatin1String("duplicate")) {
        const int parent = storeVatInvoice();
        // A document with no lines of its own. The expected print shows the parent's number FV
        // 1/2024 and content, not its own index 9.
        return storeDocument({{kind, 5}, {QStringLiteral("invoice_index"), 9}, {QStringLiteral("id_parent_invoice"),
                                                                                parent},
                              {QStringLiteral("date_put"), QStringLiteral("2024-02-20")}},
                             {});
    }
    if (fixture == QLatin1String("bill")) {
        // One 0 % line where net and gross are both 300,00.
        const int id = storeDocument({{kind, 9}, {QStringLiteral("global_brutto"), 300.0},
                                      {QStringLiteral("global_netto"), 300.0}},
                                     {{{QStringLiteral("name"), QStringLiteral("Usługa")}, {QStringLiteral("vat"), 0},
                                       {QStringLiteral("netto"), 300.0}, {QStringLiteral("brutto"), 300.0}}});
        return id;
    }
    if (fixture == QLatin1String("rr")) {
        const int id = storeVatInvoice({{kind, 11}});
        // Changes only this document's buyer, through the subquery on its id_buyer. Other buyers
        // keep their names.
        const bool farmer = MTestDatabase::exec(QStringLiteral("UPDATE invoice_buyer SET firm = '%1' WHERE id = "
                                                               "(SELECT id_buyer FROM invoice WHERE id = %2)")
                                                    .arg(kFarmerFirm)
                                                    .arg(id));
        return farmer ? id : 0;
    }
    // The buyer's identifier field holding a valid PESEL, one with a wrong check digit,
    // and a farmer's PESEL on an RR invoice.
    const QMap<QString, QPair<int, QString>> identifiers{
        {QStringLiteral("pesel buyer"), {0, QStringLiteral("85031512344")}},
        {QStringLiteral("wrong pesel buyer"), {0, QStringLiteral("85031512345")}},
        {QStringLiteral("pesel farmer"), {11, QStringLiteral("85031512344")}}};
    if (identifiers.contains(fixture)) {
        // Each entry gives the kind to store and the value put into the buyer's nip column.
        const int id = storeVatInvoice({{kind, identifiers[fixture].first}});
        const bool stored = MTestDatabase::exec(QStringLiteral("UPDATE invoice_buyer SET nip = '%1' WHERE id = "
                                                               "(SELECT id_buyer FROM invoice WHERE id = %2)")
                                                    .arg(identifiers[fixture].second)
                                                    .arg(id));
        return stored ? id : 0;
    }
    if (fixture == QLatin1String("reverse"))
        return storeVatInvoice({{kind, 15}});
    if (fixture == QLatin1String("reverse hidden"))
        return storeVatInvoice({{kind, 15}, {QStringLiteral("hide_vat"), 1}});
    if (fixture == QLatin1String("advance"))
        return storeVatInvoice({{kind, 19}});
    if (fixture == QLatin1String("final")) {
        // An advance document with its own number string and 500,00 received.
        const int advance = storeVatInvoice({{kind, 19}, {QStringLiteral("invoice_index_string"),
                                                          QStringLiteral("FZ 3/2024")},
                                             {QStringLiteral("brutto_part"), 500.0}});
        // Each rate's share of the 500,00 of 1 234,56 received: 984,00 -> 398,52 (800,00 -> 324,02 and
        // 184,00 -> 74,52) and 250,56 -> 101,48 (232,00 -> 93,96 and 18,56 -> 7,52).
        const bool parts = MTestDatabase::exec(
            QStringLiteral("UPDATE invoice_summary_vat SET netto_part_price = 324.02, vat_part_price = 74.52, "
                           "brutto_part_price = 398.52 WHERE id_invoice = %1 AND id_vat = 24").arg(advance))
            && MTestDatabase::exec(
                QStringLiteral("UPDATE invoice_summary_vat SET netto_part_price = 93.96, vat_part_price = 7.52, "
                               "brutto_part_price = 101.48 WHERE id_invoice = %1 AND id_vat = 9").arg(advance));
        // The final document with index 4, joined to the advance through invoice_join. It is
        // expected to print "Pozostało do zapłaty: 734,56 PLN", that is 1 234,56 − 500,00.
        const int id = storeVatInvoice({{kind, 23}, {QStringLiteral("invoice_index"), 4}});
        MTestDatabase::insert(QStringLiteral("invoice_join"),
                              {{QStringLiteral("id_invoice"), id}, {QStringLiteral("id_invoice_join"), advance}});
        return parts ? id : 0;
    }
    if (fixture == QLatin1String("profit hidden"))
        return storeVatInvoice({{kind, 27}, {QStringLiteral("hide_vat"), 1}});
    if (fixture == QLatin1String("profit visible"))
        return storeVatInvoice({{kind, 27}, {QStringLiteral("hide_vat"), 0}});
    if (fixture == QLatin1String("eur")) {
        // One euro at 4.321 from a dated table. The print is expected to show "1 EUR = 4,3210 PLN"
        // and the date in words.
        const qint64 rating = MTestDatabase::insert(
            QStringLiteral("invoice_currency_rating"),
            {{QStringLiteral("bank_name"), QStringLiteral("NBP")}, {QStringLiteral("id_currency_from"), 90},
             {QStringLiteral("id_currency_to"), 0}, {QStringLiteral("rating_date"), QStringLiteral("2024-01-12")},
             {QStringLiteral("currency_amount_from"), 1}, {QStringLiteral("currency_value"), 4.321},
             {QStringLiteral("table_name"), QStringLiteral("008/A/NBP/2024")}});
        return storeVatInvoice({{QStringLiteral("id_currency"), 90}, {QStringLiteral("id_currency_rating"), rating}});
    }
    // With day_period set, the term prints as a count of days from 2024-01-15: one day to the 16th
    // ("1 dzień"), fourteen to the 29th ("14 dni").
    if (fixture == QLatin1String("1 day"))
        return storeVatInvoice({{QStringLiteral("day_period"), 1}, {QStringLiteral("date_pay"), QStringLiteral("2024-01-16")}});
    if (fixture == QLatin1String("14 days"))
        return storeVatInvoice({{QStringLiteral("day_period"), 1}, {QStringLiteral("date_pay"), QStringLiteral("2024-01-29")}});
    if (fixture == QLatin1String("percent discount") || fixture == QLatin1String("amount discount")) {
        const bool percent = fixture == QLatin1String("percent discount");
        // Two lamps at 50,00: 10 % off or 5,00 off both give 45,00 each and 90,00 net, so both
        // variants share their totals and only the discount column differs.
        const int id = storeDocument(
            {{QStringLiteral("reduct_percent"), percent ? 1 : 0}, {QStringLiteral("global_netto"), 90.0},
             {QStringLiteral("global_vat"), 20.7}, {QStringLiteral("global_brutto"), 110.7}},
            {{{QStringLiteral("name"), QStringLiteral("Lampa")}, {QStringLiteral("vat"), 23},
              {QStringLiteral("price"), 50.0}, {QStringLiteral("amount"), 2}, {QStringLiteral("reduct"), percent ? 10 : 5},
              {QStringLiteral("netto"), 90.0}, {QStringLiteral("vat_price"), 20.7}, {QStringLiteral("brutto"), 110.7}}});
        storeSummary(id, 24, 90.0, 20.7, 110.7);
        return id;
    }
    if (fixture == QLatin1String("symbol")) {
        const int id = storeVatInvoice();
        const bool symbol = MTestDatabase::exec(
            QStringLiteral("UPDATE invoice_product SET symbol = 'KRZ-01' WHERE name = 'Krzesło biurowe'"));
        return symbol ? id : 0;
    }
    return 0;
}

int TestInvoiceTemplate::storeLongInvoice(int count, int wrapEvery, int hideEvery)
{
    // Appended to every wrapEvery-th name, long enough to take several rows of the name column.
    const QString longName = QStringLiteral(" z opisem, który nie mieści się w jednym wierszu kolumny nazwy "
                                            "i zajmuje dwa albo trzy wiersze tabeli pozycji dokumentu");
    QList<QVariantMap> lines;
    for (int i = 1; i <= count; ++i) {
        QString name = QStringLiteral("Pozycja %1").arg(i);
        if (wrapEvery > 0 && i % wrapEvery == 0)
            name += longName;
        lines.append({{QStringLiteral("name"), name}, {QStringLiteral("vat"), 23}, {QStringLiteral("netto"), 10.0},
                      {QStringLiteral("vat_price"), 2.3}, {QStringLiteral("brutto"), 12.3},
                      {QStringLiteral("hide"), hideEvery > 0 && i % hideEvery == 0 ? 1 : 0}});
    }
    // Totals scale with count: 60 lines give 600,00 net, 138,00 VAT and 738,00 gross.
    const int id = storeDocument({{QStringLiteral("global_netto"), 10.0 * count},
                                  {QStringLiteral("global_vat"), 2.3 * count},
                                  {QStringLiteral("global_brutto"), 12.3 * count}},
                                 lines);
    storeSummary(id, 24, 10.0 * count, 2.3 * count, 12.3 * count);
    return id;
}

MDocTemplate* TestInvoiceTemplate::pdfTemplate(const QString& fileName, int idRecord, int docView)
{
    // Screen resolution, as the program uses for printing.
    auto* docTemplate = new MDocTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate->isPdf(true);
    docTemplate->getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    docTemplate->getPrinter()->setOutputFileName(fileName);
    docTemplate->setTextEdit(nullptr, true);
    // As the program prints and writes PDF files: from the pages as the template measured them.
    docTemplate->setImportDeferred(true);
    // Margins in millimetres, which longWordsStayOnThePage relies on when it bounds words at 10
    // mm.
    docTemplate->setPageMargins(10, 10, 10, 10);
    docTemplate->isPaging(true);
    docTemplate->setDocView(docView);
    docTemplate->setIdRecord(idRecord);
    return docTemplate;
}

QStringList TestInvoiceTemplate::printPages(int idRecord, int docView, const QString& name)
{
    // Named after name inside m_dir, so the PDF can be read again by MTestPdf after this returns.
    const QString fileName = m_dir.filePath(name + QStringLiteral(".pdf"));
    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(fileName, idRecord, docView));
    // A failed run gives an empty list, which fails the callers' page checks.
    if (!MTemplateRun::print(&m_engine, docTemplate.data(), QStringLiteral(":/template/invoice.js"), nullptr))
        return {};
    return pdfPages(fileName);
}

QStringList TestInvoiceTemplate::previewPages(int idRecord, const QString& name)
{
    const QString fileName = m_dir.filePath(name + QStringLiteral(".pdf"));
    // As the document list lays a preview out: the whole document in its text edit.
    MDocTemplate docTemplate(QPrinter::HighResolution, nullptr);
    docTemplate.isPreview(true);
    docTemplate.setTextEdit(nullptr, false);
    const QScopedPointer<QTextEdit> textEdit(docTemplate.getTextEdit());
    docTemplate.setPageMargins(10, 10, 10, 10);
    docTemplate.isPaging(true);
    docTemplate.setDocView(1);
    docTemplate.setIdRecord(idRecord);
    if (!MTemplateRun::run(&m_engine, &docTemplate, QStringLiteral(":/template/invoice.js"), nullptr))
        return {};
    const QScopedPointer<QPrinter> printer(docTemplate.getPrinterClone());
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    // Prints the text edit's content as laid out there, not the template's measured pages.
    if (!MTextPrinter::print(textEdit.data(), printer.data(), true))
        return {};
    return pdfPages(fileName);
}

QStringList TestInvoiceTemplate::pdfPages(const QString& fileName)
{
    // Text laid out with "-layout". Apostrophes become blanks and runs of whitespace shrink to one
    // blank, so expected strings use single spaces.
    QStringList pages = MTestPdf::pageTexts(fileName, {QStringLiteral("-layout")});
    for (QString& text : pages)
        text = text.replace(QLatin1Char('\''), QLatin1Char(' ')).simplified();
    return pages;
}

void TestInvoiceTemplate::printedDocument_data()
{
    // Each row gives the fixture, options set before storing, the marking mode, texts that must
    // appear in this order and texts that must not appear.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QVariantMap>("options");
    QTest::addColumn<int>("docView");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");

    const QString toPay = QStringLiteral("Do zapłaty: 1 234,56 PLN");
    const QString words = QStringLiteral("słownie: jeden tysiąc dwieście trzydzieści cztery PLN 56/100");
    // Mode 1 prints ORYGINAŁ. The summary rows come in rate order, 8 % before 23 %, then the total
    // row.
    QTest::newRow("invoice 23 and 8 percent")
        << "vat" << QVariantMap() << 1
        << QStringList{QStringLiteral("FAKTURA VAT"), QStringLiteral("nr: FV 1/2024"), QStringLiteral("ORYGINAŁ"),
                       QStringLiteral("Sprzedawca"), kSellerFirm, kBuyerFirm, QStringLiteral("NIP: 6770065406"),
                       QStringLiteral("Termin płatności: 29 stycznia 2024"), QStringLiteral("Krzesło biurowe"),
                       QStringLiteral("984,00"), QStringLiteral("Książka kucharska"), QStringLiteral("250,56"),
                       QStringLiteral("Podsumowanie w/g stawek VAT"), QStringLiteral("8% 232,00 18,56 250,56"),
                       QStringLiteral("23% 800,00 184,00 984,00"), QStringLiteral("Razem - 1 032,00 202,56 1 234,56"),
                       toPay, words, QStringLiteral("Anna Wystawczyni"), QStringLiteral("Strona 1 z 1")}
        << QStringList{QStringLiteral("DUPLIKAT"), QStringLiteral("Było:"), QStringLiteral("Rabat"), QStringLiteral("Symbol")};
    // Changes are "should be" minus "was": 700,00 − 800,00 = −100,00 net, 161,00 − 184,00 = −23,00
    // VAT and −123,00 gross. The refund prints as a positive 123,00.
    QTest::newRow("correction lowering the total")
        << "correction" << QVariantMap() << 0
        << QStringList{QStringLiteral("FAKTURA KORYGUJĄCA VAT"), QStringLiteral("nr: FV 2/2024"),
                       QStringLiteral("do faktury nr: FV 1/2024"), QStringLiteral("Było:"), QStringLiteral("984,00"),
                       QStringLiteral("Powinno być:"), QStringLiteral("861,00"),
                       QStringLiteral("Zmiana podsumowania w/g stawek VAT"), QStringLiteral("23% -100,00 -23,00 -123,00"),
                       QStringLiteral("Zmiana razem - -100,00 -23,00 -123,00"), QStringLiteral("Do zwrotu: 123,00 PLN"),
                       QStringLiteral("słownie: sto dwadzieścia trzy PLN 00/100"),
                       QStringLiteral("Powód korekty: Rabat posprzedażowy")}
        << QStringList{QStringLiteral("Do zapłaty"), QStringLiteral("ORYGINAŁ"), QStringLiteral("-123,00 PLN")};
    QTest::newRow("duplicate")
        << "duplicate" << QVariantMap() << 0
        << QStringList{QStringLiteral("DUPLIKAT"), QStringLiteral("z dnia: 20 lutego 2024"), QStringLiteral("FAKTURA VAT"),
                       QStringLiteral("nr: FV 1/2024"), kBuyerFirm, QStringLiteral("Krzesło biurowe"), toPay, words}
        << QStringList{QStringLiteral("FV 9/2024")};
    QTest::newRow("bill")
        << "bill" << QVariantMap() << 0
        << QStringList{QStringLiteral("RACHUNEK"), QStringLiteral("Lp Nazwa"), QStringLiteral("Cena Wartość"),
                       QStringLiteral("jednostkowa"), QStringLiteral("1 Usługa 1 szt. 300,00 300,00"),
                       QStringLiteral("Wartość Razem 300,00"), QStringLiteral("Do zapłaty: 300,00 PLN"),
                       QStringLiteral("wystawienia rachunku")}
        << QStringList{QStringLiteral("Wartość netto"), QStringLiteral("Podsumowanie"), QStringLiteral("odebrania"),
                       QStringLiteral("Jan Odbiorca")};
    // The farmer's firm is printed before the seller's own firm, and the stock buyer's name is
    // absent.
    QTest::newRow("farmer's invoice")
        << "rr" << QVariantMap() << 0
        << QStringList{QStringLiteral("FAKTURA VAT RR"), QStringLiteral("Sprzedawca"), kFarmerFirm, kSellerFirm,
                       QStringLiteral("Data zakupu: 15 stycznia 2024"),
                       QStringLiteral("Oświadczam, że jestem rolnikiem ryczałtowym zwolnionym od podatku")}
        << QStringList{QStringLiteral("Podsumowanie w/g stawek VAT"), kBuyerFirm};
    QTest::newRow("buyer's PESEL")
        << "pesel buyer" << QVariantMap() << 0
        << QStringList{kBuyerFirm, QStringLiteral("NIP: 5260250274"), QStringLiteral("PESEL: 85031512344")}
        << QStringList{QStringLiteral("NIP: 85031512344")};
    QTest::newRow("eleven digits that are no PESEL")
        << "wrong pesel buyer" << QVariantMap() << 0 << QStringList{kBuyerFirm, QStringLiteral("NIP: 85031512345")}
        << QStringList{QStringLiteral("PESEL")};
    QTest::newRow("farmer's PESEL in the NIP field")
        << "pesel farmer" << QVariantMap() << 0
        << QStringList{QStringLiteral("Sprzedawca"), kBuyerFirm, QStringLiteral("PESEL: 85031512344"),
                       QStringLiteral("NIP: 5260250274")}
        << QStringList{QStringLiteral("NIP: 85031512344")};
    QTest::newRow("reverse charge")
        << "reverse" << QVariantMap() << 0
        << QStringList{QStringLiteral("FAKTURA VAT"), QStringLiteral("odwrotne obciążenie"), toPay} << QStringList();
    QTest::newRow("advance")
        << "advance" << QVariantMap() << 0
        << QStringList{QStringLiteral("zaliczkowa"), QStringLiteral("Pozostało do zapłaty: 1 234,56 PLN")}
        << QStringList{QStringLiteral("Do zapłaty")};
    QTest::newRow("final with an advance")
        << "final" << QVariantMap() << 0
        << QStringList{QStringLiteral("końcowa"), QStringLiteral("Poprzednie zaliczki"), QStringLiteral("FZ 3/2024"),
                       QStringLiteral("2024-01-15"), QStringLiteral("500,00"),
                       QStringLiteral("Pozostało do zapłaty: 734,56 PLN")}
        << QStringList();
    QTest::newRow("margin with hidden VAT")
        << "profit hidden" << QVariantMap() << 0
        << QStringList{QStringLiteral("marża"), QStringLiteral("Jm Wartość"),
                       QStringLiteral("1 Krzesło biurowe 4 szt. 984,00"), QStringLiteral("Wartość Razem 1 234,56"), toPay}
        << QStringList{QStringLiteral("Wartość netto"), QStringLiteral("Podsumowanie"), QStringLiteral("Rabat")};
    QTest::newRow("margin with VAT")
        << "profit visible" << QVariantMap() << 0
        << QStringList{QStringLiteral("marża"), QStringLiteral("Jm Wartość VAT Kwota Wartość"),
                       QStringLiteral("1 Krzesło biurowe 4 szt. 800,00 23% 184,00 984,00"),
                       QStringLiteral("Podsumowanie w/g stawek VAT")}
        << QStringList{QStringLiteral("Rabat"), QStringLiteral("jednostkowa"), QStringLiteral("200,00")};
    // The rate date prints in words, so the numeric date must not appear. Amounts are in EUR,
    // including the fraction in words.
    QTest::newRow("euro with its rating")
        << "eur" << QVariantMap{{QStringLiteral("SHOW_VAT_RATING_COLUMN"), QStringLiteral("1")}} << 0
        << QStringList{QStringLiteral("1 EUR = 4,3210 PLN"), QStringLiteral("kurs z dnia: 12 stycznia 2024"),
                       QStringLiteral("NBP, 008/A/NBP/2024"), QStringLiteral("Do zapłaty: 1 234,56 EUR"),
                       QStringLiteral("EUR 56/100")}
        << QStringList{QStringLiteral("1 234,56 PLN"), QStringLiteral("2024-01-12")};
    QTest::newRow("copy") << "vat" << QVariantMap() << 2 << QStringList{QStringLiteral("KOPIA")}
                          << QStringList{QStringLiteral("ORYGINAŁ")};
    // Mode 4 puts both markings on one page, mode 0 neither.
    QTest::newRow("original and copy") << "vat" << QVariantMap() << 4 << QStringList{QStringLiteral("ORYGINAŁ | KOPIA")}
                                       << QStringList();
    QTest::newRow("no marking") << "vat" << QVariantMap() << 0 << QStringList{toPay}
                                << QStringList{QStringLiteral("ORYGINAŁ"), QStringLiteral("KOPIA")};
    QTest::newRow("one day") << "1 day" << QVariantMap() << 0 << QStringList{QStringLiteral("Termin płatności: 1 dzień")}
                             << QStringList{QStringLiteral("1 dni")};
    QTest::newRow("fourteen days") << "14 days" << QVariantMap() << 0
                                   << QStringList{QStringLiteral("Termin płatności: 14 dni")}
                                   << QStringList{QStringLiteral("stycznia 2024 Sposób")};
    QTest::newRow("discount in percent")
        << "percent discount" << QVariantMap() << 0
        << QStringList{QStringLiteral("Jm Netto Rabat Netto"), QStringLiteral("bez rabatu (%)"),
                       QStringLiteral("1 Lampa 2 szt. 50,00 10,00 45,00 90,00 23% 20,70 110,70")}
        << QStringList();
    QTest::newRow("discount as amount")
        << "amount discount" << QVariantMap() << 0
        << QStringList{QStringLiteral("Jm Netto Rabat Netto"), QStringLiteral("bez rabatu (PLN)"),
                       QStringLiteral("1 Lampa 2 szt. 50,00 5,00 45,00 90,00 23% 20,70 110,70")}
        << QStringList{QStringLiteral("(%)")};
    QTest::newRow("discount columns off")
        << "percent discount" << QVariantMap{{QStringLiteral("SHOW_REDUCT_COLUMNS"), QStringLiteral("0")}} << 0
        << QStringList{QStringLiteral("Lampa"), QStringLiteral("45,00 90,00")} << QStringList{QStringLiteral("Rabat")};
    QTest::newRow("symbol when a line has one")
        << "symbol" << QVariantMap{{QStringLiteral("SHOW_PRODUCT_SYMBOL_COLUMN"), QStringLiteral("2")}} << 0
        << QStringList{QStringLiteral("Symbol"), QStringLiteral("Krzesło biurowe KRZ-01")} << QStringList();
    QTest::newRow("no symbol when no line has one")
        << "vat" << QVariantMap{{QStringLiteral("SHOW_PRODUCT_SYMBOL_COLUMN"), QStringLiteral("2")}} << 0
        << QStringList{QStringLiteral("Krzesło biurowe")} << QStringList{QStringLiteral("Symbol")};
}

void TestInvoiceTemplate::printedDocument()
{
    QFETCH(QString, fixture);
    QFETCH(QVariantMap, options);
    QFETCH(int, docView);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);

    // Options are set before the fixture is stored and are reset by init for the next row.
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        MOptions::setOption(it.key(), it.value().toString());
    const int id = storeFixture(fixture);
    QVERIFY(id > 0);

    // Every row fits on one page and shows no message box.
    const QStringList pages = printPages(id, docView, QStringLiteral("dokument"));
    QVERIFY(MMessageBox::takeShown().isEmpty());
    QCOMPARE(pages.size(), 1);
    const QString text = pagesText(pages);
    int from = 0;
    // Each expected text is searched after the end of the previous match, so order on the page is
    // checked along with presence.
    for (const QString& expected : inOrder) {
        const int at = text.indexOf(expected, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("«%1» not found after %2 in: %3").arg(expected).arg(from).arg(text)));
        from = at + expected.size();
    }
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(QStringLiteral("«%1» in: %2").arg(unexpected, text)));
}

void TestInvoiceTemplate::pagesOfALongInvoice_data()
{
    QTest::addColumn<int>("wrapEvery");
    QTest::addColumn<int>("hideEvery");

    // Rows vary the height of rows (wrapped names) and whether lines carry a number (hidden
    // positions).
    QTest::newRow("one-line rows") << 0 << 0;
    QTest::newRow("every third name over three lines") << 3 << 0;
    QTest::newRow("every fourth line without a number") << 0 << 4;
    QTest::newRow("tall and unnumbered lines") << 5 << 3;
}

void TestInvoiceTemplate::pagesOfALongInvoice()
{
    QFETCH(int, wrapEvery);
    QFETCH(int, hideEvery);

    // Sixty lines always overflow one page, which count ≥ 2 confirms.
    const int id = storeLongInvoice(60, wrapEvery, hideEvery);
    const QString fileName = m_dir.filePath(QStringLiteral("dlugi.pdf"));
    const QStringList pages = printPages(id, 1, QStringLiteral("dlugi"));
    // The page count from the PDF's own info, compared with the number of text pages and with each
    // footer "Strona n z count".
    const int count = MTestPdf::info(fileName, QStringLiteral("Pages")).toInt();
    QVERIFY2(count >= 2, qPrintable(pagesText(pages)));
    QCOMPARE(pages.size(), count);
    for (int page = 1; page <= count; ++page)
        QVERIFY2(pages.at(page - 1).endsWith(QStringLiteral("Strona %1 z %2").arg(page).arg(count)),
                 qPrintable(pages.at(page - 1)));
    // Every line printed once, in order.
    const QString text = pagesText(pages);
    int from = 0;
    for (int i = 1; i <= 60; ++i) {
        // The trailing blank keeps "Pozycja 1 " from matching "Pozycja 10". Each name must appear
        // exactly once, after the previous one.
        const QString name = QStringLiteral("Pozycja %1 ").arg(i);
        const int at = text.indexOf(name, from);
        QVERIFY2(at >= 0, qPrintable(name));
        QCOMPARE(text.count(name), 1);
        from = at;
    }
    // 60 × 12,30 = 738,00 on the last page.
    QVERIFY(pages.last().contains(QStringLiteral("Do zapłaty: 738,00 PLN")));

    // Every page that carries lines starts them under the table's header. A page is closed
    // only when the next line no longer fits: the room left above its footer is less than
    // that line's height and one line's spacing more.
    const QList<MTestPdf::Words> words = MTestPdf::pageWords(fileName);
    QCOMPARE(words.size(), count);
    int fullPages = 0;
    // For each page after the first that carries lines: the header must be repeated, and when it
    // has two lines, the previous page must have had too little room for its first line.
    for (int page = 1; page < count; ++page) {
        const QVector<double> next = lineTops(words.at(page));
        if (next.isEmpty())
            continue;
        QVERIFY2(pages.at(page).contains(QStringLiteral("Lp Nazwa PKWiU / Ilość Jm Netto")), qPrintable(pages.at(page)));
        if (next.size() < 2)
            continue;
        // Space between the lowest text and the footer of the page before.
        const double room = footerTop(words.at(page - 1)) - contentBottom(words.at(page - 1));
        // The first line's height with its spacing, from the tops of the page's first two lines.
        const double nextHeight = next.at(1) - next.at(0);
        QVERIFY2(room < nextHeight + smallestSpacing(words),
                 qPrintable(QStringLiteral("page %1: %2 pt left, next line %3 pt").arg(page).arg(room).arg(nextHeight)));
        ++fullPages;
    }
    QVERIFY(fullPages > 0);
}

void TestInvoiceTemplate::signaturesKeepToTheLastPage_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("wrapEvery");

    // Around the counts at which the signatures no longer fit under the lines of the first and
    // of the second page, and stay there when they just fit.
    for (int lines : {20, 21, 22, 23, 72, 73, 74, 75})
        QTest::addRow("%d lines", lines) << lines << 0;
    for (int lines : {35, 36, 37, 38})
        QTest::addRow("%d lines, every second name wrapping", lines) << lines << 2;
}

// Wherever the page break falls around them, the signatures print once, on the last page,
// above its footer, and every page is numbered: a closing part let onto a page too full for it
// would push the footer onto a sheet of its own.
void TestInvoiceTemplate::signaturesKeepToTheLastPage()
{
    QFETCH(int, lines);
    QFETCH(int, wrapEvery);

    // No hidden positions here: only the count and the wrapping vary.
    const int id = storeLongInvoice(lines, wrapEvery);
    const QString fileName = m_dir.filePath(QStringLiteral("podpisy.pdf"));
    const QStringList pages = printPages(id, 1, QStringLiteral("podpisy"));
    const int count = pages.size();
    QVERIFY(count >= 1);
    QCOMPARE(MTestPdf::info(fileName, QStringLiteral("Pages")).toInt(), count);
    for (int page = 1; page <= count; ++page) {
        QVERIFY2(pages.at(page - 1).endsWith(QStringLiteral("Strona %1 z %2").arg(page).arg(count)),
                 qPrintable(pages.at(page - 1)));
        // "Osoba upoważniona" is expected twice on the last page and on no other.
        QCOMPARE(pages.at(page - 1).count(QStringLiteral("Osoba upoważniona")), page == count ? 2 : 0);
    }

    const QList<MTestPdf::Words> words = MTestPdf::pageWords(fileName);
    QCOMPARE(words.size(), count);
    const MTestPdf::Words& last = words.last();
    // The topmost "Osoba" and the bottom of the seller's authorised person's surname from
    // storeSeller bound the signature block on the last page.
    double top = 1e9;
    double bottom = 0.0;
    for (const MTestPdf::Word& word : last) {
        if (word.text == QLatin1String("Osoba"))
            top = qMin(top, word.top);
        if (word.text == QLatin1String("Wystawczyni"))
            bottom = word.bottom;
    }
    QVERIFY(top < bottom);
    // The whole block must end above the footer of that page.
    QVERIFY2(bottom < footerTop(last), qPrintable(QStringLiteral("%1 pt, footer at %2 pt").arg(bottom).arg(footerTop(last))));
}

void TestInvoiceTemplate::envelopeModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("pdfMode");
    QTest::addColumn<bool>("addressSheet");

    // Mode "2" with PDF mode "1" adds an address sheet. PDF mode "0" turns the window block off
    // for PDF. Mode "1" with "1" puts the window block on the page.
    QTest::newRow("duplex sheet") << "2" << "1" << true;
    QTest::newRow("window block off for PDF") << "1" << "0" << false;
    QTest::newRow("window block") << "1" << "1" << false;
}

void TestInvoiceTemplate::envelopeModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, pdfMode);
    QFETCH(bool, addressSheet);

    const int id = storeVatInvoice();
    // Printed with init's options, mode "0" for printing and "1" for PDF, as the plain page to
    // compare against.
    const QStringList plain = printPages(id, 1, QStringLiteral("bez_koperty"));
    QCOMPARE(plain.size(), 1);

    MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT"), mode);
    MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT_PDF"), pdfMode);
    const QStringList pages = printPages(id, 1, QStringLiteral("koperta"));
    QVERIFY(MMessageBox::takeShown().isEmpty());
    if (addressSheet) {
        QCOMPARE(pages.size(), 2);
        // The address sheet starts with the buyer's address and has no footer or title. The
        // invoice that follows is the plain page unchanged.
        QVERIFY2(pages.at(0).startsWith(kBuyerFirm + QStringLiteral(" ul. Polna 12 30-001 Kraków")), qPrintable(pages.at(0)));
        QVERIFY(!pages.at(0).contains(QLatin1String("Strona")));
        QVERIFY(!pages.at(0).contains(QLatin1String("FAKTURA")));
        QCOMPARE(pages.at(1), plain.at(0));
    } else if (pdfMode == QLatin1String("0")) {
        QCOMPARE(pages, plain);
    } else {
        // The window block carries the buyer's address beside the sale date, before the parties.
        QCOMPARE(pages.size(), 1);
        const QString page = pages.at(0);
        // The buyer's city and the payment term both come before "Sprzedawca", placing the window
        // block above the parties.
        QVERIFY2(page.indexOf(QStringLiteral("Kraków")) < page.indexOf(QLatin1String("Sprzedawca")), qPrintable(page));
        QVERIFY(page.indexOf(QStringLiteral("Termin płatności")) < page.indexOf(QLatin1String("Sprzedawca")));
    }
}

void TestInvoiceTemplate::addressInEnvelopeWindow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("firm");

    for (const char* mode : {"1", "2"}) {
        // Mode "1" gives the window block, mode "2" the address sheet. Each is checked with three
        // window shapes and a buyer name long enough to wrap.
        const QString block = mode == QLatin1String("1") ? QStringLiteral("window block") : QStringLiteral("address sheet");
        QTest::addRow("%s, default window", qPrintable(block)) << mode << "115;55;25;45" << 10.0 << kBuyerFirm;
        QTest::addRow("%s, high window, small margins", qPrintable(block)) << mode << "100;40;30;30" << 5.0 << kBuyerFirm;
        QTest::addRow("%s, low narrow window, wide margins", qPrintable(block))
            << mode << "130;70;10;60" << 20.0 << kBuyerFirm;
        QTest::addRow("%s, long buyer name", qPrintable(block))
            << mode << "115;55;25;45" << 10.0
            << QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe Hurtownia Materiałów Budowlanych Kowalski i Synowie");
    }
}

// The whole buyer's address lies inside the envelope's window as page setup gives it:
// every word of it, from its position on the printed page.
void TestInvoiceTemplate::addressInEnvelopeWindow()
{
    QFETCH(QString, mode);
    QFETCH(QString, window);
    QFETCH(double, margin);
    QFETCH(QString, firm);

    // The window as "left;top;right;height" in millimetres, per the arithmetic below.
    MOptions::setOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS"), window);
    MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT"), mode);
    MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT_PDF"), QStringLiteral("1"));
    const int id = storeVatInvoice();
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_buyer SET firm = '%1'").arg(firm)));
    const QString fileName = m_dir.filePath(QStringLiteral("okienko.pdf"));
    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(fileName, id, 1));
    // Page margins vary independently of the window, so the address must be placed by the paper's
    // edges, not by the margins.
    docTemplate->setPageMargins(margin, margin, margin, margin);
    const bool printed = MTemplateRun::print(&m_engine, docTemplate.data(), QStringLiteral(":/template/invoice.js"), nullptr);
    // Restored before QVERIFY, so a failed print does not leave the option changed for later
    // tests.
    MOptions::setOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS"), QStringLiteral("115;55;25;45"));
    QVERIFY(printed);

    const QStringList values = window.split(QLatin1Char(';'));
    const double mmToPt = 72 / 25.4;
    // For "115;55;25;45": left 115 mm ≈ 326,0 pt, top 55 mm ≈ 155,9 pt, right edge 210 − 25 = 185
    // mm ≈ 524,4 pt, bottom 55 + 45 = 100 mm ≈ 283,5 pt.
    const double left = values.at(0).toDouble() * mmToPt;
    const double top = values.at(1).toDouble() * mmToPt;
    const double right = (210 - values.at(2).toDouble()) * mmToPt;
    const double bottom = top + values.at(3).toDouble() * mmToPt;
    const QList<MTestPdf::Words> pages = MTestPdf::pageWords(fileName);
    QVERIFY(!pages.isEmpty());
    // The address's letters in the order printed, without the blanks and line ends of its wrapping.
    const QString address = QString(firm + QStringLiteral(" ul. Polna 12 30-001 Kraków")).remove(QLatin1Char(' '));
    QString found;
    for (const MTestPdf::Word& word : pages.first()) {
        // Words left of or above the window, within 1 pt, belong to other parts and are skipped.
        // Words inside are taken in the order pageWords gives them.
        if (word.left < left - 1 || word.top < top - 1)
            continue;
        found += word.text;
        QVERIFY2(word.right <= right && word.bottom <= bottom,
                 qPrintable(QStringLiteral("«%1» at %2-%3 x %4-%5 pt, window %6-%7 x %8-%9 pt")
                                .arg(word.text).arg(word.left).arg(word.right).arg(word.top).arg(word.bottom)
                                .arg(left).arg(right).arg(top).arg(bottom)));
        // Stops once enough letters for the whole address have been gathered. The comparison then
        // requires exactly the address, in order.
        if (found.size() >= address.size())
            break;
    }
    QCOMPARE(found, address);
}

void TestInvoiceTemplate::ruledLinesAreThin_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("docView");

    // Every layout in marking mode 1, and the stock invoice in modes 2 and 4.
    for (const char* fixture : {"vat", "correction", "duplicate", "bill", "rr", "reverse", "advance", "final",
                                "profit hidden", "profit visible", "eur", "percent discount"})
        QTest::addRow("%s", fixture) << QString::fromLatin1(fixture) << 1;
    QTest::newRow("vat, copy") << "vat" << 2;
    QTest::newRow("vat, original and copy") << "vat" << 4;
}

// Every ruled line of the printed invoice is one pixel of 96 dpi, at most 0.3 mm on paper;
// the separators of the line table stand at the same places in every row; and no grey
// stripe runs down the page.
void TestInvoiceTemplate::ruledLinesAreThin()
{
    QFETCH(QString, fixture);
    QFETCH(int, docView);

    MOptions::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("0"));
    // The symbol column adds one more separator to the line table.
    MOptions::setOption(QStringLiteral("SHOW_PRODUCT_SYMBOL_COLUMN"), QStringLiteral("1"));
    const int id = storeFixture(fixture);
    QVERIFY(id > 0);
    // Lengthens the first product's name, so at least one row of the table wraps over several
    // lines.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_product SET name = name || ' "
                                               "z opisem na kilka wierszy kolumny nazwy pozycji dokumentu' "
                                               "WHERE id IN (SELECT min(id) FROM invoice_product)")));
    const QString fileName = m_dir.filePath(QStringLiteral("linie.pdf"));
    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(fileName, id, docView));
    QVERIFY(MTemplateRun::print(&m_engine, docTemplate.data(), QStringLiteral(":/template/invoice.js"), nullptr));
    // Rendered as 8-bit grey at 600 dpi, the scale kDotsPerMM assumes.
    const QList<QImage> pages = MTestPdf::grayPageImages(fileName, 600);
    QCOMPARE(pages.size(), 1);
    const QImage& gray = pages.first();

    // floor(0,3 × 23,62) = 7 pixels.
    const int thickest = qFloor(0.3 * kDotsPerMM);
    // Horizontal rules of at least 5 mm, about 118 pixels, so text strokes are not counted.
    const QVector<Rule> across = rules(gray, Qt::Horizontal, qRound(5 * kDotsPerMM));
    QVERIFY(across.size() >= 4);
    for (const Rule& rule : across)
        QVERIFY2(rule.thickness() <= thickest, qPrintable(QStringLiteral("line at %1 mm from the top, %2 mm thick")
                                                             .arg(rule.across0 / kDotsPerMM)
                                                             .arg(rule.thickness() / kDotsPerMM)));
    // A separator runs from a line across to the next one; a letter's stem touches none.
    const int near = qRound(0.5 * kDotsPerMM);
    // A vertical rule meets row y when some horizontal rule's centre lies within near of y and the
    // vertical rule's columns lie within that rule's length, give or take near.
    auto meets = [&](const Rule& rule, int y) {
        for (const Rule& line : across)
            if (qAbs(line.centre() - y) <= near && line.along0 - near <= rule.across0 && rule.across1 <= line.along1 + near)
                return true;
        return false;
    };
    QVector<Rule> down;
    // Vertical runs of at least 3 mm (about 71 pixels). Only those with both ends on horizontal
    // rules count as separators.
    for (const Rule& rule : rules(gray, Qt::Vertical, qRound(3 * kDotsPerMM)))
        if (meets(rule, rule.along0) && meets(rule, rule.along1)) {
            QVERIFY2(rule.thickness() <= thickest, qPrintable(QStringLiteral("line at %1 mm from the left, %2 mm thick")
                                                                 .arg(rule.across0 / kDotsPerMM)
                                                                 .arg(rule.thickness() / kDotsPerMM)));
            down.append(rule);
        }
    QVERIFY(down.size() >= 6);
    // A separator that moves between rows leaves pieces a few pixels apart.
    for (int i = 0; i < down.size(); ++i)
        for (int j = i + 1; j < down.size(); ++j) {
            const double apart = qAbs(down.at(i).centre() - down.at(j).centre());
            // Two separators 3 to 62 pixels apart fail the test. 62,5 pixels is ten pixels at 96
            // dpi; within 2 pixels they are the same separator.
            QVERIFY2(apart <= 2 || apart >= 10 * kDotsPerMM * 25.4 / 96,
                     qPrintable(QStringLiteral("separators %1 mm apart at %2 mm from the left")
                                    .arg(apart / kDotsPerMM).arg(down.at(i).centre() / kDotsPerMM)));
        }

    // Grey: lighter than a line, darker than paper, with no line beside it; longer than the
    // light frame around the document's kind name. The page is read row by row, each column
    // keeping the length of its grey run down to the current row.
    const int reach = qRound(kDotsPerMM);
    QVector<int> runs(gray.width(), 0);
    // darkBefore[x] counts dark pixels left of x in the current row. Subtracting two entries gives
    // the dark pixels in a window in constant time.
    QVector<int> darkBefore(gray.width() + 1, 0);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            darkBefore[x + 1] = darkBefore.at(x) + (row[x] < 128 ? 1 : 0);
        for (int x = reach; x < gray.width() - reach; ++x) {
            // Grey is 128–234 with no dark pixel from x − reach to x + reach.
            const bool grey = row[x] >= 128 && row[x] < 235 && darkBefore.at(x + reach + 1) == darkBefore.at(x - reach);
            runs[x] = grey ? runs.at(x) + 1 : 0;
            // A column grey for 25 mm, about 591 rows, without a break fails the test.
            if (runs.at(x) >= 25 * kDotsPerMM)
                QFAIL(qPrintable(QStringLiteral("grey stripe at %1 mm from the left").arg(x / kDotsPerMM)));
        }
    }
}

void TestInvoiceTemplate::longWordsStayOnThePage_data()
{
    QTest::addColumn<int>("productWord");
    QTest::addColumn<int>("buyerWord");

    // Word lengths from 55 to 400 characters in the product name and in the buyer's firm.
    QTest::newRow("product word of 55") << 55 << 0;
    QTest::newRow("product word of 110") << 110 << 0;
    QTest::newRow("product word of 150") << 150 << 0;
    QTest::newRow("buyer word of 150") << 0 << 150;
    QTest::newRow("both of 400") << 400 << 400;
}

// A word longer than its column wraps inside it, broken anywhere: every word printed
// lies between the page's margins, and the long word is printed whole, in order.
void TestInvoiceTemplate::longWordsStayOnThePage()
{
    QFETCH(int, productWord);
    QFETCH(int, buyerWord);

    // Every tenth character is the tens digit of its position, so a dropped or moved piece is
    // visible. Length 25 gives "WWWWWWWWW0WWWWWWWWW1WWWWW". Length 0 gives an empty word.
    auto word = [](int length, QChar letter) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += i % 10 == 9 ? QChar(QLatin1Char('0' + i / 10 % 10)) : letter;
        return text;
    };
    const QString product = word(productWord, QLatin1Char('W'));
    // A non-ASCII capital letter, so breaking a word of multi-byte letters is also covered.
    const QString buyer = word(buyerWord, QChar(0x15a));
    const int id = storeVatInvoice();
    // A length of 0 leaves the stock text, and the empty word is trivially found afterwards.
    if (productWord > 0)
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_product SET name = 'Krzesło %1' "
                                                   "WHERE name = 'Krzesło biurowe'").arg(product)));
    if (buyerWord > 0)
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice_buyer SET firm = 'Hurtownia %1'").arg(buyer)));
    const QString fileName = m_dir.filePath(QStringLiteral("dlugie_slowa.pdf"));
    const QStringList pages = printPages(id, 1, QStringLiteral("dlugie_slowa"));
    QVERIFY(!pages.isEmpty());

    const double mmToPt = 72 / 25.4;
    const double pageWidth = 210 * mmToPt;
    QString letters;
    for (const MTestPdf::Words& words : MTestPdf::pageWords(fileName))
        for (const MTestPdf::Word& printed : words) {
            // Each word must lie between the 10 mm margins, with half a point of tolerance.
            QVERIFY2(printed.left >= 10 * mmToPt - 0.5 && printed.right <= pageWidth - 10 * mmToPt + 0.5,
                     qPrintable(QStringLiteral("«%1» at %2-%3 pt").arg(printed.text).arg(printed.left).arg(printed.right)));
            letters += printed.text;
        }
    // Words are joined without blanks, so a long word broken across rows still reads whole.
    QVERIFY(letters.contains(product));
    QVERIFY(letters.contains(buyer));
    const QString text = pagesText(pages);
    for (const QString& expected : {QStringLiteral("nr: FV 1/2024"), QStringLiteral("Razem"), QStringLiteral("1 234,56"),
                                    QStringLiteral("Do zapłaty: 1 234,56 PLN"),
                                    QStringLiteral("Strona %1 z %1").arg(pages.size())})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
}

// Markup in the database's texts prints as the characters it is, and a picture it names
// is never read.
void TestInvoiceTemplate::measuredPagesPrintAsTheirHtml_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<bool>("everyPageKept");

    // Rows give the fixture, the envelope mode and whether every measured page is expected to be
    // kept.
    QTest::newRow("one page") << "vat" << "0" << true;
    QTest::newRow("correction") << "correction" << "0" << true;
    QTest::newRow("address sheet before the pages") << "long" << "2" << true;
    QTest::newRow("window block on long pages") << "long" << "1" << true;
    // A page longer than the paper was measured as one long page: it must print in pages.
    QTest::newRow("line taller than a page") << "tall" << "0" << false;
}

// The program prints each page from the document the template measured it in, with the
// page count and the footer's spacer put in there; a preview takes the pages' HTML whole.
// Both must give the same pages.
void TestInvoiceTemplate::measuredPagesPrintAsTheirHtml()
{
    QFETCH(QString, fixture);
    QFETCH(QString, envelope);
    QFETCH(bool, everyPageKept);

    MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT"), envelope);
    int id = 0;
    if (fixture == QLatin1String("long")) {
        // Forty-five lines, every fourth name wrapping and every fifth line hidden, enough for
        // several pages.
        id = storeLongInvoice(45, 4, 5);
    } else if (fixture == QLatin1String("tall")) {
        id = storeLongInvoice(3);
        QSqlQuery query;
        QVERIFY(query.prepare(QStringLiteral("UPDATE invoice_product SET name = :name WHERE id IN "
                                             "(SELECT min(id_product) FROM invoice_product_misc WHERE id_invoice = :id)")));
        // The repeated name is bound as a parameter rather than pasted into the SQL text.
        query.bindValue(QStringLiteral(":name"), QStringLiteral("Pozycja o bardzo długim opisie ").repeated(300));
        query.bindValue(QStringLiteral(":id"), id);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    } else {
        id = storeFixture(fixture);
    }
    const QString measuredFile = m_dir.filePath(QStringLiteral("z_pomiaru.pdf"));
    QScopedPointer<MDocTemplate> measured(pdfTemplate(measuredFile, id, 1));
    // Only run, so the measured page list can be inspected before anything is printed.
    QVERIFY(MTemplateRun::run(&m_engine, measured.data(), QStringLiteral(":/template/invoice.js"), nullptr));
    const MHtmlPageList* pages = measured->pageList();
    QVERIFY(measured->outputInPages());
    int kept = 0;
    // Counts the pages the measurement recorded.
    for (int i = 0; i < pages->count(); ++i)
        kept += pages->isRecorded(i) ? 1 : 0;
    if (everyPageKept)
        QCOMPARE(kept, pages->count());
    else
        QVERIFY2(kept < pages->count(), "a page taller than the paper kept its unpaged measure");
    // Prints the measured pages to measuredFile.
    QVERIFY(MTemplateRun::output(measured.data(), measured->getPrinter(), nullptr));

    const QString wholeFile = m_dir.filePath(QStringLiteral("z_html.pdf"));
    QScopedPointer<MDocTemplate> whole(pdfTemplate(wholeFile, id, 1));
    // The second template takes the pages' HTML whole rather than the measured documents.
    whole->setImportDeferred(false);
    QVERIFY(MTemplateRun::print(&m_engine, whole.data(), QStringLiteral(":/template/invoice.js"), nullptr));
    QVERIFY(MMessageBox::takeShown().isEmpty());

    // Same text per page, and at 100 dpi the same number of pages with pixel-equal images.
    QCOMPARE(MTestPdf::pageTexts(measuredFile), MTestPdf::pageTexts(wholeFile));
    const QList<QImage> measuredPages = MTestPdf::pageImages(measuredFile, 100);
    const QList<QImage> wholePages = MTestPdf::pageImages(wholeFile, 100);
    // When a page was taller than the paper, it must come out as more printed pages than were
    // measured.
    if (everyPageKept)
        QCOMPARE(measuredPages.size(), pages->count());
    else
        QVERIFY(measuredPages.size() > pages->count());
    QCOMPARE(measuredPages.size(), wholePages.size());
    for (int i = 0; i < measuredPages.size(); ++i)
        QVERIFY2(measuredPages.at(i) == wholePages.at(i), qPrintable(QStringLiteral("page %1 differs").arg(i + 1)));
}

void TestInvoiceTemplate::databaseTextPrintsAsText()
{
    // Supplies a markup text that names a picture under m_dir and reports whether that picture was
    // ever opened.
    const MTestMarkup markup(m_dir.filePath(QStringLiteral("obrazek")));
    const int id = storeVatInvoice();
    // The same markup goes into five fields: the product's name and unit, the buyer's firm and
    // address, and the seller's firm.
    for (const QString& sql : {QStringLiteral("UPDATE invoice_product SET name = :text, unit = :text WHERE id IN "
                                              "(SELECT min(id) FROM invoice_product)"),
                               QStringLiteral("UPDATE invoice_buyer SET firm = :text, address = :text"),
                               QStringLiteral("UPDATE invoice_seller SET firm = :text")}) {
        QSqlQuery query;
        query.prepare(sql);
        query.bindValue(QStringLiteral(":text"), markup.text());
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    const QStringList pages = printPages(id, 1, QStringLiteral("znaczniki"));
    QVERIFY(markup.nothingOpened());

    // The markup names the picture by its path, as long as the temporary folder's: how many
    // pages the wrapped texts take depends on the machine.
    QVERIFY(pagesText(pages).contains(QStringLiteral("Do zapłaty: 1 234,56 PLN")));
    const QString letters = MTestPdf::drawnLetters(m_dir.filePath(QStringLiteral("znaczniki.pdf")));
    // Seller, buyer and its address, the line's name and unit.
    QVERIFY2(letters.count(markup.text().remove(QLatin1Char(' '))) == 5, qPrintable(letters));
}

void TestInvoiceTemplate::directionControlsEndWithTheirField_data()
{
    QTest::addColumn<QChar>("control");

    // One row for each Unicode directional embedding, override and isolate control, named by its
    // usual abbreviation.
    QTest::newRow("LRE") << QChar(0x202A);
    QTest::newRow("RLE") << QChar(0x202B);
    QTest::newRow("PDF") << QChar(0x202C);
    QTest::newRow("LRO") << QChar(0x202D);
    QTest::newRow("RLO") << QChar(0x202E);
    QTest::newRow("LRI") << QChar(0x2066);
    QTest::newRow("RLI") << QChar(0x2067);
    QTest::newRow("FSI") << QChar(0x2068);
    QTest::newRow("PDI") << QChar(0x2069);
}

// Text pasted from a web page may end with an invisible direction control: every
// line printed after the field still reads as stored, in the preview and in the PDF,
// in the parties' columns and in the envelope's window.
void TestInvoiceTemplate::directionControlsEndWithTheirField()
{
    QFETCH(QChar, control);

    // Every field shown, the buyer's address also in the envelope's window; the
    // options are given back when the test ends.
    struct Options
    {
        QMap<QString, QString> before;
        void set(const QString& key)
        {
            before.insert(key, MOptions::option(key));
            MOptions::setOption(key, QStringLiteral("1"));
        }
        ~Options()
        {
            for (auto it = before.cbegin(); it != before.cend(); ++it)
                MOptions::setOption(it.key(), it.value());
        }
    } options;
    for (const QString& side : {QStringLiteral("SELLER"), QStringLiteral("BUYER")}) {
        for (const char* key : {"REGON", "PHONE", "FAX", "EMAIL", "WWW", "BANK", "BANK_ACCOUNT"})
            options.set(side + QStringLiteral("_SHOW_FIELD_") + QLatin1String(key));
    }
    for (const char* key : {"FIT_TO_ENVELOPE_WINDOW_RIGHT", "FIT_TO_ENVELOPE_WINDOW_RIGHT_PDF",
                            "FIT_TO_ENVELOPE_WINDOW_RIGHT_PREVIEW"})
        options.set(QLatin1String(key));
    const int id = storeVatInvoice();
    // Each entry is "column=value". section splits at the first '=', so the value may hold further
    // '=' characters.
    const QMap<QString, QStringList> parties{
        {QStringLiteral("invoice_seller"),
         {QStringLiteral("regon=146146146"), QStringLiteral("phone=22 111 22 33"), QStringLiteral("fax=22 111 22 34"),
          QStringLiteral("email=biuro@morva.pl"), QStringLiteral("www=morva.pl"), QStringLiteral("bank=Bank Wschodni"),
          QStringLiteral("bank_account=61 1090 1014 0000 0712 1981 2874")}},
        {QStringLiteral("invoice_buyer"),
         {QStringLiteral("regon=350035003"), QStringLiteral("phone=12 222 33 44"), QStringLiteral("fax=12 222 33 45"),
          QStringLiteral("email=hurt@kowalski.pl"), QStringLiteral("www=kowalski.pl"),
          QStringLiteral("bank=Bank Zachodni"), QStringLiteral("bank_account=12 3456 7890")}}};
    for (auto party = parties.cbegin(); party != parties.cend(); ++party) {
        for (const QString& field : party.value()) {
            QSqlQuery query;
            query.prepare(QStringLiteral("UPDATE %1 SET %2 = :value").arg(party.key(), field.section('=', 0, 0)));
            query.bindValue(QStringLiteral(":value"), field.section('=', 1));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        // Every text field of the party ends with the control.
        QSqlQuery columns(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE type LIKE 'VARCHAR%' "
                                         "AND name <> 'id_md5'")
                              .arg(party.key()));
        while (columns.next()) {
            QSqlQuery append;
            // Empty fields are left empty, so no field holds only the control.
            append.prepare(QStringLiteral("UPDATE %1 SET %2 = %2 || :control WHERE %2 <> ''")
                               .arg(party.key(), columns.value(0).toString()));
            append.bindValue(QStringLiteral(":control"), QString(control));
            QVERIFY2(append.exec(), qPrintable(append.lastError().text()));
        }
    }
    // Confirms the append reached the buyer's city before anything is printed.
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT city FROM invoice_buyer")).toString().endsWith(control));

    const QStringList seller{kSellerFirm,
                             QStringLiteral("ul. Długa 5"),
                             QStringLiteral("00-950 Warszawa"),
                             QStringLiteral("NIP: 5260250274"),
                             QStringLiteral("REGON: 146146146"),
                             QStringLiteral("tel: 22 111 22 33"),
                             QStringLiteral("fax: 22 111 22 34"),
                             QStringLiteral("e-mail: biuro@morva.pl"),
                             QStringLiteral("www: morva.pl"),
                             QStringLiteral("Bank Wschodni"),
                             QStringLiteral("61 1090 1014 0000 0712 1981 2874")};
    const QStringList buyer{kBuyerFirm,
                            QStringLiteral("ul. Polna 12"),
                            QStringLiteral("30-001 Kraków"),
                            QStringLiteral("NIP: 6770065406"),
                            QStringLiteral("REGON: 350035003"),
                            QStringLiteral("tel: 12 222 33 44"),
                            QStringLiteral("fax: 12 222 33 45"),
                            QStringLiteral("e-mail: hurt@kowalski.pl"),
                            QStringLiteral("www: kowalski.pl"),
                            QStringLiteral("Bank Zachodni"),
                            QStringLiteral("12 3456 7890")};
    // The same document through the preview's layout and through the printed PDF; both must pass
    // the checks below.
    const QList<QPair<QString, QStringList>> printouts{
        {QStringLiteral("preview"), previewPages(id, QStringLiteral("kierunek-podglad"))},
        {QStringLiteral("PDF"), printPages(id, 1, QStringLiteral("kierunek"))}};
    for (const auto& printout : printouts) {
        const QString text = pagesText(printout.second);
        for (const QStringList& lines : {seller, buyer}) {
            int from = 0;
            // Each party's lines are found in order, each after the previous match.
            for (const QString& line : lines) {
                const int at = text.indexOf(line, from);
                QVERIFY2(at >= 0, qPrintable(QStringLiteral("%1: «%2» not found after %3 in: %4")
                                                 .arg(printout.first, line)
                                                 .arg(from)
                                                 .arg(text)));
                from = at + line.size();
            }
        }
        // The window's address and the buyer's column.
        QVERIFY2(text.count(QStringLiteral("30-001 Kraków")) == 2, qPrintable(printout.first + QStringLiteral(": ") + text));
        QVERIFY2(text.contains(QStringLiteral("Do zapłaty: 1 234,56 PLN")), qPrintable(text));
    }
}

void TestInvoiceTemplate::paymentQrCodeDecodes()
{
    const int id = storeVatInvoice();
    const QString fileName = m_dir.filePath(QStringLiteral("qr.pdf"));
    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(fileName, id, 1));
    QVERIFY(MTemplateRun::print(&m_engine, docTemplate.data(), QStringLiteral(":/template/invoice.js"), nullptr));

    const QString image = m_dir.filePath(QStringLiteral("qr"));
    QProcess render;
    // pdftoppm renders the single page at 300 dpi into one PNG named image plus ".png".
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), fileName, image});
    QVERIFY2(render.waitForFinished(unreachableMilliseconds), "pdftoppm did not finish on qr.pdf");
    QCOMPARE(render.exitCode(), 0);
    QProcess zbar;
    // zbarimg prints only the decoded data. Trimmed, it must equal kPayment exactly.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), image + QStringLiteral(".png")});
    QVERIFY2(zbar.waitForFinished(unreachableMilliseconds), "zbarimg did not finish on qr.png");
    QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), kPayment);
}

void TestInvoiceTemplate::resourceIsAsciiAndRepeatable()
{
    QFile file(QStringLiteral(":/template/invoice.js"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Every byte of the template must be below 128. A failure reports the first offending offset.
    for (int i = 0; i < bytes.size(); ++i)
        QVERIFY2(uchar(bytes.at(i)) < 128, qPrintable(QString::number(i)));
    // The bytes read as Latin-1 must pass the script engine's syntax check.
    QCOMPARE(QScriptEngine::checkSyntax(QString::fromLatin1(bytes)).state(), QScriptSyntaxCheckResult::Valid);

    const int id = storeFixture(QStringLiteral("correction"));
    QStringList html;
    // Two runs on the same engine and document. Their HTML must be identical, so nothing left over
    // from the first run changes the second.
    for (int run = 0; run < 2; ++run) {
        MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
        docTemplate.setTextEdit();
        docTemplate.setPageMargins(10, 10, 10, 10);
        docTemplate.isPaging(true);
        docTemplate.setIdRecord(id);
        QVERIFY(MTemplateRun::run(&m_engine, &docTemplate, QStringLiteral(":/template/invoice.js"), nullptr));
        html.append(docTemplate.getTextEdit()->toHtml());
    }
    // The correction's second table heading must be present, so the comparison is not between two
    // empty outputs.
    QVERIFY(html.at(0).contains(QLatin1String("Powinno by")));
    QCOMPARE(html.at(1), html.at(0));
}

void TestInvoiceTemplate::refundWordsOnlyOnTheRRInvoice_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("refund");
    // The amounts in each row are checked in the order they are drawn.
    QTest::addColumn<QStringList>("figures"); // in the order drawn

    // The lines' and the totals' amounts of the fixtures: 800,00 + 184,00 = 984,00 at 23 %,
    // 232,00 + 18,56 = 250,56 at 8 %, 1 032,00 + 202,56 = 1 234,56; the corrections 700,00 +
    // 161,00 = 861,00 and a change of -100,00 - 23,00 = -123,00.
    QTest::newRow("RR invoice") << "rr" << true
                                << QStringList{QStringLiteral("800,00 23% 184,00 984,00"),
                                               QStringLiteral("232,00 8% 18,56 250,56"),
                                               QStringLiteral("1 032,00 202,56 1 234,56")};
    QTest::newRow("correction of an RR invoice") << "rr correction" << true
                                                 << QStringList{QStringLiteral("800,00 23% 184,00 984,00"),
                                                                QStringLiteral("700,00 23% 161,00 861,00"),
                                                                QStringLiteral("-100,00 -23,00 -123,00")};
    QTest::newRow("VAT invoice") << "vat" << false
                                 << QStringList{QStringLiteral("800,00 23% 184,00 984,00"),
                                                QStringLiteral("1 032,00 202,56 1 234,56")};
    QTest::newRow("correction") << "correction" << false
                                << QStringList{QStringLiteral("700,00 23% 161,00 861,00"),
                                               QStringLiteral("-100,00 -23,00 -123,00")};
}

// The RR invoice and its correction name the farmer's flat-rate refund of the
// tax where other invoices name VAT; the amounts are the same.
void TestInvoiceTemplate::refundWordsOnlyOnTheRRInvoice()
{
    QFETCH(QString, fixture);
    QFETCH(bool, refund);
    QFETCH(QStringList, figures);
    const int id = storeFixture(fixture);
    QVERIFY(id > 0);
    const QString fileName = m_dir.filePath(QStringLiteral("rr.pdf"));
    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(fileName, id, 0));
    QVERIFY(MTemplateRun::print(&m_engine, docTemplate.data(), QStringLiteral(":/template/invoice.js"), nullptr));
    // drawnText, with apostrophes as blanks and whitespace simplified, as in pdfPages.
    const QString text = MTestPdf::drawnText(fileName).replace(QLatin1Char('\''), QLatin1Char(' ')).simplified();

    const QString rateHead = QStringLiteral("Stawka zryczałtowanego zwrotu podatku");
    const QString amountHead = QStringLiteral("Kwota zryczałtowanego zwrotu podatku");
    // A correction has two tables of lines, "Było:" and "Powinno być:"; the summary follows them.
    const int lineTables = fixture.contains(QLatin1String("correction")) ? 2 : 1;
    QCOMPARE(text.count(rateHead), refund ? lineTables : 0);
    QCOMPARE(text.count(amountHead + QStringLiteral(" (PLN)")), refund ? lineTables : 0);
    // The amount heading appears once more than with " (PLN)": one per line table with the suffix,
    // plus one without it.
    QCOMPARE(text.count(amountHead), refund ? lineTables + 1 : 0);
    QCOMPARE(text.contains(QStringLiteral("Kwota VAT")), !refund);
    // A standalone "VAT" not followed by " RR", so the title "FAKTURA VAT RR" alone does not
    // count.
    QCOMPARE(text.contains(QRegularExpression(QStringLiteral("\\bVAT\\b(?! RR)"))), !refund);
    int from = 0;
    for (const QString& figure : figures) {
        const int at = text.indexOf(figure, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("«%1» not found after %2 in: %3").arg(figure).arg(from).arg(text)));
        from = at + figure.size();
    }
}

void TestInvoiceTemplate::headingsHaveRoomInTheirColumns_data()
{
    QTest::addColumn<QString>("fixture");
    // Layouts whose headings differ: plain, bill, hidden VAT, margin, discount, RR, euro and RR
    // correction.
    for (const char* fixture : {"vat", "bill", "reverse hidden", "profit hidden", "percent discount", "rr", "eur",
                                "rr correction"})
        QTest::addRow("%s", fixture) << QString::fromLatin1(fixture);
}

// Each word of the line table's heading stands between its column's separators with
// a tenth of the column to spare: the widths are estimated from the characters, and a
// heading measured without room breaks inside a word ("jednostkow|a") wherever the
// font comes out a little wider (another font, another scale of the screen).
void TestInvoiceTemplate::headingsHaveRoomInTheirColumns()
{
    QFETCH(QString, fixture);
    MOptions::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("0"));
    const int id = storeFixture(fixture);
    QVERIFY(id > 0);
    const QString fileName = m_dir.filePath(QStringLiteral("naglowki.pdf"));
    QScopedPointer<MDocTemplate> docTemplate(pdfTemplate(fileName, id, 0));
    QVERIFY(MTemplateRun::print(&m_engine, docTemplate.data(), QStringLiteral(":/template/invoice.js"), nullptr));
    const QList<MTestPdf::Words> pages = MTestPdf::pageWords(fileName);
    QVERIFY(!pages.isEmpty());
    const MTestPdf::Words& words = pages.first();

    // The heading runs from "Lp" down to the first position number under it.
    const auto lp = std::find_if(words.cbegin(), words.cend(), [](const MTestPdf::Word& word) { return word.text == "Lp"; });
    QVERIFY(lp != words.cend());
    const auto first = std::find_if(words.cbegin(), words.cend(), [&lp](const MTestPdf::Word& word) {
        return word.text == QLatin1String("1") && word.top > lp->bottom && word.left < lp->right + 10;
    });
    QVERIFY(first != words.cend());
    // Only the strip of the heading is rendered, from a little above it down to the first line.
    const double toPixels = 600 / 72.0;
    // The strip starts 2 mm above "Lp" and ends at the bottom of the first row's number.
    const double top = lp->top - 2 * 72 / 25.4;
    const QImage strip = MTestPdf::grayPageArea(fileName, 1, 600, QRectF(0, top, 0, first->bottom - top));
    QVERIFY(!strip.isNull());
    // The row through the middle of "Lp", in the strip's pixels.
    const int middle = qRound((lp->top + lp->bottom) / 2 * toPixels) - qFloor(top * toPixels);
    QVector<double> separators;
    // Vertical rules of at least 2 mm that cross that row are the heading's column separators,
    // converted to points.
    for (const Rule& rule : rules(strip, Qt::Vertical, qRound(2 * kDotsPerMM)))
        if (rule.along0 <= middle && middle <= rule.along1)
            separators.append(rule.centre() / toPixels);
    std::sort(separators.begin(), separators.end());
    QVERIFY(separators.size() >= 4);

    for (const MTestPdf::Word& word : words) {
        if (word.top < lp->top - 1 || word.top >= first->top)
            continue;
        // The first separator right of the word's right edge and the one before it bound the
        // word's column. The word must have a separator on each side.
        const auto right = std::upper_bound(separators.cbegin(), separators.cend(), word.right);
        QVERIFY2(right != separators.cbegin() && right != separators.cend(), qPrintable(word.text));
        const double column = *right - *(right - 1);
        // A word may take at most nine tenths of its column: 36 pt in a 40 pt column.
        QVERIFY2(word.right - word.left <= 0.9 * column,
                 qPrintable(QStringLiteral("«%1» %2 pt wide in a column of %3 pt")
                                .arg(word.text)
                                .arg(word.right - word.left)
                                .arg(column)));
    }
}

// Defines the test's main for this class. The class is declared in this .cpp, so its moc output
// follows.
INVOICE_TEST_MAIN(TestInvoiceTemplate)
#include "tst_invoicetemplate.moc"
