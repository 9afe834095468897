#include "MBenchDatabase.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestInvoiceList.h"
#include "MTestStatementTrace.h"
#include "data/documents/MPaymentControl.h"
#include "documents/MInvoiceDbView.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The sales list of a long database read far: a document deleted anywhere leaves the
// document that took its place current, found by its id with the rows around it read,
// never the rows up to it; a list scrolled to its end keeps the rows of a few pages
// only, and shows the list's rows wherever it is scrolled back.
class TestInvoiceListPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void deleteMakesTheNeighbourCurrent_data();
    void deleteMakesTheNeighbourCurrent();
    void listReadToItsEndKeepsFewRows_data();
    void listReadToItsEndKeepsFewRows();
    void refreshAfterAPaymentReadsAroundTheDocument_data();
    void refreshAfterAPaymentReadsAroundTheDocument();

private:
    MSqlQueryModel* model() const;
    // The list with nothing selected, sorted by `column` in `order`, read whole.
    QList<QStringList> listSortedBy(int column, Qt::SortOrder order);

    QTemporaryDir m_dir;
    std::unique_ptr<MInvoiceDbView> m_view;
};

namespace {

const int documents = 12000;
// The most rows a list holds however far it was read: the pages of a screen or two and
// of the rows last read, not the list.
const int rowsKeptAtMost = 40 * 256;

} // namespace

void TestInvoiceListPages::initTestCase()
{
    initInvoiceResources();
    MBenchDatabase::Size size;
    size.documents = documents;
    size.buyers = documents / 10;
    size.products = documents / 20;
    const QString path = m_dir.filePath(QStringLiteral("Invoice.db3"));
    QVERIFY(MBenchDatabase::generate(path, m_dir.path() + QLatin1Char('/'), size));
    QVERIFY(MTestDatabase::prepare(path));
    m_view = openSalesList();
}

void TestInvoiceListPages::cleanupTestCase()
{
    m_view.reset();
    MTestDatabase::close();
}

MSqlQueryModel* TestInvoiceListPages::model() const
{
    return qobject_cast<MSqlQueryModel*>(m_view->tableView()->model());
}

QList<QStringList> TestInvoiceListPages::listSortedBy(int column, Qt::SortOrder order)
{
    m_view->tableView()->selectionModel()->clear();
    sortInvoiceList(m_view.get(), column, order);
    return wholeInvoiceList(m_view.get());
}

void TestInvoiceListPages::deleteMakesTheNeighbourCurrent_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("place"); // 0 first, 1 middle, 2 last row of the list

    for (const int column : {0, 1}) {
        const char* order = column == 0 ? "id" : "number";
        QTest::addRow("%s, first", order) << column << 0;
        QTest::addRow("%s, middle", order) << column << 1;
        QTest::addRow("%s, last", order) << column << 2;
    }
}

// "Usuń" on the only selected document: the next document in the list's order (the one
// before it for the last) is current and selected alone, at its row in the list read
// whole and in view, and the list's columns are read only for the rows around it.
void TestInvoiceListPages::deleteMakesTheNeighbourCurrent()
{
    QFETCH(int, column);
    QFETCH(int, place);

    QTableView* table = m_view->tableView();
    const QList<QStringList> before = listSortedBy(column, Qt::AscendingOrder);
    QVERIFY(before.size() > 10000);
    // Documents that others refer to cannot be deleted: the nearest one that can.
    const auto deletable = [&before](int row, int step) {
        for (; row >= 0 && row < before.size(); row += step) {
            const QString referring =
                QStringLiteral("SELECT (SELECT COUNT(*) FROM invoice WHERE id_parent_invoice = %1) + "
                               "(SELECT COUNT(*) FROM invoice_join WHERE id_invoice_join = %1)")
                    .arg(before.at(row).first());
            if (MTestDatabase::value(referring).toInt() == 0)
                return row;
        }
        return -1;
    };
    const int row = place == 0 ? deletable(0, 1) : place == 1 ? deletable(before.size() / 2, 1)
                                                              : deletable(before.size() - 1, -1);
    QVERIFY(row >= 0);
    const bool last = row == before.size() - 1;
    QCOMPARE(last, place == 2);
    const int id = before.at(row).first().toInt();
    const int neighbour = before.at(last ? row - 1 : row + 1).first().toInt();

    m_view->setIdSelected(id);
    QCOMPARE(m_view->currentId(), id);
    QCOMPARE(m_view->selectedRowCount(), 1);
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    {
        MTestStatementTrace trace;
        m_view->doDocDelete();
        QApplication::processEvents();
        // Half a page before the row and a page from it, a few rows of the quick view.
        QVERIFY2(trace.widerRows <= 128 + 256 + 16, qPrintable(QString::number(trace.widerRows)));
    }
    MMessageBox::takeShown();
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE id = %1").arg(id)).toInt(), 0);

    const QList<QStringList> after = wholeInvoiceList(m_view.get());
    const int wanted = rowOfDocument(after, neighbour);
    QCOMPARE(wanted, last ? row - 1 : row);
    QCOMPARE(m_view->currentId(), neighbour);
    QCOMPARE(table->currentIndex().row(), wanted);
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), wanted);
    QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(table->currentIndex()).center()));
    for (int shown = qMax(0, wanted - 20); shown < qMin(after.size(), wanted + 20); ++shown)
        QCOMPARE(invoiceListRow(model(), shown), after.at(shown));
}

void TestInvoiceListPages::listReadToItsEndKeepsFewRows_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");

    QTest::newRow("id") << 0 << int(Qt::AscendingOrder);
    QTest::newRow("number") << 1 << int(Qt::AscendingOrder);
    QTest::newRow("issue date descending") << 8 << int(Qt::DescendingOrder);
    // Kept in an order that no index gives: the ids read whole, the rows by id.
    QTest::newRow("buyer") << 5 << int(Qt::AscendingOrder);
}

// Scrolled to its end a screen at a time, as the scroll bar dragged down does, the list
// holds no more than a few pages of rows; scrolled back up and down, every row shown is
// the list's row at that place.
void TestInvoiceListPages::listReadToItsEndKeepsFewRows()
{
    QFETCH(int, column);
    QFETCH(int, order);

    QTableView* table = m_view->tableView();
    const QList<QStringList> list = listSortedBy(column, Qt::SortOrder(order));
    MSqlQueryModel* rows = model();
    while (rows->canFetchMore()) {
        rows->fetchMore();
        table->scrollToBottom();
        // The rows of a screen at the end, as the view paints them.
        for (int row = qMax(0, rows->rowCount() - 40); row < rows->rowCount(); ++row)
            rows->record(row);
    }
    QCOMPARE(rows->rowCount(), list.size());
    QVERIFY2(rows->rowsKept() <= rowsKeptAtMost, qPrintable(QString::number(rows->rowsKept())));

    // Back up a step at a time, then down again across the pages read again.
    for (int row = list.size() - 1; row >= 0; row -= 211)
        QCOMPARE(invoiceListRow(rows, row), list.at(row));
    for (int row = 0; row < list.size(); row += 97)
        QCOMPARE(invoiceListRow(rows, row), list.at(row));
    QCOMPARE(invoiceListRow(rows, 0), list.first());
    QCOMPARE(invoiceListRow(rows, list.size() - 1), list.last());
    QVERIFY2(rows->rowsKept() <= rowsKeptAtMost, qPrintable(QString::number(rows->rowsKept())));
}

void TestInvoiceListPages::refreshAfterAPaymentReadsAroundTheDocument_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("place"); // 1 middle, 2 near the end of the list

    for (const int column : {0, 1}) {
        const char* order = column == 0 ? "id" : "number";
        QTest::addRow("%s, middle", order) << column << 1;
        QTest::addRow("%s, near the end", order) << column << 2;
    }
}

// The refresh after the payment of the one selected document (the change notice without
// an id) keeps it current and selected alone, at its row in the list read whole, in view
// and shown paid, and reads the list's columns only for the rows around it: not the
// list's first rows as well.
void TestInvoiceListPages::refreshAfterAPaymentReadsAroundTheDocument()
{
    QFETCH(int, column);
    QFETCH(int, place);

    QTableView* table = m_view->tableView();
    const QList<QStringList> before = listSortedBy(column, Qt::AscendingOrder);
    // An invoice that is not paid (the list shows it so).
    int row = place == 1 ? before.size() / 2 : before.size() - 30;
    const auto unpaidInvoice = [](int id) {
        return MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE id = %1 AND invoice_kind = 0 "
                                                   "AND is_payed = 0 AND is_cancelled = 0")
                                        .arg(id))
                   .toInt()
            == 1;
    };
    while (row < before.size() && !unpaidInvoice(before.at(row).first().toInt()))
        ++row;
    QVERIFY(row < before.size());
    const int id = before.at(row).first().toInt();
    m_view->setIdSelected(id);
    QCOMPARE(m_view->currentId(), id);

    MPaymentControl::Choice choice;
    choice.payed = true;
    choice.withDate = true;
    choice.datePayed = QDate(2031, 2, 3);
    QVERIFY(MPaymentControl::write({id}, choice).isStored());
    const QList<QStringList> after = wholeInvoiceList(m_view.get());
    QCOMPARE(after.at(row).first().toInt(), id);
    QCOMPARE(after.at(row).at(12), QStringLiteral("2031-02-03"));
    {
        MTestStatementTrace trace;
        m_view->reloadView(7, 0);
        QApplication::processEvents();
        // Half a page before the row and a page from it, a few rows of the quick view.
        const int around = qMin(row, 128) + qMin(after.size() - row, 256) + 16;
        QVERIFY2(trace.widerRows <= around, qPrintable(QStringLiteral("%1 > %2").arg(trace.widerRows).arg(around)));
    }
    QCOMPARE(m_view->currentId(), id);
    QCOMPARE(table->currentIndex().row(), row);
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), row);
    QTRY_VERIFY(table->viewport()->rect().contains(table->visualRect(table->currentIndex()).center()));
    for (int shown = qMax(0, row - 20); shown < qMin(after.size(), row + 20); ++shown)
        QCOMPARE(invoiceListRow(model(), shown), after.at(shown));
    QCOMPARE(invoiceListRow(model(), 0), after.first());
}

INVOICE_TEST_MAIN(TestInvoiceListPages)
#include "tst_invoicelistpages.moc"
