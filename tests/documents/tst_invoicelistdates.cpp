/*
 * Builds 96 documents in `initTestCase`: one seller, 16 days and 6 kinds, with ids from 1 upwards.
 * Each case sets the filter tree and sort options, opens an `MInvoiceDbView` through `openView`
 * and compares its sorted row ids with `expectedIds`. `expectedIds` works the same answer out from
 * the stored dates. The count statement must agree with that answer. Where `byRange` holds, the
 * query plan must read every arm through the kind and issue-day index with two bounds. The CSV
 * case records each SQLite statement run during the export and checks the file's ids and the
 * single list read.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestRecordList.h"
#include "data/db/MBuyerOrderKeys.h"
#include "data/db/MSqliteHandle.h"
#include "data/program/MOptions.h"
#include "documents/MInvoiceDbView.h"
#include "views/MFileDialog.h"
#include "views/MTableView.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

// The sales and purchase lists filtered by the issue years and months of their filter
// tree: the rows and the count are those whose dates the tree leaves checked, read from
// the index on the kind and the issue day as a range, not by testing every document.
class TestInvoiceListDates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeDatesListTheirDocumentsByRange_data();
    void treeDatesListTheirDocumentsByRange();
    void csvOfAMonthHoldsItsRowsReadOnce();

private:
    MInvoiceDbView* openView(int viewKind, const QString& unchecked, const QString& sort = QString());
    QList<int> listedIds() const;

    std::unique_ptr<MTestDatabase> m_db;
    MInvoiceDbView* m_view = nullptr;
};

namespace {

// Kind 8 takes the purchase suffix and any other kind the sales suffix; `openView` appends it to
// its three option keys.
QString suffixOf(int viewKind)
{
    return viewKind == 8 ? QStringLiteral("INVOICE_BUY_DB_VIEW") : QStringLiteral("INVOICE_SELL_DB_VIEW");
}

// Around the turns of the years, both ends of months, times late in the day.
const char* const days[] = {"2024-11-30 23:59:59", "2024-12-31 23:59:59", "2025-01-01 00:00:00",
                            "2025-01-31 12:00:00", "2025-02-01 00:00:00", "2025-06-15 00:00:00",
                            "2025-11-30 00:00:00", "2025-12-01 00:00:00", "2025-12-31 23:59:59",
                            "2026-01-01 00:00:00", "2026-01-31 23:59:59", "2026-02-01 00:00:00",
                            "2026-03-15 10:00:00", "2026-12-31 00:00:00", "2027-01-01 00:00:00",
                            "2027-03-01 00:00:00"};

// A document, a correction and a duplicate of each list on each day.
const int kinds[] = {0, 2, 5, 11, 12, 13};

// The documents of list `viewKind` that no unchecked year or month of `unchecked` covers,
// by their stored dates, in the order of their ids.
QList<int> expectedIds(int viewKind, const QString& unchecked)
{
    // A key is "3,YYYY" for a year or "3,YYYY,MM" for a month. An empty string gives no keys, so
    // every document of the list is expected.
    const QStringList keys = unchecked.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Kinds 11, 12 and 13 fill the purchase list and 0, 2 and 5 the sales list, so each list holds
    // three documents a day. No kind-14 document is inserted.
    const QString kindsOfList = viewKind == 8 ? QStringLiteral("11,12,13,14") : QStringLiteral("0,2,5");
    QList<int> ids;
    QSqlQuery query;
    // The ids come out in ascending order, matching `listedIds`, which sorts the table's ids.
    query.exec(QStringLiteral("SELECT id, date_put FROM invoice WHERE invoice_kind IN (%1) ORDER BY id").arg(kindsOfList));
    while (query.next()) {
        const QString date = query.value(1).toString();
        // Example: "2025-12-31 23:59:59" yields "3,2025" and "3,2025,12". The document is dropped
        // if either key is unchecked, so a checked year still loses its unchecked months.
        const QString year = QStringLiteral("3,") + date.left(4);
        if (!keys.contains(year) && !keys.contains(year + QLatin1Char(',') + date.mid(5, 2)))
            ids << query.value(0).toInt();
    }
    return ids;
}

// The lines of the plan of `sql` that read the documents ("i") of an arm.
QStringList documentReads(const QString& sql)
{
    QStringList reads;
    QSqlQuery plan;
    // A failed plan becomes one line holding the error, which then fails the index check with that
    // text.
    if (!plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        return {QStringLiteral("not planned: ") + plan.lastError().text()};
    while (plan.next()) {
        // Column 3 of EXPLAIN QUERY PLAN output is the detail text; only reads of the alias i are
        // kept.
        const QString detail = plan.value(3).toString();
        if (detail.startsWith(QLatin1String("SEARCH i ")) || detail.startsWith(QLatin1String("SCAN i ")))
            reads << detail;
    }
    return reads;
}

// Every arm reads its kind's documents from the index on the kind and the issue day,
// between two days.
void verifyReadByRange(const QString& sql)
{
    const QStringList reads = documentReads(sql);
    // Without this check, an empty list would pass the loop below without testing anything.
    QVERIFY(!reads.isEmpty());
    for (const QString& read : reads) {
        // The plan must show equality on the kind and both a lower and an upper bound on the date
        // expression, that is a range.
        QVERIFY2(read.contains(QLatin1String("USING INDEX invoice__invoice_kind_date_put (invoice_kind=? AND <expr>>? "
                                             "AND <expr><?)")),
                 qPrintable(read));
    }
}

// Runs as the SQLITE_TRACE_STMT callback and appends the SQL text of each statement as it starts
// to the list passed as context.
int collectStatement(unsigned /*event*/, void* context, void* statement, void* /*detail*/)
{
    static_cast<QStringList*>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
    return 0;
}

} // namespace

void TestInvoiceListDates::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    MOptions::loadOptions();

    // The documents below name seller 1 through `id_seller_base`.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO seller (id, firm, time_create, time_modify) VALUES "
                                               "(1, 'Morva', 0, 0)")));
    // Example for the first day: ids 1–6 get kinds 0, 2, 5, 11, 12, 13 and parents 0, 1, 2, 0, 4,
    // 5.
    int id = 0;
    for (const char* day : days) {
        for (int kind : kinds) {
            ++id;
            // Corrections and duplicates name the document before them.
            const int parent = kind == 0 || kind == 11 ? 0 : id - 1;
            QVERIFY(MTestDatabase::exec(
                QStringLiteral("INSERT INTO invoice (id, invoice_kind, id_parent_invoice, invoice_index_string, "
                               "invoice_index, date_put, date_sell, date_pay, id_seller_base, time_create, "
                               "time_modify) VALUES (%1, %2, %3, 'F %1', %1, '%4', '%4', '%4', 1, "
                               "'2024-01-01 10:00:00', '2024-01-01 10:00:00')")
                    .arg(id)
                    .arg(kind)
                    .arg(parent)
                    .arg(QLatin1String(day))));
        }
    }
    // The buyer keys, as the start writes them: the list in its buyers' order reads them.
    QCOMPARE(MBuyerOrderKeys::fill(), QString());
}

void TestInvoiceListDates::init()
{
    MOptions::setOption(QStringLiteral("ACTIVE_TABLE_CACHE"), QStringLiteral("0"));
}

void TestInvoiceListDates::cleanup()
{
    // Runs after every test function, so the next `openView` starts with no view left over.
    delete m_view;
    m_view = nullptr;
}

MInvoiceDbView* TestInvoiceListDates::openView(int viewKind, const QString& unchecked, const QString& sort)
{
    const QString suffix = suffixOf(viewKind);
    // The three options are written before the view is built. An empty sort string is stored as it
    // is.
    MOptions::setOption(QStringLiteral("FILTER_TREE_SWITCH_") + suffix, QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_TREE_UNCHECKED_") + suffix, unchecked);
    MOptions::setOption(QStringLiteral("COLUMN_SORT_") + suffix, sort);
    // Only one view exists at a time; the earlier one is deleted first.
    delete m_view;
    m_view = new MInvoiceDbView(nullptr, nullptr, viewKind);
    openRecordList(m_view);
    return m_view;
}

QList<int> TestInvoiceListDates::listedIds() const
{
    // The table lists rows in its sort order; sorting makes them comparable with `expectedIds`.
    QList<int> ids = listIds(m_view->tableView());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void TestInvoiceListDates::treeDatesListTheirDocumentsByRange_data()
{
    QTest::addColumn<int>("viewKind");
    QTest::addColumn<QString>("unchecked");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("byRange");

    // Each month list names only the months of that year that hold a day in `days`; for example,
    // 2025 has 01, 02, 06, 11 and 12.
    const QString year2024 = QStringLiteral("3,2024;3,2024,11;3,2024,12");
    const QString year2027 = QStringLiteral("3,2027;3,2027,01;3,2027,03");
    const QString months2025 = QStringLiteral("3,2025,01;3,2025,02;3,2025,06;3,2025,11;3,2025,12");
    const QString months2026 = QStringLiteral("3,2026,01;3,2026,02;3,2026,03;3,2026,12");

    // Everything is unchecked except year 2026 and its February, so only 2026-02-01 shows: three
    // sales documents.
    QTest::newRow("other years out, one month shown") << 7
                                                      << year2024 + ";3,2025;" + months2025 + ";" + year2027
            + ";3,2026,01;3,2026,03;3,2026,12"
                                                      << QString() << true;
    QTest::newRow("one month shown, by number") << 7
                                                << year2024 + ";3,2025;" + months2025 + ";" + year2027
            + ";3,2026,02;3,2026,03;3,2026,12"
                                                << "1;0" << true;
    QTest::newRow("one month shown, by buyer") << 7
                                                << year2024 + ";3,2025;" + months2025 + ";" + year2027
            + ";3,2026,02;3,2026,03;3,2026,12"
                                                << "5;0" << true;
    // Only 2025-12 and 2026-01 stay checked, so the shown rows span the turn of a year.
    QTest::newRow("December and the January after it shown, by issue date descending")
        << 7 << year2024 + ";3,2025,01;3,2025,02;3,2025,06;3,2025,11;3,2026,02;3,2026,03;3,2026,12;" + year2027
        << "8;1" << true;
    QTest::newRow("a year fully checked with the January after it")
        << 7 << year2024 + ";3,2026,02;3,2026,03;3,2026,12;" + year2027 << QString() << true;
    QTest::newRow("a year fully checked with a month of the year after, a gap between")
        << 8 << year2024 + ";3,2026,01;3,2026,02;3,2026,12;" + year2027 << QString() << true;
    QTest::newRow("purchases, the last month alone") << 8 << year2024 + ";3,2025;" + months2025 + ";3,2026;" + months2026
            + ";3,2027,01"
                                                     << QString() << true;
    QTest::newRow("purchases, the first month alone")
        << 8 << "3,2024,12;3,2025;" + months2025 + ";3,2026;" + months2026 + ";" + year2027 << QString() << true;
    // Nothing can show, so only the empty rows and a zero count are checked, not the plan.
    QTest::newRow("every year unchecked") << 7 << year2024 + ";3,2025;" + months2025 + ";3,2026;" + months2026 + ";"
            + year2027
                                          << QString() << false;
    // The year stays checked while all of its months are unchecked; the plan goes unchecked here
    // as well.
    QTest::newRow("a year's months unchecked, not the year") << 8 << months2025 << QString() << false;
}

void TestInvoiceListDates::treeDatesListTheirDocumentsByRange()
{
    QFETCH(int, viewKind);
    QFETCH(QString, unchecked);
    QFETCH(QString, sort);
    QFETCH(bool, byRange);

    openView(viewKind, unchecked, sort);
    const QList<int> expected = expectedIds(viewKind, unchecked);
    QCOMPARE(listedIds(), expected);
    // The statement built with the second argument true is read as a single value and compared
    // with the expected number of documents.
    const QString count = m_view->buildSqlQuery(false, true, false);
    QCOMPARE(MTestDatabase::value(count).toInt(), expected.size());

    if (!byRange)
        return;
    // The row statement and the count statement must both read by range.
    verifyReadByRange(m_view->buildSqlQuery(false, false, false));
    verifyReadByRange(count);
}

// The CSV of one month holds that month's documents, read by one statement from the index.
void TestInvoiceListDates::csvOfAMonthHoldsItsRowsReadOnce()
{
    // Only 2026 and its January stay checked: two days (2026-01-01 and 2026-01-31) times three
    // sales kinds gives the 6 required below.
    const QString unchecked = QStringLiteral(
        "3,2024;3,2024,11;3,2024,12;3,2025;3,2025,01;3,2025,02;3,2025,06;3,2025,11;3,2025,12;3,2026,02;3,2026,03;"
        "3,2026,12;3,2027;3,2027,01;3,2027,03");
    openView(7, unchecked);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("miesiac.csv"));
    // Sets the name of the file the export writes to, inside the temporary directory, so no dialog
    // is needed.
    MFileDialog::setNextFileName(fileName);
    QStringList statements;
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    // Tracing covers only the export, so `statements` holds that call's statements alone.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &collectStatement, &statements);
    m_view->doExportCsv();
    // Tracing stops before any later query, keeping test statements out of the list.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);

    QFile written(fileName);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The split accepts both CRLF and LF line endings. The first line is the header, removed
    // below.
    QStringList lines = QString::fromUtf8(written.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                                    Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    lines.removeFirst();
    QList<int> ids;
    for (const QString& line : qAsConst(lines))
        ids << line.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"')).toInt();
    std::sort(ids.begin(), ids.end());
    const QList<int> expected = expectedIds(7, unchecked);
    // Requiring exactly six rows keeps an empty file from matching an empty expectation.
    QCOMPARE(expected.size(), 6);
    QCOMPARE(ids, expected);

    QStringList listReads;
    for (const QString& sql : qAsConst(statements)) {
        // The list's read joins its kinds' arms with UNION ALL. Exactly one such statement means
        // the rows were read in a single statement.
        if (sql.contains(QLatin1String("UNION ALL")))
            listReads << sql;
    }
    QCOMPARE(listReads.size(), 1);
    verifyReadByRange(listReads.first());
}

INVOICE_TEST_MAIN(TestInvoiceListDates)
#include "tst_invoicelistdates.moc"
