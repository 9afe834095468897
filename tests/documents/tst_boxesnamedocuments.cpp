/*
 * Drives the real main window with mouse clicks and menus against a test database rebuilt at the
 * window's data path. Each test clears the documents and the stored error results, inserts a
 * seller and its documents through document(), opens a list tab with openList and selects rows
 * with clickRows before clicking a tool, a menu bar entry or a context menu entry. The boxes then
 * shown are found by shown() and their titles, labels and tables are compared with names built by
 * named(). cleanup deletes the boxes and tabs a test leaves, so the next test starts from a window
 * with no tabs.
 */
#include "MTestActiveWindow.h"
#include "MTestClicks.h"
#include "MTestContextMenu.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestModalWork.h"
#include "MTestRecordList.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MInvoiceDuplicateDlg.h"
#include "documents/MInvoiceErrorDlg.h"
#include "documents/MInvoicePaymentDlg.h"
#include "resources/MResources.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

// The boxes that change documents, met by a user with the mouse in the real window: each
// names the documents it acts on; the payment control and the error check are offered
// only for a selection; the error check says when it checked nothing; the filter tree
// keeps its order when a save adds to it and when it is read again.
class TestBoxesNameDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void duplicateBoxNamesItsDocument_data();
    void duplicateBoxNamesItsDocument();
    void deleteQuestionNamesTheKind_data();
    void deleteQuestionNamesTheKind();
    void paymentBoxNamesItsDocuments_data();
    void paymentBoxNamesItsDocuments();
    void errorListNamesTheKindBesideTheNumber();
    void nothingSelectedOffersNeitherCheckNorPayment_data();
    void nothingSelectedOffersNeitherCheckNorPayment();
    void errorCheckWithCodesOffSaysNothingWasChecked();
    void filterTreeKeepsItsOrderAfterAReload();

private:
    // Inserts one document with the defaults below and returns its new id.
    static int document(int kind, int index, int idParent = 0, const QVariantMap& extra = {});
    // Opens the list tab of viewKind and loads it; null when the tab is not a document list.
    MInvoiceDbView* openList(int viewKind);
    // Clicks the rows of `ids`, the first one plainly and the others with Ctrl.
    void clickRows(MInvoiceDbView* view, const QList<int>& ids);
    // Clicks the window's tool bar button of that text once it is enabled.
    void clickTool(const QString& text);
    // Opens the menu bar's `menu` and clicks its `entry`; false when the entry is not there.
    bool clickMenu(const QString& menu, const QString& entry);
    // The first visible box of type Dialog among the window's children, or null.
    template <typename Dialog>
    Dialog* shown() const;

    // Made once in initTestCase after the database is built, and kept for every test so the window
    // is not rebuilt.
    std::unique_ptr<MAppWnd> m_window;
};

namespace {

// A document as the boxes name it: its kind, then its number between isolates.
QString named(const QString& kind, const QString& number)
{
    // U+2068 and U+2069 are the Unicode first strong isolate and pop directional isolate, so the
    // number keeps its own direction inside the text.
    return kind + QLatin1Char(' ') + QChar(0x2068) + number + QChar(0x2069);
}

// Opens the context menu of `view` as a right click does and clicks its `entry`.
bool clickContextMenuEntry(QWidget* view, const QString& entry)
{
    // Set only when an enabled entry of that exact text was clicked; a disabled entry leaves it
    // false.
    bool clicked = false;
    // The watcher is made before the event is sent, so it is already waiting when sendEvent
    // delivers the event at once.
    const MTestModalWork click(
        QStringLiteral("the context menu"), [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
        [&](QWidget* popup) {
            auto* menu = static_cast<QMenu*>(popup);
            for (QAction* action : menu->actions()) {
                if (action->text() == entry && action->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    clicked = true;
                }
            }
            // A menu that no click closed is closed here, so the context menu event can end and
            // the function returns.
            if (menu->isVisible())
                menu->close();
        });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view, &event);
    return clicked;
}

// The entries of the filter tree, a group followed by its entries, as "group: entry".
QStringList treeEntries(const QTreeView* tree)
{
    QStringList entries;
    const QAbstractItemModel* model = tree->model();
    // A tree without a model gives an empty list; only groups and their direct children are read.
    for (int group = 0; model && group < model->rowCount(); ++group) {
        const QModelIndex groupIndex = model->index(group, 0);
        for (int entry = 0; entry < model->rowCount(groupIndex); ++entry)
            entries << groupIndex.data().toString() + QStringLiteral(": ")
                           + model->index(entry, 0, groupIndex).data().toString();
    }
    return entries;
}

} // namespace

void TestBoxesNameDocuments::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The database file is built where the window reads its data, and the test connection is
    // closed before the window opens its own.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    QVERIFY(!m_window->hasEnded());
    QVERIFY(waitForActiveWindow(m_window.get()));
    // The table cache option is set to "0" once the window has opened, and stays for every test.
    MAppWnd::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
}

void TestBoxesNameDocuments::init()
{
    // Every test starts with no documents, sellers or stored error results, whatever the previous
    // one left.
    for (const char* table : {"invoice", "invoice_seller", "__invoice_error", "__invoice_error_id"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // Seller 1 with pattern "FV [nr]/[rrrr]": a document of index 4 put in 2024 is shown as "FV
    // 4/2024".
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"id", 1},
                           {"firm", "Morva"},
                           {"nip", "526-025-02-74"},
                           {"bank_account", "61 1090 1014 0000 0712 1981 2874"},
                           {"invoice_index_format_text", "FV [nr]/[rrrr]"}});
    // QR payment codes are off unless a test turns them on; takeShownTexts then drops texts left
    // by earlier tests, so each comparison sees only this test's.
    MAppWnd::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("0"));
    takeShownTexts();
}

void TestBoxesNameDocuments::cleanup()
{
    // Boxes of the three kinds a test may leave open are deleted, then every tab, taking the first
    // each time since deleting one shifts the rest down.
    for (QDialog* dialog : m_window->findChildren<QDialog*>()) {
        if (dialog->inherits("MInvoiceDuplicateDlg") || dialog->inherits("MInvoicePaymentDlg")
            || dialog->inherits("MInvoiceErrorDlg"))
            delete dialog;
    }
    while (m_window->tabMain()->count() > 0)
        delete m_window->tabMain()->widget(0);
}

int TestBoxesNameDocuments::document(int kind, int index, int idParent, const QVariantMap& extra)
{
    // A document of index 0 gets seller 0, as duplicates made here do; the paid state is left to
    // the extra values.
    QVariantMap values{{"invoice_kind", kind},
                       {"id_parent_invoice", idParent},
                       {"invoice_index", index},
                       {"id_seller", index > 0 ? 1 : 0},
                       {"id_pay_form", 2},
                       {"global_brutto", 123},
                       {"date_put", "2024-03-05 00:00:00"},
                       {"date_sell", "2024-03-05 00:00:00"},
                       {"date_pay", "2024-03-19 00:00:00"}};
    // Values in extra replace the defaults of the same key or add new columns.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    return int(MTestDatabase::insert(QStringLiteral("invoice"), values));
}

MInvoiceDbView* TestBoxesNameDocuments::openList(int viewKind)
{
    // The view is reloaded at once, so the rows inserted by the test are there before clickRows
    // looks for them.
    auto* view = qobject_cast<MInvoiceDbView*>(openListTab(m_window.get(), viewKind));
    if (view)
        view->reloadView(viewKind, 0);
    return view;
}

void TestBoxesNameDocuments::clickRows(MInvoiceDbView* view, const QList<int>& ids)
{
    MTableView* table = view->tableView();
    for (int i = 0; i < ids.size(); ++i) {
        // A row of -1 means the id is not loaded in the list; the failure names that id.
        const int row = view->loadedRowOfId(ids.at(i));
        QVERIFY2(row >= 0, qPrintable(QString::number(ids.at(i))));
        // Waits until the row's cell has a place on screen, since clicking an empty rectangle
        // would miss it.
        QVERIFY(QTest::qWaitFor([&] { return shownCell(table, row).isValid(); }, unreachableMilliseconds));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          shownCell(table, row).center());
    }
    // The selection must equal the ids clicked, so an id listed twice would fail here.
    QCOMPARE(view->selectedRowCount(), ids.size());
}

void TestBoxesNameDocuments::clickTool(const QString& text)
{
    QToolButton* button = toolBarButton(m_window.get(), text);
    QVERIFY2(button, qPrintable(text));
    // The window follows the list's selection a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), unreachableMilliseconds);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool TestBoxesNameDocuments::clickMenu(const QString& menu, const QString& entry)
{
    QMenuBar* bar = m_window->menuBar();
    QAction* title = nullptr;
    for (QAction* action : bar->actions()) {
        // Menu titles are compared without their '&' mnemonic marks; when two match, the last one
        // wins.
        if (action->text().remove(QLatin1Char('&')) == menu)
            title = action;
    }
    if (!title)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
    QMenu* popup = title->menu();
    // False when the menu does not open within the wait.
    if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, unreachableMilliseconds))
        return false;
    for (QAction* action : popup->actions()) {
        if (action->text() == entry) {
            QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->actionGeometry(action).center());
            popup->close();
            return true;
        }
    }
    popup->close();
    return false;
}

template <typename Dialog>
Dialog* TestBoxesNameDocuments::shown() const
{
    // Hidden boxes left from earlier opens are skipped; only a visible one counts.
    for (Dialog* dialog : m_window->findChildren<Dialog*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void TestBoxesNameDocuments::duplicateBoxNamesItsDocument_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("VAT invoice") << 7 << 0 << named("Duplikat – Faktura VAT", "FV 4/2024");
    QTest::newRow("correction") << 7 << 2 << named("Duplikat – Faktura korygująca VAT", "FV 4/2024");
    QTest::newRow("bill") << 7 << 9 << named("Duplikat – Rachunek", "FV 4/2024");
    QTest::newRow("RR invoice") << 8 << 11 << named("Duplikat – Faktura VAT RR", "FV 4/2024");
}

// A new duplicate and the same duplicate opened again both name the document duplicated.
void TestBoxesNameDocuments::duplicateBoxNamesItsDocument()
{
    QFETCH(int, viewKind);
    QFETCH(int, kind);
    QFETCH(QString, title);
    // Another document of the same number, of another kind, beside it.
    document(viewKind == 8 ? 12 : 3, 4);
    const int id = document(kind, 4);
    MInvoiceDbView* view = openList(viewKind);
    QVERIFY(view);
    clickRows(view, {id});
    clickTool(QStringLiteral("Duplikat"));
    auto* dialog = shown<MInvoiceDuplicateDlg>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), title);

    QPushButton* ok = pushButtonNamed(dialog, QStringLiteral("OK"));
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    // Saving the duplicate must show no message.
    QCOMPARE(takeShownTexts(), QString());
    // The new duplicate is the row with the highest id, above the one duplicated.
    const int duplicate = MTestDatabase::value(QStringLiteral("SELECT MAX(id) FROM invoice")).toInt();
    QVERIFY(duplicate > id);
    QTRY_VERIFY(!shown<MInvoiceDuplicateDlg>());

    MTableView* table = view->tableView();
    const int row = view->loadedRowOfId(duplicate);
    QVERIFY(row >= 0);
    // Double clicking the saved duplicate opens its box again, which must carry the same title.
    doubleClickAt(table->viewport(), shownCell(table, row).center());
    dialog = shown<MInvoiceDuplicateDlg>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), title);
}

void TestBoxesNameDocuments::deleteQuestionNamesTheKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("VAT invoice") << 0 << named("Faktura VAT", "FV 1/2024");
    QTest::newRow("correction") << 2 << named("Faktura korygująca VAT", "FV 1/2024");
    QTest::newRow("bill") << 9 << named("Rachunek", "FV 1/2024");
    QTest::newRow("advance invoice") << 19 << named("Faktura VAT zaliczkowa", "FV 1/2024");
}

// Documents of four kinds carry one number: the question before a delete tells which
// one goes, and No (the default) keeps it.
void TestBoxesNameDocuments::deleteQuestionNamesTheKind()
{
    QFETCH(int, kind);
    QFETCH(QString, named);
    int id = 0;
    // All four kinds get index 1, so all read "FV 1/2024" and only the kind tells them apart; id
    // keeps the one of the row's kind.
    for (int each : {0, 2, 9, 19}) {
        const int made = document(each, 1);
        if (each == kind)
            id = made;
    }
    MInvoiceDbView* view = openList(7);
    QVERIFY(view);
    clickRows(view, {id});
    clickTool(QStringLiteral("Usuń"));
    QCOMPARE(takeShownTexts(), QStringLiteral("Potwierdzenie usunięcia dokumentu: Na pewno usunąć dokument %1?").arg(named));
    // All four rows remain after the question.
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), 4);
}

void TestBoxesNameDocuments::paymentBoxNamesItsDocuments_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("named");
    const QString first = named("Faktura VAT", "FV 1/2024");
    const QString second = named("Faktura VAT (Duplikat)", "FV 1/2024");
    const QString third = named("Rachunek", "FV 3/2024");
    QTest::newRow("one") << 1 << first;
    QTest::newRow("two") << 2 << QString(QStringLiteral("2 dokumenty: ") + first + QStringLiteral(", ") + second);
    QTest::newRow("five") << 5
                          << QString(QStringLiteral("5 dokumentów: ") + first + QStringLiteral(", ") + second
                                     + QStringLiteral(", ") + third + QStringLiteral(", …"));
}

void TestBoxesNameDocuments::paymentBoxNamesItsDocuments()
{
    QFETCH(int, count);
    QFETCH(QString, named);
    const int invoice = document(0, 1);
    // The five are an invoice, its duplicate (kind 5, index 0, parent the invoice), a bill of
    // index 3 and two more invoices; a count of five names the first three, then "…".
    const QList<int> ids = {invoice, document(5, 0, invoice), document(9, 3), document(0, 4), document(0, 5)};
    MInvoiceDbView* view = openList(7);
    QVERIFY(view);
    clickRows(view, ids.mid(0, count));
    QAction* payment = nullptr;
    for (QAction* action : m_window->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Kontrola płatności"))
            payment = action;
    }
    QVERIFY(payment);
    // The action follows the selection a moment later, so the menu is used only once it is
    // enabled.
    QTRY_VERIFY_WITH_TIMEOUT(payment->isEnabled(), unreachableMilliseconds);
    QVERIFY(clickMenu(QStringLiteral("Operacje"), QStringLiteral("Kontrola płatności")));
    auto* dialog = shown<MInvoicePaymentDlg>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Kontrola płatności – ") + named);
    // The title bar of so narrow a box cuts the names short: a line of the box shows them.
    QStringList lines;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        lines << label->text();
    QVERIFY2(lines.contains(named), qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestBoxesNameDocuments::errorListNamesTheKindBesideTheNumber()
{
    // Payment codes on, so the euro documents are checked and listed.
    MAppWnd::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("1"));
    // An invoice in euro, its correction (numbered in the same pattern) and its duplicate:
    // one number, three documents.
    const int invoice = document(0, 1, 0, {{"id_currency", 1}});
    const int correction = document(2, 1, invoice, {{"id_currency", 1}});
    const int duplicate = document(5, 0, invoice);
    MInvoiceDbView* view = openList(7);
    QVERIFY(view);
    clickRows(view, {invoice, correction, duplicate});
    QVERIFY(clickContextMenuEntry(view, QStringLiteral("Sprawdź błędy")));
    // The error box is looked for under the list view, not under the window.
    auto* dialog = view->findChild<MInvoiceErrorDlg*>();
    QVERIFY(dialog);
    auto* table = dialog->findChild<MTableView*>();
    QVERIFY(table);
    const QAbstractItemModel* model = table->model();
    // Column 1 is checked to be the number column before its cells are read.
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Numer"));
    QStringList numbers;
    for (int row = 0; row < model->rowCount(); ++row)
        numbers << model->index(row, 1).data().toString();
    // Rows follow the order of the selected documents, each named by its kind beside the same
    // number.
    QCOMPARE(numbers, (QStringList{named("Faktura VAT", "FV 1/2024"), named("Faktura korygująca VAT", "FV 1/2024"),
                                   named("Faktura VAT (Duplikat)", "FV 1/2024")}));
}

void TestBoxesNameDocuments::nothingSelectedOffersNeitherCheckNorPayment_data()
{
    QTest::addColumn<bool>("withDocuments");
    QTest::newRow("empty list") << false;
    QTest::newRow("the one row clicked off") << true;
}

void TestBoxesNameDocuments::nothingSelectedOffersNeitherCheckNorPayment()
{
    QFETCH(bool, withDocuments);
    // Id is 0 for the empty list, and no row is clicked then.
    const int id = withDocuments ? document(0, 1) : 0;
    MInvoiceDbView* view = openList(7);
    QVERIFY(view);
    QAction* payment = nullptr;
    for (QAction* action : m_window->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Kontrola płatności"))
            payment = action;
    }
    QVERIFY(payment);
    if (withDocuments) {
        clickRows(view, {id});
        QTRY_VERIFY_WITH_TIMEOUT(payment->isEnabled(), unreachableMilliseconds);
        // A click with Ctrl takes the row out of the selection; it stays the current row.
        MTableView* table = view->tableView();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          shownCell(table, view->loadedRowOfId(id)).center());
        QCOMPARE(view->selectedRowCount(), 0);
        QVERIFY(view->hasCurrentIndex());
    }
    // Disabled, the menu entry is still found and clicked, so clickMenu returns true while no box
    // opens.
    QTRY_VERIFY_WITH_TIMEOUT(!payment->isEnabled(), unreachableMilliseconds);
    QVERIFY(clickMenu(QStringLiteral("Operacje"), QStringLiteral("Kontrola płatności")));
    QVERIFY(!shown<MInvoicePaymentDlg>());

    // The menu still offers Nowy, which shows it opened, while the check and the payment entries
    // stay disabled.
    const QStringList entries = enabledContextMenuEntries(view);
    QVERIFY2(!entries.contains(QStringLiteral("Sprawdź błędy")), qPrintable(entries.join(QLatin1Char(','))));
    QVERIFY2(!entries.contains(QStringLiteral("Kontrola płatności")), qPrintable(entries.join(QLatin1Char(','))));
    QVERIFY(entries.contains(QStringLiteral("Nowy")));
    // The disabled entry is not clicked, so false comes back and no error box is made.
    QVERIFY(!clickContextMenuEntry(view, QStringLiteral("Sprawdź błędy")));
    QVERIFY(!view->findChild<MInvoiceErrorDlg*>());
    QCOMPARE(takeShownTexts(), QString());
}

void TestBoxesNameDocuments::errorCheckWithCodesOffSaysNothingWasChecked()
{
    // A document in euro would be reported with the codes on.
    const int foreign = document(0, 1, 0, {{"id_currency", 1}});
    MInvoiceDbView* view = openList(7);
    QVERIFY(view);
    clickRows(view, {foreign});
    QVERIFY(clickContextMenuEntry(view, QStringLiteral("Sprawdź błędy")));
    auto* dialog = view->findChild<MInvoiceErrorDlg*>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QString note;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        note += label->text();
    QVERIFY2(note.contains(QStringLiteral("Nic nie zostało sprawdzone: kody QR płatności są wyłączone w opcjach "
                                          "programu (Narzędzia › Opcje › Kody QR).")),
             qPrintable(note));
    QVERIFY2(!note.contains(QStringLiteral("Nie znaleziono problemów")), qPrintable(note));
    // No result tabs and no stored error ids: nothing was checked at all.
    QCOMPARE(dialog->findChild<QTabWidget*>()->count(), 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error_id")), 0);
}

// A duplicate saved from the list adds its kind and its payment state to the tree; the
// entries stand where a new reading of the tree puts them.
void TestBoxesNameDocuments::filterTreeKeepsItsOrderAfterAReload()
{
    const int invoice = document(0, 1);
    // A paid bill adds a Rachunek kind and a paid state to the tree.
    document(9, 2, 0, {{"is_payed", 1}});
    MInvoiceDbView* view = openList(7);
    QVERIFY(view);
    auto* tree = view->findChild<QTreeView*>(QStringLiteral("filterTree"));
    QVERIFY(tree);
    // The tree must have read the documents before the duplicate is saved.
    QTRY_VERIFY_WITH_TIMEOUT(treeEntries(tree).contains(QStringLiteral("Rodzaj dokumentu: Rachunek")),
                             unreachableMilliseconds);

    clickRows(view, {invoice});
    clickTool(QStringLiteral("Duplikat"));
    auto* duplicate = shown<MInvoiceDuplicateDlg>();
    QVERIFY(duplicate);
    QTest::mouseClick(pushButtonNamed(duplicate, QStringLiteral("OK")), Qt::LeftButton);
    // The duplicate's put year is read from its row; it must come after 2024, so its year is a
    // second entry in the date group.
    const QString issued = MTestDatabase::value(QStringLiteral("SELECT strftime('%Y', date_put) FROM invoice WHERE "
                                                               "invoice_kind = 5")).toString();
    QVERIFY(issued > QLatin1String("2024"));
    // The groups in the query's order; kinds, payment states and years each in the order
    // of their numbers.
    const QStringList expected = {
        QStringLiteral("Rodzaj dokumentu: Faktura VAT"),
        QStringLiteral("Rodzaj dokumentu: Faktura VAT (Duplikat)"),
        QStringLiteral("Rodzaj dokumentu: Rachunek"),
        QStringLiteral("Kontrola płatności: zapłacone"),
        QStringLiteral("Kontrola płatności: nie dotyczy"),
        QStringLiteral("Kontrola płatności: przeterminowane"),
        QStringLiteral("Data wystawienia dokumentu: 2024"),
        QStringLiteral("Data wystawienia dokumentu: ") + issued,
    };
    // After the save the tree must hold the new kind and year in their places, not appended at the
    // end.
    QTRY_COMPARE_WITH_TIMEOUT(treeEntries(tree), expected, unreachableMilliseconds);

    // The payment control's OK reloads the list, and the tree is read again whole.
    QTRY_VERIFY_WITH_TIMEOUT(view->selectedRowCount() == 1, unreachableMilliseconds);
    QVERIFY(clickMenu(QStringLiteral("Operacje"), QStringLiteral("Kontrola płatności")));
    auto* payment = shown<MInvoicePaymentDlg>();
    QVERIFY(payment);
    QTest::mouseClick(pushButtonNamed(payment, QStringLiteral("OK")), Qt::LeftButton);
    // After the reload the tree is read whole and must keep the same order.
    QTRY_COMPARE_WITH_TIMEOUT(treeEntries(tree), expected, unreachableMilliseconds);
}

INVOICE_TEST_MAIN(TestBoxesNameDocuments)
#include "tst_boxesnamedocuments.moc"
