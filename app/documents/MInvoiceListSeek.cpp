#include "MInvoiceListSeek.h"

#include "data/lists/MDocumentChanges.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QVariant scalar(const QString& sql)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

QVariant today()
{
    return scalar(QStringLiteral("SELECT ") + MInvoiceListQuery::localToday());
}

} // namespace

MInvoiceListSeek::MInvoiceListSeek(const MInvoiceListQuery& list)
    : m_list(list)
{
}

QString MInvoiceListSeek::keySql() const
{
    return m_list.keyStatement();
}

MListKeyset MInvoiceListSeek::keyset(const QVariantList& key) const
{
    return m_list.keyset(key);
}

QStringList MInvoiceListSeek::sideSql(const MListKeyset& keyset, MListKeyset::Side side, bool count) const
{
    return m_list.sideStatements(keyset, side, count);
}

QString MInvoiceListSeek::orderSql() const
{
    return m_list.orderHasIndex() ? QString() : m_list.orderStatement();
}

QString MInvoiceListSeek::idsSql() const
{
    return m_list.orderHasIndex() ? m_list.statement(MInvoiceListQuery::IdsOnly) : m_list.orderStatement();
}

QString MInvoiceListSeek::rowsSql(const QString& ids) const
{
    return m_list.rowsStatement(ids);
}

QVariant MInvoiceListSeek::changeMark() const
{
    // Which documents a product-name search shows hangs on their lines, which the
    // journal does not follow.
    if (!m_list.productTerm.isEmpty())
        return QVariant();
    const MDocumentChanges::Mark mark = MDocumentChanges::mark(QSqlDatabase::database());
    if (!mark.isKnown())
        return QVariant();
    // Read with the journal's mark, outside any transaction: a greater id came after it.
    const QVariant newest = scalar(QStringLiteral("SELECT IFNULL(MAX(id), 0) FROM main.invoice"));
    if (!newest.isValid())
        return QVariant();
    return QVariantList{mark.serial, mark.version, today(), newest.toLongLong()};
}

bool MInvoiceListSeek::changesSince(const QVariant& mark, int most, QVariantList* ids) const
{
    const QVariantList values = mark.toList();
    if (values.size() != 4 || values.at(2) != today())
        return false;
    MDocumentChanges::Mark since;
    since.serial = values.at(0).toLongLong();
    since.version = values.at(1).toLongLong();
    return MDocumentChanges::changedSince(QSqlDatabase::database(), since, most, ids);
}

bool MInvoiceListSeek::isAddedSince(const QVariant& mark, const QVariant& id) const
{
    const QVariantList values = mark.toList();
    return values.size() == 4 && id.toLongLong() > values.at(3).toLongLong();
}
