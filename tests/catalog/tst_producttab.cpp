/*
 * Drives the real main window over a freshly built database: a product is entered through its
 * dialog, found selected in the product tab with its gross price, then edited, re-added and filed
 * into two catalogs. Qt Test runs the private slots in declaration order, and they share one
 * window and one database, so the later tests rely on the single product the first one saves. The
 * helpers search the window's children, so they only see actions, dialogs and tabs the window
 * owns.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "catalog/MProductCatalogDlg.h"
#include "catalog/MProductCatalogJoinDlg.h"
#include "catalog/MProductDbView.h"
#include "catalog/MProductDlg.h"
#include "core/MAppWnd.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

// The product list and dialogs as the main window opens them: a product created at a net
// price, listed with its gross price, filed into catalogs.
class TestProductTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void newProductIsListedAndSelected();
    void commandsReachTheProductList();
    void selectedProductIsFiledIntoCatalogs();

private:
    QAction* action(const QString& text) const;
    template <class Dialog>
    Dialog* visibleDialog() const;
    static void clickOk(QDialog* dialog);
    MProductDbView* productView() const;

    std::unique_ptr<MAppWnd> m_window;
};

void TestProductTab::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The test database is built and closed before MAppWnd is constructed, so the window opens a
    // file that already exists.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();

    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
}

void TestProductTab::cleanupTestCase()
{
    m_window.reset();
}

QAction* TestProductTab::action(const QString& text) const
{
    const QList<QAction*> actions = m_window->findChildren<QAction*>();
    for (QAction* candidate : actions) {
        // Only actions parented directly to the window count, so an action with the same text
        // owned by a child widget is passed over.
        if (candidate->text() == text && candidate->parent() == m_window.get())
            return candidate;
    }
    // qFatal ends the process, so a misspelt action name stops the whole run; the return only
    // satisfies the compiler.
    qFatal("no action %s", qPrintable(text));
    return nullptr;
}

template <class Dialog>
Dialog* TestProductTab::visibleDialog() const
{
    // A closed dialog that was not deleted is still a child and is skipped by the visibility test;
    // null when none is shown.
    for (Dialog* candidate : m_window->findChildren<Dialog*>()) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

void TestProductTab::clickOk(QDialog* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // A real mouse click on the exact "OK" text runs the dialog's own confirmation, as a
        // user's click would.
        if (button->text() == QLatin1String("OK")) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no OK button");
}

MProductDbView* TestProductTab::productView() const
{
    // A missing tab and a tab of another widget type both give null.
    const int index = m_window->indexOfTab(QStringLiteral("MProductDbView"));
    return index < 0 ? nullptr : qobject_cast<MProductDbView*>(m_window->tabMain()->widget(index));
}

void TestProductTab::newProductIsListedAndSelected()
{
    m_window->newRecord(5, 0);
    auto* dialog = visibleDialog<MProductDlg>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Produkt"));
    QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("vat"))->currentText(), QStringLiteral("23%"));
    dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Śruba ocynkowana"));
    // A net price of 100 at the default 23% gives a gross of 100 × 1.23 = 123, listed as "123,00
    // PLN" with a decimal comma and stored as 123.
    dialog->findChild<QLineEdit*>(QStringLiteral("netto_price"))->setText(QStringLiteral("100"));
    clickOk(dialog);
    QVERIFY(!dialog->isVisible());

    MProductDbView* view = productView();
    QVERIFY(view);
    // Saving must also switch to the product tab and select the new row, whose id is read back
    // from the only product in the table.
    QCOMPARE(m_window->tabMain()->currentWidget(), view);
    QCOMPARE(m_window->tabMain()->tabText(m_window->tabMain()->currentIndex()), QStringLiteral("Produkty"));
    const int id = MTestDatabase::value(QStringLiteral("SELECT id FROM product")).toInt();
    QCOMPARE(view->currentId(), id);
    const QAbstractItemModel* model = view->tableView()->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Śruba ocynkowana"));
    QCOMPARE(model->index(0, 7).data().toString(), QStringLiteral("123,00 PLN"));
    // Each row comes back with its columns joined by '|', so net, gross, rate and rate text are
    // checked in one string.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT netto_price, brutto_price, vat, vat_text FROM product")),
             QStringList{QStringLiteral("100|123|23|23%")});
}

void TestProductTab::commandsReachTheProductList()
{
    MProductDbView* view = productView();
    QVERIFY(view);
    view->tableView()->selectRow(0);
    // QTRY_VERIFY polls until its timeout, since the actions follow the selection change and need
    // not be updated before this call returns.
    QTRY_VERIFY(action(QStringLiteral("Edytuj"))->isEnabled());
    QVERIFY(action(QStringLiteral("Usuń"))->isEnabled());
    QVERIFY(action(QStringLiteral("Eksportuj do CSV"))->isEnabled());

    action(QStringLiteral("Edytuj"))->trigger();
    auto* dialog = visibleDialog<MProductDlg>();
    QVERIFY(dialog);
    // The gross price saved by the previous test appears here; closing hides the dialog so the
    // next visibleDialog lookup cannot return it.
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("brutto_price"))->text(), QStringLiteral("123,00"));
    dialog->close();

    view->tableView()->clearSelection();
    // With neither a selection nor a current index, Edit turns off while Add stays on, and Add
    // must open a blank dialog.
    view->tableView()->setCurrentIndex(QModelIndex());
    QTRY_VERIFY(!action(QStringLiteral("Edytuj"))->isEnabled());
    QVERIFY(action(QStringLiteral("Dodaj"))->isEnabled());
    action(QStringLiteral("Dodaj"))->trigger();
    dialog = visibleDialog<MProductDlg>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("name"))->text(), QString());
    dialog->close();
}

void TestProductTab::selectedProductIsFiledIntoCatalogs()
{
    for (const QString& name : {QStringLiteral("Złącza"), QStringLiteral("Akcesoria")}) {
        auto* catalog = new MProductCatalogDlg(m_window.get());
        catalog->show();
        catalog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(name);
        clickOk(catalog);
    }
    MProductDbView* view = productView();
    view->tableView()->selectRow(0);
    view->doCatalogJoin();
    auto* join = visibleDialog<MProductCatalogJoinDlg>();
    QVERIFY(join);
    auto* edit = join->findChild<QTreeView*>(QStringLiteral("catalogs_edit"));
    QCOMPARE(edit->model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QRect cell = edit->visualRect(edit->model()->index(row, 0));
        // Clicking the centre of each row's first cell is what the database check below expects to
        // file the product into both catalogs.
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    clickOk(join);

    // Sorted by name, "Akcesoria" precedes "Złącza" whatever order they were created in.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT pc.name FROM product_catalog_join pcj JOIN product_catalog pc "
                                                "ON pc.id = pcj.id_catalog ORDER BY pc.name")),
             (QStringList{QStringLiteral("Akcesoria"), QStringLiteral("Złącza")}));
    // The list keeps the product selected after the notice of changed catalogs.
    QCOMPARE(view->currentId(), MTestDatabase::value(QStringLiteral("SELECT id FROM product")).toInt());
}

INVOICE_TEST_MAIN(TestProductTab)
#include "tst_producttab.moc"
