/*
 * Qt Test cases that drive MBuyerDbView against MTestDatabase. init resets the buyer tables to the
 * fixture and blanks the view's stored options. Each test then writes the options it needs through
 * MOptions, opens a view with openView, and checks what the list, context menu, message boxes,
 * exported file or database show. Message boxes and file dialogs are answered in advance through
 * MMessageBox::setNextAnswer and MFileDialog::setNextFileName, and MMessageBox::takeShown returns
 * the boxes recorded so far. cleanup deletes the view after every test.
 */
#include "MTestContextMenu.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestStatementTrace.h"
#include "data/program/MOptions.h"
#include "parties/MBuyerDbView.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MFilterDbView.h"
#include "views/MItemRoles.h"
#include "views/MTableView.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QToolBar>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The buyer list built from the stored filter state: search, sort, catalogs, provinces,
// CSV export and deleting.
class TestBuyerDbView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Each _data slot fills the table of rows that Qt Test feeds, one row per run, to the slot of
    // the same name without the suffix.
    void listFollowsStoredState_data();
    void listFollowsStoredState();
    void rowOfIdAgreesWithTheList_data();
    void rowOfIdAgreesWithTheList();
    void savedBuyerIsSelectedInItsRow_data();
    void savedBuyerIsSelectedInItsRow();
    void percentAndUnderscoreMatchOnlyThemselves();
    void contextMenuFollowsTheSelection_data();
    void contextMenuFollowsTheSelection();
    void salesDocumentsAreSearchedByTheBuyersNumber_data();
    void salesDocumentsAreSearchedByTheBuyersNumber();
    void csvFollowsTheList();
    void deleteAsksFirstAndRemovesTheNamedRows_data();
    void deleteAsksFirstAndRemovesTheNamedRows();
    void catalogDeleteAsksFirstAndRemovesItsMemberships_data();
    void catalogDeleteAsksFirstAndRemovesItsMemberships();
    void catalogNameIsQuotedAsWritten();

private:
    // Creates, shows and stores the view in m_view; cleanup owns its deletion.
    MBuyerDbView* openView();
    // Adds a trigger whose name init knows how to drop, so the refusal lasts for one test only.
    static void refuseDeletesFrom(const QString& table);
    // Selects catalog `id` in the side pane's list of catalogs; false when it is not there.
    bool selectCatalog(int id);
    // Reads column 1 of every row of the shown model, in display order.
    QStringList firms() const;

    // Created once for the whole run in initTestCase and shared by every test.
    std::unique_ptr<MTestDatabase> m_db;
    // Set by openView and deleted in cleanup, so each test starts without a view; it stays nullptr
    // in a test that never opens one.
    MBuyerDbView* m_view = nullptr;
};

namespace {

// Firms chosen so that Polish order differs from code-point order; buyer 4 has a NIP
// with blanks, buyer 5 a PESEL only. Catalogs: 1 holds buyers 1 and 2, 2 holds buyer 2.
const char* const fixture[] = {
    "INSERT INTO buyer (id, firm, nip, permit_person_pesel, id_province, time_create, time_modify) VALUES "
    "(1, 'Łukasz Zięba', '', '', 7, 0, 0), (2, 'ZAKŁAD ŚLUSARSKI', '111', '', 12, 0, 0), "
    "(3, 'Lubuska Spółka', '222', '', 4, 0, 0), (4, 'Ćma i syn', '12 34', '', 0, 0, 0), "
    "(5, 'Źródło', '', '44051401458', 12, 0, 0), (6, 'Cegielnia', '', '', 7, 0, 0)",
    "INSERT INTO buyer_catalog (id, name) VALUES (1, 'Hurt'), (2, 'Detal')",
    "INSERT INTO buyer_catalog_join (id_buyer, id_catalog) VALUES (1, 1), (2, 1), (2, 2)",
    "INSERT INTO buyer_defaults (id_buyer) VALUES (1), (2)",
    "INSERT INTO buyer_address (id, city) VALUES (1, 'Gdańsk')",
    "UPDATE buyer SET id_address_contact = 1 WHERE id = 2",
};

// Every stored-state key of the buyer view; init blanks each one so that no test sees another
// test's search, sort, catalog or filter-tree state.
const char* const viewOptions[] = {
    "SEARCH_SWITCH_BUYER_DB_VIEW", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW", "FILTER_SEARCH_TEXT_BUYER_DB_VIEW",
    "CATALOG_SWITCH_BUYER_DB_VIEW", "CATALOG_UNCHECKED_BUYER_DB_VIEW", "FILTER_TREE_SWITCH_BUYER_DB_VIEW",
    "FILTER_TREE_UNCHECKED_BUYER_DB_VIEW", "COLUMN_SORT_BUYER_DB_VIEW", "FILTER_SHOW_BUYER_DB_VIEW",
};

} // namespace

// Runs once before all tests; a database that fails to open stops the run and prints its error
// text.
void TestBuyerDbView::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MOptions::loadOptions();
}

void TestBuyerDbView::init()
{
    // Triggers go first: a trigger left by refuseDeletesFrom would make the DELETEs below abort
    // and leave the previous test's rows behind.
    for (const char* trigger : {"refuse_delete_buyer", "refuse_delete_buyer_catalog"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + QLatin1String(trigger)));
    // All five tables are emptied so that the fixture's fixed ids 1 to 6 can be inserted again
    // without clashing.
    for (const char* table : {"buyer", "buyer_catalog", "buyer_catalog_join", "buyer_defaults", "buyer_address"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    // fromUtf8 keeps the Polish letters of the fixture literals intact.
    for (const char* statement : fixture)
        QVERIFY(MTestDatabase::exec(QString::fromUtf8(statement)));
    for (const char* key : viewOptions)
        MOptions::setOption(QLatin1String(key), QString());
    // The table cache is off unless a test turns it on, as savedBuyerIsSelectedInItsRow does.
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    // Discards boxes recorded by earlier tests, so later counts of shown boxes start from zero.
    MMessageBox::takeShown();
}

void TestBuyerDbView::cleanup()
{
    // Deleting nullptr does nothing, so tests that never called openView are fine.
    delete m_view;
    m_view = nullptr;
}

MBuyerDbView* TestBuyerDbView::openView()
{
    // The three calls below follow the order in which every test brings the view up before it
    // reads tableView().
    m_view = new MBuyerDbView(nullptr, nullptr);
    m_view->initWidget();
    m_view->show();
    m_view->afterInitWidget();
    return m_view;
}

// Makes every DELETE from `table` fail, as a locked or damaged database would.
void TestBuyerDbView::refuseDeletesFrom(const QString& table)
{
    // The name built here, refuse_delete_ plus the table, matches the names init drops only for
    // buyer and buyer_catalog. RAISE(ABORT) makes every DELETE on the table fail with that
    // message.
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse_delete_") + table
                                + QStringLiteral(" BEFORE DELETE ON ") + table
                                + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'odmowa'); END")));
}

bool TestBuyerDbView::selectCatalog(int id)
{
    // The catalog list is found by its object name; without it the selection cannot be made.
    auto* catalogs = m_view->findChild<QTreeView*>(QStringLiteral("catalogList"));
    if (!catalogs)
        return false;
    // Looks for at most one top-level row whose ItemRole::Value equals id exactly. Without
    // Qt::MatchRecursive, child rows are not searched.
    const QModelIndexList found = catalogs->model()->match(catalogs->model()->index(0, 0), ItemRole::Value, id, 1,
                                                           Qt::MatchExactly);
    if (found.size() != 1)
        return false;
    // ClearAndSelect with Rows replaces any earlier selection by the whole row.
    catalogs->selectionModel()->select(found.first(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Success means the filter pane itself reports the catalog, not just that the tree's selection
    // changed.
    return m_view->findChild<MFilterDbView*>()->selectedCatalogId() == id;
}

QStringList TestBuyerDbView::firms() const
{
    QStringList firms;
    const QAbstractItemModel* model = m_view->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        firms.append(model->index(row, 1).data().toString());
    return firms;
}

void TestBuyerDbView::listFollowsStoredState_data()
{
    // Each entry is "key=value". section('=', 1) keeps everything after the first '=', so a value
    // may hold ';' or ','.
    QTest::addColumn<QStringList>("options"); // key=value
    QTest::addColumn<QStringList>("firms");

    // With no stored sort the list keeps the fixture's id order, 1 to 6.
    const QString all = "Łukasz Zięba|ZAKŁAD ŚLUSARSKI|Lubuska Spółka|Ćma i syn|Źródło|Cegielnia";
    QTest::newRow("no state: by id") << QStringList{} << all.split('|');
    // In "1;0", column 1 is the firm and the second field picks the direction, with 1 for
    // descending as the next row shows. Code-point order would give Cegielnia, Lubuska Spółka,
    // ZAKŁAD ŚLUSARSKI, Ćma i syn, Łukasz Zięba, Źródło, because Ć, Ł and Ź lie above Z. Polish
    // order places each of them after its base letter instead.
    QTest::newRow("by name in Polish order")
        << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=1;0"}
        << QStringList{"Cegielnia", "Ćma i syn", "Lubuska Spółka", "Łukasz Zięba", "ZAKŁAD ŚLUSARSKI", "Źródło"};
    QTest::newRow("by name descending")
        << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=1;1"}
        << QStringList{"Źródło", "ZAKŁAD ŚLUSARSKI", "Łukasz Zięba", "Lubuska Spółka", "Ćma i syn", "Cegielnia"};
    // A sort column number that the list does not have leaves the id order unchanged.
    QTest::newRow("a sort column outside the list keeps the table's order")
        << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=19;0"} << all.split('|');
    // The search ignores case for Polish letters as well: "ślusar" must meet "ŚLUSAR".
    QTest::newRow("search in lower case finds upper-case Polish letters")
        << QStringList{"SEARCH_SWITCH_BUYER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=1",
                       "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=ślusar"}
        << QStringList{"ZAKŁAD ŚLUSARSKI"};
    QTest::newRow("search in upper case finds lower-case Polish letters")
        << QStringList{"SEARCH_SWITCH_BUYER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=1",
                       "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=ZIĘB"}
        << QStringList{"Łukasz Zięba"};
    QTest::newRow("a switched-off search changes nothing")
        << QStringList{"SEARCH_SWITCH_BUYER_DB_VIEW=0", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=1",
                       "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=ZIĘB"}
        << all.split('|');
    // Blanks and dashes are dropped on both sides: "2-3" becomes "23", and "12 34" becomes "1234",
    // which contains it. "111" and "222" do not contain "23", so only buyer 4 is found.
    QTest::newRow("NIP searched without blanks and dashes")
        << QStringList{"SEARCH_SWITCH_BUYER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=2",
                       "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=2-3"}
        << QStringList{"Ćma i syn"};
    // Buyer 5 has an empty NIP, so the number column falls back to its PESEL, which starts with
    // the searched digits.
    QTest::newRow("PESEL when there is no NIP")
        << QStringList{"SEARCH_SWITCH_BUYER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=2",
                       "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=440514"}
        << QStringList{"Źródło"};
    // Read as LIKE wildcards the pattern could match other firms; read literally, no fixture firm
    // holds "a_b%", so the list is empty.
    QTest::newRow("percent and underscore are searched literally")
        << QStringList{"SEARCH_SWITCH_BUYER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=1",
                       "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=a_b%"}
        << QStringList{};
    // Column 11 searches the contact address: only buyer 2 points at address 1, whose city is
    // Gdańsk.
    QTest::newRow("contact address searched")
        << QStringList{"SEARCH_SWITCH_BUYER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=11",
                       "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=GDAŃ"}
        << QStringList{"ZAKŁAD ŚLUSARSKI"};
    // Catalog 1 is unchecked. Buyer 1, which belongs only to it, is hidden, while buyer 2 stays
    // through catalog 2. Buyers without any catalog also stay.
    QTest::newRow("unchecked catalog hides its only members")
        << QStringList{"CATALOG_SWITCH_BUYER_DB_VIEW=1", "CATALOG_UNCHECKED_BUYER_DB_VIEW=1"}
        << QStringList{"ZAKŁAD ŚLUSARSKI", "Lubuska Spółka", "Ćma i syn", "Źródło", "Cegielnia"};
    // Entry 0 is the no-catalog entry. Unchecking it hides buyers 3 to 6, and buyer 2 appears once
    // although it belongs to two catalogs.
    QTest::newRow("unchecked no-catalog entry keeps members once each")
        << QStringList{"CATALOG_SWITCH_BUYER_DB_VIEW=1", "CATALOG_UNCHECKED_BUYER_DB_VIEW=0"}
        << QStringList{"Łukasz Zięba", "ZAKŁAD ŚLUSARSKI"};
    // With the catalog switch off, even all three entries unchecked hide nothing.
    QTest::newRow("catalogs switched off change nothing")
        << QStringList{"CATALOG_SWITCH_BUYER_DB_VIEW=0", "CATALOG_UNCHECKED_BUYER_DB_VIEW=0;1;2"} << all.split('|');
    // Entries are group,id pairs joined by ';'. Group 1 hides provinces 12 and 7, which removes
    // buyers 1, 2, 5 and 6. The group 2 entry is ignored, so buyer 3 in province 4 and buyer 4
    // with province 0 remain.
    QTest::newRow("unchecked provinces are hidden, other groups ignored")
        << QStringList{"FILTER_TREE_SWITCH_BUYER_DB_VIEW=1", "FILTER_TREE_UNCHECKED_BUYER_DB_VIEW=1,12;1,7;2,4"}
        << QStringList{"Lubuska Spółka", "Ćma i syn"};
}

void TestBuyerDbView::listFollowsStoredState()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, firms);

    for (const QString& option : options)
        MOptions::setOption(option.section('=', 0, 0), option.section('=', 1));
    openView();
    // The tester checks the model's consistency on construction and on later changes, and reports
    // problems as QtTest failures.
    QAbstractItemModelTester tester(m_view->tableView()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // this-> picks the helper rather than the fetched local of the same name.
    QCOMPARE(this->firms(), firms);
}

void TestBuyerDbView::rowOfIdAgreesWithTheList_data()
{
    QTest::addColumn<QStringList>("options"); // key=value

    // The extra buyers make ties: 'Cegielnia' appears under ids 6, 7 and 9, and 'Ćma i syn' under
    // three letter cases, so the order must break ties by id.
    QTest::newRow("by name, ties by id") << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=1;0"};
    QTest::newRow("by name descending") << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=1;1"};
    // Every row has the same empty text in this column, so the order rests entirely on the
    // tie-break.
    QTest::newRow("by a column of empty texts") << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=13;1"};
    // Buyers 4, 7 and 10 have province 0, so rows without a province must land in the same place
    // in both orders.
    QTest::newRow("by province, some without one") << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=9;0"};
    QTest::newRow("searched and sorted")
        << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=1;0", "SEARCH_SWITCH_BUYER_DB_VIEW=1",
                       "FILTER_SEARCH_COLUMN_BUYER_DB_VIEW=1", "FILTER_SEARCH_TEXT_BUYER_DB_VIEW=c"};
    QTest::newRow("catalogs filtered and sorted")
        << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=1;1", "CATALOG_SWITCH_BUYER_DB_VIEW=1",
                       "CATALOG_UNCHECKED_BUYER_DB_VIEW=2"};
}

// Selecting a record by id finds its row by a query of its own; the list shows
// its rows its own way. Both must agree row by row, ties and Polish letters included.
void TestBuyerDbView::rowOfIdAgreesWithTheList()
{
    QFETCH(QStringList, options);
    // Adds duplicates and case variants of fixture firms to the six fixture buyers.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO buyer (id, firm, nip, permit_person_pesel, id_province, time_create, time_modify) VALUES "
        "(7, 'Cegielnia', '', '', 0, 0, 0), (8, 'ĆMA I SYN', '', '', 3, 0, 0), (9, 'Cegielnia', '1', '', 7, 0, 0), "
        "(10, 'ćma i syn', '', '', 0, 0, 0)")));
    // Gives the new buyers memberships, so that the catalog-filtered row below keeps some of them
    // and drops others.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO buyer_catalog_join (id_buyer, id_catalog) VALUES "
                                               "(7, 1), (7, 2), (9, 2), (10, 1)")));
    for (const QString& option : options)
        MOptions::setOption(option.section('=', 0, 0), option.section('=', 1));
    openView();
    const QAbstractItemModel* model = m_view->tableView()->model();
    // More than two rows are needed for a test of order to mean anything.
    QVERIFY(model->rowCount() > 2);
    // Column 0 holds the id; rowOfId must return exactly the row in which the list shows that id.
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(m_view->rowOfId(model->index(row, 0).data().toInt()), row);
}

void TestBuyerDbView::savedBuyerIsSelectedInItsRow_data()
{
    // Repeats every row of rowOfIdAgreesWithTheList_data and adds a descending id order.
    rowOfIdAgreesWithTheList_data();
    QTest::newRow("by id descending") << QStringList{"COLUMN_SORT_BUYER_DB_VIEW=0;1"};
}

// After a buyer's dialog has saved it, the list read as it is shown (its first page
// only) selects the buyer in the row where the list read whole has it, and shows it;
// it reads the list's ids once, in order, and only the rows it shows.
void TestBuyerDbView::savedBuyerIsSelectedInItsRow()
{
    QFETCH(QStringList, options);
    // The CTE adds ids 7 to 2000, which with the fixture makes 2000 buyers. Id 7, for example,
    // gets prefix 'łódź ' (7 % 4 = 3), number 55433 % 1000 = 433, and province 7 % 17 = 7.
    const int buyers = 2000;
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO buyer (id, firm, nip, id_province, time_create, time_modify) "
        "SELECT i, CASE i % 4 WHEN 0 THEN 'Ćma ' WHEN 1 THEN 'cegła ' WHEN 2 THEN 'Łąka ' ELSE 'łódź ' END "
        "|| (i * 7919 % 1000), '', i % 17, 0, 0 FROM n")
                                    .arg(buyers)));
    // Every third new buyer joins catalog 1 or 2 by parity: id 9 joins catalog 2 and id 12 joins
    // catalog 1.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO buyer_catalog_join (id_buyer, id_catalog) "
                                               "SELECT id, 1 + id % 2 FROM buyer WHERE id > 6 AND id % 3 = 0")));
    // The cache is switched on here so that the view reads its rows in pages, which the trace
    // bound below checks.
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("1"));
    for (const QString& option : options)
        MOptions::setOption(option.section('=', 0, 0), option.section('=', 1));
    openView();
    // A fixed size fixes how many rows the viewport can show.
    m_view->resize(900, 500);

    QList<int> whole;
    QSqlQuery query;
    // The view's own query, run here in full, gives the expected id of every row in list order,
    // with the id in column 0.
    QVERIFY(query.exec(m_view->buildSqlQuery(false, true)));
    while (query.next())
        whole << query.value(0).toInt();
    QVERIFY(whole.size() > 2);
    // Checks the first, middle and last rows: with 2000 rows these are 0, 1000 and 1999.
    for (const int row : {0, int(whole.size()) / 2, int(whole.size()) - 1}) {
        const int id = whole.at(row);
        // Changes the buyer as a saving dialog would, before the view is reloaded for it.
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE buyer SET phone = '22 100' WHERE id = %1").arg(id)));
        MTestStatementTrace trace;
        m_view->reloadView(3, id);
        QCOMPARE(m_view->currentId(), id);
        QCOMPARE(m_view->tableView()->currentIndex().row(), row);
        const QRect shown = m_view->tableView()->visualRect(m_view->tableView()->currentIndex());
        // The selected row must overlap the viewport, that is, the list must have scrolled to it.
        QVERIFY(m_view->tableView()->viewport()->rect().intersects(shown));
        // Painting reads the data of the shown rows, so that reading falls inside the trace as
        // well.
        m_view->tableView()->grab();
        // The ids once, and the shown rows' pages of 256: the first, the saved one's and its neighbour.
        QVERIFY2(trace.rows <= whole.size() + 4 * 256, qPrintable(QString::number(trace.rows)));
    }
    // A buyer that the list does not show selects nothing.
    m_view->reloadView(3, 99999);
    // No buyer has id 99999, so reloading for it leaves the current id at 0.
    QCOMPARE(m_view->currentId(), 0);
}

// "%" and "_" typed into the search stand for themselves: "Sa-bina" matches the pattern
// a_b% read as wildcards, but only the firm that holds those very characters is found.
void TestBuyerDbView::percentAndUnderscoreMatchOnlyThemselves()
{
    // 'Sa-bina' contains "a-bina", which the pattern a_b% would match as wildcards; 'Xa_b%y'
    // contains the characters literally.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO buyer (id, firm, nip, permit_person_pesel, id_province, time_create, time_modify) VALUES "
        "(7, 'Sa-bina', '', '', 0, 0, 0), (8, 'Xa_b%y', '', '', 0, 0, 0)")));
    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_BUYER_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_COLUMN_BUYER_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_BUYER_DB_VIEW"), QStringLiteral("a_b%"));
    openView();
    QCOMPARE(firms(), QStringList{QStringLiteral("Xa_b%y")});
}

void TestBuyerDbView::contextMenuFollowsTheSelection_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("enabled");

    // Row 1 in id order is buyer 2. The expected string lists the enabled entries in menu order,
    // joined by '|'.
    QTest::newRow("one buyer") << QList<int>{1} << "Nowy|Edytuj|Usuń|Przypisz do katalogów|Pokaż faktury sprzedaży";
    // Catalogs can be set for several buyers at once; the rest is for one buyer.
    QTest::newRow("two buyers") << QList<int>{0, 1} << "Nowy|Przypisz do katalogów";
    // With no row selected only "Nowy" is enabled.
    QTest::newRow("none") << QList<int>{} << "Nowy";
}

void TestBuyerDbView::contextMenuFollowsTheSelection()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, enabled);
    openView();
    MTableView* table = m_view->tableView();
    // Clears any selection that opening the view may have made before the wanted rows are added.
    table->selectionModel()->clear();
    // Select with Rows adds each row to the selection without clearing the previous ones.
    for (int row : rows)
        table->selectionModel()->setCurrentIndex(table->model()->index(row, 1),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QCOMPARE(enabledContextMenuEntries(m_view).join(QLatin1Char('|')), enabled);
}

void TestBuyerDbView::salesDocumentsAreSearchedByTheBuyersNumber_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("number");

    // Rows follow id order because init clears the sort: row 1 is buyer 2, row 3 buyer 4, row 4
    // buyer 5, and row 5 buyer 6, which has neither a NIP nor a PESEL.
    QTest::newRow("NIP") << 1 << "111";
    QTest::newRow("NIP with blanks as stored") << 3 << "12 34";
    QTest::newRow("PESEL when there is no NIP") << 4 << "44051401458";
    QTest::newRow("neither: an empty search") << 5 << "";
}

// "Pokaż faktury sprzedaży" leaves the sales list searching the buyer-number column
// for the buyer's NIP, or PESEL, with the filter tree off.
void TestBuyerDbView::salesDocumentsAreSearchedByTheBuyersNumber()
{
    QFETCH(int, row);
    QFETCH(QString, number);
    // The sales-list options start opposite to the expected result, so each check below proves a
    // change, and "stare" must be replaced.
    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_INVOICE_SELL_DB_VIEW"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("FILTER_TREE_SWITCH_INVOICE_SELL_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_INVOICE_SELL_DB_VIEW"), QStringLiteral("stare"));
    openView();
    m_view->tableView()->selectRow(row);
    m_view->doShowDocsSell();

    QCOMPARE(MOptions::option(QStringLiteral("SEARCH_SWITCH_INVOICE_SELL_DB_VIEW")), QStringLiteral("1"));
    QCOMPARE(MOptions::option(QStringLiteral("FILTER_TREE_SWITCH_INVOICE_SELL_DB_VIEW")), QStringLiteral("0"));
    // 19 is the buyer-number column the sales list is left searching.
    QCOMPARE(MOptions::option(QStringLiteral("FILTER_SEARCH_COLUMN_INVOICE_SELL_DB_VIEW")), QStringLiteral("19"));
    QCOMPARE(MOptions::option(QStringLiteral("FILTER_SEARCH_TEXT_INVOICE_SELL_DB_VIEW")), number);
}

void TestBuyerDbView::csvFollowsTheList()
{
    // Sorted by firm, with the firm column searched for "Ł".
    MOptions::setOption(QStringLiteral("COLUMN_SORT_BUYER_DB_VIEW"), QStringLiteral("1;0"));
    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_BUYER_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_COLUMN_BUYER_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_BUYER_DB_VIEW"), QStringLiteral("Ł"));
    openView();
    // The search ignores case, so "Ł" also matches the "ł" in "Spółka" and "Źródło". Polish order
    // then places Lubuska before Łukasz and ZAKŁAD before Źródło.
    const QStringList listed = {"Lubuska Spółka", "Łukasz Zięba", "ZAKŁAD ŚLUSARSKI", "Źródło"};
    QCOMPARE(firms(), listed);

    // The directory and the exported file are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("kontrahenci.csv"));
    // The next file dialog returns this name instead of asking the user.
    MFileDialog::setNextFileName(fileName);
    m_view->doExportCsv();
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting on an optional \r and skipping empty parts accepts either line ending and a
    // trailing newline.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"),
                                                                     Qt::SkipEmptyParts);
    // The file holds one header line plus one line for each listed row, in the same order.
    QCOMPARE(lines.size(), listed.size() + 1);
    QVERIFY(lines.at(0).contains(QStringLiteral("Firma / Osoba")));
    for (int row = 0; row < listed.size(); ++row)
        QVERIFY2(lines.at(row + 1).contains(listed.at(row)), qPrintable(lines.at(row + 1)));
    QVERIFY(lines.at(3).contains(QStringLiteral("Gdańsk")));
}

void TestBuyerDbView::deleteAsksFirstAndRemovesTheNamedRows_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("buyersLeft");
    QTest::addColumn<int>("joinsLeft");
    QTest::addColumn<int>("defaultsLeft");
    QTest::addColumn<int>("selectedAfter");

    // Buyer 2 holds memberships 2:1 and 2:2 and one defaults row. "Yes" leaves 3 - 2 = 1
    // membership and 2 - 1 = 1 defaults row. When the buyer row itself is refused, neither is
    // removed.
    QTest::newRow("No keeps everything") << int(QMessageBox::No) << false << "1,2,3,4,5,6" << 3 << 2 << 2;
    QTest::newRow("Yes removes the buyer, its memberships and defaults")
        << int(QMessageBox::Yes) << false << "1,3,4,5,6" << 1 << 1 << 0;
    QTest::newRow("a refused buyer row keeps its memberships and defaults")
        << int(QMessageBox::Yes) << true << "1,2,3,4,5,6" << 3 << 2 << 2;
}

void TestBuyerDbView::deleteAsksFirstAndRemovesTheNamedRows()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    QFETCH(QString, buyersLeft);
    QFETCH(int, joinsLeft);
    QFETCH(int, defaultsLeft);
    QFETCH(int, selectedAfter);

    if (refused)
        refuseDeletesFrom(QStringLiteral("buyer"));
    openView();
    // Row 1 in id order is buyer 2, as the next check confirms.
    m_view->tableView()->selectRow(1);
    QCOMPARE(m_view->currentId(), 2);
    MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    m_view->doDelete();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // A refused delete adds an error box after the confirmation.
    QCOMPARE(shown.size(), refused ? 2 : 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Potwierdzenie usunięcia kontrahenta"));
    QCOMPARE(shown.first().text, QStringLiteral("Na pewno usunąć kontrahenta o identyfikatorze 2?"));
    if (refused) {
        QCOMPARE(shown.last().icon, QMessageBox::Critical);
        QVERIFY2(shown.last().text.startsWith(QStringLiteral("Nie udało się usunąć kontrahenta o identyfikatorze 2.")),
                 qPrintable(shown.last().text));
    }
    // The ordered subquery makes GROUP_CONCAT give a string such as "1,3,4,5,6" that can be
    // compared directly.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT GROUP_CONCAT(id) FROM (SELECT id FROM buyer ORDER BY id)"))
                 .toString(),
             buyersLeft);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_catalog_join")), joinsLeft);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_defaults")), defaultsLeft);
    // The contact address is not the buyer's to delete: documents may still show it.
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_address")), 1);
    // The list shows one row per remaining id: "1,3,4,5,6" has 4 commas, so 5 rows.
    QCOMPARE(m_view->tableView()->model()->rowCount(), buyersLeft.count(',') + 1);
    // A deleted buyer leaves no row selected, so that a second "Usuń" cannot
    // offer another buyer, also once the list has the focus back from the
    // message box; a buyer that stays stays selected.
    QFocusEvent focusBack(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(m_view->tableView(), &focusBack);
    QCOMPARE(m_view->selectedRowCount(), selectedAfter ? 1 : 0);
    QCOMPARE(m_view->currentId(), selectedAfter);
}

// The boxes quote a catalog's name as the user wrote it, markup and all, through
// the catalog tool bar's "Usuń".
void TestBuyerDbView::catalogNameIsQuotedAsWritten()
{
    // Markup, an ampersand and angle brackets would change the text if the boxes rendered rich
    // text.
    const QString name = QStringLiteral("<b>Hurt</b> & <i>Śruby <M6></i>");
    QSqlQuery rename;
    // A bound value stores the name exactly as written.
    QVERIFY(rename.prepare(QStringLiteral("UPDATE buyer_catalog SET name = :name WHERE id = 1")));
    rename.bindValue(QStringLiteral(":name"), name);
    QVERIFY(rename.exec());
    // Refusing the delete makes the error box appear too, so both boxes can be checked.
    refuseDeletesFrom(QStringLiteral("buyer_catalog"));
    // The side pane shown with its catalogs switched on, as the user leaves it.
    MOptions::setOption(QStringLiteral("FILTER_SHOW_BUYER_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("CATALOG_SWITCH_BUYER_DB_VIEW"), QStringLiteral("1"));
    openView();
    QVERIFY(selectCatalog(1));
    QAction* remove = nullptr;
    QToolBar* toolBar = nullptr;
    // The catalog tool bar is recognised by its "Odznacz wszystkie" action; if several bars held
    // it, the last one found wins.
    for (QToolBar* bar : m_view->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (action->text() == QStringLiteral("Odznacz wszystkie"))
                toolBar = bar;
        }
    }
    QVERIFY(toolBar);
    for (QAction* action : toolBar->actions()) {
        if (action->text() == QStringLiteral("Usuń"))
            remove = action;
    }
    QVERIFY(remove);
    QWidget* button = toolBar->widgetForAction(remove);
    // QTRY_VERIFY keeps processing events until the button is enabled or the default timeout
    // passes.
    QTRY_VERIFY(button->isEnabled());

    MMessageBox::setNextAnswer(QMessageBox::Yes);
    // A real click exercises the path from the tool bar button through its action.
    QTest::mouseClick(button, Qt::LeftButton);

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first().text, QStringLiteral("Na pewno usunąć katalog: ") + name + QLatin1Char('?'));
    // Plain text format shows the markup literally instead of rendering it.
    QCOMPARE(shown.first().format, Qt::PlainText);
    QVERIFY2(shown.last().text.startsWith(QStringLiteral("Nie udało się usunąć katalogu: ") + name + QLatin1Char('.')),
             qPrintable(shown.last().text));
    QCOMPARE(shown.last().format, Qt::PlainText);
}

void TestBuyerDbView::catalogDeleteAsksFirstAndRemovesItsMemberships_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("catalogsLeft");
    QTest::addColumn<QString>("joinsLeft");

    // Memberships read as buyer:catalog. "Yes" removes 1:1 and 2:1 and keeps 2:2, which belongs to
    // catalog 2.
    QTest::newRow("No keeps the catalog") << int(QMessageBox::No) << false << "1,2" << "1:1 2:1 2:2";
    QTest::newRow("Yes removes the catalog and its memberships")
        << int(QMessageBox::Yes) << false << "2" << "2:2";
    QTest::newRow("a refused catalog row keeps its memberships")
        << int(QMessageBox::Yes) << true << "1,2" << "1:1 2:1 2:2";
}

void TestBuyerDbView::catalogDeleteAsksFirstAndRemovesItsMemberships()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    QFETCH(QString, catalogsLeft);
    QFETCH(QString, joinsLeft);

    if (refused)
        refuseDeletesFrom(QStringLiteral("buyer_catalog"));
    openView();
    QVERIFY(selectCatalog(1));

    MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    // Deletes the catalog that selectCatalog made current, catalog 1, named 'Hurt' in the fixture.
    m_view->doCatalogDelete();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), refused ? 2 : 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Potwierdzenie usunięcia katalogu"));
    QCOMPARE(shown.first().text, QStringLiteral("Na pewno usunąć katalog: Hurt?"));
    if (refused) {
        QCOMPARE(shown.last().icon, QMessageBox::Critical);
        QVERIFY2(shown.last().text.startsWith(QStringLiteral("Nie udało się usunąć katalogu: Hurt.")),
                 qPrintable(shown.last().text));
    }
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT GROUP_CONCAT(id) FROM (SELECT id FROM buyer_catalog "
                                                 "ORDER BY id)"))
                 .toString(),
             catalogsLeft);
    // GROUP_CONCAT with ' ' as separator over the ordered pairs gives strings such as "1:1 2:1
    // 2:2".
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT GROUP_CONCAT(m, ' ') FROM (SELECT id_buyer || ':' || "
                                                 "id_catalog AS m FROM buyer_catalog_join ORDER BY id_buyer, "
                                                 "id_catalog)"))
                 .toString(),
             joinsLeft);
}

INVOICE_TEST_MAIN(TestBuyerDbView)
#include "tst_buyerdbview.moc"
