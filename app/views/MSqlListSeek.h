#pragma once

#include "data/lists/MListKeyset.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// How a list's rows reader finds where a record stands in the list and reads the
// rows around it through the list's order (MSqlListRows::locate), instead of reading
// every row before it. A list whose statement it can rewrite provides one.
//
// An order that no index gives is sorted once per list: the reader keeps the record
// ids in the list's order (orderSql) and reads the wide rows by id (rowsSql). Given
// the marks of changed records (changeMark, changesSince), a list opened again on the
// same statement takes the kept order and puts only the changed records in their places.
class MSqlListSeek
{
public:
    virtual ~MSqlListSeek() = default;

    // The values of the order's terms, named as the terms name them, for the record
    // bound as ":seek_id"; no row when the list does not show it.
    virtual QString keySql() const = 0;
    // The order's terms cut at the key row whose values are `key`.
    virtual MListKeyset keyset(const QVariantList& key) const = 0;
    // One statement per segment of `side`: with `count` the number of its rows, else its
    // rows in the list's columns, nearest to the key row first.
    virtual QStringList sideSql(const MListKeyset& keyset, MListKeyset::Side side, bool count) const = 0;

    // The record ids alone in the list's order, when no index gives that order; empty
    // when the rows are better read through the indexes by their keys.
    virtual QString orderSql() const { return QString(); }
    // The record ids alone in the list's order, whichever order it is; empty when the
    // list cannot give them alone.
    virtual QString idsSql() const { return QString(); }
    // The list's columns of the records whose ids are `ids` (SQL literals separated by
    // commas), in no particular order.
    virtual QString rowsSql(const QString& ids) const
    {
        Q_UNUSED(ids)
        return QString();
    }
    // A mark of the data as they stand now; invalid when changes are not followed.
    virtual QVariant changeMark() const { return QVariant(); }
    // The ids of the records whose rows may have changed, come or gone since `mark`;
    // false when any row may have, or more than `most` rows.
    virtual bool changesSince(const QVariant& mark, int most, QVariantList* ids) const
    {
        Q_UNUSED(mark)
        Q_UNUSED(most)
        Q_UNUSED(ids)
        return false;
    }
    // Whether the record `id` came after `mark` was taken: no record had its id then.
    virtual bool isAddedSince(const QVariant& mark, const QVariant& id) const
    {
        Q_UNUSED(mark)
        Q_UNUSED(id)
        return false;
    }
};
