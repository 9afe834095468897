/*
 * Tests how the main window manages its tabs of lists: restoring the tabs stored in
 * TAB_MAIN_OPENED and TAB_MAIN_CURRENT, storing them again as they change, opening one tab per
 * list kind, passing change notices to the lists, routing menu commands to the current view and
 * enabling menu actions by view and editor, plus the filter toggle and the reading of printer
 * margins. TestAppWnd overrides createListView so that each list the window opens through that
 * factory is a FakeView named like the real view; FakeView answers the window's state queries and
 * records each slot call in calls, which the tests compare. One window is built in initTestCase on
 * a database that already holds stored tabs, and it lives for the whole run, so most tests end
 * with closeAllTabs to leave an empty tab bar for the next. The order of the slots matters: the
 * first test sees the constructor's own restore and puts the stored options back for the second.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "core/MListTab.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "printing/MPrinterMargins.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QtTest>

#include <memory>

namespace {

// Stands for any view of a tab: it answers the main window's state queries
// and records every call the window makes on it. Real views are recognised
// by the same accessible names and offer the same slots.
class FakeView : public QWidget
{
    Q_OBJECT

public:
    explicit FakeView(const QString& viewName) { setAccessibleName(viewName); }

    // Q_INVOKABLE so the window can reach them by name through the meta-object; each returns the
    // matching field below.
    Q_INVOKABLE bool hasCurrentIndex() const { return current; }
    Q_INVOKABLE int selectedRowCount() const { return rows; }
    Q_INVOKABLE bool isCurrentDefault() const { return isDefault; }

    // Each slot appends its name, with its arguments where it has them, so a test sees the exact
    // calls in order: reloadView(4, 12) leaves "reloadView(4,12)".
    QStringList calls;
    // Set by a test before it asks the window to enable actions: whether a row is current, how
    // many rows are selected, and whether that row is the default one.
    bool current = false;
    int rows = 0;
    bool isDefault = false;

public slots:
    void afterInitWidget() { calls << QStringLiteral("afterInitWidget"); }
    void reloadView(int i, int id) { calls << QStringLiteral("reloadView(%1,%2)").arg(i).arg(id); }
    void updatePreview() { calls << QStringLiteral("updatePreview"); }
    // arg promotes show to int, so the record reads doShowFilter(1) or doShowFilter(0).
    void doShowFilter(bool show) { calls << QStringLiteral("doShowFilter(%1)").arg(show); }
    void doNew() { calls << QStringLiteral("doNew"); }
    void doEdit() { calls << QStringLiteral("doEdit"); }
    void doDelete() { calls << QStringLiteral("doDelete"); }
    void doExportCsv() { calls << QStringLiteral("doExportCsv"); }
    void doDefault() { calls << QStringLiteral("doDefault"); }
    void doDocAdd() { calls << QStringLiteral("doDocAdd"); }
    void doDocEdit() { calls << QStringLiteral("doDocEdit"); }
    void doDocDelete() { calls << QStringLiteral("doDocDelete"); }
    void doDocCopy() { calls << QStringLiteral("doDocCopy"); }
    void doDocCorrect() { calls << QStringLiteral("doDocCorrect"); }
    void doDocDuplicate() { calls << QStringLiteral("doDocDuplicate"); }
    void doDocPreview() { calls << QStringLiteral("doDocPreview"); }
    void doDocPrint() { calls << QStringLiteral("doDocPrint"); }
    void doDocPrintPdf() { calls << QStringLiteral("doDocPrintPdf"); }
    void doDocSendMailPdf() { calls << QStringLiteral("doDocSendMailPdf"); }
    void startDocSetSelected() { calls << QStringLiteral("startDocSetSelected"); }
    void doIsPayed() { calls << QStringLiteral("doIsPayed"); }
    void doExportJpkFa() { calls << QStringLiteral("doExportJpkFa"); }
    void doExportJpkVat() { calls << QStringLiteral("doExportJpkVat"); }
    // Both overloads exist and record differently, so a test can tell whether the window passed a
    // view number: the document preview gets -1, the register and statement previews get no
    // argument.
    void startDocPrint() { calls << QStringLiteral("startDocPrint()"); }
    void startDocPrint(int docView) { calls << QStringLiteral("startDocPrint(%1)").arg(docView); }
    void startDocPrintPdf() { calls << QStringLiteral("startDocPrintPdf()"); }
    void startDocPrintPdf(int docView) { calls << QStringLiteral("startDocPrintPdf(%1)").arg(docView); }
    void doSendMailPdf() { calls << QStringLiteral("doSendMailPdf"); }
};

// Stands for the invoice editor, which the window recognises by its class
// name; kept in this file so that it never meets the real one at link time.
class MInvoiceDlg : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;
    // Counts its calls, so a test can see that setEnabledMenuActions reaches an open editor
    // exactly once.
    Q_INVOKABLE void setEnabledActions() { ++enabledActionsCalls; }
    int enabledActionsCalls = 0;
};

// The main window with every list kind available as a fake view.
class TestAppWnd : public MAppWnd
{
protected:
    // The view name comes from the kind's MListTab entry, so a tab opened for kind 3 holds a
    // FakeView named MBuyerDbView and kind 4 one named MProductDbView.
    QWidget* createListView(int kind) override
    {
        const MListTab* tab = MListTab::byKind(kind);
        return new FakeView(tab->viewName);
    }
};

} // namespace

class TestAppWndTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void restoreLeavesStoredTabsUntilTheyChange();
    void restoreReopensStoredListsAndCurrentTab();
    void tabsAreStoredWhenTheyChange();
    void loadTabCreatesOneTabPerKind();
    void changeNoticeOpensListAndReachesListViews();
    void commandGoesToCurrentView_data();
    void commandGoesToCurrentView();
    void operationsFollowViewAndEditor();
    void filterToggleFollowsStoredOption();
    void printerMargins_data();
    void printerMargins();

private:
    FakeView* currentView() const;
    FakeView* openFake(const QString& viewName);
    QAction* action(const QString& text) const;
    void closeAllTabs();

    // Built once in initTestCase and destroyed in cleanupTestCase; every test works on this one
    // window.
    std::unique_ptr<TestAppWnd> m_window;
    // Tabs of an earlier session as the options store them: entries split by ';', each a view
    // name, a comma and a number. Besides buyers and sales it holds an empty entry, a preview, an
    // entry with no number, an unknown name and a product entry with an extra field, and only
    // MBuyerDbView,0 and MInvoiceDbView_Sell,0 are reopened.
    const QString m_storedOpened = QStringLiteral(
        "MBuyerDbView,0;;MInvoicePrintPreview,0;MSellerDbView;Nieznany,0;MInvoiceDbView_Sell,0;MProductDbView,0,0");
};

void TestAppWndTabs::initTestCase()
{
    initInvoiceResources();

    // A database of the current version that remembers tabs of an earlier session.
    MProgramPaths::initPaths();
    // A fresh file at the path the window opens, with the two tab options inserted before any
    // window exists; closing it leaves the window to open the file itself.
    QVERIFY(MTestDatabase::build(MProgramPaths::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::insert(QStringLiteral("_options"), {{"id", "TAB_MAIN_OPENED"}, {"content", m_storedOpened}});
    MTestDatabase::insert(QStringLiteral("_options"),
                          {{"id", "TAB_MAIN_CURRENT"}, {"content", "MInvoiceDbView_Sell,0"}});
    MTestDatabase::close();

    m_window.reset(new TestAppWnd);
    // hasEnded false means the start went through and the window can serve every test.
    QVERIFY(!m_window->hasEnded());
}

void TestAppWndTabs::cleanupTestCase()
{
    m_window.reset();
}

FakeView* TestAppWndTabs::currentView() const
{
    // qobject_cast gives null when the current tab is not a FakeView, such as a real list from the
    // constructor's restore, or when no tab is open.
    return qobject_cast<FakeView*>(m_window->tabMain()->currentWidget());
}

FakeView* TestAppWndTabs::openFake(const QString& viewName)
{
    // Added straight to the tab widget rather than through loadTab, and made current; the window
    // still reacts to the new current tab, as a preview opened this way is sent updatePreview.
    auto* view = new FakeView(viewName);
    m_window->tabMain()->setCurrentIndex(m_window->tabMain()->addTab(view, viewName));
    return view;
}

QAction* TestAppWndTabs::action(const QString& text) const
{
    // Looks up a menu action by its visible text; a missing one ends the whole run through qFatal,
    // so the return after it is never reached.
    const QList<QAction*> actions = m_window->findChildren<QAction*>();
    for (QAction* candidate : actions) {
        if (candidate->text() == text)
            return candidate;
    }
    qFatal("no action %s", qPrintable(text));
    return nullptr;
}

void TestAppWndTabs::closeAllTabs()
{
    // Closes the active tab until none is left; each close stores the tabs anew, so a test ends
    // with an empty tab bar and empty stored options.
    while (m_window->tabMain()->count() > 0)
        m_window->doCloseActiveTab();
}

void TestAppWndTabs::restoreLeavesStoredTabsUntilTheyChange()
{
    // The window's own restore at start (its constructor calls its own view
    // factory) opens the real buyer and sales lists, the stored kinds whose views
    // exist, makes the stored one current and leaves the stored tabs as they were.
    MTabWidget* tabs = m_window->tabMain();
    // Of the seven stored entries only buyers and sales come back, and the sales tab is current as
    // TAB_MAIN_CURRENT says.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(0)->accessibleName(), QStringLiteral("MBuyerDbView"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Kontrahenci"));
    QCOMPARE(tabs->widget(1)->accessibleName(), QStringLiteral("MInvoiceDbView_Sell"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Faktury sprzedaży"));
    QCOMPARE(tabs->currentIndex(), 1);
    // The option in memory and the row in the file still hold the whole earlier string, dropped
    // entries included, as nothing has changed yet.
    QCOMPARE(MOptions::option(QStringLiteral("TAB_MAIN_OPENED")), m_storedOpened);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")), m_storedOpened);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_CURRENT")), QStringLiteral("MInvoiceDbView_Sell,0"));

    // Closing them is a change and is stored.
    m_window->doCloseActiveTab();
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")), QStringLiteral("MBuyerDbView,0"));
    m_window->doCloseActiveTab();
    QCOMPARE(tabs->count(), 0);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")), QString());

    // The next restore starts from the earlier session's tabs again.
    MOptions::setOption(QStringLiteral("TAB_MAIN_OPENED"), m_storedOpened);
    MOptions::setOption(QStringLiteral("TAB_MAIN_CURRENT"), QStringLiteral("MInvoiceDbView_Sell,0"));
}

void TestAppWndTabs::restoreReopensStoredListsAndCurrentTab()
{
    // Runs on the options put back by the first test; this time the views come from TestAppWnd's
    // factory, so both tabs are FakeViews.
    m_window->restoreTabs();

    MTabWidget* tabs = m_window->tabMain();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->widget(0)->accessibleName(), QStringLiteral("MBuyerDbView"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Kontrahenci"));
    QCOMPARE(tabs->widget(1)->accessibleName(), QStringLiteral("MInvoiceDbView_Sell"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Faktury sprzedaży"));
    QCOMPARE(tabs->currentIndex(), 1);
    // The buyer tab, though not current, ran afterInitWidget exactly once.
    QCOMPARE(static_cast<FakeView*>(tabs->widget(0))->calls, QStringList{QStringLiteral("afterInitWidget")});

    // After the restore the file holds only the two reopened entries, in tab order.
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")),
             QStringLiteral("MBuyerDbView,0;MInvoiceDbView_Sell,0"));
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_CURRENT")), QStringLiteral("MInvoiceDbView_Sell,0"));

    // A stored current tab that is not open, or malformed, leaves the current tab alone.
    for (const QString& current : {QStringLiteral("MSellerDbView,0"), QStringLiteral("MBuyerDbView")}) {
        MOptions::setOption(QStringLiteral("TAB_MAIN_CURRENT"), current);
        m_window->restoreTabs();
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->currentIndex(), 1);
    }
    closeAllTabs();
}

void TestAppWndTabs::tabsAreStoredWhenTheyChange()
{
    // Kind 4 opens products and kind 7 sales; the preview opened next is current, and since it is
    // not a stored kind, TAB_MAIN_CURRENT is stored empty.
    m_window->loadTab(4);
    m_window->loadTab(7);
    FakeView* preview = openFake(QStringLiteral("MInvoicePrintPreview"));
    QCOMPARE(preview->calls, QStringList{QStringLiteral("updatePreview")});
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")),
             QStringLiteral("MProductDbView,0;MInvoiceDbView_Sell,0"));
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_CURRENT")), QString());

    // Switching tabs alone rewrites TAB_MAIN_CURRENT.
    m_window->tabMain()->setCurrentIndex(0);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_CURRENT")), QStringLiteral("MProductDbView,0"));

    // Closing tab 0 by index, not the active tab, removes products from both the file and the
    // options in memory.
    m_window->doCloseRequestedTabMain(0);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")), QStringLiteral("MInvoiceDbView_Sell,0"));
    QCOMPARE(MOptions::option(QStringLiteral("TAB_MAIN_OPENED")), QStringLiteral("MInvoiceDbView_Sell,0"));

    closeAllTabs();
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")), QString());
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_CURRENT")), QString());
}

void TestAppWndTabs::loadTabCreatesOneTabPerKind()
{
    MTabWidget* tabs = m_window->tabMain();
    // Each load opens its list and makes it current: kind 10 lands at index 1 as the currency
    // ratings.
    m_window->loadTab(3);
    m_window->loadTab(10);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Notowania walutowe"));
    // Loading a kind already open adds no tab and only switches back to it.
    m_window->loadTab(3);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 0);

    // Kinds 0, 1, 9, 11 and -1 open nothing here: the count stays 2 and only the two lists are
    // stored.
    for (int kind : {0, 1, 9, 11, -1}) {
        m_window->loadTab(kind);
        QCOMPARE(tabs->count(), 2);
    }
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("TAB_MAIN_OPENED")),
             QStringLiteral("MBuyerDbView,0;MCurrencyRatingDbView,0"));

    // Every list but the VAT register runs its afterInitWidget once shown.
    m_window->loadTab(5);
    m_window->loadTab(6);
    // The closing texts at index 2 have recorded no call at this point, while the VAT register at
    // index 3 got updatePreview and no afterInitWidget.
    QCOMPARE(static_cast<FakeView*>(tabs->widget(2))->calls, QStringList());
    QCOMPARE(static_cast<FakeView*>(tabs->widget(3))->calls, QStringList{QStringLiteral("updatePreview")});
    QCOMPARE(tabs->tabText(2), QStringLiteral("Teksty końcowe"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Rejestr VAT sprzedaży"));
    closeAllTabs();
}

void TestAppWndTabs::changeNoticeOpensListAndReachesListViews()
{
    m_window->loadTab(3);
    m_window->loadTab(6);
    auto* buyers = static_cast<FakeView*>(m_window->tabMain()->widget(0));
    auto* vatRegister = static_cast<FakeView*>(m_window->tabMain()->widget(1));
    // Calls left by the loads are cleared, so only what the notice causes is compared.
    buyers->calls.clear();
    vatRegister->calls.clear();

    // A saved product opens the product list, which reloads and selects it.
    QSignalSpy notices(m_window.get(), &MAppWnd::changeDbObject);
    // Kind 4 with id 12: the product list is not open, so the window opens it, runs
    // afterInitWidget and then passes reloadView(4,12) to it and to the buyer list, but not to the
    // register.
    m_window->doChangeDbObject(4, 12);
    QCOMPARE(m_window->tabMain()->count(), 3);
    FakeView* productList = currentView();
    QCOMPARE(productList->accessibleName(), QStringLiteral("MProductDbView"));
    QCOMPARE(productList->calls, (QStringList{QStringLiteral("afterInitWidget"), QStringLiteral("reloadView(4,12)")}));
    QCOMPARE(buyers->calls, QStringList{QStringLiteral("reloadView(4,12)")});
    QCOMPARE(vatRegister->calls, QStringList());
    QCOMPARE(notices.count(), 1);

    // A reload of a list already open makes it current and tells every list.
    m_window->loadTab(3, true);
    QCOMPARE(currentView(), buyers);
    QCOMPARE(notices.count(), 2);
    QCOMPARE(notices.at(1), (QList<QVariant>{3, 0}));
    QCOMPARE(productList->calls.last(), QStringLiteral("reloadView(3,0)"));

    // A kind without a list is passed on all the same.
    m_window->doChangeDbObject(9, 2);
    QCOMPARE(m_window->tabMain()->count(), 3);
    QCOMPARE(notices.count(), 3);
    closeAllTabs();
}

void TestAppWndTabs::commandGoesToCurrentView_data()
{
    QTest::addColumn<QString>("viewName");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expectedCall");

    const QString buyers = QStringLiteral("MBuyerDbView");
    const QString ratings = QStringLiteral("MCurrencyRatingDbView");
    const QString sales = QStringLiteral("MInvoiceDbView_Sell");
    const QString purchases = QStringLiteral("MInvoiceDbView_Buy");
    const QString preview = QStringLiteral("MInvoicePrintPreview");
    const QString statement = QStringLiteral("MInvoiceSetSelectedPrintPreview");
    const QString vatRegister = QStringLiteral("MInvoiceRegisterView");

    // Each row opens viewName and invokes command on the window; expectedCall is the one call the
    // view must record, empty where the command does nothing there. So doAdd becomes doNew on
    // buyers but doDocAdd on sales.
    QTest::newRow("Dodaj on buyers") << buyers << "doAdd" << "doNew";
    QTest::newRow("Dodaj on sales") << sales << "doAdd" << "doDocAdd";
    QTest::newRow("Edytuj on closing texts") << QStringLiteral("MEndTextDbView") << "doEdit" << "doEdit";
    QTest::newRow("Edytuj on purchases") << purchases << "doEdit" << "doDocEdit";
    QTest::newRow("Usuń on products") << QStringLiteral("MProductDbView") << "doDelete" << "doDelete";
    QTest::newRow("Usuń on ratings") << ratings << "doDelete" << "doDelete";
    QTest::newRow("Usuń on sales") << sales << "doDelete" << "doDocDelete";
    QTest::newRow("Eksportuj do CSV on sellers") << QStringLiteral("MSellerDbView") << "doExportCsv" << "doExportCsv";
    QTest::newRow("Eksportuj do CSV on purchases") << purchases << "doExportCsv" << "doExportCsv";
    QTest::newRow("Eksportuj do CSV on ratings: none") << ratings << "doExportCsv" << QString();
    QTest::newRow("Domyślny on sellers") << QStringLiteral("MSellerDbView") << "doDefault" << "doDefault";
    QTest::newRow("Domyślny on buyers: none") << buyers << "doDefault" << QString();
    QTest::newRow("Kopiuj on sales") << sales << "doCopy" << "doDocCopy";
    QTest::newRow("Kopiuj on buyers: none") << buyers << "doCopy" << QString();
    QTest::newRow("Koryguj on purchases") << purchases << "doCorrect" << "doDocCorrect";
    QTest::newRow("Duplikat on sales") << sales << "doDuplicate" << "doDocDuplicate";
    QTest::newRow("Podgląd on sales") << sales << "doPreview" << "doDocPreview";
    QTest::newRow("Podgląd on document preview: none") << preview << "doPreview" << QString();
    QTest::newRow("Drukuj on sales") << sales << "doPrint" << "doDocPrint";
    // Print from the document preview passes -1; from the register and statement previews it
    // passes no argument.
    QTest::newRow("Drukuj on document preview") << preview << "doPrint" << "startDocPrint(-1)";
    QTest::newRow("Drukuj on VAT register") << vatRegister << "doPrint" << "startDocPrint()";
    QTest::newRow("Drukuj on statement preview") << statement << "doPrint" << "startDocPrint()";
    QTest::newRow("Drukuj on buyers: none") << buyers << "doPrint" << QString();
    QTest::newRow("Generuj PDF on purchases") << purchases << "doPrintPdf" << "doDocPrintPdf";
    QTest::newRow("Generuj PDF on document preview") << preview << "doPrintPdf" << "startDocPrintPdf(-1)";
    QTest::newRow("Generuj PDF on VAT register") << vatRegister << "doPrintPdf" << "startDocPrintPdf()";
    QTest::newRow("Generuj PDF on statement preview") << statement << "doPrintPdf" << "startDocPrintPdf()";
    QTest::newRow("Wyślij PDF on sales") << sales << "doSendMailPdf" << "doDocSendMailPdf";
    QTest::newRow("Wyślij PDF on document preview") << preview << "doSendMailPdf" << "doSendMailPdf";
    QTest::newRow("Wyślij PDF on statement preview: none") << statement << "doSendMailPdf" << QString();
    QTest::newRow("Zestawienie on purchases") << purchases << "doSetSelected" << "startDocSetSelected";
    QTest::newRow("Kontrola płatności on sales") << sales << "doIsPayed" << "doIsPayed";
    QTest::newRow("JPK_FA on sales") << sales << "doExportJpkFa" << "doExportJpkFa";
    QTest::newRow("JPK_VAT on sales") << sales << "doExportJpkVat" << "doExportJpkVat";
    QTest::newRow("JPK_FA on purchases: none") << purchases << "doExportJpkFa" << QString();
    QTest::newRow("JPK_VAT on purchases: none") << purchases << "doExportJpkVat" << QString();
}

void TestAppWndTabs::commandGoesToCurrentView()
{
    QFETCH(QString, viewName);
    QFETCH(QString, command);
    QFETCH(QString, expectedCall);

    // Without a tab a command does nothing.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), qPrintable(command)));

    // Another view is opened first, so the test also shows that a command never reaches a tab that
    // is not current; buyers give way to sellers where the row itself is about buyers.
    FakeView* other = openFake(QStringLiteral("MBuyerDbView") == viewName ? QStringLiteral("MSellerDbView")
                                                                          : QStringLiteral("MBuyerDbView"));
    FakeView* view = openFake(viewName);
    // Calls made while opening, such as updatePreview on a preview, are dropped before the command
    // runs.
    other->calls.clear();
    view->calls.clear();
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), qPrintable(command)));
    QCOMPARE(view->calls, expectedCall.isEmpty() ? QStringList() : QStringList{expectedCall});
    QCOMPARE(other->calls, QStringList());
    closeAllTabs();
}

void TestAppWndTabs::operationsFollowViewAndEditor()
{
    // JPK_FA shown and JPK_VAT hidden, so the states of their two actions can be told apart.
    MOptions::setOption(QStringLiteral("JPK_FA_SHOW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("JPK_VAT_SHOW"), QStringLiteral("0"));
    FakeView* sales = openFake(QStringLiteral("MInvoiceDbView_Sell"));
    sales->current = true;
    sales->rows = 1;
    // A sales list with one current, selected row: the listed document actions are enabled,
    // JPK_VAT stays off by its option, and Domyślny is off on sales.
    m_window->setEnabledMenuActions();
    for (const char* text : {"Dodaj", "Edytuj", "Kopiuj", "Podgląd", "Wyślij PDF e-mailem", "Eksportuj do JPK_FA"})
        QVERIFY2(action(QString::fromUtf8(text))->isEnabled(), text);
    QVERIFY(!action(QStringLiteral("Eksportuj do JPK_VAT"))->isEnabled());
    QVERIFY(!action(QStringLiteral("Domyślny"))->isEnabled());

    // An MInvoiceDlg owned by the window, connected to doFinishedInvoiceDlg and deleted on close,
    // so the window can find the editor while it is shown.
    auto* editor = new MInvoiceDlg(m_window.get());
    connect(editor, &QDialog::finished, m_window.get(), &MAppWnd::doFinishedInvoiceDlg);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    // With the editor open, the actions that change documents are off and those that preview,
    // print or send stay on; the editor gets setEnabledActions once.
    m_window->setEnabledMenuActions();
    QCOMPARE(editor->enabledActionsCalls, 1);
    for (const char* text : {"Dodaj", "Edytuj", "Usuń", "Kopiuj", "Koryguj", "Duplikat"})
        QVERIFY2(!action(QString::fromUtf8(text))->isEnabled(), text);
    for (const char* text : {"Podgląd", "Drukuj", "Generuj PDF", "Wyślij PDF e-mailem", "Zestawienie",
                             "Kontrola płatności"})
        QVERIFY2(action(QString::fromUtf8(text))->isEnabled(), text);

    // Once the editor is gone the operations come back by themselves.
    QPointer<MInvoiceDlg> closing = editor;
    editor->close();
    QTRY_VERIFY(!closing);
    // doFinishedInvoiceDlg enables the actions again with no further call from the test.
    QTRY_VERIFY(action(QStringLiteral("Edytuj"))->isEnabled());
    QVERIFY(action(QStringLiteral("Dodaj"))->isEnabled());

    // The default seller as the only selected row checks "Domyślny".
    FakeView* sellers = openFake(QStringLiteral("MSellerDbView"));
    sellers->current = true;
    sellers->rows = 1;
    sellers->isDefault = true;
    m_window->setEnabledMenuActions();
    QVERIFY(action(QStringLiteral("Domyślny"))->isEnabled());
    QVERIFY(action(QStringLiteral("Domyślny"))->isChecked());

    // A preview disables all but its own operations and unchecks "Domyślny".
    openFake(QStringLiteral("MInvoicePrintPreview"));
    QVERIFY(!action(QStringLiteral("Domyślny"))->isChecked());
    QVERIFY(!action(QStringLiteral("Edytuj"))->isEnabled());
    QVERIFY(action(QStringLiteral("Wyślij PDF e-mailem"))->isEnabled());
    closeAllTabs();
    QVERIFY(!action(QStringLiteral("Drukuj"))->isEnabled());
}

void TestAppWndTabs::filterToggleFollowsStoredOption()
{
    // Each list has its own FILTER_SHOW_ option; sellers start hidden and the VAT register shown.
    QAction* filter = action(QStringLiteral("Filtracja"));
    MOptions::setOption(QStringLiteral("FILTER_SHOW_SELLER_DB_VIEW"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("FILTER_SHOW_INVOICE_REGISTER_VIEW"), QStringLiteral("1"));

    FakeView* sellers = openFake(QStringLiteral("MSellerDbView"));
    QVERIFY(filter->isEnabled());
    QVERIFY(!filter->isChecked());
    // Triggering flips the checked state and sends the new one to the current view: hidden sellers
    // get doShowFilter(1).
    filter->trigger();
    QCOMPARE(sellers->calls, QStringList{QStringLiteral("doShowFilter(1)")});

    FakeView* vatRegister = openFake(QStringLiteral("MInvoiceRegisterView"));
    // Switching to the register checks the action from that list's own option.
    QVERIFY(filter->isChecked());
    vatRegister->calls.clear();
    filter->trigger();
    QCOMPARE(vatRegister->calls, QStringList{QStringLiteral("doShowFilter(0)")});

    openFake(QStringLiteral("MInvoicePrintPreview"));
    // A preview has no filter, so the action is disabled and unchecked.
    QVERIFY(!filter->isEnabled());
    QVERIFY(!filter->isChecked());
    closeAllTabs();
}

void TestAppWndTabs::printerMargins_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<double>>("expected");

    QTest::newRow("four margins") << "10;15;10;20" << QList<double>{10, 15, 10, 20};
    QTest::newRow("fractions") << "7.5;5;12.25;0" << QList<double>{7.5, 5, 12.25, 0};
    // A part that is not a number reads as 0 while the others keep their values; fewer than four
    // parts, or none at all, give the default 5 on every side.
    QTest::newRow("a part that is not a number") << "abc;5;5;8" << QList<double>{0, 5, 5, 8};
    QTest::newRow("fewer than four parts") << "10;15" << QList<double>{5, 5, 5, 5};
    QTest::newRow("empty") << "" << QList<double>{5, 5, 5, 5};
}

void TestAppWndTabs::printerMargins()
{
    QFETCH(QString, stored);
    QFETCH(QList<double>, expected);

    MOptions::setOption(QStringLiteral("PRINTER_MARGINS"), stored);
    MPrinterMargins::load();
    const QVector<double> actual = MPrinterMargins::values();
    // values() returns a QVector, copied into a QList so that it compares with the type of the
    // expected column.
    QCOMPARE(QList<double>(actual.begin(), actual.end()), expected);
}

INVOICE_TEST_MAIN(TestAppWndTabs)
#include "tst_appwndtabs.moc"
