#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEditor.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "MTestLayout.h"
#include "MTestProducts.h"
#include "MTestRecordList.h"
#include "catalog/MProductDlg.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MNewDlg.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MHelpButton.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTabWidget>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>

#include <memory>

// The invoice editor driven by keys alone, as a bookkeeper at the keyboard drives it:
// every key goes to the widget that has the focus, reached by Tab from where the
// window opened, and the windows are switched as a window manager switches them.
class TestInvoiceDlgKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void vatInvoiceMadeAndSavedByKeys();
    void lineOpensByKeyWithoutSaving_data();
    void lineOpensByKeyWithoutSaving();
    void eachBuyerTableTakesItsOwnBuyer_data();
    void eachBuyerTableTakesItsOwnBuyer();
    void textBoxTypesInsertItsToolBarTakesIt_data();
    void textBoxTypesInsertItsToolBarTakesIt();
    void enterOnTheFocusedHelpSavesNoCorrection();
    void ctrlTabTurnsMainPagesFromInnerPages_data();
    void ctrlTabTurnsMainPagesFromInnerPages();

private:
    // Opens "Nowy..." from the menu "Plik" and chooses "Faktura" twice, all by keys.
    MInvoiceDlg* newInvoiceByKeys();
    // From a table of the editor: "Pokaż bazę" (F3), then, in the main window, the
    // first `rows` rows of the list by Down and Shift+Down, then back in the editor
    // "Dodaj" (Insert).
    void takeFromListByKeys(MInvoiceDlg* editor, QTableView* table, const char* addKey, int rows);
    // A VAT invoice of the seller, the first buyer and the first product, saved by the
    // editor; its id, 0 when it was not saved.
    int savedInvoice();
    static bool enabled(MInvoiceDlg* editor, const char* key) { return editor->m_actions.value(key)->isEnabled(); }

    std::unique_ptr<MAppWnd> m_window;
    int m_seller = 0;
    int m_buyer = 0;
    QList<int> m_products;
};

namespace {

const QString closingText = QStringLiteral("Dziękujemy za zakupy.");

int documentCount()
{
    return MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice")).toInt();
}

} // namespace

void TestInvoiceDlgKeys::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    m_seller = int(MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Biuro Rachunkowe Klawisz"},
                                                                   {"nip", "526-025-02-74"},
                                                                   {"city", "Lublin"},
                                                                   {"id_invoice_index_format", 1},
                                                                   {"invoice_index_format_text", "[nr]/[mm]/[rrrr]"}}));
    for (const char* firm : {"Hurtownia Tab", "Sklep Enter"}) {
        const int id = int(MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", firm}, {"city", "Lublin"}}));
        m_buyer = m_buyer > 0 ? m_buyer : id;
    }
    for (const auto& product : QList<QPair<const char*, double>>{{"Papier", 100.0}, {"Toner", 19.99}})
        m_products << MTestProducts::addAt23(QString::fromUtf8(product.first), product.second);
    MTestDatabase::insert(QStringLiteral("end_text"), {{"content", closingText}});
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    showMainWindow(m_window.get());
}

// A step that failed leaves no editor and no list behind for the next test.
void TestInvoiceDlgKeys::cleanup()
{
    closeEditorAndLists(m_window.get());
}

MInvoiceDlg* TestInvoiceDlgKeys::newInvoiceByKeys()
{
    const QString failure = actOnModal(
        QStringLiteral("Nowy..."),
        [] {
            if (pressKey(Qt::Key_P, Qt::AltModifier)
                && QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, unreachableMilliseconds))
                pressKey(Qt::Key_Return);
        },
        [](QWidget* modal) -> QString {
            auto* chooser = qobject_cast<MNewDlg*>(modal);
            if (!chooser)
                return QStringLiteral("Enter on \"Nowy\" opened %1").arg(modal->metaObject()->className());
            auto* list = chooser->findChild<QListView*>();
            // The first choice is the group of invoices, then the plain invoice within it.
            for (int step = 0; step < 2; ++step) {
                if (QApplication::focusWidget() != list || list->currentIndex().data().toString() != QLatin1String("Faktura"))
                    return QStringLiteral("the chooser's focus is not on \"Faktura\" at step %1").arg(step);
                pressKey(Qt::Key_Return);
            }
            return QString();
        });
    if (!failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return nullptr;
    }
    auto* editor = m_window->findChild<MInvoiceDlg*>();
    return editor && switchToWindow(editor) ? editor : nullptr;
}

void TestInvoiceDlgKeys::takeFromListByKeys(MInvoiceDlg* editor, QTableView* table, const char* addKey, int rows)
{
    QVERIFY(tabTo(table));
    QVERIFY(pressKey(Qt::Key_F3));
    auto* view = qobject_cast<MRecordDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(view);

    // In the main window the list shown has the focus at once.
    QVERIFY(switchToWindow(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), view->tableView());
    QVERIFY(pressKey(Qt::Key_Down));
    for (int row = 1; row < rows; ++row)
        QVERIFY(pressKey(Qt::Key_Down, Qt::ShiftModifier));
    QCOMPARE(MInvoiceDlg::selectedIds(view->tableView()).size(), rows);

    // Back in the editor, the table keeps the focus; "Dodaj" follows the list a moment later.
    QVERIFY(switchToWindow(editor));
    QCOMPARE(QApplication::focusWidget(), table);
    QTRY_VERIFY_WITH_TIMEOUT(enabled(editor, addKey), unreachableMilliseconds);
    QVERIFY(pressKey(Qt::Key_Insert));
}

void TestInvoiceDlgKeys::vatInvoiceMadeAndSavedByKeys()
{
    MInvoiceDlg* editor = newInvoiceByKeys();
    QVERIFY(editor);
    QCOMPARE(editor->docKind(), 0);
    QCOMPARE(editor->m_tabMain->currentIndex(), 0);

    takeFromListByKeys(editor, editor->m_sellerTable, "SELLER_ADD", 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(editor->m_idSellerBase, m_seller);

    // Ctrl+Tab turns the editor's page from within the seller's table.
    QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(editor->m_tabMain->currentIndex(), 1);
    takeFromListByKeys(editor, editor->m_buyerTable, "BUYER_ADD", 1);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(editor->m_idBuyer > 0);

    QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(editor->m_tabMain->currentIndex(), 2);
    takeFromListByKeys(editor, editor->m_productList, "PRODUCT_ADD", 2);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(editor->m_productIds.size(), 2);

    // Enter from the terms page saves the document.
    QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(editor->m_tabMain->currentIndex(), 3);
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<MInvoiceDlg*>(), unreachableMilliseconds);
    QCOMPARE(takeShownTexts(), QString());

    // 100.00 net at 23 % is 123.00 gross; 19.99 net is 24.5877, 24.59 gross.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT i.invoice_kind, s.firm, b.firm, printf('%.2f', i.global_netto), "
                                                "printf('%.2f', i.global_brutto) FROM invoice i "
                                                "JOIN invoice_seller s ON s.id = i.id_seller "
                                                "JOIN invoice_buyer b ON b.id = i.id_buyer")),
             QStringList{QStringLiteral("0|Biuro Rachunkowe Klawisz|Hurtownia Tab|119.99|147.59")});
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT p.name, printf('%.2f', pm.amount) FROM invoice_product_misc pm "
                                                "JOIN invoice_product p ON p.id = pm.id_product ORDER BY p.name")),
             (QStringList{QStringLiteral("Papier|1.00"), QStringLiteral("Toner|1.00")}));
}

void TestInvoiceDlgKeys::lineOpensByKeyWithoutSaving_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("F2") << int(Qt::Key_F2);
}

void TestInvoiceDlgKeys::lineOpensByKeyWithoutSaving()
{
    QFETCH(int, key);

    const int documents = documentCount();
    MInvoiceDlg* editor = openNewEditor(m_window.get());
    QVERIFY(editor);
    MRecordDbView* products = openListTab(m_window.get(), 4);
    QVERIFY(products);
    emit editor->m_productList->dropIndexes(products->tableView(), {m_products.first()});
    QCOMPARE(editor->m_productIds.size(), 1);

    QVERIFY(switchToWindow(editor));
    QVERIFY(showPageByKeys(editor->m_tabMain, 2));
    QVERIFY(tabTo(editor->m_productList));
    QTRY_VERIFY_WITH_TIMEOUT(enabled(editor, "PRODUCT_EDIT"), unreachableMilliseconds);

    const QString failure = actOnModal(
        QStringLiteral("line dialog"), [key] { pressKey(Qt::Key(key)); },
        [](QWidget* modal) -> QString {
            if (!qobject_cast<MProductDlg*>(modal))
                return QStringLiteral("the key opened %1").arg(modal->metaObject()->className());
            pressKey(Qt::Key_Escape);
            return QString();
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The editor stays open over the unsaved document, its line still there.
    QCOMPARE(m_window->findChild<MInvoiceDlg*>(), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->m_productIds.size(), 1);
    QCOMPARE(documentCount(), documents);
}

void TestInvoiceDlgKeys::eachBuyerTableTakesItsOwnBuyer_data()
{
    QTest::addColumn<bool>("second");

    QTest::newRow("Nabywca") << false;
    QTest::newRow("Odbiorca") << true;
}

// The buyer page holds two toolbars with the same keys: each key acts on the table that has the focus.
void TestInvoiceDlgKeys::eachBuyerTableTakesItsOwnBuyer()
{
    QFETCH(bool, second);

    MInvoiceDlg* editor = openNewEditor(m_window.get());
    QVERIFY(editor);
    QVERIFY(showPageByKeys(editor->m_tabMain, 1));
    QVERIFY(tabTo(editor->m_buyerKind));
    QVERIFY(pressKey(Qt::Key_Down));
    QCOMPARE(editor->m_buyerKind->currentText(), QStringLiteral("Nabywca + Odbiorca"));
    QVERIFY(showPageByKeys(editor->m_buyerTabs, second ? 1 : 0));
    QTableView* table = second ? editor->m_buyer2Table : editor->m_buyerTable;

    takeFromListByKeys(editor, table, second ? "BUYER2_ADD" : "BUYER_ADD", 1);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(editor->m_idBuyer > 0, !second);
    QCOMPARE(editor->m_idBuyer2 > 0, second);

    // Delete takes the buyer off again, from that table alone.
    QCOMPARE(QApplication::focusWidget(), table);
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(editor->m_idBuyer, 0);
    QCOMPARE(editor->m_idBuyer2, 0);
    QCOMPARE(table->model()->rowCount(), 0);
}

void TestInvoiceDlgKeys::textBoxTypesInsertItsToolBarTakesIt_data()
{
    QTest::addColumn<int>("page");

    QTest::newRow("Tekst końcowy") << 0;
    QTest::newRow("Tekst dodatkowy") << 1;
}

void TestInvoiceDlgKeys::textBoxTypesInsertItsToolBarTakesIt()
{
    QFETCH(int, page);

    MInvoiceDlg* editor = openNewEditor(m_window.get());
    QVERIFY(editor);
    // The closing texts' list is open with a text current, so that "Dodaj" could take it.
    MRecordDbView* texts = openListTab(m_window.get(), 5);
    QVERIFY(texts);
    texts->tableView()->selectRow(0);
    const char* addKey = page == 0 ? "ENDTEXT_ADD" : "ENDTEXT2_ADD";
    QTRY_VERIFY_WITH_TIMEOUT(enabled(editor, addKey), unreachableMilliseconds);

    QVERIFY(switchToWindow(editor));
    QVERIFY(showPageByKeys(editor->m_tabMain, 4));
    QVERIFY(showPageByKeys(editor->m_textTabs, page));
    MTextEdit* box = page == 0 ? editor->m_endText : editor->m_endText2;
    QVERIFY(tabTo(box));

    // In the box Insert is a typing key.
    QVERIFY(typeText(QStringLiteral("Ab")));
    QVERIFY(pressKey(Qt::Key_Insert));
    QVERIFY(typeText(QStringLiteral("c")));
    QCOMPARE(box->toPlainText(), QStringLiteral("Abc"));

    // One Tab stop before the box, its toolbar takes the keys.
    QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
    auto* toolBar = qobject_cast<QToolBar*>(QApplication::focusWidget());
    QVERIFY(toolBar);
    QCOMPARE(toolBar->parentWidget(), box->parentWidget());
    QVERIFY(pressKey(Qt::Key_Insert));
    QCOMPARE(box->toPlainText(), closingText);
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(box->toPlainText(), QString());
}

int TestInvoiceDlgKeys::savedInvoice()
{
    MInvoiceDlg* editor = openNewEditor(m_window.get());
    if (!editor
        || !dropFromLists(m_window.get(), {{editor->m_sellerTable, 2, m_seller},
                                           {editor->m_buyerTable, 3, m_buyer},
                                           {editor->m_productList, 4, m_products.first()}}))
        return 0;
    const int before = MTestDatabase::value(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM invoice")).toInt();
    editor->clickOk(true);
    if (!QTest::qWaitFor([this] { return !m_window->findChild<MInvoiceDlg*>(); }, unreachableMilliseconds))
        return 0;
    const int id = MTestDatabase::value(QStringLiteral("SELECT MAX(id) FROM invoice")).toInt();
    return id > before ? id : 0;
}

// A correction opened from the list, its products' page reached by Ctrl+Tab: Tab goes to
// the list of products first and then to the help beside it, and Enter on the focused help
// shows the help; the correction, which changes nothing, is not filed.
void TestInvoiceDlgKeys::enterOnTheFocusedHelpSavesNoCorrection()
{
    const int invoice = savedInvoice();
    QVERIFY(invoice > 0);
    QCOMPARE(takeShownTexts(), QString());
    auto* sales = qobject_cast<MInvoiceDbView*>(openListTab(m_window.get(), 7));
    QVERIFY(sales);
    sales->reloadView(7, invoice);
    QCOMPARE(sales->currentId(), invoice);
    sales->doDocCorrect();
    MInvoiceDlg* editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(editor);
    QCOMPARE(editor->docKind(), 2);
    QVERIFY(switchToWindow(editor));
    const int documents = documentCount();

    for (int page = 0; page < 2; ++page)
        QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(editor->m_tabMain->tabText(editor->m_tabMain->currentIndex()), QStringLiteral("Produkty"));
    QVERIFY(tabTo(editor->m_productList));
    QVERIFY(pressKey(Qt::Key_Tab));
    auto* help = qobject_cast<MHelpButton*>(QApplication::focusWidget());
    QVERIFY(help);
    QCOMPARE(help->parentWidget(), editor->m_productList->parentWidget());

    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), unreachableMilliseconds);
    QVERIFY(QToolTip::text().contains(QStringLiteral("Opis danych produktów na liście")));
    QToolTip::hideText();
    QCOMPARE(m_window->findChild<MInvoiceDlg*>(), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(documentCount(), documents);
}

void TestInvoiceDlgKeys::ctrlTabTurnsMainPagesFromInnerPages_data()
{
    // The main page, by its title, whose inner tabs hold the start; the inner page; whether
    // the start is the inner tab bar or the first field of the inner page.
    QTest::addColumn<QString>("mainPage");
    QTest::addColumn<int>("innerPage");
    QTest::addColumn<bool>("onTabBar");

    QTest::newRow("buyer, its tab bar") << "Kontrahent" << 0 << true;
    QTest::newRow("prices, first field") << "Produkty" << 0 << false;
    QTest::newRow("currencies, first field") << "Produkty" << 1 << false;
    QTest::newRow("product options, tab bar") << "Produkty" << 2 << true;
    QTest::newRow("terms and numbering, first field") << "Terminy" << 0 << false;
    QTest::newRow("payment control, tab bar") << "Terminy" << 1 << true;
    QTest::newRow("payment control, first field") << "Terminy" << 1 << false;
    QTest::newRow("second closing text, first field") << "Teksty" << 1 << false;
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the editor's main pages also while the focus is inside
// a page's own tabs, which stay on their page; the keys go to the focused widget.
void TestInvoiceDlgKeys::ctrlTabTurnsMainPagesFromInnerPages()
{
    QFETCH(QString, mainPage);
    QFETCH(int, innerPage);
    QFETCH(bool, onTabBar);

    MInvoiceDlg* editor = openNewEditor(m_window.get());
    QVERIFY(editor);
    QTabWidget* pages = editor->m_tabMain;
    int page = 0;
    while (page < pages->count() && pages->tabText(page) != mainPage)
        ++page;
    QVERIFY(page < pages->count());
    QVERIFY(showPageByKeys(pages, page));
    auto* inner = pages->widget(page)->findChild<QTabWidget*>();
    QVERIFY(inner && innerPage < inner->count());
    QVERIFY(showPageByKeys(inner, innerPage));
    if (!onTabBar) {
        const QList<QWidget*> fields = MTestLayout::tabChain(inner->widget(innerPage));
        QVERIFY(!fields.isEmpty());
        QVERIFY(tabTo(fields.first(), 200));
    }
    QWidget* start = QApplication::focusWidget();
    QVERIFY(inner->isAncestorOf(start));

    QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
    QCOMPARE(pages->currentIndex(), (page + 1) % pages->count());
    QCOMPARE(inner->currentIndex(), innerPage);
    QVERIFY(pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(pages->currentIndex(), page);
    QCOMPARE(inner->currentIndex(), innerPage);

    // Back on the page, the keys turn the main pages from the inner page again.
    QVERIFY(tabTo(start, 200));
    QVERIFY(pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
    QCOMPARE(pages->currentIndex(), (page + pages->count() - 1) % pages->count());
    QCOMPARE(inner->currentIndex(), innerPage);
}

INVOICE_TEST_MAIN(TestInvoiceDlgKeys)
#include "tst_invoicedlgkeys.moc"
