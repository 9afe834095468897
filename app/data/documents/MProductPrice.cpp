/*
 * Computes prices by inserting one row into the scratch table __count_price and reading it back
 * through SQL expressions chosen by the entry basis and the discount kind. count() writes the
 * entered price, and for a line the discount and quantity, each rounded to six decimals. It then
 * selects the columns that nettoColumns or bruttoColumns give, in the order of Result's fields.
 */
#include "data/documents/MProductPrice.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The values go into the table as text of six decimals, the precision the dialog keeps.
double sixDecimals(double value)
{
    // Round-trips through text, so 0.1234567 is bound as 0.123457.
    return QString::number(value, 'f', 6).toDouble();
}

QStringList nettoColumns(bool percent)
{
    // Both lists give, in Result's order: the other unit price, the reduced unit net price, the
    // net total, the reduced unit gross price and the gross total. Each entry left with an
    // unclosed round_cents( is closed by the appended suffix.
    const QString gross = QStringLiteral(" * (1.0 + vat / 100.0))");
    if (percent) {
        // For netto 100, vat 23, reduct 10 and amount 2 this gives 123.00, 90.00, 180.00, 110.70
        // and 221.40. The gross values are taken from the already rounded net ones.
        return {
            QStringLiteral("round_cents(netto") + gross,
            QStringLiteral("round_cents(netto * (100.0 - reduct) * 0.01)"),
            QStringLiteral("round_cents(amount * netto * (100.0 - reduct) * 0.01)"),
            QStringLiteral("round_cents(round_cents(netto * (100.0 - reduct) * 0.01)") + gross,
            QStringLiteral("round_cents(round_cents(amount * netto * (100.0 - reduct) * 0.01)") + gross,
        };
    }
    // An amount discount is subtracted per unit, so the reduced net unit price is not rounded.
    return {
        QStringLiteral("round_cents(netto") + gross,
        QStringLiteral("netto - reduct"),
        QStringLiteral("round_cents(amount * (netto - reduct))"),
        QStringLiteral("round_cents((netto - reduct)") + gross,
        QStringLiteral("round_cents(round_cents(amount * (netto - reduct))") + gross,
    };
}

QStringList bruttoColumns(bool percent)
{
    // From a gross price the net values are derived from the rounded gross ones, mirroring the net
    // case.
    const QString net = QStringLiteral(" / (1.0 + vat / 100.0))");
    if (percent) {
        return {
            QStringLiteral("round_cents(brutto") + net,
            QStringLiteral("round_cents(round_cents(brutto * (100.0 - reduct) * 0.01)") + net,
            QStringLiteral("round_cents(round_cents(amount * brutto * (100.0 - reduct) * 0.01)") + net,
            QStringLiteral("round_cents(brutto * (100.0 - reduct) * 0.01)"),
            QStringLiteral("round_cents(amount * brutto * (100.0 - reduct) * 0.01)"),
        };
    }
    // Unlike the percent case, the net total here divides the unrounded reduced unit gross price,
    // multiplies it by amount and rounds only once.
    return {
        QStringLiteral("round_cents(brutto") + net,
        QStringLiteral("round_cents((brutto - reduct)") + net,
        QStringLiteral("round_cents(amount * ((brutto - reduct) / (1.0 + vat / 100.0)))"),
        QStringLiteral("brutto - reduct"),
        QStringLiteral("round_cents(amount * (brutto - reduct))"),
    };
}

} // namespace

int MProductPrice::vatRate(const QString& name)
{
    if (name.isEmpty())
        return 0;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT val FROM vat WHERE name = :name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

QString MProductPrice::selectColumns(const Input& input)
{
    const QStringList columns = input.fromNetto ? nettoColumns(input.percentDiscount)
                                                : bruttoColumns(input.percentDiscount);
    // Outside a line only the other unit price is selected, since reduct and amount were not
    // written.
    return input.line ? columns.join(QStringLiteral(", ")) : columns.first();
}

MProductPrice::Result MProductPrice::count(const Input& input)
{
    Result result;
    const QString priceColumn = input.fromNetto ? QStringLiteral("netto") : QStringLiteral("brutto");
    QSqlQuery insert;
    // Only a line binds reduct and amount. The price goes into the column named after the basis,
    // which the select expressions read.
    if (input.line) {
        insert.prepare(QStringLiteral("INSERT INTO __count_price (") + priceColumn
                       + QStringLiteral(", vat, reduct, amount) VALUES (:price, :vat, :reduct, :amount)"));
        insert.bindValue(QStringLiteral(":reduct"), sixDecimals(input.reduct));
        insert.bindValue(QStringLiteral(":amount"), sixDecimals(input.amount));
    } else {
        insert.prepare(QStringLiteral("INSERT INTO __count_price (") + priceColumn
                       + QStringLiteral(", vat) VALUES (:price, :vat)"));
    }
    insert.bindValue(QStringLiteral(":price"), sixDecimals(input.price));
    insert.bindValue(QStringLiteral(":vat"), sixDecimals(input.vatRate));
    if (!insert.exec())
        return result;

    QSqlQuery select;
    select.prepare(QStringLiteral("SELECT ") + selectColumns(input) + QStringLiteral(" FROM __count_price WHERE id = :id"));
    // lastInsertId ties the read-back to the row just inserted, so each computation reads its own
    // row.
    select.bindValue(QStringLiteral(":id"), insert.lastInsertId());
    if (!select.exec() || !select.next())
        return result;

    result.ok = true;
    result.otherPrice = select.value(0).toDouble();
    if (input.line) {
        result.nettoReduced = select.value(1).toDouble();
        result.nettoTotal = select.value(2).toDouble();
        result.bruttoReduced = select.value(3).toDouble();
        result.bruttoTotal = select.value(4).toDouble();
    }
    return result;
}
