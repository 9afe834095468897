/*
 * Drives the invoice lists of one shared main window against a database built from the schema
 * script, checking what each document action opens, refuses or writes. Actions are invoked by slot
 * name on the list in front, and their results are read back as open dialogs, recorded message
 * boxes and table rows. initTestCase creates the one MAppWnd used by every test. init empties the
 * document tables, writes the one seller and turns the QR option off. cleanup deletes leftover
 * editor, duplicate and payment dialogs, closes every tab and drains the recorded boxes. Box
 * answers are queued with MMessageBox::setNextAnswer before the action runs. Database failures
 * come from a trigger always named fail_late, or from failWritesAfter.
 */
#include "MTestContextMenu.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestModalWork.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MInvoiceDuplicateDlg.h"
#include "documents/MInvoiceErrorDlg.h"
#include "documents/MInvoicePaymentDlg.h"
#include "editor/MInvoiceDlg.h"
#include "editor/MNewDlg.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The document actions of the sales and purchase lists in the main window: which kinds
// each action takes and what it opens or says, the context menu, and the duplicate,
// payment and error dialogs on a schema-script database, boxes answered in advance.
class TestDocumentActionDialogs : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once before everything. init and cleanup wrap every test function, and
    // every data row of a data-driven one, so each row starts from the same tables and an empty
    // tab bar.
    void initTestCase();
    void init();
    void cleanup();

    // Each _data slot builds the table that its namesake reads with QFETCH, and the namesake runs
    // once per row with that row's name in any failure message.
    void kindRules_data();
    void kindRules();
    void addOffersTheListsKinds();
    void openEditorBlocksEditorActions();
    void contextMenuFollowsKindAndSelection_data();
    void contextMenuFollowsKindAndSelection();
    void editOfGoneDocumentReloadsOnly();
    void documentThatDidNotLoadWholeOpensNoEditor_data();
    void documentThatDidNotLoadWholeOpensNoEditor();
    void deleteRefusesReferencedDocuments_data();
    void deleteRefusesReferencedDocuments();
    void deleteOfDuplicateNamesItsParent();
    void deleteFailingLateLeavesEverything();
    void deleteOffersTheRowThatTookItsPlace_data();
    void deleteOffersTheRowThatTookItsPlace();
    void newDuplicateGoesToItsList_data();
    void newDuplicateGoesToItsList();
    void editedDuplicateKeepsItsKind();
    void duplicateOfGoneParentWritesNothing();
    void duplicateOfVanishedParentNamesTheVatInvoice();
    void dateEditsOpenACalendar();
    void failedDuplicateWriteStaysOpen();
    void paymentPresets_data();
    void paymentPresets();
    void paymentCancelledTogglesWidgets();
    void failedPaymentWriteStaysOpen();
    void errorCheckWithCodesOff();
    void errorCheckWithCodesOnAndNoFinding();
    void errorCheckListsFindingsInIdOrder();
    void errorCheckReportsFindingsItCouldNotStore();

private:
    // Inserts one invoice row and returns its id. A positive index also links seller 1 from init,
    // so its number is formatted from that seller's pattern. Index 0 leaves id_seller at 0.
    static int document(int kind, int idParent = 0, int index = 0, const QVariantMap& extra = {});
    // Brings the tab of the given list kind to the front and, for a positive id, reloads it with
    // that row as current. Returns null when the front tab is not an MInvoiceDbView, which callers
    // check with QVERIFY.
    MInvoiceDbView* list(int viewKind, int currentId);
    // Replaces the list's selection with whole rows for the given ids without moving the current
    // index. An id the list has not loaded fails the test and ends this helper early.
    void selectRows(MInvoiceDbView* view, const QList<int>& ids);
    // Runs one list slot by name and folds everything it opened or showed into a string. Dialogs
    // are deleted and boxes drained, so the next call starts clean.
    QString outcome(const QString& action);
    // Looks up a dialog of the given type anywhere under the main window, or returns null. It
    // serves both for checking that nothing opened and for reaching the one that did.
    template <typename Dialog>
    Dialog* dialog() const;

    // Owned by the test object and created only in initTestCase. Every test reuses it, so all
    // per-test state must be cleared through init and cleanup.
    std::unique_ptr<MAppWnd> m_window;
};

namespace {

// The seller's tax number and bank account, written into the seller row by init.
const QString validNip = QStringLiteral("526-025-02-74");
const QString validAccount = QStringLiteral("61 1090 1014 0000 0712 1981 2874");

// A document as the boxes name it: its kind, then its number between isolates.
QString named(const QString& kind, const QString& number)
{
    // U+2068 is FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE. For example,
    // named("Faktura VAT", "FV 1/2024") yields the kind, a space, then FSI, FV 1/2024 and PDI,
    // exactly as the boxes and titles compare.
    return kind + QLatin1Char(' ') + QChar(0x2068) + number + QChar(0x2069);
}

// Snapshots the document's own rows in five tables, each in id order, so that comparing two
// snapshots shows whether an action wrote or deleted anything. The seller, buyer and product
// tables and the working tables are not part of it.
QString everyRow()
{
    QStringList rows;
    for (const char* table : {"invoice", "invoice_correct_misc", "invoice_product_misc", "invoice_join",
                              "invoice_summary_vat"})
        rows << MTestDatabase::rows(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + " ORDER BY id");
    return rows.join(QLatin1Char('\n'));
}

} // namespace

void TestDocumentActionDialogs::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // A failure in initTestCase stops the whole suite, as no test can run without the database
    // file.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    // The test's connection is closed before the window is created, which then opens the same
    // file.
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    MAppWnd::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
}

// The trigger is dropped first: a leftover fail_late such as the BEFORE DELETE trigger on
// invoice_summary_vat would otherwise abort the DELETE below and fail every following test.
void TestDocumentActionDialogs::init()
{
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_late")));
    // invoice_buyer and invoice_product are not in this list, so rows added to them by one test
    // remain in later ones.
    for (const char* table : {"invoice", "invoice_seller", "invoice_correct_misc", "invoice_product_misc",
                              "invoice_join", "invoice_summary_vat", "__invoice_error", "__invoice_error_id"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // Seller 1 matches the id_seller that document() sets for a positive index. Its number pattern
    // turns index 4 with a 2024 date into FV 4/2024, as the expected texts below show.
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"id", 1},
                           {"firm", "Morva"},
                           {"nip", validNip},
                           {"bank_account", validAccount},
                           {"invoice_index_format_text", "FV [nr]/[rrrr]"}});
    // Off by default; the error-check tests that need findings switch it on themselves.
    MAppWnd::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("0"));
    // Discards any boxes recorded during setup so each test reads only its own.
    MMessageBox::takeShown();
}

void TestDocumentActionDialogs::cleanup()
{
    // Only these three dialog types are deleted here. An error dialog is a child of its list and
    // goes with the tab below. Without this, dialog<T>() in the next test could find a stale
    // window.
    for (QDialog* dialog : m_window->findChildren<QDialog*>()) {
        if (dialog->inherits("MInvoiceDlg") || dialog->inherits("MInvoiceDuplicateDlg")
            || dialog->inherits("MInvoicePaymentDlg"))
            delete dialog;
    }
    // Deleting a page takes it out of the tab widget, so count() falls each pass; the loop depends
    // on that to end.
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
    MMessageBox::takeShown();
}

int TestDocumentActionDialogs::document(int kind, int idParent, int index, const QVariantMap& extra)
{
    // Defaults give every row a pay form, gross total and three dates in March 2024; the numbers
    // in the messages take their year from date_put. The error-check test gets its cash finding by
    // overriding id_pay_form with 1.
    QVariantMap values{{"invoice_kind", kind},
                       {"id_parent_invoice", idParent},
                       {"invoice_index", index},
                       {"id_seller", index > 0 ? 1 : 0},
                       {"id_pay_form", 2},
                       {"global_brutto", 123},
                       {"date_put", "2024-03-05 00:00:00"},
                       {"date_sell", "2024-03-05 00:00:00"},
                       {"date_pay", "2024-03-19 00:00:00"}};
    // Keys in extra replace defaults or add columns. For example {{"global_brutto", 300}} turns
    // 123 into 300, and {{"id_buyer", buyer}} adds a buyer.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    // The id returned by the insert is narrowed to int, the type the list helpers take.
    return int(MTestDatabase::insert(QStringLiteral("invoice"), values));
}

MInvoiceDbView* TestDocumentActionDialogs::list(int viewKind, int currentId)
{
    // Opens the tab of that kind or brings it to the front; the newly front tab is then read back
    // as the list.
    m_window->loadTab(viewKind);
    auto* view = qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget());
    // An id of 0 keeps whatever row the list makes current on its own.
    if (view && currentId > 0)
        view->reloadView(viewKind, currentId);
    return view;
}

void TestDocumentActionDialogs::selectRows(MInvoiceDbView* view, const QList<int>& ids)
{
    MTableView* table = view->tableView();
    // Cleared first, so the selection is exactly the listed ids and not what an earlier reload
    // chose.
    table->selectionModel()->clearSelection();
    for (int id : ids) {
        // loadedRowOfId gives -1 for an id the list has not loaded, which fails here before a bad
        // index reaches the model.
        const int row = view->loadedRowOfId(id);
        QVERIFY(row >= 0);
        // select() does not move the current index, so tests that need a particular current row
        // also set it separately.
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

template <typename Dialog>
Dialog* TestDocumentActionDialogs::dialog() const
{
    // findChild searches all descendants, so dialogs parented further down are found too.
    return m_window->findChild<Dialog*>();
}

// What one action on the current document led to: "editor K" (with K its kind), "duplicate
// K" (a duplicate dialog of kind K), a message's title and text, or "nothing".
QString TestDocumentActionDialogs::outcome(const QString& action)
{
    // Without a list in front, the action cannot run; the distinct result makes that case fail any
    // comparison.
    auto* view = qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget());
    if (!view)
        return QStringLiteral("no list");
    // The name is resolved through the meta-object, so the action must be a slot. An unknown name
    // invokes nothing and the result reads "nothing".
    QMetaObject::invokeMethod(view, qPrintable(action));
    QStringList seen;
    // Editor and duplicate dialogs are both looked for, because an edit of a duplicate opens the
    // duplicate dialog rather than the editor.
    if (auto* editor = dialog<MInvoiceDlg>()) {
        seen << QStringLiteral("editor %1").arg(editor->docKind());
        delete editor;
    }
    if (auto* duplicate = dialog<MInvoiceDuplicateDlg>()) {
        seen << QStringLiteral("duplicate %1").arg(duplicate->kind());
        delete duplicate;
    }
    // takeShownTexts drains the recorded boxes as title and text, such as "Kopia dokumentu: Z
    // wybranego dokumentu nie można utworzyć kopii."
    const QString boxes = takeShownTexts();
    if (!boxes.isEmpty())
        seen << boxes;
    // Parts are joined with "|", so an action that both opened something and showed a box would
    // compare unequal to a single expected part.
    return seen.isEmpty() ? QStringLiteral("nothing") : seen.join(QLatin1Char('|'));
}

void TestDocumentActionDialogs::kindRules_data()
{
    // One row per document kind, with the expected outcome of edit, copy, correct and duplicate in
    // that order.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("correct");
    QTest::addColumn<QString>("duplicate");

    // The refusals shown when the kind does not allow the action; they compare with outcome()'s
    // "title: text" form.
    const QString noCopy = QStringLiteral("Kopia dokumentu: Z wybranego dokumentu nie można utworzyć kopii.");
    const QString noCorrection = QStringLiteral("Korekta dokumentu: Do wybranego dokumentu nie można wystawić korekty.");
    const QString noDuplicate =
        QStringLiteral("Duplikat dokumentu: Do wybranego dokumentu nie można wystawić duplikatu.");
    const auto editor = [](int kind) { return QStringLiteral("editor %1").arg(kind); };
    const auto duplicate = [](int kind) { return QStringLiteral("duplicate %1").arg(kind); };
    const auto row = [&](int kind, const QString& edit, const QString& copy, const QString& correct,
                         const QString& dup) {
        // Rows are named "kind N" after the tested kind.
        QTest::addRow("kind %d", kind) << kind << edit << copy << correct << dup;
    };
    // A document, its correction and their duplicates, family by family.
    const auto family = [&](int base, int correction, int duplicateOfBase, int duplicateOfCorrection,
                            bool correctable) {
        // For family(0, 2, 5, 6, true): kind 0 edits and copies in an editor of kind 0, corrects
        // in an editor of kind 2 and duplicates into a dialog of kind 5. Kind 2 duplicates into
        // kind 6. Kinds 5 and 6 open their own duplicate dialog on edit and refuse the rest.
        row(base, editor(base), editor(base), correctable ? editor(correction) : noCorrection,
            duplicate(duplicateOfBase));
        row(correction, editor(correction), editor(correction), noCorrection, duplicate(duplicateOfCorrection));
        for (int kind : {duplicateOfBase, duplicateOfCorrection})
            row(kind, duplicate(kind), noCopy, noCorrection, noDuplicate);
    };
    family(0, 2, 5, 6, true);
    // Kind 1 can be edited and copied but takes neither correction nor duplicate, the same set the
    // context-menu test expects for its pro-forma row.
    row(1, editor(1), editor(1), noCorrection, noDuplicate);
    family(3, 4, 7, 8, true);
    // Kind 9 has a duplicate kind, 10, but no correction; 10 then acts like any other duplicate.
    row(9, editor(9), editor(9), noCorrection, duplicate(10));
    row(10, duplicate(10), noCopy, noCorrection, noDuplicate);
    // Kinds 11 to 14 are the family shown on list 8, as kindRules below sets up.
    family(11, 12, 13, 14, true);
    family(15, 16, 17, 18, true);
    // Advance and final invoices are not corrected from the list.
    family(19, 20, 21, 22, false);
    family(23, 24, 25, 26, false);
    family(27, 28, 29, 30, true);
}

void TestDocumentActionDialogs::kindRules()
{
    QFETCH(int, kind);
    QFETCH(QString, edit);
    QFETCH(QString, copy);
    QFETCH(QString, correct);
    QFETCH(QString, duplicate);
    // The first row, with index 1, is kind 11 for the list-8 kinds and kind 0 otherwise. Its id is
    // passed as the tested document's parent.
    const int parent = document(kind >= 11 && kind <= 14 ? 11 : 0, 0, 1);
    const int id = document(kind, parent == 0 ? 0 : parent, 2);
    // List 8 shows kinds 11 to 14 and list 7 the rest; the id is made current so each action
    // applies to it.
    QVERIFY(list(kind >= 11 && kind <= 14 ? 8 : 7, id));
    QCOMPARE(qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget())->currentId(), id);

    // The four actions run in turn on the same current row; outcome() deletes whatever each one
    // opened, so later ones are not blocked by an open editor.
    QCOMPARE(outcome(QStringLiteral("doDocEdit")), edit);
    QCOMPARE(outcome(QStringLiteral("doDocCopy")), copy);
    QCOMPARE(outcome(QStringLiteral("doDocCorrect")), correct);
    QCOMPARE(outcome(QStringLiteral("doDocDuplicate")), duplicate);
    // Nothing of it wrote a row.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 2);
}

void TestDocumentActionDialogs::addOffersTheListsKinds()
{
    // List 8 with no particular current row, since adding does not depend on one.
    MInvoiceDbView* view = list(8, 0);
    QVERIFY(view);
    QStringList offered;
    // The chooser runs its own loop: read and answered from within it.
    const auto answerChooser = [&offered](QWidget* window) {
        auto* chooser = static_cast<MNewDlg*>(window);
        const QAbstractItemModel* model = chooser->listView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            offered << model->index(row, 0).data().toString();
        // Picks the first and only entry before OK, so that OK has a kind to open.
        chooser->listView()->setCurrentIndex(model->index(0, 0));
        chooser->clickOk(false);
        // Closing the chooser if OK left it open lets its modal loop return, so doDocAdd comes
        // back instead of waiting for input.
        if (chooser->isVisible())
            chooser->done(0);
    };
    // Given a name, a way to find the chooser and the work to do on it; done() is checked once
    // doDocAdd has returned.
    MTestModalWork answer(QStringLiteral("the chooser"), [this] { return m_window->findChild<MNewDlg*>(); },
                          answerChooser);
    view->doDocAdd();
    QVERIFY(answer.done());
    // The purchase list offers only this one kind, and choosing it opens an editor of kind 11.
    QCOMPARE(offered, QStringList{QStringLiteral("Faktura RR")});
    auto* editor = dialog<MInvoiceDlg>();
    QVERIFY(editor);
    QCOMPARE(editor->docKind(), 11);
}

void TestDocumentActionDialogs::openEditorBlocksEditorActions()
{
    const int id = document(0, 0, 1);
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    // Opens one editor from the main window; the checks below read its kind as 3.
    m_window->newRecord(0, 3);
    QCOMPARE(m_window->findChildren<MInvoiceDlg*>().size(), 1);

    // None of these actions may open a second editor, replace the kind-3 one or explain themselves
    // with a box.
    for (const char* action : {"doDocAdd", "doDocEdit", "doDocCopy", "doDocCorrect"}) {
        QMetaObject::invokeMethod(view, action);
        QCOMPARE(m_window->findChildren<MInvoiceDlg*>().size(), 1);
        QCOMPARE(m_window->findChild<MInvoiceDlg*>()->docKind(), 3);
        QCOMPARE(takeShownTexts(), QString());
    }
    // With the editor open, the entries that would open or remove a document are disabled, while
    // preview stays available.
    const QStringList entries = enabledContextMenuEntries(view);
    for (const char* entry : {"Nowy", "Edytuj", "Usuń", "Kopiuj", "Korekta", "Duplikat"})
        QVERIFY2(!entries.contains(QString::fromUtf8(entry)), entry);
    QVERIFY(entries.contains(QStringLiteral("Podgląd")));
}

void TestDocumentActionDialogs::contextMenuFollowsKindAndSelection_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("enabled");

    // The expected entries are compared as an ordered list, so they also fix the menu's order:
    // head, kind-dependent entries, then tail.
    const QStringList tail = {"Drukuj", "Generuj PDF", "Wyślij PDF e-mailem", "Sprawdź błędy", "Zestawienie",
                              "Kontrola płatności"};
    const QStringList head = {"Nowy", "Podgląd", "Edytuj", "Usuń"};
    // A kind-0 document on list 7 enables copy, correction and duplicate; the rows below drop
    // those the kind does not allow.
    QTest::newRow("invoice") << 7 << 0 << 1 << head + QStringList{"Kopiuj", "Korekta", "Duplikat"} + tail;
    QTest::newRow("advance") << 7 << 19 << 1 << head + QStringList{"Kopiuj", "Duplikat"} + tail;
    QTest::newRow("pro-forma") << 7 << 1 << 1 << head + QStringList{"Kopiuj"} + tail;
    QTest::newRow("duplicate") << 7 << 5 << 1 << head + tail;
    // With two rows selected, only entries that work on a selection stay enabled; edit, delete and
    // the e-mail entry drop out.
    QTest::newRow("two rows") << 7 << 0 << 2
                              << QStringList{"Nowy", "Podgląd", "Drukuj", "Generuj PDF", "Sprawdź błędy",
                                             "Zestawienie", "Kontrola płatności"};
    // The purchase list has no error-check entry, so its expected list is written out in full.
    QTest::newRow("purchase") << 8 << 11 << 1
                              << head + QStringList{"Kopiuj", "Korekta", "Duplikat", "Drukuj", "Generuj PDF",
                                                    "Wyślij PDF e-mailem", "Zestawienie", "Kontrola płatności"};
}

void TestDocumentActionDialogs::contextMenuFollowsKindAndSelection()
{
    QFETCH(int, viewKind);
    QFETCH(int, kind);
    QFETCH(int, selected);
    QFETCH(QStringList, enabled);
    // A second document of the list's own kind serves as the other selected row and, for kind 5,
    // as the parent.
    const int other = document(viewKind == 8 ? 11 : 0, 0, 1);
    // Only the kind-5 row needs a parent; a duplicate is named through it.
    const int id = document(kind, kind == 5 ? other : 0, 2);
    MInvoiceDbView* view = list(viewKind, id);
    QVERIFY(view);
    // The current row stays on id, since selectRows never moves it, which the check below
    // confirms.
    if (selected > 1)
        selectRows(view, {id, other});
    QCOMPARE(view->selectedRowCount(), selected);
    QCOMPARE(view->currentId(), id);
    QCOMPARE(enabledContextMenuEntries(view), enabled);
}

void TestDocumentActionDialogs::editOfGoneDocumentReloadsOnly()
{
    // Stays in the table through both passes to show that the reload keeps the rows that still
    // exist.
    const int kept = document(0, 0, 1);
    // Each pass inserts a fresh row with index 2, because the previous one is gone by then.
    for (const char* action : {"doDocEdit", "doDocDelete"}) {
        const int gone = document(0, 0, 2);
        MInvoiceDbView* view = list(7, gone);
        QVERIFY(view);
        QCOMPARE(view->currentId(), gone);
        // Deleted behind the list's back.
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice WHERE id = %1").arg(gone)));
        QMetaObject::invokeMethod(view, action);
        // Neither action opens an editor or shows a box, not even a delete confirmation; the list
        // only reloads without the missing row.
        QVERIFY(!dialog<MInvoiceDlg>());
        QCOMPARE(takeShownTexts(), QString());
        QCOMPARE(view->loadedRowOfId(gone), -1);
        QVERIFY(view->loadedRowOfId(kept) >= 0);
    }
}

void TestDocumentActionDialogs::documentThatDidNotLoadWholeOpensNoEditor_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("table"); // the working table whose write fails
    QTest::addColumn<int>("passing");   // writes of it that still land
    QTest::addColumn<QString>("told");  // title and first sentence of the box
    QTest::addColumn<QString>("step");

    // A message of this form names the document by kind and number; the failing step follows it in
    // the box text.
    const QString edit = QStringLiteral("Edycja dokumentu: Nie można otworzyć dokumentu %1 do edycji. "
                                        "Dokument pozostał bez zmian.")
                             .arg(named(QStringLiteral("Faktura VAT"), QStringLiteral("FV 1/2024")));
    const QString copy = QStringLiteral("Kopia dokumentu: Nie można utworzyć kopii dokumentu %1.")
                             .arg(named(QStringLiteral("Faktura VAT"), QStringLiteral("FV 1/2024")));
    const QString lines = QStringLiteral("Nie można skopiować pozycji dokumentu");
    // The document gets two lines, so letting one write into __invoice_product_misc pass makes the
    // second one fail.
    QTest::newRow("edit, the second line") << 0 << "doDocEdit" << "__invoice_product_misc" << 1 << edit << lines;
    // With 0 passing writes, the first write into the seller's working table already fails.
    QTest::newRow("edit, the seller") << 0 << "doDocEdit" << "__invoice_seller" << 0 << edit
                                      << "Nie można skopiować danych sprzedawcy";
    QTest::newRow("copy, a product of a line") << 0 << "doDocCopy" << "__invoice_product" << 1 << copy << lines;
    QTest::newRow("copy, the buyer") << 0 << "doDocCopy" << "__invoice_buyer" << 0 << copy
                                     << "Nie można skopiować danych nabywcy";
    // Kind 23 copies its join rows too, and this row makes that copy fail on its first write.
    QTest::newRow("copy of a final invoice, its joined advance")
        << 23 << "doDocCopy" << "__invoice_join" << 0
        << QStringLiteral("Kopia dokumentu: Nie można utworzyć kopii dokumentu %1.")
               .arg(named(QStringLiteral("Faktura VAT końcowa"), QStringLiteral("FV 1/2024")))
                                                                 << "Nie można skopiować dokumentów powiązanych";
    QTest::newRow("correction, the second line") << 0 << "doDocCorrect" << "__invoice_product_misc" << 1
                                                  << QStringLiteral("Korekta dokumentu: Nie można wystawić korekty "
                                                                    "dokumentu %1.")
                                                         .arg(named(QStringLiteral("Faktura VAT"),
                                                                    QStringLiteral("FV 1/2024")))
                                                  << lines;
}

// A document whose lines, parties or joins cannot all be copied into the
// working tables is never shown with less than the file holds.
void TestDocumentActionDialogs::documentThatDidNotLoadWholeOpensNoEditor()
{
    QFETCH(int, kind);
    QFETCH(QString, action);
    QFETCH(QString, table);
    QFETCH(int, passing);
    QFETCH(QString, told);
    QFETCH(QString, step);

    // A buyer is linked so that copying the buyer has a row to write and can fail.
    const int buyer = int(MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{"firm", "Klient"}}));
    const int id = document(kind, 0, 1, {{"id_buyer", buyer}, {"invoice_index_string", "FV 1/2024"}});
    // Two products at 100 and 200, each with its own line, so a failure after one passing write
    // hits the second.
    for (const char* price : {"100", "200"}) {
        const int product = int(MTestDatabase::insert(
            QStringLiteral("invoice_product"),
            {{"name", "Usługa"}, {"netto_price", price}, {"vat", 23}, {"vat_text", "23%"}, {"count_from_netto", 1}}));
        MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                              {{"id_invoice", id}, {"id_product", product}, {"amount", "1"}});
    }
    // One join row gives the join copy something to write; its target id is never read by the
    // test.
    MTestDatabase::insert(QStringLiteral("invoice_join"), {{"id_invoice", id}, {"id_invoice_join", id + 100}});
    QVERIFY(list(7, id));
    // Snapshot taken after the list loaded, so only the action's own writes can differ.
    const QString before = everyRow();
    // Total rows across every working table an opened document is copied into.
    const QString workingTables = QStringLiteral(
        "SELECT (SELECT count(*) FROM __invoice_seller) + (SELECT count(*) FROM __invoice_buyer) + "
        "(SELECT count(*) FROM __invoice_buyer_address) + (SELECT count(*) FROM __invoice_product) + "
        "(SELECT count(*) FROM __invoice_product_misc) + (SELECT count(*) FROM __invoice_join)");
    const int working = MTestDatabase::value(workingTables).toInt();
    // From here on, only the first `passing` inserts into the named working table succeed.
    QVERIFY(MTestDatabase::failWritesAfter(QStringLiteral("INSERT"), table, passing));
    // The guard restores writes even when a failed QCOMPARE returns early; otherwise later tests
    // would run with writes still failing.
    const auto stopFailing = qScopeGuard([] { MTestDatabase::stopFailingWrites(); });

    QVERIFY(QMetaObject::invokeMethod(m_window->tabMain()->currentWidget(), qPrintable(action)));
    QVERIFY(!dialog<MInvoiceDlg>());
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Exactly one box: the failed copy is not followed by a second message or a retry.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    // The text is the action's sentence, a blank line, then the step that failed with the database
    // error appended.
    QCOMPARE(QString(shown.first().title + QStringLiteral(": ") + shown.first().text),
             QString(told + QStringLiteral("\n\n") + step + QStringLiteral(": błąd bazy danych (kod 19)")));
    // The details carry the message of the injected failure.
    QCOMPARE(shown.first().details, QStringLiteral("write stopped by the test"));
    QCOMPARE(everyRow(), before);
    // What was copied before the failure went with the editor.
    QCOMPARE(MTestDatabase::value(workingTables).toInt(), working);
}

void TestDocumentActionDialogs::deleteRefusesReferencedDocuments_data()
{
    QTest::addColumn<QString>("reference");
    QTest::newRow("corrected") << QStringLiteral("correction");
    QTest::newRow("duplicated") << QStringLiteral("duplicate");
    QTest::newRow("joined") << QStringLiteral("join");
}

void TestDocumentActionDialogs::deleteRefusesReferencedDocuments()
{
    QFETCH(QString, reference);
    // Kind 19 with index 4, so the refusal names Faktura VAT zaliczkowa FV 4/2024.
    const int id = document(19, 0, 4);
    // A correction and a duplicate point at the advance through id_parent_invoice; the join case
    // links a new kind-23 document to it through invoice_join.
    if (reference == QLatin1String("correction"))
        document(20, id, 5);
    else if (reference == QLatin1String("duplicate"))
        document(21, id);
    else
        MTestDatabase::insert(QStringLiteral("invoice_join"),
                              {{"id_invoice", document(23, 0, 6)}, {"id_invoice_join", id}});
    const QString before = everyRow();
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    // Yes is queued, yet the only text is the refusal, so the reference check comes before any
    // confirmation question.
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    view->doDocDelete();
    QCOMPARE(takeShownTexts(), QStringLiteral("Błąd usunięcia dokumentu: Dokumentu %1 nie można usunąć, "
                                              "ponieważ inne dokumenty odwołują się do niego.")
                                   .arg(named(QStringLiteral("Faktura VAT zaliczkowa"), QStringLiteral("FV 4/2024"))));
    QCOMPARE(everyRow(), before);
}

void TestDocumentActionDialogs::deleteOfDuplicateNamesItsParent()
{
    // Index 8 gives FV 8/2024, the number the duplicate, which has no index of its own, is shown
    // with.
    const int parent = document(0, 0, 8);
    const int duplicate = document(5, parent);
    const int other = document(0, 0, 9);
    MInvoiceDbView* view = list(7, duplicate);
    QVERIFY(view);

    // No (the default) keeps it.
    view->doDocDelete();
    // The duplicate is named by its kind and its parent's number.
    QCOMPARE(takeShownTexts(), QStringLiteral("Potwierdzenie usunięcia dokumentu: Na pewno usunąć dokument %1?")
                                   .arg(named(QStringLiteral("Faktura VAT (Duplikat)"), QStringLiteral("FV 8/2024"))));
    // No is the default answer when none was queued, so all three rows remain.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 3);

    // Yes deletes it; the other selected row stays selected.
    selectRows(view, {duplicate, other});
    // selectRows leaves the current index where it was, so it is moved to the duplicate with
    // NoUpdate to keep both rows selected.
    view->tableView()->selectionModel()->setCurrentIndex(
        view->tableView()->model()->index(view->loadedRowOfId(duplicate), 0), QItemSelectionModel::NoUpdate);
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    view->doDocDelete();
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE id = %1").arg(duplicate)).toInt(), 0);
    QCOMPARE(view->loadedRowOfId(duplicate), -1);
    // Only the deleted id leaves the selection.
    QCOMPARE(view->collectSelectedIds(), QList<int>{other});
}

void TestDocumentActionDialogs::deleteFailingLateLeavesEverything()
{
    const int id = document(0, 0, 3);
    // A line and a VAT summary row give the delete a row in invoice_summary_vat, where the trigger
    // aborts it.
    MTestDatabase::insert(QStringLiteral("invoice_product_misc"), {{"id_invoice", id}, {"id_product", 1}});
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", id}, {"id_vat", 1}});
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "CREATE TRIGGER fail_late BEFORE DELETE ON invoice_summary_vat BEGIN SELECT RAISE(ABORT, 'zablokowane'); END")));
    const QString before = everyRow();
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    view->doDocDelete();
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // The first box is the confirmation answered Yes; the second is the error, naming the document
    // and carrying the trigger's message in its details.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(1).text.contains(QStringLiteral("FV 3/2024")), qPrintable(shown.at(1).text));
    QVERIFY2(shown.at(1).details.contains(QStringLiteral("zablokowane")), qPrintable(shown.at(1).details));
    // Every snapshot row is unchanged, so whatever the delete removed before the abort was not
    // kept.
    QCOMPARE(everyRow(), before);
    QVERIFY(view->loadedRowOfId(id) >= 0);
}

void TestDocumentActionDialogs::deleteOffersTheRowThatTookItsPlace_data()
{
    // Amounts 100, 200 and 300 ascending; 200 is deleted, and 300 moves into its place.
    QTest::addColumn<int>("order");    // of the gross amounts
    QTest::addColumn<int>("deleted");  // gross amount of the deleted document
    QTest::addColumn<int>("selected"); // gross amount of the document selected after it

    QTest::newRow("middle row, ascending") << int(Qt::AscendingOrder) << 200 << 300;
    // Descending, the order is 300, 200, 100, so deleting 200 leaves 100 in its place.
    QTest::newRow("middle row, descending") << int(Qt::DescendingOrder) << 200 << 100;
    QTest::newRow("first row") << int(Qt::AscendingOrder) << 100 << 200;
    // Descending, 100 is last; nothing follows it, so the row before it, 200, is chosen.
    QTest::newRow("last row: the one before it") << int(Qt::DescendingOrder) << 100 << 200;
}

// After a delete the list offers the document that took the deleted one's place in
// its order, as the next one to look at.
void TestDocumentActionDialogs::deleteOffersTheRowThatTookItsPlace()
{
    QFETCH(int, order);
    QFETCH(int, deleted);
    QFETCH(int, selected);

    QMap<int, int> ids;
    int index = 0;
    // Inserted as 200, 100, 300 so that id order and amount order differ and only the sort decides
    // which row follows.
    for (int amount : {200, 100, 300})
        ids.insert(amount, document(0, 0, ++index, {{"global_brutto", amount}}));
    MInvoiceDbView* view = list(7, 0);
    QVERIFY(view);
    // Gross total: the list's column 15.
    view->tableView()->horizontalHeader()->setSortIndicator(15, Qt::SortOrder(order));
    view->reloadView(7, ids.value(deleted));
    QCOMPARE(view->currentId(), ids.value(deleted));

    MMessageBox::setNextAnswer(QMessageBox::Yes);
    view->doDocDelete();
    // Only the one document is gone, and the list selects a single row afterwards.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 2);
    QCOMPARE(view->loadedRowOfId(ids.value(deleted)), -1);
    QCOMPARE(view->selectedRowCount(), 1);
    QCOMPARE(view->currentId(), ids.value(selected));
}

void TestDocumentActionDialogs::newDuplicateGoesToItsList_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<int>("parentKind");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    // Each parent kind maps to its duplicate kind and title; index 2 makes its number FV 2/2024.
    QTest::newRow("VAT invoice") << 7 << 0 << 5 << named("Duplikat – Faktura VAT", "FV 2/2024");
    QTest::newRow("RR invoice") << 8 << 11 << 13 << named("Duplikat – Faktura VAT RR", "FV 2/2024");
    QTest::newRow("RR correction") << 8 << 12 << 14 << named("Duplikat – Faktura korygująca VAT RR", "FV 2/2024");
    QTest::newRow("margin correction") << 7 << 28 << 30 << named("Duplikat – Faktura korygująca VAT marża", "FV 2/2024");
}

void TestDocumentActionDialogs::newDuplicateGoesToItsList()
{
    QFETCH(int, viewKind);
    QFETCH(int, parentKind);
    QFETCH(int, kind);
    QFETCH(QString, title);
    const int parent = document(parentKind, 0, 2);
    // The other list is open too and in front when the dialog reports.
    list(viewKind == 7 ? 8 : 7, 0);
    MInvoiceDbView* view = list(viewKind, parent);
    QVERIFY(view);
    view->doDocDuplicate();
    auto* dialog = this->dialog<MInvoiceDuplicateDlg>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // A new duplicate opens modeless and deletes itself on close, unlike the edit case below.
    QVERIFY(!dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->kind(), kind);
    QCOMPARE(dialog->windowTitle(), title);
    // The other list is put in front before OK, so the check below shows saving brings the
    // duplicate's own list back.
    m_window->loadTab(viewKind == 7 ? 8 : 7);

    dialog->m_datePut->setDate(QDate(2024, 6, 7));
    dialog->m_remark->setPlainText(QStringLiteral("Zgubiony oryginał"));
    dialog->clickOk(false);
    // The duplicate is taken to be the row with the highest id, the last one inserted.
    const int id = MTestDatabase::value(QStringLiteral("SELECT MAX(id) FROM invoice")).toInt();
    // The new row carries the duplicate kind, the parent, the chosen date with midnight time and
    // the remark.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, id_parent_invoice, date_put, additional FROM invoice "
                                                "WHERE id = %1").arg(id)),
             QStringList{QStringLiteral("%1|%2|2024-06-07 00:00:00|Zgubiony oryginał").arg(kind).arg(parent)});
    auto* current = qobject_cast<MInvoiceDbView*>(m_window->tabMain()->currentWidget());
    QCOMPARE(current, view);
    QCOMPARE(current->currentId(), id);
}

void TestDocumentActionDialogs::editedDuplicateKeepsItsKind()
{
    // Kind 2 with index 2 gives the title's number, FV 2/2024.
    const int parent = document(2, 0, 2);
    const int id = document(6, parent, 0, {{"date_put", "2024-02-03 00:00:00"}, {"additional", "Pierwsza\nuwaga"}});
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    // Editing a duplicate opens the duplicate dialog modal and kept on close, filled from the row.
    view->doDocEdit();
    auto* dialog = this->dialog<MInvoiceDuplicateDlg>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QVERIFY(!dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->windowTitle(), named("Duplikat – Faktura korygująca VAT", "FV 2/2024"));
    QCOMPARE(dialog->m_datePut->date(), QDate(2024, 2, 3));
    QCOMPARE(dialog->m_remark->toPlainText(), QStringLiteral("Pierwsza\nuwaga"));
    dialog->m_remark->setPlainText(QStringLiteral("Druga"));
    dialog->clickOk(false);
    QVERIFY(!dialog->isVisible());
    // Kind, parent and date are written back as they were; only the remark changes.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT invoice_kind, id_parent_invoice, date_put, additional FROM invoice "
                                                "WHERE id = %1").arg(id)),
             QStringList{QStringLiteral("6|%1|2024-02-03 00:00:00|Druga").arg(parent)});
}

void TestDocumentActionDialogs::duplicateOfGoneParentWritesNothing()
{
    const int parent = document(0, 0, 2);
    MInvoiceDbView* view = list(7, parent);
    QVERIFY(view);
    view->doDocDuplicate();
    auto* dialog = this->dialog<MInvoiceDuplicateDlg>();
    QVERIFY(dialog);
    // All rows vanish while the dialog is open, so OK finds no parent.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice")));
    dialog->clickOk(false);
    // The refusal is shown and no row is written.
    QCOMPARE(takeShownTexts(), QStringLiteral("Duplikat dokumentu: Do wybranego dokumentu nie można wystawić duplikatu."));
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 0);
}

void TestDocumentActionDialogs::duplicateOfVanishedParentNamesTheVatInvoice()
{
    // Built directly, without a list, for a parent id that has no row in the emptied table.
    MInvoiceDuplicateDlg dialog(m_window.get());
    dialog.setIdRecordParent(4711);
    dialog.setIdRecord(0);
    // With nothing to read, the dialog falls back to kind 0 and titles itself without a number.
    QCOMPARE(dialog.kind(), 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Duplikat – Faktura VAT"));
}

void TestDocumentActionDialogs::dateEditsOpenACalendar()
{
    const int id = document(0, 0, 1);
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    view->doDocDuplicate();
    auto* duplicate = dialog<MInvoiceDuplicateDlg>();
    QVERIFY(duplicate);
    // Both dialogs are opened from the same list and checked together.
    view->doIsPayed();
    auto* payment = dialog<MInvoicePaymentDlg>();
    QVERIFY(payment);
    for (const QDateEdit* edit : {duplicate->m_datePut, payment->m_datePayed}) {
        QVERIFY(edit->calendarPopup());
        QVERIFY(edit->calendarWidget()->isGridVisible());
        // Both date edits use a popup calendar with a grid and show dates as day-month-year.
        QCOMPARE(edit->displayFormat(), QStringLiteral("dd-MM-yyyy"));
    }
}

void TestDocumentActionDialogs::failedDuplicateWriteStaysOpen()
{
    const int parent = document(0, 0, 2);
    MInvoiceDbView* view = list(7, parent);
    QVERIFY(view);
    view->doDocDuplicate();
    auto* dialog = this->dialog<MInvoiceDuplicateDlg>();
    QVERIFY(dialog);
    // The trigger is created after the dialog has opened, so only the insert on OK fails.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "CREATE TRIGGER fail_late BEFORE INSERT ON invoice BEGIN SELECT RAISE(ABORT, 'zablokowane'); END")));
    dialog->clickOk(false);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).details.contains(QStringLiteral("zablokowane")), qPrintable(shown.at(0).details));
    // The dialog stays open after the error, and the table still holds only the parent.
    QVERIFY(dialog->isVisible());
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 1);
}

void TestDocumentActionDialogs::paymentPresets_data()
{
    QTest::addColumn<QList<QVariantMap>>("documents");
    // For example, "withDate+e" means checked and enabled; "date" without "e" means the date edit
    // is disabled.
    QTest::addColumn<QString>("widgets"); // the warning shown (+), the check boxes and the date edit
    QTest::addColumn<QString>("written"); // rows after OK without changes: is_payed|date_payed|is_cancelled

    const QVariantMap paid{{"is_payed", 1}, {"date_payed", "2024-05-01"}};
    const QVariantMap unpaid{{"is_payed", 0}};
    const QVariantMap paidNoDate{{"is_payed", 1}};
    const QVariantMap cancelled{{"is_cancelled", 1}};
    // Three paid rows with one date preset every box to paid with that date, so OK writes them
    // back as they were.
    QTest::newRow("same date") << QList<QVariantMap>{paid, paid, paid} << "warning- payed+e withDate+e datee cancelled-e"
                               << "1|2024-05-01|0;1|2024-05-01|0;1|2024-05-01|0";
    // Mixed payment states show the warning and start unpaid, so OK clears both rows' payment and
    // date.
    QTest::newRow("paid and unpaid") << QList<QVariantMap>{paid, unpaid} << "warning+ payed-e withDate- date cancelled-e"
                                     << "0|NULL|0;0|NULL|0";
    // Paid rows without a date start paid, with the date box unchecked but enabled.
    QTest::newRow("paid without a date") << QList<QVariantMap>{paidNoDate, paidNoDate}
                                         << "warning- payed+e withDate-e date cancelled-e" << "1|NULL|0;1|NULL|0";
    // Cancelled rows start cancelled, with the payment boxes disabled.
    QTest::newRow("cancelled") << QList<QVariantMap>{cancelled, cancelled} << "warning- payed- withDate- date cancelled+e"
                               << "0|NULL|1;0|NULL|1";
}

void TestDocumentActionDialogs::paymentPresets()
{
    QFETCH(QList<QVariantMap>, documents);
    QFETCH(QString, widgets);
    QFETCH(QString, written);
    QList<int> ids;
    for (const QVariantMap& values : documents)
        ids << document(0, 0, ids.size() + 1, values);
    MInvoiceDbView* view = list(7, ids.first());
    QVERIFY(view);
    // Every inserted row is selected, so the dialog works on all of them.
    selectRows(view, ids);
    view->doIsPayed();
    auto* dialog = this->dialog<MInvoicePaymentDlg>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    // Only the start of the title is compared: the count followed by the word's stem.
    QVERIFY2(dialog->windowTitle().startsWith(QStringLiteral("Kontrola płatności – %1 dokument").arg(ids.size())),
             qPrintable(dialog->windowTitle()));

    // A check box as its name, "+" or "-" for its check state and "e" when enabled.
    const auto state = [](const QString& name, const QCheckBox* box) -> QString {
        return name + (box->isChecked() ? "+" : "-") + (box->isEnabled() ? "e" : "");
    };
    const QString seen = QStringList{QStringLiteral("warning") + (dialog->m_warning->isVisible() ? "+" : "-"),
                                     state("payed", dialog->m_isPayed), state("withDate", dialog->m_withDate),
                                     QStringLiteral("date") + (dialog->m_datePayed->isEnabled() ? "e" : ""),
                                     state("cancelled", dialog->m_isCancelled)}
                             .join(QLatin1Char(' '));
    QCOMPARE(seen, widgets);
    // A preset date exists only when the date box is checked, and then it is the paid rows'
    // 2024-05-01.
    if (dialog->m_withDate->isChecked())
        QCOMPARE(dialog->m_datePayed->date(), QDate(2024, 5, 1));

    // OK without changes, so the written rows show exactly what the presets amount to.
    dialog->clickOk(false);
    // IFNULL writes a missing date as NULL, so rows read as "is_payed|date_payed|is_cancelled".
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT is_payed, IFNULL(date_payed, 'NULL'), is_cancelled FROM invoice "
                                                "ORDER BY id"))
                 .join(QLatin1Char(';')),
             written);
}

void TestDocumentActionDialogs::paymentCancelledTogglesWidgets()
{
    // Cancelled and paid together, so both the disabled state and its release can be seen.
    const int id = document(0, 0, 1, {{"is_cancelled", 1}, {"is_payed", 1}, {"date_payed", "2024-05-01"}});
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    view->doIsPayed();
    auto* dialog = this->dialog<MInvoicePaymentDlg>();
    QVERIFY(dialog);
    QVERIFY(dialog->m_isCancelled->isChecked());
    QVERIFY(!dialog->m_isPayed->isEnabled());
    QVERIFY(!dialog->m_datePayed->isEnabled());
    // Clearing cancelled enables the payment boxes and, because paid is still checked, the date.
    dialog->m_isCancelled->setChecked(false);
    QVERIFY(dialog->m_isPayed->isEnabled());
    QVERIFY(dialog->m_withDate->isEnabled());
    QVERIFY(dialog->m_datePayed->isEnabled());
    // Clearing paid then disables the date box and the date edit.
    dialog->m_isPayed->setChecked(false);
    QVERIFY(!dialog->m_withDate->isEnabled());
    QVERIFY(!dialog->m_datePayed->isEnabled());
}

void TestDocumentActionDialogs::failedPaymentWriteStaysOpen()
{
    const int first = document(0, 0, 1);
    const int second = document(0, 0, 2);
    // The trigger fires only for the second document; the first one's update would succeed alone.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER fail_late BEFORE UPDATE OF is_payed ON invoice WHEN "
                                               "NEW.id = %1 BEGIN SELECT RAISE(ABORT, 'zablokowane'); END")
                                    .arg(second)));
    const QString before = everyRow();
    MInvoiceDbView* view = list(7, first);
    QVERIFY(view);
    selectRows(view, {first, second});
    view->doIsPayed();
    auto* dialog = this->dialog<MInvoicePaymentDlg>();
    QVERIFY(dialog);
    // Checking cancelled gives OK something to write for both rows.
    dialog->m_isCancelled->setChecked(true);
    dialog->clickOk(false);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY(dialog->isVisible());
    // Neither row changed, so the first one's write is not kept when the second fails, and the
    // dialog stays open for another try.
    QCOMPARE(everyRow(), before);
}

// With the codes off the one check the command makes has nothing to look at: the note
// says so instead of finding no problems.
void TestDocumentActionDialogs::errorCheckWithCodesOff()
{
    // A document in currency 1, which the test with codes on reports as not in PLN; here it must
    // not be reported.
    const int id = document(0, 0, 1, {{"id_currency", 1}});
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    view->doCheckErrors();
    // The error dialog is a child of the list, not of the main window.
    auto* dialog = view->findChild<MInvoiceErrorDlg*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->m_tabs->count(), 0);
    const QString note = dialog->m_note->text();
    QVERIFY2(note.contains(QStringLiteral("Nic nie zostało sprawdzone: kody QR płatności są wyłączone w opcjach "
                                          "programu (Narzędzia › Opcje › Kody QR).")),
             qPrintable(note));
    QVERIFY2(!note.contains(QStringLiteral("Nie znaleziono problemów")), qPrintable(note));
    // Nothing was checked, so no check run is stored.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error_id")), 0);
    delete dialog;
}

void TestDocumentActionDialogs::errorCheckWithCodesOnAndNoFinding()
{
    // Codes on, and a document with the default pay form and no currency gives nothing to report.
    MAppWnd::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("1"));
    const int id = document(0, 0, 1);
    MInvoiceDbView* view = list(7, id);
    QVERIFY(view);
    view->doCheckErrors();
    auto* dialog = view->findChild<MInvoiceErrorDlg*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->m_tabs->count(), 0);
    QVERIFY2(dialog->m_note->text().contains(QStringLiteral("Nie znaleziono problemów w zaznaczonych dokumentach.")),
             qPrintable(dialog->m_note->text()));
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error_id")), 0);
    delete dialog;
}

void TestDocumentActionDialogs::errorCheckListsFindingsInIdOrder()
{
    MAppWnd::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("1"));
    // The foreign-currency document is the parent of the duplicate and is not itself selected.
    const int foreign = document(0, 0, 1, {{"id_currency", 1}});
    const int clean = document(0, 0, 2);
    const int cash = document(0, 0, 3, {{"id_pay_form", 1}});
    // The duplicate is inserted without id_currency, while its parent has 1, and is reported for
    // currency all the same.
    const int duplicate = document(5, foreign);
    MInvoiceDbView* view = list(7, clean);
    QVERIFY(view);
    // The ids are selected out of id order; the findings still come back sorted by id, the cash
    // document first.
    selectRows(view, {duplicate, cash, clean});
    view->doCheckErrors();
    auto* dialog = view->findChild<MInvoiceErrorDlg*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->m_tabs->count(), 1);
    QCOMPARE(dialog->m_tabs->tabText(0), QStringLiteral("Kod QR"));
    // One stored entry, and one tab for the only check that found something; the clean document
    // yields no row.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error_id")), 1);
    const QAbstractItemModel* model = dialog->m_table->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + "|" + model->index(row, 1).data().toString() + "|"
                    + model->index(row, 2).data().toString();
    // Each row is id, then document name, then reason. The duplicate is named with its parent's
    // number, FV 1/2024.
    QCOMPARE(rows, (QStringList{QStringLiteral("%1|%2|Wybrana forma płatności nie jest pusta lub nie jest "
                                               "przelewem.")
                                    .arg(cash)
                                    .arg(named("Faktura VAT", "FV 3/2024")),
                                QStringLiteral("%1|%2|Dokument nie jest w walucie PLN.")
                                    .arg(duplicate)
                                    .arg(named("Faktura VAT (Duplikat)", "FV 1/2024"))}));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Powód"));
    delete dialog;
}

void TestDocumentActionDialogs::errorCheckReportsFindingsItCouldNotStore()
{
    MAppWnd::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("1"));
    const int foreign = document(0, 0, 1, {{"id_currency", 1}});
    // Every insert into the findings table aborts with this message.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER fail_late BEFORE INSERT ON __invoice_error BEGIN "
                                               "SELECT RAISE(ABORT, 'dysk pełny'); END")));
    MInvoiceDbView* view = list(7, foreign);
    QVERIFY(view);
    view->doCheckErrors();
    auto* dialog = view->findChild<MInvoiceErrorDlg*>();
    QVERIFY(dialog);
    const QString note = dialog->m_note->text();
    // The note must not claim that nothing was found when storing the finding failed.
    QVERIFY2(!note.contains(QStringLiteral("Nie znaleziono problemów")), qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("Nie udało się zapisać wyników sprawdzania: błąd bazy danych (kod 19)")),
             qPrintable(note));
    QVERIFY2(note.contains(QStringLiteral("dysk pełny")), qPrintable(note));
    QCOMPARE(dialog->m_tabs->count(), 0);
    // No check run is stored either, and no tab is shown for the finding.
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error_id")), 0);
    delete dialog;
}

INVOICE_TEST_MAIN(TestDocumentActionDialogs)
#include "tst_documentactionsui.moc"
