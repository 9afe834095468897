#include "MBenchDatabase.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestInvoiceList.h"
#include "MTestStatementTrace.h"
#include "data/db/MBuyerOrderKeys.h"
#include "data/documents/MDataRepair.h"
#include "data/db/MSqlTransaction.h"
#include "documents/MInvoiceDbView.h"
#include "resources/MResources.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <memory>

// The sales list selecting a document wherever it stands: the row it selects is the
// document's row in the list read whole, and the rows around it, the rows read later
// below and after it are the list's rows at the same places; it runs a handful of
// statements that return a few pages of rows, never one past an OFFSET, and one
// statement for a document that the list does not show. The payment texts count the
// days overdue from the local date; the rows are compared without that count, so that
// midnight may pass while the test runs, and one case passes a day on purpose.
class TestInvoiceListLocate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectedRowIsTheListsRow_data();
    void selectedRowIsTheListsRow();
    void selectionReadsOnlyAroundTheRow();
    void buyerClickReadsAroundTheCurrentDocument_data();
    void buyerClickReadsAroundTheCurrentDocument();
    void refreshAfterASaveReadsTheSavedRowsOnce_data();
    void refreshAfterASaveReadsTheSavedRowsOnce();
    void selectionSurvivesResorts();
    void manySelectedSurviveResortsAndRefreshes_data();
    void manySelectedSurviveResortsAndRefreshes();
    void selectAllTakesEveryDocument_data();
    void selectAllTakesEveryDocument();
    void keptOrderTakesChanges_data();
    void keptOrderTakesChanges();
    void markInsideATransactionTellsNothing();
    void pagesHoldWhenTheDayChanges();
    void refreshCountsBackFromTheEnd_data();
    void refreshCountsBackFromTheEnd();

private:
    // The ids of the selected rows, read from `list` (the list in the table's order), sorted.
    QStringList selectedIds(const QList<QStringList>& list);

    QTemporaryDir m_dir;
    std::unique_ptr<MInvoiceDbView> m_view;
};

namespace {

// Sets the process's time zone, for the program and for SQLite's local time alike.
void setTimeZone(const QByteArray& zone)
{
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

// What happens to the documents between two refreshes of the list, each at a document.
enum Change {
    AnotherSaved,           // a new document issued last, shown next
    DeletedNearTheEnd,      // a document among the last rows read deleted
    SavedAndDeletedBefore,  // a new document saved, one long before the end deleted
    OldIssuedLast,          // a document long before the end issued again after the others
    SavedByAnotherProgram,  // a new document issued last, written on a connection of its own
};

// A copy of an early document as a new one issued on `day` of January 2031, after every
// generated document, to `buyer` (an SQL value) when given; its id.
int addDocument(int day, const QString& buyer = QString())
{
    QStringList statements{
        QStringLiteral("CREATE TEMP TABLE added AS SELECT * FROM invoice WHERE id = "
                       "(SELECT min(id) + 600 FROM invoice WHERE invoice_kind = 0)"),
        QStringLiteral("UPDATE added SET id = (SELECT max(id) + 1 FROM invoice), "
                       "date_put = '2031-01-%1 00:00:00'")
            .arg(day, 2, 10, QLatin1Char('0')),
        QStringLiteral("INSERT INTO invoice SELECT * FROM added"),
    };
    if (!buyer.isEmpty())
        statements.insert(2, QStringLiteral("UPDATE added SET id_buyer = ") + buyer);
    for (const QString& statement : statements) {
        if (!MTestDatabase::exec(statement))
            return -1;
    }
    const int id = MTestDatabase::value(QStringLiteral("SELECT id FROM added")).toInt();
    return MTestDatabase::exec(QStringLiteral("DROP TABLE added")) ? id : -1;
}

} // namespace

void TestInvoiceListLocate::initTestCase()
{
    initInvoiceResources();
    MBenchDatabase::Size size;
    size.documents = 1500;
    size.buyers = 200;
    size.products = 150;
    const QString path = m_dir.filePath(QStringLiteral("Invoice.db3"));
    QVERIFY(MBenchDatabase::generate(path, m_dir.path() + QLatin1Char('/'), size));
    QVERIFY(MTestDatabase::prepare(path));
    // Documents without a buyer's copy and a duplicate whose parent is gone give the sorts their NULLs.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_buyer = 0 WHERE id % 97 = 0")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_parent_invoice = 999999 WHERE id = "
                                               "(SELECT max(id) FROM invoice WHERE invoice_kind = 5)")));
    // Their buyer keys, as the start writes them.
    QCOMPARE(MBuyerOrderKeys::fill(), QString());
    m_view = openSalesList();
}

void TestInvoiceListLocate::cleanupTestCase()
{
    m_view.reset();
    MTestDatabase::close();
}

void TestInvoiceListLocate::selectedRowIsTheListsRow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");

    QTest::newRow("id") << 0 << int(Qt::AscendingOrder);
    QTest::newRow("id descending") << 0 << int(Qt::DescendingOrder);
    QTest::newRow("number") << 1 << int(Qt::AscendingOrder);
    QTest::newRow("issue date descending") << 8 << int(Qt::DescendingOrder);
    QTest::newRow("sale date") << 9 << int(Qt::AscendingOrder);
    QTest::newRow("buyer, some gone") << 5 << int(Qt::AscendingOrder);
    QTest::newRow("buyer descending, some gone") << 5 << int(Qt::DescendingOrder);
    QTest::newRow("gross descending") << 15 << int(Qt::DescendingOrder);
    QTest::newRow("payment text") << 12 << int(Qt::AscendingOrder);
}

void TestInvoiceListLocate::selectedRowIsTheListsRow()
{
    QFETCH(int, column);
    QFETCH(int, order);

    sortInvoiceList(m_view.get(), column, Qt::SortOrder(order));
    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    QVERIFY(list.size() > 1000);
    auto* model = qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
    QVERIFY(model->canLocateRows());
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    for (const int wanted : {0, 300, int(list.size()) / 2, int(list.size()) - 1}) {
        m_view->refreshFilter();
        const int id = list.at(wanted).first().toInt();
        m_view->setIdSelected(id);
        QCOMPARE(m_view->currentId(), id);
        QCOMPARE(m_view->tableView()->currentIndex().row(), wanted);
        // The rows around it, then rows read later: below it (a page between, the one
        // next to it) and after it.
        QVERIFY(model->rowCount() > wanted);
        for (int row = qMax(0, wanted - 128); row < qMin(model->rowCount(), wanted + 256); ++row)
            QCOMPARE(invoiceListRow(model, row), list.at(row));
        for (const int below : {wanted / 2, wanted - 129, wanted / 3}) {
            if (below >= 0)
                QCOMPARE(invoiceListRow(model, below), list.at(below));
        }
        while (model->canFetchMore())
            model->fetchMore();
        QCOMPARE(model->rowCount(), list.size());
        for (int row = wanted; row < list.size(); row += 97)
            QCOMPARE(invoiceListRow(model, row), list.at(row));
        QCOMPARE(invoiceListRow(model, list.size() - 1), list.last());
    }

    // A document the list does not show is found nowhere and leaves the rows and the selection as they are.
    m_view->refreshFilter();
    const int shown = model->rowCount();
    const int current = m_view->currentId();
    QCOMPARE(model->locateRow(9999999), -1);
    m_view->setIdSelected(9999999);
    QCOMPARE(m_view->currentId(), current);
    QCOMPARE(model->rowCount(), shown);
}

void TestInvoiceListLocate::selectionReadsOnlyAroundTheRow()
{
    sortInvoiceList(m_view.get(), 1, Qt::AscendingOrder);
    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    auto* model = qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
    const int wanted = list.size() - 400;
    {
        MTestStatementTrace trace;
        QCOMPARE(model->locateRow(list.at(wanted).first().toInt()), wanted);
        // The keys, the count, the rows before and from it.
        QVERIFY2(trace.statements.size() <= 4, qPrintable(trace.statements.join(QLatin1Char('\n'))));
        for (const QString& sql : qAsConst(trace.statements))
            QVERIFY2(!sql.contains(QLatin1String("OFFSET")), qPrintable(sql));
        QVERIFY2(trace.rows <= 2 + 128 + 256, qPrintable(QString::number(trace.rows)));
    }
    {
        // Read on after the window: one run from its last row's keys.
        MTestStatementTrace trace;
        model->fetchMore();
        for (const QString& sql : qAsConst(trace.statements))
            QVERIFY2(!sql.contains(QLatin1String("OFFSET")), qPrintable(sql));
        QVERIFY(trace.rows <= 1 + 256);
    }
    {
        MTestStatementTrace trace;
        QCOMPARE(model->locateRow(9999999), -1);
        QCOMPARE(trace.statements.size(), 1);
    }
}

void TestInvoiceListLocate::buyerClickReadsAroundTheCurrentDocument_data()
{
    QTest::addColumn<int>("order");

    QTest::newRow("ascending") << int(Qt::AscendingOrder);
    QTest::newRow("descending") << int(Qt::DescendingOrder);
}

// A click on "Kontrahent" in a list by number, at its newest document: the list tells the
// document's row by its buyer key and reads the rows around it, not every document's id
// nor the rows before it.
void TestInvoiceListLocate::buyerClickReadsAroundTheCurrentDocument()
{
    QFETCH(int, order);

    QTableView* table = m_view->tableView();
    table->selectionModel()->clear();
    sortInvoiceList(m_view.get(), 1, Qt::AscendingOrder);
    const int id = wholeInvoiceList(m_view.get()).last().first().toInt();
    m_view->setIdSelected(id);
    QCOMPARE(m_view->currentId(), id);
    {
        MTestStatementTrace trace;
        sortInvoiceList(m_view.get(), 5, Qt::SortOrder(order));
        QApplication::processEvents();
        QStringList statements;
        for (const QString& statement : qAsConst(trace.statements))
            statements << statement.simplified().left(60) + QStringLiteral(" .. ") + statement.right(60);
        const QString read = QStringLiteral("%1 rows (%2 of the list's columns) read by:\n%3")
                                 .arg(trace.rows)
                                 .arg(trace.widerRows)
                                 .arg(statements.join(QLatin1Char('\n')));
        // No statement reads the ids of the list: single values (the journal's mark, the
        // document's keys, the count of the rows before it) besides the rows shown.
        QVERIFY2(trace.rows - trace.widerRows <= 16, qPrintable(read));
        // The rows shown: the first page as the list opens, half a page before the
        // document and a page from it on, and the page after that.
        QVERIFY2(trace.widerRows <= 4 * 256, qPrintable(read));
    }
    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    const int wanted = rowOfDocument(list, id);
    QVERIFY(wanted >= 0);
    QCOMPARE(m_view->currentId(), id);
    QCOMPARE(table->currentIndex().row(), wanted);
    auto* model = qobject_cast<MSqlQueryModel*>(table->model());
    for (int row = qMax(0, wanted - 128); row < qMin(model->rowCount(), wanted + 256); ++row)
        QCOMPARE(invoiceListRow(model, row), list.at(row));
    while (model->canFetchMore())
        model->fetchMore();
    QCOMPARE(model->rowCount(), list.size());
    for (int row = 0; row < list.size(); row += 37)
        QCOMPARE(invoiceListRow(model, row), list.at(row));
}

void TestInvoiceListLocate::refreshAfterASaveReadsTheSavedRowsOnce_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("kept"); // kept in its order (no index gives it), read by the ids' pages
    QTest::addColumn<bool>("allSelected"); // every document selected before the save

    QTest::newRow("id, last") << 0 << int(Qt::AscendingOrder) << false << false;
    QTest::newRow("id descending, first") << 0 << int(Qt::DescendingOrder) << false << false;
    QTest::newRow("number, last") << 1 << int(Qt::AscendingOrder) << false << false;
    QTest::newRow("number, every document selected before") << 1 << int(Qt::AscendingOrder) << false << true;
    QTest::newRow("buyer, within the list") << 5 << int(Qt::AscendingOrder) << true << false;
    QTest::newRow("buyer, every document selected before") << 5 << int(Qt::AscendingOrder) << true << true;
    QTest::newRow("gross descending") << 15 << int(Qt::DescendingOrder) << true << false;
}

// The refresh after a document was saved selects the document alone, at its row in the list
// read whole and in view, with the list's rows around it and below it, and reads the rows of the list's
// columns only there, besides a row or two of its keys: not the list's first page as well,
// wherever the document stands.
void TestInvoiceListLocate::refreshAfterASaveReadsTheSavedRowsOnce()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(bool, kept);
    QFETCH(bool, allSelected);

    QTableView* table = m_view->tableView();
    table->selectionModel()->clear();
    sortInvoiceList(m_view.get(), column, Qt::SortOrder(order));
    if (allSelected)
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    // The list as it opens, at its first rows: the view reads no more of them.
    table->scrollToTop();
    // A document issued after all others, to a buyer in the middle of the names.
    const int id = addDocument(2, QStringLiteral("(SELECT id FROM invoice_buyer ORDER BY firm LIMIT 1 OFFSET 100)"));
    QVERIFY(id > 0);
    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    const int wanted = rowOfDocument(list, id);
    QVERIFY(wanted >= 0);
    // Half a page before the row and a page from it on; or the pages of ids that hold the
    // rows shown around it.
    const int size = list.size();
    int needed = qMin(wanted, 128) + qMin(size - wanted, 256);
    if (kept) {
        needed = 0;
        for (int page = qMax(wanted - 40, 0) / 256; page <= qMin(wanted + 40, size - 1) / 256; ++page)
            needed += qMin(256, size - page * 256);
    }

    auto* model = qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
    {
        MTestStatementTrace trace;
        m_view->reloadView(7, id);
        QApplication::processEvents();
        QStringList statements;
        for (const QString& statement : qAsConst(trace.statements))
            statements << statement.simplified().left(80) + QStringLiteral(" .. ") + statement.right(40);
        QVERIFY2(trace.widerRows <= needed + 2, qPrintable(QStringLiteral("%1 rows of the list's columns read by:\n%2")
                                                               .arg(trace.widerRows)
                                                               .arg(statements.join(QLatin1Char('\n')))));
    }
    QCOMPARE(m_view->currentId(), id);
    QCOMPARE(table->currentIndex().row(), wanted);
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), wanted);
    QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(table->currentIndex()).center()));
    for (int row = qMax(0, wanted - 128); row < qMin(model->rowCount(), wanted + 256); ++row)
        QCOMPARE(invoiceListRow(model, row), list.at(row));
    for (const int below : {0, wanted / 2, wanted - 129}) {
        if (below >= 0)
            QCOMPARE(invoiceListRow(model, below), list.at(below));
    }
    while (model->canFetchMore())
        model->fetchMore();
    QCOMPARE(model->rowCount(), list.size());
    QCOMPARE(invoiceListRow(model, list.size() - 1), list.last());
    // The other cases count on the generated documents alone.
    QVERIFY(MTestDatabase::exec(QStringLiteral("DELETE FROM invoice WHERE id = %1").arg(id)));
    m_view->reloadView(7, 0);
}

void TestInvoiceListLocate::selectionSurvivesResorts()
{
    sortInvoiceList(m_view.get(), 0, Qt::AscendingOrder);
    const QList<QStringList> byId = wholeInvoiceList(m_view.get());
    const int first = byId.at(byId.size() / 2).first().toInt();
    const int second = byId.at(byId.size() - 3).first().toInt();
    m_view->setIdSelected(second);
    m_view->setIdSelected(first);
    const QModelIndex secondRow = m_view->tableView()->model()->index(byId.size() - 3, 0);
    m_view->tableView()->selectionModel()->select(secondRow, QItemSelectionModel::Select | QItemSelectionModel::Rows);

    for (const auto& sort : QList<QPair<int, Qt::SortOrder>>{{8, Qt::AscendingOrder}, {1, Qt::DescendingOrder},
                                                           {5, Qt::AscendingOrder}, {0, Qt::AscendingOrder}}) {
        sortInvoiceList(m_view.get(), sort.first, sort.second);
        const QList<QStringList> list = wholeInvoiceList(m_view.get());
        QCOMPARE(m_view->currentId(), first);
        QStringList selected;
        for (const QModelIndex& index : m_view->tableView()->selectionModel()->selectedRows(0))
            selected << list.at(index.row()).first();
        selected.sort();
        QStringList expected{QString::number(first), QString::number(second)};
        expected.sort();
        QCOMPARE(selected, expected);
        QCOMPARE(list.at(m_view->tableView()->currentIndex().row()).first().toInt(), first);
    }
}

QStringList TestInvoiceListLocate::selectedIds(const QList<QStringList>& list)
{
    QStringList ids;
    const QItemSelection selection = m_view->tableView()->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            ids << (row < list.size() ? list.at(row).first() : QStringLiteral("row %1").arg(row));
    }
    ids.sort();
    ids.removeDuplicates();
    return ids;
}

void TestInvoiceListLocate::manySelectedSurviveResortsAndRefreshes_data()
{
    QTest::addColumn<int>("from"); // below 0: that column descending
    QTest::addColumn<int>("to"); // -1: a change notice re-runs the list in its order
    QTest::addColumn<int>("selected"); // -1: all, by Ctrl+A
    QTest::addColumn<bool>("spread");  // Ctrl+clicked over the whole list, else from the top

    QTest::newRow("1, buyer to number") << 5 << 1 << 1 << false;
    QTest::newRow("500, buyer to number") << 5 << 1 << 500 << false;
    QTest::newRow("all, buyer to number") << 5 << 1 << -1 << false;
    QTest::newRow("500, number to buyer") << 1 << 5 << 500 << false;
    QTest::newRow("all, issue date to gross") << 8 << 15 << -1 << false;
    QTest::newRow("500, refreshed by number") << 1 << -1 << 500 << false;
    QTest::newRow("500, refreshed by buyer") << 5 << -1 << 500 << false;
    QTest::newRow("all, refreshed by buyer") << 5 << -1 << -1 << false;
    QTest::newRow("all, refreshed by number") << 1 << -1 << -1 << false;
    QTest::newRow("2 spread, buyer to number") << 5 << 1 << 2 << true;
    QTest::newRow("3 spread, issue date to gross") << 8 << 15 << 3 << true;
    QTest::newRow("9 spread, issue date to gross") << 8 << 15 << 9 << true;
    QTest::newRow("16 spread, buyer to number") << 5 << 1 << 16 << true;
    QTest::newRow("32 spread, number to buyer") << 1 << 5 << 32 << true;
    QTest::newRow("64 spread, buyer to number") << 5 << 1 << 64 << true;
    QTest::newRow("64 spread, number descending to sale date") << -1 << 9 << 64 << true;
    QTest::newRow("16 spread, refreshed by buyer") << 5 << -1 << 16 << true;
    QTest::newRow("64 spread, refreshed by number") << 1 << -1 << 64 << true;
}

// Many documents selected (the first rows, as a shift-click leaves them, rows spread
// over the whole list by Ctrl+clicks, or all) stay selected with the same one current,
// and the list reads the wide rows of a few pages only, never those up to the last
// selected row.
void TestInvoiceListLocate::manySelectedSurviveResortsAndRefreshes()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, selected);
    QFETCH(bool, spread);

    MTableView* table = m_view->tableView();
    table->selectionModel()->clearSelection();
    sortInvoiceList(m_view.get(), 0, Qt::AscendingOrder);
    sortInvoiceList(m_view.get(), qAbs(from), from < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    const QList<QStringList> before = wholeInvoiceList(m_view.get());
    QVERIFY(before.size() > 1000);
    QAbstractItemModel* model = table->model();
    while ((spread || model->rowCount() < 800) && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    table->selectionModel()->clearSelection();
    QVector<int> spreadRows;
    for (int i = 0; spread && i < selected; ++i)
        spreadRows << (2 * i + 1) * before.size() / (2 * selected);
    const int currentRow = spread ? spreadRows.at(selected / 2) : selected == 1 ? 700 : 250;
    table->selectionModel()->setCurrentIndex(model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    if (selected == -1) {
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    } else if (spread) {
        // The current row is clicked last.
        std::rotate(spreadRows.begin(), spreadRows.begin() + selected / 2 + 1, spreadRows.end());
        for (const int row : qAsConst(spreadRows)) {
            table->scrollTo(model->index(row, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              QPoint(10, table->rowViewportPosition(row) + table->rowHeight(row) / 2));
        }
    } else {
        const int first = selected == 1 ? currentRow : 0;
        table->selectionModel()->select(QItemSelection(model->index(first, 0), model->index(first + selected - 1, 0)),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList expected;
    for (int row = 0; row < before.size(); ++row) {
        if (selected == -1 || (selected == 1 && row == currentRow) || (spread && spreadRows.contains(row))
            || (selected > 1 && !spread && row < selected))
            expected << before.at(row).first();
    }
    expected.sort();
    QCOMPARE(selectedIds(before), expected);
    const int currentId = before.at(currentRow).first().toInt();
    QCOMPARE(m_view->currentId(), currentId);

    MTestStatementTrace trace;
    if (to >= 0)
        sortInvoiceList(m_view.get(), to, Qt::AscendingOrder);
    else
        m_view->reloadView(7, 0);
    QApplication::processEvents();
    QVERIFY2(trace.widerRows <= 4 * 256, qPrintable(QString::number(trace.widerRows)));

    const QList<QStringList> after = wholeInvoiceList(m_view.get());
    QCOMPARE(selectedIds(after), expected);
    QCOMPARE(m_view->currentId(), currentId);
    QCOMPARE(after.at(table->currentIndex().row()).first().toInt(), currentId);
    // The rows shown around the current one are the list's rows.
    auto* rows = qobject_cast<MSqlQueryModel*>(model);
    for (int row = qMax(0, table->currentIndex().row() - 20); row < table->currentIndex().row() + 20; ++row)
        QCOMPARE(invoiceListRow(rows, row), after.at(row));
}

void TestInvoiceListLocate::selectAllTakesEveryDocument_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");

    QTest::newRow("number (indexed)") << 1 << int(Qt::AscendingOrder);
    QTest::newRow("id descending (indexed)") << 0 << int(Qt::DescendingOrder);
    QTest::newRow("buyer (unindexed)") << 5 << int(Qt::AscendingOrder);
    QTest::newRow("gross descending (unindexed)") << 15 << int(Qt::DescendingOrder);
}

// Ctrl+A selects every document that the list shows, not only the rows fetched so far.
void TestInvoiceListLocate::selectAllTakesEveryDocument()
{
    QFETCH(int, column);
    QFETCH(int, order);

    // Nothing selected, so that the re-query reads only the first rows.
    m_view->tableView()->selectionModel()->clear();
    sortInvoiceList(m_view.get(), column, Qt::SortOrder(order));
    m_view->refreshFilter();
    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    QVERIFY(list.size() > 1000);
    QVERIFY(m_view->tableView()->model()->rowCount() < list.size());
    QStringList every;
    for (const QStringList& row : list)
        every << row.first();
    every.sort();

    QTest::keyClick(m_view->tableView(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_view->tableView()->model()->rowCount(), list.size());
    QCOMPARE(selectedIds(list), every);
    QCOMPARE(m_view->selectedRowCount(), list.size());
}

void TestInvoiceListLocate::keptOrderTakesChanges_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("elsewhere"); // written by another program, on a connection of its own
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<bool>("sortedAgain");

    const QString document = QStringLiteral("(SELECT min(id) + 700 FROM invoice)");
    const QString parent = QStringLiteral("(SELECT max(id_parent_invoice) FROM invoice WHERE invoice_kind = 5 "
                                          "AND id_parent_invoice IN (SELECT id FROM invoice))");
    QTest::newRow("nothing changed") << QStringList() << false << false << false;
    QTest::newRow("document moved to another buyer")
        << QStringList{QStringLiteral("UPDATE invoice SET id_buyer = (SELECT max(id) FROM invoice_buyer) WHERE id = ")
                       + document}
        << false << false << false;
    QTest::newRow("buyer's copy renamed, its documents move")
        << QStringList{QStringLiteral("UPDATE invoice_buyer SET firm = 'Ąbc' WHERE id = (SELECT id_buyer FROM invoice "
                                      "WHERE id = ")
                       + document + QLatin1Char(')')}
        << false << false << false;
    QTest::newRow("document with duplicates moved, they follow")
        << QStringList{QStringLiteral("UPDATE invoice SET id_buyer = (SELECT min(id) FROM invoice_buyer) WHERE id = ")
                       + parent}
        << false << false << false;
    QTest::newRow("document added")
        << QStringList{QStringLiteral("CREATE TEMP TABLE added AS SELECT * FROM invoice WHERE id = ") + document,
                       QStringLiteral("UPDATE added SET id = (SELECT max(id) + 1 FROM invoice), id_buyer = 0"),
                       QStringLiteral("INSERT INTO invoice SELECT * FROM added"), QStringLiteral("DROP TABLE added")}
        << false << false << false;
    QTest::newRow("document deleted")
        << QStringList{QStringLiteral("DELETE FROM invoice WHERE id = ") + document + QStringLiteral(" + 1")}
        << false << false << false;
    QTest::newRow("many documents changed")
        << QStringList{QStringLiteral("UPDATE invoice SET place_put = place_put || ' ' WHERE id % 2 = 0")}
        << false << false << true;
    QTest::newRow("journal lost with a table made again")
        << QStringList{QStringLiteral("DROP TRIGGER temp.document_change_invoice_update"),
                       QStringLiteral("UPDATE invoice SET id_buyer = 0 WHERE id = ") + document}
        << false << false << true;
    QTest::newRow("seller renamed: every row may change")
        << QStringList{QStringLiteral("UPDATE seller SET firm = firm || ' ' WHERE id = (SELECT min(id) FROM seller)")}
        << false << false << true;
    // A line's quantity is no column that the journal watches; the repair then
    // rewrites the document's amounts, and every other document's, and writes the buyer
    // key that the list lacked: it reads its rows by the keys, and sorts none.
    QTest::newRow("line changed, then the data repaired")
        << QStringList{QStringLiteral("UPDATE invoice_product_misc SET amount = amount + 7 WHERE id_invoice = ")
                       + document}
        << false << true << false;
    // Many entries of the journal for few documents.
    QStringList saves;
    for (int save = 0; save < 300; ++save)
        saves << QStringLiteral("UPDATE invoice SET place_put = place_put WHERE id = ") + document;
    QTest::newRow("one document saved again and again") << saves << false << false << false;
    // An insert that replaces a row deletes it without its delete trigger.
    QTest::newRow("buyer's copy replaced, its documents move")
        << QStringList{QStringLiteral("INSERT OR REPLACE INTO invoice_buyer (id, firm, time_create, time_modify) "
                                      "SELECT id, 'Ąaa', time_create, time_modify FROM invoice_buyer WHERE id = "
                                      "(SELECT id_buyer FROM invoice WHERE id_buyer > 0 AND id > ")
                       + document + QStringLiteral(" ORDER BY id LIMIT 1)")}
        << false << false << false;
    QTest::newRow("another program adds a document and moves one")
        << QStringList{QStringLiteral("CREATE TEMP TABLE added AS SELECT * FROM invoice WHERE id = ") + document,
                       QStringLiteral("UPDATE added SET id = (SELECT max(id) + 1 FROM invoice), id_buyer = "
                                      "(SELECT min(id) FROM invoice_buyer)"),
                       QStringLiteral("INSERT INTO invoice SELECT * FROM added"), QStringLiteral("DROP TABLE added"),
                       QStringLiteral("UPDATE invoice SET id_buyer = (SELECT max(id) FROM invoice_buyer) WHERE id = ")
                           + document + QStringLiteral(" + 5")}
        << true << false << true;
    // After the repair's many entries the journal puts in single changes again.
    QTest::newRow("document moved after the repair")
        << QStringList{QStringLiteral("UPDATE invoice SET id_buyer = (SELECT min(id) FROM invoice_buyer) WHERE id = ")
                       + document}
        << false << false << false;
}

// Opened again on the same statement, the list sorted by buyer keeps its order and puts
// in only the documents changed since; its rows are still the list's rows, all of them.
void TestInvoiceListLocate::keptOrderTakesChanges()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, elsewhere);
    QFETCH(bool, repaired);
    QFETCH(bool, sortedAgain);

    m_view->tableView()->selectionModel()->clear();
    // A document without its buyer key, as another program leaves it: the list sorts the
    // names themselves, and keeps their order from one opening to the next.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET buyer_order = NULL WHERE id = "
                                               "(SELECT min(id) FROM invoice)")));
    sortInvoiceList(m_view.get(), 5, Qt::DescendingOrder);
    m_view->refreshFilter();
    if (elsewhere) {
        const QString error = MTestDatabase::writeApart(m_dir.filePath(QStringLiteral("Invoice.db3")),
                                                        changes.join(QStringLiteral(";\n")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    for (const QString& change : elsewhere ? QStringList() : changes)
        QVERIFY2(MTestDatabase::exec(change), qPrintable(change));
    if (repaired) {
        const MDataRepair::Result repair = MDataRepair::run(0, m_dir.path() + QLatin1Char('/'));
        QVERIFY2(repair.ok(), qPrintable(repair.firstError));
        QVERIFY(!repair.changed.isEmpty());
    }
    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    auto* model = qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
    {
        MTestStatementTrace trace;
        m_view->refreshFilter();
        // A sort of the ids steps through every row of the list.
        QCOMPARE(trace.rows >= list.size(), sortedAgain);
    }
    while (model->canFetchMore())
        model->fetchMore();
    QCOMPARE(model->rowCount(), list.size());
    for (int row = 0; row < list.size(); ++row)
        QCOMPARE(invoiceListRow(model, row), list.at(row));
}

// A list opened inside a transaction takes a mark that tells nothing: the transaction's
// writes, and with them the journal's entries that the mark would count, may yet be
// undone, and the entries written after it then come under the same numbers.
void TestInvoiceListLocate::markInsideATransactionTellsNothing()
{
    m_view->tableView()->selectionModel()->clear();
    sortInvoiceList(m_view.get(), 5, Qt::DescendingOrder);
    m_view->refreshFilter();
    QCOMPARE(MSqlTransaction::begin(), QString());
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_buyer = 0 WHERE id = "
                                               "(SELECT min(id) + 400 FROM invoice)")));
    m_view->refreshFilter();
    QCOMPARE(MSqlTransaction::rollback(), QString());
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_buyer = 0 WHERE id = "
                                               "(SELECT min(id) + 900 FROM invoice)")));
    m_view->refreshFilter();

    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    auto* model = qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
    while (model->canFetchMore())
        model->fetchMore();
    QCOMPARE(model->rowCount(), list.size());
    for (int row = 0; row < list.size(); ++row)
        QCOMPARE(invoiceListRow(model, row), list.at(row));
}

// Sorted by the payment state, the list is read on in pages after the day has changed:
// documents due on the day it was opened are overdue the next, and the rows read later
// must still be the list as it was opened, none twice and none left out.
void TestInvoiceListLocate::pagesHoldWhenTheDayChanges()
{
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Pago Pago (UTC-11) and Kiritimati (UTC+14) are always a day or two apart.
    setTimeZone("Pacific/Pago_Pago");
    const QDate opened = QDate::currentDate();
    QVERIFY(MTestDatabase::exec(QStringLiteral("CREATE TEMP TABLE saved_payment AS "
                                               "SELECT id, is_payed, is_cancelled, date_pay FROM invoice")));
    // Due on the opening day (unpaid, before the page's end) or long after (still unpaid later).
    QVERIFY(MTestDatabase::exec(
        QStringLiteral("UPDATE invoice SET is_payed = 0, is_cancelled = 0, date_pay = CASE WHEN id <= 1000 "
                       "THEN '%1 00:00:00' ELSE '2099-01-01 00:00:00' END")
            .arg(opened.toString(Qt::ISODate))));

    // Nothing selected: the list shows its first page only.
    m_view->tableView()->selectionModel()->clear();
    sortInvoiceList(m_view.get(), 12, Qt::AscendingOrder);
    auto* model = qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
    QList<int> expected;
    for (const QStringList& row : wholeInvoiceList(m_view.get()))
        expected << row.first().toInt();
    QVERIFY(model->canFetchMore());
    QList<int> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->record(row).value(0).toInt();
    // The first page reaches into the documents due on the opening day.
    QVERIFY(ids.size() < 1000 && ids.last() <= 1000);

    setTimeZone("Pacific/Kiritimati");
    const bool dayChanged = QDate::currentDate() > opened;
    while (model->canFetchMore())
        model->fetchMore();
    for (int row = ids.size(); row < model->rowCount(); ++row)
        ids << model->record(row).value(0).toInt();

    setTimeZone(hadZone ? zone : QByteArray());
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "UPDATE invoice SET (is_payed, is_cancelled, date_pay) = (SELECT is_payed, is_cancelled, date_pay "
        "FROM saved_payment p WHERE p.id = invoice.id)")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("DROP TABLE saved_payment")));
    QVERIFY(dayChanged);
    QCOMPARE(ids, expected);
}

void TestInvoiceListLocate::refreshCountsBackFromTheEnd_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("change");
    // The list first shown at its start, then the document selected in it, as the
    // program starts; else the list refreshed at the document, as after a save.
    QTest::addColumn<bool>("selectedInTheList");
    QTest::addColumn<bool>("fromTheEnd"); // the rows before the document go uncounted

    QTest::newRow("id, another document saved") << 0 << int(AnotherSaved) << false << true;
    QTest::newRow("number, another document saved") << 1 << int(AnotherSaved) << false << true;
    QTest::newRow("id, selected in the list, another saved") << 0 << int(AnotherSaved) << true << true;
    QTest::newRow("id, a document near the end deleted") << 0 << int(DeletedNearTheEnd) << false << true;
    QTest::newRow("number, a document near the end deleted") << 1 << int(DeletedNearTheEnd) << false << true;
    QTest::newRow("id, one saved and an old one deleted") << 0 << int(SavedAndDeletedBefore) << false << false;
    QTest::newRow("number, an old document issued last") << 1 << int(OldIssuedLast) << false << false;
    QTest::newRow("number, selected in the list, an old one issued last")
        << 1 << int(OldIssuedLast) << true << false;
    QTest::newRow("id, saved by another program") << 0 << int(SavedByAnotherProgram) << false << false;
    QTest::newRow("number, saved by another program") << 1 << int(SavedByAnotherProgram) << false << false;
}

// The refresh after a save at the document saved, near the list's end, counts its row
// back from the end that the refresh before read, where the documents changed since
// allow: its row is the list's row, and the rows before it go uncounted. Where they do
// not (a change before those rows, another program's write), they are counted.
void TestInvoiceListLocate::refreshCountsBackFromTheEnd()
{
    QFETCH(int, column);
    QFETCH(int, change);
    QFETCH(bool, selectedInTheList);
    QFETCH(bool, fromTheEnd);

    QTableView* table = m_view->tableView();
    table->selectionModel()->clear();
    sortInvoiceList(m_view.get(), column, Qt::AscendingOrder);
    const int first = addDocument(2);
    QVERIFY(first > 0);
    if (selectedInTheList) {
        m_view->reloadView(7, 0);
        QVERIFY(table->model()->canFetchMore(QModelIndex()));
        m_view->setIdSelected(first);
    } else {
        m_view->reloadView(7, first);
    }
    QCOMPARE(table->currentIndex().row(), rowOfDocument(wholeInvoiceList(m_view.get()), first));

    int shown = first;
    int added = 0;
    const QString old =
        QStringLiteral("(SELECT id FROM invoice WHERE invoice_kind = 0 ORDER BY id LIMIT 1 OFFSET 300)");
    const QString nearTheEnd =
        QStringLiteral("(SELECT max(id) FROM invoice WHERE invoice_kind = 0 AND id < %1)").arg(first);
    QStringList statements;
    switch (Change(change)) {
    case AnotherSaved:
        added = shown = addDocument(3);
        break;
    case DeletedNearTheEnd:
        statements << QStringLiteral("DELETE FROM invoice WHERE id = ") + nearTheEnd;
        break;
    case SavedAndDeletedBefore:
        added = shown = addDocument(3);
        statements << QStringLiteral("DELETE FROM invoice WHERE id = ") + old;
        break;
    case OldIssuedLast:
        statements << QStringLiteral("UPDATE invoice SET date_put = '2031-01-09 00:00:00' WHERE id = ") + old;
        break;
    case SavedByAnotherProgram: {
        added = shown = MTestDatabase::value(QStringLiteral("SELECT max(id) + 1 FROM invoice")).toInt();
        const QString error = MTestDatabase::writeApart(
            m_dir.filePath(QStringLiteral("Invoice.db3")),
            QStringLiteral("CREATE TEMP TABLE added AS SELECT * FROM invoice WHERE id = %1;"
                           "UPDATE added SET id = %2, date_put = '2031-01-03 00:00:00';"
                           "INSERT INTO invoice SELECT * FROM added")
                .arg(first)
                .arg(added));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        break;
    }
    }
    for (const QString& statement : qAsConst(statements))
        QVERIFY2(MTestDatabase::exec(statement), qPrintable(statement));
    QVERIFY(added >= 0);

    const QList<QStringList> list = wholeInvoiceList(m_view.get());
    const int wanted = rowOfDocument(list, shown);
    QVERIFY(wanted > list.size() - 128);
    auto* model = qobject_cast<MSqlQueryModel*>(table->model());
    qint64 steps = 0;
    {
        MTestStatementTrace trace;
        m_view->reloadView(7, shown);
        // The list's reads by its key alone: the filter tree's reads of the saved
        // documents' entries are the panel's, of a size of their own.
        steps = trace.narrowStepsOf(QStringLiteral("idx"));
    }
    QCOMPARE(m_view->currentId(), shown);
    QCOMPARE(table->currentIndex().row(), wanted);
    for (int row = qMax(0, wanted - 128); row < model->rowCount(); ++row)
        QCOMPARE(invoiceListRow(model, row), list.at(row));
    QCOMPARE(invoiceListRow(model, wanted / 2), list.at(wanted / 2));
    while (model->canFetchMore())
        model->fetchMore();
    QCOMPARE(model->rowCount(), list.size());

    // The same document located by a count of the rows before it.
    qint64 counted = 0;
    {
        MTestStatementTrace trace;
        QCOMPARE(model->locateRow(shown), wanted);
        counted = trace.narrowStepsOf(QStringLiteral("idx"));
    }
    QVERIFY2((steps < counted / 2) == fromTheEnd, qPrintable(QStringLiteral("%1 steps in the refresh, %2 in a count "
                                                                             "of the rows before")
                                                                  .arg(steps)
                                                                  .arg(counted)));
}

INVOICE_TEST_MAIN(TestInvoiceListLocate)
#include "tst_invoicelistlocate.moc"
