/*
 * Builds SQL filter text from user input for the list queries. The search text is escaped for a
 * single-quoted LIKE pattern and matched, with the Polish collation, against one or more
 * expressions of the chosen column. Catalog and filter-tree choices arrive as ';'-separated stored
 * strings. Only the ids that parse as whole numbers reach the SQL.
 */
#include "MFilterConditions.h"

#include "data/db/MSqlitePolish.h"
#include "views/MSqlQueryModel.h"

namespace {

// Values go into the SQL text, so only whole numbers are taken.
void appendInteger(QStringList& list, const QString& part)
{
    bool ok = false;
    // The value is reprinted with QString::number, so "007" is written as 7 and text that does not
    // parse is dropped.
    const qlonglong value = part.toLongLong(&ok);
    if (ok)
        list << QString::number(value);
}

} // namespace

QString searchLikeText(const QString& text, bool taxIdentifier)
{
    // The order matters: the backslashes added before "%" and "_" must not be doubled.
    QString likeText = text.toLower();
    // Quotes are doubled because the pattern ends up inside '...' in the SQL text.
    likeText.replace(QLatin1Char('\''), QLatin1String("''"));
    likeText.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    likeText.replace(QLatin1Char('%'), QLatin1String("\\%"));
    likeText.replace(QLatin1Char('_'), QLatin1String("\\_"));
    // For a tax identifier, dashes and blanks are removed, so "123-45 6" matches a stored 123456.
    if (taxIdentifier) {
        likeText.remove(QLatin1Char('-'));
        likeText.remove(QLatin1Char(' '));
    }
    return likeText;
}

QString searchLikeTerm(const QString& expression, const QString& likeText)
{
    return expression + QLatin1String(" LIKE '%") + likeText + QLatin1String("%' ESCAPE '\\' ")
        + MSqlitePolish::sqlCollate;
}

QString searchCondition(const QString& text, int column, const QStringList& expressions,
                        const QList<int>& columnKinds)
{
    if (text.isEmpty() || column < 0 || column >= expressions.size())
        return QString();

    // A missing entry in columnKinds counts as an ordinary column.
    const QString likeText = searchLikeText(text, columnKinds.value(column) == ColumnKind::TaxIdentifier);
    QStringList terms;
    // A column may list several tab-separated expressions. A match in any of them is enough: with
    // "a.name\tb.name" the result is "(a.name LIKE ... OR b.name LIKE ...)".
    for (const QString& expression : expressions.at(column).split(QLatin1Char('\t')))
        terms << searchLikeTerm(expression, likeText);
    return QLatin1Char('(') + terms.join(QLatin1String(" OR ")) + QLatin1Char(')');
}

QStringList catalogConditions(const QString& uncheckedIds, const QString& joinAlias)
{
    QStringList conditions;
    if (uncheckedIds.isEmpty())
        return conditions;

    QStringList ids;
    for (const QString& id : uncheckedIds.split(QLatin1Char(';'))) {
        // Id 0 does not go into the list. It adds a condition that keeps only rows with a catalog
        // id above 0, which also drops rows whose id is NULL.
        if (id == QLatin1String("0"))
            conditions << QLatin1Char('(') + joinAlias + QLatin1String(".id_catalog > 0)");
        else
            appendInteger(ids, id);
    }
    // Rows with no catalog (NULL) stay in the list. With "0;3;x;5" and alias c, the result is
    // (c.id_catalog > 0) and (c.id_catalog NOT IN (3,5) OR c.id_catalog IS NULL).
    if (!ids.isEmpty())
        conditions << QLatin1Char('(') + joinAlias + QLatin1String(".id_catalog NOT IN (") + ids.join(QLatin1Char(','))
                + QLatin1String(") OR ") + joinAlias + QLatin1String(".id_catalog IS NULL)");
    return conditions;
}

QString uncheckedTreeIds(const QString& uncheckedKeys, const QString& group)
{
    QStringList ids;
    if (uncheckedKeys.isEmpty())
        return QString();
    // Each key is "group,id", and only the ids of `group` are kept. With "a,3;b,4;a,x" and group
    // "a" the result is "3". Without a match it is empty.
    for (const QString& key : uncheckedKeys.split(QLatin1Char(';'))) {
        const QStringList fields = key.split(QLatin1Char(','));
        if (fields.size() >= 2 && fields.at(0) == group)
            appendInteger(ids, fields.at(1));
    }
    return ids.join(QLatin1Char(','));
}
