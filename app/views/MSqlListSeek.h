#pragma once

#include "data/MListKeyset.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// How a list's rows reader finds where a record stands in the list and reads the
// rows around it through the list's order (MSqlListRows::locate), instead of reading
// every row before it. A list whose statement it can rewrite provides one.
class MSqlListSeek
{
public:
    virtual ~MSqlListSeek() = default;

    // The values of the order's terms for the record bound as ":seek_id"; no row when
    // the list does not show it.
    virtual QString keySql() const = 0;
    // The order's terms cut at the key row whose values are `key`.
    virtual MListKeyset keyset(const QVariantList& key) const = 0;
    // One statement per segment of `side`: with `count` the number of its rows, else its
    // rows in the list's columns, nearest to the key row first.
    virtual QStringList sideSql(const MListKeyset& keyset, MListKeyset::Side side, bool count) const = 0;
};
