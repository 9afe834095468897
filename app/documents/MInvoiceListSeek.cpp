#include "MInvoiceListSeek.h"

MInvoiceListSeek::MInvoiceListSeek(const MInvoiceListSql& list)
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
