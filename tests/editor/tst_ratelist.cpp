/*
 * Drives the whole application through the mouse and keyboard to check that a VAT rate typed into
 * the open rate list is the one saved. Each test opens a product dialog, either from the product
 * list's add button or by double-clicking a line in the invoice editor. withProductDialog finds
 * the dialog once it shows and runs the typing steps on it. typeRateAndConfirm opens the rate
 * combo, types and confirms, then presses OK. The test then polls the database, and for an editor
 * line also the line model, for the rate. The window lives for the whole test case, init empties
 * the product tables before each row, and cleanup closes the editor and every tab.
 */
#include "MTestActiveWindow.h"
#include "MTestClicks.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestModalWork.h"
#include "MTestRecordList.h"
#include "catalog/MProductDlg.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MInvoiceProductItemDelegate.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// A VAT rate chosen as a user does it: the rate combo clicked open, its list
// showing "23%", the rate typed into the list and Enter; in the product dialog
// of the product list and in the editor's line dialog, both opened from the
// main window. The rate typed is the rate stored.
class TestRateList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void typedIntoTheOpenListOfANewProduct_data();
    void typedIntoTheOpenListOfANewProduct();
    void typedIntoTheOpenListOfAnEditorLine_data();
    void typedIntoTheOpenListOfAnEditorLine();

private:
    // Runs `within` on the product dialog that `open` shows, whether the dialog
    // runs a loop of its own or not; false when none showed.
    bool withProductDialog(const std::function<void()>& open, const std::function<void(MProductDlg*)>& within);
    // Shared data for both tests: the keys typed and the combo text that must follow Enter.
    static void addTypedColumns();
    // Clicks the rate combo open, types into its list and takes the row with Enter.
    static void typeIntoOpenList(QComboBox* vat, const QString& typed);
    // Types the rate into the dialog's open rate list, then clicks OK; returns the rate shown before OK.
    static QString typeRateAndConfirm(MProductDlg* dialog, const QString& typed);

    // Created once in initTestCase and destroyed in cleanupTestCase, before the keyboard interval
    // is restored.
    std::unique_ptr<MAppWnd> m_window;
    int m_keyboardInterval = 0;
};

namespace {

// Clicks the tab's centre on the tab bar, as a user would; when no tab has the text, it does
// nothing.
void clickTab(QTabWidget* tabs, const QString& text)
{
    for (int index = 0; index < tabs->count(); ++index) {
        if (tabs->tabText(index) == text) {
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
            return;
        }
    }
}

} // namespace

void TestRateList::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The database is built at the window's data path and closed again before the window is
    // created.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    QVERIFY(waitForActiveWindow(m_window.get()));
    // The keys of one rate stay one search even when a loaded machine holds the test back.
    m_keyboardInterval = QApplication::keyboardInputInterval();
    // Three seconds between keys keeps, for example, "z" and "w" within one keyboard search of the
    // list.
    QApplication::setKeyboardInputInterval(3000);
}

void TestRateList::cleanupTestCase()
{
    m_window.reset();
    // Restores the interval saved in initTestCase.
    QApplication::setKeyboardInputInterval(m_keyboardInterval);
}

void TestRateList::init()
{
    // Each row starts with empty product tables, so the checks find exactly one saved row.
    for (const char* table : {"product", "__invoice_product", "__invoice_product_misc"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

void TestRateList::cleanup()
{
    // The editor found is deleted so the next row opens a fresh one.
    if (auto* editor = m_window->findChild<MInvoiceDlg*>())
        delete editor;
    // Deleting a page takes it out of the tab widget, so the count falls and the loop ends.
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
}

bool TestRateList::withProductDialog(const std::function<void()>& open,
                                     const std::function<void(MProductDlg*)>& within)
{
    MTestModalWork work(
        QStringLiteral("the product dialog"),
        [this]() -> QWidget* {
            // The first visible product dialog is taken; hidden ones left from earlier rows are
            // skipped.
            for (MProductDlg* dialog : m_window->findChildren<MProductDlg*>()) {
                if (dialog->isVisible())
                    return dialog;
            }
            return nullptr;
        },
        [&within](QWidget* dialog) { within(static_cast<MProductDlg*>(dialog)); });
    // Called only once the work is set up, so the work is in place when the dialog appears.
    open();
    return work.waitDone();
}

void TestRateList::addTypedColumns()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("picked");
    QTest::newRow("8, not 80") << "8" << "8%";
    QTest::newRow("5, not 50") << "5" << "5%";
    QTest::newRow("0, not 10") << "0" << "0%";
    QTest::newRow("zw") << "zw" << "zw.";
}

void TestRateList::typeIntoOpenList(QComboBox* vat, const QString& typed)
{
    // Both tests arrange for the dialog to open at 23%, and typing starts from there.
    QCOMPARE(vat->currentText(), QStringLiteral("23%"));
    QTest::mouseClick(vat, Qt::LeftButton);
    QAbstractItemView* list = vat->view();
    // Polled, since the popup does not become visible at the moment of the click.
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("23%"));
    // Each character is a separate key event; the raised input interval keeps them one search.
    QTest::keyClicks(list, typed);
    QTest::keyClick(list, Qt::Key_Return);
    // Enter must close the popup; a list left open would catch the later OK click.
    QTRY_VERIFY(!list->isVisible());
}

QString TestRateList::typeRateAndConfirm(MProductDlg* dialog, const QString& typed)
{
    auto* vat = dialog->findChild<QComboBox*>(QStringLiteral("vat"));
    typeIntoOpenList(vat, typed);
    // Read before OK, while the dialog still shows the chosen rate.
    const QString shown = vat->currentText();
    // A list left open would take the click.
    if (QTest::currentTestFailed())
        return shown;
    QPushButton* ok = pushButtonNamed(dialog, QStringLiteral("OK"));
    // Without an OK button nothing is clicked, and the later database check fails.
    if (ok)
        QTest::mouseClick(ok, Qt::LeftButton);
    return shown;
}

void TestRateList::typedIntoTheOpenListOfANewProduct_data()
{
    addTypedColumns();
}

void TestRateList::typedIntoTheOpenListOfANewProduct()
{
    QFETCH(QString, typed);
    QFETCH(QString, picked);

    QVERIFY(openListTab(m_window.get(), 4));
    QToolButton* add = toolBarButton(m_window.get(), QStringLiteral("Dodaj"));
    QVERIFY(add);
    QString shown;
    const bool reached = withProductDialog([add] { QTest::mouseClick(add, Qt::LeftButton); },
                                           [&](MProductDlg* dialog) {
                                               // The name is set so the saved row can be matched as
                                               // "Pomidory|rate".
                                               dialog->findChild<QLineEdit*>(QStringLiteral("name"))
                                                   ->setText(QStringLiteral("Pomidory"));
                                               dialog->findChild<QLineEdit*>(QStringLiteral("netto_price"))
                                                   ->setText(QStringLiteral("10"));
                                               shown = typeRateAndConfirm(dialog, typed);
                                           });
    QVERIFY(reached);
    QCOMPARE(shown, picked);
    // Rows come back as "name|vat_text"; polled because saving can land after the click returns.
    QTRY_COMPARE(MTestDatabase::rows(QStringLiteral("SELECT name, vat_text FROM product")),
                 QStringList{QStringLiteral("Pomidory|") + picked});
}

void TestRateList::typedIntoTheOpenListOfAnEditorLine_data()
{
    addTypedColumns();
}

void TestRateList::typedIntoTheOpenListOfAnEditorLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, picked);

    // Stored at 23% so that the line dialog opens at the rate typeIntoOpenList expects.
    MTestDatabase::insert(QStringLiteral("product"), {{"name", "Ogórki"}, {"netto_price", 10}, {"brutto_price", 12.3},
                                                      {"vat", 23}, {"vat_text", "23%"}, {"count_from_netto", 1}});
    m_window->newRecord(0, 0);
    auto* editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    MTableView* lines = nullptr;
    // The lines table is the one whose column 2 uses the product-line delegate.
    for (MTableView* table : editor->findChildren<MTableView*>()) {
        if (dynamic_cast<MInvoiceProductItemDelegate*>(table->itemDelegateForColumn(2)))
            lines = table;
    }
    QVERIFY(lines);
    // Every tab widget in the editor is asked for its "Produkty" tab, so the lines table becomes
    // visible.
    for (QTabWidget* tabs : editor->findChildren<QTabWidget*>())
        clickTab(tabs, QStringLiteral("Produkty"));
    QTRY_VERIFY(lines->isVisible());

    // The product taken from the product list with the page's own "Dodaj".
    MTableView* products = openListTab(m_window.get(), 4)->tableView();
    selectListRows(products, {0});
    // The add button on the lines page's own toolbar, not the main window's.
    QToolButton* add = toolBarButton(lines->parentWidget(), QStringLiteral("Dodaj"));
    QVERIFY(add);
    // Polled, since the button becomes enabled only once a product row is selected.
    QTRY_VERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_VERIFY(lines->model() && lines->model()->rowCount() == 1);

    const QModelIndex line = lines->model()->index(0, 2);
    QTRY_VERIFY(lines->visualRect(line).isValid());
    QString shown;
    const bool reached =
        withProductDialog([&] { doubleClickAt(lines->viewport(), lines->visualRect(line).center()); },
                          [&](MProductDlg* dialog) { shown = typeRateAndConfirm(dialog, typed); });
    QVERIFY(reached);
    QCOMPARE(shown, picked);
    QTRY_COMPARE(MTestDatabase::rows(QStringLiteral("SELECT name, vat_text FROM __invoice_product")),
                 QStringList{QStringLiteral("Ogórki|") + picked});
    // Column 11 holds the line's rate text, so the table must show the typed rate too.
    QTRY_COMPARE(lines->model()->index(0, 11).data().toString(), picked);
}

INVOICE_TEST_MAIN(TestRateList)
#include "tst_ratelist.moc"
