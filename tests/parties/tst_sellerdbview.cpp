/*
 * Tests the seller list view against a shared test database. Each case starts from four fixed
 * sellers, an empty invoice table, cleared saved list state and no default seller. It then opens a
 * fresh MSellerDbView through openView and reads it back through firms, rowDefault and selectRows,
 * all of which need m_view to be open. Cases check the rows, the SQL the view builds, the
 * default-seller mark kept in the option ID_RECORD_DEFAULT_SELLER (also after the database is
 * reopened), how reload notices are handled, deletion and the context menu. Message boxes are not
 * shown: MMessageBox records them for takeShown and takes its answer from setNextAnswer.
 */
#include "MTestContextMenu.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/program/MOptions.h"
#include "parties/MSellerDbView.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QtTest>

#include <memory>

// The seller list: its SQL from the stored state, the default seller marked and switched
// (also across a restart), and deleting a seller that no document names.
class TestSellerDbView : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole file: the database is opened before the options are loaded, and
    // every case shares this database.
    void initTestCase();
    // Puts the tables and options back to the fixture before each case, so no case depends on what
    // an earlier one left behind.
    void init();
    // Deletes the view a case opened; the database stays open for the next case.
    void cleanup();

    void listFollowsStoredState_data();
    void listFollowsStoredState();
    void defaultSwitchesAndSurvivesARestart();
    void defaultWithoutVisibleRowMarksNothing_data();
    void defaultWithoutVisibleRowMarksNothing();
    void otherKindsOfNoticeLeaveTheList();
    void deleteRefusesSellerOfDocuments();
    void deleteAsksAndKeepsTheDefaultOption_data();
    void deleteAsksAndKeepsTheDefaultOption();
    void contextMenuFollowsTheSelection_data();
    void contextMenuFollowsTheSelection();

private:
    // Replaces any open view with a new one, so a case may call it again, as the restart case
    // does.
    MSellerDbView* openView();
    QStringList firms() const;
    // Row of the model that carries the default-seller mark, -1 when no row has it.
    int rowDefault() const;
    void selectRows(const QList<int>& rows);

    // Opened in initTestCase and reopened by the restart case; owned here for the whole run.
    std::unique_ptr<MTestDatabase> m_db;
    // Owned by the test: deleted by cleanup, by openView and by the restart case before it reopens
    // the database.
    MSellerDbView* m_view = nullptr;
};

namespace {

// Firms chosen so that Polish order differs from code-point order.
const char* const fixture[] = {
    "INSERT INTO seller (id, firm, nip, id_province, time_create, time_modify) VALUES "
    "(1, 'Łąka', '', 7, 0, 0), (2, 'Zefir', '1234', 12, 0, 0), (3, 'Lipa', '55 66', 4, 0, 0), "
    "(4, 'Ćwik', '', 0, 0, 0)",
};

// Keys of the saved list state (search switch, column and text, province-tree filter switch and
// unchecked items, sort column); init clears each one so one case's state never reaches the next.
const char* const viewOptions[] = {
    "SEARCH_SWITCH_SELLER_DB_VIEW",        "FILTER_SEARCH_COLUMN_SELLER_DB_VIEW", "FILTER_SEARCH_TEXT_SELLER_DB_VIEW",
    "FILTER_TREE_SWITCH_SELLER_DB_VIEW",   "FILTER_TREE_UNCHECKED_SELLER_DB_VIEW", "COLUMN_SORT_SELLER_DB_VIEW",
};

} // namespace

void TestSellerDbView::initTestCase()
{
    // One database for all cases; init resets its tables rather than recreating it.
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MOptions::loadOptions();
}

void TestSellerDbView::init()
{
    // The refused-delete case leaves a trigger that aborts every DELETE on seller, so it must go
    // before the DELETE FROM seller below can succeed.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse_delete_seller")));
    // The invoice table is emptied too, since the invoice inserted by
    // deleteRefusesSellerOfDocuments would otherwise block deleting seller 2 in later cases.
    for (const char* table : {"seller", "invoice"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    for (const char* statement : fixture)
        QVERIFY(MTestDatabase::exec(QString::fromUtf8(statement)));
    for (const char* key : viewOptions)
        MOptions::setOption(QLatin1String(key), QString());
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
    // No default seller at the start, so a freshly opened view has rowDefault -1.
    MOptions::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), QStringLiteral("0"));
    // Drops boxes recorded by an earlier case, so takeShown in this case returns only its own.
    MMessageBox::takeShown();
}

void TestSellerDbView::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

MSellerDbView* TestSellerDbView::openView()
{
    delete m_view;
    // Both constructor arguments are null; initWidget, show and afterInitWidget run in this order,
    // as when the view is really opened.
    m_view = new MSellerDbView(nullptr, nullptr);
    m_view->initWidget();
    m_view->show();
    m_view->afterInitWidget();
    return m_view;
}

QStringList TestSellerDbView::firms() const
{
    QStringList firms;
    // Column 1 holds the firm name; the list follows the order in which the view shows its rows.
    const QAbstractItemModel* model = m_view->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        firms.append(model->index(row, 1).data().toString());
    return firms;
}

int TestSellerDbView::rowDefault() const
{
    // The cast assumes the table's model is an MSqlQueryModel.
    return qobject_cast<MSqlQueryModel*>(m_view->tableView()->model())->rowDefault();
}

void TestSellerDbView::selectRows(const QList<int>& rows)
{
    MTableView* table = m_view->tableView();
    // The old selection is cleared first; each row is then added whole and becomes the current
    // index, so the last row given is current and an empty list leaves nothing selected.
    table->selectionModel()->clear();
    for (int row : rows) {
        table->selectionModel()->setCurrentIndex(table->model()->index(row, 1),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TestSellerDbView::listFollowsStoredState_data()
{
    // Each entry is "key=value" and is split at the first '='.
    QTest::addColumn<QStringList>("options"); // key=value
    QTest::addColumn<QStringList>("firms");
    // Tail that the full query string must end with.
    QTest::addColumn<QString>("sqlEnd");

    // With no saved state the rows come in id order: Łąka 1, Zefir 2, Lipa 3, Ćwik 4.
    QTest::newRow("no state: by id") << QStringList{} << QStringList{"Łąka", "Zefir", "Lipa", "Ćwik"}
                                     << "ORDER BY s.id";
    // "1;0" sorts by the name column ascending; POLISH collation puts Ć after C and Ł after L,
    // giving Ćwik, Lipa, Łąka, Zefir, whereas code-point order would put both after Zefir.
    QTest::newRow("by name in Polish order")
        << QStringList{"COLUMN_SORT_SELLER_DB_VIEW=1;0"} << QStringList{"Ćwik", "Lipa", "Łąka", "Zefir"}
        << "FROM seller s LEFT JOIN province p ON p.id = s.id_province LEFT JOIN country c ON c.id = s.id_country "
           "ORDER BY s.firm COLLATE POLISH, s.id";
    // "0;1" sorts the id column descending: 4, 3, 2, 1.
    QTest::newRow("by id descending") << QStringList{"COLUMN_SORT_SELLER_DB_VIEW=0;1"}
                                      << QStringList{"Ćwik", "Lipa", "Zefir", "Łąka"} << "ORDER BY s.id DESC";
    // Column 18 is outside the list: the query then ends at the last join with no ORDER BY, and
    // the rows appear in the same order as by id.
    QTest::newRow("sort column outside the list")
        << QStringList{"COLUMN_SORT_SELLER_DB_VIEW=18;0"} << QStringList{"Łąka", "Zefir", "Lipa", "Ćwik"}
        << "c.id = s.id_country";
    // Column 2 is the NIP: the search text "12-34" still finds Zefir's stored '1234'.
    QTest::newRow("NIP searched without dashes and blanks")
        << QStringList{"SEARCH_SWITCH_SELLER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_SELLER_DB_VIEW=2",
                       "FILTER_SEARCH_TEXT_SELLER_DB_VIEW=12-34"}
        << QStringList{"Zefir"} << "ORDER BY s.id";
    // Lipa's stored '55 66' is found by its bare digits.
    QTest::newRow("NIP with blanks found by its digits")
        << QStringList{"SEARCH_SWITCH_SELLER_DB_VIEW=1", "FILTER_SEARCH_COLUMN_SELLER_DB_VIEW=2",
                       "FILTER_SEARCH_TEXT_SELLER_DB_VIEW=5566"}
        << QStringList{"Lipa"} << "ORDER BY s.id";
    // The entries "1,7" and "1,12" become NOT IN (7,12) and drop Łąka and Zefir, while "2,4"
    // filters nothing, so Lipa (province 4) and Ćwik (province 0) stay.
    QTest::newRow("provinces unchecked")
        << QStringList{"FILTER_TREE_SWITCH_SELLER_DB_VIEW=1", "FILTER_TREE_UNCHECKED_SELLER_DB_VIEW=1,7;1,12;2,4"}
        << QStringList{"Lipa", "Ćwik"} << "WHERE (s.id_province NOT IN (7,12)) ORDER BY s.id";
}

void TestSellerDbView::listFollowsStoredState()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, firms);
    QFETCH(QString, sqlEnd);
    // The options go in before openView, because the view reads the saved state when it opens.
    for (const QString& option : options)
        MOptions::setOption(option.section(QLatin1Char('='), 0, 0), option.section(QLatin1Char('='), 1));
    openView();
    QCOMPARE(this->firms(), firms);
    // The failure message prints the whole query so a mismatch in its tail can be read.
    QVERIFY2(m_view->buildSqlQuery(true, false).endsWith(sqlEnd), qPrintable(m_view->buildSqlQuery(true, false)));
    // With the second argument true, the query selects only seller ids from the same table.
    QVERIFY(m_view->buildSqlQuery(true, true).startsWith(QStringLiteral("SELECT s.id FROM seller s")));
}

void TestSellerDbView::defaultSwitchesAndSurvivesARestart()
{
    openView();
    // A fresh view marks nothing, since init stored 0 as the default.
    QCOMPARE(rowDefault(), -1);
    QVERIFY(!m_view->isCurrentDefault());

    // In id order row 1 is Zefir, so doDefault stores its id 2 and marks row 1.
    selectRows({1});
    m_view->doDefault();
    QCOMPARE(MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")), QStringLiteral("2"));
    QCOMPARE(rowDefault(), 1);
    QVERIFY(m_view->isCurrentDefault());

    // Moving the selection to another seller makes isCurrentDefault false until doDefault is
    // called; this time row 2, Lipa, id 3.
    selectRows({2});
    QVERIFY(!m_view->isCurrentDefault());
    m_view->doDefault();
    QCOMPARE(MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")), QStringLiteral("3"));
    QCOMPARE(rowDefault(), 2);

    // A re-query keeps the mark on the seller, wherever its row goes.
    MOptions::setOption(QStringLiteral("COLUMN_SORT_SELLER_DB_VIEW"), QStringLiteral("1;0"));
    // The sort option is stored first and the header change then re-queries by name; Lipa moves
    // from row 2 to row 1, and the mark moves with it.
    m_view->tableView()->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    QCOMPARE(firms().at(rowDefault()), QStringLiteral("Lipa"));

    // A restart: view gone, database reopened and options reloaded, so the default must come back
    // from storage.
    delete m_view;
    m_view = nullptr;
    QVERIFY(m_db->reopen());
    MOptions::loadOptions();
    QCOMPARE(MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")), QStringLiteral("3"));
    openView();
    QCOMPARE(firms().at(rowDefault()), QStringLiteral("Lipa"));

    // Switched off on the default seller itself.
    selectRows({firms().indexOf(QStringLiteral("Lipa"))});
    QVERIFY(m_view->isCurrentDefault());
    // doDefault on the seller that is already the default clears it: the option becomes "0" and no
    // row is marked.
    m_view->doDefault();
    QCOMPARE(MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")), QStringLiteral("0"));
    QCOMPARE(rowDefault(), -1);
    delete m_view;
    m_view = nullptr;
    QVERIFY(m_db->reopen());
    MOptions::loadOptions();
    QCOMPARE(MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")), QStringLiteral("0"));
}

void TestSellerDbView::defaultWithoutVisibleRowMarksNothing_data()
{
    QTest::addColumn<QStringList>("options"); // key=value
    QTest::addColumn<QString>("stored");

    // Seller 77 does not exist; nothing is marked and the stored "77" is left as it is.
    QTest::newRow("deleted seller") << QStringList{} << "77";
    // Seller 2 lives in province 12, which the filter hides, so it has no visible row to mark.
    QTest::newRow("hidden by the filter")
        << QStringList{"FILTER_TREE_SWITCH_SELLER_DB_VIEW=1", "FILTER_TREE_UNCHECKED_SELLER_DB_VIEW=1,12"} << "2";
    // "dwa" converts to 0, so after opening the option must read "0", while the other rows expect
    // their stored text unchanged.
    QTest::newRow("text that is no number") << QStringList{} << "dwa";
}

void TestSellerDbView::defaultWithoutVisibleRowMarksNothing()
{
    QFETCH(QStringList, options);
    QFETCH(QString, stored);
    for (const QString& option : options)
        MOptions::setOption(option.section(QLatin1Char('='), 0, 0), option.section(QLatin1Char('='), 1));
    MOptions::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), stored);
    openView();
    QCOMPARE(rowDefault(), -1);
    const int id = stored.toInt();
    // QString::number(stored.toInt()) equals the stored text for numeric values and is "0" for
    // "dwa".
    QCOMPARE(MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")), QString::number(id));
}

void TestSellerDbView::otherKindsOfNoticeLeaveTheList()
{
    // Ćwik (id 4) is the default whose mark must survive a reload.
    MOptions::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), QStringLiteral("4"));
    openView();
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO seller (id, firm, time_create, time_modify) "
                                               "VALUES (9, 'Nowa', 0, 0)")));
    // A notice of kind 3 leaves the list alone: the seller just inserted is not shown and four
    // rows remain.
    m_view->reloadView(3, 7);
    QCOMPARE(firms().size(), 4);

    // Kind 2 with id 9 (the kind the seller dialog sends after a save) re-queries, makes seller 9
    // current and keeps the mark on Ćwik.
    m_view->reloadView(2, 9);
    QCOMPARE(firms().size(), 5);
    QCOMPARE(m_view->currentId(), 9);
    QCOMPARE(firms().at(rowDefault()), QStringLiteral("Ćwik"));
}

void TestSellerDbView::deleteRefusesSellerOfDocuments()
{
    // An invoice whose id_seller_base names seller 2 makes that seller undeletable.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO invoice (id_seller_base, date_put, date_sell, date_pay, "
                                               "time_create, time_modify) VALUES (2, 0, 0, 0, 0, 0)")));
    openView();
    // In id order row 1 is seller 2.
    selectRows({1});
    m_view->doDelete();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Only one box is shown, the refusal, so no confirmation is asked for a seller that documents
    // name.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Information);
    QCOMPARE(shown.first().title, QStringLiteral("Błąd usunięcia sprzedawcy"));
    QCOMPARE(shown.first().text, QStringLiteral("Sprzedawcy o identyfikatorze 2 nie można usunąć, ponieważ istnieją "
                                                "dokumenty odwołujące się do niego."));
    // Seller 2 is still in the database.
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller WHERE id = 2")), 1);
}

void TestSellerDbView::deleteAsksAndKeepsTheDefaultOption_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("left");

    // Yes deletes seller 3 and leaves 3 rows; No leaves all 4; the third row has a trigger abort
    // the delete after Yes, so 4 rows stay and an error box follows the question.
    QTest::newRow("yes deletes") << int(QMessageBox::Yes) << false << 3;
    QTest::newRow("no keeps") << int(QMessageBox::No) << false << 4;
    QTest::newRow("a delete the database refuses keeps the seller and says so") << int(QMessageBox::Yes) << true << 4;
}

void TestSellerDbView::deleteAsksAndKeepsTheDefaultOption()
{
    QFETCH(int, answer);
    QFETCH(bool, refused);
    QFETCH(int, left);
    // A bank row of seller 3; the count checked below stays 1 in every row of this test, including
    // the one where the seller is deleted.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO seller_bank (id_seller, bank) VALUES (3, 'Bank')")));
    // As a locked or damaged database would.
    if (refused) {
        // The trigger's RAISE text 'odmowa' must appear in the error box's details.
        QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse_delete_seller BEFORE DELETE ON seller "
                                                   "BEGIN SELECT RAISE(ABORT, 'odmowa'); END")));
    }
    // Seller 3 is the default; the option must still read "3" after the seller is deleted.
    MOptions::setOption(QStringLiteral("ID_RECORD_DEFAULT_SELLER"), QStringLiteral("3"));
    openView();
    selectRows({2});
    // Answer that the next box will return, here the delete confirmation.
    MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    m_view->doDelete();

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // A refused delete shows the confirmation first and then the error, so two boxes.
    QCOMPARE(shown.size(), refused ? 2 : 1);
    QCOMPARE(shown.first().title, QStringLiteral("Potwierdzenie usunięcia sprzedawcy"));
    QCOMPARE(shown.first().text, QStringLiteral("Na pewno usunąć sprzedawcę o identyfikatorze 3?"));
    if (refused) {
        QCOMPARE(shown.last().icon, QMessageBox::Critical);
        QCOMPARE(shown.last().title, QStringLiteral("Błąd usuwania"));
        QVERIFY2(shown.last().text.startsWith(QStringLiteral("Nie udało się usunąć sprzedawcy o identyfikatorze 3. "
                                                             "Dane w bazie pozostały bez zmian.")),
                 qPrintable(shown.last().text));
        QVERIFY2(shown.last().details.contains(QStringLiteral("odmowa")), qPrintable(shown.last().details));
    }
    QCOMPARE(firms().size(), left);
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller")), left);
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_bank")), 1);
    QCOMPARE(MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")), QStringLiteral("3"));
    // Lipa stays on row 2 with the mark while it exists; once it is deleted nothing is marked,
    // though the option still holds 3.
    QCOMPARE(rowDefault(), left == 4 ? 2 : -1);
    // init does not empty seller_bank, so this case removes its own row.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM seller_bank")));
}

void TestSellerDbView::contextMenuFollowsTheSelection_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("enabled");

    // The enabled entries are joined with '|' in menu order; with two rows selected or none, only
    // "Nowy" is enabled.
    QTest::newRow("one seller") << QList<int>{1} << "Nowy|Domyślny|Edytuj|Usuń";
    QTest::newRow("two sellers") << QList<int>{0, 1} << "Nowy";
    QTest::newRow("none") << QList<int>{} << "Nowy";
}

void TestSellerDbView::contextMenuFollowsTheSelection()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, enabled);
    openView();
    selectRows(rows);

    // enabledContextMenuEntries comes from MTestContextMenu.h.
    QCOMPARE(enabledContextMenuEntries(m_view).join(QLatin1Char('|')), enabled);
}

INVOICE_TEST_MAIN(TestSellerDbView)
#include "tst_sellerdbview.moc"
