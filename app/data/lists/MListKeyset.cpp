#include "MListKeyset.h"

MListKeyset::MListKeyset(const QStringList& terms, bool descending, const QVariantList& key)
    : m_terms(terms)
    , m_descending(descending)
    , m_key(key)
{
}

QString MListKeyset::term(int i) const
{
    return m_terms.at(i);
}

QString MListKeyset::key(int i) const
{
    return QStringLiteral(":key") + QString::number(i);
}

bool MListKeyset::isNull(int i) const
{
    return m_key.value(i).isNull();
}

QVariantMap MListKeyset::values() const
{
    QVariantMap values;
    for (int i = 0; i < m_terms.size(); ++i) {
        if (!isNull(i))
            values.insert(key(i), m_key.at(i));
    }
    return values;
}

// Term i beyond the key's value, toward smaller values (down, NULL the smallest) or larger.
QString MListKeyset::beyond(int i, bool down) const
{
    if (down)
        return isNull(i) ? QStringLiteral("0")
                         : QStringLiteral("(%1 IS NULL OR %1 < %2)").arg(term(i), key(i));
    return isNull(i) ? QStringLiteral("(%1 IS NOT NULL)").arg(term(i)) : QStringLiteral("(%1 > %2)").arg(term(i), key(i));
}

QString MListKeyset::same(int i) const
{
    return isNull(i) ? QStringLiteral("(%1 IS NULL)").arg(term(i)) : QStringLiteral("(%1 = %2)").arg(term(i), key(i));
}

// The rows whose terms from i on lie beyond the key's; with `inclusive` also the key row.
QString MListKeyset::rest(int i, bool down, bool inclusive) const
{
    if (i == m_terms.size() - 1)
        return inclusive ? QStringLiteral("(%1 OR %2)").arg(beyond(i, down), same(i)) : beyond(i, down);
    return QStringLiteral("(%1 OR (%2 AND %3))").arg(beyond(i, down), same(i), rest(i + 1, down, inclusive));
}

QStringList MListKeyset::segments(Side side, bool apart) const
{
    if (m_terms.isEmpty())
        return {};
    // Ascending, the rows before the key have smaller values; descending, larger ones.
    const bool down = (side == Before) != m_descending;
    const bool inclusive = side == From;
    const bool single = m_terms.size() == 1;
    const QString first = term(0);
    QStringList segments;
    if (isNull(0)) {
        // The rows whose first term is NULL as well, then (going up) all the others.
        if (!single)
            segments << QStringLiteral("(%1 IS NULL AND %2)").arg(first, rest(1, down, inclusive));
        else if (inclusive)
            segments << same(0);
        if (!down)
            segments << QStringLiteral("(%1 IS NOT NULL)").arg(first);
        return segments;
    }
    const QString bound = down ? QStringLiteral("<") : QStringLiteral(">");
    if (single)
        segments << QStringLiteral("(%1 %2%3 %4)").arg(first, bound, inclusive ? QStringLiteral("=") : QString(), key(0));
    else if (apart)
        segments << QStringLiteral("(%1 %2 %3)").arg(first, bound, key(0))
                 << QStringLiteral("(%1 AND %2)").arg(same(0), rest(1, down, inclusive));
    else
        segments << QStringLiteral("(%1 %2= %3 AND (%1 %2 %3 OR %4))").arg(first, bound, key(0), rest(1, down, inclusive));
    // Going down, past the smallest value come the NULLs.
    if (down)
        segments << QStringLiteral("(%1 IS NULL)").arg(first);
    return segments;
}
