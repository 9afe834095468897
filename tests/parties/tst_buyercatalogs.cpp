/*
 * Drives the buyer-catalog dialogs through QtTest against a test database that is reset to a small
 * fixture before each test function. Each test opens a dialog parented to a fresh MTestOwner and
 * fills its widgets, found by object name. It then presses OK or the cancel button and checks the
 * tables with SQL, along with the notices the owner recorded. Data-driven tests pair a _data
 * method, which declares columns and rows, with the test that QFETCHes them. catalogTexts and
 * memberships turn view contents and the join table into strings, so a whole result compares in
 * one QCOMPARE.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "MTestOwner.h"
#include "views/ItemDelegateCatalogListView.h"
#include "parties/MBuyerCatalogDlg.h"
#include "parties/MBuyerCatalogJoinDlg.h"
#include "views/MItemRoles.h"
#include "views/MSelectListModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

// Adding and renaming buyer catalogs, and the catalogs of several buyers at once.
class TestBuyerCatalogs : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, then wraps every test function, and every data row, in init
    // and cleanup.
    void initTestCase();
    void init();
    void cleanup();

    void catalogName_data();
    void catalogName();
    void renameKeepsIdAndMemberships();
    void joinShowsMemberships_data();
    void joinShowsMemberships();
    void joinReplacesMemberships_data();
    void joinReplacesMemberships();
    void rowsAre22PixelsHigh();

private:
    static void clickButton(QDialog* dialog, const QString& text);
    static QStringList catalogTexts(const QTreeView* view, bool withState);
    static QString memberships();

    // The database is opened once for the class, while a new owner is built in init and released
    // in cleanup, so each test checks notices on its own object.
    std::unique_ptr<MTestDatabase> m_db;
    std::unique_ptr<MTestOwner> m_owner;
};

namespace {

// Buyers 1 to 3; catalogs 1 "Ąbc hurt", 2 "Detal", 3 "Zagranica", 4 "Łódź".
// Buyer 1 is in 1 and 2, buyer 2 in 1, buyer 3 in none.
const char* const fixture[] = {
    "INSERT INTO buyer (id, firm, time_create, time_modify) VALUES (1, 'A', 0, 0), (2, 'B', 0, 0), (3, 'C', 0, 0)",
    "INSERT INTO buyer_catalog (id, name) VALUES (1, 'Ąbc hurt'), (2, 'Detal'), (3, 'Zagranica'), (4, 'Łódź')",
    "INSERT INTO buyer_catalog_join (id_buyer, id_catalog) VALUES (1, 1), (1, 2), (2, 1)",
};

// Each id becomes a key with value 1. A repeated id collapses into one key, and an empty list
// gives an empty map, which the tests use for the "no buyer" rows.
QMap<int, int> idMap(const QList<int>& ids)
{
    QMap<int, int> map;
    for (int id : ids)
        map.insert(id, 1);
    return map;
}

} // namespace

void TestBuyerCatalogs::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestBuyerCatalogs::init()
{
    // Every test function and data row starts from the same fixture, so ids 1 to 4 and the three
    // memberships can be relied on.
    for (const char* table : {"buyer", "buyer_catalog", "buyer_catalog_join"})
        QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
    for (const char* statement : fixture)
        QVERIFY(MTestDatabase::exec(QString::fromUtf8(statement)));
    m_owner = std::make_unique<MTestOwner>();
}

void TestBuyerCatalogs::cleanup()
{
    m_owner.reset();
}

void TestBuyerCatalogs::clickButton(QDialog* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    // Reached only when no button's text matched exactly.
    QFAIL("no such button");
}

QStringList TestBuyerCatalogs::catalogTexts(const QTreeView* view, bool withState)
{
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // With state, column 0 carries the check state and the id, and column 1 the name. For
        // example, a ticked Detal row reads "[x] Detal#2". Without state, column 0 holds both the
        // name and the id, as in "Detal#2".
        if (withState) {
            const QModelIndex check = model->index(row, 0);
            texts.append((check.data(ItemRole::State).toInt() == CheckItemState::Checked ? QStringLiteral("[x] ")
                                                                                          : QStringLiteral("[ ] "))
                         + model->index(row, 1).data().toString() + QLatin1Char('#')
                         + check.data(ItemRole::Value).toString());
        } else {
            const QModelIndex name = model->index(row, 0);
            texts.append(name.data().toString() + QLatin1Char('#') + name.data(ItemRole::Value).toString());
        }
    }
    return texts;
}

QString TestBuyerCatalogs::memberships()
{
    // Ordering in the subquery makes the output stable, for example "1:1 1:2 2:1". With no rows
    // left, the clearing cases expect an empty string back.
    return MTestDatabase::value(QStringLiteral("SELECT GROUP_CONCAT(id_buyer || ':' || id_catalog, ' ') FROM "
                                               "(SELECT id_buyer, id_catalog FROM buyer_catalog_join "
                                               "ORDER BY id_buyer, id_catalog)"))
        .toString();
}

void TestBuyerCatalogs::catalogName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("catalogs");
    QTest::addColumn<QString>("stored");

    // The fixture holds 4 catalogs, so 5 means one row was inserted and 4 means nothing was
    // stored.
    QTest::newRow("blanks around a name are kept") << "  Hurtownie  " << 5 << "  Hurtownie  ";
    QTest::newRow("blanks only store nothing") << "   " << 4 << QString();
    QTest::newRow("an apostrophe is stored as typed") << "Klienci O'Neila" << 5 << "Klienci O'Neila";
}

void TestBuyerCatalogs::catalogName()
{
    QFETCH(QString, typed);
    QFETCH(int, catalogs);
    QFETCH(QString, stored);

    auto* dialog = new MBuyerCatalogDlg(m_owner.get());
    dialog->show();
    dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(typed);
    clickButton(dialog, QStringLiteral("OK"));

    QVERIFY(!dialog->isVisible());
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_catalog")), catalogs);
    // A null stored value skips the name check. The new row is the only one with an id above the
    // fixture's 1 to 4.
    if (!stored.isNull())
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT name FROM buyer_catalog WHERE id > 4")).toString(),
                 stored);
    // Exactly one notice, the pair {3, 0}, is expected from a saved dialog.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{3, 0}}));
}

void TestBuyerCatalogs::renameKeepsIdAndMemberships()
{
    auto* dialog = new MBuyerCatalogDlg(m_owner.get());
    // With a record id set, the dialog shows the existing name, checked next, and OK updates that
    // row instead of inserting one.
    dialog->setIdRecord(1);
    dialog->show();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("name"));
    QCOMPARE(name->text(), QStringLiteral("Ąbc hurt"));
    name->setText(QStringLiteral("Hurt"));
    clickButton(dialog, QStringLiteral("OK"));

    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT name FROM buyer_catalog WHERE id = 1")).toString(),
             QStringLiteral("Hurt"));
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer_catalog")), 4);
    // Renaming leaves both the catalog count and the join table as they were in the fixture.
    QCOMPARE(memberships(), QStringLiteral("1:1 1:2 2:1"));

    // Cancel stores nothing.
    auto* cancelled = new MBuyerCatalogDlg(m_owner.get());
    cancelled->setIdRecord(2);
    cancelled->show();
    cancelled->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Inny"));
    clickButton(cancelled, QStringLiteral("Anuluj"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT name FROM buyer_catalog WHERE id = 2")).toString(),
             QStringLiteral("Detal"));
    // Still the single notice from the first dialog, so cancelling added none.
    QCOMPARE(m_owner->notices.size(), 1);
}

void TestBuyerCatalogs::joinShowsMemberships_data()
{
    QTest::addColumn<QList<int>>("buyers");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QStringList>("edit");
    QTest::addColumn<QStringList>("assigned");

    // Sorted in Polish order: Ą after A, Ł after L.
    QTest::newRow("different memberships warn")
        << QList<int>{1, 2} << true
        << QStringList{"[x] Ąbc hurt#1", "[x] Detal#2", "[ ] Łódź#4", "[ ] Zagranica#3"}
        << QStringList{"Ąbc hurt#1", "Detal#2"};
    QTest::newRow("same memberships do not warn")
        << QList<int>{2} << false << QStringList{"[x] Ąbc hurt#1", "[ ] Detal#2", "[ ] Łódź#4", "[ ] Zagranica#3"}
        << QStringList{"Ąbc hurt#1"};
    QTest::newRow("in a catalog and in none warn")
        << QList<int>{2, 3} << true
        << QStringList{"[x] Ąbc hurt#1", "[ ] Detal#2", "[ ] Łódź#4", "[ ] Zagranica#3"}
        << QStringList{"Ąbc hurt#1"};
    QTest::newRow("no buyer: nothing ticked, no warning")
        << QList<int>{} << false
        << QStringList{"[ ] Ąbc hurt#1", "[ ] Detal#2", "[ ] Łódź#4", "[ ] Zagranica#3"} << QStringList{};
}

void TestBuyerCatalogs::joinShowsMemberships()
{
    QFETCH(QList<int>, buyers);
    QFETCH(bool, warning);
    QFETCH(QStringList, edit);
    QFETCH(QStringList, assigned);

    auto* dialog = new MBuyerCatalogJoinDlg(m_owner.get());
    // close() then deletes the dialog, so no instance outlives the data row.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIdsBuyer(idMap(buyers));
    dialog->show();

    auto* label = dialog->findChild<QLabel*>(QStringLiteral("warning"));
    // Only the warning's presence is compared here; its text is checked just when it is expected.
    QCOMPARE(label->isVisible(), warning);
    if (warning)
        QVERIFY(label->text().contains(QStringLiteral("nie mają tych samych przynależności")));
    QCOMPARE(catalogTexts(dialog->findChild<QTreeView*>(QStringLiteral("catalogs_edit")), true), edit);
    QCOMPARE(catalogTexts(dialog->findChild<QTreeView*>(QStringLiteral("catalogs_assigned")), false), assigned);
    dialog->close();
}

void TestBuyerCatalogs::joinReplacesMemberships_data()
{
    QTest::addColumn<QList<int>>("buyers");
    QTest::addColumn<QList<int>>("clickedRows"); // rows of "Edycja" toggled before OK
    QTest::addColumn<QString>("after");
    // 0: the rows are clicked; else the key that ticks each row reached by Down.
    QTest::addColumn<int>("key");

    // The rows of "Edycja" follow the sorted order Ąbc#1, Detal#2, Łódź#4, Zagranica#3. With
    // nothing toggled, OK writes the union {1, 2} to both buyers, so buyer 2 gains 2:2.
    QTest::newRow("OK unchanged gives both buyers the union")
        << QList<int>{1, 2} << QList<int>{} << "1:1 1:2 2:1 2:2" << 0;
    // Row 3 is Zagranica, id 3, so buyer 2 ends with catalogs 1 and 3.
    QTest::newRow("ticking one more catalog") << QList<int>{2} << QList<int>{3} << "1:1 1:2 2:1 2:3" << 0;
    QTest::newRow("ticking one more catalog by Space")
        << QList<int>{2} << QList<int>{3} << "1:1 1:2 2:1 2:3" << int(Qt::Key_Space);
    QTest::newRow("clearing every tick removes all memberships")
        << QList<int>{1, 2} << QList<int>{0, 1} << "" << 0;
    QTest::newRow("clearing every tick by Enter")
        << QList<int>{1, 2} << QList<int>{0, 1} << "" << int(Qt::Key_Return);
    // Row 2 is Łódź, id 4, giving buyer 3 the single membership 3:4.
    QTest::newRow("a buyer in none joins the ticked ones")
        << QList<int>{3} << QList<int>{2} << "1:1 1:2 2:1 3:4" << 0;
    // The click still happens, but with no buyer the fixture's memberships stay as they were.
    QTest::newRow("no buyer writes nothing") << QList<int>{} << QList<int>{0} << "1:1 1:2 2:1" << 0;
}

void TestBuyerCatalogs::joinReplacesMemberships()
{
    QFETCH(QList<int>, buyers);
    QFETCH(QList<int>, clickedRows);
    QFETCH(QString, after);
    QFETCH(int, key);

    auto* dialog = new MBuyerCatalogJoinDlg(m_owner.get());
    dialog->setIdsBuyer(idMap(buyers));
    dialog->show();
    auto* edit = dialog->findChild<QTreeView*>(QStringLiteral("catalogs_edit"));
    // The keyboard path also requires the dialog to be switched to and focus to reach the edit
    // view before any key is sent.
    if (key != 0) {
        QVERIFY(switchToWindow(dialog));
        QVERIFY(tabTo(edit));
    }
    for (int row : clickedRows) {
        if (key != 0) {
            // The bound of rowCount presses stops the loop if the current row never advances. The
            // QCOMPARE then reports the row it reached.
            for (int press = 0; press < edit->model()->rowCount() && edit->currentIndex().row() < row; ++press)
                QVERIFY(pressKey(Qt::Key_Down));
            QCOMPARE(edit->currentIndex().row(), row);
            QVERIFY(pressKey(Qt::Key(key)));
            continue;
        }
        // Clicking the centre of the column-0 cell toggles that row's tick.
        const QRect cell = edit->visualRect(edit->model()->index(row, 0));
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    clickButton(dialog, QStringLiteral("OK"));

    QCOMPARE(memberships(), after);
    // A single notice, {3, 0}, is expected for each OK, whatever was ticked.
    QCOMPARE(m_owner->notices, (QList<QPair<int, int>>{{3, 0}}));
    // "Przypisane" shows what was assigned when the dialog opened.
    delete dialog;
}

void TestBuyerCatalogs::rowsAre22PixelsHigh()
{
    auto* dialog = new MBuyerCatalogJoinDlg(m_owner.get());
    dialog->setIdsBuyer(idMap({1}));
    dialog->show();
    for (const char* name : {"catalogs_edit", "catalogs_assigned"}) {
        auto* view = dialog->findChild<QTreeView*>(QLatin1String(name));
        QVERIFY(qobject_cast<ItemDelegateCatalogListView*>(view->itemDelegate()));
        // A non-empty view keeps the height loop from passing with nothing to check.
        QVERIFY(view->model()->rowCount() > 0);
        for (int row = 0; row < view->model()->rowCount(); ++row)
            QCOMPARE(view->visualRect(view->model()->index(row, 0)).height(), 22);
    }
    delete dialog;
}

INVOICE_TEST_MAIN(TestBuyerCatalogs)
#include "tst_buyercatalogs.moc"
