#include "MBenchDatabase.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/MSqliteHandle.h"
#include "documents/MInvoiceDbView.h"
#include "resources/MResources.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

// The sales list selecting a document wherever it stands: the row it selects is the
// document's row in the list read whole, and the rows around it, the rows read later
// below and after it are the list's rows at the same places; it runs a handful of
// statements that return a few pages of rows, never one past an OFFSET, and one
// statement for a document that the list does not show.
class TestInvoiceListLocate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectedRowIsTheListsRow_data();
    void selectedRowIsTheListsRow();
    void selectionReadsOnlyAroundTheRow();
    void selectionSurvivesResorts();

private:
    QList<QStringList> wholeList();
    void sortBy(int column, Qt::SortOrder order);

    QTemporaryDir m_dir;
    std::unique_ptr<MInvoiceDbView> m_view;
};

namespace {

// The statements that the default connection runs while it lives, and the rows they return.
class MStatementTrace
{
public:
    MStatementTrace()
        : m_db(MSqliteHandle::of(QSqlDatabase::database()))
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &MStatementTrace::traced, this);
    }
    ~MStatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }

    QStringList statements;
    int rows = 0;

private:
    static int traced(unsigned event, void* context, void* statement, void* /*detail*/)
    {
        auto* trace = static_cast<MStatementTrace*>(context);
        if (event == SQLITE_TRACE_ROW)
            ++trace->rows;
        else
            trace->statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    }
    sqlite3* m_db;
};

// The values of a row as the model holds them, before their display.
QStringList modelRow(MSqlQueryModel* model, int row)
{
    const QSqlRecord record = model->record(row);
    QStringList values;
    for (int column = 0; column < record.count(); ++column)
        values << (record.isNull(column) ? QStringLiteral("<NULL>") : record.value(column).toString());
    return values;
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
    m_view = std::make_unique<MInvoiceDbView>(nullptr, nullptr, 7);
    m_view->initWidget();
    m_view->afterInitWidget();
    m_view->resize(1000, 600);
    m_view->show();
}

void TestInvoiceListLocate::cleanupTestCase()
{
    m_view.reset();
    MTestDatabase::close();
}

void TestInvoiceListLocate::sortBy(int column, Qt::SortOrder order)
{
    QHeaderView* header = m_view->tableView()->horizontalHeader();
    if (header->sortIndicatorSection() == column && header->sortIndicatorOrder() == order)
        m_view->refreshFilter();
    else
        header->setSortIndicator(column, order);
}

// The list's statement read to its end, row by row as text.
QList<QStringList> TestInvoiceListLocate::wholeList()
{
    QList<QStringList> rows;
    QSqlQuery query;
    if (!query.exec(m_view->buildSqlQuery(false, false, false)))
        return rows;
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < query.record().count(); ++column)
            row << (query.isNull(column) ? QStringLiteral("<NULL>") : query.value(column).toString());
        rows << row;
    }
    return rows;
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

    sortBy(column, Qt::SortOrder(order));
    const QList<QStringList> list = wholeList();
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
            QCOMPARE(modelRow(model, row), list.at(row));
        for (const int below : {wanted / 2, wanted - 129, wanted / 3}) {
            if (below >= 0)
                QCOMPARE(modelRow(model, below), list.at(below));
        }
        while (model->canFetchMore())
            model->fetchMore();
        QCOMPARE(model->rowCount(), list.size());
        for (int row = wanted; row < list.size(); row += 97)
            QCOMPARE(modelRow(model, row), list.at(row));
        QCOMPARE(modelRow(model, list.size() - 1), list.last());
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
    sortBy(1, Qt::AscendingOrder);
    const QList<QStringList> list = wholeList();
    auto* model = qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
    const int wanted = list.size() - 400;
    {
        MStatementTrace trace;
        QCOMPARE(model->locateRow(list.at(wanted).first().toInt()), wanted);
        // The keys, the count, the rows before and from it.
        QVERIFY2(trace.statements.size() <= 4, qPrintable(trace.statements.join(QLatin1Char('\n'))));
        for (const QString& sql : qAsConst(trace.statements))
            QVERIFY2(!sql.contains(QLatin1String("OFFSET")), qPrintable(sql));
        QVERIFY2(trace.rows <= 2 + 128 + 256, qPrintable(QString::number(trace.rows)));
    }
    {
        // Read on after the window: one run from its last row's keys.
        MStatementTrace trace;
        model->fetchMore();
        for (const QString& sql : qAsConst(trace.statements))
            QVERIFY2(!sql.contains(QLatin1String("OFFSET")), qPrintable(sql));
        QVERIFY(trace.rows <= 1 + 256);
    }
    {
        MStatementTrace trace;
        QCOMPARE(model->locateRow(9999999), -1);
        QCOMPARE(trace.statements.size(), 1);
    }
}

void TestInvoiceListLocate::selectionSurvivesResorts()
{
    sortBy(0, Qt::AscendingOrder);
    const QList<QStringList> byId = wholeList();
    const int first = byId.at(byId.size() / 2).first().toInt();
    const int second = byId.at(byId.size() - 3).first().toInt();
    m_view->setIdSelected(second);
    m_view->setIdSelected(first);
    const QModelIndex secondRow = m_view->tableView()->model()->index(byId.size() - 3, 0);
    m_view->tableView()->selectionModel()->select(secondRow, QItemSelectionModel::Select | QItemSelectionModel::Rows);

    for (const auto& sort : QList<QPair<int, Qt::SortOrder>>{{8, Qt::AscendingOrder}, {1, Qt::DescendingOrder},
                                                           {5, Qt::AscendingOrder}, {0, Qt::AscendingOrder}}) {
        sortBy(sort.first, sort.second);
        const QList<QStringList> list = wholeList();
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

INVOICE_TEST_MAIN(TestInvoiceListLocate)
#include "tst_invoicelistlocate.moc"
