#include "MSqlListRows.h"

#include "data/db/MMemoryRelease.h"
#include "views/MSqlListSeek.h"
#include "views/MSqlRowPage.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <climits>

namespace {

const int pageSize = 256;
// One record placed into a kept order (a search of about log2(rows) statements) costs
// about as much as sorting this many records again, and a sort again costs as much as
// placing `placedAnyway` records whatever the size (measured from 1 500 to 300 000
// documents sorted by buyer).
const int placingCostInRows = 300;
const int placedAnyway = 16;
// The most records changed since a list was read to its end for which its next opening
// still counts a record's row from the end: each costs a statement or two.
const int tailChangesAtMost = 64;
// The most rows at a list's end kept for that: a document saved is read with half a page
// before it and a page from it on.
const int tailRowsAtMost = 2 * pageSize;
// The most pages of rows kept at once: a list read to its end keeps the pages last used,
// and reads a page dropped again when it is shown (by its ids, or from its first row's
// keys). A page holds about 400 KB of a document list's rows.
const int pagesKeptAtMost = 32;

// The id as an SQL literal, equal to the value it was read from.
QString literal(const QVariant& id)
{
    if (id.isNull())
        return QStringLiteral("NULL");
    switch (id.userType()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(id.toLongLong());
    case QMetaType::Double:
        return QString::number(id.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("X'") + QString::fromLatin1(id.toByteArray().toHex()) + QLatin1Char('\'');
    default:
        return QLatin1Char('\'') + id.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
}

// Whether `table`'s primary key is its column id alone.
bool idIsKey(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery columns(db);
    if (!columns.exec(QStringLiteral("PRAGMA table_info(\"") + table + QStringLiteral("\")")))
        return false;
    QStringList key;
    while (columns.next()) {
        if (columns.value(5).toInt() > 0)
            key.append(columns.value(1).toString());
    }
    return key.size() == 1 && key.first().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
}

// The first row of `id` among `ids` from `from` on, -1 when none. The ids that SQLite gives
// are whole numbers: those are compared as such, not through QVariant's conversions, which
// cost a list of many rows more than the rest of looking one up.
int indexOfId(const QVector<QVariant>& ids, const QVariant& id, int from = 0)
{
    const int type = id.userType();
    if (type != QMetaType::LongLong && type != QMetaType::Int)
        return ids.indexOf(id, from);
    const qlonglong wanted = id.toLongLong();
    for (int row = from; row < ids.size(); ++row) {
        const QVariant& held = ids.at(row);
        if (held.userType() == QMetaType::LongLong ? *static_cast<const qlonglong*>(held.constData()) == wanted
                                                   : held == id)
            return row;
    }
    return -1;
}

// The most changed records put one by one into a kept order of `rows` records before
// one sort of them all costs less: both grow with log2(rows), the sort also with rows.
int placedAtMost(int rows)
{
    return placedAnyway + rows / placingCostInRows;
}

} // namespace

MSqlListRows::MSqlListRows() = default;

MSqlListRows::~MSqlListRows() = default;

bool MSqlListRows::run(QSqlQuery& query, const QString& sql, const QVariantMap& values)
{
    if (!query.prepare(sql))
        return false;
    bindNamed(query, sql, values);
    return query.exec();
}

void MSqlListRows::bindNamed(QSqlQuery& query, const QString& sql, const QVariantMap& values)
{
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        // A value the statement does not name would make its parameter count wrong.
        if (sql.contains(QRegularExpression(QRegularExpression::escape(value.key()) + QStringLiteral("\\b"))))
            query.bindValue(value.key(), value.value());
    }
}

bool MSqlListRows::run(QSqlQuery& query, const QString& sql) const
{
    query.setForwardOnly(true);
    return run(query, sql, m_values);
}

bool MSqlListRows::open(const QString& sql, const QVariantMap& values, const QSqlDatabase& db,
                        std::shared_ptr<const MSqlListSeek> seek, MSqlListRows* previous, const QVariant& at,
                        int* atRow)
{
    m_seek = std::move(seek);
    m_db = db;
    m_sql = sql;
    m_values = values;
    m_parts.reset(new MSqlSelectParts(sql));
    int row = -1;
    const bool opened = (m_seek && !m_seek->orderSql().isEmpty() && openOrdered(previous, at, &row))
        || (m_parts->isOrderTotal() && openSorted(at, &row)) || openInOrder(previous, at, &row);
    if (atRow)
        *atRow = opened ? row : -1;
    return opened;
}

bool MSqlListRows::openSorted(const QVariant& at, int* atRow)
{
    // The statement for a page of rows must compile before the ids are read by it.
    QSqlQuery probe(m_db);
    if (!run(probe, rowsOfIdsSql(QStringLiteral("NULL"))))
        return false;
    m_columnCount = probe.record().count();
    if (m_columnCount == 0)
        return false;

    // Joins that add no row and no condition cost the sort their reading.
    const QSqlDatabase db = m_db;
    const auto keyOf = [&db](const QString& table) { return idIsKey(db, table); };
    m_idsSql = m_parts->firstColumnSql(keyOf);
    // The first page's ids come from a sort that keeps only them; the order being
    // total, the rest follow from a second sort when the list is first read further.
    if (!readIds(QStringLiteral(" LIMIT %1").arg(pageSize)))
        return false;
    m_sorted = true;
    m_atEnd = m_count < pageSize;
    *atRow = at.isValid() ? locate(at) : -1;
    // The rows shown first are read now, as the statement stands when the list is shown.
    page(qMax(*atRow, 0) / pageSize);
    return true;
}

bool MSqlListRows::openOrdered(MSqlListRows* previous, const QVariant& at, int* atRow)
{
    m_ordered = true;
    QSqlQuery probe(m_db);
    if (!run(probe, rowsOfIdsSql(QStringLiteral("NULL"))) || probe.record().count() == 0) {
        m_ordered = false;
        return false;
    }
    m_columnCount = probe.record().count();
    probe.finish();

    m_ids.clear();
    m_placedRows.clear();
    if (!takeOrder(previous)) {
        // Marked before the ids are read: a change made meanwhile is put in again later.
        m_mark = m_seek->changeMark();
        m_idsSql = m_seek->orderSql();
        if (!readIds(QString())) {
            m_ordered = false;
            return false;
        }
        MMemoryRelease::afterSort(m_db);
    }
    m_count = m_ids.size();
    m_sorted = true;
    m_atEnd = true;
    *atRow = at.isValid() ? rowOfId(at) : -1;
    page(qMax(*atRow, 0) / pageSize);
    return true;
}

bool MSqlListRows::takeOrder(MSqlListRows* previous)
{
    if (!previous || !previous->m_ordered || !previous->m_mark.isValid() || !sameStatement(*previous))
        return false;
    const QVariant mark = m_seek->changeMark();
    QVariantList changed;
    if (!mark.isValid() || !m_seek->changesSince(previous->m_mark, placedAtMost(previous->m_ids.size()), &changed))
        return false;
    // The rows replaced go with these: their order is taken over, not copied.
    m_ids = std::move(previous->m_ids);
    if (!placeChanged(changed)) {
        m_ids.clear();
        m_placedRows.clear();
        return false;
    }
    m_mark = mark;
    return true;
}

// Takes the records `ids` out of the kept order and puts those that the list shows
// back in their places, found by halving; false when a place cannot be found.
bool MSqlListRows::placeChanged(const QVariantList& ids)
{
    for (const QVariant& id : ids) {
        const int row = indexOfId(m_ids, id);
        if (row >= 0)
            m_ids.remove(row);
    }
    for (const QVariant& id : ids) {
        QVariantList key;
        if (!keyOf(id, &key))
            continue;
        // Whether a kept row, bound as ":seek_id", comes before the changed one.
        const MListKeyset keyset = m_seek->keyset(key);
        const QString sql = beforeKeySql(keyset);
        QSqlQuery before(m_db);
        before.setForwardOnly(true);
        if (sql.isEmpty() || !before.prepare(sql))
            return false;
        bindNamed(before, sql, keyedValues(keyset));
        int low = 0;
        int high = m_ids.size();
        while (low < high) {
            const int middle = low + (high - low) / 2;
            before.bindValue(QStringLiteral(":seek_id"), m_ids.at(middle));
            if (!before.exec() || !before.next())
                return false;
            if (before.value(0).toInt() > 0)
                low = middle + 1;
            else
                high = middle;
            before.finish();
        }
        // The rows of the ids put in before stand one further on when this one goes before them.
        for (auto placed = m_placedRows.begin(); placed != m_placedRows.end(); ++placed) {
            if (placed.value() >= low)
                ++placed.value();
        }
        m_placedRows.insert(literal(id), low);
        m_ids.insert(low, id);
    }
    return true;
}

int MSqlListRows::rowOfId(const QVariant& id) const
{
    const auto placed = m_placedRows.constFind(literal(id));
    return placed != m_placedRows.cend() ? placed.value() : indexOfId(m_ids, id);
}

QString MSqlListRows::rowsOfIdsSql(const QString& ids) const
{
    return m_ordered ? m_seek->rowsSql(ids) : m_parts->rowsOfIdsSql(ids);
}

bool MSqlListRows::openInOrder(const MSqlListRows* previous, const QVariant& at, int* atRow)
{
    m_sorted = false;
    m_atEnd = false;
    m_count = 0;
    m_columnCount = 0;
    m_ids.clear();
    clearPages();
    // Marked before any row is read: the rows read now stand as of the mark.
    m_tail = Tail();
    if (m_seek)
        m_tail.mark = m_seek->changeMark();
    // The record's rows are read by its keys, the rows before them only when shown.
    *atRow = at.isValid() && m_seek ? locateByKeys(at, previous) : -1;
    if (*atRow < 0) {
        m_count = 0;
        m_atEnd = false;
        clearPages();
        if (!readRunInOrder(pageSize) || m_columnCount == 0)
            return false;
    }
    keepTail();
    return true;
}

void MSqlListRows::keepTail()
{
    m_tail.count = 0;
    m_tail.ids.clear();
    if (!m_tail.mark.isValid() || !m_atEnd)
        return;
    int first = m_count;
    while (first > qMax(m_count - tailRowsAtMost, 0) && isKnown(first - 1))
        --first;
    m_tail.count = m_count;
    for (int row = first; row < m_count; ++row)
        m_tail.ids.append(value(row, 0));
}

// The row of the record whose keys are `keyset`, counted back from the list's end as
// `previous` read it: its rows then, less those of the records changed since that it
// showed, more those that the list shows now, less the rows from the record on. These
// lie within the rows that `previous` read at its end and the changed ones, when the
// first of its rows read there is unchanged and still before the record. False when
// the row cannot be told so.
bool MSqlListRows::rowFromTail(const MSqlListRows* previous, const MListKeyset& keyset, int* row)
{
    if (!previous || previous->m_tail.ids.isEmpty() || !sameStatement(*previous))
        return false;
    const Tail& tail = previous->m_tail;
    QVariantList changed;
    if (!m_seek->changesSince(tail.mark, tailChangesAtMost, &changed))
        return false;
    int count = tail.count;
    for (const QVariant& id : qAsConst(changed)) {
        const int inTail = indexOfId(tail.ids, id);
        if (inTail == 0)
            return false;
        // A record that the tail does not hold was shown before it, or was no record yet.
        if (inTail > 0)
            --count;
        else if (!m_seek->isAddedSince(tail.mark, id))
            return false;
        QVariantList key;
        if (keyOf(id, &key))
            ++count;
    }
    const QString sql = beforeKeySql(keyset);
    QVariantMap values = keyedValues(keyset);
    values.insert(QStringLiteral(":seek_id"), tail.ids.first());
    QSqlQuery before(m_db);
    before.setForwardOnly(true);
    if (sql.isEmpty() || !run(before, sql, values) || !before.next() || before.value(0).toInt() == 0)
        return false;
    before.finish();
    int from = 0;
    if (!countSide(keyset, MListKeyset::From, &from) || from < 1 || from > count)
        return false;
    *row = count - from;
    return true;
}

bool MSqlListRows::readIds(const QString& limit)
{
    QSqlQuery ids(m_db);
    if (!run(ids, m_idsSql + limit))
        return false;
    while (ids.next())
        m_ids.append(ids.value(0));
    m_count = m_ids.size();
    return true;
}

bool MSqlListRows::readRunInOrder(int wanted)
{
    if (m_seek && m_count > 0) {
        // The run goes on from the last known row's keys.
        const int length = qMax(wanted - m_count, pageSize);
        QVariantList key;
        if (!keyOf(value(m_count - 1, 0), &key)) {
            m_atEnd = true;
            return false;
        }
        const int read = readSide(key, MListKeyset::After, 0, length, m_count, 1);
        m_count += read;
        m_atEnd = read < length;
        return true;
    }
    // Each run reads at least as many rows as are known: a list read to its end
    // runs its statement a number of times that grows with the log of its rows.
    const int length = qMax(wanted - m_count, qMax(m_count, pageSize));
    QSqlQuery rows(m_db);
    if (!run(rows, m_sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(length).arg(m_count))) {
        m_atEnd = true;
        return false;
    }
    if (m_columnCount == 0)
        m_columnCount = rows.record().count();
    int read = 0;
    while (m_columnCount > 0 && rows.next()) {
        storeRow(m_count, rows);
        ++m_count;
        ++read;
    }
    m_atEnd = read < length;
    return true;
}

bool MSqlListRows::isKnown(int row) const
{
    const int pageIndex = row / pageSize;
    return row >= 0 && pageIndex < int(m_pages.size()) && m_pages.at(pageIndex)
        && m_pages.at(pageIndex)->hasRow(row % pageSize);
}

void MSqlListRows::storeRow(int row, const QSqlQuery& query)
{
    const int pageIndex = row / pageSize;
    if (pageIndex >= int(m_pages.size()) || !m_pages[pageIndex])
        keepPage(pageIndex, std::make_unique<MSqlRowPage>(m_columnCount, pageSize));
    usePage(pageIndex);
    m_pages[pageIndex]->storeRow(row % pageSize, query);
}

void MSqlListRows::clearPages()
{
    m_pages.clear();
    m_pageUse.clear();
    m_pagesKept = 0;
    m_droppedFirstIds.clear();
}

void MSqlListRows::usePage(int pageIndex)
{
    m_pageUse[pageIndex] = ++m_useClock;
}

void MSqlListRows::keepPage(int pageIndex, std::unique_ptr<MSqlRowPage> rows)
{
    if (pageIndex >= int(m_pages.size())) {
        m_pages.resize(pageIndex + 1);
        m_pageUse.resize(pageIndex + 1, 0);
    }
    if (!m_pages[pageIndex])
        ++m_pagesKept;
    m_pages[pageIndex] = std::move(rows);
    m_droppedFirstIds.remove(pageIndex);
    usePage(pageIndex);
    dropFarPages();
}

// A page can be read again when the list has the ids of its rows, or, read by its keys,
// when the page is whole: it is read again from its first row's keys. The page of the
// last row known stays, for the next run goes on from it.
bool MSqlListRows::canDropPage(int pageIndex) const
{
    if (!m_pages.at(pageIndex))
        return false;
    if (m_sorted)
        return true;
    if (!m_seek || pageIndex == (m_count - 1) / pageSize)
        return false;
    const int first = pageIndex * pageSize;
    const int end = qMin(m_count, first + pageSize);
    for (int position = 0; position < end - first; ++position) {
        if (!m_pages.at(pageIndex)->hasRow(position))
            return false;
    }
    return end > first;
}

void MSqlListRows::dropFarPages()
{
    while (m_pagesKept > pagesKeptAtMost) {
        int oldest = -1;
        for (int pageIndex = 0; pageIndex < int(m_pages.size()); ++pageIndex) {
            if ((oldest < 0 || m_pageUse.at(pageIndex) < m_pageUse.at(oldest)) && m_pages.at(pageIndex)
                && canDropPage(pageIndex))
                oldest = pageIndex;
        }
        if (oldest < 0)
            return;
        if (!m_sorted)
            m_droppedFirstIds.insert(oldest, m_pages.at(oldest)->value(0, 0));
        m_pages[oldest].reset();
        --m_pagesKept;
    }
}

int MSqlListRows::rowsKept() const
{
    return m_pagesKept * pageSize;
}

QVariant MSqlListRows::knownId(int row)
{
    if (isKnown(row))
        return value(row, 0);
    const auto dropped = m_droppedFirstIds.constFind(row / pageSize);
    return row % pageSize == 0 && dropped != m_droppedFirstIds.cend() ? dropped.value() : QVariant();
}

bool MSqlListRows::keyOf(const QVariant& id, QVariantList* key) const
{
    QVariantMap values = m_values;
    values.insert(QStringLiteral(":seek_id"), id);
    QSqlQuery* query = nullptr;
    if (id.isNull() || !runKept(m_seek->keySql(), values, &query))
        return false;
    const bool found = query->next();
    if (found) {
        key->clear();
        for (int column = 0; column < query->record().count(); ++column)
            key->append(query->value(column));
    }
    query->finish();
    return found;
}

bool MSqlListRows::runKept(const QString& sql, const QVariantMap& values, QSqlQuery** ran) const
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<QSqlQuery> query = m_kept.value(sql);
        if (!query) {
            query = std::make_shared<QSqlQuery>(m_db);
            query->setForwardOnly(true);
            if (!query->prepare(sql))
                return false;
            m_kept.insert(sql, query);
        }
        bindNamed(*query, sql, values);
        if (query->exec()) {
            *ran = query.get();
            return true;
        }
        // A statement that its connection finalized as it closed is prepared again, once.
        m_kept.remove(sql);
    }
    return false;
}

QVariantMap MSqlListRows::keyedValues(const MListKeyset& keyset) const
{
    QVariantMap values = m_values;
    const QVariantMap keyValues = keyset.values();
    for (auto value = keyValues.cbegin(); value != keyValues.cend(); ++value)
        values.insert(value.key(), value.value());
    return values;
}

QString MSqlListRows::beforeKeySql(const MListKeyset& keyset) const
{
    const QStringList segments = keyset.segments(MListKeyset::Before);
    if (segments.isEmpty())
        return QString();
    return QStringLiteral("SELECT COUNT(*) FROM (") + m_seek->keySql() + QStringLiteral(") WHERE ")
        + segments.join(QStringLiteral(" OR "));
}

bool MSqlListRows::countSide(const MListKeyset& keyset, MListKeyset::Side side, int* count)
{
    *count = 0;
    QStringList counts = m_seek->sideSql(keyset, side, true);
    if (counts.isEmpty())
        return true;
    for (QString& statement : counts)
        statement = QLatin1Char('(') + statement + QLatin1Char(')');
    QSqlQuery* query = nullptr;
    if (!runKept(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), keyedValues(keyset), &query))
        return false;
    const bool counted = query->next();
    if (counted)
        *count = query->value(0).toInt();
    query->finish();
    return counted;
}

bool MSqlListRows::sameStatement(const MSqlListRows& other) const
{
    return other.m_sql == m_sql && other.m_values == m_values
        && other.m_db.connectionName() == m_db.connectionName();
}

// Reads the rows on `side` of the key row, nearest first: passes over `skip` of them,
// then stores up to `limit` at firstRow, firstRow + step, ...; gives the number stored.
int MSqlListRows::readSide(const QVariantList& key, int side, int skip, int limit, int firstRow, int step)
{
    const MListKeyset keyset = m_seek->keyset(key);
    QVariantMap values = keyedValues(keyset);
    int stored = 0;
    const QStringList statements = m_seek->sideSql(keyset, MListKeyset::Side(side), false);
    for (const QString& sql : statements) {
        if (stored >= limit)
            break;
        values.insert(QStringLiteral(":rows_limit"), skip + limit - stored);
        QSqlQuery* rows = nullptr;
        if (!runKept(sql + QStringLiteral(" LIMIT :rows_limit"), values, &rows))
            break;
        if (m_columnCount == 0)
            m_columnCount = rows->record().count();
        while (stored < limit && rows->next()) {
            if (skip > 0) {
                --skip;
                continue;
            }
            storeRow(firstRow + step * stored, *rows);
            ++stored;
        }
        rows->finish();
    }
    return stored;
}

void MSqlListRows::readHoleAt(int row)
{
    const int pageIndex = row / pageSize;
    const int first = row - row % pageSize;
    const auto dropped = m_droppedFirstIds.find(pageIndex);
    if (dropped != m_droppedFirstIds.end()) {
        // A page dropped whole is read again from its first row on.
        const QVariant id = dropped.value();
        m_droppedFirstIds.erase(dropped);
        QVariantList key;
        if (keyOf(id, &key))
            readSide(key, MListKeyset::From, 0, qMin(m_count, first + pageSize) - first, first, 1);
        if (isKnown(row))
            return;
    }
    // A hole lies below a row found by locate(): its page is read back from the
    // nearest known row after it.
    int known = row + 1;
    QVariant knownAt;
    while (known < m_count && !(knownAt = knownId(known)).isValid())
        ++known;
    QVariantList key;
    if (known >= m_count || !keyOf(knownAt, &key))
        return;
    const int end = qMin(known, first + pageSize);
    readSide(key, MListKeyset::Before, known - end, end - first, end - 1, -1);
}

bool MSqlListRows::atEnd() const
{
    return m_atEnd;
}

bool MSqlListRows::canLocate() const
{
    return (m_sorted || m_seek) && m_columnCount > 0;
}

int MSqlListRows::locate(const QVariant& id)
{
    if (!canLocate())
        return -1;
    if (m_sorted) {
        // The ids alone, read to their end by one sort, show where the record stands.
        const int row = rowOfId(id);
        if (row >= 0 || m_atEnd)
            return row;
        readUpTo(INT_MAX);
        return indexOfId(m_ids, id, pageSize);
    }
    const int row = locateByKeys(id, nullptr);
    // Nothing changed since the list opened: the rows read now stand as of its mark.
    if (row >= 0 && m_atEnd && m_tail.ids.isEmpty() && m_tail.mark.isValid()
        && m_seek->changeMark() == m_tail.mark)
        keepTail();
    return row;
}

int MSqlListRows::locateByKeys(const QVariant& id, const MSqlListRows* previous)
{
    QVariantList key;
    if (!keyOf(id, &key))
        return -1;
    const MListKeyset keyset = m_seek->keyset(key);
    int row = 0;
    if (!rowFromTail(previous, keyset, &row) && !countSide(keyset, MListKeyset::Before, &row))
        return -1;
    if (row < m_count && isKnown(row))
        return row;

    // Half a page before the row and a page from it on.
    readSide(key, MListKeyset::Before, 0, qMin(row, pageSize / 2), row - 1, -1);
    const int read = readSide(key, MListKeyset::From, 0, pageSize, row, 1);
    if (read == 0)
        return -1;
    if (row + read > m_count) {
        m_count = row + read;
        m_atEnd = read < pageSize;
    }
    return row;
}

int MSqlListRows::count() const
{
    return m_count;
}

void MSqlListRows::readUpTo(int wanted)
{
    if (m_atEnd || m_count >= wanted)
        return;
    if (m_sorted) {
        // The sort has seen every id before it gives the first: the rest are read
        // to their end at once.
        readIds(QStringLiteral(" LIMIT -1 OFFSET %1").arg(pageSize));
        m_atEnd = true;
        return;
    }
    readRunInOrder(wanted);
}

void MSqlListRows::readAll()
{
    if (!m_sorted && m_seek && readIdsInOrder())
        return;
    readUpTo(INT_MAX);
}

// A list read by its keys reads its ids alone in its order and from then on reads the
// wide rows by id as they are shown, as a list kept in its order does.
bool MSqlListRows::readIdsInOrder()
{
    const QString idsSql = m_seek->idsSql();
    if (idsSql.isEmpty())
        return false;
    const QString keptIdsSql = m_idsSql;
    m_idsSql = idsSql;
    m_ids.clear();
    m_placedRows.clear();
    if (!readIds(QString())) {
        m_idsSql = keptIdsSql;
        m_ids.clear();
        return false;
    }
    // All the list's ids read leave as many pages cached as a sort of the whole list.
    MMemoryRelease::afterSort(m_db);
    // The rows read by their keys may leave holes in their pages; all are read again by id.
    clearPages();
    m_ordered = true;
    m_sorted = true;
    m_atEnd = true;
    return true;
}

QVector<int> MSqlListRows::rowsOfIds(const QSet<qint64>& ids)
{
    readAll();
    QVector<int> rows;
    for (int row = 0; row < m_count && rows.size() < ids.size(); ++row) {
        if (ids.contains(value(row, 0).toLongLong()))
            rows.append(row);
    }
    return rows;
}

QVariant MSqlListRows::value(int row, int column)
{
    if (row < 0 || row >= m_count || column < 0 || column >= m_columnCount)
        return QVariant();
    if (m_sorted && column == 0)
        return m_ids.at(row);
    if (!m_sorted && !isKnown(row) && m_seek)
        readHoleAt(row);
    const MSqlRowPage* rows = page(row / pageSize);
    if (!rows)
        return QVariant();
    usePage(row / pageSize);
    return rows->value(row % pageSize, column);
}

MSqlRowPage* MSqlListRows::page(int pageIndex)
{
    if (m_sorted && (pageIndex >= int(m_pages.size()) || !m_pages.at(pageIndex)))
        loadPageOfIds(pageIndex);
    return pageIndex < int(m_pages.size()) ? m_pages.at(pageIndex).get() : nullptr;
}

void MSqlListRows::loadPageOfIds(int pageIndex)
{
    const int first = pageIndex * pageSize;
    readUpTo(first + pageSize);
    const int end = qMin(m_count, first + pageSize);

    // Where each id stands in the page; an id listed twice takes its rows in turn.
    QHash<QString, QVector<int>> positions;
    QStringList ids;
    for (int row = first; row < end; ++row) {
        const QString id = literal(m_ids.at(row));
        positions[id].append(row - first);
        ids.append(id);
    }

    auto rows = std::make_unique<MSqlRowPage>(m_columnCount, pageSize);
    QSqlQuery query(m_db);
    if (!ids.isEmpty() && run(query, rowsOfIdsSql(ids.join(QLatin1Char(','))))) {
        while (query.next()) {
            auto found = positions.find(literal(query.value(0)));
            if (found == positions.end() || found->isEmpty())
                continue;
            rows->storeRow(found->takeFirst(), query);
        }
    }
    keepPage(pageIndex, std::move(rows));
}
