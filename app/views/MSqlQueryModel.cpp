/*
 * Serves a list's rows to item views either through an MSqlListRows reader or, when the reader
 * cannot open the statement, through the base QSqlQueryModel reading every row at once. With a
 * reader, the base model only gets a LIMIT 0 run for the statement's columns. rowCount,
 * canFetchMore, fetchMore, record and data are then answered from m_rows. m_rowsShown counts the
 * rows already announced to the views through beginInsertRows/endInsertRows. data() turns each raw
 * value into an alignment, a sort value (UserRole) or formatted text by the column's ColumnKind.
 */
#include "MSqlQueryModel.h"

#include "data/program/MNumberText.h"
#include "views/MListFont.h"
#include "views/MSqlListRows.h"

#include <QBrush>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// Rows made known to the views at a time, as the base model fetches them.
const int fetchStep = 255;

// Kept as ints so data() can return either combination as a QVariant.
const int leftAligned = Qt::AlignLeft | Qt::AlignVCenter;
const int rightAligned = Qt::AlignRight | Qt::AlignVCenter;

// The numeric kinds and RightText are right aligned; any other kind, Text included, stays left
// aligned.
bool isRightAligned(int kind)
{
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Decimal2:
    case ColumnKind::Amount:
    case ColumnKind::Decimal4:
    case ColumnKind::CurrencyAmount4:
    case ColumnKind::RightText:
    case ColumnKind::CurrencyAmount2:
        return true;
    default:
        return false;
    }
}

// "12.5 EUR" with the amount in the program's number format; any other shape as it is.
QVariant currencyAmountText(const QVariant& value, int decimals)
{
    // "12.5 EUR" splits into "12.5" and "EUR"; a value with no space, or with more than one, gives
    // a count other than 2 and is returned unchanged.
    const QStringList parts = value.toString().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return value;
    // Stored with a decimal point whatever the locale; unreadable text counts as 0.
    return QVariant(numberText(parts.at(0).toDouble(), decimals) + QLatin1Char(' ') + parts.at(1));
}

} // namespace

// The font and brush are built once and returned by data() for every cell; the brush is painted
// only behind the default row.
MSqlQueryModel::MSqlQueryModel(QObject* parent)
    : QSqlQueryModel(parent)
    , m_font(listFont())
    , m_defaultRowBrush(QBrush(Qt::green, Qt::Dense5Pattern))
{
}

MSqlQueryModel::~MSqlQueryModel() = default;

void MSqlQueryModel::setQuery(const QString& sql, const QSqlDatabase& db)
{
    // Every setQuery overload taking SQL text ends in setQueryAt with no record, dropping its row.
    setQuery(sql, QVariantMap(), db);
}

void MSqlQueryModel::setQuery(const QString& sql, const QVariantMap& values, const QSqlDatabase& db)
{
    setQuery(sql, values, nullptr, db);
}

void MSqlQueryModel::setQuery(const QString& sql, const QVariantMap& values, std::shared_ptr<const MSqlListSeek> seek,
                              const QSqlDatabase& db)
{
    setQueryAt(sql, values, std::move(seek), QVariant(), db);
}

int MSqlQueryModel::setQueryAt(const QString& sql, const QVariantMap& values, std::shared_ptr<const MSqlListSeek> seek,
                               const QVariant& id, const QSqlDatabase& db)
{
    // The new reader is opened before the old one is dropped, so the old one can be passed as
    // `previous` and hand over its kept order.
    auto rows = std::make_unique<MSqlListRows>();
    int row = -1;
    if (!rows->open(sql, values, db, std::move(seek), m_rows.get(), id, &row)) {
        // On failure the statement is run in full and given to setQuery(QSqlQuery), which resets
        // m_rows so every override falls back to the base model.
        QSqlQuery query(db);
        MSqlListRows::run(query, sql, values);
        setQuery(query);
        return -1;
    }

    // The base model takes the statement's columns from a run that reads no row;
    // the rows come from `rows` through the overrides below.
    m_rows = std::move(rows);
    m_rowsShown = 0;
    m_allShown = false;
    // The base setQuery may call the fetchMore override during its reset; m_resetting makes that
    // call only count rows, since the reset already tells the views.
    m_resetting = true;
    QSqlQuery columns(db);
    // Appending LIMIT 0 gives the base model the statement's record of columns without any row.
    MSqlListRows::run(columns, sql + QStringLiteral(" LIMIT 0"), values);
    QSqlQueryModel::setQuery(columns);
    m_resetting = false;
    // When the columns run fails, the list falls back to the base model, whose setQuery resets
    // m_rows.
    if (lastError().isValid()) {
        QSqlQuery query(db);
        MSqlListRows::run(query, sql, values);
        setQuery(query);
        return -1;
    }
    // When the reset fetched nothing, the first rows are shown here.
    if (m_rowsShown == 0)
        fetchMore();
    if (row >= 0)
        showRows(qMin(m_rows->count(), row + fetchStep + 1));
    return row;
}

void MSqlQueryModel::setQuery(const QSqlQuery& query)
{
    // Dropping the reader sends every override back to the base model.
    m_rows.reset();
    QSqlQueryModel::setQuery(query);
    // A statement read only in part would keep the connection from dropping a table,
    // vacuuming or rolling back while the list is open.
    while (QSqlQueryModel::canFetchMore())
        QSqlQueryModel::fetchMore();
}

QSqlRecord MSqlQueryModel::record(int row) const
{
    if (!m_rows)
        return QSqlQueryModel::record(row);
    // Starts from the base's column record, so rows out of range give the columns with empty
    // values.
    QSqlRecord values = record();
    if (row < 0 || row >= m_rowsShown)
        return values;
    for (int column = 0; column < values.count(); ++column)
        values.setValue(column, m_rows->value(row, column));
    return values;
}

int MSqlQueryModel::rowCount(const QModelIndex& parent) const
{
    if (!m_rows)
        return QSqlQueryModel::rowCount(parent);
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : m_rowsShown;
}

bool MSqlQueryModel::canFetchMore(const QModelIndex& parent) const
{
    if (!m_rows)
        return QSqlQueryModel::canFetchMore(parent);
    return !parent.isValid() && !m_allShown;
}

void MSqlQueryModel::fetchMore(const QModelIndex& parent)
{
    if (!m_rows) {
        QSqlQueryModel::fetchMore(parent);
        return;
    }
    // Views may ask for more while they are told of the rows being added.
    if (parent.isValid() || m_inserting)
        return;
    // The same steps as the base model: the first fetch shows rows 0 .. 255,
    // each further one 255 rows more.
    const int wanted = qMax(m_rowsShown - 1, 0) + fetchStep + 1;
    m_rows->readUpTo(wanted);
    // With 511 rows wanted and only 400 read, the statement is done: all rows are shown and no
    // more fetches are offered.
    m_allShown = m_rows->count() < wanted;
    const int shown = qMin(wanted, m_rows->count());
    if (shown <= m_rowsShown)
        return;
    if (m_resetting) {
        m_rowsShown = shown;
        return;
    }
    // m_inserting makes fetchMore calls from views reacting to this insertion return at once.
    m_inserting = true;
    beginInsertRows(QModelIndex(), m_rowsShown, shown - 1);
    m_rowsShown = shown;
    endInsertRows();
    m_inserting = false;
}

bool MSqlQueryModel::canLocateRows() const
{
    return m_rows && m_rows->canLocate();
}

int MSqlQueryModel::locateRow(const QVariant& id)
{
    if (!canLocateRows())
        return -1;
    const int row = m_rows->locate(id);
    const int known = m_rows->count();
    // The rows up to it and a page after it: a sorted list may know every id by now.
    showRows(row < 0 ? m_rowsShown : qMin(known, row + fetchStep + 1));
    return row;
}

QVector<int> MSqlQueryModel::locateRows(const QSet<qint64>& ids)
{
    QVector<int> rows;
    if (!m_rows) {
        // Without a reader, every row is read and the first column compared as a 64-bit integer;
        // the loop gives the rows ascending.
        while (QSqlQueryModel::canFetchMore())
            QSqlQueryModel::fetchMore();
        for (int row = 0; row < QSqlQueryModel::rowCount(); ++row) {
            if (ids.contains(QSqlQueryModel::data(index(row, 0)).toLongLong()))
                rows.append(row);
        }
        return rows;
    }
    rows = m_rows->rowsOfIds(ids);
    // The rows come ascending, so the last is the highest one to show.
    if (!rows.isEmpty())
        showRows(qMin(m_rows->count(), rows.last() + fetchStep + 1));
    return rows;
}

void MSqlQueryModel::showAllRows()
{
    if (!m_rows) {
        while (QSqlQueryModel::canFetchMore())
            QSqlQueryModel::fetchMore();
        return;
    }
    m_rows->readAll();
    showRows(m_rows->count());
}

QVariant MSqlQueryModel::neighbourValue(int row, int column)
{
    if (row < 0)
        return QVariant();
    if (!m_rows) {
        const int count = QSqlQueryModel::rowCount();
        const int other = row + 1 < count ? row + 1 : row - 1;
        return other >= 0 && other < count ? QSqlQueryModel::data(index(other, column)) : QVariant();
    }
    // Reading to row + 2 makes the row after `row` known when it exists. In a list of 10 rows, row
    // 9 gives row 8's value; for a single row, the other row is -1 and the result is invalid.
    m_rows->readUpTo(row + 2);
    const int other = row + 1 < m_rows->count() ? row + 1 : row - 1;
    return other >= 0 ? m_rows->value(other, column) : QVariant();
}

int MSqlQueryModel::rowsKept() const
{
    return m_rows ? m_rows->rowsKept() : QSqlQueryModel::rowCount();
}

// Makes the first `shown` known rows known to the views, when more than they know.
void MSqlQueryModel::showRows(int shown)
{
    if (shown > m_rowsShown) {
        m_inserting = true;
        beginInsertRows(QModelIndex(), m_rowsShown, shown - 1);
        m_rowsShown = shown;
        endInsertRows();
        m_inserting = false;
    }
    // Recomputed even when nothing was inserted; it becomes true only when the reader is at its
    // end and every known row is shown.
    m_allShown = m_rows->atEnd() && m_rowsShown == m_rows->count();
}

void MSqlQueryModel::clear()
{
    m_rows.reset();
    m_rowsShown = 0;
    m_allShown = false;
    QSqlQueryModel::clear();
}

QVariant MSqlQueryModel::queryValue(const QModelIndex& index, int role) const
{
    if (!m_rows)
        return QSqlQueryModel::data(index, role);
    // Only display and edit values come from the reader; rows it knows but not yet shown read as
    // invalid.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    if (index.row() >= m_rowsShown)
        return QVariant();
    return m_rows->value(index.row(), index.column());
}

void MSqlQueryModel::setColumnKinds(const QList<int>& kinds)
{
    m_columnKinds = kinds;
}

QList<int> MSqlQueryModel::columnKinds() const
{
    return m_columnKinds;
}

void MSqlQueryModel::setRowDefault(int row)
{
    m_rowDefault = row;
}

int MSqlQueryModel::rowDefault() const
{
    return m_rowDefault;
}

QVariant MSqlQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();

    QVariant value;
    switch (role) {
    // Font and background are answered without reading the row's value.
    case Qt::FontRole:
        return m_font;
    case Qt::BackgroundRole:
        return index.row() == m_rowDefault ? m_defaultRowBrush : QVariant();
    case Qt::TextAlignmentRole:
        value = leftAligned;
        break;
    // UserRole reads the display value and, further down, gives it as a number for the numeric
    // kinds so that sorting compares numbers.
    case Qt::UserRole:
        value = queryValue(index, Qt::DisplayRole);
        break;
    default:
        value = queryValue(index, role);
        break;
    }

    // Invalid values, and columns beyond the kinds list, are returned raw; alignment then stays
    // left.
    if (!value.isValid() || index.column() >= m_columnKinds.size())
        return value;

    const int kind = m_columnKinds.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return isRightAligned(kind) ? rightAligned : value;

    if (role == Qt::UserRole) {
        switch (kind) {
        case ColumnKind::Integer:
            return value.toLongLong();
        case ColumnKind::Decimal2:
        case ColumnKind::Amount:
        case ColumnKind::Decimal4:
            return value.toDouble();
        default:
            return value;
        }
    }

    // Display and edit values, and any other role that yields a value, are formatted here:
    // Decimal2 and Amount with 2 decimals, Decimal4 with 4.
    switch (kind) {
    case ColumnKind::Integer:
        return value.toLongLong();
    case ColumnKind::Decimal2:
    case ColumnKind::Amount:
        return numberText(value.toDouble(), 2);
    case ColumnKind::Decimal4:
        return numberText(value.toDouble(), 4);
    case ColumnKind::CurrencyAmount4:
        return currencyAmountText(value, 4);
    case ColumnKind::CurrencyAmount2:
        return currencyAmountText(value, 2);
    default:
        return value;
    }
}

Qt::ItemFlags MSqlQueryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells can be selected and dragged but never edited.
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}
