#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestDocumentPdf.h"
#include "MTestEditor.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "MTestPdf.h"
#include "MTestProducts.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "data/tax/MJpkFaWriter.h"
#include "documents/MInvoiceDbView.h"
#include "editor/MInvoiceDlg.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The margin kind and its procedure chosen in the editor by keys, on the way to
// another choice as well as for good: what the saved document, its print and
// JPK_FA then say.
class TestInvoiceDlgMargin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void passingTheMarginKindLeavesTheNewDocumentsValues_data();
    void passingTheMarginKindLeavesTheNewDocumentsValues();
    void passingTheMarginKindLeavesTheOpenedDocumentsValues();
    void procedureChosenLastIsTheOneFiled_data();
    void procedureChosenLastIsTheOneFiled();
    void textNamingTwoProceduresIsRefused();
    void arrowChecksThePriceBaseAfterTheMarginKind_data();
    void arrowChecksThePriceBaseAfterTheMarginKind();

private:
    // The seller and the buyer of the fixture and `product` in the editor's copies.
    bool takeRecords(MInvoiceDlg* editor, int product);
    // A new margin invoice of the margin product, its kind chosen by keys, on the page
    // of its additional text, where the procedure is chosen: its editor, or null.
    MInvoiceDlg* marginEditorOnTextPage();
    // A margin invoice of the margin product, its procedure chosen, saved by keys;
    // its id, 0 when none was saved.
    int savedMarginInvoice();
    // Document `id` chosen on the sales list and `action` run on it: its editor, or null.
    MInvoiceDlg* openFromList(int id, void (MInvoiceDbView::*action)());
    // From the kind the combo shows, Down or Up on the focused combo to the margin kind
    // ("Faktura korygująca VAT marża" in a correction) and on to `target`.
    bool walkKindAcrossMargin(MInvoiceDlg* editor, const QString& target);
    // Enter saves and closes the editor; the new document's id, 0 when none was saved.
    int saveByEnter();
    QString jpkFa(int id);

    std::unique_ptr<MAppWnd> m_window;
    QTemporaryDir m_files;
    int m_seller = 0;
    int m_buyer = 0;
    int m_product = 0;       // net price
    int m_marginProduct = 0; // gross price, as a margin invoice takes it
};

namespace {

const QString marginKind = QStringLiteral("Faktura VAT marża");
const QString marginCorrectionKind = QStringLiteral("Faktura korygująca VAT marża");

// How the document whose kind is walked across the margin kind comes to the editor.
enum Opened {
    NewDocument,
    MarginEdited,           // a saved margin invoice opened for editing
    MarginCopied,           // a copy of a saved margin invoice
    MarginCorrected,        // a new correction of a saved margin invoice
    MarginCorrectionEdited, // a saved correction of a margin invoice opened for editing
};

int lastDocument()
{
    return MTestDatabase::value(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM invoice")).toInt();
}

// One step of Down or Up on the focused widget towards `index` of `combo`.
bool stepTo(QComboBox* combo, int index)
{
    for (int i = 0; i < combo->count() && combo->currentIndex() != index; ++i) {
        if (!pressKey(combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up))
            return false;
    }
    return combo->currentIndex() == index;
}

} // namespace

void TestInvoiceDlgMargin::initTestCase()
{
    QVERIFY(m_files.isValid());
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    m_seller = int(MTestDatabase::insert(QStringLiteral("seller"),
                                         {{"firm", "Komis Strzałka"},
                                          {"nip", "526-025-02-74"},
                                          {"regon", "123456785"},
                                          {"address", "ul. Prosta 12"},
                                          {"city", "Warszawa"},
                                          {"zipcode", "00-850"},
                                          {"id_province", 7},
                                          {"province2", "warszawski"},
                                          {"province3", "Warszawa"},
                                          {"street", "Prosta"},
                                          {"address_number1", "12"},
                                          {"city_post", "Warszawa"},
                                          {"financial_office_code", "1403"},
                                          {"id_invoice_index_format", 1},
                                          {"invoice_index_format_text", "[nr]/[mm]/[rrrr]"}}));
    m_buyer = int(MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Antykwariat Pod Lipą"},
                                                                  {"nip", "779-00-28-152"},
                                                                  {"address", "ul. Lipowa 3"},
                                                                  {"zipcode", "60-001"},
                                                                  {"city", "Poznań"}}));
    m_product = MTestProducts::addAt23(QStringLiteral("Komoda"), 100.0);
    m_marginProduct = int(MTestDatabase::insert(QStringLiteral("product"), {{"name", "Komoda używana"},
                                                                            {"netto_price", 100.0},
                                                                            {"brutto_price", 123.0},
                                                                            {"vat", 23},
                                                                            {"vat_text", "23%"},
                                                                            {"count_from_netto", 0}}));
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    showMainWindow(m_window.get());
}

void TestInvoiceDlgMargin::init()
{
    // Net prices summed at the end: what the margin kind overrides.
    setOptions({QStringLiteral("DEFAULT_PRICE_BASE=0"), QStringLiteral("DEFAULT_SUMMARY_COUNT=1")});
}

void TestInvoiceDlgMargin::cleanup()
{
    closeEditorAndLists(m_window.get());
}

bool TestInvoiceDlgMargin::takeRecords(MInvoiceDlg* editor, int product)
{
    return dropFromLists(m_window.get(), {{editor->m_sellerTable, 2, m_seller},
                                          {editor->m_buyerTable, 3, m_buyer},
                                          {editor->m_productList, 4, product}})
        && editor->m_productIds.size() == 1 && switchToWindow(editor);
}

MInvoiceDlg* TestInvoiceDlgMargin::marginEditorOnTextPage()
{
    MInvoiceDlg* editor = openNewEditor(m_window.get());
    if (!editor || !takeRecords(editor, m_marginProduct)) {
        qWarning("no new editor holding the margin product");
        return nullptr;
    }
    if (!walkKindAcrossMargin(editor, marginKind)) {
        qWarning("the margin kind was not chosen by keys");
        return nullptr;
    }
    if (!showPageByKeys(editor->m_tabMain, 4) || !showPageByKeys(editor->m_textTabs, 1)) {
        qWarning("the additional text's page was not reached by keys");
        return nullptr;
    }
    return editor;
}

int TestInvoiceDlgMargin::savedMarginInvoice()
{
    MInvoiceDlg* editor = marginEditorOnTextPage();
    if (!editor || !tabTo(editor->m_profitProcedure) || !pressKey(Qt::Key_Down))
        return 0;
    return saveByEnter();
}

MInvoiceDlg* TestInvoiceDlgMargin::openFromList(int id, void (MInvoiceDbView::*action)())
{
    auto* sales = qobject_cast<MInvoiceDbView*>(openListTab(m_window.get(), 7));
    if (!sales)
        return nullptr;
    sales->reloadView(7, id);
    if (sales->currentId() != id)
        return nullptr;
    (sales->*action)();
    auto* editor = m_window->findChild<MInvoiceDlg*>();
    return editor && switchToWindow(editor) ? editor : nullptr;
}

bool TestInvoiceDlgMargin::walkKindAcrossMargin(MInvoiceDlg* editor, const QString& target)
{
    QComboBox* kinds = editor->m_docKindCombo;
    const QString margin = editor->isCorrection() ? marginCorrectionKind : marginKind;
    if (!showPageByKeys(editor->m_tabMain, 3) || !tabTo(kinds) || !stepTo(kinds, kinds->findText(margin)))
        return false;
    // On the way the margin kind has taken over, as it does when it is chosen.
    if (!editor->m_hideVat->isChecked() || !editor->m_priceBrutto->isChecked()) {
        qWarning("the margin kind did not take over");
        return false;
    }
    if (stepTo(kinds, kinds->findText(target)))
        return true;
    qWarning("%s stops at %s", qPrintable(target), qPrintable(kinds->currentText()));
    return false;
}

int TestInvoiceDlgMargin::saveByEnter()
{
    const int before = lastDocument();
    pressKey(Qt::Key_Return);
    // A refusal is told at once, and the editor stays.
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    if (!shown.isEmpty()) {
        qWarning("not saved: %s", qPrintable(shown.first().text));
        return 0;
    }
    if (!QTest::qWaitFor([this] { return !m_window->findChild<MInvoiceDlg*>(); }, unreachableMilliseconds))
        return 0;
    const int id = lastDocument();
    return id > before ? id : 0;
}

QString TestInvoiceDlgMargin::jpkFa(int id)
{
    MJpkFaRequest request;
    request.ids = {id};
    request.currencySymbol = QStringLiteral("PLN");
    request.dateFrom = QDate::currentDate().addDays(-40);
    request.dateTo = QDate::currentDate().addDays(40);
    request.officeCode = QStringLiteral("1403");
    request.idSeller = m_seller;
    const QString fileName = m_files.filePath(QStringLiteral("jpk_fa_%1.xml").arg(id));
    const MJpkFaWriter::Result result = MJpkFaWriter::write(fileName, request);
    if (result.outcome != MJpkFaWriter::Outcome::Written) {
        qWarning("JPK_FA not written: %s", qPrintable(result.message));
        return QString();
    }
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestInvoiceDlgMargin::passingTheMarginKindLeavesTheNewDocumentsValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("opened");
    // Option DEFAULT_PRICE_BASE: gross where the document's lines are the margin
    // product's gross ones, which a net document refuses to save.
    QTest::addColumn<bool>("grossBase");

    QTest::newRow("Faktura VAT") << 0 << int(NewDocument) << false;
    QTest::newRow("Faktura proforma") << 1 << int(NewDocument) << false;
    QTest::newRow("Faktura VAT MP") << 3 << int(NewDocument) << false;
    QTest::newRow("odwrotne obciążenie") << 15 << int(NewDocument) << false;
    QTest::newRow("zaliczkowa") << 19 << int(NewDocument) << false;
    QTest::newRow("końcowa") << 23 << int(NewDocument) << false;
    QTest::newRow("Faktura VAT, zapisana marża otwarta") << 0 << int(MarginEdited) << true;
    QTest::newRow("Faktura VAT MP, kopia zapisanej marży") << 3 << int(MarginCopied) << true;
    QTest::newRow("korygująca VAT, korekta zapisanej marży") << 2 << int(MarginCorrected) << true;
    QTest::newRow("korygująca VAT, zapisana korekta marży otwarta") << 2 << int(MarginCorrectionEdited) << true;
}

// A new document: VAT shown, the price base and the summary the options say. A
// margin document from the list holds the margin kind's values, and what it held
// before that kind is not known: it gets the new document's values too.
void TestInvoiceDlgMargin::passingTheMarginKindLeavesTheNewDocumentsValues()
{
    QFETCH(int, kind);
    QFETCH(int, opened);
    QFETCH(bool, grossBase);
    if (grossBase)
        setOptions({QStringLiteral("DEFAULT_PRICE_BASE=1")});
    const QString target =
        MTestDatabase::value(QStringLiteral("SELECT basic_form FROM invoice_kind WHERE id = %1").arg(kind)).toString();
    const QString valuesSql = QStringLiteral("SELECT invoice_kind, hide_vat, count_from_netto, summary_count "
                                             "FROM invoice WHERE id = %1");

    MInvoiceDlg* editor = nullptr;
    int edited = 0; // the saved document the editor saves over
    if (opened == NewDocument) {
        editor = openNewEditor(m_window.get());
        QVERIFY(editor);
        QVERIFY(takeRecords(editor, m_product));
    } else {
        const int margin = savedMarginInvoice();
        QVERIFY(margin > 0);
        QCOMPARE(MTestDatabase::rows(valuesSql.arg(margin)), QStringList{QStringLiteral("27|1|0|0")});
        if (opened == MarginEdited) {
            edited = margin;
        } else if (opened == MarginCorrectionEdited) {
            QVERIFY(openFromList(margin, &MInvoiceDbView::doDocCorrect));
            edited = saveByEnter();
            QVERIFY(edited > 0);
            QCOMPARE(MTestDatabase::rows(valuesSql.arg(edited)), QStringList{QStringLiteral("28|1|0|0")});
        }
        editor = edited > 0 ? openFromList(edited, &MInvoiceDbView::doDocEdit)
                            : openFromList(margin, opened == MarginCopied ? &MInvoiceDbView::doDocCopy
                                                                          : &MInvoiceDbView::doDocCorrect);
        QVERIFY(editor);
    }
    QVERIFY(walkKindAcrossMargin(editor, target));
    const int saved = saveByEnter();
    // Saved over the document edited, else as a new one.
    QCOMPARE(saved > 0, edited == 0);
    QVERIFY(!m_window->findChild<MInvoiceDlg*>());
    const int id = edited > 0 ? edited : saved;
    QCOMPARE(MTestDatabase::rows(valuesSql.arg(id)),
             QStringList{QStringLiteral("%1|0|%2|1").arg(kind).arg(grossBase ? 0 : 1)});
}

// A saved VAT invoice that hides its VAT, in net prices summed at the end, while
// the options say gross and row by row: opened, it keeps its own values.
void TestInvoiceDlgMargin::passingTheMarginKindLeavesTheOpenedDocumentsValues()
{
    MInvoiceDlg* editor = openNewEditor(m_window.get());
    QVERIFY(editor);
    QVERIFY(takeRecords(editor, m_product));
    editor->m_hideVat->setChecked(true);
    const int saved = saveByEnter();
    QVERIFY(saved > 0);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT hide_vat, count_from_netto, summary_count FROM invoice "
                                                "WHERE id = %1")
                                     .arg(saved)),
             QStringList{QStringLiteral("1|1|1")});
    setOptions({QStringLiteral("DEFAULT_PRICE_BASE=1"), QStringLiteral("DEFAULT_SUMMARY_COUNT=0")});

    auto* sales = qobject_cast<MInvoiceDbView*>(openListTab(m_window.get(), 7));
    QVERIFY(sales);
    sales->reloadView(7, saved);
    QCOMPARE(sales->currentId(), saved);
    sales->doDocEdit();
    editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(editor);
    QVERIFY(switchToWindow(editor));
    QVERIFY(walkKindAcrossMargin(editor, QStringLiteral("Faktura VAT")));
    const int before = lastDocument();
    QCOMPARE(saveByEnter(), 0);
    QVERIFY(!m_window->findChild<MInvoiceDlg*>());
    QCOMPARE(lastDocument(), before);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, hide_vat, count_from_netto, summary_count "
                                                "FROM invoice WHERE id = %1")
                                     .arg(saved)),
             QStringList{QStringLiteral("0|1|1|1")});
}

void TestInvoiceDlgMargin::procedureChosenLastIsTheOneFiled_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<bool>("travel"); // P_106E_2, else P_106E_3

    QTest::newRow("biura podróży") << QList<int>{Qt::Key_Down} << QStringLiteral("Procedura marży dla biur podróży.")
                                   << true;
    QTest::newRow("towary używane, biura podróży minięte")
        << QList<int>{Qt::Key_Down, Qt::Key_Down} << QStringLiteral("Procedura marży - towary używane.") << false;
    QTest::newRow("dzieła sztuki, w dół i z powrotem")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
        << QStringLiteral("Procedura marży - dzieła sztuki.") << false;
}

void TestInvoiceDlgMargin::procedureChosenLastIsTheOneFiled()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, procedure);
    QFETCH(bool, travel);

    MInvoiceDlg* editor = marginEditorOnTextPage();
    QVERIFY(editor);
    const QString own = QStringLiteral("Towar odebrany osobiście. ");
    QVERIFY(tabTo(editor->m_endText2));
    QVERIFY(typeText(own));
    QVERIFY(tabTo(editor->m_profitProcedure));
    for (int key : keys)
        QVERIFY(pressKey(Qt::Key(key)));
    QCOMPARE(editor->m_endText2->toPlainText(), own + procedure);

    const int id = saveByEnter();
    QVERIFY(id > 0);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT t.content FROM invoice i JOIN invoice_end_text t "
                                                 "ON t.id = i.id_end_text2 WHERE i.id = %1")
                                      .arg(id))
                 .toString(),
             own + procedure);

    const QString pdf = m_files.filePath(QStringLiteral("marza_%1.pdf").arg(id));
    QVERIFY(MTestDocumentPdf::print(id, pdf));
    const QString printed = MTestPdf::drawnText(pdf);
    QVERIFY2(printed.contains(procedure), qPrintable(printed));
    QCOMPARE(printed.count(QStringLiteral("Procedura marży")), 1);

    const QString xml = jpkFa(id);
    QVERIFY(!xml.isEmpty());
    QVERIFY2(xml.contains(QStringLiteral("<P_106E_2>%1</P_106E_2>").arg(travel ? "true" : "false")), qPrintable(xml));
    QVERIFY2(xml.contains(QStringLiteral("<P_106E_3>%1</P_106E_3>").arg(travel ? "false" : "true")), qPrintable(xml));
}

// Typed by hand, two procedures cannot both apply: the save says so and stores nothing.
void TestInvoiceDlgMargin::textNamingTwoProceduresIsRefused()
{
    MInvoiceDlg* editor = marginEditorOnTextPage();
    QVERIFY(editor);
    QVERIFY(tabTo(editor->m_endText2));
    QVERIFY(typeText(QStringLiteral("Procedura marży dla biur podróży. Procedura marży – towary używane.")));

    const int before = lastDocument();
    QVERIFY(tabTo(editor->m_profitProcedure));
    QVERIFY(pressKey(Qt::Key_Return));
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.contains(QStringLiteral("więcej niż jedną procedurę marży")),
             qPrintable(shown.first().text));
    QCOMPARE(m_window->findChild<MInvoiceDlg*>(), editor);
    QCOMPARE(lastDocument(), before);
}

void TestInvoiceDlgMargin::arrowChecksThePriceBaseAfterTheMarginKind_data()
{
    QTest::addColumn<bool>("walk");   // the kind combo walked across the margin kind
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("netto");  // checked by Left

    QTest::newRow("marża minięta, Faktura VAT") << true << QStringLiteral("Faktura VAT") << true;
    QTest::newRow("Faktura VAT, rodzaj nie zmieniany") << false << QStringLiteral("Faktura VAT") << true;
    // There "netto" is locked.
    QTest::newRow("marża") << true << marginKind << false;
}

// Gross prices by default: Tab enters the price base at "brutto", the button
// checked, and Left goes to "netto" and checks it, Right back to "brutto".
void TestInvoiceDlgMargin::arrowChecksThePriceBaseAfterTheMarginKind()
{
    QFETCH(bool, walk);
    QFETCH(QString, kind);
    QFETCH(bool, netto);

    setOptions({QStringLiteral("DEFAULT_PRICE_BASE=1")});
    MInvoiceDlg* editor = openNewEditor(m_window.get());
    QVERIFY(editor);
    if (walk)
        QVERIFY(walkKindAcrossMargin(editor, kind));
    QCOMPARE(editor->m_docKindCombo->currentText(), kind);
    QVERIFY(editor->m_priceBrutto->isChecked());
    QVERIFY(showPageByKeys(editor->m_tabMain, 2));
    QVERIFY(showPageByKeys(editor->m_productTabs, 0));
    for (int i = 0; i < 40 && QApplication::focusWidget() != editor->m_priceNetto
                    && QApplication::focusWidget() != editor->m_priceBrutto;
         ++i)
        QVERIFY(pressKey(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), editor->m_priceBrutto);

    QVERIFY(pressKey(Qt::Key_Left));
    QCOMPARE(editor->m_priceNetto->isChecked(), netto);
    QCOMPARE(QApplication::focusWidget(), netto ? static_cast<QWidget*>(editor->m_priceNetto) : editor->m_priceBrutto);
    if (!netto)
        return;
    QVERIFY(pressKey(Qt::Key_Right));
    QVERIFY(editor->m_priceBrutto->isChecked());
    QCOMPARE(QApplication::focusWidget(), editor->m_priceBrutto);
}

INVOICE_TEST_MAIN(TestInvoiceDlgMargin)
#include "tst_invoicedlgmargin.moc"
