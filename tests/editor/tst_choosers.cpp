/*
 * Tests the "new" and "open" chooser dialogs against a database built before the main window
 * exists: which tiles each list shows, how selection enables OK, and how a double click, OK or
 * Return opens an editor or a tab. One MAppWnd serves every test function and parents each dialog.
 * After each test, cleanup deletes the invoice editor and the seller dialogs a test left behind,
 * so a later findChild sees only what that test opened. Dialogs are held in QPointer, so a test
 * can poll until the dialog has deleted itself. Tiles are compared as "text|object kind|doc kind"
 * strings.
 */
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MNewDlg.h"
#include "editor/MOpenDlg.h"
#include "parties/MSellerDlg.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"

#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Text, object kind and document kind of every item, in list order.
QStringList items(const QListView* list)
{
    QStringList result;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Roles read as int, so a tile without ObjectKind or DocKind shows 0 there; the proforma
        // tile, for example, gives "Faktura proforma|1|1".
        result << QStringLiteral("%1|%2|%3")
                      .arg(index.data().toString())
                      .arg(index.data(ChooserRole::ObjectKind).toInt())
                      .arg(index.data(ChooserRole::DocKind).toInt());
    }
    return result;
}

QModelIndex itemNamed(const QListView* list, const QString& text)
{
    // Searches from the first row for the first exact DisplayRole match; found.value(0) yields an
    // invalid index when no tile has that text.
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    return found.value(0);
}

// The invoice kinds shared by the sales list and the invoice-kinds group; each list appends its
// own tail (proforma and bill, or RR).
const QStringList invoiceKinds = {
    "Faktura|0|0", "Faktura metoda kasowa|0|3", "Faktura odwrotne obciążenie|0|15", "Faktura zaliczkowa|0|19",
    "Faktura końcowa|0|23", "Faktura marża|0|27"};

} // namespace

class TestChoosers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void newLists_data();
    void newLists();
    void invoiceGroupOpensKinds();
    void okFollowsSelection();
    void chosenKindOpensEditor_data();
    void chosenKindOpensEditor();
    void openListsAndOpensTab();
    void enterOpensFocusedTile_data();
    void enterOpensFocusedTile();
    void enterOnInvoiceGroupOpensKinds();
    void enterInOpenChooserOpensTab();
    void enterAtOnceActsOnFirstTile_data();
    void enterAtOnceActsOnFirstTile();
    void enterAtOnceInOpenChooser();

private:
    // Parents every dialog and editor, so resetting it in cleanupTestCase also deletes whatever a
    // test left open.
    std::unique_ptr<MAppWnd> m_window;
};

void TestChoosers::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The database is written to the data path set by initPaths and closed again before the window
    // is made.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    // The window shows once its splash has stood its time, and takes the keys from any
    // chooser open then: the user opens them in the window shown.
    QVERIFY(waitForActiveWindow(m_window.get()));
}

void TestChoosers::cleanupTestCase()
{
    m_window.reset();
}

void TestChoosers::cleanup()
{
    // findChild returns only the first editor; deleting a null pointer does nothing when a test
    // opened none.
    delete m_window->findChild<MInvoiceDlg*>();
    qDeleteAll(m_window->findChildren<MSellerDlg*>());
}

namespace {

// Moves the keyboard focus to a tile without selecting it, as the arrow keys with Ctrl do.
void focusTile(QListView* list, const QString& text)
{
    list->setFocus();
    // NoUpdate moves only the current index, so the selection, and with it the OK button, stays as
    // it was.
    list->selectionModel()->setCurrentIndex(itemNamed(list, text), QItemSelectionModel::NoUpdate);
}

} // namespace

void TestChoosers::newLists_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<int>("group");
    QTest::addColumn<QStringList>("expected");
    // viewKind uses the values the open chooser gives the sales (7) and purchase (8) lists, and -1
    // for the main window; group -1 loads no group, 0 the invoice kinds, and 3 yields an empty
    // list.
    QTest::newRow("sales list") << 7 << -1 << invoiceKinds + QStringList{"Faktura proforma|1|1", "Rachunek|7|9"};
    QTest::newRow("purchase list") << 8 << -1 << QStringList{"Faktura RR|0|11"};
    QTest::newRow("main window") << -1 << -1
                                 << QStringList{"Faktura|0|0",  "Faktura proforma|1|1", "Rachunek|7|9",
                                                "Sprzedawca|3|0", "Kontrahent|4|0",     "Produkt|5|0",
                                                "Tekst końcowy|6|0", "Notowanie walutowe|8|0"};
    QTest::newRow("invoice kinds") << -1 << 0 << invoiceKinds + QStringList{"Faktura RR|0|11"};
    QTest::newRow("other group") << -1 << 3 << QStringList();
}

void TestChoosers::newLists()
{
    QFETCH(int, viewKind);
    QFETCH(int, group);
    QFETCH(QStringList, expected);
    QPointer<MNewDlg> dialog = new MNewDlg(m_window.get());
    dialog->loadList(viewKind, group);
    QCOMPARE(items(dialog->listView()), expected);
    // If the dialog has already destroyed itself, QPointer reads null and the delete does nothing.
    delete dialog;
}

void TestChoosers::invoiceGroupOpensKinds()
{
    QPointer<MNewDlg> dialog = new MNewDlg(m_window.get());
    dialog->loadList(-1, -1);
    dialog->show();
    const QModelIndex invoice = itemNamed(dialog->listView(), QStringLiteral("Faktura"));
    // Double-clicking a tile that carries a group reloads the same dialog with that group's kinds
    // instead of opening an editor.
    QCOMPARE(invoice.data(ChooserRole::Group).toInt(), 1);
    emit dialog->listView()->doubleClicked(invoice);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(items(dialog->listView()), invoiceKinds + QStringList{"Faktura RR|0|11"});
    QVERIFY(!m_window->findChild<MInvoiceDlg*>());
    delete dialog;
}

void TestChoosers::okFollowsSelection()
{
    QPointer<MNewDlg> dialog = new MNewDlg(m_window.get());
    dialog->loadList(7, -1);
    dialog->show();
    QVERIFY(!dialog->okButton()->isEnabled());
    // OK is forced on with nothing selected, to show that a click then neither closes the dialog
    // nor opens an editor.
    dialog->okButton()->setEnabled(true);
    dialog->okButton()->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(!m_window->findChild<MInvoiceDlg*>());

    dialog->listView()->selectionModel()->select(itemNamed(dialog->listView(), QStringLiteral("Rachunek")),
                                                 QItemSelectionModel::Select);
    QVERIFY(dialog->okButton()->isEnabled());
    dialog->listView()->selectionModel()->clearSelection();
    QVERIFY(!dialog->okButton()->isEnabled());
    delete dialog;
}

void TestChoosers::chosenKindOpensEditor_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::newRow("cash method") << 7 << "Faktura metoda kasowa" << "Faktura VAT-MP";
    QTest::newRow("margin") << 7 << "Faktura marża" << "Faktura VAT marża";
    QTest::newRow("bill") << 7 << "Rachunek" << "Rachunek";
    QTest::newRow("pro forma") << 7 << "Faktura proforma" << "Faktura proforma";
    QTest::newRow("RR") << 8 << "Faktura RR" << "Faktura VAT RR";
}

void TestChoosers::chosenKindOpensEditor()
{
    QFETCH(int, viewKind);
    QFETCH(QString, item);
    QFETCH(QString, title);
    QPointer<MNewDlg> dialog = new MNewDlg(m_window.get());
    dialog->loadList(viewKind, -1);
    dialog->show();
    dialog->listView()->selectionModel()->select(itemNamed(dialog->listView(), item), QItemSelectionModel::Select);
    dialog->okButton()->click();
    // The dialog disappears only after events run, so the check polls rather than testing once.
    QTRY_VERIFY(!dialog);

    auto* editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), title);
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->isModal());
    // The editor is modeless and deletes itself on close, so cleanup finds no closed editors
    // lingering.
    QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
}

void TestChoosers::openListsAndOpensTab()
{
    QPointer<MOpenDlg> dialog = new MOpenDlg(m_window.get());
    QCOMPARE(items(dialog->listView()),
             (QStringList{"Faktury sprzedaży|7|0", "Faktury zakupu|8|0", "Sprzedawcy|2|0", "Kontrahenci|3|0",
                          "Produkty|4|0", "Teksty końcowe|5|0", "Notowania walutowe|10|0", "Rejestr VAT|6|0"}));
    dialog->show();
    QVERIFY(!dialog->okButton()->isEnabled());
    emit dialog->listView()->doubleClicked(itemNamed(dialog->listView(), QStringLiteral("Produkty")));
    QTRY_VERIFY(!dialog);
    // The accessible name of the current tab's widget tells which view the tile opened.
    QCOMPARE(m_window->tabMain()->currentWidget()->accessibleName(), QStringLiteral("MProductDbView"));

    // OK without a selection only closes.
    dialog = new MOpenDlg(m_window.get());
    dialog->show();
    // The tab count is taken first, to show that OK without a selection adds no tab.
    const int tabs = m_window->tabMain()->count();
    dialog->clickOk(false);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_window->tabMain()->count(), tabs);
}

void TestChoosers::enterOpensFocusedTile_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("editorTitle");
    QTest::addColumn<int>("sellerDialogs");

    // An empty "selected" means nothing is selected; an empty editorTitle means no editor may
    // open; sellerDialogs counts the seller dialogs expected.
    QTest::newRow("Return on a tile nothing selected") << 7 << "Rachunek" << "" << int(Qt::Key_Return) << "Rachunek" << 0;
    QTest::newRow("Enter of the keypad") << 7 << "Faktura marża" << "" << int(Qt::Key_Enter) << "Faktura VAT marża"
                                         << 0;
    QTest::newRow("focused tile, not the selected one")
        << 7 << "Faktura proforma" << "Rachunek" << int(Qt::Key_Return) << "Faktura proforma" << 0;
    // With the tile selected, OK is the dialog's default button too: the seller is asked for once.
    QTest::newRow("focused and selected, acted on once")
        << -1 << "Sprzedawca" << "Sprzedawca" << int(Qt::Key_Return) << "" << 1;
}

void TestChoosers::enterOpensFocusedTile()
{
    QFETCH(int, viewKind);
    QFETCH(QString, focused);
    QFETCH(QString, selected);
    QFETCH(int, key);
    QFETCH(QString, editorTitle);
    QFETCH(int, sellerDialogs);

    QPointer<MNewDlg> dialog = new MNewDlg(m_window.get());
    dialog->loadList(viewKind, -1);
    dialog->show();
    // Keys sent before the window is exposed could be lost, so the test waits for it first.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    if (!selected.isEmpty())
        dialog->listView()->selectionModel()->select(itemNamed(dialog->listView(), selected),
                                                     QItemSelectionModel::Select);
    focusTile(dialog->listView(), focused);
    // The key is stored as an int column and cast back to Qt::Key for the click.
    QTest::keyClick(dialog->listView(), Qt::Key(key));
    QTRY_VERIFY(!dialog);

    auto* editor = m_window->findChild<MInvoiceDlg*>();
    // With no editor the empty string is compared, matching rows that expect none.
    QCOMPARE(editor ? editor->windowTitle() : QString(), editorTitle);
    QCOMPARE(m_window->findChildren<MSellerDlg*>().size(), sellerDialogs);
}

void TestChoosers::enterOnInvoiceGroupOpensKinds()
{
    QPointer<MNewDlg> dialog = new MNewDlg(m_window.get());
    dialog->loadList(-1, -1);
    dialog->show();
    focusTile(dialog->listView(), QStringLiteral("Faktura"));
    QTest::keyClick(dialog->listView(), Qt::Key_Return);
    // Return on the group tile behaves like the double click: the dialog stays and its list
    // becomes the kinds.
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(items(dialog->listView()), invoiceKinds + QStringList{"Faktura RR|0|11"});

    // In the reloaded list Return acts on the focused RR tile, which closes the dialog and opens
    // its editor.
    focusTile(dialog->listView(), QStringLiteral("Faktura RR"));
    QTest::keyClick(dialog->listView(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);
    auto* editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Faktura VAT RR"));
}

void TestChoosers::enterInOpenChooserOpensTab()
{
    QPointer<MOpenDlg> dialog = new MOpenDlg(m_window.get());
    dialog->show();
    focusTile(dialog->listView(), QStringLiteral("Notowania walutowe"));
    QTest::keyClick(dialog->listView(), Qt::Key_Return);
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_window->tabMain()->currentWidget()->accessibleName(), QStringLiteral("MCurrencyRatingDbView"));
}

namespace {

// Return to whatever has the keyboard focus, as a user presses it without touching anything.
bool pressReturn()
{
    QWidget* focused = QApplication::focusWidget();
    // Returns false when nothing has focus, so the caller's QVERIFY fails instead of the key going
    // nowhere.
    if (!focused)
        return false;
    QTest::keyClick(focused, Qt::Key_Return);
    return true;
}

} // namespace

void TestChoosers::enterAtOnceActsOnFirstTile_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("editorTitle");
    QTest::newRow("sales list") << 7 << 1 << "Faktura VAT";
    QTest::newRow("purchase list") << 8 << 1 << "Faktura VAT RR";
    // "Faktura" leads to the invoice kinds, whose first tile the second Return takes.
    QTest::newRow("main window, then the invoice kinds") << -1 << 2 << "Faktura VAT";
}

void TestChoosers::enterAtOnceActsOnFirstTile()
{
    QFETCH(int, viewKind);
    QFETCH(int, presses);
    QFETCH(QString, editorTitle);

    QPointer<MNewDlg> dialog = new MNewDlg(m_window.get());
    dialog->loadList(viewKind, -1);
    dialog->show();
    QVERIFY(waitForActiveWindow(dialog));
    // Runs presses − 1 times; with 2 presses one Return on the main window's first tile,
    // "Faktura", loads the kinds, and the loop checks that list before the last press.
    for (int press = 1; press < presses; ++press) {
        QVERIFY(pressReturn());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(items(dialog->listView()), invoiceKinds + QStringList{"Faktura RR|0|11"});
    }
    // Focus on the list and a disabled OK show that the last Return is handled by the list's own
    // first tile, not by a default button.
    QCOMPARE(QApplication::focusWidget(), dialog->listView());
    QVERIFY(!dialog->okButton()->isEnabled());
    QVERIFY(pressReturn());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, unreachableMilliseconds);
    auto* editor = m_window->findChild<MInvoiceDlg*>();
    QCOMPARE(editor ? editor->windowTitle() : QString(), editorTitle);
}

void TestChoosers::enterAtOnceInOpenChooser()
{
    QPointer<MOpenDlg> dialog = new MOpenDlg(m_window.get());
    dialog->show();
    QVERIFY(waitForActiveWindow(dialog));
    QVERIFY(pressReturn());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, unreachableMilliseconds);
    // The open chooser's first tile is the sales list, so a single Return opens its tab.
    QCOMPARE(m_window->tabMain()->currentWidget()->accessibleName(), QStringLiteral("MInvoiceDbView_Sell"));
}

INVOICE_TEST_MAIN(TestChoosers)
#include "tst_choosers.moc"
