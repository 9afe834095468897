/*
 * Drives the real main window against a freshly built test database and checks that no action,
 * button or chooser tile it reaches is drawn without a picture. initTestCase builds the database,
 * opens the window and inserts a seller and one sales invoice, so that document lists have a row
 * to act on. Each test reaches its dialog by clicking the window's toolbar. runChooser deals with
 * a chooser that runs modally by polling from a timer that fires inside the chooser's own event
 * loop. blankIcons must return an empty list for each widget reached, and cleanup deletes any
 * invoice editor left behind.
 */
#include "MTestActiveWindow.h"
#include "MTestClicks.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestIcon.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// A user who finds the commands by their pictures: every action, button and chooser tile
// of the main window, of each list it opens and of the invoice editor shows a picture.
// The choosers and the editor are reached through the window's own toolbar with clicks.
class TestEveryIconDraws : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void windowActionsAndButtons();
    void openChooserAndTheListItOpens_data();
    void openChooserAndTheListItOpens();
    void newChooserAndTheEditor();
    void documentViewChoosers_data();
    void documentViewChoosers();

private:
    // Clicks the toolbar's `command` and hands the chooser it runs modally to `within`.
    bool runChooser(const QString& command, const std::function<void(QDialog*)>& within);

    // Created in initTestCase once the database file exists, and destroyed in cleanupTestCase, so
    // every test shares one window.
    std::unique_ptr<MAppWnd> m_window;
};

namespace {

// Searches from the model's first row for one item whose display text equals text exactly; with no
// match, value(0) gives an invalid index.
QModelIndex tileNamed(const QListView* list, const QString& text)
{
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    return found.value(0);
}

// Double-clicks a chooser's tile as the user does, once the list has laid it out.
void doubleClickTile(QListView* list, const QString& text)
{
    const QModelIndex tile = tileNamed(list, text);
    // QVERIFY returns from this helper only, reporting the missing tile's text.
    QVERIFY2(tile.isValid(), qPrintable(text));
    // A tile not yet laid out has an invalid visual rect, and a click at its centre would land
    // somewhere else.
    QVERIFY(QTest::qWaitFor([&] { return list->visualRect(tile).isValid(); }, unreachableMilliseconds));
    doubleClickAt(list->viewport(), list->visualRect(tile).center());
}

} // namespace

void TestEveryIconDraws::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The file is built and closed before the window exists, so the window is created against a
    // database the test no longer holds open.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    // The window shows once its splash has stood its time.
    QVERIFY(waitForActiveWindow(m_window.get()));
    // Rows are added once the window is up; the invoice's id_seller refers to the seller inserted
    // just before it.
    MTestDatabase::insert(QStringLiteral("invoice_seller"), {{"id", 1}, {"firm", "Morva"},
                                                             {"invoice_index_format_text", "FV [nr]/[rrrr]"}});
    MTestDatabase::insert(QStringLiteral("invoice"), {{"invoice_kind", 0},
                                                      {"invoice_index", 1},
                                                      {"id_seller", 1},
                                                      {"date_put", "2024-03-05 00:00:00"},
                                                      {"date_sell", "2024-03-05 00:00:00"},
                                                      {"date_pay", "2024-03-19 00:00:00"}});
}

void TestEveryIconDraws::cleanupTestCase()
{
    m_window.reset();
}

void TestEveryIconDraws::cleanup()
{
    // Deleting a null pointer does nothing, so this is harmless after tests that open no editor.
    delete m_window->findChild<MInvoiceDlg*>();
}

bool TestEveryIconDraws::runChooser(const QString& command, const std::function<void(QDialog*)>& within)
{
    // A command missing from the toolbar fails the caller's QVERIFY through the false result, and
    // nothing is clicked.
    QToolButton* button = toolBarButton(m_window.get(), command);
    if (!button)
        return false;
    bool reached = false;
    // The chooser runs its own loop: it is looked at and answered from within it.
    auto* poll = new QTimer(this);
    // reached and within are captured by reference, which holds because the timer is deleted
    // before this function returns.
    connect(poll, &QTimer::timeout, this, [poll, &reached, &within] {
        auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!chooser || !chooser->isVisible())
            return;
        // Stopped first so that within, which may itself spin event loops while waiting or
        // clicking, runs only once.
        poll->stop();
        reached = true;
        within(chooser);
        // A chooser the test left open is closed, so that the click returns.
        if (QApplication::activeModalWidget() == chooser)
            chooser->reject();
    });
    // Polls every 10 ms from the moment of the click onward.
    poll->start(10);
    QTest::mouseClick(button, Qt::LeftButton);
    // If no modal dialog appeared, the click returned at once and the timer never fired, leaving
    // reached false.
    delete poll;
    return reached;
}

void TestEveryIconDraws::windowActionsAndButtons()
{
    // Runs first in declaration order, before any tab has been opened through the choosers.
    QCOMPARE(blankIcons(m_window.get(), QStringLiteral("okno")), QStringList());
}

void TestEveryIconDraws::openChooserAndTheListItOpens_data()
{
    // Each row pairs a tile's exact text with the accessible name that the tab it opens must
    // carry.
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("view");
    QTest::newRow("sales") << "Faktury sprzedaży" << "MInvoiceDbView_Sell";
    QTest::newRow("purchases") << "Faktury zakupu" << "MInvoiceDbView_Buy";
    QTest::newRow("sellers") << "Sprzedawcy" << "MSellerDbView";
    QTest::newRow("buyers") << "Kontrahenci" << "MBuyerDbView";
    QTest::newRow("products") << "Produkty" << "MProductDbView";
    QTest::newRow("closing texts") << "Teksty końcowe" << "MEndTextDbView";
    QTest::newRow("currency ratings") << "Notowania walutowe" << "MCurrencyRatingDbView";
    QTest::newRow("VAT register") << "Rejestr VAT" << "MInvoiceRegisterView";
}

void TestEveryIconDraws::openChooserAndTheListItOpens()
{
    QFETCH(QString, tile);
    QFETCH(QString, view);
    QStringList blank;
    // blank is filled inside the chooser but compared after the click returns; a failed QCOMPARE
    // ends only the lambda, and runChooser then rejects the chooser if it is still open.
    QVERIFY(runChooser(QStringLiteral("Otwórz"), [&](QDialog* chooser) {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Otwórz..."));
        blank = blankIcons(chooser, chooser->windowTitle());
        doubleClickTile(chooser->findChild<QListView*>(), tile);
    }));
    QCOMPARE(blank, QStringList());
    // The double-click closed the chooser and should leave the new list as the current tab.
    QWidget* opened = m_window->tabMain()->currentWidget();
    QVERIFY(opened);
    QCOMPARE(opened->accessibleName(), view);
    QCOMPARE(blankIcons(opened, tile), QStringList());
}

void TestEveryIconDraws::newChooserAndTheEditor()
{
    QStringList blank;
    QVERIFY(runChooser(QStringLiteral("Nowy"), [&](QDialog* chooser) {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Nowy..."));
        auto* list = chooser->findChild<QListView*>();
        // The same list view is refilled after the first double-click: 8 tiles at the top level, 7
        // after Faktura, and both levels are checked for blank pictures.
        QCOMPARE(list->model()->rowCount(), 8);
        blank += blankIcons(chooser, QStringLiteral("Nowy..."));
        doubleClickTile(list, QStringLiteral("Faktura"));
        QCOMPARE(list->model()->rowCount(), 7);
        blank += blankIcons(chooser, QStringLiteral("Nowy... > Faktura"));
        // An advance invoice shows every page of the editor, the joined invoices' too.
        doubleClickTile(list, QStringLiteral("Faktura zaliczkowa"));
    }));
    QCOMPARE(blank, QStringList());
    auto* editor = m_window->findChild<MInvoiceDlg*>();
    QVERIFY(editor);
    // 19 is the document kind the editor must report for the tile chosen above.
    QCOMPARE(editor->docKind(), 19);
    QCOMPARE(blankIcons(editor, editor->windowTitle()), QStringList());
    // "Zamień" on the products page and on the joined invoices' page.
    int changes = 0;
    // findChildren searches every descendant, so actions on pages not shown are counted too.
    for (QAction* action : editor->findChildren<QAction*>())
        changes += action->text() == QStringLiteral("Zamień") ? 1 : 0;
    QCOMPARE(changes, 2);

    // The fold button's picture follows what it does next.
    QPushButton* fold = pushButtonNamed(editor, QStringLiteral("Minimalizuj"));
    QVERIFY(fold);
    // The pixmap at the button's own icon size is kept, to compare after each click.
    const QImage folding = fold->icon().pixmap(fold->iconSize()).toImage();
    QTest::mouseClick(fold, Qt::LeftButton);
    QCOMPARE(fold->text().trimmed(), QStringLiteral("Maksymalizuj"));
    QCOMPARE(blankIcons(fold, QStringLiteral("Maksymalizuj")), QStringList());
    // One click changes both the text and the picture; the second click must bring back the very
    // first image.
    QVERIFY(fold->icon().pixmap(fold->iconSize()).toImage() != folding);
    QTest::mouseClick(fold, Qt::LeftButton);
    QCOMPARE(fold->text().trimmed(), QStringLiteral("Minimalizuj"));
    QVERIFY(fold->icon().pixmap(fold->iconSize()).toImage() == folding);
}

void TestEveryIconDraws::documentViewChoosers_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("preview") << "Podgląd";
    QTest::newRow("print") << "Drukuj";
    QTest::newRow("PDF") << "Generuj PDF";
    QTest::newRow("e-mail") << "Wyślij PDF e-mailem";
}

void TestEveryIconDraws::documentViewChoosers()
{
    QFETCH(QString, command);
    // The single invoice inserted in initTestCase gives this list its first row, which is clicked
    // below to make it current.
    MRecordDbView* sales = openListTab(m_window.get(), 7);
    QVERIFY(sales);
    MTableView* table = sales->tableView();
    // Waits until the table shows a first cell; a click before that would hit nothing.
    QVERIFY(QTest::qWaitFor([table] { return shownCell(table, 0).isValid(); }, unreachableMilliseconds));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, shownCell(table, 0).center());
    QToolButton* button = toolBarButton(m_window.get(), command);
    QVERIFY(button);
    // The document commands are enabled only once a row is current, which may happen after the
    // click has returned.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), unreachableMilliseconds);
    QTest::mouseClick(button, Qt::LeftButton);
    // Unlike with runChooser, the chooser must be the active modal widget right after the click
    // returns, and it is closed here with reject.
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(chooser);
    QVERIFY(chooser->findChild<QListView*>());
    QCOMPARE(blankIcons(chooser, command), QStringList());
    chooser->reject();
}

INVOICE_TEST_MAIN(TestEveryIconDraws)
#include "tst_everyicondraws.moc"
