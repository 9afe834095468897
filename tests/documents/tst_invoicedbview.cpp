/*
 * Qt Test suite that drives the sales and purchase document lists against a database that is
 * rewritten from a fixture before every test. Each test stores its view options under the view's
 * suffix, opens a fresh list through openView, and then checks the ids shown, the CSV written, the
 * filter tree's entries or the statements the list runs. init clears every option family for both
 * views, so the only options a test sees are those it sets itself. Reopening a view is how a test
 * mimics a restart: the old list is deleted and a new one reads the stored options.
 */
#include "MInvoiceFixture.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestRecordList.h"
#include "MTestStatementTrace.h"
#include "data/program/MOptions.h"
#include "documents/MInvoiceDbView.h"
#include "export/MJpkFaDlg.h"
#include "export/MJpkVatDlg.h"
#include "views/MFileDialog.h"
#include "data/db/MSqliteHandle.h"
#include "views/MFilterDbView.h"
#include "views/MItemRoles.h"
#include "views/MSqlQueryTreeModel.h"
#include "views/MTableView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

// The sales and purchase lists over a fixture of every document family: what the rows
// show, the sorts, the searches, the filter tree and the start from stored options.
class TestInvoiceDbView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void csvShowsTheFamiliesAndPaymentTexts_data();
    void csvShowsTheFamiliesAndPaymentTexts();
    void sortsBreakTiesById_data();
    void sortsBreakTiesById();
    void searchesFindEachDocumentOnce_data();
    void searchesFindEachDocumentOnce();
    void buyerSearchesFindTheBuyersDocuments_data();
    void buyerSearchesFindTheBuyersDocuments();
    void treeHidesUncheckedEntries_data();
    void treeHidesUncheckedEntries();
    void treeTakesASavedDocumentWithoutCountingAgain();
    void treeFollowsAChangedDocument_data();
    void treeFollowsAChangedDocument();
    void storedProductSearchReturnsAfterRestart_data();
    void storedProductSearchReturnsAfterRestart();
    void rowOfIdAndSelectionFollowTheList();
    void jpkExportsTakeTheSelectionInRowOrder();
    void modelsPassTheModelTester_data();
    void modelsPassTheModelTester();

private:
    // Deletes any list already open and builds a new one of the given kind, so a second call
    // within a test starts from the stored options as a restart would.
    MInvoiceDbView* openView(int viewKind);
    // Stores each "NAME=value" entry as option NAME followed by suffix. Only the first '=' splits,
    // so a value may itself contain '='.
    static void setOptions(const QString& suffix, const QStringList& options);

    // Opened once for the whole run in initTestCase and kept open between tests; its contents are
    // rewritten by the fixture in init.
    std::unique_ptr<MTestDatabase> m_db;
    // The list under test. It has no parent, so this class owns it: cleanup and openView delete
    // it.
    MInvoiceDbView* m_view = nullptr;
};

namespace {

// Prefixes of the options a list stores. Each is joined with a view suffix, for example
// "COLUMN_SORT_INVOICE_SELL_DB_VIEW", and init empties every one for both views.
const char* const optionFamilies[] = {"SEARCH_SWITCH_", "FILTER_SEARCH_COLUMN_", "FILTER_SEARCH_TEXT_",
                                      "FILTER_TREE_SWITCH_", "FILTER_TREE_UNCHECKED_", "COLUMN_SORT_",
                                      "FILTER_SHOW_"};

// Gives the option suffix of a view kind. Kind 8 is the purchase list; every other kind, including
// 7 as used here, gets the sales suffix.
QString suffixOf(int viewKind)
{
    return viewKind == 8 ? QStringLiteral("INVOICE_BUY_DB_VIEW") : QStringLiteral("INVOICE_SELL_DB_VIEW");
}

} // namespace

void TestInvoiceDbView::initTestCase()
{
    // Made before the options are loaded and checked at once; if it fails to open, the failure
    // reports the database's own error text.
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MOptions::loadOptions();
}

void TestInvoiceDbView::init()
{
    // Rewrites the fixture documents before each test, so changes made by one test (updates,
    // inserts, deletes) never reach the next.
    QVERIFY(MInvoiceFixture::write());
    // Empties every stored option of both lists, so a list opened without setOptions starts with
    // no sort, search or tree filter.
    for (int kind : {7, 8}) {
        for (const char* family : optionFamilies)
            MOptions::setOption(QLatin1String(family) + suffixOf(kind), QString());
    }
    // Set to "0" before each test, after the option families are cleared.
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
}

void TestInvoiceDbView::cleanup()
{
    // Deleting a null pointer does nothing, so tests that never open a list are covered too.
    delete m_view;
    m_view = nullptr;
}

MInvoiceDbView* TestInvoiceDbView::openView(int viewKind)
{
    // Deleted before the new list is built, so the old and the new list never exist at the same
    // time.
    delete m_view;
    m_view = new MInvoiceDbView(nullptr, nullptr, viewKind);
    openRecordList(m_view);
    return m_view;
}

void TestInvoiceDbView::setOptions(const QString& suffix, const QStringList& options)
{
    for (const QString& option : options) {
        // When there is no '=', split is -1: left(-1) then returns the whole string and mid(0)
        // does too, so both the name and the value become the whole entry.
        const int split = option.indexOf(QLatin1Char('='));
        MOptions::setOption(option.left(split) + suffix, option.mid(split + 1));
    }
}

void TestInvoiceDbView::csvShowsTheFamiliesAndPaymentTexts_data()
{
    // Kind 7 is the sales list and 8 the purchase list; each is compared with its own expected
    // file from the test data directory.
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QString>("expectedFile");

    QTest::newRow("sales") << 7 << "sales_list.csv";
    QTest::newRow("purchases") << 8 << "purchase_list.csv";
}

void TestInvoiceDbView::csvShowsTheFamiliesAndPaymentTexts()
{
    QFETCH(int, viewKind);
    QFETCH(QString, expectedFile);

    openView(viewKind);
    QTemporaryDir dir;
    // The file lives in the temporary directory, which is removed together with everything in it
    // when dir goes out of scope at the end of the test.
    const QString fileName = dir.filePath(QStringLiteral("lista.csv"));
    // The name is set before the export runs, so the export writes to this file; the test reads it
    // back afterwards.
    MFileDialog::setNextFileName(fileName);
    m_view->doExportCsv();
    QFile written(fileName);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QFile expected(QStringLiteral(DOCUMENTS_TEST_DATA "/") + expectedFile);
    QVERIFY(expected.open(QIODevice::ReadOnly));

    // The expected file names the due dates relative to today.
    QString expectedText = QString::fromUtf8(expected.readAll());
    // Placeholders such as "{day-5}" or "{day7}" are replaced with the fixture's date for that
    // many days from today, so the expected file stays right on any run date.
    for (int days : {-5, -1, 0, 7})
        expectedText.replace(QStringLiteral("{day%1}").arg(days), MInvoiceFixture::day(days));
    // and the times of creation in local time.
    expectedText.replace(QStringLiteral("{created}"),
                         QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC)
                             .toLocalTime()
                             .toString(QStringLiteral("\"yyyy-MM-dd HH:mm:ss\"")));
    // Splitting on an optional '\r' ignores the line-ending style of the file as written and of
    // the stored expected file.
    const QStringList actualLines = QString::fromUtf8(written.readAll()).split(QRegularExpression("\r?\n"));
    const QStringList expectedLines = expectedText.split(QRegularExpression("\r?\n"));
    // The line counts are compared first, then each line on its own, so a failure names the first
    // line that differs and not the whole file.
    QCOMPARE(actualLines.size(), expectedLines.size());
    for (int line = 0; line < actualLines.size(); ++line)
        QCOMPARE(actualLines.at(line), expectedLines.at(line));
}

void TestInvoiceDbView::sortsBreakTiesById_data()
{
    QTest::addColumn<QString>("sort");
    // The sort option is "column;order", where order 1 means descending. Id 9 never appears
    // because it is a purchase and only the sales list is opened.
    QTest::addColumn<QList<int>>("ids");

    // 5 and 6 share their issue date; 6 has the higher running number but the lower number text.
    QTest::newRow("Numer ascending") << "1;0" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 10};
    QTest::newRow("Numer descending") << "1;1" << QList<int>{10, 8, 7, 6, 5, 4, 3, 2, 1};
    // Gross: -200 (2), -200 (4, the duplicate of 2), -100 (10), 50, 100, 300, 500, 1000 (1 and 3).
    QTest::newRow("gross by number") << "15;0" << QList<int>{2, 4, 10, 5, 7, 6, 8, 1, 3};
    // Descending reverses the ties as well: 3 comes before 1 and 4 before 2, so the id breaks ties
    // in the same direction as the sort.
    QTest::newRow("gross descending, ties by id") << "15;1" << QList<int>{3, 1, 8, 6, 7, 5, 10, 4, 2};
    // The place column gives every document the same value, so the order is the id order alone,
    // ascending or descending.
    QTest::newRow("place ties by id") << "7;0" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 10};
    QTest::newRow("place ties by id descending") << "7;1" << QList<int>{10, 8, 7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("buyer in Polish order") << "5;0" << QList<int>{5, 7, 8, 10, 1, 2, 3, 4, 6};
    // A date, anulowane, nie dotyczy, niezapłacone, przeterminowane (fewer days first), zapłacone.
    QTest::newRow("payment text") << "12;0" << QList<int>{1, 4, 8, 3, 7, 10, 5, 6, 2};
}

void TestInvoiceDbView::sortsBreakTiesById()
{
    QFETCH(QString, sort);
    QFETCH(QList<int>, ids);

    // Only the sort is stored; search and tree options stay empty after init, so every sales
    // document is listed.
    setOptions(suffixOf(7), {QStringLiteral("COLUMN_SORT_=") + sort});
    openView(7);
    QCOMPARE(listIds(m_view->tableView()), ids);
}

void TestInvoiceDbView::searchesFindEachDocumentOnce_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");

    // "%" must be matched as a character and not as a wildcard, so only the document whose number
    // holds "50%" is found.
    QTest::newRow("50% literally") << 7 << 1 << "50%" << QList<int>{5};
    // A trailing quote must not break the search condition; the search simply finds nothing.
    QTest::newRow("a quote breaks nothing") << 7 << 5 << "ćma'" << QList<int>{};
    QTest::newRow("Polish capitals") << 7 << 5 << "ĆMA" << QList<int>{1, 2, 3, 4};
    // Column 12 is searched by the text the list shows, including the day count of an overdue
    // document.
    QTest::newRow("payment text") << 7 << 12 << "przeterminowane (1 dzień)" << QList<int>{5};
    // The stored tax number "987 654 32 10" of the second buyer matches when it is typed with
    // dashes, because separators are ignored on both sides.
    QTest::newRow("second buyer's tax number typed with dashes") << 7 << 19 << "987-654-32-10" << QList<int>{5};
    QTest::newRow("PESEL typed with blanks") << 7 << 19 << "80010112 345" << QList<int>{6};
    // A document that holds a product in more than one place must still be listed once, whichever
    // of its products match.
    QTest::newRow("product of the corrected document only") << 7 << 20 << "zasuwa" << QList<int>{1, 2, 3, 4};
    QTest::newRow("product with Polish capitals") << 7 << 20 << "ŁOŻ" << QList<int>{5};
    QTest::newRow("product in both, each once") << 7 << 20 << "usł" << QList<int>{8, 10};
    QTest::newRow("purchase tax number") << 8 << 19 << "1234567890" << QList<int>{9};
}

void TestInvoiceDbView::searchesFindEachDocumentOnce()
{
    QFETCH(int, viewKind);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);

    // The stored switch, column and text take effect when the list opens, with no typing in the
    // panel.
    setOptions(suffixOf(viewKind), {QStringLiteral("SEARCH_SWITCH_=1"),
                                    QStringLiteral("FILTER_SEARCH_COLUMN_=") + QString::number(column),
                                    QStringLiteral("FILTER_SEARCH_TEXT_=") + text});
    openView(viewKind);
    QCOMPARE(listIds(m_view->tableView()), ids);
    // The panel's refresh builds the same condition.
    m_view->refreshFilter();
    QCOMPARE(listIds(m_view->tableView()), ids);
}

// The tax number or name of the buyer of 1 and 2, of the duplicates 3 and 4 through them,
// and of the purchase 9, stored as a user wrote it, found however it is typed; in each
// kind of order the list reads its documents in: by id, by sale date (the duplicates'
// dates kept beside them) and by buyer (sorted whole). The other buyers: "Alfa",
// "111-111-11-11" of 5, 7, 8 and 10, the second buyer "Beta dodatkowy", "987 654 32 10"
// of 5 and "Gamma", PESEL "8001 0112 345" of 6. The tax number is searched in both
// buyers, the name in the first only.
void TestInvoiceDbView::buyerSearchesFindTheBuyersDocuments_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("sales");
    QTest::addColumn<QList<int>>("purchases");

    // Buyer 1 is the buyer of documents 1 and 2 and, through them, of the duplicates 3 and 4;
    // purchase 9 uses it too, so each match yields these ids.
    const QList<int> firstBuyers{1, 2, 3, 4};
    const int nip = 19;
    QTest::newRow("dashes stored, digits typed") << nip << "123-456-78-90" << "1234567890" << firstBuyers
                                                 << QList<int>{9};
    QTest::newRow("blanks stored, dashes typed") << nip << "123 456 78 90" << "456-78" << firstBuyers << QList<int>{9};
    QTest::newRow("prefix stored, digits typed") << nip << "PL1234567890" << "1234567890" << firstBuyers
                                                 << QList<int>{9};
    QTest::newRow("prefix with blank and dashes stored, prefix typed small")
        << nip << "PL 123-456-78-90" << "pl 123-4" << firstBuyers << QList<int>{9};
    // A prefix typed when none is stored is not ignored, so "PL1234567890" does not match
    // "1234567890".
    QTest::newRow("prefix typed, none stored") << nip << "123-456-78-90" << "PL1234567890" << QList<int>{}
                                               << QList<int>{};
    // The digit "0" appears in the tax number of buyer 1, in the second buyer's "987 654 32 10" of
    // document 5, and in the PESEL of document 6.
    QTest::newRow("a digit of three numbers and a PESEL")
        << nip << "123-456-78-90" << "0" << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{9};
    QTest::newRow("other buyers only") << nip << "123-456-78-90" << "11 11" << QList<int>{5, 7, 8, 10} << QList<int>{};

    const int name = 5;
    QTest::newRow("name stored small, typed in Polish capitals")
        << name << "łąka sp. j." << "ŁĄKA" << firstBuyers << QList<int>{9};
    QTest::newRow("name stored in capitals, typed small") << name << "ŻUREK S.A." << "żurek s.a" << firstBuyers
                                                          << QList<int>{9};
    QTest::newRow("name of two buyers") << name << "Ćma sp. z o.o." << "ma" << QList<int>{1, 2, 3, 4, 6}
                                        << QList<int>{9};
    QTest::newRow("another buyer, its correction") << name << "Ćma sp. z o.o." << "ALF" << QList<int>{5, 7, 8, 10}
                                                   << QList<int>{};
    QTest::newRow("second buyer's name not searched")
        << name << "Ćma sp. z o.o." << "dodatkowy" << QList<int>{} << QList<int>{};
    // The stored "_" matches a typed "_" literally; the next row checks that "_" is not a
    // one-letter wildcard matching the blank in "Ćma 1".
    QTest::newRow("underscore taken literally") << name << "Ćma_1" << "a_1" << firstBuyers << QList<int>{9};
    QTest::newRow("underscore matches no other letter") << name << "Ćma 1" << "a_1" << QList<int>{} << QList<int>{};
}

void TestInvoiceDbView::buyerSearchesFindTheBuyersDocuments()
{
    QFETCH(int, column);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QList<int>, sales);
    QFETCH(QList<int>, purchases);

    // Column 5 searches the buyer's name, stored in firm; the only other column used in the rows,
    // 19, searches nip.
    const QString field = column == 5 ? QStringLiteral("firm") : QStringLiteral("nip");
    QSqlQuery store;
    QVERIFY(store.prepare(QStringLiteral("UPDATE invoice_buyer SET %1 = ? WHERE id = 1").arg(field)));
    store.addBindValue(stored);
    QVERIFY2(store.exec(), qPrintable(store.lastError().text()));
    // Exactly one row is changed, which proves buyer 1 exists in the fixture before its value is
    // searched for.
    QCOMPARE(store.numRowsAffected(), 1);
    for (const int viewKind : {7, 8}) {
        const QList<int>& expected = viewKind == 7 ? sales : purchases;
        // By id, by sale date ascending, and by buyer descending: three of the ways the list reads
        // its documents in, each of which must yield the same set.
        for (const char* sort : {"0;0", "9;0", "5;1"}) {
            const QByteArray where = QByteArray(viewKind == 7 ? "sales" : "purchases") + ", sort " + sort;
            // All four options are written on every pass, so the sort of the previous pass never
            // remains in effect.
            setOptions(suffixOf(viewKind),
                       {QStringLiteral("SEARCH_SWITCH_=1"),
                        QStringLiteral("FILTER_SEARCH_COLUMN_=") + QString::number(column),
                        QStringLiteral("FILTER_SEARCH_TEXT_=") + typed,
                        QStringLiteral("COLUMN_SORT_=") + QLatin1String(sort)});
            openView(viewKind);
            QList<int> found = listIds(m_view->tableView());
            // Sorted here because each sort option shows the rows in its own order, while the
            // expected lists are in ascending id order.
            std::sort(found.begin(), found.end());
            QVERIFY2(found == expected, where.constData());
            // Located within the list found, as after a save.
            if (!expected.isEmpty()) {
                // Locating a document found by the search must also work in every sort order, as
                // after a save.
                m_view->setIdSelected(expected.last());
                QVERIFY2(m_view->currentId() == expected.last(), where.constData());
            }
        }
    }
}

void TestInvoiceDbView::treeHidesUncheckedEntries_data()
{
    QTest::addColumn<QString>("unchecked");
    QTest::addColumn<QList<int>>("ids");

    // An entry is "group,path"; several entries are joined with ';'. Group 3 is the issue date
    // (year, then month), 4 the payment state, 2 the kind and 1 the base seller.
    QTest::newRow("a year") << "3,2024" << QList<int>{1, 2};
    // Unchecking May 2023 hides only document 1, while the rest of 2023 stays visible.
    QTest::newRow("a month of another year") << "3,2023,5" << QList<int>{2, 3, 4, 5, 6, 7, 8, 10};
    QTest::newRow("unpaid") << "4,0" << QList<int>{1, 2, 3, 4, 5, 6, 8};
    QTest::newRow("paid") << "4,1" << QList<int>{3, 4, 5, 6, 7, 8, 10};
    QTest::newRow("not applicable") << "4,2" << QList<int>{1, 2, 4, 5, 6, 7, 8, 10};
    QTest::newRow("overdue") << "4,3" << QList<int>{1, 2, 3, 4, 7, 8, 10};
    QTest::newRow("cancelled") << "4,4" << QList<int>{1, 2, 3, 5, 6, 7, 10};
    QTest::newRow("a base seller") << "1,2" << QList<int>{1, 2, 3, 4, 5, 6, 8, 10};
    // Two unchecked entries hide the union of their documents: kind 5 and every document of 2023.
    QTest::newRow("a kind and a year") << "2,5;3,2023" << QList<int>{4, 5, 6, 7, 8, 10};
}

void TestInvoiceDbView::treeHidesUncheckedEntries()
{
    QFETCH(QString, unchecked);
    QFETCH(QList<int>, ids);

    setOptions(suffixOf(7), {QStringLiteral("FILTER_TREE_SWITCH_=1"), QStringLiteral("FILTER_TREE_UNCHECKED_=") + unchecked});
    openView(7);
    QCOMPARE(listIds(m_view->tableView()), ids);
}

namespace {

// The state of the tree's year entry `year` (under "Data wystawienia dokumentu"); -1 without one.
int yearState(const QTreeView* tree, const QString& year)
{
    // Returns -1 when the tree has no standard item model, as the loop then never runs.
    const auto* model = qobject_cast<const QStandardItemModel*>(tree->model());
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        // Only the top-level group whose value is "3" is searched, and only its direct children,
        // so a month entry never matches a year.
        if (group.data(ItemRole::Value).toString() != QLatin1String("3"))
            continue;
        for (int child = 0; child < model->rowCount(group); ++child) {
            const QModelIndex entry = model->index(child, 0, group);
            if (entry.data(ItemRole::Value).toString() == year)
                return entry.data(ItemRole::State).toInt();
        }
    }
    return -1;
}

// Callback for sqlite3_trace_v2 with SQLITE_TRACE_STMT: statement is the sqlite3_stmt, and
// sqlite3_sql gives its SQL text, which is appended to the QStringList passed as context.
int collectStatement(unsigned /*event*/, void* context, void* statement, void* /*detail*/)
{
    static_cast<QStringList*>(context)->append(
        QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
    return 0;
}

} // namespace

// The tree groups every document; a save adds the saved document's entries to it
// without grouping them all again, and the stored unchecked entries stay unchecked.
void TestInvoiceDbView::treeTakesASavedDocumentWithoutCountingAgain()
{
    // Year 2024 is stored as unchecked before the list opens; the checks after the reload prove
    // this state survives it.
    setOptions(suffixOf(7), {QStringLiteral("FILTER_TREE_SWITCH_=1"), QStringLiteral("FILTER_TREE_UNCHECKED_=3,2024")});
    openView(7);
    auto* tree = m_view->findChild<MFilterDbView*>()->findChild<QTreeView*>(QStringLiteral("filterTree"));
    QCOMPARE(yearState(tree, QStringLiteral("2024")), int(FilterTreeItemState::Unchecked));
    // No document is dated 2031 before the insert, so the tree has no such year.
    QCOMPARE(yearState(tree, QStringLiteral("2031")), -1);

    // A copy of document 1 dated in 2031 is added straight into the table, so only the reload can
    // bring its year into the tree.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice (id_seller, id_seller_base, id_buyer, invoice_kind, invoice_index_string, date_put, "
        "date_sell, date_pay, time_create, time_modify) SELECT id_seller, id_seller_base, id_buyer, invoice_kind, "
        "'F 1/2031', '2031-02-03 00:00:00', '2031-02-03 00:00:00', '2031-02-17 00:00:00', time_create, "
        "time_modify FROM invoice WHERE id = 1")));
    const int saved = MTestDatabase::value(QStringLiteral("SELECT max(id) FROM invoice")).toInt();
    QStringList statements;
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    // Tracing is attached only for the reload; statements is local, so tracing must be detached
    // before it goes out of scope.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &collectStatement, &statements);
    m_view->reloadView(7, saved);
    // A zero mask with a null callback stops tracing, so the checks below run no statement into
    // the list.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    QCOMPARE(m_view->currentId(), saved);
    // The new year comes in checked, while the unchecked 2024 stays unchecked and the untouched
    // 2023 stays checked.
    QCOMPARE(yearState(tree, QStringLiteral("2031")), int(FilterTreeItemState::Checked));
    QCOMPARE(yearState(tree, QStringLiteral("2024")), int(FilterTreeItemState::Unchecked));
    QCOMPARE(yearState(tree, QStringLiteral("2023")), int(FilterTreeItemState::Checked));
    int treeReads = 0;
    for (const QString& sql : qAsConst(statements)) {
        // Grouping statements are recognised by their GROUP BY on the kind; every other traced
        // statement is skipped.
        if (!sql.contains(QLatin1String("GROUP BY i.invoice_kind")))
            continue;
        ++treeReads;
        // Each grouping statement must be limited to the saved id, so the other documents are not
        // counted again.
        QVERIFY2(sql.contains(QStringLiteral("WHERE i.id = %1 AND").arg(saved)), qPrintable(sql.left(300)));
    }
    // Exactly one grouping statement: none would mean the saved document's entries were never
    // read.
    QCOMPARE(treeReads, 1);

    // A delete takes its entries out when no other document is in them.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice WHERE id = %1").arg(saved)));
    // Id 0 names no document to select; the year that held only the deleted document must
    // disappear from the tree.
    m_view->reloadView(7, 0);
    QCOMPARE(yearState(tree, QStringLiteral("2031")), -1);
    QCOMPARE(yearState(tree, QStringLiteral("2024")), int(FilterTreeItemState::Unchecked));
}

namespace {

// Every item of a tree, each as its path of texts and values, in the order shown.
QStringList treeEntries(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex(),
                        const QString& path = QString())
{
    // Builds entries in pre-order, each parent before its children; the path keeps both the text
    // and the value, so two trees compare equal only when they match item by item, in the same
    // order.
    QStringList entries;
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        const QModelIndex item = model->index(row, 0, parent);
        const QString entry = path + QLatin1Char('/') + item.data().toString() + QLatin1Char('=')
            + item.data(ItemRole::Value).toString();
        entries << entry << treeEntries(model, item, entry);
    }
    return entries;
}

// Whether the tree holds the entry at the path of `values` (e.g. "4", "0").
bool holdsEntry(const QAbstractItemModel* model, const QStringList& values)
{
    // Starts from the invisible root. With an empty list of values the loop never runs and true is
    // returned.
    QModelIndex parent;
    for (const QString& value : values) {
        QModelIndex found;
        // Takes the first child whose value matches; later children with the same value are never
        // looked at.
        for (int row = 0; !found.isValid() && row < model->rowCount(parent); ++row) {
            if (model->index(row, 0, parent).data(ItemRole::Value).toString() == value)
                found = model->index(row, 0, parent);
        }
        if (!found.isValid())
            return false;
        parent = found;
    }
    return true;
}

} // namespace

void TestInvoiceDbView::treeFollowsAChangedDocument_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    // The entries that the change empties and that it fills, when there are such.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("joined");

    // The last document, issued in July 2033, is the only one unpaid and not yet due.
    QTest::newRow("the last unpaid paid") << QString() << QStringLiteral("UPDATE invoice SET is_payed = 1 WHERE id = :last")
                                          << QStringLiteral("4,0") << QString();
    // Cancelling the last document moves it from unpaid (4,0) to cancelled (4,4), which no other
    // document is in.
    QTest::newRow("the first cancelled") << QString()
                                         << QStringLiteral("UPDATE invoice SET is_cancelled = 1 WHERE id = :last")
                                         << QStringLiteral("4,0") << QStringLiteral("4,4");
    QTest::newRow("the last cancelled restored")
        << QStringLiteral("UPDATE invoice SET is_cancelled = 1 WHERE id = :last")
        << QStringLiteral("UPDATE invoice SET is_cancelled = 0 WHERE id = :last") << QStringLiteral("4,4")
        << QStringLiteral("4,0");
    QTest::newRow("moved to another month")
        << QString() << QStringLiteral("UPDATE invoice SET date_put = '2034-02-10 00:00:00' WHERE id = :last")
        << QStringLiteral("3,2033,07") << QStringLiteral("3,2034,02");
    // The last document is the only one in 2033, so deleting it empties that whole year.
    QTest::newRow("a delete emptying a month") << QString() << QStringLiteral("DELETE FROM invoice WHERE id = :last")
                                               << QStringLiteral("3,2033") << QString();
    QTest::newRow("another kind") << QString()
                                  << QStringLiteral("UPDATE invoice SET invoice_kind = 4 WHERE id = :last")
                                  << QString() << QStringLiteral("2,4");
    // A change of no column the tree groups by keeps no former row of the document.
    QTest::newRow("its amounts recomputed")
        << QString() << QStringLiteral("UPDATE invoice SET global_brutto = global_brutto + 1 WHERE id = :last")
        << QString() << QString();
}

// After a change of one document at the end of many, the tree holds what counting every
// document gives, and only the entries that the document left or joined are read again.
void TestInvoiceDbView::treeFollowsAChangedDocument()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, left);
    QFETCH(QString, joined);

    // Many paid documents over three years before, and no cancelled ones.
    const int many = 4000;
    // Every fixture document is made paid and not cancelled, so the last document below is the
    // only one in its unpaid and cancelled entries.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET is_cancelled = 0, is_payed = 1")));
    // Makes many copies of document 1. Their issue dates are 2020-01-01 plus k % 1000 days: k = 1
    // gives 2020-01-02, and k = 1000 wraps back to 2020-01-01.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
        "INSERT INTO invoice (id_seller, id_seller_base, id_buyer, invoice_kind, invoice_index_string, date_put, "
        "date_sell, date_pay, is_payed, time_create, time_modify) SELECT s.id_seller, s.id_seller_base, s.id_buyer, "
        "s.invoice_kind, 'F ' || n.k, date('2020-01-01', '+' || (n.k % 1000) || ' days') "
        "|| ' 00:00:00', s.date_sell, s.date_pay, 1, s.time_create, "
        "s.time_modify FROM n, invoice s WHERE s.id = 1").arg(many)));
    // The last document: dated July 2033, unpaid and due in 2099, it is the only document in year
    // 2033 and the only one unpaid and not yet due.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice (id_seller, id_seller_base, id_buyer, invoice_kind, invoice_index_string, date_put, "
        "date_sell, date_pay, is_payed, time_create, time_modify) SELECT id_seller, id_seller_base, id_buyer, "
        "invoice_kind, 'F 1/2033', '2033-07-01 00:00:00', '2033-07-01 00:00:00', '2099-01-01 00:00:00', 0, "
        "time_create, time_modify FROM invoice WHERE id = 1")));
    const QString last = MTestDatabase::value(QStringLiteral("SELECT max(id) FROM invoice")).toString();
    // The "before" statement runs before the list opens, so its result is already counted when the
    // tree is first built.
    QVERIFY(before.isEmpty() || MTestDatabase::exec(QString(before).replace(QStringLiteral(":last"), last)));

    setOptions(suffixOf(7), {QStringLiteral("FILTER_TREE_SWITCH_=1")});
    openView(7);
    auto* panel = m_view->findChild<MFilterDbView*>();
    auto* tree = panel->findChild<QTreeView*>(QStringLiteral("filterTree"));
    // Waits, handling events, for up to ten seconds until the tree holds year 2033, which shows
    // that the first count has finished.
    QTRY_VERIFY_WITH_TIMEOUT(holdsEntry(tree->model(), {QStringLiteral("3"), QStringLiteral("2033")}), 10000);
    QVERIFY(left.isEmpty() || holdsEntry(tree->model(), left.split(QLatin1Char(','))));
    QVERIFY(joined.isEmpty() || !holdsEntry(tree->model(), joined.split(QLatin1Char(','))));

    QVERIFY(MTestDatabase::exec(QString(change).replace(QStringLiteral(":last"), last)));
    MTestStatementTrace trace;
    // Only the panel is reloaded, not the list, so the trace covers just the rebuilding of the
    // tree.
    panel->reloadView();
    // Counting every document steps through each of them in every group of the tree.
    QVERIFY2(trace.narrowSteps < many, qPrintable(QString::number(trace.narrowSteps)));

    QVERIFY(left.isEmpty() || !holdsEntry(tree->model(), left.split(QLatin1Char(','))));
    QVERIFY(joined.isEmpty() || holdsEntry(tree->model(), joined.split(QLatin1Char(','))));
    // A second sales list, built apart from the first and so counted from scratch; its tree is the
    // reference the updated tree must match entry by entry.
    MInvoiceDbView counted(nullptr, nullptr, 7);
    counted.initWidget();
    counted.afterInitWidget();
    auto* countedTree = counted.findChild<MFilterDbView*>()->findChild<QTreeView*>(QStringLiteral("filterTree"));
    // The reference tree may also fill only after events are handled, so it is waited for in the
    // same way as the tree under test.
    QTRY_VERIFY_WITH_TIMEOUT(countedTree->model()->rowCount() > 0, 10000);
    QCOMPARE(treeEntries(tree->model()), treeEntries(countedTree->model()));
}

void TestInvoiceDbView::storedProductSearchReturnsAfterRestart_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("sales") << 7 << "Nazwa produktu" << "zasuwa" << QList<int>{1, 2, 3, 4};
    // The tax-number entry is found by its label, so the combo box must show it under this exact
    // text.
    QTest::newRow("sales tax number") << 7 << "NIP lub PESEL kontrahenta" << "98765" << QList<int>{5};
    QTest::newRow("purchases") << 8 << "Nazwa produktu" << "zbo" << QList<int>{9};
    QTest::newRow("purchases tax number") << 8 << "NIP sprzedawcy" << "123-456" << QList<int>{9};
}

void TestInvoiceDbView::storedProductSearchReturnsAfterRestart()
{
    QFETCH(int, viewKind);
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);

    // The user picks the entry in the panel and searches; the panel stores its choice.
    setOptions(suffixOf(viewKind), {QStringLiteral("SEARCH_SWITCH_=1"), QStringLiteral("FILTER_SEARCH_TEXT_=") + text});
    openView(viewKind);
    auto* columns = m_view->findChild<MFilterDbView*>()->findChild<QComboBox*>();
    QVERIFY(columns);
    // The entry is chosen by its shown text; its item data is the column number that must be
    // stored.
    const int index = columns->findText(entry);
    QVERIFY(index >= 0);
    columns->setCurrentIndex(index);
    m_view->refreshFilter();
    QCOMPARE(listIds(m_view->tableView()), ids);
    const int storedColumn =
        MOptions::option(QStringLiteral("FILTER_SEARCH_COLUMN_") + suffixOf(viewKind)).toInt();
    // Choosing the entry and refreshing must have written the column option, or the restart below
    // would search a different column.
    QCOMPARE(storedColumn, columns->itemData(index).toInt());

    // After a restart the list starts from the stored options.
    openView(viewKind);
    QCOMPARE(listIds(m_view->tableView()), ids);
}

void TestInvoiceDbView::rowOfIdAndSelectionFollowTheList()
{
    // Under gross ascending the rows hold ids 2, 4, 10, 5, 7, 6, 8, 1, 3, so id 5 is at row 3.
    setOptions(suffixOf(7), {QStringLiteral("COLUMN_SORT_=15;0")});
    openView(7);
    QCOMPARE(m_view->rowOfId(5, true), 3);
    // Id 9 is a purchase and so is absent from the sales list.
    QCOMPARE(m_view->rowOfId(9, true), -1);

    // Rows 6 and 1 selected, then the list re-sorted: both stay selected, by id.
    MTableView* table = m_view->tableView();
    // Row 5 holds id 6 and row 7 holds id 1 under this sort.
    table->selectionModel()->select(table->model()->index(5, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(7, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The selected ids come in row order, not in the order they were selected.
    QCOMPARE(m_view->collectSelectedIds(), (QList<int>{6, 1}));
    // Re-sorting by number puts ids 1 to 8 at rows 0 to 7 and 10 at row 8, so id 6 moves to row 5
    // and is still selected.
    table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    QCOMPARE(m_view->collectSelectedIds(), (QList<int>{1, 6}));
    QCOMPARE(m_view->rowOfId(6, false), 5);

    // A change notice with an id selects that document.
    m_view->reloadView(7, 10);
    QCOMPARE(m_view->currentId(), 10);
    // A notice for the purchase list leaves the sales list's current document at 10.
    m_view->reloadView(8, 1);
    QCOMPARE(m_view->currentId(), 10);
}

void TestInvoiceDbView::jpkExportsTakeTheSelectionInRowOrder()
{
    setOptions(suffixOf(7), {QStringLiteral("COLUMN_SORT_=15;0")});
    openView(7);
    MTableView* table = m_view->tableView();
    // Row 7 is selected before row 5; the export must still take the ids in row order, which here
    // gives 6 then 1.
    for (int row : {7, 5})
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QList<int> rowOrder = m_view->collectSelectedIds();
    QCOMPARE(rowOrder.size(), 2);

    m_view->doExportJpkVat();
    m_view->doExportJpkFa();
    auto* vat = m_view->findChild<MJpkVatDlg*>();
    auto* fa = m_view->findChild<MJpkFaDlg*>();
    QVERIFY(vat && fa);
    // Both dialogs are checked through their common MJpkDlg type.
    for (MJpkDlg* dialog : {static_cast<MJpkDlg*>(vat), static_cast<MJpkDlg*>(fa)}) {
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->idsSelected(), rowOrder);
        dialog->close();
    }
    // Closed, they stay children of the list.
    QCOMPARE(m_view->findChildren<MJpkDlg*>().size(), 2);
}

void TestInvoiceDbView::modelsPassTheModelTester_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::newRow("sales") << 7;
    QTest::newRow("purchases") << 8;
}

void TestInvoiceDbView::modelsPassTheModelTester()
{
    QFETCH(int, viewKind);
    openView(viewKind);
    // The tester watches the model from the moment it is attached, so the reload below is checked
    // signal by signal; with QtTest reporting, any break fails the test.
    QAbstractItemModelTester tester(m_view->tableView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_view->reloadView(viewKind, 0);
    // The reload must leave rows in the list, and not just a model that passes the tester while
    // empty.
    QVERIFY(m_view->tableView()->model()->rowCount() > 0);
}

INVOICE_TEST_MAIN(TestInvoiceDbView)
#include "tst_invoicedbview.moc"
