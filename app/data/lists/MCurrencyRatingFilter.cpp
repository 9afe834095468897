/*
 * Parses the unchecked filter keys into bank names, currency ids and "year,month" texts, and turns
 * each nonempty list into a NOT IN condition. Bank names and months are bound through numbered
 * placeholders that values() lists under the same names conditions() writes. Currency ids go into
 * the SQL text as the integers they parse to.
 */
#include "data/lists/MCurrencyRatingFilter.h"

namespace {

QString placeholder(const QString& name, int index)
{
    // Example: ("bank", 2) gives ":bank2"; conditions() and values() both name their values this
    // way, so the two match.
    return QLatin1Char(':') + name + QString::number(index);
}

QStringList placeholders(const QString& name, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(placeholder(name, i));
    return list;
}

} // namespace

MCurrencyRatingFilter::MCurrencyRatingFilter(const QString& uncheckedKeys)
{
    if (uncheckedKeys.isEmpty())
        return;
    for (const QString& key : uncheckedKeys.split(QLatin1Char(';'))) {
        const QString level = key.section(QLatin1Char(','), 0, 0);
        // An entry of only "1" has no bank name after a comma and is skipped.
        if (level == QLatin1String("1") && key.contains(QLatin1Char(','))) {
            // The rest of the entry: a bank name may hold commas of its own.
            m_banks.append(key.section(QLatin1Char(','), 1));
        } else if (level == QLatin1String("2")) {
            bool ok = false;
            const int id = key.section(QLatin1Char(','), 1, 1).toInt(&ok);
            // Only an entry that parses as an integer is kept, written back as that number: "2,07"
            // keeps "7", and "2,abc" is dropped.
            if (ok)
                m_currencyIds.append(QString::number(id));
        } else if (level == QLatin1String("3")) {
            // A year entry without its month matches no rating, as "2026," matches no month.
            m_months.append(key.section(QLatin1Char(','), 1, 1) + QLatin1Char(',') + key.section(QLatin1Char(','), 2, 2));
        }
    }
}

QStringList MCurrencyRatingFilter::conditions(const QString& monthExpression) const
{
    QStringList list;
    if (!m_banks.isEmpty())
        list.append(QStringLiteral("(cr.bank_name NOT IN (") + placeholders(QStringLiteral("bank"), m_banks.size()).join(QLatin1Char(','))
                    + QStringLiteral("))"));
    if (!m_currencyIds.isEmpty())
        list.append(QStringLiteral("(cr.id_currency_from NOT IN (") + m_currencyIds.join(QLatin1Char(',')) + QStringLiteral("))"));
    if (!m_months.isEmpty())
        list.append(QLatin1Char('(') + monthExpression + QStringLiteral(" NOT IN (")
                    + placeholders(QStringLiteral("month"), m_months.size()).join(QLatin1Char(',')) + QStringLiteral("))"));
    return list;
}

// Currency ids have no entry here, since their condition holds them as numbers rather than
// placeholders.
QVariantMap MCurrencyRatingFilter::values() const
{
    QVariantMap map;
    for (int i = 0; i < m_banks.size(); ++i)
        map.insert(placeholder(QStringLiteral("bank"), i), m_banks.at(i));
    for (int i = 0; i < m_months.size(); ++i)
        map.insert(placeholder(QStringLiteral("month"), i), m_months.at(i));
    return map;
}
