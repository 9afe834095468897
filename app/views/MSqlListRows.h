#pragma once

#include "data/lists/MListKeyset.h"
#include "views/MSqlSelectParts.h"

#include <QHash>
#include <QSqlDatabase>
#include <QVariant>
#include <QSet>
#include <QVariantMap>
#include <QVector>

#include <memory>
#include <vector>

class MSqlListSeek;
class MSqlRowPage;
class QSqlQuery;

// The rows of a list's statement, read as the list needs them and kept compactly.
//
// A list sorted in a total order (ending with its first column) reads only its first
// column, the record ids, in the statement's order: the database sorts narrow rows,
// and for the first page keeps only the first ids. The wide rows are read a page at
// a time by id when they are first shown. Such a list tells where a record stands from
// its ids, read on to their end by one more sort when the record is not among the
// first ones, never from the wide rows before it. Any other statement is read into
// the pages in runs of rows positioned past the rows already read (LIMIT .. OFFSET ..),
// each run twice as long as the one before.
//
// Given an MSqlListSeek, a list read in runs tells where a record stands with one
// count and reads the rows around it by their order's keys: the rows before them stay
// unread until they are shown, and each further run is read from the last known row's
// keys on, never past an OFFSET.
//
// Opened again on the same statement at a record, a list read by its keys whose rows
// replaced had read to their end before anything changed tells the record's row by
// counting back from that end: the rows from the record on, when they lie within the
// last rows read there, and the few records changed since. The rows before it stay
// uncounted.
//
// Given an MSqlListSeek with the ids in an order that no index gives, the list sorts
// them once and keeps them: it tells where a record stands from them and reads the
// wide rows by id as they are shown. Opened again on the same statement, it takes the
// kept order of the rows it replaces and puts in their places only the records that
// changed since, without sorting again.
//
// No statement is left unfinished between two calls: a list open on the connection
// never keeps it from dropping a table, vacuuming or rolling back.
class MSqlListRows
{
public:
    MSqlListRows();
    ~MSqlListRows();

    // Runs `sql` on `db` with `values` bound to the placeholders (":name") that it
    // names; false when it cannot be read this way (the statement failed, or returns
    // no columns).
    // `previous`, the rows that these replace, may hand over their kept order; they are
    // not to be read afterwards.
    // Given `at`, the first column of a record to be shown, a list that can locate
    // records reads the rows around that record instead of those at its start; `atRow`
    // then receives its row, -1 when the list does not show it or cannot tell where.
    bool open(const QString& sql, const QVariantMap& values, const QSqlDatabase& db,
              std::shared_ptr<const MSqlListSeek> seek = nullptr, MSqlListRows* previous = nullptr,
              const QVariant& at = QVariant(), int* atRow = nullptr);

    // The rows read so far.
    int count() const;
    // Whether the rows known reach the end of the statement.
    bool atEnd() const;
    // Reads on until `wanted` rows are known or the statement ends.
    void readUpTo(int wanted);

    // Whether locate() can find records without reading the wide rows before them.
    bool canLocate() const;
    // The row of the record whose first column is `id`, -1 when the list does not show
    // it; the rows around it are read, and the rows known reach past it.
    int locate(const QVariant& id);

    // Makes every row known: a list that can read its ids alone reads them (a list read by
    // its keys turns into one read by id), any other reads all its rows.
    void readAll();
    // The rows of the records whose first column is one of `ids`, ascending; every row is
    // made known, by its id alone where the list can.
    QVector<int> rowsOfIds(const QSet<qint64>& ids);

    // The value of a known row as the SQL driver gives it.
    QVariant value(int row, int column);
    // The rows whose values the list holds now: a list read far keeps only the pages
    // last used, and reads the others again when they are shown.
    int rowsKept() const;

    // Prepares `sql` on `query`, binds those of `values` whose placeholders it names,
    // and runs it.
    static bool run(QSqlQuery& query, const QString& sql, const QVariantMap& values);
    // Binds those of `values` whose placeholders `sql`, prepared on `query`, names.
    static void bindNamed(QSqlQuery& query, const QString& sql, const QVariantMap& values);

private:
    bool openSorted(const QVariant& at, int* atRow);
    bool openOrdered(MSqlListRows* previous, const QVariant& at, int* atRow);
    bool takeOrder(MSqlListRows* previous);
    bool placeChanged(const QVariantList& ids);
    bool openInOrder(const MSqlListRows* previous, const QVariant& at, int* atRow);
    void keepTail();
    bool rowFromTail(const MSqlListRows* previous, const MListKeyset& keyset, int* row);
    // The row of `id` among the ids in order: where placeChanged() put it, or searched.
    int rowOfId(const QVariant& id) const;
    // locate() for a list read in runs by its keys; also before any row is known.
    int locateByKeys(const QVariant& id, const MSqlListRows* previous);
    bool countSide(const MListKeyset& keyset, MListKeyset::Side side, int* count);
    // The list's values with those of the keys of `keyset`.
    QVariantMap keyedValues(const MListKeyset& keyset) const;
    // A count, 1 when the record bound as ":seek_id" comes before the key row of `keyset`.
    QString beforeKeySql(const MListKeyset& keyset) const;
    bool sameStatement(const MSqlListRows& other) const;
    QString rowsOfIdsSql(const QString& ids) const;
    bool run(QSqlQuery& query, const QString& sql) const;
    bool readIds(const QString& limit);
    bool readIdsInOrder();
    bool readRunInOrder(int wanted);
    MSqlRowPage* page(int pageIndex);
    void loadPageOfIds(int pageIndex);
    void clearPages();
    void usePage(int pageIndex);
    // Keeps `rows` as page `pageIndex`, dropping the pages used longest ago beyond the most kept.
    void keepPage(int pageIndex, std::unique_ptr<MSqlRowPage> rows);
    bool canDropPage(int pageIndex) const;
    void dropFarPages();
    // The id of `row` when it is known or begins a page dropped whole; invalid otherwise.
    QVariant knownId(int row);

    bool isKnown(int row) const;
    void storeRow(int row, const QSqlQuery& query);
    bool keyOf(const QVariant& id, QVariantList* key) const;
    // Runs `sql` with `values` as a statement prepared once for the list's life: the pages
    // read one after another bind their keys instead of compiling the list's statement
    // anew. `ran` is to be finished once read, so that no statement stays unfinished.
    bool runKept(const QString& sql, const QVariantMap& values, QSqlQuery** ran) const;
    int readSide(const QVariantList& key, int side, int skip, int limit, int firstRow, int step);
    void readHoleAt(int row);

    std::unique_ptr<MSqlSelectParts> m_parts;
    std::shared_ptr<const MSqlListSeek> m_seek;
    QSqlDatabase m_db;
    QString m_sql;
    QVariantMap m_values;
    QString m_idsSql;
    bool m_sorted = false;
    // Sorted by orderSql(), the kept order valid as of m_mark.
    bool m_ordered = false;
    QVariant m_mark;
    bool m_atEnd = true;
    int m_count = 0;
    int m_columnCount = 0;
    QVector<QVariant> m_ids;
    // The rows of the ids that placeChanged() put into the kept order, by their literal.
    QHash<QString, int> m_placedRows;
    std::vector<std::unique_ptr<MSqlRowPage>> m_pages;
    // When each page was last used, by m_useClock.
    std::vector<qint64> m_pageUse;
    qint64 m_useClock = 0;
    int m_pagesKept = 0;
    // A list read by its keys: the id of the first row of each page dropped whole.
    QHash<int, QVariant> m_droppedFirstIds;
    // The statements prepared by runKept(), by their text.
    mutable QHash<QString, std::shared_ptr<QSqlQuery>> m_kept;

    // A list read by its keys: the mark taken as it opened and, once it has read to its
    // end while nothing changed since, its rows and the ids of its last rows read, which
    // follow each other up to its end.
    struct Tail
    {
        QVariant mark;
        int count = 0;
        QVector<QVariant> ids;
    };
    Tail m_tail;
};
