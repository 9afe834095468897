#pragma once

#include <QList>
#include <QSet>
#include <QVector>
#include <QSqlQueryModel>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class MSqlListRows;
class MSqlListSeek;

// How a list shows one column of its query; the record views' SQL builders read it too.
namespace ColumnKind {
enum {
    Text = 0,
    Integer = 1,
    Decimal2 = 2,
    Amount = 3,
    OtherText = 4,
    Decimal4 = 5,
    TaxIdentifier = 6, // NIP / PESEL, searched without blanks and dashes
    CurrencyAmount4 = 7, // "12.5 EUR", shown with four decimals
    RightText = 8,
    CurrencyAmount2 = 9, // "12.5 EUR", shown with two decimals
};
} // namespace ColumnKind

// The read-only model behind every list: the rows of an SQL query, fetched lazily,
// each column aligned and formatted by its ColumnKind. One row, the default record,
// can be painted with its own background.
//
// The rows are read by MSqlListRows (a sorted list reads its ordered ids first and
// the wide rows by id as they are shown) and kept in compact pages; the base model
// holds only the statement's columns. A statement that cannot be read that way is
// left to the base model, which reads all its rows at once. Either way the model
// keeps no statement unfinished on the connection between two of its calls.
class MSqlQueryModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit MSqlQueryModel(QObject* parent = nullptr);
    ~MSqlQueryModel() override;

    using QSqlQueryModel::record;
    void setQuery(const QString& sql, const QSqlDatabase& db = QSqlDatabase());
    // `sql` with `values` bound to the placeholders (":name") that it names.
    void setQuery(const QString& sql, const QVariantMap& values, const QSqlDatabase& db = QSqlDatabase());
    // The same, with the way to find a record's row without reading the rows before it.
    void setQuery(const QString& sql, const QVariantMap& values, std::shared_ptr<const MSqlListSeek> seek,
                  const QSqlDatabase& db = QSqlDatabase());
    // The same, shown at the record whose first column is `id`: a list that can locate
    // records reads the rows around it instead of those at its start, and makes the rows
    // up to it and a page after it known to the views, as locateRow() does. Gives its
    // row; -1 when the list does not show it, or cannot locate records (canLocateRows()).
    int setQueryAt(const QString& sql, const QVariantMap& values, std::shared_ptr<const MSqlListSeek> seek,
                   const QVariant& id, const QSqlDatabase& db = QSqlDatabase());
    // An executed query is left to the base model, which reads all its rows at once.
    void setQuery(const QSqlQuery& query);
    // The columns of `row` with its values.
    QSqlRecord record(int row) const;

    // Whether locateRow() finds records without reading the rows before them.
    bool canLocateRows() const;
    // The row of the record whose first column is `id`, -1 when the list does not show
    // it; the rows up to it and a page after it are made known to the views, and only
    // those around it are read.
    int locateRow(const QVariant& id);

    // The rows of the records whose first column is one of `ids`, ascending; the rows up
    // to the last of them and a page after it are made known to the views. A list that
    // can read its ids alone reads only them and the rows around those shown.
    QVector<int> locateRows(const QSet<qint64>& ids);
    // Makes every row of the list known to the views, reading only the ids where the
    // list can.
    void showAllRows();
    // The value in `column` of the row after `row`, read when the list has not read it yet;
    // of the row before it when `row` is the last; invalid when `row` is the only row.
    QVariant neighbourValue(int row, int column);
    // The rows whose values the model holds now: a list read far keeps only the pages
    // last shown; a statement left to the base model holds all its rows.
    int rowsKept() const;

    // Columns beyond the list behave as plain text.
    void setColumnKinds(const QList<int>& kinds);
    QList<int> columnKinds() const;

    // The row painted as the default record, -1 for none; a row number, not an id.
    void setRowDefault(int row);
    int rowDefault() const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    void clear() override;

private:
    void showRows(int shown);
    QVariant queryValue(const QModelIndex& index, int role) const;

    std::unique_ptr<MSqlListRows> m_rows;
    int m_rowsShown = 0;
    bool m_allShown = false;
    bool m_resetting = false;
    bool m_inserting = false;
    QList<int> m_columnKinds;
    int m_rowDefault = -1;
    const QVariant m_font;
    const QVariant m_defaultRowBrush;
};
