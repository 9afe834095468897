/*
 * Builds the quick view's HTML from SQL queries on the default connection, each section a grey
 * table of white rows with right-aligned cells that do not wrap. A single document's sums come
 * from UNION ALL parts, one per document, whose columns share aliases so that an outer query can
 * add them up. The corrected document's part enters negated, so every sum is the correction's
 * difference. Several documents take their sums ready from MVatSummary and only lay them out.
 */
#include "MQuickViewHtml.h"

#include "data/db/MSqlErrorText.h"
#include "data/tax/MFinalRemainder.h"
#include "data/program/MNumberText.h"
#include "data/paper/MPrintedText.h"
#include "data/tax/MVatSummary.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// invoice_kind values read by oneDocument. A duplicate kind shows its parent document instead, and
// a correction kind is compared with its parent. A settlement kind adds the advance settlement
// pass, and a final kind replaces that pass with the remainder after advances.
const QSet<int> duplicateKinds = {5, 6, 7, 8, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30};
const QSet<int> correctionKinds = {2, 4, 12, 16, 20, 24, 28};
const QSet<int> settlementKinds = {19, 20, 23, 24};
const QSet<int> finalKinds = {23, 24};

QString tr(const char* text)
{
    return QCoreApplication::translate("MFastView", text);
}

QString cell(const QString& value)
{
    // Spaces become invisible characters (noWrapText), so a value such as an amount with its unit
    // stays on one line.
    return QStringLiteral("<td align=\"right\">") + noWrapText(value) + QStringLiteral("</td>");
}

QString money(const QVariant& value)
{
    return numberText(value.toDouble(), 2);
}

// Empty rows give no section at all, so a failed or empty query drops the heading too; the
// small-font line after the table is the gap before the next section.
QString section(const QString& title, const QString& rows)
{
    if (rows.isEmpty())
        return QString();
    return QStringLiteral("<b>") + title + QStringLiteral(":</b>")
        + QStringLiteral("<table border=\"0\" bgcolor=\"#c6c5c4\" width=\"100%\" cellspacing=\"1\" cellpadding=\"2\">")
        + rows + QStringLiteral("</table>") + QStringLiteral("<font style=\"font-size:5px;\"><br>&nbsp;<br></font>");
}

const QString rowStart = QStringLiteral("<tr bgcolor=\"#ffffff\">");

// Two rows per line item, in pm.id order. The first holds the item's number, counted from 1, and
// its name across all five columns. The second holds the amount (four decimals) with its unit, net
// price, VAT text, VAT and gross price. A failed query returns empty rows.
QString lineRows(int id)
{
    QSqlQuery query;
    QString rows;
    if (!query.exec(QStringLiteral("SELECT p.name, p.unit, p.vat_text, pm.netto_price, pm.vat_price, pm.brutto_price, "
                                   "pm.amount FROM invoice_product_misc pm "
                                   "LEFT JOIN invoice_product p ON p.id = pm.id_product WHERE pm.id_invoice = ")
                    + QString::number(id) + QStringLiteral(" ORDER BY pm.id")))
        return rows;
    int number = 0;
    while (query.next()) {
        ++number;
        rows += rowStart + QStringLiteral("<td colspan=\"5\"><b>") + QString::number(number) + QStringLiteral(".</b> ")
            + query.value(0).toString().toHtmlEscaped() + QStringLiteral("</td></tr>");
        rows += rowStart
            + cell(amountText(query.value(6).toDouble(), 4) + QLatin1Char(' ') + query.value(1).toString().toHtmlEscaped())
            + cell(money(query.value(3))) + cell(query.value(2).toString().toHtmlEscaped()) + cell(money(query.value(4)))
            + cell(money(query.value(5))) + QStringLiteral("</tr>");
    }
    return rows;
}

// One union part for vatSummaryRows; the caller still appends the WHERE. `part` reads the
// *_part_price columns instead of *_price, and `negated` puts a minus before every amount, e.g.
// -isv.netto_part_price AS _netto_price_.
QString vatSummarySelect(bool part, bool negated)
{
    const QString sign = negated ? QStringLiteral("-") : QString();
    const QString suffix = part ? QStringLiteral("part_price") : QStringLiteral("price");
    return QStringLiteral("SELECT %1isv.netto_%2 AS _netto_price_, v.name AS _vat_name_, %1isv.vat_%2 AS _vat_price_, "
                          "%1isv.brutto_%2 AS _brutto_price_, v.kind AS _vat_kind_, v.val AS _vat_val_ "
                          "FROM invoice_summary_vat isv LEFT JOIN vat v ON isv.id_vat = v.id ")
        .arg(sign, suffix);
}

// Sums the parts per VAT name, each sum rounded by round_cents, with rates ordered by VAT kind
// descending, then by value; no parts or a failed query give empty rows.
QString vatSummaryRows(const QStringList& parts)
{
    QSqlQuery query;
    QString rows;
    if (parts.isEmpty()
        || !query.exec(QStringLiteral("SELECT round_cents(SUM(_t1_._netto_price_)), _t1_._vat_name_, "
                                      "round_cents(SUM(_t1_._vat_price_)), round_cents(SUM(_t1_._brutto_price_)) "
                                      "FROM (")
                       + parts.join(QStringLiteral("UNION ALL "))
                       + QStringLiteral(") AS _t1_ GROUP BY _t1_._vat_name_ ORDER BY _t1_._vat_kind_ DESC, "
                                        "_t1_._vat_val_")))
        return rows;
    while (query.next())
        rows += rowStart + cell(money(query.value(0))) + cell(query.value(1).toString().toHtmlEscaped())
            + cell(money(query.value(2)))
            + cell(money(query.value(3))) + QStringLiteral("</tr>");
    return rows;
}

QString totalsSelect(bool part, bool negated)
{
    const QString sign = negated ? QStringLiteral("-") : QString();
    const QString suffix = part ? QStringLiteral("_part") : QString();
    return QStringLiteral("SELECT %1i.global_netto%2 AS _global_netto_, %1i.global_vat%2 AS _global_vat_, "
                          "%1i.global_brutto%2 AS _global_brutto_ FROM invoice i ")
        .arg(sign, suffix);
}

// One totals row from the summed parts; a NULL net sum, as when no invoice matched, gives an empty
// string and so no section. Example: a correction with net 80 over a corrected net 100 sums 80 +
// (-100) = -20.
QString totalsRows(const QStringList& parts)
{
    QSqlQuery query;
    if (parts.isEmpty()
        || !query.exec(QStringLiteral("SELECT round_cents(SUM(_t1_._global_netto_)), "
                                      "round_cents(SUM(_t1_._global_vat_)), round_cents(SUM(_t1_._global_brutto_)) "
                                      "FROM (")
                       + parts.join(QStringLiteral("UNION ALL ")) + QStringLiteral(") AS _t1_"))
        || !query.next() || query.value(0).isNull())
        return QString();
    return rowStart + cell(money(query.value(0))) + cell(money(query.value(1))) + cell(money(query.value(2)))
        + QStringLiteral("</tr>");
}

// False when the query fails or no invoice has that id; a NULL parent reads as 0.
bool kindAndParent(int id, int* kind, int* parent)
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT i.invoice_kind, i.id_parent_invoice FROM invoice i WHERE i.id = ")
                    + QString::number(id))
        || !query.next())
        return false;
    *kind = query.value(0).toInt();
    *parent = query.value(1).toInt();
    return true;
}

// The rows of a final invoice's remainder after its advances, for the summary and
// totals unions; `negated` subtracts them.
void addRemainder(int id, bool negated, QStringList* summary, QStringList* totals)
{
    // The same rows feed the per-rate summary and, wrapped in sums over all rates, the totals, so
    // both sections rest on one remainder query.
    const QString rows = MFinalRemainder::select(id, negated);
    *summary << rows;
    *totals << QStringLiteral("SELECT SUM(_netto_price_) AS _global_netto_, SUM(_vat_price_) AS _global_vat_, "
                              "SUM(_brutto_price_) AS _global_brutto_ FROM (")
            + rows + QStringLiteral(") ");
}

// What a final invoice leaves after its advances; a correction the change of it.
QString remainderSections(int id, int corrected)
{
    QStringList summary;
    QStringList totals;
    addRemainder(id, false, &summary, &totals);
    if (corrected > 0)
        addRemainder(corrected, true, &summary, &totals);
    return section(tr("Po odliczeniu zaliczek"), vatSummaryRows(summary)) + section(tr("Razem"), totalsRows(totals));
}

} // namespace

// Empty when the document, or for a duplicate its parent, cannot be read.
QString MQuickViewHtml::oneDocument(int id)
{
    int kind = 0;
    int parent = 0;
    if (!kindAndParent(id, &kind, &parent))
        return QString();
    // Taken from the requested document's own kind, before a duplicate is replaced by its parent.
    const bool settlement = settlementKinds.contains(kind);
    int shown = id;
    if (duplicateKinds.contains(kind)) {
        // From here on, the parent's kind and parent decide the corrected document and the passes.
        shown = parent;
        if (!kindAndParent(shown, &kind, &parent))
            return QString();
    }
    // 0 means no corrected document: no before-lines and no negated parts.
    const int corrected = correctionKinds.contains(kind) ? parent : 0;

    const QString shownText = QString::number(shown);
    const QString correctedText = QString::number(corrected);
    QString html;
    if (corrected > 0)
        html += section(tr("Produkty przed korektą"), lineRows(corrected));
    html += section(corrected > 0 ? tr("Produkty po korekcie") : tr("Produkty"), lineRows(shown));

    // The first pass gives the whole VAT summary and totals. The second pass runs only for
    // settlement kinds and reads the advance part columns; for final kinds it shows the remainder
    // after advances instead.
    for (const bool part : {false, true}) {
        if (part && !settlement)
            break;
        if (part && finalKinds.contains(kind)) {
            html += remainderSections(shown, corrected);
            break;
        }
        QStringList summary{vatSummarySelect(part, false) + QStringLiteral("WHERE isv.id_invoice = ") + shownText
                            + QLatin1Char(' ')};
        QStringList totals{totalsSelect(part, false) + QStringLiteral("WHERE i.id = ") + shownText + QLatin1Char(' ')};
        if (corrected > 0) {
            // The corrected document's amounts enter negated, so each sum is the change the
            // correction makes.
            summary << vatSummarySelect(part, true) + QStringLiteral("WHERE isv.id_invoice = ") + correctedText
                    + QLatin1Char(' ');
            totals << totalsSelect(part, true) + QStringLiteral("WHERE i.id = ") + correctedText + QLatin1Char(' ');
        }
        html += section(part ? tr("Rozliczenie VAT zaliczki") : tr("Podsumowanie VAT"), vatSummaryRows(summary));
        html += section(tr("Razem"), totalsRows(totals));
    }
    return html;
}

QString MQuickViewHtml::severalDocuments(const QList<int>& ids, bool sales)
{
    return severalDocumentsOn(ids, sales, QSqlDatabase());
}

QString MQuickViewHtml::severalDocumentsOn(const QList<int>& ids, bool sales, const QSqlDatabase& db)
{
    const MVatSummary::Sums sums = MVatSummary::sumsOn(ids, sales, db);
    // No summary stands for documents that could not be summed.
    if (!sums.error.isEmpty()) {
        // The translated sentence with the error is escaped as a whole and shown in red, in place
        // of any table.
        return QStringLiteral("<span style=\"color:#c00000;\">")
               + tr("Nie można podsumować zaznaczonych dokumentów: %1.")
                     .arg(MSqlErrorText::withoutDetails(sums.error))
                     .toHtmlEscaped()
               + QStringLiteral("</span>");
    }
    QString rates;
    // sums.rates is flat, four values per rate: name, net, VAT, gross, shown as net, name, VAT,
    // gross. A trailing incomplete group is skipped.
    for (int at = 0; at + 3 < sums.rates.size(); at += 4) {
        rates += rowStart + cell(money(sums.rates[at + 1])) + cell(sums.rates[at].toString().toHtmlEscaped())
                 + cell(money(sums.rates[at + 2])) + cell(money(sums.rates[at + 3])) + QStringLiteral("</tr>");
    }
    QString total;
    // Totals appear only when exactly net, VAT and gross were summed.
    if (sums.total.size() == 3) {
        total = rowStart + cell(money(sums.total[0])) + cell(money(sums.total[1])) + cell(money(sums.total[2]))
                + QStringLiteral("</tr>");
    }
    // Sales are summed as the VAT register counts them and the note names what it leaves out;
    // purchases as the statement lists them, in PLN.
    const QString note = sales ? sums.note.toHtmlEscaped()
                               : tr("Faktury walutowe nie są jeszcze uwzględniane.<br>Duplikaty dokumentów nie są "
                                    "uwzględniane.");
    QString html = section(tr("Podsumowanie VAT"), rates) + section(tr("Razem"), total);
    // For purchases the fixed note always shows; for sales it shows only when MVatSummary gave
    // one.
    if (!note.isEmpty())
        html += QStringLiteral("<small><span style=\"color:#808080;\">") + note + QStringLiteral("</span></small>");
    return html;
}
