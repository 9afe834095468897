/*
 * Drives the filter panel (MFilterDbView) through Qt Test, each time inside a TestOwner that plays
 * a record view. The owner's accessible name selects which sections the panel shows, its table
 * supplies the search columns, and its slots count the refreshes and catalog actions the panel
 * asks for. init empties the tables before every test, seeds eight buyers in two catalogs and
 * resets the buyer list's switches in MOptions, so each test starts from the same rows and
 * options. A test then clicks or types into the panel and checks what the panel hands out, what it
 * stores in the options and which firms listedFirms would show. Stored state reaches the trees
 * only through restoreCatalogChecks and restoreFilterTreeState, and clicks in the trees count only
 * from the next refresh on.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "data/program/MOptions.h"
#include "resources/MResources.h"
#include "views/MFilterConditions.h"
#include "views/MFilterDbView.h"
#include "views/MItemRoles.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include <memory>

// A stand-in for a record view: it carries the accessible name of a real one, the slots
// the panel calls and, for buyers, the conditions a buyer list builds from the panel.
class TestOwner : public QWidget
{
    Q_OBJECT

public:
    // Builds a zero-row model whose header carries `titles`, then a table on it, then the panel,
    // in that order, so the owner's table and columns already exist when initWidget runs; the
    // search entries are taken from these titles.
    TestOwner(const QString& name, const QStringList& titles)
    {
        // The panel tells owners apart by this name: an unknown name gets no sections, no search
        // columns, no stored options and no calls to the owner.
        setAccessibleName(name);
        auto* model = new MSqlQueryModel(this);
        // One NULL per title, so two titles give "SELECT NULL,NULL WHERE 0": no rows at all, but
        // as many columns as titles, which lets each header below land on a real column.
        QStringList columns;
        for (int i = 0; i < titles.size(); ++i)
            columns << QStringLiteral("NULL");
        model->setQuery(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" WHERE 0"));
        // Headers are set after setQuery, because the query is what creates the columns they
        // belong to.
        for (int i = 0; i < titles.size(); ++i)
            model->setHeaderData(i, Qt::Horizontal, titles.at(i), Qt::EditRole);
        m_table = new MTableView(this);
        m_table->setModel(model);

        // The panel's parent is the owner, which is what receives refreshFilter and the catalog
        // calls counted below.
        panel = new MFilterDbView(this);
        panel->initWidget();
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(panel);
        layout->addWidget(m_table);
    }

    // The firms the buyer list would show with the panel's present values.
    QStringList listedFirms() const
    {
        // Joins with AND the conditions a buyer list builds: the search on column 0 as b.id or
        // column 1 as b.firm, the catalogs unticked at the last refresh, and the province ids that
        // uncheckedTreeIds takes from group 1 of the tree's keys.
        QStringList conditions;
        const QString search = searchCondition(panel->searchText(), panel->searchColumn(),
                                               {QStringLiteral("b.id"), QStringLiteral("b.firm")},
                                               {ColumnKind::Integer, ColumnKind::Text});
        // An empty search string adds no condition, as when the text is empty or the search is
        // switched off.
        if (!search.isEmpty())
            conditions << search;
        // The catalog conditions refer to the join through the alias bcj; with nothing unticked
        // they must add nothing that needs bcj, since the join is then left out.
        conditions << catalogConditions(panel->catalogUnchecked(), QStringLiteral("bcj"));
        const QString provinces = uncheckedTreeIds(panel->filterTreeUnchecked(), QStringLiteral("1"));
        if (!provinces.isEmpty())
            conditions << QStringLiteral("(b.id_province NOT IN (") + provinces + QStringLiteral("))");

        QString sql = QStringLiteral("SELECT b.firm FROM buyer b");
        // The join is made only when some catalog is unticked; a buyer in two catalogs then yields
        // two rows, which the GROUP BY b.id below folds back into one.
        if (!panel->catalogUnchecked().isEmpty())
            sql += QStringLiteral(" LEFT JOIN buyer_catalog_join bcj ON bcj.id_buyer = b.id");
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" GROUP BY b.id ORDER BY b.id");
        QSqlQuery query;
        // On a failed query the error text comes back as the only entry, so a QCOMPARE against
        // firm names prints the error instead of a bare empty list.
        if (!query.exec(sql))
            return {query.lastError().text()};
        QStringList firms;
        while (query.next())
            firms << query.value(0).toString();
        return firms;
    }

    MFilterDbView* panel = nullptr;
    // Bumped by refreshFilter: how many times the panel asked the owner to requery.
    int refreshCount = 0;
    int contextMenuCount = 0;
    // Names of the catalog slots in the order they were called, e.g. {"add"} after pressing Dodaj
    // once.
    QStringList catalogCalls;

public slots:
    // Declared as slots, so they are callable through the meta-object system; each one only
    // records the call, and tableView hands out the owner's table.
    MTableView* tableView() { return m_table; }
    void refreshFilter() { ++refreshCount; }
    void doCatalogAdd() { catalogCalls << QStringLiteral("add"); }
    void doCatalogEdit() { catalogCalls << QStringLiteral("edit"); }
    void doCatalogDelete() { catalogCalls << QStringLiteral("delete"); }
    void doCatalogCheckAll() { catalogCalls << QStringLiteral("check all"); }
    void doCatalogUncheckAll() { catalogCalls << QStringLiteral("uncheck all"); }

protected:
    // Counts instead of showing a menu. A child that ignores a context menu event lets it
    // propagate to its parent, so a count above zero means the event reached the owner.
    void contextMenuEvent(QContextMenuEvent* /*event*/) override { ++contextMenuCount; }

private:
    MTableView* m_table = nullptr;
};

// Each private slot is a test that QTest runs in declaration order, with init before every one; a
// _data slot supplies the rows of the test with the same name.
class TestFilterPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void sectionsFollowTheOwner_data();
    void sectionsFollowTheOwner();
    void catalogListCountsAndOrder_data();
    void catalogListCountsAndOrder();
    void treeGroupsAndKeys_data();
    void treeGroupsAndKeys();
    void searchEntriesFromTheOwnersColumns_data();
    void searchEntriesFromTheOwnersColumns();
    void uncheckedAndExpandedSurviveRestart();
    void clickedYearStoresItsMonthsAfterIt();
    void storedStateOfVanishedRowsIsIgnored();
    void reloadDropsUnstoredClicksAndShowsNewRows();
    void switchesCountFromTheNextRefresh();
    void columnChangeRefreshesAtOnce();
    void searchFieldColour();
    void catalogActionsFollowTheSelection();
    void rightClickOpensNoMenu();
    void filterAppliedByKeysFromTheList();
    void catalogButtonsPressedByKeys_data();
    void catalogButtonsPressedByKeys();

private:
    static void exec(const QString& sql);
    static int insertCatalog(const QString& name, const QList<int>& buyers);
    static std::unique_ptr<TestOwner> buyerOwner();
    static QTreeView* tree(MFilterDbView* panel, const char* name);
    static QCheckBox* sectionSwitch(MFilterDbView* panel, const QString& text);
    static QModelIndex findItem(QAbstractItemModel* model, const QString& label,
                                const QModelIndex& parent = QModelIndex());
    static void click(QTreeView* view, const QModelIndex& index);
    static QStringList treeDump(QStandardItemModel* model, const QModelIndex& parent = QModelIndex(),
                                const QString& prefix = QString());
    static QStringList catalogRows(MFilterDbView* panel);
    // Presses Down in the focused `view` until the row labelled `label` is current; false
    // when it never is.
    static bool downTo(QAbstractItemView* view, const QString& label);

    // Opens the test database for the whole run; initTestCase stops the run when it is not open.
    MTestDatabase m_db;
    // Ids filled by init; with sqlite_sequence cleared, Dostawcy, inserted first, gets 1 and
    // Ćwiczenia gets 2.
    int m_catalogCwiczenia = 0;
    int m_catalogDostawcy = 0;
};

namespace {

// Suffix of every option key of the buyer list; option() puts a family such as CATALOG_UNCHECKED_
// in front of it.
const QString buyerSuffix = QStringLiteral("BUYER_DB_VIEW");

// Reads the buyer list's value of `family`, e.g. "FILTER_TREE_EXPANDED_" reads
// FILTER_TREE_EXPANDED_BUYER_DB_VIEW.
QString option(const QString& family)
{
    return MOptions::option(family + buyerSuffix);
}

} // namespace

void TestFilterPanel::initTestCase()
{
    initInvoiceResources();
    // A failure here fails initTestCase, and QTest then runs none of the tests; the message
    // carries the database's error text.
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
    // The fixture rewrites its rows before every test; a crash-safe disk is not needed.
    exec(QStringLiteral("PRAGMA synchronous = OFF"));
}

// Runs one statement; on failure the test is marked failed with the statement and its error, but
// QVERIFY2 returns only from this helper, so the caller carries on.
void TestFilterPanel::exec(const QString& sql)
{
    QSqlQuery query;
    QVERIFY2(query.exec(sql), qPrintable(sql + QStringLiteral(": ") + query.lastError().text()));
}

// Adds a catalog named `name`, joins each buyer id in `buyers` to it and returns the new id; an
// empty list gives a catalog with no members, like Dostawcy.
int TestFilterPanel::insertCatalog(const QString& name, const QList<int>& buyers)
{
    const int id = int(MTestDatabase::insert(QStringLiteral("buyer_catalog"), {{QStringLiteral("name"), name}}));
    for (int buyer : buyers)
        exec(QStringLiteral("INSERT INTO buyer_catalog_join (id_buyer, id_catalog) VALUES (%1, %2)").arg(buyer).arg(id));
    return id;
}

// Eight buyers: Alfa, Gamma and Zeta in the catalog "Ćwiczenia", the other five in none;
// an empty catalog "Dostawcy". Provinces: 1 dolnośląskie, 3 lubelskie, 0 none.
void TestFilterPanel::init()
{
    // Every table the panel reads, plus _options, is emptied so no row or setting leaks from the
    // previous test.
    for (const char* table : {"buyer", "buyer_catalog", "buyer_catalog_join", "seller", "product", "product_catalog",
                              "product_catalog_join", "currency_rating", "invoice", "_options"})
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // The document journal of a document list's panel keeps a sequence of its own, in temp.
    exec(QStringLiteral("DELETE FROM main.sqlite_sequence"));

    // Each string fills id, firm and id_province; fixed ids let the tests name buyers by number,
    // e.g. 3 for Gamma.
    const QStringList buyers{QStringLiteral("1, 'Alfa', 1"),    QStringLiteral("2, 'Beta', 1"),
                             QStringLiteral("3, 'Gamma', 3"),   QStringLiteral("4, 'Delta', 3"),
                             QStringLiteral("5, 'Epsilon', 0"), QStringLiteral("6, 'Zeta', 1"),
                             QStringLiteral("7, 'Eta', 3"),     QStringLiteral("8, 'Theta', 1")};
    for (const QString& buyer : buyers)
        exec(QStringLiteral("INSERT INTO buyer (id, firm, id_province, time_create, time_modify) VALUES (") + buyer
             + QStringLiteral(", current_timestamp, current_timestamp)"));
    // Named so that the Polish order (Ć before D) differs from the order of the bytes.
    m_catalogDostawcy = insertCatalog(QStringLiteral("Dostawcy"), {});
    // Inserted after Dostawcy, so Ćwiczenia gets the higher id, yet the catalog list still shows
    // it first.
    m_catalogCwiczenia = insertCatalog(QStringLiteral("Ćwiczenia"), {1, 3, 6});

    // Reads the now empty _options table, so whatever the previous test set in MOptions is
    // replaced before the defaults below are written.
    MOptions::loadOptions();
    // The start-up defaults of the buyer list.
    for (const char* family : {"SEARCH_SWITCH_", "CATALOG_SWITCH_", "FILTER_TREE_SWITCH_", "FILTER_SEARCH_COLUMN_"})
        MOptions::setOption(QLatin1String(family) + buyerSuffix, QStringLiteral("1"));
}

// Creates a buyer-list owner with the buyer list's two columns, shows it and waits until it is
// exposed, so visibility and focus checks work; a window never exposed gives only a warning.
std::unique_ptr<TestOwner> TestFilterPanel::buyerOwner()
{
    auto owner = std::make_unique<TestOwner>(QStringLiteral("MBuyerDbView"),
                                             QStringList{QStringLiteral("Id"), QStringLiteral("Firma / Osoba")});
    owner->show();
    if (!QTest::qWaitForWindowExposed(owner.get()))
        qWarning("owner not exposed");
    return owner;
}

// Finds one of the panel's trees ("catalogList" or "filterTree") by object name; both exist for
// every owner, hidden where unused, since sectionsFollowTheOwner reads them for all owners.
QTreeView* TestFilterPanel::tree(MFilterDbView* panel, const char* name)
{
    return panel->findChild<QTreeView*>(QLatin1String(name));
}

// Finds a section switch by its visible caption (Szukaj, Katalogi or Filtracja), the first match;
// nullptr when no check box has that text.
QCheckBox* TestFilterPanel::sectionSwitch(MFilterDbView* panel, const QString& text)
{
    for (QCheckBox* box : panel->findChildren<QCheckBox*>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// Depth-first: every column of a row is compared before the search enters the children under that
// row's column 0, so the first match in that order wins; an invalid index means no match. Labels
// are compared whole.
QModelIndex TestFilterPanel::findItem(QAbstractItemModel* model, const QString& label, const QModelIndex& parent)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (index.data().toString() == label)
                return index;
        }
        const QModelIndex found = findItem(model, label, model->index(row, 0, parent));
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

void TestFilterPanel::click(QTreeView* view, const QModelIndex& index)
{
    // Scrolls first, because visualRect of a row outside the viewport gives a point the click
    // would miss.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

// Every item of the tree as "key|label|state", each before its children.
QStringList TestFilterPanel::treeDump(QStandardItemModel* model, const QModelIndex& parent, const QString& prefix)
{
    QStringList lines;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // A child's key is its parent's key, a comma and its own value, e.g. group 3, year 2023
        // and month 01 give "3", "3,2023" and "3,2023,01".
        const QString key = (prefix.isEmpty() ? QString() : prefix + QLatin1Char(','))
            + index.data(ItemRole::Value).toString();
        lines << key + QLatin1Char('|') + index.data().toString() + QLatin1Char('|')
                + index.data(ItemRole::State).toString();
        lines << treeDump(model, index, key);
    }
    return lines;
}

// Each catalog row as "label|id|state".
QStringList TestFilterPanel::catalogRows(MFilterDbView* panel)
{
    // Label from column 1, id and check state from column 0, e.g. "Ćwiczenia (3)|2|1"; a tree
    // without a model gives an empty list.
    QStringList rows;
    QAbstractItemModel* model = tree(panel, "catalogList")->model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        rows << model->index(row, 1).data().toString() + QLatin1Char('|')
                + model->index(row, 0).data(ItemRole::Value).toString() + QLatin1Char('|')
                + model->index(row, 0).data(ItemRole::State).toString();
    return rows;
}

void TestFilterPanel::sectionsFollowTheOwner_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("catalogs");
    QTest::addColumn<bool>("filterTree");
    QTest::addColumn<bool>("asksOwner");
    QTest::addColumn<int>("searchEntries");

    QTest::newRow("buyers") << QStringLiteral("MBuyerDbView") << true << true << true << 2;
    QTest::newRow("products") << QStringLiteral("MProductDbView") << true << true << true << 2;
    QTest::newRow("sellers") << QStringLiteral("MSellerDbView") << false << true << true << 2;
    QTest::newRow("currency ratings") << QStringLiteral("MCurrencyRatingDbView") << false << true << true << 2;
    // Five entries: the owner's Id and Nazwa, an empty separator and the two entries the purchase
    // list adds after the owner's columns.
    QTest::newRow("purchase documents") << QStringLiteral("MInvoiceDbView_Buy") << false << true << true << 5;
    QTest::newRow("closing texts") << QStringLiteral("MEndTextDbView") << false << false << true << 2;
    QTest::newRow("unknown owner") << QStringLiteral("MSomethingElse") << false << false << false << 0;
}

void TestFilterPanel::sectionsFollowTheOwner()
{
    QFETCH(QString, owner);
    QFETCH(bool, catalogs);
    QFETCH(bool, filterTree);
    QFETCH(bool, asksOwner);
    QFETCH(int, searchEntries);

    TestOwner view(owner, {QStringLiteral("Id"), QStringLiteral("Nazwa")});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    MFilterDbView* panel = view.panel;

    QVERIFY(panel->findChild<QLineEdit*>(QStringLiteral("searchField"))->isVisible());
    QVERIFY(panel->findChild<QComboBox*>(QStringLiteral("columnList"))->isVisible());
    QVERIFY(panel->findChild<QPushButton*>(QStringLiteral("refreshButton"))->isVisible());
    QVERIFY(sectionSwitch(panel, QStringLiteral("Szukaj"))->isVisible());
    QCOMPARE(sectionSwitch(panel, QStringLiteral("Katalogi"))->isVisible(), catalogs);
    QCOMPARE(tree(panel, "catalogList")->isVisible(), catalogs);
    QCOMPARE(panel->findChild<QToolBar*>()->isVisible(), catalogs);
    QCOMPARE(sectionSwitch(panel, QStringLiteral("Filtracja"))->isVisible(), filterTree);
    QCOMPARE(tree(panel, "filterTree")->isVisible(), filterTree);

    // The panel lays its parts out on a grid: catalogs take the even rows 6 to 10, the filter tree
    // the even rows 12 and 14, and the odd rows between stay empty in every case.
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    QVERIFY(grid);
    for (int row = 6; row <= 15; ++row) {
        const bool used = (catalogs && row <= 10 && row % 2 == 0) || (filterTree && row >= 12 && row % 2 == 0);
        QCOMPARE(grid->itemAtPosition(row, 0) != nullptr, used);
    }
    // With neither section shown, row 17 takes a stretch of 100 and absorbs the spare height;
    // otherwise it has none.
    QCOMPARE(grid->rowStretch(17), catalogs || filterTree ? 0 : 100);

    // An unknown owner gets no columns, no options and no calls.
    QCOMPARE(panel->findChild<QComboBox*>(QStringLiteral("columnList"))->count(), searchEntries);
    // A refresh both calls the owner and stores one FILTER_SEARCH_TEXT_ option for a known owner;
    // for an unknown one neither happens.
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(view.refreshCount, asksOwner ? 1 : 0);
    QSqlQuery stored(QStringLiteral("SELECT COUNT(*) FROM _options WHERE id LIKE 'FILTER_SEARCH_TEXT_%'"));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toInt(), asksOwner ? 1 : 0);
}

void TestFilterPanel::catalogListCountsAndOrder_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QStringList>("expected");

    // Five buyers belong to no catalog (Beta, Delta, Epsilon, Eta, Theta), so "[bez katalogu] (5)"
    // with id 0 comes first, then the catalogs in Polish order; state 1 on every row, as nothing
    // is stored unticked.
    QTest::newRow("buyers") << QStringLiteral("MBuyerDbView")
                            << QStringList{QStringLiteral("[bez katalogu] (5)|0|1"), QStringLiteral("Ćwiczenia (3)|2|1"),
                                           QStringLiteral("Dostawcy (0)|1|1")};
    // p3 is in no catalog, p1 in both and p2 only in Zakupy, so the counts are 1, 1 and 2: a
    // product in two catalogs counts in each.
    QTest::newRow("products") << QStringLiteral("MProductDbView")
                              << QStringList{QStringLiteral("[bez katalogu] (1)|0|1"), QStringLiteral("Łódź (1)|1|1"),
                                             QStringLiteral("Zakupy (2)|2|1")};
}

void TestFilterPanel::catalogListCountsAndOrder()
{
    QFETCH(QString, owner);
    QFETCH(QStringList, expected);

    // Three products and two product catalogs are added for both data rows; the buyer rows come
    // from init.
    for (int id = 1; id <= 3; ++id)
        exec(QStringLiteral("INSERT INTO product (id, name, time_create, time_modify) VALUES (%1, 'p%1', "
                            "current_timestamp, current_timestamp)").arg(id));
    exec(QStringLiteral("INSERT INTO product_catalog (id, name) VALUES (1, 'Łódź'), (2, 'Zakupy')"));
    exec(QStringLiteral("INSERT INTO product_catalog_join (id_product, id_catalog) VALUES (1, 1), (1, 2), (2, 2)"));

    // The owner is never shown: catalogRows reads the model, not the screen.
    TestOwner view(owner, {QStringLiteral("Id")});
    QCOMPARE(catalogRows(view.panel), expected);
}

void TestFilterPanel::treeGroupsAndKeys_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QStringList>("expected");

    // A group row with state 0, then one entry per province present among the buyers, keyed by
    // province id; province 0 gets the label [brak].
    QTest::newRow("buyers") << QStringLiteral("MBuyerDbView")
                            << QStringList{QStringLiteral("1|Województwo|0"), QStringLiteral("1,0|[brak]|3"),
                                           QStringLiteral("1,1|dolnośląskie|3"), QStringLiteral("1,3|lubelskie|3")};
    // Only province 7 occurs, from the one seller the test inserts.
    QTest::newRow("sellers") << QStringLiteral("MSellerDbView")
                             << QStringList{QStringLiteral("1|Województwo|0"), QStringLiteral("1,7|mazowieckie|3")};
    // Price basis comes from count_from_netto (0 brutto, 1 netto); each value shows once, though
    // two products share it.
    QTest::newRow("products") << QStringLiteral("MProductDbView")
                              << QStringList{QStringLiteral("1|Podstawa cenowa|0"), QStringLiteral("1,0|brutto|3"),
                                             QStringLiteral("1,1|netto|3"), QStringLiteral("2|VAT|0"),
                                             QStringLiteral("2,9|8%|3"), QStringLiteral("2,24|23%|3")};
    // An empty bank name gives the key "1," and the label [brak]; dates split into year and
    // two-digit month, so 2023-02-10 becomes 3,2023,02 labelled luty.
    QTest::newRow("currency ratings")
        << QStringLiteral("MCurrencyRatingDbView")
        << QStringList{QStringLiteral("1|Bank|0"),          QStringLiteral("1,|[brak]|3"),
                       QStringLiteral("1,NBP|NBP|3"),       QStringLiteral("2|Waluta|0"),
                       QStringLiteral("2,1|EUR|3"),         QStringLiteral("3|Data notowania|0"),
                       QStringLiteral("3,2023|2023|3"),     QStringLiteral("3,2023,01|styczeń|3"),
                       QStringLiteral("3,2023,02|luty|3")};
    // Seller 2 has no seller row and is shown as [usunięty] with its id; group 4 stands before
    // group 3, following the query's order rather than the keys.
    QTest::newRow("sales documents")
        << QStringLiteral("MInvoiceDbView_Sell")
        << QStringList{QStringLiteral("1|Sprzedawca bazowy|0"),
                       QStringLiteral("1,1|Sprzedawca A [id 1]|3"),
                       QStringLiteral("1,2|[usunięty] [id 2]|3"),
                       QStringLiteral("2|Rodzaj dokumentu|0"),
                       QStringLiteral("2,0|Faktura VAT|3"),
                       QStringLiteral("2,5|Faktura VAT (Duplikat)|3"),
                       QStringLiteral("2,9|Rachunek|3"),
                       QStringLiteral("4|Kontrola płatności|0"),
                       QStringLiteral("4,1|zapłacone|3"),
                       QStringLiteral("4,2|nie dotyczy|3"),
                       QStringLiteral("4,3|przeterminowane|3"),
                       QStringLiteral("4,4|anulowane|3"),
                       QStringLiteral("3|Data wystawienia dokumentu|0"),
                       QStringLiteral("3,2023|2023|3"),
                       QStringLiteral("3,2023,01|styczeń|3"),
                       QStringLiteral("3,2023,02|luty|3"),
                       QStringLiteral("3,2024|2024|3"),
                       QStringLiteral("3,2024,03|marzec|3")};
    // Only invoice 5 belongs to purchases: kind 11, seller 1 and the unpaid state, its payment due
    // in 2999.
    QTest::newRow("purchase documents") << QStringLiteral("MInvoiceDbView_Buy")
                                        << QStringList{QStringLiteral("1|Kontrahent bazowy|0"),
                                                       QStringLiteral("1,1|Sprzedawca A [id 1]|3"),
                                                       QStringLiteral("2|Rodzaj dokumentu|0"),
                                                       QStringLiteral("2,11|Faktura VAT RR|3"),
                                                       QStringLiteral("4|Kontrola płatności|0"),
                                                       QStringLiteral("4,0|niezapłacone|3"),
                                                       QStringLiteral("3|Data wystawienia dokumentu|0"),
                                                       QStringLiteral("3,2023|2023|3"),
                                                       QStringLiteral("3,2023,05|maj|3")};
    // The closing texts' list has no filter tree, so no entries are expected.
    QTest::newRow("closing texts") << QStringLiteral("MEndTextDbView") << QStringList();
}

void TestFilterPanel::treeGroupsAndKeys()
{
    QFETCH(QString, owner);
    QFETCH(QStringList, expected);

    // Seller 1 sits in province 7; invoice 3 refers to seller 2, which is never inserted.
    exec(QStringLiteral("INSERT INTO seller (id, firm, id_province, time_create, time_modify) VALUES "
                        "(1, 'Sprzedawca A', 7, current_timestamp, current_timestamp)"));
    exec(QStringLiteral("INSERT INTO product (name, count_from_netto, vat_text, time_create, time_modify) VALUES "
                        "('a', 1, '23%', 0, 0), ('b', 0, '8%', 0, 0), ('c', 1, '23%', 0, 0)"));
    exec(QStringLiteral("INSERT INTO currency_rating (bank_name, id_currency_from, rating_date, time_create, "
                        "time_modify) VALUES ('NBP', 1, '2023-01-15', 0, 0), ('', 1, '2023-02-10', 0, 0)"));
    // Sales: an overdue invoice, its duplicate, a paid bill of a deleted seller, a cancelled
    // invoice; purchases: an RR invoice not yet due. Each list offers only its own payment
    // states: the cancelled sales invoice gives no "anulowane" to the purchases.
    const QString columns = QStringLiteral("INSERT INTO invoice (id, id_parent_invoice, id_seller_base, invoice_kind, "
                                           "is_payed, is_cancelled, date_put, date_pay, date_sell, time_create, "
                                           "time_modify) VALUES ");
    // date_pay 2000-01-01 lies in the past for the unpaid invoices; invoice 5 is due 2999-01-01,
    // in the future.
    exec(columns + QStringLiteral("(1, 0, 1, 0, 0, 0, '2023-01-10', '2000-01-01', '', 0, 0)"));
    exec(columns + QStringLiteral("(2, 1, 0, 5, 0, 0, '2023-02-05', '2000-01-01', '', 0, 0)"));
    exec(columns + QStringLiteral("(3, 0, 2, 9, 1, 0, '2024-03-01', '2000-01-01', '', 0, 0)"));
    exec(columns + QStringLiteral("(4, 0, 1, 0, 0, 1, '2023-01-20', '2000-01-01', '', 0, 0)"));
    exec(columns + QStringLiteral("(5, 0, 1, 11, 0, 0, '2023-05-20', '2999-01-01', '', 0, 0)"));

    TestOwner view(owner, {QStringLiteral("Id")});
    // qobject_cast gives nullptr for any other kind of model, which the compare below treats as an
    // empty dump.
    auto* model = qobject_cast<QStandardItemModel*>(tree(view.panel, "filterTree")->model());
    // Groups stand in the query's order, the entries of each in the order of their numbers
    // (text values in Polish order), whatever order the database gives them in.
    QCOMPARE(model ? treeDump(model) : QStringList(), expected);
}

void TestFilterPanel::searchEntriesFromTheOwnersColumns_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("storedColumn");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("searchColumn");

    // Entries read "text:data". The owner's titles are Id, Numer, _id_kind_ and Nabywca; the
    // column titled _id_kind_ gets no entry, and Nabywca keeps its column number 3.
    const QStringList titled{QStringLiteral("Id:0"), QStringLiteral("Numer:1"), QStringLiteral("Nabywca:3")};
    // After the owner's columns come an empty separator entry (":") and two entries with data 4
    // and 5; stored column 4 picks the tax number entry.
    QTest::newRow("sales list, stored column of the tax numbers")
        << QStringLiteral("MInvoiceDbView_Sell") << QStringLiteral("4")
        << titled + QStringList{QStringLiteral(":"), QStringLiteral("NIP lub PESEL kontrahenta:4"),
                                QStringLiteral("Nazwa produktu:5")}
        << QStringLiteral("NIP lub PESEL kontrahenta") << 4;
    QTest::newRow("purchase list")
        << QStringLiteral("MInvoiceDbView_Buy") << QStringLiteral("5")
        << titled + QStringList{QStringLiteral(":"), QStringLiteral("NIP sprzedawcy:4"), QStringLiteral("Nazwa produktu:5")}
        << QStringLiteral("Nazwa produktu") << 5;
    // Searching no column, as the list's first query did with the same stored column.
    QTest::newRow("stored column of a hidden working column")
        << QStringLiteral("MSellerDbView") << QStringLiteral("2") << titled << QString() << -1;
    // A stored value that is no number falls back to the first entry, Id with column 0.
    QTest::newRow("stored column that is no number")
        << QStringLiteral("MSellerDbView") << QStringLiteral("abc") << titled << QStringLiteral("Id") << 0;
    // A stored number equal to an entry's data selects that entry, here 3 for Nabywca.
    QTest::newRow("stored titled column") << QStringLiteral("MSellerDbView") << QStringLiteral("3") << titled
                                          << QStringLiteral("Nabywca") << 3;
}

void TestFilterPanel::searchEntriesFromTheOwnersColumns()
{
    QFETCH(QString, owner);
    QFETCH(QString, storedColumn);
    QFETCH(QStringList, entries);
    QFETCH(QString, chosen);
    QFETCH(int, searchColumn);

    // Each owner reads its stored column under its own suffix, so the option is written under the
    // suffix of the owner about to be built.
    const QString suffix = owner == QLatin1String("MSellerDbView")
        ? QStringLiteral("SELLER_DB_VIEW")
        : owner == QLatin1String("MInvoiceDbView_Sell") ? QStringLiteral("INVOICE_SELL_DB_VIEW")
                                                         : QStringLiteral("INVOICE_BUY_DB_VIEW");
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_COLUMN_") + suffix, storedColumn);

    TestOwner view(owner, {QStringLiteral("Id"), QStringLiteral("Numer"), QStringLiteral("_id_kind_"),
                           QStringLiteral("Nabywca")});
    auto* list = view.panel->findChild<QComboBox*>(QStringLiteral("columnList"));
    QStringList actual;
    for (int i = 0; i < list->count(); ++i)
        actual << list->itemText(i) + QLatin1Char(':') + list->itemData(i).toString();
    QCOMPARE(actual, entries);
    QCOMPARE(list->currentText(), chosen);
    QCOMPARE(view.panel->searchColumn(), searchColumn);
    // Selecting the stored column while the panel is built asks the owner for nothing, unlike a
    // later change of column.
    QCOMPARE(view.refreshCount, 0);
}

void TestFilterPanel::uncheckedAndExpandedSurviveRestart()
{
    // Filled inside the block and compared after the first owner is gone, when a second one
    // rebuilds from the options.
    QStringList listedBefore;
    {
        // The block destroys this owner before the restart below.
        auto view = buyerOwner();
        MFilterDbView* panel = view->panel;
        QTreeView* filterTree = tree(panel, "filterTree");
        QTreeView* catalogList = tree(panel, "catalogList");
        QVERIFY(filterTree->isEnabled() && catalogList->isEnabled());

        // Expanded by code, not by a click; the next refresh still stores it as expanded.
        filterTree->expand(findItem(filterTree->model(), QStringLiteral("Województwo")));
        click(filterTree, findItem(filterTree->model(), QStringLiteral("lubelskie")));
        const QModelIndex cwiczenia = findItem(catalogList->model(), QStringLiteral("Ćwiczenia (3)"));
        // The catalog list's labels sit in column 1; the check mark is toggled on column 0 of the
        // same row.
        click(catalogList, cwiczenia.sibling(cwiczenia.row(), 0));

        // Clicks count only from the refresh on.
        QCOMPARE(panel->filterTreeUnchecked(), QString());
        QCOMPARE(panel->catalogUnchecked(), QString());
        QCOMPARE(view->refreshCount, 0);

        // The refresh stores keys as group,value: 1,3 for lubelskie in group 1, the unticked
        // catalog by its id and the expanded group by its key 1.
        QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QCOMPARE(view->refreshCount, 1);
        QCOMPARE(option(QStringLiteral("FILTER_TREE_UNCHECKED_")), QStringLiteral("1,3"));
        QCOMPARE(option(QStringLiteral("FILTER_TREE_EXPANDED_")), QStringLiteral("1"));
        QCOMPARE(option(QStringLiteral("CATALOG_UNCHECKED_")), QString::number(m_catalogCwiczenia));
        QCOMPARE(panel->filterTreeUnchecked(), QStringLiteral("1,3"));
        QCOMPARE(panel->catalogUnchecked(), QString::number(m_catalogCwiczenia));

        // Lubelskie (Gamma, Delta, Eta) and the members of Ćwiczenia only (Alfa, Gamma, Zeta) are hidden.
        listedBefore = view->listedFirms();
        QCOMPARE(listedBefore, (QStringList{QStringLiteral("Beta"), QStringLiteral("Epsilon"), QStringLiteral("Theta")}));
    }

    // A new start reads the options from the database.
    MOptions::loadOptions();
    auto view = buyerOwner();
    MFilterDbView* panel = view->panel;
    QTreeView* filterTree = tree(panel, "filterTree");
    // Before the restore calls the new panel hands out nothing, so all eight buyers show.
    QCOMPARE(panel->filterTreeUnchecked(), QString());
    QCOMPARE(view->listedFirms().size(), 8);

    // Restoring marks lubelskie (state 4) and Ćwiczenia (state 2) and expands Województwo, without
    // calling the owner.
    panel->restoreCatalogChecks();
    panel->restoreFilterTreeState();
    QCOMPARE(view->refreshCount, 0);
    QCOMPARE(treeDump(qobject_cast<QStandardItemModel*>(filterTree->model())),
             (QStringList{QStringLiteral("1|Województwo|0"), QStringLiteral("1,0|[brak]|3"),
                          QStringLiteral("1,1|dolnośląskie|3"), QStringLiteral("1,3|lubelskie|4")}));
    QVERIFY(filterTree->isExpanded(findItem(filterTree->model(), QStringLiteral("Województwo"))));
    QCOMPARE(catalogRows(panel),
             (QStringList{QStringLiteral("[bez katalogu] (5)|0|1"),
                          QStringLiteral("Ćwiczenia (3)|%1|2").arg(m_catalogCwiczenia),
                          QStringLiteral("Dostawcy (0)|%1|1").arg(m_catalogDostawcy)}));
    QCOMPARE(view->listedFirms(), listedBefore);

    // A reload applies the same state again.
    panel->reloadView();
    QCOMPARE(view->listedFirms(), listedBefore);
    QVERIFY(filterTree->isExpanded(findItem(filterTree->model(), QStringLiteral("Województwo"))));
}

void TestFilterPanel::clickedYearStoresItsMonthsAfterIt()
{
    exec(QStringLiteral("INSERT INTO currency_rating (bank_name, id_currency_from, rating_date, time_create, "
                        "time_modify) VALUES ('NBP', 1, '2023-01-15', 0, 0), ('NBP', 1, '2023-02-10', 0, 0), "
                        "('NBP', 1, '2024-03-01', 0, 0)"));
    // The currency list's tree switch is set here, since init sets only the buyer list's switches.
    MOptions::setOption(QStringLiteral("FILTER_TREE_SWITCH_CURRENCY_RATING_DB_VIEW"), QStringLiteral("1"));
    TestOwner view(QStringLiteral("MCurrencyRatingDbView"), {QStringLiteral("Id")});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTreeView* filterTree = tree(view.panel, "filterTree");

    const QModelIndex dates = findItem(filterTree->model(), QStringLiteral("Data notowania"));
    filterTree->expand(dates);
    // Searching under `dates` finds the year row of that group only.
    click(filterTree, findItem(filterTree->model(), QStringLiteral("2023"), dates));
    QTest::mouseClick(view.panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);

    // Unticking the year stores its key and then the key of each month under it, joined by ';';
    // 2024 and its month stay ticked and are not stored.
    QCOMPARE(MOptions::option(QStringLiteral("FILTER_TREE_UNCHECKED_CURRENCY_RATING_DB_VIEW")),
             QStringLiteral("3,2023;3,2023,01;3,2023,02"));
    QCOMPARE(MOptions::option(QStringLiteral("FILTER_TREE_EXPANDED_CURRENCY_RATING_DB_VIEW")), QStringLiteral("3"));
    QCOMPARE(view.panel->filterTreeUnchecked(), QStringLiteral("3,2023;3,2023,01;3,2023,02"));

    // With the switch off nothing is handed to the owner, but the stored keys stay.
    sectionSwitch(view.panel, QStringLiteral("Filtracja"))->click();
    // The switch writes its option at once, without waiting for a refresh.
    QCOMPARE(MOptions::option(QStringLiteral("FILTER_TREE_SWITCH_CURRENCY_RATING_DB_VIEW")), QStringLiteral("0"));
    QVERIFY(!filterTree->isEnabled());
    QTest::mouseClick(view.panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(view.panel->filterTreeUnchecked(), QString());
    QCOMPARE(MOptions::option(QStringLiteral("FILTER_TREE_UNCHECKED_CURRENCY_RATING_DB_VIEW")),
             QStringLiteral("3,2023;3,2023,01;3,2023,02"));
}

void TestFilterPanel::storedStateOfVanishedRowsIsIgnored()
{
    // Of these keys only 1,3 names an entry: 1,99 is no province, 9,1 no group, 1 is the group row
    // itself, and the empty and garbage pieces match nothing.
    MOptions::setOption(QStringLiteral("FILTER_TREE_UNCHECKED_") + buyerSuffix,
                        QStringLiteral("1,99;1,3;9,1;;1;garbage,,"));
    // Group 1 is the only key that exists, so only Województwo is expanded.
    MOptions::setOption(QStringLiteral("FILTER_TREE_EXPANDED_") + buyerSuffix, QStringLiteral("5;1;1,99"));
    // 999 is no catalog and abc no id; only 0, the row of buyers in no catalog, ends unticked.
    MOptions::setOption(QStringLiteral("CATALOG_UNCHECKED_") + buyerSuffix, QStringLiteral("999;0;abc;"));

    auto view = buyerOwner();
    MFilterDbView* panel = view->panel;
    panel->restoreCatalogChecks();
    panel->restoreFilterTreeState();
    QTreeView* filterTree = tree(panel, "filterTree");
    QCOMPARE(treeDump(qobject_cast<QStandardItemModel*>(filterTree->model())),
             (QStringList{QStringLiteral("1|Województwo|0"), QStringLiteral("1,0|[brak]|3"),
                          QStringLiteral("1,1|dolnośląskie|3"), QStringLiteral("1,3|lubelskie|4")}));
    QVERIFY(filterTree->isExpanded(findItem(filterTree->model(), QStringLiteral("Województwo"))));
    // Unticking 0 hides the five buyers in no catalog and 1,3 hides lubelskie, which leaves Alfa
    // and Zeta below.
    QCOMPARE(catalogRows(panel).value(0), QStringLiteral("[bez katalogu] (5)|0|2"));

    // The owner's conditions skip what is no id; the rows still shown are the expected ones.
    QCOMPARE(view->listedFirms(), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Zeta")}));

    // The next refresh stores only what the list and the tree hold.
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    // The refresh rewrites each option from the rows themselves, dropping every key that matched
    // none.
    QCOMPARE(option(QStringLiteral("FILTER_TREE_UNCHECKED_")), QStringLiteral("1,3"));
    QCOMPARE(option(QStringLiteral("FILTER_TREE_EXPANDED_")), QStringLiteral("1"));
    QCOMPARE(option(QStringLiteral("CATALOG_UNCHECKED_")), QStringLiteral("0"));
}

void TestFilterPanel::reloadDropsUnstoredClicksAndShowsNewRows()
{
    MOptions::setOption(QStringLiteral("CATALOG_UNCHECKED_") + buyerSuffix, QString::number(m_catalogCwiczenia));
    auto view = buyerOwner();
    MFilterDbView* panel = view->panel;
    panel->restoreCatalogChecks();
    QTreeView* catalogList = tree(panel, "catalogList");
    const QModelIndex dostawcy = findItem(catalogList->model(), QStringLiteral("Dostawcy (0)"));
    // The click unticks Dostawcy (state 2) without storing it.
    click(catalogList, dostawcy.sibling(dostawcy.row(), 0));
    QCOMPARE(catalogList->model()->index(dostawcy.row(), 0).data(ItemRole::State).toInt(), 2);

    // Nowy takes Beta and Theta, and Iota joins in province 12 and in no catalog, so [bez
    // katalogu] goes from 5 to 5 - 2 + 1 = 4.
    const int nowy = insertCatalog(QStringLiteral("Nowy"), {2, 8});
    exec(QStringLiteral("INSERT INTO buyer (id, firm, id_province, time_create, time_modify) VALUES "
                        "(9, 'Iota', 12, 0, 0)"));
    // The reload rebuilds both trees from the database and the stored options: the unstored click
    // on Dostawcy is lost, Ćwiczenia stays unticked.
    panel->reloadView();

    QCOMPARE(catalogRows(panel),
             (QStringList{QStringLiteral("[bez katalogu] (4)|0|1"),
                          QStringLiteral("Ćwiczenia (3)|%1|2").arg(m_catalogCwiczenia),
                          QStringLiteral("Dostawcy (0)|%1|1").arg(m_catalogDostawcy),
                          QStringLiteral("Nowy (2)|%1|1").arg(nowy)}));
    // findItem compares whole labels, so province 12's new entry is not confused with
    // dolnośląskie.
    QVERIFY(findItem(tree(panel, "filterTree")->model(), QStringLiteral("śląskie")).isValid());
    QCOMPARE(view->refreshCount, 0);

    // The new model answers clicks like the first one.
    const QModelIndex nowyRow = findItem(catalogList->model(), QStringLiteral("Nowy (2)"));
    click(catalogList, nowyRow.sibling(nowyRow.row(), 0));
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    // The stored ids join with ';', in the order the rows stand in the list.
    QCOMPARE(option(QStringLiteral("CATALOG_UNCHECKED_")), QStringLiteral("%1;%2").arg(m_catalogCwiczenia).arg(nowy));
}

void TestFilterPanel::switchesCountFromTheNextRefresh()
{
    MOptions::setOption(QStringLiteral("CATALOG_UNCHECKED_") + buyerSuffix, QStringLiteral("0"));
    auto view = buyerOwner();
    MFilterDbView* panel = view->panel;
    panel->restoreCatalogChecks();
    // The restore makes the stored 0 count at once, without a refresh.
    QCOMPARE(panel->catalogUnchecked(), QStringLiteral("0"));

    QCheckBox* catalogSwitch = sectionSwitch(panel, QStringLiteral("Katalogi"));
    // Switching off disables the list and toolbar and stores the switch, but catalogUnchecked
    // keeps its value until the next refresh.
    catalogSwitch->click();
    QCOMPARE(option(QStringLiteral("CATALOG_SWITCH_")), QStringLiteral("0"));
    QVERIFY(!tree(panel, "catalogList")->isEnabled());
    QVERIFY(!panel->findChild<QToolBar*>()->isEnabled());
    QCOMPARE(view->refreshCount, 0);
    QCOMPARE(panel->catalogUnchecked(), QStringLiteral("0"));

    QCheckBox* searchSwitch = sectionSwitch(panel, QStringLiteral("Szukaj"));
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("searchField"));
    // setText alone already changes what searchText hands out.
    field->setText(QStringLiteral("Alf"));
    QCOMPARE(panel->searchText(), QStringLiteral("Alf"));
    searchSwitch->click();
    QCOMPARE(option(QStringLiteral("SEARCH_SWITCH_")), QStringLiteral("0"));
    QVERIFY(!field->isEnabled());
    QVERIFY(!panel->findChild<QComboBox*>(QStringLiteral("columnList"))->isEnabled());
    QVERIFY(!panel->findChild<QPushButton*>(QStringLiteral("searchButton"))->isEnabled());
    // Unlike the catalogs, the search text is withheld at once when its switch goes off.
    QCOMPARE(panel->searchText(), QString());
    QCOMPARE(view->refreshCount, 0);

    // The refresh hands out no catalogs, yet CATALOG_UNCHECKED_ stays stored for later.
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(view->refreshCount, 1);
    QCOMPARE(panel->catalogUnchecked(), QString());
    QCOMPARE(option(QStringLiteral("CATALOG_UNCHECKED_")), QStringLiteral("0"));
    QCOMPARE(view->listedFirms().size(), 8);

    // Switched on again, the stored catalogs and the search count at the next refresh.
    catalogSwitch->click();
    searchSwitch->click();
    // Return in the field refreshes with both back on: the unticked 0 keeps Alfa, Gamma and Zeta,
    // and "Alf" in the firm column keeps Alfa.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(view->refreshCount, 2);
    QCOMPARE(view->listedFirms(), QStringList{QStringLiteral("Alfa")});
}

void TestFilterPanel::columnChangeRefreshesAtOnce()
{
    auto view = buyerOwner();
    MFilterDbView* panel = view->panel;
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("searchField"));
    auto* list = panel->findChild<QComboBox*>(QStringLiteral("columnList"));
    // init stored column 1, so the firm column starts chosen.
    QCOMPARE(list->currentText(), QStringLiteral("Firma / Osoba"));
    field->setText(QStringLiteral("3"));

    // Choosing another column refreshes at once and stores both column and text; text 3 in the Id
    // column matches buyer 3, Gamma.
    list->setCurrentIndex(0);
    QCOMPARE(view->refreshCount, 1);
    QCOMPARE(panel->searchColumn(), 0);
    QCOMPARE(option(QStringLiteral("FILTER_SEARCH_COLUMN_")), QStringLiteral("0"));
    QCOMPARE(option(QStringLiteral("FILTER_SEARCH_TEXT_")), QStringLiteral("3"));
    QCOMPARE(view->listedFirms(), QStringList{QStringLiteral("Gamma")});

    // A reload restores the panel from the options without asking the owner.
    field->setText(QStringLiteral("typed, not stored"));
    panel->reloadView();
    QCOMPARE(field->text(), QStringLiteral("3"));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(view->refreshCount, 1);
    // A column change after the reload still calls the owner at once.
    list->setCurrentIndex(1);
    QCOMPARE(view->refreshCount, 2);
}

void TestFilterPanel::searchFieldColour()
{
    // The two backgrounds the field takes in this test: this yellow and white.
    const QColor yellow(255, 255, 159);
    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_") + buyerSuffix, QStringLiteral("0"));
    // The stored text comes back into the field even while the search is switched off.
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_") + buyerSuffix, QStringLiteral("Beta"));
    auto view = buyerOwner();
    auto* field = view->panel->findChild<QLineEdit*>(QStringLiteral("searchField"));
    QCOMPARE(field->text(), QStringLiteral("Beta"));
    QCOMPARE(field->palette().color(QPalette::Base), yellow);

    // A refresh with the search switched off turns the field white.
    QTest::mouseClick(view->panel->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));

    sectionSwitch(view->panel, QStringLiteral("Szukaj"))->click();
    // With the switch on, the search button refreshes and the field turns yellow again; Beta is
    // searched in the firm column.
    QTest::mouseClick(view->panel->findChild<QPushButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
    QCOMPARE(field->palette().color(QPalette::Base), yellow);
    QCOMPARE(view->listedFirms(), QStringList{QStringLiteral("Beta")});
}

void TestFilterPanel::catalogActionsFollowTheSelection()
{
    auto view = buyerOwner();
    MFilterDbView* panel = view->panel;
    // Toolbar order is add, edit, delete, check all, uncheck all; each action calls the owner slot
    // of the matching name.
    const QList<QAction*> actions = panel->findChild<QToolBar*>()->actions();
    QStringList texts;
    for (QAction* action : actions)
        texts << action->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("Dodaj"), QStringLiteral("Edytuj"), QStringLiteral("Usuń"),
                                 QStringLiteral("Zaznacz wszystkie"), QStringLiteral("Odznacz wszystkie")}));
    for (QAction* action : actions)
        action->trigger();
    QCOMPARE(view->catalogCalls, (QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete"),
                                              QStringLiteral("check all"), QStringLiteral("uncheck all")}));

    // QTRY_VERIFY polls the event loop until the states settle; with no row selected, edit and
    // delete are off.
    QTRY_VERIFY(!actions.at(1)->isEnabled() && !actions.at(2)->isEnabled());
    QVERIFY(actions.at(0)->isEnabled() && actions.at(3)->isEnabled() && actions.at(4)->isEnabled());
    // -1 stands for no selected row; the row of buyers in no catalog answers 0.
    QCOMPARE(panel->selectedCatalogId(), -1);

    QTreeView* catalogList = tree(panel, "catalogList");
    click(catalogList, findItem(catalogList->model(), QStringLiteral("[bez katalogu] (5)")));
    QCOMPARE(panel->selectedCatalogId(), 0);
    QTRY_VERIFY(actions.at(1)->isEnabled() && actions.at(2)->isEnabled());
    // Selecting a row does not toggle its check mark.
    QCOMPARE(catalogRows(panel).value(0), QStringLiteral("[bez katalogu] (5)|0|1"));

    click(catalogList, findItem(catalogList->model(), QStringLiteral("Ćwiczenia (3)")));
    QCOMPARE(panel->selectedCatalogId(), m_catalogCwiczenia);

    // Row 2 is Dostawcy; unticking all sets state 2 without asking the owner to refresh.
    panel->uncheckAllCatalogs();
    QCOMPARE(panel->findChild<QTreeView*>(QStringLiteral("catalogList"))->model()->index(2, 0).data(ItemRole::State).toInt(), 2);
    panel->checkAllCatalogs();
    for (const QString& row : catalogRows(panel))
        QVERIFY2(row.endsWith(QLatin1String("|1")), qPrintable(row));
    QCOMPARE(view->refreshCount, 0);

    // Clearing the selection turns edit and delete off again.
    catalogList->clearSelection();
    QTRY_VERIFY(!actions.at(1)->isEnabled() && !actions.at(2)->isEnabled());
}

void TestFilterPanel::rightClickOpensNoMenu()
{
    auto view = buyerOwner();
    // Sent straight to the panel and to each tree's viewport; an event left ignored would travel
    // up the parents to the owner and bump its count.
    for (QWidget* target : {static_cast<QWidget*>(view->panel), tree(view->panel, "filterTree")->viewport(),
                            tree(view->panel, "catalogList")->viewport()}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
    }
    QCOMPARE(view->contextMenuCount, 0);

    // The owner's own area still gets its menu: the seam is the panel.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), view->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(view.get(), &event);
    QCOMPARE(view->contextMenuCount, 1);
}

bool TestFilterPanel::downTo(QAbstractItemView* view, const QString& label)
{
    // Compares the last column of the current row, where the catalog list keeps its label and the
    // one-column filter tree its only text; 20 presses bound the walk, so a missing label ends in
    // false.
    for (int i = 0; i < 20 && view->currentIndex().siblingAtColumn(view->model()->columnCount() - 1).data() != label; ++i)
        pressKey(Qt::Key_Down);
    return view->currentIndex().siblingAtColumn(view->model()->columnCount() - 1).data() == label;
}

// From the list, the keys alone reach the panel: Space unticks a catalog and a province,
// Space on "Odśwież" applies them, and the list shows the buyers left.
void TestFilterPanel::filterAppliedByKeysFromTheList()
{
    auto view = buyerOwner();
    MFilterDbView* panel = view->panel;
    QVERIFY(switchToWindow(view.get()));
    MTableView* list = view->tableView();
    // The list shows the buyers, a cell of the second row current.
    qobject_cast<MSqlQueryModel*>(list->model())->setQuery(QStringLiteral("SELECT id, firm FROM buyer ORDER BY id"));
    list->setFocus();
    // Row 1, column 0: Beta's id.
    list->setCurrentIndex(list->model()->index(1, 0));

    // Tab leaves the list for the panel, Shift+Tab comes back to it.
    QVERIFY(pressKey(Qt::Key_Tab));
    QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
    QCOMPARE(QApplication::focusWidget(), list);
    // The current cell survives the trip into the panel and back.
    QCOMPARE(list->currentIndex(), list->model()->index(1, 0));

    QTreeView* catalogs = tree(panel, "catalogList");
    QVERIFY(tabTo(catalogs));
    // Space on this row unticks the buyers in no catalog.
    QVERIFY(downTo(catalogs, QStringLiteral("[bez katalogu] (5)")));
    QVERIFY(pressKey(Qt::Key_Space));

    QTreeView* filterTree = tree(panel, "filterTree");
    QVERIFY(tabTo(filterTree));
    QVERIFY(downTo(filterTree, QStringLiteral("Województwo")));
    // Right expands Województwo so Down can reach its provinces.
    QVERIFY(pressKey(Qt::Key_Right));
    QVERIFY(downTo(filterTree, QStringLiteral("dolnośląskie")));
    QVERIFY(pressKey(Qt::Key_Space));
    // Space only ticks and unticks; nothing reaches the owner before the refresh button.
    QCOMPARE(view->refreshCount, 0);

    QVERIFY(tabTo(panel->findChild<QPushButton*>(QStringLiteral("refreshButton"))));
    QVERIFY(pressKey(Qt::Key_Space));
    QCOMPARE(view->refreshCount, 1);
    // 0 is the row of buyers in no catalog, 1,1 is province 1 in group 1.
    QCOMPARE(option(QStringLiteral("CATALOG_UNCHECKED_")), QStringLiteral("0"));
    QCOMPARE(option(QStringLiteral("FILTER_TREE_UNCHECKED_")), QStringLiteral("1,1"));
    // Of the members of "Ćwiczenia" (Alfa, Gamma, Zeta) those outside dolnośląskie.
    QCOMPARE(view->listedFirms(), QStringList{QStringLiteral("Gamma")});
}

void TestFilterPanel::catalogButtonsPressedByKeys_data()
{
    // Each row names a toolbar button, the key that presses it and the owner slot it must reach.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("call");

    QTest::newRow("Dodaj by Space") << "Dodaj" << int(Qt::Key_Space) << "add";
    QTest::newRow("Dodaj by Enter") << "Dodaj" << int(Qt::Key_Return) << "add";
    QTest::newRow("Odznacz wszystkie by Enter") << "Odznacz wszystkie" << int(Qt::Key_Return) << "uncheck all";
}

// The catalog toolbar's buttons are reached by Tab and pressed by Space or Enter.
void TestFilterPanel::catalogButtonsPressedByKeys()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(QString, call);

    auto view = buyerOwner();
    QVERIFY(switchToWindow(view.get()));
    // Focus starts in the owner's table, so tabTo has to cross into the panel to reach the button.
    view->tableView()->setFocus();
    auto* toolBar = view->panel->findChild<QToolBar*>();
    QWidget* pressed = nullptr;
    // widgetForAction gives the tool button behind each action; the last action with a matching
    // text wins.
    for (QAction* action : toolBar->actions())
        if (action->text() == button)
            pressed = toolBar->widgetForAction(action);
    QVERIFY(pressed);

    QVERIFY(tabTo(pressed));
    QVERIFY(pressKey(Qt::Key(key)));
    // Exactly one call: the key pressed the button once and no other action fired.
    QCOMPARE(view->catalogCalls, QStringList{call});
}

INVOICE_TEST_MAIN(TestFilterPanel)
#include "tst_filterpanel.moc"
