#pragma once

#include "data/lists/MInvoiceListQuery.h"
#include "views/MSqlListSeek.h"

// The document lists' statement cut at a document's keys (MInvoiceListQuery).
class MInvoiceListSeek : public MSqlListSeek
{
public:
    // `list` as it built the list's statement.
    explicit MInvoiceListSeek(const MInvoiceListQuery& list);

    QString keySql() const override;
    MListKeyset keyset(const QVariantList& key) const override;
    QStringList sideSql(const MListKeyset& keyset, MListKeyset::Side side, bool count) const override;
    QString orderSql() const override;
    QString idsSql() const override;
    QString rowsSql(const QString& ids) const override;
    // The document journal's mark, today's date, which the payment texts count from, and
    // the greatest document id.
    QVariant changeMark() const override;
    bool changesSince(const QVariant& mark, int most, QVariantList* ids) const override;
    bool isAddedSince(const QVariant& mark, const QVariant& id) const override;

private:
    MInvoiceListQuery m_list;
};
