/*
 * Checks a party's address on its way from the seller dialog to the printed document. A seller is
 * typed key by key into the dialog opened by the window's newRecord, and its stored row is read
 * back. The sellers' list, the editor's seller preview and the text of a PDF printed from the
 * saved invoice must then all show the same address. A second test saves an invoice whose seller
 * or buyer has no address and checks the question asked and where No leaves the editor.
 * initTestCase builds the fixtures once, the temporary directory holds the PDFs, and cleanup
 * closes the editor and lists after each row.
 */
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
#include "editor/MInvoiceDlg.h"
#include "parties/MSellerDlg.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The parties' addresses from the seller dialog to the printed document: a
// seller typed as street and numbers, as the dialog's starred fields ask, and a
// party with no address at all.
class TestInvoiceDlgAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void streetAndNumbersArePrintedAsTheAddress_data();
    void streetAndNumbersArePrintedAsTheAddress();
    void partyWithoutAddressIsAskedAbout_data();
    void partyWithoutAddressIsAskedAbout();

private:
    // "Nowy" › "Sprzedawca" filled by keys, each field reached by Ctrl+Tab and Tab, and
    // stored by Enter; the new seller's id, 0 when none was stored.
    int sellerByKeys(const QList<QPair<QString, QString>>& fields);
    // An editor with the seller, buyer and product of these ids in its copies.
    MInvoiceDlg* editorWith(int seller, int buyer);

    std::unique_ptr<MAppWnd> m_window;
    // Temporary directory for the printed PDFs, kept for the whole run.
    QTemporaryDir m_files;
    // Ids of the records that initTestCase inserts, used by every row.
    int m_buyer = 0;
    int m_buyerWithout = 0;
    int m_sellerWithout = 0;
    int m_product = 0;
};

namespace {

int lastId(const QString& table)
{
    // COALESCE makes an empty table give 0, so before/after comparisons also work for the first
    // row.
    return MTestDatabase::value(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + table).toInt();
}

// The value beside `label` in a label/value preview of the editor.
QString previewValue(const QTableView* table, const QString& label)
{
    const QAbstractItemModel* model = table->model();
    // Scans column 0 for the label and returns column 1 of that row; a null model yields no rows.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == label)
            return model->index(row, 1).data().toString();
    }
    // A missing label gives text that names it, so a failed comparison shows which row was absent.
    return QStringLiteral("<no row %1>").arg(label);
}

} // namespace

void TestInvoiceDlgAddress::initTestCase()
{
    // The PDFs are written there, so the run stops if the directory could not be made.
    QVERIFY(m_files.isValid());
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    // A buyer with street, zip code and city.
    m_buyer = int(MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Kawiarnia Pod Zegarem"},
                                                                  {"address", "ul. Piotrkowska 100"},
                                                                  {"zipcode", "90-004"},
                                                                  {"city", "Łódź"}}));
    // A buyer with a firm name only, used for the address question.
    m_buyerWithout = int(MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Jan Bezadresowy"}}));
    // A seller with a NIP and a numbering format but no address fields.
    m_sellerWithout = int(MTestDatabase::insert(QStringLiteral("seller"),
                                                {{"firm", "Piekarnia Bez Adresu"},
                                                 {"nip", "526-025-02-74"},
                                                 {"id_invoice_index_format", 1},
                                                 {"invoice_index_format_text", "[nr]/[mm]/[rrrr]"}}));
    // The product that every editor is given, added by addAt23 with the value 10.0.
    m_product = MTestProducts::addAt23(QStringLiteral("Chleb"), 10.0);
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    showMainWindow(m_window.get());
}

void TestInvoiceDlgAddress::cleanup()
{
    closeEditorAndLists(m_window.get());
}

int TestInvoiceDlgAddress::sellerByKeys(const QList<QPair<QString, QString>>& fields)
{
    // The highest seller id before typing, used to tell a new row from none.
    const int before = lastId(QStringLiteral("seller"));
    m_window->newRecord(3, 0);
    MSellerDlg* dialog = nullptr;
    // Keeps the last visible MSellerDlg among the window's children.
    for (MSellerDlg* candidate : m_window->findChildren<MSellerDlg*>()) {
        if (candidate->isVisible())
            dialog = candidate;
    }
    auto* pages = dialog ? dialog->findChild<QTabWidget*>(QStringLiteral("pages")) : nullptr;
    if (!pages || !switchToWindow(dialog)) {
        qWarning("\"Nowy\" › \"Sprzedawca\" showed no seller dialog");
        return 0;
    }
    for (const auto& field : fields) {
        auto* widget = dialog->findChild<QWidget*>(field.first);
        if (!widget) {
            qWarning("no field %s", qPrintable(field.first));
            return 0;
        }
        // Ctrl+Tab moves to the next page until the field shows, at most once per page, so a field
        // on no page still ends the loop.
        for (int i = 0; i < pages->count() && !widget->isVisible(); ++i)
            pressKey(Qt::Key_Tab, Qt::ControlModifier);
        // The whole entry fails when Tab does not reach the field.
        if (!tabTo(widget)) {
            qWarning("Tab does not reach %s", qPrintable(field.first));
            return 0;
        }
        // The numbering period is a list: Down chooses its first period.
        if (field.second.isEmpty())
            pressKey(Qt::Key_Down);
        else
            typeText(field.second);
    }
    // Enter stores the seller, and the dialog must then hide within the wait limit.
    pressKey(Qt::Key_Return);
    if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, unreachableMilliseconds))
        return 0;
    // Deleted so that hidden dialogs do not pile up among the window's children.
    delete dialog;
    if (!switchToWindow(m_window.get()))
        return 0;
    const int id = lastId(QStringLiteral("seller"));
    // For example, with before 3 and a new row 4 this returns 4; when no new row appears it
    // returns 0.
    return id > before ? id : 0;
}

MInvoiceDlg* TestInvoiceDlgAddress::editorWith(int seller, int buyer)
{
    // Each triple names the editor's target, the list view kind to drag from and the record id:
    // sellers 2, buyers 3, products 4.
    MInvoiceDlg* editor = openNewEditor(m_window.get());
    if (!editor
        || !dropFromLists(m_window.get(), {{editor->m_sellerTable, 2, seller},
                                           {editor->m_buyerTable, 3, buyer},
                                           {editor->m_productList, 4, m_product}}))
        return nullptr;
    // Null unless both party ids were taken in and the editor could be made the active window.
    return editor->m_idSeller > 0 && editor->m_idBuyer > 0 && switchToWindow(editor) ? editor : nullptr;
}

void TestInvoiceDlgAddress::streetAndNumbersArePrintedAsTheAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("flat");
    QTest::addColumn<QString>("printed");

    // Columns: typed full address, street, house number, flat number and the expected address
    // text; an empty value is left untyped.
    QTest::newRow("ulica, dom i lokal") << "" << "Kwiatowa" << "5" << "2" << "ul. Kwiatowa 5/2";
    QTest::newRow("ulica i dom") << "" << "Tuwima" << "12a" << "" << "ul. Tuwima 12a";
    QTest::newRow("aleja ze skrótem") << "" << "al. Róż" << "3" << "" << "al. Róż 3";
    QTest::newRow("plac pełnym słowem") << "" << "Plac Wolności" << "7" << "1" << "Plac Wolności 7/1";
    QTest::newRow("ulica ze skrótem bez spacji") << "" << "ul.Zgierska" << "40" << "" << "ul.Zgierska 40";
    // A typed full address wins over street and numbers.
    QTest::newRow("adres wpisany ma pierwszeństwo") << "Rynek 1" << "Kwiatowa" << "5" << "" << "Rynek 1";
}

void TestInvoiceDlgAddress::streetAndNumbersArePrintedAsTheAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, street);
    QFETCH(QString, house);
    QFETCH(QString, flat);
    QFETCH(QString, printed);

    QList<QPair<QString, QString>> fields{{"firm", "Piekarnia Złoty Kłos"},
                                          {"nip", "526-025-02-74"},
                                          {"address", address},
                                          {"street", street},
                                          {"address_number1", house},
                                          {"address_number2", flat},
                                          {"city", "Łódź"},
                                          {"zipcode", "90-001"},
                                          {"id_invoice_index_format", ""}};
    // Walks backwards so that removing an entry skips none. The numbering period stays although it
    // is empty, since its empty value means Down.
    for (int i = fields.size() - 1; i >= 0; --i) {
        if (fields.at(i).second.isEmpty() && fields.at(i).first != QLatin1String("id_invoice_index_format"))
            fields.removeAt(i);
    }
    const int seller = sellerByKeys(fields);
    QVERIFY(seller > 0);
    // The row keeps the parts as typed, joined with '|'; for example, 'Tuwima|12a||' for the
    // second row.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT street || '|' || address_number1 || '|' || address_number2 "
                                                 "|| '|' || address FROM seller WHERE id = %1")
                                      .arg(seller))
                 .toString(),
             QStringList({street, house, flat, address}).join(QLatin1Char('|')));

    // The sellers' list shows it under "Adres".
    MRecordDbView* sellers = openListTab(m_window.get(), 2);
    QVERIFY(sellers);
    const int row = listIds(sellers->tableView()).indexOf(seller);
    QVERIFY(row >= 0);
    // Column 6 of the sellers' list holds the address.
    QCOMPARE(sellers->tableView()->model()->index(row, 6).data().toString(), printed);

    // So does the editor's seller page, and the printed document.
    MInvoiceDlg* editor = editorWith(seller, m_buyer);
    QVERIFY(editor);
    QCOMPARE(previewValue(editor->m_sellerTable, QStringLiteral("Adres")), printed);
    const int before = lastId(QStringLiteral("invoice"));
    // Saving must close the editor without any box and must add an invoice.
    editor->clickOk(true);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<MInvoiceDlg*>(), unreachableMilliseconds);
    QCOMPARE(MMessageBox::takeShown().size(), 0);
    const int document = lastId(QStringLiteral("invoice"));
    QVERIFY(document > before);

    const QString pdf = m_files.filePath(QStringLiteral("adres_%1.pdf").arg(document));
    QVERIFY(MTestDocumentPdf::print(document, pdf));
    const QString text = MTestPdf::drawnText(pdf);
    // The printed text must read firm, address, zip code and city in that order, separated by
    // single spaces.
    QVERIFY2(text.contains(QStringLiteral("Piekarnia Złoty Kłos ") + printed + QStringLiteral(" 90-001 Łódź")),
             qPrintable(text));
}

void TestInvoiceDlgAddress::partyWithoutAddressIsAskedAbout_data()
{
    QTest::addColumn<bool>("seller"); // else the buyer has none
    QTest::addColumn<bool>("yes");

    QTest::newRow("sprzedawca, Nie (domyślnie)") << true << false;
    QTest::newRow("sprzedawca, Tak") << true << true;
    QTest::newRow("nabywca, Nie (domyślnie)") << false << false;
    QTest::newRow("nabywca, Tak") << false << true;
}

void TestInvoiceDlgAddress::partyWithoutAddressIsAskedAbout()
{
    QFETCH(bool, seller);
    QFETCH(bool, yes);

    // A seller typed with its address, so that only the party of the row has none.
    static int fullSeller = 0;
    if (fullSeller == 0)
        fullSeller = sellerByKeys({{"firm", "Młyn Pełny Adres"},
                                   {"street", "Młyńska"},
                                   {"address_number1", "1"},
                                   {"city", "Łódź"},
                                   {"zipcode", "90-002"},
                                   {"id_invoice_index_format", ""}});
    QVERIFY(fullSeller > 0);
    // The party of the row lacks an address, while the other party has one.
    MInvoiceDlg* editor = editorWith(seller ? m_sellerWithout : fullSeller, seller ? m_buyer : m_buyerWithout);
    QVERIFY(editor);
    const int before = lastId(QStringLiteral("invoice"));
    if (yes)
        MMessageBox::setNextAnswer(QMessageBox::Yes);
    // Enter is pressed on the page at index 3 of the main tabs.
    QVERIFY(showPageByKeys(editor->m_tabMain, 3));
    pressKey(Qt::Key_Return);

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Exactly one box is shown: a question naming the party without an address.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Question);
    QCOMPARE(shown.first().text, seller ? QStringLiteral("Sprzedawca nie ma adresu, więc dokument zostanie "
                                                         "wydrukowany bez niego. Zapisać mimo to?")
                                        : QStringLiteral("Nabywca nie ma adresu, więc dokument zostanie wydrukowany "
                                                         "bez niego. Zapisać mimo to?"));
    if (yes) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<MInvoiceDlg*>(), unreachableMilliseconds);
        QVERIFY(lastId(QStringLiteral("invoice")) > before);
        return;
    }
    // "Nie" leaves the document open on the party that has no address.
    QCOMPARE(m_window->findChild<MInvoiceDlg*>(), editor);
    QCOMPARE(lastId(QStringLiteral("invoice")), before);
    // No leaves the editor on that party's page, index 0 for the seller and 1 for the buyer, with
    // that party's table focused.
    QCOMPARE(editor->m_tabMain->currentIndex(), seller ? 0 : 1);
    QCOMPARE(QApplication::focusWidget(), seller ? editor->m_sellerTable : editor->m_buyerTable);
}

INVOICE_TEST_MAIN(TestInvoiceDlgAddress)
#include "tst_invoicedlgaddress.moc"
