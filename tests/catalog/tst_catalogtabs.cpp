/*
 * Drives one main window against a test database seeded with two closing texts and two currency
 * ratings. Each catalog tab is opened by its kind number and checked for its title, table, stored
 * tab list, enabled actions and dialogs. The helpers look up window-owned actions by their Polish
 * text, open a tab and find it by its view name, and find the visible dialog of a type. The window
 * lives for the whole case, so tests see tabs and options left by earlier ones and are written to
 * tolerate that.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "catalog/MCurrencyRatingDbView.h"
#include "catalog/MCurrencyRatingDlg.h"
#include "catalog/MEndTextDbView.h"
#include "catalog/MEndTextDlg.h"
#include "core/MAppWnd.h"
#include "resources/MResources.h"
#include "views/MSqlQueryModel.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeView>
#include <QtTest>

#include <memory>

// The closing-text and currency-rating tabs as the main window opens them, passes its
// commands on and enables its operations for them.
class TestCatalogTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tabOpensOnceWithItsTitle_data();
    void tabOpensOnceWithItsTitle();
    void operationsFollowTheView_data();
    void operationsFollowTheView();
    void defaultCommandMarksTheCurrentText();
    void newCommandOpensTheDialog_data();
    void newCommandOpensTheDialog();
    void newRatingAppearsUnderItsBankCurrencyAndMonth();

private:
    // Only actions whose parent is the window itself count, so a same-titled action owned by a
    // view is passed over. An unknown text ends the whole run through qFatal rather than failing
    // one test.
    QAction* action(const QString& text) const;
    // Asks the window to load the kind, then finds the tab by the view's name. Returns null when
    // no such tab is open, so callers check the pointer before use.
    QWidget* openTab(int kind, const QString& viewName);
    // Returns the first visible child of the window of this type, or null; hidden dialogs left by
    // earlier tests are passed over.
    template <class Dialog>
    Dialog* visibleDialog() const;

    std::unique_ptr<MAppWnd> m_window;
};

void TestCatalogTabs::initTestCase()
{
    initInvoiceResources();
    MAppWnd::initPaths();
    // The seed rows go in before the test database is closed, so the window created next finds
    // them; their ids 1 and 2 are relied on by the default-text test.
    QVERIFY(MTestDatabase::build(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    {
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("INSERT INTO end_text (id, content, time_create, time_modify) "
                                          "VALUES (1, 'Dziękujemy', 0, 0), (2, 'Zapłacono', 0, 0)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO currency_rating (id, bank_name, id_currency_from, "
                                          "rating_date, currency_amount_from, currency_value, time_create, "
                                          "time_modify) VALUES (1, 'NBP', 1, '2026-01-15', 1, 4.3, 0, 0), (2, 'NBP', 2, '2026-01-15', 1, 4.1, 0, 0)")));
    }
    MTestDatabase::close();

    // These options, set once, turn on the rating view's filter panel and its tree for every later
    // test.
    m_window = std::make_unique<MAppWnd>();
    QVERIFY(!m_window->hasEnded());
    MAppWnd::setOption(QStringLiteral("FILTER_SHOW_CURRENCY_RATING_DB_VIEW"), QStringLiteral("1"));
    MAppWnd::setOption(QStringLiteral("FILTER_TREE_SWITCH_CURRENCY_RATING_DB_VIEW"), QStringLiteral("1"));
}

void TestCatalogTabs::cleanupTestCase()
{
    m_window.reset();
}

QAction* TestCatalogTabs::action(const QString& text) const
{
    const QList<QAction*> actions = m_window->findChildren<QAction*>();
    for (QAction* candidate : actions) {
        if (candidate->text() == text && candidate->parent() == m_window.get())
            return candidate;
    }
    qFatal("no action %s", qPrintable(text));
    return nullptr;
}

QWidget* TestCatalogTabs::openTab(int kind, const QString& viewName)
{
    m_window->loadTab(kind);
    const int index = m_window->indexOfTab(viewName);
    return index >= 0 ? m_window->tabMain()->widget(index) : nullptr;
}

template <class Dialog>
Dialog* TestCatalogTabs::visibleDialog() const
{
    for (Dialog* candidate : m_window->findChildren<Dialog*>()) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

void TestCatalogTabs::tabOpensOnceWithItsTitle_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("viewName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rows");

    // Kind 5 pairs with the closing-text view and kind 10 with the currency-rating view; rows is
    // the count seeded in initTestCase.
    QTest::newRow("closing texts") << 5 << "MEndTextDbView" << "Teksty końcowe" << 2;
    QTest::newRow("currency ratings") << 10 << "MCurrencyRatingDbView" << "Notowania walutowe" << 2;
}

void TestCatalogTabs::tabOpensOnceWithItsTitle()
{
    QFETCH(int, kind);
    QFETCH(QString, viewName);
    QFETCH(QString, title);
    QFETCH(int, rows);
    MTabWidget* tabs = m_window->tabMain();
    const int before = tabs->count();
    QWidget* view = openTab(kind, viewName);
    QVERIFY(view);
    const int count = tabs->count();
    // The tab may already be open from earlier, so the first open adds at most one tab. The second
    // open must add none and only bring the same widget forward.
    QVERIFY(count <= before + 1);
    openTab(kind, viewName);
    QCOMPARE(tabs->count(), count);
    QCOMPARE(tabs->currentWidget(), view);
    QCOMPARE(tabs->tabText(tabs->indexOf(view)), title);
    MTableView* table = view->findChild<MTableView*>();
    QCOMPARE(table->accessibleName(), viewName + QStringLiteral("_MTableView"));
    QCOMPARE(table->model()->rowCount(), rows);
    // The stored list of open tabs must hold the view's name followed by ",0".
    QVERIFY(MAppWnd::option(QStringLiteral("TAB_MAIN_OPENED")).contains(viewName + QStringLiteral(",0")));
}

void TestCatalogTabs::operationsFollowTheView_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("viewName");
    QTest::addColumn<QString>("enabled"); // with one row selected

    QTest::newRow("closing texts") << 5 << "MEndTextDbView" << "Dodaj|Edytuj|Usuń|Domyślny|Eksportuj do CSV";
    QTest::newRow("currency ratings") << 10 << "MCurrencyRatingDbView" << "Dodaj|Edytuj|Usuń";
}

void TestCatalogTabs::operationsFollowTheView()
{
    QFETCH(int, kind);
    QFETCH(QString, viewName);
    QFETCH(QString, enabled);
    QWidget* view = openTab(kind, viewName);
    auto* table = view->findChild<MTableView*>();
    table->selectRow(0);
    const QStringList operations = {"Dodaj", "Edytuj", "Usuń", "Domyślny", "Eksportuj do CSV"};
    // Joins the enabled actions in the fixed order of operations, so comparing with the data
    // string also proves the rest are disabled. QTRY polls because the enabling can follow the
    // selection later.
    const auto enabledNow = [&] {
        QStringList list;
        for (const QString& text : operations) {
            if (action(text)->isEnabled())
                list << text;
        }
        return list.join(QLatin1Char('|'));
    };
    QTRY_COMPARE(enabledNow(), enabled);

    // Two rows leave only the new record and the export.
    table->selectAll();
    // With both rows selected, editing, deleting and the default command are off; only adding
    // stays, plus the export for closing texts.
    QTRY_COMPARE(enabledNow(), enabled.contains(QStringLiteral("CSV")) ? QStringLiteral("Dodaj|Eksportuj do CSV")
                                                                       : QStringLiteral("Dodaj"));
}

void TestCatalogTabs::defaultCommandMarksTheCurrentText()
{
    // Starts with no default text, so the command shows unchecked on text 2 before it is
    // triggered.
    MAppWnd::setOption(QStringLiteral("ID_RECORD_DEFAULT_ENDTEXT"), QStringLiteral("0"));
    auto* view = qobject_cast<MEndTextDbView*>(openTab(5, QStringLiteral("MEndTextDbView")));
    QVERIFY(view);
    m_window->doChangeDbObject(5, 2);
    QCOMPARE(view->currentId(), 2);
    QAction* makeDefault = action(QStringLiteral("Domyślny"));
    QTRY_VERIFY(makeDefault->isEnabled());
    QVERIFY(!makeDefault->isChecked());

    makeDefault->trigger();
    QCOMPARE(MAppWnd::option(QStringLiteral("ID_RECORD_DEFAULT_ENDTEXT")), QStringLiteral("2"));
    // In id order text 2 is row 1, which the model now marks as its default row.
    QCOMPARE(qobject_cast<MSqlQueryModel*>(view->tableView()->model())->rowDefault(), 1);
    QTRY_VERIFY(makeDefault->isChecked());

    // On another text the command shows unchecked again.
    view->tableView()->selectRow(0);
    QTRY_VERIFY(!makeDefault->isChecked());
    view->tableView()->selectRow(1);
    QTRY_VERIFY(makeDefault->isChecked());
    // Triggering on the default text again clears it: the stored id returns to "0" and the check
    // goes.
    makeDefault->trigger();
    QCOMPARE(MAppWnd::option(QStringLiteral("ID_RECORD_DEFAULT_ENDTEXT")), QStringLiteral("0"));
    QTRY_VERIFY(!makeDefault->isChecked());
}

void TestCatalogTabs::newCommandOpensTheDialog_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");

    // Kind 6 opens the closing-text dialog and kind 8 the currency-rating dialog.
    QTest::newRow("closing text") << 6 << "Tekst końcowy";
    QTest::newRow("currency rating") << 8 << "Notowanie walutowe";
}

void TestCatalogTabs::newCommandOpensTheDialog()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    m_window->newRecord(kind, 0);
    QDialog* dialog = kind == 6 ? static_cast<QDialog*>(visibleDialog<MEndTextDlg>())
                                : static_cast<QDialog*>(visibleDialog<MCurrencyRatingDlg>());
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), title);
    dialog->close();
}

void TestCatalogTabs::newRatingAppearsUnderItsBankCurrencyAndMonth()
{
    // The closing-text tab is made current first, so finding the rating view current afterwards
    // shows that saving switches to its list.
    m_window->loadTab(5);
    m_window->newRecord(8, 0);
    auto* dialog = visibleDialog<MCurrencyRatingDlg>();
    QVERIFY(dialog);
    dialog->findChild<QComboBox*>(QStringLiteral("currency_amount_from"))->setCurrentText(QStringLiteral("100"));
    dialog->findChild<QComboBox*>(QStringLiteral("id_currency_from"))->setCurrentText(QStringLiteral("JPY"));
    // The rate is typed with a Polish decimal comma, and the bank name holds a quote and a
    // non-ASCII letter, to follow both through saving and into the tree.
    dialog->findChild<QLineEdit*>(QStringLiteral("currency_value"))->setText(QStringLiteral("2,6543"));
    dialog->findChild<QLineEdit*>(QStringLiteral("bank_name"))->setText(QStringLiteral("Bank \"Ś\""));
    // Clicks every push button labelled OK; the dialog must then be hidden.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("OK"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(!dialog->isVisible());

    auto* view = qobject_cast<MCurrencyRatingDbView*>(m_window->tabMain()->currentWidget());
    QVERIFY(view);
    const int id = MTestDatabase::value(QStringLiteral("SELECT MAX(id) FROM currency_rating")).toInt();
    QCOMPARE(view->currentId(), id);
    const QModelIndex current = view->tableView()->currentIndex();
    // Column 3 joins the amount and the currency code.
    QCOMPARE(current.sibling(current.row(), 3).data().toString(), QStringLiteral("100 JPY"));

    // The tree is counted again beside the window.
    auto* treeView = view->findChild<QTreeView*>(QStringLiteral("filterTree"));
    // Returns the first child of parent with the label, or an invalid index, so nested calls walk
    // from group to value.
    const auto child = [treeView](const QModelIndex& parent, const QString& label) {
        const QAbstractItemModel* tree = treeView->model();
        for (int row = 0; row < tree->rowCount(parent); ++row) {
            if (tree->index(row, 0, parent).data().toString() == label)
                return tree->index(row, 0, parent);
        }
        return QModelIndex();
    };
    // QTRY because the tree is counted again apart from the save. The date is expected under
    // today's year and its Polish standalone month name, since the dialog's date was not touched.
    QTRY_VERIFY(child(child(QModelIndex(), QStringLiteral("Bank")), QStringLiteral("Bank \"Ś\"")).isValid());
    QVERIFY(child(child(QModelIndex(), QStringLiteral("Waluta")), QStringLiteral("JPY")).isValid());
    const QDate today = QDate::currentDate();
    const QString month = QLocale(QLocale::Polish).standaloneMonthName(today.month());
    const QModelIndex year =
        child(child(QModelIndex(), QStringLiteral("Data notowania")), QString::number(today.year()));
    QVERIFY(child(year, month).isValid());
}

INVOICE_TEST_MAIN(TestCatalogTabs)
#include "tst_catalogtabs.moc"
