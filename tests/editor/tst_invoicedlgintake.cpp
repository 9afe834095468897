/*
 * Tests how an open invoice editor takes in records from the main window (products, sellers,
 * buyers and joined documents) and how it removes and replaces them. The database is built once.
 * Before each test, init empties the record and working tables and resets the default discount
 * option, so lines and counts start from nothing. Tests call the editor's drop and action methods
 * directly, with a real list table as the source, and read the results from the editor's members,
 * its line list model and the database. Message boxes are gathered with MMessageBox::takeShown.
 * cleanup lifts any write failure a test set, then deletes the editor and every main tab.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestProducts.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QItemSelectionModel>
#include <QtTest>

#include <memory>

// Records taken into an open editor from the main window's tabs, on the
// window's own schema-script database.
class TestInvoiceDlgIntake : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void productsInDropOrder();
    void lineDiscount_data();
    void lineDiscount();
    void dropsFromOtherSourcesIgnored_data();
    void dropsFromOtherSourcesIgnored();
    void replaceKeepsPlace();
    void removeSelectedLines_data();
    void removeSelectedLines();
    void refusedRemovalIsTold_data();
    void refusedRemovalIsTold();
    void reverseChargeTotals_data();
    void reverseChargeTotals();
    void addTakesFromOpenTabOnly();
    void joins();
    void purchaseRowsRefusedAloud();
    void advancesFromTheSalesList_data();
    void advancesFromTheSalesList();
    void sellerFillsEmptyPlace_data();
    void sellerFillsEmptyPlace();
    void buyerDefaultsOnlyForNewDocument_data();
    void buyerDefaultsOnlyForNewDocument();

private:
    // Opens a new document of `kind` through the window and returns the editor it made, or null.
    MInvoiceDlg* openEditor(int kind = 0);
    // Returns the display text of `column` for each row of the editor's line list, top to bottom;
    // the list is empty when the line list has no model.
    static QStringList lineTexts(MInvoiceDlg* editor, int column);
    // The table of the real list of view kind `kind`, opened as the window opens it.
    MTableView* listTable(int kind);

    std::unique_ptr<MAppWnd> m_window;
};

namespace {

int product(const QString& name, const QString& netto)
{
    return MTestProducts::addAt23(name, netto.toDouble());
}

// The title the editor's kind combo shows for document kind `kind`.
QString kindTitle(int kind)
{
    // Empty when no kind has that id, because value(0) of an empty list returns an empty string.
    const QStringList titles =
        MTestDatabase::rows(QStringLiteral("SELECT basic_form FROM invoice_kind WHERE id = %1").arg(kind));
    return titles.value(0);
}

// Inserts a document of `kind` numbered "D" plus the kind, for example "D19", and returns its id;
// several calls with one kind give documents with the same number.
int document(int kind)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice"), {{"invoice_kind", kind},
                                                                 {"invoice_index_string", QStringLiteral("D%1").arg(kind)},
                                                                 {"date_put", "2024-01-05 00:00:00"},
                                                                 {"date_sell", "2024-01-05 00:00:00"},
                                                                 {"date_pay", "2024-01-05 00:00:00"}}));
}

} // namespace

void TestInvoiceDlgIntake::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    // Set once for the run; takeShown still returns every box shown, with its icon, title, text
    // and details.
    MMessageBox::setAutomatic(true);
}

void TestInvoiceDlgIntake::init()
{
    // Empties the record tables and the editor's working tables (the "__" ones), so each test
    // starts with no products, documents, lines or joins.
    for (const char* table : {"product", "invoice", "seller", "buyer", "buyer_defaults", "__invoice_product",
                              "__invoice_product_misc", "__invoice_join"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // Each test starts with the option at "0"; lineDiscount sets other values per data row.
    MAppWnd::setOption(QStringLiteral("DEFAULT_PRICE_REDUCT"), QStringLiteral("0"));
    // Drops boxes left over from an earlier test.
    MMessageBox::takeShown();
}

void TestInvoiceDlgIntake::cleanup()
{
    // Runs first, so that deleting the editor and the tests after this one are not hit by a write
    // failure set here.
    MTestDatabase::stopFailingWrites();
    if (auto* editor = m_window->findChild<MInvoiceDlg*>())
        delete editor;
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
}

MInvoiceDlg* TestInvoiceDlgIntake::openEditor(int kind)
{
    m_window->newRecord(0, kind);
    return m_window->findChild<MInvoiceDlg*>();
}

// Opens the list tab of view kind `kind` as the window would, and returns its table, or null if no
// view opened.
MTableView* TestInvoiceDlgIntake::listTable(int kind)
{
    MRecordDbView* view = openListTab(m_window.get(), kind);
    return view ? view->tableView() : nullptr;
}

QStringList TestInvoiceDlgIntake::lineTexts(MInvoiceDlg* editor, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = editor->m_productList->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

void TestInvoiceDlgIntake::productsInDropOrder()
{
    const int a = product("A", "1.00");
    const int b = product("B", "2.00");
    const int c = product("C", "3.00");
    MInvoiceDlg* editor = openEditor();
    QVERIFY(editor);
    // Drops the ids in the order C, A, B.
    editor->doDropIndexesProduct(listTable(4), {c, a, b});

    // The lines follow the order of the dropped ids, not the order of the ids' values.
    QCOMPARE(lineTexts(editor, 2), (QStringList{"C", "A", "B"}));
    // Column 12 reads 1,0000 for every new line, with a comma as the decimal sign.
    QCOMPARE(lineTexts(editor, 12), (QStringList{"1,0000", "1,0000", "1,0000"}));
    // The last line added, row 2, becomes current.
    QCOMPARE(editor->m_productList->currentIndex().row(), 2);
    // m_productIds holds one entry per line.
    QCOMPARE(editor->m_productIds.size(), 3);
    // The totals follow the lines: 6.00 net at 23 %.
    QCOMPARE(editor->m_bruttoGlobal, 7.38);
}

void TestInvoiceDlgIntake::lineDiscount_data()
{
    // The DEFAULT_PRICE_REDUCT option value and the buyer's discount, both set before a product is
    // dropped.
    QTest::addColumn<QString>("option");
    QTest::addColumn<double>("buyerReduct");
    QTest::addColumn<QStringList>("line"); // discount, kind, net value

    // round(1 × 19.99 × 95 × 0.01 + 0.0000000001, 2) = 18.99
    QTest::newRow("buyer discount 5") << "0" << 5.0 << QStringList{"5,00", "procentowy", "18,99"};
    // An unset option behaves like "0": the buyer's 5 % applies as a percentage.
    QTest::newRow("option unset") << "" << 5.0 << QStringList{"5,00", "procentowy", "18,99"};
    // With "1" the line uses the amount kind and the buyer's 5 is not applied, so the net stays at
    // 19,99.
    QTest::newRow("amount discounts") << "1" << 5.0 << QStringList{"0,00", "kwotowy", "19,99"};
    // No buyer discount: 0,00 as a percentage, and the full price.
    QTest::newRow("no buyer") << "0" << 0.0 << QStringList{"0,00", "procentowy", "19,99"};
}

void TestInvoiceDlgIntake::lineDiscount()
{
    QFETCH(QString, option);
    QFETCH(double, buyerReduct);
    QFETCH(QStringList, line);

    MAppWnd::setOption(QStringLiteral("DEFAULT_PRICE_REDUCT"), option);
    MInvoiceDlg* editor = openEditor();
    // Set directly on the editor; doDropIndexesBuyer sets the same member from the buyer row, as
    // buyerDefaultsOnlyForNewDocument shows.
    editor->m_buyerReduct = buyerReduct;
    editor->doDropIndexesProduct(listTable(4), {product("A", "19.99")});
    // Columns 13, 16 and 9 of the first line give the discount, its kind and the net value,
    // compared in that order.
    QCOMPARE((QStringList{lineTexts(editor, 13).value(0), lineTexts(editor, 16).value(0), lineTexts(editor, 9).value(0)}),
             line);
}

void TestInvoiceDlgIntake::dropsFromOtherSourcesIgnored_data()
{
    QTest::addColumn<int>("sourceKind"); // view kind of the list; 0 for the editor's own line list
    QTest::addColumn<bool>("firstIdZero");

    // Rows from the buyer list are not products.
    QTest::newRow("buyer rows") << 3 << false;
    QTest::newRow("the editor's own lines") << 0 << false;
    // A first id of 0 rejects the whole drop, including the valid id that follows it.
    QTest::newRow("first id 0") << 4 << true;
}

void TestInvoiceDlgIntake::dropsFromOtherSourcesIgnored()
{
    QFETCH(int, sourceKind);
    QFETCH(bool, firstIdZero);

    const int id = product("A", "1.00");
    MInvoiceDlg* editor = openEditor();
    QWidget* source = sourceKind > 0 ? listTable(sourceKind) : editor->m_productList;
    QVERIFY(source);
    editor->doDropIndexesProduct(source, firstIdZero ? QList<int>{0, id} : QList<int>{id});
    // An empty list of ids must change nothing either.
    editor->doDropIndexesProduct(source, {});
    QVERIFY(editor->m_productIds.isEmpty());
    // No working line row was written by any of these drops.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_product_misc")), 0);
}

void TestInvoiceDlgIntake::replaceKeepsPlace()
{
    const int a = product("A", "1.00");
    const int b = product("B", "2.00");
    const int c = product("C", "3.00");
    MInvoiceDlg* editor = openEditor();
    editor->doDropIndexesProduct(listTable(4), {a, b});
    // firstKey is the lowest key of m_productIds, here the key of A's line.
    const int first = editor->m_productIds.firstKey();
    // Changes the line's amount in the database, so the replace can be seen to reset it.
    MTestDatabase::exec(QStringLiteral("UPDATE __invoice_product_misc SET amount = 5 WHERE __id = %1").arg(first));
    editor->m_productList->selectRow(0);

    // The third argument names the line to replace: C takes A's place at row 0.
    editor->doDropIndexesProduct(listTable(4), {c}, first);
    QCOMPARE(lineTexts(editor, 2), (QStringList{"C", "B"}));
    // The amount reads 1,0000 again, not 5.
    QCOMPARE(lineTexts(editor, 12).value(0), QStringLiteral("1,0000"));
    // The replacing line keeps the replaced line's key, so the keys are still `first` and `first`
    // + 1 for B.
    QCOMPARE(editor->m_productIds.keys(), (QList<int>{first, first + 1}));
    // The current row stays on the replaced line.
    QCOMPARE(editor->m_productList->currentIndex().row(), 0);
}

void TestInvoiceDlgIntake::removeSelectedLines_data()
{
    // With `deletesPassing` at 0 or more, the deletes after that many fail.
    QTest::addColumn<int>("deletesPassing");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("brutto");

    // -1 sets no failure: rows 0 and 2 go and B is left, with a gross of 2.00 × 1.23 = 2.46.
    QTest::newRow("first and last removed") << -1 << QStringList{"B"} << 2.46;
    // With 1, the first delete passes and the second fails; all three lines and the gross of 6.00
    // × 1.23 = 7.38 must remain, so the delete that passed must not stick either.
    QTest::newRow("second delete fails, none removed") << 1 << QStringList{"A", "B", "C"} << 7.38;
}

void TestInvoiceDlgIntake::removeSelectedLines()
{
    QFETCH(int, deletesPassing);
    QFETCH(QStringList, lines);
    QFETCH(double, brutto);

    MInvoiceDlg* editor = openEditor();
    editor->doDropIndexesProduct(listTable(4), {product("A", "1.00"), product("B", "2.00"), product("C", "3.00")});
    // Selects rows 0 and 2 as whole rows, skipping row 1.
    editor->m_productList->clearSelection();
    for (int row : {0, 2})
        editor->m_productList->selectionModel()->select(editor->m_productList->model()->index(row, 0),
                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (deletesPassing >= 0)
        QVERIFY(MTestDatabase::failWritesAfter(QStringLiteral("DELETE"), QStringLiteral("__invoice_product_misc"),
                                               deletesPassing));
    editor->doActionProductDelete();
    QCOMPARE(lineTexts(editor, 2), lines);
    QCOMPARE(editor->m_productIds.size(), lines.size());
    QCOMPARE(editor->m_bruttoGlobal, brutto);
    // A removed line's product copy goes with it.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_product")), lines.size());
}

void TestInvoiceDlgIntake::refusedRemovalIsTold_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("tables"); // the refused one first, then those it points at
    QTest::addColumn<QString>("step");

    // On a kind 0 document the line's working row is refused, and the product copy it points at
    // must stay too.
    QTest::newRow("line of a VAT invoice") << 0 << "Produkty"
                                           << QStringList{"__invoice_product_misc", "__invoice_product"}
                                           << "Nie można usunąć pozycji z dokumentu";
    // On a kind 23 document the join row of an advance invoice is refused.
    QTest::newRow("advance joined to a final invoice") << 23 << "Faktury" << QStringList{"__invoice_join"}
                                                       << "Nie można odłączyć dokumentu";
}

// "Usuń" of a page's list, clicked on its row, whose working rows are refused: the row
// stays, and the editor tells why as it tells its other failed steps.
void TestInvoiceDlgIntake::refusedRemovalIsTold()
{
    QFETCH(int, kind);
    QFETCH(QString, page);
    QFETCH(QStringList, tables);
    QFETCH(QString, step);

    MInvoiceDlg* editor = openEditor(kind);
    QVERIFY(editor);
    // Shown and exposed, so the tab bar, the list and the toolbar have geometry for real clicks.
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    const bool lines = kind == 0;
    // Either two lines, or two kind 19 documents joined from the sales list (view kind 7).
    if (lines)
        editor->doDropIndexesProduct(listTable(4), {product("A", "1.00"), product("B", "2.00")});
    else
        editor->doDropIndexesInvoice(listTable(7), {document(19), document(19)});
    MTableView* list = lines ? editor->m_productList : editor->m_invoiceList;
    QCOMPARE(list->model()->rowCount(), 2);
    // Finds the page by tab text; the check after the loop fails the test when no tab matches.
    QTabBar* tabs = editor->m_tabMain->tabBar();
    int tab = 0;
    while (tab < tabs->count() && tabs->tabText(tab) != page)
        ++tab;
    QVERIFY(tab < tabs->count());
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
    QTRY_VERIFY(list->isVisible());
    // A click on column 2 of the first row must select exactly that one row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 2)).center());
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);

    // The page's remove action, looked up by its key in the editor's action map.
    QAction* remove = editor->m_actions.value(lines ? QStringLiteral("PRODUCT_DELETE") : QStringLiteral("INVOICE_DELETE"));
    QWidget* button = nullptr;
    // Only a button on a visible toolbar is taken, so the click lands on the page being shown;
    // when several match, the last one wins.
    for (QToolBar* bar : editor->findChildren<QToolBar*>())
        if (bar->isVisible() && bar->widgetForAction(remove))
            button = bar->widgetForAction(remove);
    QVERIFY(button);
    // Waits for the selection to enable the button.
    QTRY_VERIFY(button->isEnabled());
    // Snapshot of the refused table and the tables it points at, compared after the click.
    const QStringList before = MTestDatabase::tableRows(tables);
    MMessageBox::takeShown();
    // With 0 deletes passing, the first DELETE on the refused table fails.
    QVERIFY(MTestDatabase::failWritesAfter(QStringLiteral("DELETE"), tables.first(), 0));
    QTest::mouseClick(button, Qt::LeftButton);

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Exactly one box, critical, with the editor's error title.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().title, QStringLiteral("Błąd edycji dokumentu"));
    // The trigger's refusal is no cause the program names: its number, and SQLite's words apart.
    QVERIFY2(shown.first().text.startsWith(step + QStringLiteral(": błąd bazy danych (kod ")),
             qPrintable(shown.first().text));
    // The details carry the text of the test's write stop.
    QCOMPARE(shown.first().details, QStringLiteral("write stopped by the test"));
    // The row, the editor's id map and the tables are all left as they were.
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE((lines ? editor->m_productIds : editor->m_invoiceJoinIds).size(), 2);
    QCOMPARE(MTestDatabase::tableRows(tables), before);
}

void TestInvoiceDlgIntake::reverseChargeTotals_data()
{
    QTest::addColumn<int>("kind");      // the kind the editor opens with
    QTest::addColumn<int>("switchedTo"); // the kind then chosen in the combo; 0 for none
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("stored"); // "net|VAT|gross" of the document's one summary row, then its totals

    // 10 × 6,50 net at 8 %: net 65,00, VAT 5,20, gross 70,20. A reverse-charge
    // invoice charges no VAT: gross 65,00.
    QTest::newRow("VAT invoice") << 1 << 0 << "70,20" << "65.00|5.20|70.20 65.00|70.20";
    // Opening the document as kind 15 charges no VAT.
    QTest::newRow("reverse-charge invoice") << 15 << 0 << "65,00" << "65.00|0.00|65.00 65.00|65.00";
    // Changing the kind in the combo after the lines exist recomputes the totals.
    QTest::newRow("switched to reverse charge") << 1 << 15 << "65,00" << "65.00|0.00|65.00 65.00|65.00";
    QTest::newRow("switched back to a VAT invoice") << 15 << 1 << "70,20" << "65.00|5.20|70.20 65.00|70.20";
}

void TestInvoiceDlgIntake::reverseChargeTotals()
{
    QFETCH(int, kind);
    QFETCH(int, switchedTo);
    QFETCH(QString, remaining);
    QFETCH(QString, stored);

    // The price is given as text, with 8 % VAT counted from net.
    const int id = int(MTestDatabase::insert(QStringLiteral("product"), {{"name", "Książka"},
                                                                         {"netto_price", "6.50"},
                                                                         {"brutto_price", "7.02"},
                                                                         {"vat", 8},
                                                                         {"vat_text", "8%"},
                                                                         {"count_from_netto", 1}}));
    MInvoiceDlg* editor = openEditor(kind);
    QVERIFY(editor);
    QList<int> ids;
    // The same product id ten times, giving 10 × 6,50 net.
    for (int i = 0; i < 10; ++i)
        ids << id;
    editor->doDropIndexesProduct(listTable(4), ids);
    if (switchedTo > 0) {
        // Finds the combo entry by the kind's basic_form title; an index of -1 fails the test.
        const int index = editor->m_docKindCombo->findText(kindTitle(switchedTo));
        QVERIFY(index >= 0);
        editor->m_docKindCombo->setCurrentIndex(index);
    }
    // m_bruttoRest shows the amount still to pay, with a comma as the decimal sign.
    QCOMPARE(editor->m_bruttoRest->text(), remaining);

    // Seller and buyer working rows are inserted directly with id 1 and their keys handed to the
    // editor, so the save has both parties.
    editor->m_idSeller = int(MTestDatabase::insert(QStringLiteral("__invoice_seller"),
                                                   {{"id", 1}, {"firm", "Firma"}, {"city", "Gdańsk"}, {"id_invoice_index_format", 1}}));
    editor->m_idSellerBase = 1;
    editor->m_idBuyer = int(MTestDatabase::insert(QStringLiteral("__invoice_buyer"), {{"id", 1}, {"firm", "Klient"}, {"city", "Sopot"}}));
    editor->clickOk(false);
    // Saving must raise no box.
    QCOMPARE(MMessageBox::takeShown().size(), 0);
    // One string per summary row: net, VAT and gross of the row, then the invoice's net and gross
    // totals, each with two decimals and a point.
    const QStringList rows = MTestDatabase::rows(
        QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', isv.netto_price, isv.vat_price, isv.brutto_price) || ' ' "
                       "|| printf('%.2f|%.2f', i.global_netto, i.global_brutto) "
                       "FROM invoice i JOIN invoice_summary_vat isv ON isv.id_invoice = i.id"));
    // Exactly one summary row, for the single 8 % rate.
    QCOMPARE(rows, QStringList{stored});
}

void TestInvoiceDlgIntake::addTakesFromOpenTabOnly()
{
    product("A", "1.00");
    MInvoiceDlg* editor = openEditor();
    // With no product tab open, the add opens the product list and takes nothing.
    editor->doActionProductAdd();
    QWidget* view = m_window->tabMain()->currentWidget();
    QVERIFY(view);
    // The opened tab is told apart by its accessible name.
    QCOMPARE(view->accessibleName(), QStringLiteral("MProductDbView"));
    QVERIFY(editor->m_productIds.isEmpty());

    QTableView* table = nullptr;
    // Finds the list's table by accessible name; when several match, the last one wins.
    for (QTableView* candidate : view->findChildren<QTableView*>())
        if (candidate->accessibleName() == QLatin1String("MProductDbView_MTableView"))
            table = candidate;
    QVERIFY(table);
    table->selectRow(0);
    // A second add, with row 0 selected, takes product A.
    editor->doActionProductAdd();
    QCOMPARE(lineTexts(editor, 2), QStringList{"A"});
}

void TestInvoiceDlgIntake::joins()
{
    const QString refusal = QStringLiteral("Do faktur zaliczkowych i końcowych można załączać tylko faktury zaliczkowe.");
    const int advance = document(19);
    const int plain = document(0);
    // An advance invoice being edited, which could pass for one of its own advances.
    const int self = document(19);
    // The editor edits `self`: m_idInvoice is set after opening, so later drops are compared
    // against it.
    MInvoiceDlg* editor = openEditor(19);
    editor->m_idInvoice = self;

    // The advance is joined; the plain kind 0 document is refused with one box.
    editor->doDropIndexesInvoice(listTable(7), {advance, plain});
    QCOMPARE(editor->m_invoiceJoinIds.size(), 1);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Niezgodność wprowadzonych danych"));
    QCOMPARE(shown.first().text, refusal);

    // Joined already, given twice, or the edited document itself: left out without a word.
    editor->doDropIndexesInvoice(listTable(7), {advance, advance, self});
    // Still one join, and the join table holds only the advance's id.
    QCOMPARE(editor->m_invoiceJoinIds.size(), 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_invoice_join FROM __invoice_join")),
             QStringList{QString::number(advance)});
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestInvoiceDlgIntake::purchaseRowsRefusedAloud()
{
    const int purchase = document(11);
    // A kind 23 editor; list kind 8 shows the kind 11 purchase document.
    MInvoiceDlg* editor = openEditor(23);
    MTableView* purchases = listTable(8);
    QVERIFY(purchases);
    editor->doDropIndexesInvoice(purchases, {purchase});
    // Nothing is joined, and one box shows the same refusal as for a plain document.
    QVERIFY(editor->m_invoiceJoinIds.isEmpty());
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text,
             QStringLiteral("Do faktur zaliczkowych i końcowych można załączać tylko faktury zaliczkowe."));
}

void TestInvoiceDlgIntake::advancesFromTheSalesList_data()
{
    QTest::addColumn<int>("kind");

    // All four kinds must offer INVOICE_ADD and take advances from list kind 7.
    QTest::newRow("advance invoice") << 19;
    QTest::newRow("advance invoice correction") << 20;
    QTest::newRow("final invoice") << 23;
    QTest::newRow("final invoice correction") << 24;
}

// "Dodaj" and "Zamień" of the "Faktury" page take their rows from the sales list.
void TestInvoiceDlgIntake::advancesFromTheSalesList()
{
    QFETCH(int, kind);

    const int first = document(19);
    const int second = document(19);
    MInvoiceDlg* editor = openEditor(kind);
    QVERIFY(editor->m_actions.contains(QStringLiteral("INVOICE_ADD")));
    MRecordDbView* sales = openListTab(m_window.get(), 7);
    QVERIFY(sales);

    // Reloads the sales list on `first`, which INVOICE_ADD then takes.
    sales->reloadView(7, first);
    editor->m_actions.value(QStringLiteral("INVOICE_ADD"))->trigger();
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_invoice_join FROM __invoice_join")),
             QStringList{QString::number(first)});

    sales->reloadView(7, second);
    // Row 0, the join of `first`, is selected; INVOICE_CHANGE replaces it with `second`.
    editor->m_invoiceList->selectRow(0);
    editor->m_actions.value(QStringLiteral("INVOICE_CHANGE"))->trigger();
    // Still one join, now `second`, and no box is shown.
    QCOMPARE(editor->m_invoiceJoinIds.size(), 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id_invoice_join FROM __invoice_join")),
             QStringList{QString::number(second)});
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestInvoiceDlgIntake::sellerFillsEmptyPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("place");

    // An empty place takes the seller's city.
    QTest::newRow("empty place") << "" << "Gdańsk";
    // A place already typed is kept.
    QTest::newRow("typed place stays") << "Sopot" << "Sopot";
}

void TestInvoiceDlgIntake::sellerFillsEmptyPlace()
{
    QFETCH(QString, typed);
    QFETCH(QString, place);

    const int id = int(MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Firma"}, {"city", "Gdańsk"}}));
    MInvoiceDlg* editor = openEditor();
    MTableView* source = listTable(2);
    editor->m_placePut->setText(typed);
    // The drop copies the seller into a working row: m_idSeller gets the copy's key and
    // m_idSellerBase the id of the source row.
    editor->doDropIndexesSeller(source, {id});
    QVERIFY(editor->m_idSeller > 0);
    QCOMPARE(editor->m_idSellerBase, id);
    // The copy carries the seller's firm.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT firm FROM __invoice_seller WHERE __id = %1")
                                      .arg(editor->m_idSeller))
                 .toString(),
             QStringLiteral("Firma"));
    QCOMPARE(editor->m_placePut->text(), place);
}

void TestInvoiceDlgIntake::buyerDefaultsOnlyForNewDocument_data()
{
    QTest::addColumn<int>("idInvoice");
    QTest::addColumn<QString>("payText");

    // A new document (id 0) takes the buyer's defaults, here the payment text "w terminie".
    QTest::newRow("new document") << 0 << "w terminie";
    // A nonzero invoice id counts as a saved document, and the defaults are not applied.
    QTest::newRow("saved document") << 8 << "";
}

void TestInvoiceDlgIntake::buyerDefaultsOnlyForNewDocument()
{
    QFETCH(int, idInvoice);
    QFETCH(QString, payText);

    // The buyer has a 5 % discount and a row of defaults.
    const int id = int(MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Klient"}, {"reduct", 5}}));
    MTestDatabase::insert(QStringLiteral("buyer_defaults"), {{"id_buyer", id}, {"pay_text", "w terminie"}});
    MInvoiceDlg* editor = openEditor();
    MTableView* source = listTable(3);
    // Set after opening, so the drop sees the data row's id.
    editor->m_idInvoice = idInvoice;
    // Cleared, so whatever text follows the drop comes from the drop alone.
    editor->m_payText->clear();
    editor->doDropIndexesBuyer(source, {id});
    QVERIFY(editor->m_idBuyer > 0);
    // The discount is taken in both data rows; only the defaults depend on the id.
    QCOMPARE(editor->m_buyerReduct, 5.0);
    QCOMPARE(editor->m_payText->text(), payText);

    // The second buyer neither applies defaults nor sets the discount.
    editor->m_buyerReduct = 0.0;
    editor->m_payText->clear();
    // The same buyer dropped as the second buyer.
    editor->doDropIndexesBuyer2(source, {id});
    QVERIFY(editor->m_idBuyer2 > 0);
    QCOMPARE(editor->m_buyerReduct, 0.0);
    QVERIFY(editor->m_payText->text().isEmpty());
}

INVOICE_TEST_MAIN(TestInvoiceDlgIntake)
#include "tst_invoicedlgintake.moc"
