#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The rows of a sorted list on one side of one of its rows (the key row), as conditions
// on the terms of the list's order, so that a list can tell where a record stands and
// read the rows around it through the indexes of its order, without the rows before.
//
// The terms are those of the ORDER BY (each with its collation), all in one direction;
// the last one is unique and never null (the record id). NULL sorts first ascending
// and last descending, as in SQLite. Each side comes as disjoint segments, each a
// range of the first term (so that an index on it is read from the key on), in the
// order that a reader walking away from the key row meets them.
class MListKeyset
{
public:
    enum Side {
        Before, // the rows before the key row
        From,   // the key row and the rows after it
        After,  // the rows after the key row
    };

    // `key` holds the key row's values of `terms`, in their order.
    MListKeyset(const QStringList& terms, bool descending, const QVariantList& key);

    // The conditions of `side`'s segments, with the key's values as ":key0", ":key1", ...
    // With `apart`, the rows beyond the key's first term and those that share it come as
    // two segments: a count of the first reads only an index on that term.
    QStringList segments(Side side, bool apart = false) const;
    // The values that the conditions name.
    QVariantMap values() const;

private:
    QString term(int i) const;
    QString key(int i) const;
    bool isNull(int i) const;
    QString beyond(int i, bool down) const;
    QString same(int i) const;
    QString rest(int i, bool down, bool inclusive) const;

    QStringList m_terms;
    bool m_descending;
    QVariantList m_key;
};
