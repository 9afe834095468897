/*
 * Computes the invoice editor's per-rate totals from the working lines and product copies with one
 * grouped SQL query, whose form depends on the summing method, the price base and reverse charge.
 * brutto adds up the gross of those rates. advanceSum totals the partial payments stored on the
 * joined documents. keyList builds the id lists pasted into the IN clauses, and readAmount parses
 * amounts typed with either decimal separator.
 */
#include "MInvoiceSummary.h"

#include <QSqlQuery>
#include <QVariant>
#include <QStringList>

QVector<MInvoiceSummary::Rate> MInvoiceSummary::rates(const QList<int>& lineKeys, bool grossBase, int method,
                                                     bool reverseCharge)
{
    QVector<Rate> result;
    // With no lines no statement runs at all.
    if (lineKeys.isEmpty())
        return result;

    // At rate 0 both methods give the sum of the lines' nets.
    QString head;
    // Every branch selects id, net, gross and VAT in that order, which matches the field order of
    // Rate read below.
    if (reverseCharge)
        head = QStringLiteral("SELECT v.id, SUM(pm.netto_price), SUM(pm.netto_price), 0 ");
    else if (method != AtTheEnd)
        head = QStringLiteral("SELECT v.id, SUM(pm.netto_price), SUM(pm.brutto_price), SUM(pm.vat_price) ");
    else if (grossBase)
        head = QStringLiteral(
            "SELECT v.id, round(SUM(pm.brutto_price) / (1.0 + p.vat / 100.0) + 0.0000000001, 2), "
            "SUM(pm.brutto_price), "
            "SUM(pm.brutto_price) - round(SUM(pm.brutto_price) / (1.0 + p.vat / 100.0) + 0.0000000001, 2) ");
    else
        head = QStringLiteral(
            "SELECT v.id, SUM(pm.netto_price), round(SUM(pm.netto_price) * (1.0 + p.vat / 100.0) + 0.0000000001, 2), "
            "round(SUM(pm.netto_price) * (1.0 + p.vat / 100.0) + 0.0000000001, 2) - SUM(pm.netto_price) ");

    QSqlQuery query;
    // The LEFT JOINs keep lines whose product copy or VAT name has no match. Those lines group
    // under a NULL v.id, which toInt reads as vatId 0.
    if (!query.exec(head
                    + QStringLiteral("FROM __invoice_product_misc pm "
                                     "LEFT JOIN __invoice_product p ON p.__id = pm.id_product "
                                     "LEFT JOIN vat v ON v.name = p.vat_text WHERE pm.__id IN (")
                    + keyList(lineKeys) + QStringLiteral(") GROUP BY v.id")))
        return result;
    while (query.next())
        result.append({query.value(0).toInt(), query.value(1).toDouble(), query.value(2).toDouble(),
                       query.value(3).toDouble()});
    return result;
}

double MInvoiceSummary::brutto(const QVector<Rate>& rates)
{
    double sum = 0.0;
    for (const Rate& rate : rates)
        sum += rate.brutto;
    return sum;
}

double MInvoiceSummary::advanceSum(const QList<int>& joinKeys)
{
    if (joinKeys.isEmpty())
        return 0.0;
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT SUM(i.brutto_part) FROM __invoice_join ij "
                                   "LEFT JOIN invoice i ON i.id = ij.id_invoice_join WHERE ij.__id IN (")
                    + keyList(joinKeys) + QStringLiteral(")"))
        || !query.next())
        return 0.0;
    return query.value(0).toDouble();
}

QString MInvoiceSummary::keyList(const QList<int>& keys)
{
    // The leading "0" keeps the list non-empty even for no keys, so the SQL never ends in "IN ()".
    QStringList ids {QStringLiteral("0")};
    for (int key : keys)
        ids << QString::number(key);
    return ids.join(QLatin1Char(','));
}

double MInvoiceSummary::readAmount(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}
