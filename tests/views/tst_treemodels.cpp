/*
 * Checks the tree model that turns query rows of newline-separated, tab-split paths into nested
 * items, and the two-column check list model. Every test shares one database connection opened at
 * ":memory:" and its one path table. pathsQuery refills that table and hands back a fresh select,
 * so each data row sees only its own paths. compareTree walks a built model recursively against a
 * Node tree. buildYearTree gives the click, expand and data tests one three-level fixture, deleted
 * with a stack owner at the end of each test.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestMarkup.h"
#include "views/MItemRoles.h"
#include "views/MListFont.h"
#include "views/MSelectListModel.h"
#include "views/MSqlQueryTreeModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>

// One node of an expected tree: text, value, state and children.
struct Node
{
    // Expected display text; compareTree also expects the tooltip, stripped of markup by
    // shownText, to show it unchanged.
    QString text;
    // Expected ItemRole::Value as a string; a path level with no tab carries its own label here,
    // as the łódzkie row shows.
    QString value;
    // Expected ItemRole::State; in the data, top-level rows expect 0 and every level below them
    // expects 3.
    int state;
    // Expected rows under this node, in order; an empty list makes compareTree demand zero rows.
    QList<Node> children;
};
// Lets QList<Node> serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Node)

class TestTreeModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void treeIsBuiltFromPaths_data();
    void treeIsBuiltFromPaths();
    void unexecutedQueryBuildsNothing();
    void addedEntriesStandWhereABuildPutsThem_data();
    void addedEntriesStandWhereABuildPutsThem();
    void clickTogglesAnItemAndItsChildren();
    void clickOnGroupRowChangesNothing();
    void collapseAndExpandAreRecorded();
    void treeDataAndFlags();
    void checkListTogglesInColumnZeroOnly();
    void checkListAnswersOnlyItsRoles();

private:
    static QSqlQuery pathsQuery(const QStringList& paths);
    static void compareTree(const QStandardItemModel& model, const QModelIndex& parent, const QList<Node>& expected);
    static MSqlQueryTreeModel* buildYearTree(QObject* parent);
};

void TestTreeModels::initTestCase()
{
    // The path table created next lives on this one connection for all the tests, and pathsQuery
    // empties it on each call.
    QVERIFY(MTestDatabase::connect(QStringLiteral(":memory:")));
    QSqlQuery query;
    // The inserts never give n, and the select orders by it, so the model sees the rows in the
    // order of the paths list.
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE path (n INTEGER PRIMARY KEY, text TEXT)")));
}

void TestTreeModels::cleanupTestCase()
{
    MTestDatabase::close();
}

// Replaces the whole table content, so rows of one data case never reach another; the constant
// second column is never seen in any expected tree.
QSqlQuery TestTreeModels::pathsQuery(const QStringList& paths)
{
    QSqlQuery query;
    query.exec(QStringLiteral("DELETE FROM path"));
    for (const QString& path : paths) {
        query.prepare(QStringLiteral("INSERT INTO path (text) VALUES (:text)"));
        query.bindValue(QStringLiteral(":text"), path);
        query.exec();
    }
    // A separate query object holds the select, so the returned result is not disturbed by the
    // insert query.
    QSqlQuery select;
    // Each path holds levels split by newlines, each as label, tab, value: "A\t1\nx\t10" becomes
    // group A with value 1 and a child x with value 10.
    select.exec(QStringLiteral("SELECT text, 'ignored' FROM path ORDER BY n"));
    return select;
}

void TestTreeModels::compareTree(const QStandardItemModel& model, const QModelIndex& parent,
                                 const QList<Node>& expected)
{
    // The row count is checked before any child, so an extra or missing row under any node fails
    // here.
    QCOMPARE(model.rowCount(parent), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const Node& node = expected.at(row);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), node.text);
        // The tooltip shows the text as it is, whatever markup it holds.
        QCOMPARE(MTestMarkup::shownText(index.data(Qt::ToolTipRole).toString()), node.text);
        QCOMPARE(index.data(ItemRole::Value).toString(), node.value);
        QCOMPARE(index.data(ItemRole::State).toInt(), node.state);
        // A leaf's empty children list makes the recursion require that the item has no rows.
        compareTree(model, index, node.children);
    }
}

void TestTreeModels::treeIsBuiltFromPaths_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QList<Node>>("tree");

    // Both paths share the level "A\t1", so only one A row is made and x and y stand under it.
    QTest::newRow("one group, two values")
        << QStringList{ "A\t1\nx\t10", "A\t1\ny\t11" }
        << QList<Node>{ { "A", "1", 0, { { "x", "10", 3, {} }, { "y", "11", 3, {} } } } };
    QTest::newRow("label without tab is its own value")
        << QStringList{ "Województwo\t1\nłódzkie" }
        << QList<Node>{ { "Województwo", "1", 0, { { "łódzkie", "łódzkie", 3, {} } } } };
    // The second path repeats Data and 2023, so luty only joins the existing 2023 row.
    QTest::newRow("months share their year")
        << QStringList{ "Data\t5\n2023\t2023\nstyczeń\t01", "Data\t5\n2023\t2023\nluty\t02",
                        "Data\t5\n2024\t2024\nmarzec\t03" }
        << QList<Node>{ { "Data", "5", 0,
                          { { "2023", "2023", 3, { { "styczeń", "01", 3, {} }, { "luty", "02", 3, {} } } },
                            { "2024", "2024", 3, { { "marzec", "03", 3, {} } } } } } };
    QTest::newRow("two groups")
        << QStringList{ "A\t1\nx\t10", "B\t2\nz\t20" }
        << QList<Node>{ { "A", "1", 0, { { "x", "10", 3, {} } } }, { "B", "2", 0, { { "z", "20", 3, {} } } } };
    // Remembered deeper levels are not reset when a higher level changes.
    QTest::newRow("equal year under a new group joins the earlier year")
        << QStringList{ "A\t1\n2023\t2023\nstyczeń\t01", "B\t2\n2023\t2023\nluty\t02" }
        << QList<Node>{ { "A", "1", 0, { { "2023", "2023", 3, { { "styczeń", "01", 3, {} }, { "luty", "02", 3, {} } } } } },
                        { "B", "2", 0, {} } };
    // Unlike the levels above them, equal last levels are not merged: both x rows stay.
    QTest::newRow("equal leaves are each kept")
        << QStringList{ "A\t1\nx\t10", "A\t1\nx\t10" }
        << QList<Node>{ { "A", "1", 0, { { "x", "10", 3, {} }, { "x", "10", 3, {} } } } };
    // Paths with one level give rows without children, with state 0 like groups, and equal ones
    // are kept twice.
    QTest::newRow("single level rows are top-level leaves")
        << QStringList{ "solo\t7", "solo\t7" }
        << QList<Node>{ { "solo", "7", 0, {} }, { "solo", "7", 0, {} } };
    // Markup and angle brackets are kept as raw text in display and value.
    QTest::newRow("markup in a buyer's city")
        << QStringList{ "Miasto\t3\n<b>Łódź</b> & <i>okolice</i>", "Miasto\t3\nŚruby <M6 x 20>" }
        << QList<Node>{ { "Miasto", "3", 0,
                          { { "<b>Łódź</b> & <i>okolice</i>", "<b>Łódź</b> & <i>okolice</i>", 3, {} },
                            { "Śruby <M6 x 20>", "Śruby <M6 x 20>", 3, {} } } } };
    // An executed query with no rows still builds successfully and yields an empty tree.
    QTest::newRow("empty result") << QStringList{} << QList<Node>{};
    // The groups stand in the order of the rows, as the query lists them; below them the
    // rows' order does not decide the tree's: values do, numbers by their size, texts in
    // Polish order after the numbers.
    QTest::newRow("groups in the rows' order, entries in the order of their values")
        << QStringList{ "B\t2\nz\t20", "A\t1\ny\t11", "A\t1\nx\t10" }
        << QList<Node>{ { "B", "2", 0, { { "z", "20", 3, {} } } },
                        { "A", "1", 0, { { "x", "10", 3, {} }, { "y", "11", 3, {} } } } };
    // As text "10" would sort before "9"; read as numbers, 9 comes first.
    QTest::newRow("numbers by their size, not as text")
        << QStringList{ "G\t1\ndziesięć\t10", "G\t1\ndziewięć\t9" }
        << QList<Node>{ { "G", "1", 0, { { "dziewięć", "9", 3, {} }, { "dziesięć", "10", 3, {} } } } };
    // "7" leads as a number; the texts follow without regard to case, with Ś between S and T, so
    // lowercase "bank" is first and "Zakład" is last.
    QTest::newRow("texts in Polish order after numbers")
        << QStringList{ "Bank\t1\nTarnów", "Bank\t1\nŚląsk", "Bank\t1\nZakład", "Bank\t1\nbank", "Bank\t1\n7" }
        << QList<Node>{ { "Bank", "1", 0,
                          { { "7", "7", 3, {} }, { "bank", "bank", 3, {} }, { "Śląsk", "Śląsk", 3, {} },
                            { "Tarnów", "Tarnów", 3, {} }, { "Zakład", "Zakład", 3, {} } } } };
}

void TestTreeModels::treeIsBuiltFromPaths()
{
    QFETCH(QStringList, paths);
    QFETCH(QList<Node>, tree);
    MSqlQueryTreeModel model;
    // With QtTest reporting, any breach of the model contract during setQuery or buildTree fails
    // the test at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(pathsQuery(paths));
    QVERIFY(model.buildTree());
    // compareTree takes a QStandardItemModel, so the tree items are read through that base.
    compareTree(model, QModelIndex(), tree);
}

// buildTree returns false and leaves no rows, both with no query set and with a query whose exec
// failed.
void TestTreeModels::unexecutedQueryBuildsNothing()
{
    MSqlQueryTreeModel model;
    QVERIFY(!model.buildTree());
    QCOMPARE(model.rowCount(), 0);

    QSqlQuery failed;
    QVERIFY(!failed.exec(QStringLiteral("SELECT nothing FROM nowhere")));
    model.setQuery(failed);
    QVERIFY(!model.buildTree());
    QCOMPARE(model.rowCount(), 0);
}

void TestTreeModels::addedEntriesStandWhereABuildPutsThem_data()
{
    QTest::addColumn<QStringList>("built");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QList<Node>>("tree");

    // These leaf nodes are shared by several data rows below.
    const Node invoice{ "Faktura VAT", "0", 3, {} };
    const Node duplicate{ "Faktura VAT (Duplikat)", "5", 3, {} };
    const Node bill{ "Rachunek", "9", 3, {} };
    // The added kind, value 5, lands between the built ones with values 0 and 9.
    QTest::newRow("a kind between two")
        << QStringList{ "Rodzaj\t2\nFaktura VAT\t0", "Rodzaj\t2\nRachunek\t9" }
        << QStringList{ "Rodzaj\t2\nFaktura VAT (Duplikat)\t5" }
        << QList<Node>{ { "Rodzaj", "2", 0, { invoice, duplicate, bill } } };
    // Year 2023 is new and goes before 2024; luty, value 02, goes before the existing marzec,
    // value 03.
    QTest::newRow("a month before another of its year, a year before the others")
        << QStringList{ "Data\t3\n2024\t2024\nmarzec\t03", "Data\t3\n2025\t2025\nstyczeń\t01" }
        << QStringList{ "Data\t3\n2024\t2024\nluty\t02", "Data\t3\n2023\t2023\nmaj\t05" }
        << QList<Node>{ { "Data", "3", 0,
                          { { "2023", "2023", 3, { { "maj", "05", 3, {} } } },
                            { "2024", "2024", 3, { { "luty", "02", 3, {} }, { "marzec", "03", 3, {} } } },
                            { "2025", "2025", 3, { { "styczeń", "01", 3, {} } } } } } };
    QTest::newRow("a new group after the others")
        << QStringList{ "Rodzaj\t2\nRachunek\t9" } << QStringList{ "Sprzedawca\t1\nMorva [id 1]\t1" }
        << QList<Node>{ { "Rodzaj", "2", 0, { bill } }, { "Sprzedawca", "1", 0, { { "Morva [id 1]", "1", 3, {} } } } };
    // addMissing skips a path already in the tree, so no second Faktura VAT leaf appears.
    QTest::newRow("an entry the tree holds adds nothing")
        << QStringList{ "Rodzaj\t2\nFaktura VAT\t0" } << QStringList{ "Rodzaj\t2\nFaktura VAT\t0" }
        << QList<Node>{ { "Rodzaj", "2", 0, { invoice } } };
}

// The entries of a saved document go where the tree read whole would put them.
void TestTreeModels::addedEntriesStandWhereABuildPutsThem()
{
    QFETCH(QStringList, built);
    QFETCH(QStringList, added);
    QFETCH(QList<Node>, tree);
    MSqlQueryTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(pathsQuery(built));
    QVERIFY(model.buildTree());
    // addMissing takes path strings directly, with no query, and the tester checks the inserts it
    // makes.
    model.addMissing(added);
    compareTree(model, QModelIndex(), tree);

    // The tree read whole: every path once, those that share levels one after another.
    QStringList all = built + added;
    std::sort(all.begin(), all.end());
    // Without unique, the last data row would build two Faktura VAT leaves, since a build keeps
    // equal leaves, and would not match the expected tree.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    MSqlQueryTreeModel whole;
    whole.setQuery(pathsQuery(all));
    QVERIFY(whole.buildTree());
    compareTree(whole, QModelIndex(), tree);
}

// Builds Data, then years 2023 (styczeń, luty) and 2024 (marzec); the model is owned by parent.
MSqlQueryTreeModel* TestTreeModels::buildYearTree(QObject* parent)
{
    auto* model = new MSqlQueryTreeModel(parent);
    model->setQuery(pathsQuery({ "Data\t5\n2023\t2023\nstyczeń\t01", "Data\t5\n2023\t2023\nluty\t02",
                                 "Data\t5\n2024\t2024\nmarzec\t03" }));
    model->buildTree();
    return model;
}

void TestTreeModels::clickTogglesAnItemAndItsChildren()
{
    QObject owner;
    MSqlQueryTreeModel* model = buildYearTree(&owner);
    // The tester is attached after the build, so it watches only the click handling.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex group = model->index(0, 0);
    const QModelIndex year = model->index(0, 0, group);
    const QModelIndex january = model->index(0, 0, year);
    const QModelIndex otherYear = model->index(1, 0, group);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    // Clicking 2023 moves it and both of its months from 3 to 4, while 2024 stays at 3.
    model->treeViewItemClicked(year);
    QCOMPARE(year.data(ItemRole::State).toInt(), 4);
    QCOMPARE(january.data(ItemRole::State).toInt(), 4);
    QCOMPARE(model->index(1, 0, year).data(ItemRole::State).toInt(), 4);
    QCOMPARE(otherYear.data(ItemRole::State).toInt(), 3);
    QVERIFY(!changed.isEmpty());
    // The first dataChanged starts at the clicked item itself.
    QCOMPARE(changed.first().at(0).value<QModelIndex>(), year);

    // A month can be switched back on its own ...
    model->treeViewItemClicked(january);
    QCOMPARE(january.data(ItemRole::State).toInt(), 3);
    QCOMPARE(year.data(ItemRole::State).toInt(), 4);
    // ... and the next click on the year gives all its months the year's new state.
    model->treeViewItemClicked(year);
    QCOMPARE(year.data(ItemRole::State).toInt(), 3);
    QCOMPARE(january.data(ItemRole::State).toInt(), 3);
    QCOMPARE(model->index(1, 0, year).data(ItemRole::State).toInt(), 3);

    // Indexes of another model or invalid ones are ignored.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("x")));
    model->treeViewItemClicked(other.index(0, 0));
    model->treeViewItemClicked(QModelIndex());
    QCOMPARE(year.data(ItemRole::State).toInt(), 3);
}

void TestTreeModels::clickOnGroupRowChangesNothing()
{
    QObject owner;
    MSqlQueryTreeModel* model = buildYearTree(&owner);
    const QModelIndex group = model->index(0, 0);
    // A top-level row with state 0 ignores clicks and does not pass them on to its children.
    model->treeViewItemClicked(group);
    QCOMPARE(group.data(ItemRole::State).toInt(), 0);
    QCOMPARE(model->index(0, 0, group).data(ItemRole::State).toInt(), 3);
    QCOMPARE(model->index(1, 0, group).data(ItemRole::State).toInt(), 3);
}

void TestTreeModels::collapseAndExpandAreRecorded()
{
    QObject owner;
    MSqlQueryTreeModel* model = buildYearTree(&owner);
    const QModelIndex year = model->index(0, 0, model->index(0, 0));
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // Expanding sets 2 and collapsing sets 1, each with one dataChanged, which gives the two
    // signals counted below.
    model->treeViewItemExpanded(year);
    QCOMPARE(year.data(ItemRole::State).toInt(), 2);
    model->treeViewItemCollapsed(year);
    QCOMPARE(year.data(ItemRole::State).toInt(), 1);
    QCOMPARE(changed.size(), 2);
    // A collapsed item is no longer a check item: a click leaves it alone.
    model->treeViewItemClicked(year);
    QCOMPARE(year.data(ItemRole::State).toInt(), 1);
}

void TestTreeModels::treeDataAndFlags()
{
    QObject owner;
    MSqlQueryTreeModel* model = buildYearTree(&owner);
    const QModelIndex group = model->index(0, 0);
    const QModelIndex year = model->index(0, 0, group);
    // A state-0 group has no icon; a year has one at 3 and at 4, and none once expanded to 2.
    QVERIFY(!group.data(Qt::DecorationRole).isValid());
    QVERIFY(year.data(Qt::DecorationRole).canConvert<QIcon>());
    model->treeViewItemClicked(year);
    QVERIFY(year.data(Qt::DecorationRole).canConvert<QIcon>());
    model->treeViewItemExpanded(year);
    QVERIFY(!year.data(Qt::DecorationRole).isValid());

    const QFont font = year.data(Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    // The font comes from the role, not from the item: Arial at listFontSize().
    QCOMPARE(font.pointSize(), listFontSize());
    // Tree items can be selected but are neither editable nor checkable.
    QCOMPARE(model->flags(year), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // An invalid index has no flags and no font.
    QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!model->data(QModelIndex(), Qt::FontRole).isValid());
}

void TestTreeModels::checkListTogglesInColumnZeroOnly()
{
    // Each row holds a state and value item in column 0 and a name in column 1.
    MSelectListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QList<QPair<int, QString>> catalogs = { { 0, "[bez katalogu] (3)" }, { 7, "Hurtownie (2)" } };
    for (const auto& catalog : catalogs) {
        auto* mark = new QStandardItem;
        mark->setData(CheckItemState::Checked, ItemRole::State);
        mark->setData(catalog.first, ItemRole::Value);
        model.appendRow({ mark, new QStandardItem(catalog.second) });
    }
    // A row with a state that is neither checked nor unchecked.
    auto* odd = new QStandardItem;
    // A state of 0 is outside the two a click flips between, and a click leaves it at 0.
    odd->setData(0, ItemRole::State);
    model.appendRow({ odd, new QStandardItem(QStringLiteral("inne")) });

    // A click in column 1 leaves row 1 at its starting state of 1; clicks in column 0 flip it
    // between 1 and 2, and row 0 is never touched.
    model.itemClicked(model.index(1, 1));
    QCOMPARE(model.index(1, 0).data(ItemRole::State).toInt(), 1);
    model.itemClicked(model.index(1, 0));
    QCOMPARE(model.index(1, 0).data(ItemRole::State).toInt(), 2);
    QCOMPARE(model.index(0, 0).data(ItemRole::State).toInt(), 1);
    model.itemClicked(model.index(1, 0));
    QCOMPARE(model.index(1, 0).data(ItemRole::State).toInt(), 1);
    model.itemClicked(model.index(2, 0));
    QCOMPARE(model.index(2, 0).data(ItemRole::State).toInt(), 0);
    // An invalid index is ignored, and no click changes the stored value, which stays 7.
    model.itemClicked(QModelIndex());
    QCOMPARE(model.index(1, 0).data(ItemRole::Value).toInt(), 7);
}

void TestTreeModels::checkListAnswersOnlyItsRoles()
{
    MSelectListModel model;
    auto* mark = new QStandardItem(QStringLiteral("m"));
    mark->setData(CheckItemState::Unchecked, ItemRole::State);
    mark->setData(QStringLiteral("klucz"), Qt::UserRole);
    mark->setToolTip(QStringLiteral("dymek"));
    auto* name = new QStandardItem(QStringLiteral("Nazwa"));
    name->setData(CheckItemState::Checked, ItemRole::State);
    model.appendRow({ mark, name });

    // Only column 0 shows an icon; its UserRole data is passed through.
    QVERIFY(model.index(0, 0).data(Qt::DecorationRole).canConvert<QIcon>());
    QVERIFY(!model.index(0, 1).data(Qt::DecorationRole).isValid());
    QCOMPARE(model.index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("klucz"));
    QCOMPARE(model.index(0, 1).data(Qt::DisplayRole).toString(), QStringLiteral("Nazwa"));
    // The tooltip set on the item is not returned, nor is EditRole in column 1.
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
    QVERIFY(!model.index(0, 1).data(Qt::EditRole).isValid());
    QCOMPARE(model.index(0, 1).data(Qt::FontRole).value<QFont>().family(), QStringLiteral("Arial"));

    // Column 0 is enabled but not selectable; column 1 is both.
    QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsEnabled);
    QCOMPARE(model.flags(model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
}

// TestTreeModels is declared in this source file, so its moc output is included right after.
INVOICE_TEST_MAIN(TestTreeModels)
#include "tst_treemodels.moc"
