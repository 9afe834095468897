/*
 * Drives the invoice editor MInvoiceDlg inside a real main window over a test database. It reaches
 * into the editor's widgets and action map to check what each document kind shows, which actions
 * are enabled, and how the editor closes. initTestCase builds the database with one record per
 * list the editor looks at, closes it, and only then creates the MAppWnd that every test shares.
 * Most tests open the editor through openEditor, which goes through the window's newRecord, and
 * open list tabs through openList. cleanup deletes the editor and every main tab afterwards, so
 * each test and data row starts with none.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestRecordList.h"
#include "MTestShownBoxes.h"
#include "core/MAppWnd.h"
#include "editor/MInvoiceDlg.h"
#include "records/MRecordDbView.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

// Collects every tab label of `tabs` in index order, or an empty list when there are no tabs, so a
// whole tab bar can be compared to one QStringList.
QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Collects the items of a combo box in index order, in the same way.
QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

// QtTest runs each private slot as a test, in declaration order; a slot ending in _data supplies
// the rows for the slot of the same name without it.
class TestInvoiceDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void formFollowsKind_data();
    void formFollowsKind();
    void marginLocksAreReleased();
    void joinedPageFollowsChosenKind();
    void buyerKindSetsBuyerTabs_data();
    void buyerKindSetsBuyerTabs();
    void actionRights_data();
    void actionRights();
    void actionsFollowMainWindowTab();
    void correctionKeepsItsRating_data();
    void correctionKeepsItsRating();
    void foldingLeavesStrip();
    void secondEditorIsRefused();
    void leavingAsksOnlyAfterChanges_data();
    void leavingAsksOnlyAfterChanges();
    void windowDestroyedWithEditorOpen();

private:
    // Asks the window for a new record of document kind `kind` and returns the editor found
    // afterwards, or null when there is none.
    MInvoiceDlg* openEditor(int kind);
    // Opens the real list of view kind `kind` as the window does, its first row current or none.
    MRecordDbView* openList(int kind, bool current);
    // Looks the action up by key in the editor's action map; every key passed here must be in that
    // map.
    static bool enabled(MInvoiceDlg* editor, const char* key) { return editor->m_actions.value(key)->isEnabled(); }

    // The one main window for all tests, held by pointer so that windowDestroyedWithEditorOpen can
    // destroy it.
    std::unique_ptr<MAppWnd> m_window;
};

void TestInvoiceDlg::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The database file is rebuilt at the path the window reads, so the window created below finds
    // these records.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    // One record in each list whose tab the editor looks at.
    MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Morva"}});
    MTestDatabase::insert(QStringLiteral("buyer"), {{"firm", "Klient"}});
    MTestDatabase::insert(QStringLiteral("product"), {{"name", "Zasuwa"}});
    MTestDatabase::insert(QStringLiteral("end_text"), {{"content", "Dziękujemy"}});
    // The one currency rating that correctionKeepsItsRating drags into the editor from the ratings
    // list.
    MTestDatabase::insert(QStringLiteral("currency_rating"),
                          {{"bank_name", "NBP"}, {"id_currency_from", 1}, {"rating_date", "2026-01-15"},
                           {"currency_amount_from", 1}, {"currency_value", 4.3}});
    for (int kind : {0, 11})
        MTestDatabase::insert(QStringLiteral("invoice"), {{"invoice_kind", kind},
                                                          {"date_put", "2024-01-05 00:00:00"},
                                                          {"date_sell", "2024-01-05 00:00:00"},
                                                          {"date_pay", "2024-01-05 00:00:00"}});
    // The test connection is closed before the window is created over the same file.
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    // A window that has already ended would make every later test fail, so the run stops here
    // instead.
    QVERIFY(!m_window->hasEnded());
    // Sets a default summary count of 1: formFollowsKind expects index 1 for every kind except the
    // rows that force index 0.
    MAppWnd::setOption(QStringLiteral("DEFAULT_SUMMARY_COUNT"), QStringLiteral("1"));
}

MRecordDbView* TestInvoiceDlg::openList(int kind, bool current)
{
    // Null when the window opened no such tab; callers QVERIFY the result.
    MRecordDbView* view = openListTab(m_window.get(), kind);
    if (!view)
        return nullptr;
    MTableView* table = view->tableView();
    // clear() resets both the selection and the current index, so with `current` false the list
    // has no current row, as actionRights checks.
    table->selectionModel()->clear();
    if (current)
        table->selectRow(0);
    return view;
}

void TestInvoiceDlg::cleanup()
{
    // m_window is null once windowDestroyedWithEditorOpen has reset it.
    if (!m_window)
        return;
    // Only one editor may be open (see secondEditorIsRefused), so this one must go before the next
    // test's openEditor can make a new one.
    if (auto* editor = m_window->findChild<MInvoiceDlg*>())
        delete editor;
    // Deleting widget 0 removes it from the tab widget, so the count falls until every list tab is
    // gone.
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
}

MInvoiceDlg* TestInvoiceDlg::openEditor(int kind)
{
    // Picks the first argument from the kind: 9 gives newRecord(7, 9), 1 gives newRecord(1, 1),
    // and any other kind, such as 23, gives newRecord(0, 23).
    m_window->newRecord(kind == 9 ? 7 : kind == 1 ? 1 : 0, kind);
    // Since cleanup left no editor, findChild returns the one this call made.
    return m_window->findChild<MInvoiceDlg*>();
}

void TestInvoiceDlg::formFollowsKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("correction");
    QTest::addColumn<bool>("buyerKinds");
    QTest::addColumn<bool>("options");
    QTest::addColumn<int>("summary");
    QTest::addColumn<bool>("marginLocked");

    // The sales kinds the chooser offers together; every sales row that is not a correction
    // expects this list.
    const QStringList sales = {"Faktura VAT", "Faktura VAT końcowa", "Faktura VAT marża", "Faktura VAT odwrotne obciążenie",
                               "Faktura VAT zaliczkowa", "Faktura VAT-MP", "Faktura proforma"};
    // A correction's chooser offers only the correction kinds.
    const QStringList corrections = {"Faktura korygująca VAT", "Faktura korygująca VAT marża",
                                     "Faktura korygująca VAT odwrotne obciążenie", "Faktura korygująca VAT-MP"};
    const QStringList pages = {"Sprzedawca", "Kontrahent", "Produkty", "Terminy", "Teksty"};
    const QStringList joined = pages + QStringList{"Faktury"};
    // The purchase kinds 11 and 12 order the party tabs the other way round, with Kontrahent
    // first.
    const QStringList purchase = {"Kontrahent", "Sprzedawca", "Produkty", "Terminy", "Teksty"};

    // Columns: kind, title (also the combo's current text), offered kinds, main tabs, correction,
    // buyer kinds present, Opcje tab present, summary index, margin locks.
    QTest::newRow("0") << 0 << "Faktura VAT" << sales << pages << false << true << true << 1 << false;
    QTest::newRow("1") << 1 << "Faktura proforma" << sales << pages << false << true << true << 1 << false;
    QTest::newRow("2") << 2 << "Faktura korygująca VAT" << corrections << pages << true << true << true << 1 << false;
    QTest::newRow("3") << 3 << "Faktura VAT-MP" << sales << pages << false << true << true << 1 << false;
    // A bill offers only itself, has no Opcje tab and has summary index 0.
    QTest::newRow("9") << 9 << "Rachunek" << QStringList{"Rachunek"} << pages << false << true << false << 0 << false;
    QTest::newRow("11") << 11 << "Faktura VAT RR" << QStringList{"Faktura VAT RR"} << purchase << false << false << true
                        << 1 << false;
    QTest::newRow("12") << 12 << "Faktura korygująca VAT RR" << QStringList{"Faktura korygująca VAT RR"} << purchase
                        << true << false << true << 1 << false;
    QTest::newRow("15") << 15 << "Faktura VAT odwrotne obciążenie" << sales << pages << false << true << true << 1
                        << false;
    // The joined kinds 19, 20, 23 and 24 add the Faktury page.
    QTest::newRow("19") << 19 << "Faktura VAT zaliczkowa" << sales << joined << false << true << true << 1 << false;
    QTest::newRow("20 only itself") << 20 << "Faktura korygująca VAT zaliczkowa"
                                    << QStringList{"Faktura korygująca VAT zaliczkowa"} << joined << true << true
                                    << true << 1 << false;
    QTest::newRow("23") << 23 << "Faktura VAT końcowa" << sales << joined << false << true << true << 1 << false;
    QTest::newRow("24 only itself") << 24 << "Faktura korygująca VAT końcowa"
                                    << QStringList{"Faktura korygująca VAT końcowa"} << joined << true << true << true
                                    << 1 << false;
    // The margin kinds 27 and 28 force summary index 0 and lock the price and VAT settings.
    QTest::newRow("27") << 27 << "Faktura VAT marża" << sales << pages << false << true << true << 0 << true;
    QTest::newRow("28") << 28 << "Faktura korygująca VAT marża" << corrections << pages << true << true << true << 0
                        << true;
}

void TestInvoiceDlg::formFollowsKind()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, tabs);
    QFETCH(bool, correction);
    QFETCH(bool, buyerKinds);
    QFETCH(bool, options);
    QFETCH(int, summary);
    QFETCH(bool, marginLocked);

    // Kinds 20 and 24 are only edited, never created from the chooser.
    MInvoiceDlg* editor = nullptr;
    if (kind == 20 || kind == 24) {
        // Built directly on the window with default flags instead of through newRecord, then given
        // its kind.
        editor = new MInvoiceDlg(m_window.get(), Qt::WindowFlags(), kind);
        editor->setDocKind(kind);
    } else {
        editor = openEditor(kind);
    }
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), title);
    // The chooser's items and its current item must both match the row.
    QCOMPARE(comboTexts(editor->m_docKindCombo), offered);
    QCOMPARE(editor->m_docKindCombo->currentText(), title);
    QCOMPARE(tabTexts(editor->m_tabMain), tabs);
    QCOMPARE(editor->isCorrection(), correction);
    // Only a correction renames the issue date label and shows the correction reason section.
    QCOMPARE(editor->m_datePutLabel->text().contains(QStringLiteral("Data wystawienia korekty")), correction);
    QCOMPARE(editor->m_correctReasonSection->isHidden() == false, correction);
    // Kinds without buyer kinds (11 and 12 in the rows) lack both the buyer kind combo and the
    // BUYER2 actions.
    QCOMPARE(editor->m_buyerKind != nullptr, buyerKinds);
    QCOMPARE(editor->m_actions.contains(QStringLiteral("BUYER2_ADD")), buyerKinds);
    QCOMPARE(tabTexts(editor->m_productTabs).contains(QStringLiteral("Opcje")), options);
    // 1 comes from DEFAULT_SUMMARY_COUNT, set in initTestCase; 0 is expected for the rows that
    // force it.
    QCOMPARE(editor->m_summaryCount->currentIndex(), summary);
    QCOMPARE(editor->m_hideVat->isEnabled(), !marginLocked);
    // A bill is always priced gross.
    QCOMPARE(editor->m_priceNetto->isEnabled(), !marginLocked && kind != 9);
    QCOMPARE(editor->m_summaryCount->isEnabled(), !marginLocked);
    if (marginLocked)
        QVERIFY(editor->m_hideVat->isChecked() && editor->m_priceBrutto->isChecked());
    // The profit procedure field is shown only for the margin kinds.
    QCOMPARE(editor->m_profitProcedure->isHidden() == false, marginLocked);
    // Four more actions exist when the editor has buyer kinds: 31 against 27.
    QCOMPARE(editor->m_actions.size(), buyerKinds ? 31 : 27);
}

void TestInvoiceDlg::marginLocksAreReleased()
{
    MInvoiceDlg* editor = openEditor(0);
    // These are values the margin kind overrides; they are set first so the release can be seen to
    // restore them.
    editor->m_priceNetto->setChecked(true);
    editor->m_summaryCount->setCurrentIndex(1);
    // Choosing in the combo switches the kind of the open editor.
    editor->m_docKindCombo->setCurrentText(QStringLiteral("Faktura VAT marża"));
    QVERIFY(!editor->m_hideVat->isEnabled());
    QVERIFY(editor->m_hideVat->isChecked());
    QVERIFY(editor->m_priceBrutto->isChecked());
    QCOMPARE(editor->m_summaryCount->currentIndex(), 0);

    editor->m_docKindCombo->setCurrentText(QStringLiteral("Faktura VAT"));
    QVERIFY(editor->m_hideVat->isEnabled());
    QVERIFY(editor->m_priceNetto->isEnabled());
    QVERIFY(editor->m_summaryCount->isEnabled());
    // Released, with the values from before the margin kind.
    QVERIFY(!editor->m_hideVat->isChecked());
    QVERIFY(editor->m_priceNetto->isChecked());
    QCOMPARE(editor->m_summaryCount->currentIndex(), 1);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Faktura VAT"));
}

void TestInvoiceDlg::joinedPageFollowsChosenKind()
{
    MInvoiceDlg* editor = openEditor(0);
    // Changing the combo's text changes docKind as well: 19 here, 0 below.
    editor->m_docKindCombo->setCurrentText(QStringLiteral("Faktura VAT zaliczkowa"));
    QCOMPARE(editor->docKind(), 19);
    QVERIFY(tabTexts(editor->m_tabMain).contains(QStringLiteral("Faktury")));
    QVERIFY(editor->m_contractText->isHidden() == false);
    editor->m_docKindCombo->setCurrentText(QStringLiteral("Faktura VAT"));
    QCOMPARE(editor->docKind(), 0);
    QVERIFY(!tabTexts(editor->m_tabMain).contains(QStringLiteral("Faktury")));
    // This holds only when the contract text is hidden.
    QVERIFY(!editor->m_contractText->isHidden() == false);
}

void TestInvoiceDlg::buyerKindSetsBuyerTabs_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QStringList>("tabs");
    // In each row the expected tabs are the parts of the last choice around " + ", and earlier
    // choices must leave no tab behind.
    QTest::newRow("two parties") << QStringList{"Nabywca + Odbiorca"} << QStringList{"Nabywca", "Odbiorca"};
    QTest::newRow("back to one") << QStringList{"Nabywca + Odbiorca", "Nabywca"} << QStringList{"Nabywca"};
    QTest::newRow("joined title") << QStringList{"Nabywca i Odbiorca + Płatnik"}
                                  << QStringList{"Nabywca i Odbiorca", "Płatnik"};
    QTest::newRow("two then other two") << QStringList{"Nabywca + Płatnik", "Nabywca 1 + Nabywca 2"}
                                        << QStringList{"Nabywca 1", "Nabywca 2"};
}

void TestInvoiceDlg::buyerKindSetsBuyerTabs()
{
    QFETCH(QStringList, choices);
    QFETCH(QStringList, tabs);
    MInvoiceDlg* editor = openEditor(0);
    // The choices are applied in order on one editor.
    for (const QString& choice : choices)
        editor->m_buyerKind->setCurrentText(choice);
    QCOMPARE(tabTexts(editor->m_buyerTabs), tabs);
}

void TestInvoiceDlg::actionRights_data()
{
    QTest::addColumn<int>("view"); // view kind of the current tab, 0 for none
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("copyKey");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("off");

    // With no list tab open, the listed DB actions are on and the listed add, edit and delete
    // actions are off.
    QTest::newRow("no tab") << 0 << false << 0
                            << QStringList{"SELLER_DB", "BUYER_DB", "BUYER2_DB", "PRODUCT_DB", "INVOICE_DB"}
                            << QStringList{"SELLER_ADD", "SELLER_EDIT", "BUYER_EDIT", "PRODUCT_EDIT", "ENDTEXT_DELETE"};
    // With the buyers' list current and a row chosen, the buyer add actions go on and the buyer DB
    // actions go off.
    QTest::newRow("buyers, row") << 3 << true << 0 << QStringList{"BUYER_ADD", "BUYER2_ADD", "SELLER_DB"}
                                 << QStringList{"BUYER_DB", "BUYER2_DB", "SELLER_ADD"};
    // Without a current row, nothing can be added from the list.
    QTest::newRow("buyers, no row") << 3 << false << 0 << QStringList{"SELLER_DB"}
                                    << QStringList{"BUYER_DB", "BUYER_ADD", "BUYER2_ADD"};
    QTest::newRow("sellers, row") << 2 << true << 0 << QStringList{"SELLER_ADD", "BUYER_DB"}
                                  << QStringList{"SELLER_DB", "BUYER_ADD"};
    QTest::newRow("products, row") << 4 << true << 0 << QStringList{"PRODUCT_ADD"}
                                   << QStringList{"PRODUCT_DB", "PRODUCT_CHANGE", "PRODUCT_EDIT"};
    QTest::newRow("ratings, row") << 10 << true << 0 << QStringList{"CURRENCY_RATING_ADD"}
                                  << QStringList{"CURRENCY_RATING_DB", "CURRENCY_RATING_EDIT"};
    QTest::newRow("texts, row") << 5 << true << 0 << QStringList{"ENDTEXT_ADD", "ENDTEXT2_ADD"}
                                << QStringList{"ENDTEXT_DB", "ENDTEXT2_DB", "ENDTEXT_DELETE"};
    QTest::newRow("sales, row") << 7 << true << 0 << QStringList{"INVOICE_ADD"}
                                << QStringList{"INVOICE_DB", "INVOICE_CHANGE", "INVOICE_DELETE"};
    // A purchases list, even with a current row, does not enable INVOICE_ADD.
    QTest::newRow("purchases change nothing")
        << 8 << true << 0 << QStringList{"INVOICE_DB", "SELLER_DB"} << QStringList{"INVOICE_ADD"};
    // copyKey 5 puts a nonzero id into every party and rating copy, so their edit and delete
    // actions go on. The products list, having no current row, keeps product add, edit and delete
    // off.
    QTest::newRow("copies held") << 4 << false << 5
                                 << QStringList{"SELLER_EDIT", "SELLER_DELETE", "BUYER_EDIT", "BUYER_DELETE",
                                                "BUYER2_EDIT", "CURRENCY_RATING_EDIT", "CURRENCY_RATING_DELETE"}
                                 << QStringList{"PRODUCT_ADD", "PRODUCT_EDIT", "PRODUCT_DELETE"};
}

void TestInvoiceDlg::actionRights()
{
    QFETCH(int, view);
    QFETCH(bool, current);
    QFETCH(int, copyKey);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);

    // view 0 opens no list tab.
    if (view > 0) {
        MRecordDbView* list = openList(view, current);
        QVERIFY(list);
        // The list must really have, or really lack, a current row before the editor reads it.
        QCOMPARE(list->tableView()->currentIndex().isValid(), current);
    }
    // The editor is opened after the list tab, so its actions see that tab.
    MInvoiceDlg* editor = openEditor(0);
    editor->m_idSeller = copyKey;
    editor->m_idBuyer = copyKey;
    editor->m_idBuyer2 = copyKey;
    editor->m_idCurrencyRating = copyKey;
    // Recomputed so that the copy ids written just above count.
    editor->setEnabledActions();
    for (const QString& key : on)
        QVERIFY2(enabled(editor, qPrintable(key)), qPrintable(key));
    for (const QString& key : off)
        QVERIFY2(!enabled(editor, qPrintable(key)), qPrintable(key));
}

void TestInvoiceDlg::correctionKeepsItsRating_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("ratingChangeable");

    QTest::newRow("faktura") << 0 << true;
    QTest::newRow("korekta") << 2 << false;
    QTest::newRow("korekta zaliczkowa") << 20 << false;
}

// A correction is converted at the rating of the invoice it corrects, which it keeps as it
// keeps its currency: its rating can be neither taken in, changed nor removed.
void TestInvoiceDlg::correctionKeepsItsRating()
{
    QFETCH(int, kind);
    QFETCH(bool, ratingChangeable);

    // A ratings list with a current row, which the drop below takes a rating from.
    MRecordDbView* ratings = openList(10, true);
    QVERIFY(ratings);
    MInvoiceDlg* editor = openEditor(kind);
    QVERIFY(editor);
    // Kind 0 is not a correction; kinds 2 and 20 are.
    QCOMPARE(editor->isCorrection(), !ratingChangeable);
    // The rating copied from the corrected invoice.
    const int held = int(MTestDatabase::insert(QStringLiteral("__invoice_currency_rating"),
                                               {{"id_currency_from", 1}, {"currency_amount_from", 1},
                                                {"currency_value", 4.215}}));
    editor->m_idCurrencyRating = held;
    // insert returns the new row's id, and a positive id shows that the row was written.
    QVERIFY(held > 0);
    editor->setEnabledActions();
    for (const char* key : {"CURRENCY_RATING_ADD", "CURRENCY_RATING_EDIT", "CURRENCY_RATING_DELETE"})
        QVERIFY2(enabled(editor, key) == ratingChangeable, key);

    // Taken in by dragging: a new copy, or the one held.
    editor->doDropIndexesCurrencyRating(ratings->tableView(), {1});
    // Where the rating is changeable, the drop replaced the held id with a new copy; a correction
    // still holds `held`.
    QCOMPARE(editor->m_idCurrencyRating != held, ratingChangeable);
    editor->doActionCurrencyRatingDelete();
    // Delete clears the id to 0 only where the rating is changeable.
    QCOMPARE(editor->m_idCurrencyRating == 0, ratingChangeable);
}

void TestInvoiceDlg::actionsFollowMainWindowTab()
{
    MTabWidget* tabs = m_window->tabMain();
    // The buyers' list opens at tab 0 and the products' list at tab 1, each with row 0 current.
    QVERIFY(openList(3, true));
    QVERIFY(openList(4, true));
    tabs->setCurrentIndex(0);
    MInvoiceDlg* editor = openEditor(0);
    // With the buyers current, buyer add is on and the second buyer's DB action is off.
    QVERIFY(enabled(editor, "BUYER_ADD"));
    QVERIFY(!enabled(editor, "BUYER2_DB"));

    // The tab change alone, through the main window, updates the editor.
    tabs->setCurrentIndex(1);
    QVERIFY(!enabled(editor, "BUYER_ADD"));
    QVERIFY(!enabled(editor, "BUYER2_ADD"));
    QVERIFY(enabled(editor, "BUYER_DB"));
    QVERIFY(enabled(editor, "BUYER2_DB"));
    QVERIFY(!enabled(editor, "PRODUCT_DB"));
    QVERIFY(enabled(editor, "PRODUCT_ADD"));

    // "Pokaż bazę" brings the buyers forward again.
    editor->m_actions.value(QStringLiteral("BUYER_DB"))->trigger();
    // The buyers' view is identified by its accessible name.
    QCOMPARE(tabs->currentWidget()->accessibleName(), QStringLiteral("MBuyerDbView"));
    QVERIFY(enabled(editor, "BUYER_ADD"));
}

void TestInvoiceDlg::foldingLeavesStrip()
{
    MInvoiceDlg* editor = openEditor(0);
    // Sizes are checked only after the window is exposed and has its real geometry.
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    const int width = editor->width();
    // Shrinking leaves a 40-pixel strip at the same width, hides the pages and disables Ok and
    // Cancel.
    editor->m_buttonShrink->click();
    QCOMPARE(editor->height(), 40);
    QCOMPARE(editor->width(), width);
    QVERIFY(!editor->m_tabMain->isVisible());
    QVERIFY(!editor->m_buttonOk->isEnabled());
    QVERIFY(!editor->m_buttonCancel->isEnabled());

    // A second click unfolds the editor and enables both buttons again.
    editor->m_buttonShrink->click();
    QVERIFY(editor->m_tabMain->isVisible());
    QVERIFY(editor->height() > 40);
    QVERIFY(editor->m_buttonOk->isEnabled());
    QVERIFY(editor->m_buttonCancel->isEnabled());
}

void TestInvoiceDlg::secondEditorIsRefused()
{
    MInvoiceDlg* first = openEditor(0);
    // Asking for a bill while an editor is open leaves the first editor alone, still of kind 0.
    m_window->newRecord(7, 9);
    QCOMPARE(m_window->findChildren<MInvoiceDlg*>().size(), 1);
    QCOMPARE(m_window->findChild<MInvoiceDlg*>(), first);
    QCOMPARE(first->windowTitle(), QStringLiteral("Faktura VAT"));
    QCOMPARE(first->docKind(), 0);

    // Once closed, a new one opens.
    first->clickCancel(false);
    // Cancel may hide the editor before it is deleted later, so the test waits for either.
    QTRY_VERIFY(!m_window->findChild<MInvoiceDlg*>() || m_window->findChild<MInvoiceDlg*>()->isHidden());
    // Runs pending deleteLater calls, so the old editor is gone and findChild below can only find
    // the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window->newRecord(7, 9);
    QVERIFY(m_window->findChild<MInvoiceDlg*>());
    QCOMPARE(m_window->findChild<MInvoiceDlg*>()->windowTitle(), QStringLiteral("Rachunek"));
}

void TestInvoiceDlg::leavingAsksOnlyAfterChanges_data()
{
    QTest::addColumn<int>("idDocument");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    // NoButton presets no answer, so the box takes its own default, which these rows name as No.
    const int byDefault = QMessageBox::NoButton;
    // Columns: saved document id (0 for a new one), change made, Esc or Anuluj, preset answer,
    // whether the discard question is shown, and whether the editor closes.
    QTest::newRow("new document untouched, Esc") << 0 << "" << true << byDefault << false << true;
    QTest::newRow("new document untouched, Anuluj") << 0 << "" << false << byDefault << false << true;
    QTest::newRow("saved document untouched, Esc") << 1 << "" << true << byDefault << false << true;
    QTest::newRow("place typed, Esc, default No") << 0 << "place" << true << byDefault << true << false;
    QTest::newRow("place typed, Anuluj, Yes") << 0 << "place" << false << int(QMessageBox::Yes) << true << true;
    QTest::newRow("saved document's place typed, Esc, No") << 1 << "place" << true << int(QMessageBox::No) << true
                                                           << false;
    QTest::newRow("box ticked, Anuluj, default No") << 0 << "tick" << false << byDefault << true << false;
    // Ticking twice restores the starting state, so nothing counts as changed and no question is
    // asked.
    QTest::newRow("box ticked and unticked, Esc") << 0 << "tick twice" << true << byDefault << false << true;
    QTest::newRow("product line added, Esc, default No") << 0 << "line" << true << byDefault << true << false;
    QTest::newRow("product line added, Anuluj, Yes") << 0 << "line" << false << int(QMessageBox::Yes) << true << true;
}

void TestInvoiceDlg::leavingAsksOnlyAfterChanges()
{
    QFETCH(int, idDocument);
    QFETCH(QString, change);
    QFETCH(bool, byEscape);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);

    // Drops the boxes shown by earlier tests, so takeShownBoxes below sees only this row's boxes.
    MMessageBox::takeShown();
    // The QPointer becomes null when the editor is deleted, which is how a close is detected.
    QPointer<MInvoiceDlg> editor;
    if (idDocument > 0) {
        editor = new MInvoiceDlg(m_window.get(), Qt::WindowFlags(), 0);
        // Loads saved document 1 into a new editor of kind 0.
        editor->setIdRecord(idDocument, false);
        // Deleted on close, so a close nulls the QPointer.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->show();
    } else {
        editor = openEditor(0);
    }
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    if (change == QLatin1String("place")) {
        // Real key presses in the place field.
        QTest::keyClicks(editor->m_placePut, QStringLiteral(" Zachodni"));
    } else if (change.startsWith(QLatin1String("tick"))) {
        editor->m_hideVat->click();
        if (change == QLatin1String("tick twice"))
            editor->m_hideVat->click();
    } else if (change == QLatin1String("line")) {
        MRecordDbView* products = openList(4, true);
        QVERIFY(products);
        // Adds one product line by dropping entry {1} from the products list.
        editor->doDropIndexesProduct(products->tableView(), {1});
        QCOMPARE(editor->m_productIds.size(), 1);
    }
    // The text after the change, kept to check that a refused leave keeps it.
    const QString place = editor->m_placePut->text();

    // An answer is preset only when the row gives one.
    if (answer != QMessageBox::NoButton)
        MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    // Escape is sent through the place field, a child of the editor.
    if (byEscape)
        QTest::keyClick(editor->m_placePut, Qt::Key_Escape);
    else
        QTest::mouseClick(editor->m_buttonCancel, Qt::LeftButton);

    // Exactly the discard question when one is expected, and otherwise no box at all.
    QCOMPARE(takeShownBoxes(), asked ? QStringList{discardQuestion()} : QStringList());
    if (closed) {
        // Closing deletes the editor, possibly later, so the test waits for the pointer to clear.
        QTRY_VERIFY(editor.isNull());
        return;
    }
    // Answering No keeps the editor open with the typed text intact.
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->m_placePut->text(), place);
}

void TestInvoiceDlg::windowDestroyedWithEditorOpen()
{
    // Kind 23 opens through newRecord(0, 23).
    QPointer<MInvoiceDlg> editor = openEditor(23);
    QVERIFY(editor);
    // Closing the program closes a changed editor too, without a question.
    editor->m_placePut->setText(QStringLiteral("Opole"));
    MMessageBox::takeShown();
    // Destroys the window and with it its child editor; cleanup then returns early on the null
    // window.
    m_window.reset();
    QVERIFY(editor.isNull());
    // No question was shown, despite the change made to the place field.
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

INVOICE_TEST_MAIN(TestInvoiceDlg)
#include "tst_invoicedlg.moc"
