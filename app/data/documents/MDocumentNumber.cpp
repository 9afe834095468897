/*
 * Turns a seller's numbering pattern into a document number by plain text replacement.
 * invoiceNumberById reads the document's sequence number, seller id and issue month and year.
 * invoiceNumber then reads the pattern from the seller snapshot or from the working copy.
 * formatInvoiceNumber does the replacing, and it alone touches no table.
 */
#include "MDocumentNumber.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// A wider padding could never be a stored document number, and an absurd
// width typed into the pattern must not exhaust the memory.
constexpr int maxNumberWidth = 256;

} // namespace

QString formatInvoiceNumber(QString pattern, int index, int month, int year)
{
    const QString number = QString::number(index);
    pattern.replace(QLatin1String("[nr]"), number);

    // Only the first width token is read; all copies of exactly that token get its padding.
    const QLatin1String widthToken("[nr|");
    const int open = pattern.indexOf(widthToken);
    if (open >= 0) {
        const int widthStart = open + widthToken.size();
        const int close = pattern.indexOf(QLatin1Char(']'), widthStart);
        if (close >= 0) {
            const int width = qBound(0, pattern.mid(widthStart, close - widthStart).toInt(), maxNumberWidth);
            // Example: "FV/[nr|4]/[rrrr]" with index 7 turns the token into "0007". rightJustified
            // never cuts, so a width below the number's length leaves it as is. A width that is
            // not a number reads as 0.
            pattern.replace(pattern.mid(open, close - open + 1), number.rightJustified(width, QLatin1Char('0')));
        }
    }

    const QString monthText = QString::number(month);
    const QString yearText = QString::number(year);
    // [m] goes before [mm], which still works because "[m]" never occurs inside "[mm]"; the year
    // tokens work the same way. With month 3 and year 2026, [mm] gives "03" and [rr] gives "26".
    pattern.replace(QLatin1String("[m]"), monthText);
    pattern.replace(QLatin1String("[mm]"), monthText.rightJustified(2, QLatin1Char('0')));
    pattern.replace(QLatin1String("[r]"), yearText.right(1));
    pattern.replace(QLatin1String("[rr]"), yearText.right(2));
    pattern.replace(QLatin1String("[rrr]"), yearText.right(3));
    pattern.replace(QLatin1String("[rrrr]"), yearText.right(4));
    return pattern;
}

QString invoiceNumber(int index, int idSeller, int month, int year, bool saved)
{
    if (index < 1 || idSeller < 1)
        return QString();

    QSqlQuery query;
    query.prepare(saved ? QStringLiteral("SELECT invoice_index_format_text FROM invoice_seller WHERE id = :id")
                        : QStringLiteral("SELECT invoice_index_format_text FROM __invoice_seller WHERE __id = :id"));
    query.bindValue(QStringLiteral(":id"), idSeller);
    if (!query.exec() || !query.next())
        return QString();
    return formatInvoiceNumber(query.value(0).toString(), index, month, year);
}

QString invoiceNumberById(int idInvoice)
{
    if (idInvoice < 1)
        return QString();

    QSqlQuery query;
    // strftime gives text such as "03", which toInt reads as 3. A date_put that SQLite cannot
    // parse yields NULL, which reads as 0.
    query.prepare(QStringLiteral("SELECT invoice_index, id_seller, strftime('%m', date_put), strftime('%Y', date_put) "
                                 "FROM invoice WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), idInvoice);
    if (!query.exec() || !query.next())
        return QString();
    return invoiceNumber(query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                         query.value(3).toInt(), true);
}
