/*
 * Sets up a data-driven test in which a write fails part-way. addRows() declares the columns and
 * rows. start() reads the current row, may open a transaction holding seller row 7, records the
 * rows of the watched tables and then arms the failure through MTestDatabase. Tests compare now()
 * with before() and call holderKept() last, since it commits.
 */
#include "MTestFailedWrite.h"

#include "MTestDatabase.h"
#include "data/db/MSqlTransaction.h"

#include <QtTest>

void MTestFailedWrite::addRows(std::initializer_list<Case> cases)
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("passing");
    QTest::addColumn<bool>("inTransaction");
    // Each case gives two rows, the second named with ", in an open transaction" appended, so
    // three cases make six rows.
    for (const Case& c : cases)
        for (bool inTransaction : {false, true})
            QTest::addRow("%s%s", c.name, inTransaction ? ", in an open transaction" : "")
                << QString::fromUtf8(c.call) << QString::fromLatin1(c.event) << QString::fromLatin1(c.table)
                << c.passing << inTransaction;
}

bool MTestFailedWrite::start(const QStringList& tables)
{
    QFETCH(QString, event);
    QFETCH(QString, table);
    QFETCH(int, passing);
    QFETCH(bool, inTransaction);
    m_inTransaction = inTransaction;
    // __invoice_seller is always watched, so the holder's row 7 appears in both pictures.
    m_tables = tables + QStringList{QStringLiteral("__invoice_seller")};
    if (inTransaction
        && (!MSqlTransaction::begin().isEmpty()
            || !MTestDatabase::exec(QStringLiteral("INSERT INTO __invoice_seller (id, time_create, time_modify) "
                                                   "VALUES (7, '2024-01-01', '2024-01-01')"))))
        return false;
    // The picture is taken after the holder's insert, so a rollback that undid the holder's row
    // shows in now() as a difference from before().
    m_before = now();
    return MTestDatabase::failWritesAfter(event, table, passing);
}

QStringList MTestFailedWrite::before() const
{
    return m_before;
}

QStringList MTestFailedWrite::now() const
{
    return MTestDatabase::tableRows(m_tables);
}

bool MTestFailedWrite::holderKept() const
{
    if (!m_inTransaction)
        return true;
    // The commit must come back clean and row 7 must be present exactly once; a failure that
    // rolled back the holder's whole transaction makes this false.
    return MSqlTransaction::commit().isClean()
        && MTestDatabase::value(QStringLiteral("SELECT count(*) FROM __invoice_seller WHERE id = 7")).toInt() == 1;
}
