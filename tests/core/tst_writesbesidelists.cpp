/*
 * Drives the real main window against a database filled with 600 rows per listed table.
 * initTestCase builds and fills that database, then creates the window. Before each row, init
 * reopens every list with its filter panel; after it, cleanup deletes the dialogs that row's write
 * opened. listsKeepNoStatementUnfinished scrolls, sorts and selects within the lists, while
 * writesSucceed runs one write path per data row through the window's own actions and finally
 * checks MTestDatabase::unfinishedStatements. Confirmations come from MMessageBox::setNextAnswer
 * and file names from MFileDialog::setNextFileName, and shown boxes are drained through
 * MMessageBox::takeShown.
 */
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "documents/MInvoiceDbView.h"
#include "documents/MFastView.h"
#include "documents/MInvoiceDuplicateDlg.h"
#include "documents/MInvoiceErrorDlg.h"
#include "documents/MInvoicePaymentDlg.h"
#include "editor/MInvoiceDlg.h"
#include "export/MJpkDlg.h"
#include "records/MCatalogDlg.h"
#include "records/MRecordDbView.h"
#include "records/MRecordDlg.h"
#include "resources/MResources.h"
#include "settings/MDbInfoDlg.h"
#include "settings/MOptionsDlg.h"
#include "views/MFileDialog.h"
#include "views/MItemRoles.h"
#include "views/MMessageBox.h"
#include "views/MSelectListModel.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QSqlQueryModel>
#include <QTextDocument>
#include <QtTest>

#include <memory>

// Every write of the program beside every list of the real main window, each list
// open on more than 256 rows and read only as far as its first screen: no list,
// filter panel, catalog list or quick view keeps a statement unfinished on the
// connection, so that no write (dropping the recomputation's scratch tables,
// vacuuming into a backup, rolling back) fails because a list is open.
class TestWritesBesideLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsKeepNoStatementUnfinished();
    void writesSucceed_data();
    void writesSucceed();

private:
    // Opens every list tab with its filter panel, the list at its first screen.
    void openEveryList();
    // A sales document with what the JPK files need of it, of its line and of its seller.
    static int jpkDocument();
    // Makes the list of view kind `viewKind` current with record `id` selected.
    MRecordDbView* list(int viewKind, int id);
    // Returns a dialog of the given type among the window's children, or nullptr. Because cleanup
    // deletes editors and record dialogs between rows, a later row does not find an earlier row's.
    template <typename Dialog>
    Dialog* dialog() const
    {
        return m_window->findChild<Dialog*>();
    }

    // Created in initTestCase after the database file exists, and kept for the whole run.
    std::unique_ptr<MAppWnd> m_window;
};

namespace {

// What an HTML text shows.
QString shownText(const QString& html)
{
    // Going through QTextDocument drops the markup, so a word is found even when formatting tags
    // surround it.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Rows in every listed table, well past the lists' first 256.
const int rowsPerList = 600;

// The view kinds of the record and document lists.
const QList<int> listKinds = {2, 3, 4, 5, 7, 8, 10};

// "OK" of a dialog, as its button calls it.
bool pressOk(QDialog* dialog)
{
    // Calls the dialog's clickOk slot by name. The result is false when the dialog has no such
    // invokable method, and true once the slot has run.
    return QMetaObject::invokeMethod(dialog, "clickOk", Q_ARG(bool, false));
}

QString shownTexts()
{
    QStringList texts;
    // Draining the record leaves it empty for the next check. Each box becomes a line of the form
    // icon|title|text.
    for (const MMessageBox::Shown& shown : MMessageBox::takeShown())
        texts << QStringLiteral("%1|%2|%3").arg(int(shown.icon)).arg(shown.title, shown.text);
    // An empty result means no box was shown, which the writes check by comparing against
    // QString().
    return texts.join(QLatin1Char('\n'));
}

bool fillLists()
{
    // Placed in front of every statement, this recursive CTE yields i from 1 to 600, so each
    // INSERT ... SELECT writes 600 rows unless its WHERE narrows them.
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < %1) ")
                                .arg(rowsPerList);
    const QString now = QStringLiteral("'2024-03-01 10:00:00'");
    // Every %1 becomes the fixed timestamp. In the catalog joins, even i goes to catalog 1 + i %
    // 5: buyer 2 joins catalog 3 and buyer 10 joins catalog 1. The first invoice insert
    // alternates, with odd i giving kind 0 for buyer 1 and even i giving kind 11 with buyer 0. The
    // second adds 600 of kind 0 numbered from 10001.
    const QStringList statements = {
        QStringLiteral("INSERT INTO seller (firm, nip, city, id_invoice_index_format, invoice_index_format_text, "
                       "time_create, time_modify) "
                       "SELECT 'Sprzedawca ' || i, '526-025-02-74', 'Łódź', 1, 'FV [nr]/[rrrr]', %1, %1 FROM n"),
        QStringLiteral("INSERT INTO buyer (firm, nip, city, time_create, time_modify) "
                       "SELECT 'Kontrahent ' || i, '', 'Kraków', %1, %1 FROM n"),
        QStringLiteral("INSERT INTO product (name, unit, netto_price, brutto_price, vat, count_from_netto, "
                       "time_create, time_modify) SELECT 'Produkt ' || i, 'szt.', i, i * 1.23, 23, 1, %1, %1 FROM n"),
        QStringLiteral("INSERT INTO end_text (content, time_create, time_modify) SELECT 'Tekst ' || i, %1, %1 FROM n"),
        QStringLiteral("INSERT INTO currency_rating (bank_name, id_currency_from, id_currency_to, rating_date, "
                       "currency_amount_from, currency_value, table_name, time_create, time_modify) "
                       "SELECT 'NBP', 1, 2, date('2020-01-01', '+' || i || ' days'), 1, 4.3, 'A/' || i, %1, %1 FROM n"),
        // Catalogs in the filter panels, with every other buyer and product in one.
        QStringLiteral("INSERT INTO buyer_catalog (name) SELECT 'Katalog ' || i FROM n WHERE i <= 5"),
        QStringLiteral("INSERT INTO buyer_catalog_join (id_buyer, id_catalog) SELECT i, 1 + i % 5 FROM n "
                       "WHERE i % 2 = 0"),
        QStringLiteral("INSERT INTO product_catalog (name) SELECT 'Grupa ' || i FROM n WHERE i <= 5"),
        QStringLiteral("INSERT INTO product_catalog_join (id_product, id_catalog) SELECT i, 1 + i % 5 FROM n "
                       "WHERE i % 2 = 0"),
        QStringLiteral("INSERT INTO invoice_seller (firm, nip, city, bank_account, invoice_index_format_text, "
                       "time_create, time_modify) VALUES ('Morva', '526-025-02-74', 'Łódź', "
                       "'61 1090 1014 0000 0712 1981 2874', "
                       "'FV [nr]/[rrrr]', %1, %1)"),
        QStringLiteral("INSERT INTO invoice_buyer (firm, city, time_create, time_modify) "
                       "VALUES ('Nabywca', 'Kraków', %1, %1)"),
        // Sales invoices, which name their buyer, and purchase RR invoices, numbered one after another.
        QStringLiteral("INSERT INTO invoice (invoice_kind, invoice_index, id_seller, id_buyer, id_seller_base, "
                       "id_pay_form, global_brutto, date_put, date_sell, date_pay, time_create, time_modify) "
                       "SELECT CASE WHEN i % 2 = 0 THEN 11 ELSE 0 END, i, 1, CASE WHEN i % 2 = 0 THEN 0 ELSE 1 END, "
                       "1, 2, 123, '2024-03-05 00:00:00', '2024-03-05 00:00:00', '2024-03-19 00:00:00', %1, %1 "
                       "FROM n"),
        QStringLiteral("INSERT INTO invoice (invoice_kind, invoice_index, id_seller, id_buyer, id_seller_base, "
                       "id_pay_form, global_brutto, date_put, date_sell, date_pay, time_create, time_modify) "
                       "SELECT 0, i + 10000, 1, 1, 1, 2, 123, '2024-03-06 00:00:00', '2024-03-06 00:00:00', "
                       "'2024-03-20 00:00:00', %1, %1 FROM n"),
    };
    // Statements run in order, and the first failure stops the fill, so initTestCase fails before
    // the window is created.
    for (const QString& statement : statements) {
        if (!MTestDatabase::exec(numbers + statement.arg(now)))
            return false;
    }
    return true;
}

} // namespace

void TestWritesBesideLists::initTestCase()
{
    // Resources and paths come first, because the database file is built under MAppWnd::pathData.
    initInvoiceResources();
    MAppWnd::initPaths();
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    QVERIFY(fillLists());
    // The test closes the filled file before the window is constructed over it.
    MTestDatabase::close();
    m_window.reset(new MAppWnd);
    // Every later test needs a window that did not end while it was being built.
    QVERIFY(!m_window->hasEnded());
    // Lists read as they are scrolled, not to their end at once.
    MAppWnd::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("1"));
    MAppWnd::setOption(QStringLiteral("SHOW_QR_CODE__PAY_MOBILE"), QStringLiteral("0"));
}

void TestWritesBesideLists::init()
{
    // Each row starts with every list open at its first screen, whatever the previous row closed
    // or reloaded, and with no box left over.
    openEveryList();
    MMessageBox::takeShown();
}

void TestWritesBesideLists::cleanup()
{
    // The dialogs the writes opened; the lists keep dialogs of their own.
    for (QDialog* dialog : m_window->findChildren<QDialog*>()) {
        // Only these dialog classes are deleted; any other QDialog child belongs to a list and
        // stays. break leaves the inner loop once a dialog is deleted, so it is not touched again.
        for (const char* opened : {"MInvoiceDlg", "MInvoiceDuplicateDlg", "MInvoicePaymentDlg", "MInvoiceErrorDlg",
                                   "MRecordDlg", "MOptionsDlg", "MDbInfoDlg"}) {
            if (dialog->inherits(opened)) {
                delete dialog;
                break;
            }
        }
    }
    // Drops boxes that a failing row left behind.
    MMessageBox::takeShown();
}

void TestWritesBesideLists::openEveryList()
{
    for (int kind : listKinds) {
        // Each kind's tab becomes current in turn, so the current widget is the list just loaded.
        // Tabs that are not an MRecordDbView get no filter panel.
        m_window->loadTab(kind, true);
        if (auto* view = qobject_cast<MRecordDbView*>(m_window->tabMain()->currentWidget()))
            view->doShowFilter(true);
    }
}

int TestWritesBesideLists::jpkDocument()
{
    // The rows are inserted in this order because each later row names the ids of earlier ones:
    // seller, buyer, document, VAT summary, then the line.
    const int seller = int(MTestDatabase::insert(
        QStringLiteral("seller"),
        {{"firm", "Sprzedawca S.A."}, {"nip", "525-000-12-56"}, {"regon", "12345678512345"}, {"id_province", 7},
         {"province2", "warszawski"}, {"province3", "Warszawa"}, {"street", "Prosta"}, {"address_number1", "12"},
         {"city", "Warszawa"}, {"zipcode", "00-850"}, {"city_post", "Warszawa"}, {"financial_office_code", "1403"}}));
    const int buyer = int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                                {{"firm", "Nabywca"}, {"nip", "5260001246"}, {"city", "Kraków"}}));
    const int id = int(MTestDatabase::insert(
        QStringLiteral("invoice"), {{"invoice_kind", 0}, {"id_buyer", buyer}, {"id_seller_base", seller},
                                    {"invoice_index_string", "FV/1"}, {"date_put", "2024-05-06 00:00:00"},
                                    {"date_sell", "2024-05-06"}}));
    // The summary's amounts agree with the line: 100 net plus 23 VAT is 123 gross.
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", id},
                                                                  {"id_vat", 24},
                                                                  {"netto_price", 100},
                                                                  {"vat_price", 23},
                                                                  {"brutto_price", 123}});
    // The product row of the line comes first; the misc row then ties it to the document with
    // amount 1.
    const int line =
        int(MTestDatabase::insert(QStringLiteral("invoice_product"), {{"name", "Usługa"}, {"vat_text", "23%"}}));
    MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                          {{"id_invoice", id}, {"id_product", line}, {"amount", 1}, {"netto_price", 100},
                           {"brutto_price", 123}});
    return id;
}

MRecordDbView* TestWritesBesideLists::list(int viewKind, int id)
{
    m_window->loadTab(viewKind);
    auto* view = qobject_cast<MRecordDbView*>(m_window->tabMain()->currentWidget());
    // An id of 0 leaves the list as loaded, while a positive id reloads it with that record
    // selected.
    if (view && id > 0)
        view->reloadView(viewKind, id);
    return view;
}

void TestWritesBesideLists::listsKeepNoStatementUnfinished()
{
    // Every list is open past its first screen's rows, not read to its end.
    for (int kind : listKinds) {
        // An id of 0 keeps the list where init left it, at its first screen.
        MRecordDbView* view = list(kind, 0);
        QVERIFY(view);
        QAbstractItemModel* model = view->tableView()->model();
        // canFetchMore being true means rows are still unread, so the statement check below runs
        // while the list's read is incomplete. The accessible name shows which list failed.
        QVERIFY2(model->canFetchMore(QModelIndex()), qPrintable(view->accessibleName()));
        QCOMPARE(MTestDatabase::unfinishedStatements(), QStringList());
        // Scrolled a screen further, searched, sorted: still nothing left open.
        model->fetchMore(QModelIndex());
        QVERIFY(model->rowCount() > 256);
        QCOMPARE(MTestDatabase::unfinishedStatements(), QStringList());
        // Sorting by column 1, descending, reads the list again.
        view->doSortIndicatorChanged(1, Qt::DescendingOrder);
        QCOMPARE(MTestDatabase::unfinishedStatements(), QStringList());
    }
    // A document selected shows its quick view.
    MRecordDbView* sales = list(7, 0);
    // The sales list is an MInvoiceDbView, the kind of list that has a quick view.
    auto* documents = qobject_cast<MInvoiceDbView*>(sales);
    QVERIFY(documents && documents->fastView());
    // A row past the first screen's, not read to the list's end.
    QAbstractItemModel* salesRows = sales->tableView()->model();
    // Fetches screen by screen until row 300 exists, and the list must still have unread rows
    // afterwards.
    while (salesRows->rowCount() <= 300 && salesRows->canFetchMore(QModelIndex()))
        salesRows->fetchMore(QModelIndex());
    QVERIFY(salesRows->canFetchMore(QModelIndex()));
    // Row 300 lies beyond the first screen, so the quick view reads a document while the list's
    // own read is still incomplete.
    sales->tableView()->selectRow(300);
    QCOMPARE(sales->tableView()->selectionModel()->selectedRows().size(), 1);
    // Waits, up to unreachableMilliseconds, until the quick view's plain text contains Razem.
    QTRY_VERIFY_WITH_TIMEOUT(shownText(documents->fastView()->html()).contains(QStringLiteral("Razem")),
                             unreachableMilliseconds);
    QCOMPARE(MTestDatabase::unfinishedStatements(), QStringList());
}

void TestWritesBesideLists::writesSucceed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind"); // a document kind, or a record list's view kind
    QTest::addColumn<QString>("table");
    // A document of each kind family saved from the editor, opened from its list.
    for (int kind : {0, 1, 3, 9, 11, 15, 19, 23, 27})
        QTest::addRow("zapis dokumentu rodzaju %d", kind) << QStringLiteral("zapis dokumentu") << kind << QString();
    // Each record list's dialog saved, and a record deleted, from the list.
    const QList<QPair<int, const char*>> records = {
        {4, "product"}, {3, "buyer"}, {2, "seller"}, {5, "end_text"}, {10, "currency_rating"}};
    for (const auto& record : records) {
        for (const char* path : {"zapis rekordu", "usunięcie rekordu"})
            QTest::addRow("%s: %s", record.second, path)
                << QString::fromUtf8(path) << record.first << QString::fromLatin1(record.second);
    }
    // The remaining paths need no kind or table; -1 and an empty string mark that.
    for (const char* path :
         {"zapis poprawionej faktury VAT", "zapis poprawionej faktury RR", "zapis kopii faktury jako nowej",
          "zapis korekty", "usunięcie dokumentu", "duplikat", "kontrola płatności", "sprawdzenie błędów",
          "zestawienie", "rejestr VAT", "JPK_VAT", "JPK_FA", "katalog kontrahentów dodany",
          "katalog produktów usunięty", "opcje", "kopia zapasowa", "import SQL", "Napraw bazę"})
        QTest::newRow(path) << QString::fromUtf8(path) << -1 << QString();
}

void TestWritesBesideLists::writesSucceed()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    QFETCH(QString, table);
    // Baseline for the paths that add or remove exactly one document.
    const int documents = MTestDatabase::count(QStringLiteral("invoice"));
    // The last sales invoice that no other document names.
    const int sale = MTestDatabase::value(QStringLiteral("SELECT max(id) FROM invoice i WHERE invoice_kind = 0 AND "
                                                         "NOT EXISTS (SELECT 1 FROM invoice c WHERE "
                                                         "c.id_parent_invoice = i.id)"))
                         .toInt();
    // Highest id of kind 11, which the editor opens from view kind 8.
    const int purchase =
        MTestDatabase::value(QStringLiteral("SELECT max(id) FROM invoice WHERE invoice_kind = 11")).toInt();
    const auto lastId = [](const QString& table) {
        return MTestDatabase::value(QStringLiteral("SELECT max(id) FROM ") + table).toInt();
    };
    // The sales list with the last unreferenced sales invoice current.
    const auto salesList = [this, sale] { return qobject_cast<MInvoiceDbView*>(list(7, sale)); };
    // Invokes the named action on the list with id selected, then presses OK in the editor it
    // opened. The result is true only when an editor appeared; errors are judged afterwards by the
    // boxes.
    const auto editor = [this](const char* action, int viewKind, int id) {
        MRecordDbView* view = list(viewKind, id);
        QMetaObject::invokeMethod(view, action);
        auto* dialog = this->dialog<MInvoiceDlg>();
        if (dialog)
            dialog->clickOk(false);
        return dialog != nullptr;
    };
    // Edits record id from its list; the dialog must be visible before OK.
    const auto recordDialog = [this](int viewKind, int id) {
        list(viewKind, id)->doEdit();
        auto* dialog = this->dialog<MRecordDlg>();
        // A saved record closes its dialog; a failed write keeps it open.
        return dialog && dialog->isVisible() && pressOk(dialog) && !dialog->isVisible();
    };
    // Yes is preset for the confirmation before the delete runs. The result only tells that the
    // slot was called, so callers count rows themselves.
    const auto deletion = [this](int viewKind, int id) {
        MRecordDbView* view = list(viewKind, id);
        MMessageBox::setNextAnswer(QMessageBox::Yes);
        return QMetaObject::invokeMethod(view, "doDelete");
    };

    if (path == QStringLiteral("zapis dokumentu")) {
        // A margin invoice is saved only with its margin procedure in the additional text.
        const int additionalText =
            kind == 27 ? int(MTestDatabase::insert(QStringLiteral("invoice_end_text"),
                                                   {{"content", QStringLiteral("Procedura marży - towary używane.")}}))
                       : 0;
        // invoice_index 900 + kind keeps each row's number distinct, for example 927 for kind 27.
        // id_end_text2 stays 0 for every other kind.
        const int id = int(MTestDatabase::insert(
            QStringLiteral("invoice"),
            {{"invoice_kind", kind}, {"invoice_index", 900 + kind}, {"id_seller", 1}, {"id_buyer", 1},
             {"id_seller_base", 1},
             {"id_pay_form", 2}, {"date_put", "2024-04-02 00:00:00"}, {"date_sell", "2024-04-02 00:00:00"},
             {"date_pay", "2024-04-16 00:00:00"}, {"id_end_text2", additionalText}}));
        // Kinds 11 to 14 are opened from view kind 8, and all others from the sales list, view
        // kind 7.
        QVERIFY(editor("doDocEdit", kind >= 11 && kind <= 14 ? 8 : 7, id));
        QCOMPARE(shownTexts(), QString());
        // After the save went through, the editor has either been deleted or hidden.
        QVERIFY(!dialog<MInvoiceDlg>() || !dialog<MInvoiceDlg>()->isVisible());
    } else if (path == QStringLiteral("zapis poprawionej faktury VAT")) {
        QVERIFY(editor("doDocEdit", 7, sale));
        QCOMPARE(shownTexts(), QString());
        QVERIFY(!dialog<MInvoiceDlg>() || !dialog<MInvoiceDlg>()->isVisible());
    } else if (path == QStringLiteral("zapis poprawionej faktury RR")) {
        QVERIFY(editor("doDocEdit", 8, purchase));
        QCOMPARE(shownTexts(), QString());
    } else if (path == QStringLiteral("zapis kopii faktury jako nowej")) {
        QVERIFY(editor("doDocCopy", 7, sale));
        QCOMPARE(shownTexts(), QString());
        // A copy saved as new adds exactly one document.
        QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), documents + 1);
    } else if (path == QStringLiteral("zapis korekty")) {
        QVERIFY(editor("doDocCorrect", 7, sale));
        QCOMPARE(shownTexts(), QString());
        QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), documents + 1);
    } else if (path == QStringLiteral("usunięcie dokumentu")) {
        MInvoiceDbView* view = salesList();
        // Yes answers the confirmation; a box is allowed as long as it does not contain Błąd.
        MMessageBox::setNextAnswer(QMessageBox::Yes);
        view->doDocDelete();
        QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), documents - 1);
        QVERIFY(!shownTexts().contains(QStringLiteral("Błąd")));
    } else if (path == QStringLiteral("duplikat")) {
        salesList()->doDocDuplicate();
        QVERIFY(dialog<MInvoiceDuplicateDlg>());
        // OK in the duplicate dialog must store exactly one more document and show no box.
        QVERIFY(pressOk(dialog<MInvoiceDuplicateDlg>()));
        QCOMPARE(shownTexts(), QString());
        QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), documents + 1);
    } else if (path == QStringLiteral("kontrola płatności")) {
        salesList()->doIsPayed();
        QVERIFY(dialog<MInvoicePaymentDlg>());
        // OK in the payment dialog must write without showing any box.
        QVERIFY(pressOk(dialog<MInvoicePaymentDlg>()));
        QCOMPARE(shownTexts(), QString());
    } else if (path == QStringLiteral("sprawdzenie błędów")) {
        salesList()->doCheckErrors();
        // The error dialog only has to open, with no box alongside it.
        QVERIFY(m_window->findChild<MInvoiceErrorDlg*>());
        QCOMPARE(shownTexts(), QString());
    } else if (path == QStringLiteral("zestawienie")) {
        const int tabs = m_window->tabMain()->count();
        salesList()->doSetSelected();
        QCOMPARE(shownTexts(), QString());
        // The summary opens as a new tab, possibly only after events run, so the tab count is
        // awaited.
        QTRY_COMPARE(m_window->tabMain()->count(), tabs + 1);
    } else if (path == QStringLiteral("rejestr VAT")) {
        // Rows in the scratch table before the register is rebuilt; a higher count afterwards
        // proves the register wrote.
        const int runs = MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id"));
        // A register lists the documents of the sellers ticked in its panel.
        MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE_DOC"),
                           MTestDatabase::value(QStringLiteral("SELECT min(id) FROM seller")).toString());
        m_window->loadTab(6);
        // "Odśwież" of its panel builds the register's data again.
        QVERIFY(QMetaObject::invokeMethod(m_window->tabMain()->currentWidget(), "reloadView"));
        QCOMPARE(shownTexts(), QString());
        QVERIFY(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")) > runs);
        // Closed before its preview starts: only the register's data was the write.
        m_window->doCloseActiveTab();
    } else if (path == QStringLiteral("JPK_VAT") || path == QStringLiteral("JPK_FA")) {
        // A fresh document with complete JPK data is made current in the sales list.
        MRecordDbView* view = list(7, jpkDocument());
        const char* action = path == QStringLiteral("JPK_VAT") ? "doExportJpkVat" : "doExportJpkFa";
        QVERIFY(QMetaObject::invokeMethod(view, action));
        MJpkDlg* jpk = nullptr;
        // Earlier rows may have left hidden JPK dialogs under the view, so only a visible one
        // counts; if several are visible, the last one found wins.
        for (MJpkDlg* shown : view->findChildren<MJpkDlg*>()) {
            if (shown->isVisible())
                jpk = shown;
        }
        QVERIFY(jpk);
        // Each format writes into its own folder, such as temp/JPK_VAT, so exactly one file is
        // expected there.
        const QString folder = MAppWnd::pathTemp + QStringLiteral("temp/") + path;
        QVERIFY(QDir().mkpath(folder));
        // Presets the name the next file dialog gives, so the export writes inside the folder.
        MFileDialog::setNextFileName(folder + QStringLiteral("/jpk.xml"));
        QVERIFY(pressOk(jpk));
        QCOMPARE(shownTexts(), QString());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    } else if (path == QStringLiteral("zapis rekordu")) {
        // The boxes are compared before `saved`, so a failed save reports its message first.
        const bool saved = recordDialog(kind, lastId(table));
        QCOMPARE(shownTexts(), QString());
        QVERIFY(saved);
    } else if (path == QStringLiteral("usunięcie rekordu")) {
        const int before = MTestDatabase::count(table);
        QVERIFY(deletion(kind, lastId(table)));
        QVERIFY(!shownTexts().contains(QStringLiteral("Błąd")));
        // The table must hold exactly one row fewer after the deletion.
        QCOMPARE(MTestDatabase::count(table), before - 1);
    } else if (path == QStringLiteral("katalog kontrahentów dodany")) {
        const int catalogs = MTestDatabase::count(QStringLiteral("buyer_catalog"));
        // The catalog dialog runs its own loop: filled and confirmed from within it.
        QTimer::singleShot(0, this, [this]() {
            auto* catalog = dialog<MCatalogDlg>();
            if (!catalog)
                return;
            // The first line edit found receives the new catalog's name.
            catalog->findChild<QLineEdit*>()->setText(QStringLiteral("Stali klienci"));
            pressOk(catalog);
            if (catalog->isVisible())
                catalog->done(0);
        });
        // doCatalogAdd runs on the buyer list (view kind 3) and returns only when the dialog has
        // closed.
        QVERIFY(QMetaObject::invokeMethod(list(3, 0), "doCatalogAdd"));
        QCOMPARE(shownTexts(), QString());
        QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_catalog")), catalogs + 1);
    } else if (path == QStringLiteral("katalog produktów usunięty")) {
        const int catalogs = MTestDatabase::count(QStringLiteral("product_catalog"));
        MRecordDbView* view = list(4, 0);
        QTreeView* catalogList = nullptr;
        // The catalog list is the tree whose model is an MSelectListModel; if several match, the
        // last one wins.
        for (QTreeView* tree : view->findChildren<QTreeView*>()) {
            if (qobject_cast<MSelectListModel*>(tree->model()))
                catalogList = tree;
        }
        QVERIFY(catalogList);
        // The first row that stands for a catalog of the table.
        const QAbstractItemModel* catalogModel = catalogList->model();
        int row = 0;
        // Rows whose Value role is below 1, such as 0, are skipped; the loop stops at the first
        // row with 1 or more.
        while (row < catalogModel->rowCount() && catalogModel->index(row, 0).data(ItemRole::Value).toInt() < 1)
            ++row;
        QVERIFY(row < catalogModel->rowCount());
        // Column 1 of that row is selected, then Yes answers the delete confirmation.
        catalogList->selectionModel()->select(catalogModel->index(row, 1), QItemSelectionModel::Select);
        MMessageBox::setNextAnswer(QMessageBox::Yes);
        QVERIFY(QMetaObject::invokeMethod(view, "doCatalogDelete"));
        QVERIFY(!shownTexts().contains(QStringLiteral("Błąd")));
        QCOMPARE(MTestDatabase::count(QStringLiteral("product_catalog")), catalogs - 1);
    } else if (path == QStringLiteral("opcje")) {
        // doOptions opens the dialog, which must be visible before OK and hidden after it.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "doOptions"));
        QVERIFY(dialog<MOptionsDlg>());
        QVERIFY(dialog<MOptionsDlg>()->isVisible());
        QVERIFY(pressOk(dialog<MOptionsDlg>()));
        QCOMPARE(shownTexts(), QString());
        QVERIFY(!dialog<MOptionsDlg>()->isVisible());
    } else if (path == QStringLiteral("kopia zapasowa")) {
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "doDbInfo"));
        QVERIFY(dialog<MDbInfoDlg>());
        const QString copy = MAppWnd::pathTemp + QStringLiteral("temp/kopia.db3");
        // Removing any earlier copy means a non-zero size proves this backup wrote the file.
        QFile::remove(copy);
        MFileDialog::setNextFileName(copy);
        dialog<MDbInfoDlg>()->clickBackup(false);
        const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        // Exactly one box must come, and it must be an Information box; with any other icon its
        // text is printed.
        QVERIFY2(shown.first().icon == QMessageBox::Information, qPrintable(shown.first().text));
        QVERIFY(QFileInfo(copy).size() > 0);
    } else if (path == QStringLiteral("import SQL")) {
        const QString file = MAppWnd::pathTemp + QStringLiteral("temp/import.sql");
        QFile sql(file);
        QVERIFY(sql.open(QIODevice::WriteOnly));
        // One INSERT adds one buyer, so the buyer count must rise by exactly one.
        sql.write("INSERT INTO buyer (firm, time_create, time_modify) VALUES ('Importowany', '2024-05-01', "
                  "'2024-05-01');\n");
        sql.close();
        const int buyers = MTestDatabase::count(QStringLiteral("buyer"));
        MFileDialog::setNextFileName(file);
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "doImport"));
        const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().icon == QMessageBox::Information, qPrintable(shown.first().text));
        QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), buyers + 1);
    } else if (path == QStringLiteral("Napraw bazę")) {
        // The repair runs with every list open and must show no box.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "doRepairDb2"));
        QCOMPARE(shownTexts(), QString());
    } else {
        // A data row naming a path this function does not handle fails instead of passing
        // silently.
        QFAIL("no such write path");
    }
    // The lists were read again where the write told them to, and still hold nothing open.
    QCOMPARE(MTestDatabase::unfinishedStatements(), QStringList());
}

INVOICE_TEST_MAIN(TestWritesBesideLists)
#include "tst_writesbesidelists.moc"
