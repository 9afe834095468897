/*
 * Exercises the closing-text list view against a test database and stored options. It checks which
 * rows the view loads and in what order from the stored search and sort options, that search text
 * is matched literally, marking and unmarking the default text and the row that mark is painted
 * on, reload notices, deleting with a confirmation, and the context menu. Before each test, init
 * resets end_text to a five-row fixture, blanks the view's search and sort options and sets the
 * default to "0". openView then replaces any earlier view with a new one opened through
 * openRecordList, and results are read back through the list helpers, the stored default option
 * and the recorded message boxes.
 */
#include "MTestContextMenu.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestRecordList.h"
#include "catalog/MEndTextDbView.h"
#include "data/program/MOptions.h"
#include "views/MMessageBox.h"
#include "views/MTableView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QtTest>

#include <memory>

// The closing-text list: its SQL from the stored state, the default text painted and
// switched (also across a restart and while the list is filtered and sorted), deleting.
class TestEndTextDbView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listFollowsStoredState_data();
    void listFollowsStoredState();
    void searchTakesEveryCharacterLiterally_data();
    void searchTakesEveryCharacterLiterally();
    void defaultSwitchesAndMoves();
    void paintedDefaultFollowsFilterSortAndRestart();
    void defaultWithoutLoadedRowPaintsNothing_data();
    void defaultWithoutLoadedRowPaintsNothing();
    void noticesOfOtherKindsLeaveTheList();
    void deleteAsksAndKeepsTheDefaultOption_data();
    void deleteAsksAndKeepsTheDefaultOption();
    void contextMenuFollowsTheSelection_data();
    void contextMenuFollowsTheSelection();

private:
    // Deletes any earlier view first, so a new view reads the options as they are now stored;
    // tests change options and call it again to see that.
    MEndTextDbView* openView();

    std::unique_ptr<MTestDatabase> m_db;
    // Owned by the test; deleted in cleanup and whenever openView replaces it.
    MEndTextDbView* m_view = nullptr;
};

namespace {

// Texts chosen so that Polish order differs from code-point order, with two equal texts
// for the tie-break and creation times that tie as well.
const char* const fixture =
    "INSERT INTO end_text (id, content, time_create, time_modify) VALUES "
    "(1, 'Łąka', '2024-01-01 10:00:00', 0), (2, 'Zefir', '2024-03-01 10:00:00', 0), "
    "(3, 'Lipa', '2024-02-01 10:00:00', 0), (4, 'Ćwik', '2024-03-01 10:00:00', 0), "
    "(5, 'Lipa', '2024-01-01 10:00:00', 0)";

// The view's stored search switch, search column, search text and sort; init blanks each so every
// test starts with no search and no sort.
const char* const viewOptions[] = {
    "SEARCH_SWITCH_ENDTEXT_DB_VIEW", "FILTER_SEARCH_COLUMN_ENDTEXT_DB_VIEW", "FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW",
    "COLUMN_SORT_ENDTEXT_DB_VIEW",
};

// Holds the id of the default text, stored as a string; "0" means no text is the default.
const QString defaultOption = QStringLiteral("ID_RECORD_DEFAULT_ENDTEXT");

} // namespace

void TestEndTextDbView::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MOptions::loadOptions();
}

void TestEndTextDbView::init()
{
    // deleteAsksAndKeepsTheDefaultOption leaves a trigger behind that would refuse every later
    // delete.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_delete")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM end_text")));
    QVERIFY(MTestDatabase::exec(QString::fromUtf8(fixture)));
    for (const char* key : viewOptions)
        MOptions::setOption(QLatin1String(key), QString());
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    MOptions::setOption(defaultOption, QStringLiteral("0"));
    MMessageBox::takeShown();
}

void TestEndTextDbView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

MEndTextDbView* TestEndTextDbView::openView()
{
    delete m_view;
    m_view = new MEndTextDbView(nullptr, nullptr);
    openRecordList(m_view);
    return m_view;
}

void TestEndTextDbView::listFollowsStoredState_data()
{
    // Each entry is "key=value" and is stored before the view opens.
    QTest::addColumn<QStringList>("options"); // key=value
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("no state: by id") << QStringList{} << QList<int>{1, 2, 3, 4, 5};
    // The stored sort is "column;order": 1;0 sorts by text ascending, with the two Lipa rows tied
    // and ordered by id.
    QTest::newRow("by text in Polish order, ties by id")
        << QStringList{"COLUMN_SORT_ENDTEXT_DB_VIEW=1;0"} << QList<int>{4, 3, 5, 1, 2};
    QTest::newRow("by text descending, ties by id descending")
        << QStringList{"COLUMN_SORT_ENDTEXT_DB_VIEW=1;1"} << QList<int>{2, 1, 5, 3, 4};
    // Column 2 is the creation time: ids 2 and 4 share the latest time and 1 and 5 the earliest,
    // so each pair comes out by id descending, giving 4, 2, 3, 5, 1.
    QTest::newRow("newest first, ties by id descending")
        << QStringList{"COLUMN_SORT_ENDTEXT_DB_VIEW=2;1"} << QList<int>{4, 2, 3, 5, 1};
    QTest::newRow("by id descending") << QStringList{"COLUMN_SORT_ENDTEXT_DB_VIEW=0;1"} << QList<int>{5, 4, 3, 2, 1};
    // A value without the separator is not used, so the list falls back to id order.
    QTest::newRow("sort that is not two numbers: by id")
        << QStringList{"COLUMN_SORT_ENDTEXT_DB_VIEW=1"} << QList<int>{1, 2, 3, 4, 5};
    // Upper-case "ŁĄK" still finds "Łąka", so case is ignored for non-ASCII letters too.
    QTest::newRow("search ignores letter case")
        << QStringList{"SEARCH_SWITCH_ENDTEXT_DB_VIEW=1", "FILTER_SEARCH_COLUMN_ENDTEXT_DB_VIEW=1",
                       "FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW=ŁĄK"}
        << QList<int>{1};
    QTest::newRow("switched-off search changes nothing")
        << QStringList{"SEARCH_SWITCH_ENDTEXT_DB_VIEW=0", "FILTER_SEARCH_COLUMN_ENDTEXT_DB_VIEW=1",
                       "FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW=lipa"}
        << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("stored search column outside the list adds no condition")
        << QStringList{"SEARCH_SWITCH_ENDTEXT_DB_VIEW=1", "FILTER_SEARCH_COLUMN_ENDTEXT_DB_VIEW=4",
                       "FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW=lipa"}
        << QList<int>{1, 2, 3, 4, 5};
    // "i" occurs in Zefir, both Lipa rows and Ćwik but not in Łąka; descending by text gives 2,
    // then the Lipa tie by id descending as 5, 3, then 4.
    QTest::newRow("search and sort together")
        << QStringList{"SEARCH_SWITCH_ENDTEXT_DB_VIEW=1", "FILTER_SEARCH_COLUMN_ENDTEXT_DB_VIEW=1",
                       "FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW=i", "COLUMN_SORT_ENDTEXT_DB_VIEW=1;1"}
        << QList<int>{2, 5, 3, 4};
}

void TestEndTextDbView::listFollowsStoredState()
{
    QFETCH(QStringList, options);
    QFETCH(QList<int>, ids);
    setOptions(options);
    openView();
    // Checks the model's consistency for as long as it exists, reporting any breach as a test
    // failure.
    QAbstractItemModelTester tester(m_view->tableView()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(listIds(m_view->tableView()), ids);

    // Re-selection after a save finds each text where the list shows it.
    for (int row = 0; row < ids.size(); ++row) {
        // After each reload the view must select the given text and place the current index on the
        // row the list shows it in.
        m_view->reloadView(5, ids.at(row));
        QCOMPARE(m_view->currentId(), ids.at(row));
        QCOMPARE(m_view->tableView()->currentIndex().row(), row);
    }
}

void TestEndTextDbView::searchTakesEveryCharacterLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ids");

    // Each decoy would match the search read as a pattern.
    QTest::newRow("percent") << "50%" << QList<int>{11};
    QTest::newRow("underscore") << "a_b" << QList<int>{13};
    QTest::newRow("apostrophe") << "o'n" << QList<int>{15};
    QTest::newRow("backslash") << "c:\\d" << QList<int>{16};
}

void TestEndTextDbView::searchTakesEveryCharacterLiterally()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ids);
    // SQLite keeps backslashes in string literals as they are, so row 16 stores a single
    // backslash; the doubled apostrophe stores "O'Neil".
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO end_text (id, content, time_create, time_modify) VALUES "
        "(11, 'Rabat 50% od ceny', 0, 0), (12, 'Rabat 500 zł', 0, 0), (13, 'a_b', 0, 0), (14, 'axb', 0, 0), "
        "(15, 'O''Neil', 0, 0), (16, 'C:\\dane', 0, 0), (17, 'C:dane', 0, 0)")));
    setOptions({QStringLiteral("SEARCH_SWITCH_ENDTEXT_DB_VIEW=1"), QStringLiteral("FILTER_SEARCH_COLUMN_ENDTEXT_DB_VIEW=1"),
                QStringLiteral("FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW=") + text});
    openView();
    QCOMPARE(listIds(m_view->tableView()), ids);
}

void TestEndTextDbView::defaultSwitchesAndMoves()
{
    openView();
    // -1 means no row is painted as the default.
    QCOMPARE(listRowDefault(m_view->tableView()), -1);
    QVERIFY(!m_view->isCurrentDefault());

    // Under id order row 1 holds id 2, so marking it stores "2".
    selectListRows(m_view->tableView(), {1});
    m_view->doDefault();
    QCOMPARE(MTestDatabase::storedOption(defaultOption), QStringLiteral("2"));
    QCOMPARE(listRowDefault(m_view->tableView()), 1);
    QVERIFY(m_view->isCurrentDefault());

    // Another text takes the mark over.
    selectListRows(m_view->tableView(), {3});
    QVERIFY(!m_view->isCurrentDefault());
    m_view->doDefault();
    QCOMPARE(MTestDatabase::storedOption(defaultOption), QStringLiteral("4"));
    QCOMPARE(listRowDefault(m_view->tableView()), 3);
    QVERIFY(m_view->isCurrentDefault());

    // Marking the default again removes the mark.
    m_view->doDefault();
    QCOMPARE(MTestDatabase::storedOption(defaultOption), QStringLiteral("0"));
    QCOMPARE(listRowDefault(m_view->tableView()), -1);
    QVERIFY(!m_view->isCurrentDefault());

    // Without a current row nothing changes.
    m_view->tableView()->setCurrentIndex(QModelIndex());
    m_view->doDefault();
    QCOMPARE(MTestDatabase::storedOption(defaultOption), QStringLiteral("0"));
}

void TestEndTextDbView::paintedDefaultFollowsFilterSortAndRestart()
{
    MOptions::setOption(defaultOption, QStringLiteral("3"));
    openView();
    // listRowDefault gives a row, which is mapped back to its id to show that the mark sits on id
    // 3.
    QCOMPARE(listIds(m_view->tableView()).at(listRowDefault(m_view->tableView())), 3);

    QHeaderView* header = m_view->tableView()->horizontalHeader();
    // Sorting from the header must move the mark with id 3, which now sits at row 3 of 2, 1, 5, 3,
    // 4.
    header->setSortIndicator(1, Qt::DescendingOrder);
    QCOMPARE(listIds(m_view->tableView()), (QList<int>{2, 1, 5, 3, 4}));
    QCOMPARE(listRowDefault(m_view->tableView()), 3);

    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_ENDTEXT_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_COLUMN_ENDTEXT_DB_VIEW"), QStringLiteral("1"));
    // Only "Łąka" (id 1) contains ł or Ł, so the default, id 3, is filtered out and nothing is
    // painted.
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW"), QStringLiteral("ł"));
    MOptions::setOption(QStringLiteral("COLUMN_SORT_ENDTEXT_DB_VIEW"), QStringLiteral("1;1"));
    openView();
    QCOMPARE(listIds(m_view->tableView()), QList<int>{1});
    QCOMPARE(listRowDefault(m_view->tableView()), -1);

    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_ENDTEXT_DB_VIEW"), QStringLiteral("lip"));
    // The view is closed, the database reopened and the options reloaded to act as a restart; the
    // new search "lip" with the stored descending text sort gives 5, 3, and the mark must land on
    // id 3 at row 1.
    delete m_view;
    m_view = nullptr;
    QVERIFY(m_db->reopen());
    MOptions::loadOptions();
    openView();
    QCOMPARE(listIds(m_view->tableView()), (QList<int>{5, 3}));
    QCOMPARE(listRowDefault(m_view->tableView()), 1);
}

void TestEndTextDbView::defaultWithoutLoadedRowPaintsNothing_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("kept");

    // An id with no loaded row paints nothing: an unknown number is kept as stored, while a value
    // that is not a number is stored back as "0".
    QTest::newRow("deleted text") << "77" << "77";
    QTest::newRow("text that is no number") << "trzy" << "0";
}

void TestEndTextDbView::defaultWithoutLoadedRowPaintsNothing()
{
    QFETCH(QString, stored);
    QFETCH(QString, kept);
    MOptions::setOption(defaultOption, stored);
    openView();
    QCOMPARE(listRowDefault(m_view->tableView()), -1);
    QCOMPARE(MTestDatabase::storedOption(defaultOption), kept);
}

void TestEndTextDbView::noticesOfOtherKindsLeaveTheList()
{
    MOptions::setOption(defaultOption, QStringLiteral("4"));
    openView();
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO end_text (id, content, time_create, time_modify) "
                                               "VALUES (9, 'Nowy', 0, 0)")));
    // Row 9 already exists in the table, yet a notice of kind 10 leaves the list at five rows;
    // only kind 5 reloads it, selects id 9 and keeps the mark on id 4.
    m_view->reloadView(10, 9);
    QCOMPARE(listIds(m_view->tableView()).size(), 5);

    m_view->reloadView(5, 9);
    QCOMPARE(listIds(m_view->tableView()).size(), 6);
    QCOMPARE(m_view->currentId(), 9);
    QCOMPARE(listIds(m_view->tableView()).at(listRowDefault(m_view->tableView())), 4);
}

void TestEndTextDbView::deleteAsksAndKeepsTheDefaultOption_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("left");

    QTest::newRow("yes deletes") << int(QMessageBox::Yes) << false << 4;
    QTest::newRow("no keeps") << int(QMessageBox::No) << false << 5;
    // The user answers Yes but a trigger refuses the delete, so the text stays and an error box
    // follows the confirmation.
    QTest::newRow("a delete the database refuses keeps the text and says so") << int(QMessageBox::Yes) << true << 5;
}

void TestEndTextDbView::deleteAsksAndKeepsTheDefaultOption()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    QFETCH(int, left);
    if (refused) {
        QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON end_text "
                                                   "BEGIN SELECT RAISE(ABORT, 'odmowa'); END")));
    }
    MOptions::setOption(defaultOption, QStringLiteral("3"));
    openView();
    // Row 2 holds id 3, which is also the default, so a deletion leaves the option pointing at a
    // missing row.
    selectListRows(m_view->tableView(), {2});
    MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    m_view->doDelete();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), refused ? 2 : 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Potwierdzenie usunięcia tekstu końcowego"));
    QCOMPARE(shown.first().text, QStringLiteral("Na pewno usunąć tekst końcowy o identyfikatorze 3?"));
    if (refused) {
        QCOMPARE(shown.last().icon, QMessageBox::Critical);
        QVERIFY2(shown.last().details.contains(QStringLiteral("odmowa")), qPrintable(shown.last().details));
    }
    QCOMPARE(listIds(m_view->tableView()).size(), left);
    QCOMPARE(MTestDatabase::count(QStringLiteral("end_text")), left);
    // The view does not rewrite the option on deletion; the stale id is kept, just as in the
    // deleted-text case of defaultWithoutLoadedRowPaintsNothing.
    QCOMPARE(MTestDatabase::storedOption(defaultOption), QStringLiteral("3"));
    // While id 3 remains, the mark stays on row 2; after deletion no row is painted.
    QCOMPARE(listRowDefault(m_view->tableView()), left == 5 ? 2 : -1);
}

void TestEndTextDbView::contextMenuFollowsTheSelection_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("enabled");

    // Only a single selected text enables the entries that act on one text; two rows or none leave
    // only "Nowy" enabled.
    QTest::newRow("one text") << QList<int>{1} << "Nowy|Domyślny|Edytuj|Usuń";
    QTest::newRow("two texts") << QList<int>{0, 1} << "Nowy";
    QTest::newRow("none") << QList<int>{} << "Nowy";
}

void TestEndTextDbView::contextMenuFollowsTheSelection()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, enabled);
    openView();
    selectListRows(m_view->tableView(), rows);

    QCOMPARE(enabledContextMenuEntries(m_view).join(QLatin1Char('|')), enabled);
}

INVOICE_TEST_MAIN(TestEndTextDbView)
#include "tst_endtextdbview.moc"
