/*
 * Builds the HTML for the quick view of one or several documents, read through the default
 * connection. Each VAT summary and total is built as a list of SELECT texts that share column
 * aliases. These texts are joined with UNION ALL and summed in one outer query. Amounts that must
 * be subtracted come from "negated" selects whose columns carry a minus sign. oneDocument shows a
 * duplicate through the document it duplicates, and a correction against the document it corrects.
 * severalDocuments adds up the selection and subtracts the parents of the corrections in it.
 * section() drops any table that has no rows.
 */
#include "MQuickViewHtml.h"

#include "data/MFinalRemainder.h"
#include "data/MNumberText.h"
#include "data/MTextFunctions.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// A kind can be in several sets. 20 and 24 are both corrections and settlements, and 23 and 24 are
// settlements and finals.
const QSet<int> duplicateKinds = {5, 6, 7, 8, 10, 13, 14, 17, 18, 21, 22, 25, 26, 29, 30};
const QSet<int> correctionKinds = {2, 4, 12, 16, 20, 24, 28};
const QSet<int> settlementKinds = {19, 20, 23, 24};
const QSet<int> finalKinds = {23, 24};

// The translations are looked up under the context "MFastView".
QString tr(const char* text)
{
    return QCoreApplication::translate("MFastView", text);
}

QString cell(const QString& value)
{
    return QStringLiteral("<td align=\"right\">") + noWrapText(value) + QStringLiteral("</td>");
}

QString money(const QVariant& value)
{
    return numberText(value.toDouble(), 2);
}

// Empty rows give an empty string, so a section with no data shows no heading either. The small
// font block after the table adds the space before the next section.
QString section(const QString& title, const QString& rows)
{
    if (rows.isEmpty())
        return QString();
    return QStringLiteral("<b>") + title + QStringLiteral(":</b>")
        + QStringLiteral("<table border=\"0\" bgcolor=\"#c6c5c4\" width=\"100%\" cellspacing=\"1\" cellpadding=\"2\">")
        + rows + QStringLiteral("</table>") + QStringLiteral("<font style=\"font-size:5px;\"><br>&nbsp;<br></font>");
}

const QString rowStart = QStringLiteral("<tr bgcolor=\"#ffffff\">");

// Each line of the document gives two rows. The first is its number and name across five columns.
// The second holds the amount with unit, the net price, the VAT text, the VAT amount and the gross
// price. When the query fails, the rows are empty and the section is left out.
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

// `part` picks the *_part_price columns and `negated` prefixes every amount with "-". For example,
// (true, true) gives "-isv.netto_part_price". The aliases are the same in every form, so any mix
// of these selects can be joined in one union.
QString vatSummarySelect(bool part, bool negated)
{
    const QString sign = negated ? QStringLiteral("-") : QString();
    const QString suffix = part ? QStringLiteral("part_price") : QStringLiteral("price");
    return QStringLiteral("SELECT %1isv.netto_%2 AS _netto_price_, v.name AS _vat_name_, %1isv.vat_%2 AS _vat_price_, "
                          "%1isv.brutto_%2 AS _brutto_price_, v.kind AS _vat_kind_, v.val AS _vat_val_ "
                          "FROM invoice_summary_vat isv LEFT JOIN vat v ON isv.id_vat = v.id ")
        .arg(sign, suffix);
}

// The parts are joined by "UNION ALL " with no space before it, so each part must end with a
// space. The rows are grouped by VAT name and ordered by VAT kind descending, then by rate.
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

// When no row matches, SUM gives NULL. That case gives an empty string, so the "Razem" section is
// left out.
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

// Returns false when the query fails or the id has no row; `kind` and `parent` are then left as
// they were.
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

// The rows of final invoices' remainders after their advances, for the summary and
// totals unions; `negated` subtracts them.
void addRemainders(const QList<int>& ids, bool negated, QStringList* summary, QStringList* totals)
{
    for (int id : ids) {
        // The totals wrapper sums _netto_price_, _vat_price_ and _brutto_price_ from this select,
        // so the select must give those columns.
        const QString rows = MFinalRemainder::select(id, negated);
        *summary << rows;
        *totals << QStringLiteral("SELECT SUM(_netto_price_) AS _global_netto_, SUM(_vat_price_) AS _global_vat_, "
                                  "SUM(_brutto_price_) AS _global_brutto_ FROM (")
                + rows + QStringLiteral(") ");
    }
}

// What a final invoice leaves after its advances; a correction the change of it.
QString remainderSections(int id, int corrected)
{
    QStringList summary;
    QStringList totals;
    addRemainders({id}, false, &summary, &totals);
    if (corrected > 0)
        addRemainders({corrected}, true, &summary, &totals);
    return section(tr("Po odliczeniu zaliczek"), vatSummaryRows(summary)) + section(tr("Razem"), totalsRows(totals));
}

// The final invoices in PLN among `ids` (a list of whole numbers).
QList<int> finalsInPln(const QString& ids)
{
    QList<int> finals;
    QSqlQuery query;
    // An empty list gives no query, since "IN ()" would not run.
    if (ids.isEmpty()
        || !query.exec(QStringLiteral("SELECT id FROM invoice WHERE id IN (") + ids
                       + QStringLiteral(") AND invoice_kind IN (23,24) AND id_currency = 0")))
        return finals;
    while (query.next())
        finals << query.value(0).toInt();
    return finals;
}

} // namespace

QString MQuickViewHtml::oneDocument(int id)
{
    int kind = 0;
    int parent = 0;
    // An id without a row gives an empty view.
    if (!kindAndParent(id, &kind, &parent))
        return QString();
    const bool settlement = settlementKinds.contains(kind);
    int shown = id;
    // A duplicate is shown through its parent, and that parent's kind and parent replace its own.
    // So a duplicate of a correction is shown as that correction, against the document it
    // corrects.
    if (duplicateKinds.contains(kind)) {
        shown = parent;
        if (!kindAndParent(shown, &kind, &parent))
            return QString();
    }
    // `corrected` is 0 for anything but a correction. A value above 0 adds the "before" product
    // table and the negated selects.
    const int corrected = correctionKinds.contains(kind) ? parent : 0;

    const QString shownText = QString::number(shown);
    const QString correctedText = QString::number(corrected);
    QString html;
    if (corrected > 0)
        html += section(tr("Produkty przed korektą"), lineRows(corrected));
    html += section(corrected > 0 ? tr("Produkty po korekcie") : tr("Produkty"), lineRows(shown));

    // The first pass sums full prices. The second runs only for settlement kinds and sums part
    // prices. For final kinds, the second pass is replaced by the remainder after the advances.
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
        // The corrected document's amounts are subtracted, so a correction shows the difference.
        // For example, a net of 80 after the correction and 100 before it gives -20.
        if (corrected > 0) {
            summary << vatSummarySelect(part, true) + QStringLiteral("WHERE isv.id_invoice = ") + correctedText
                    + QLatin1Char(' ');
            totals << totalsSelect(part, true) + QStringLiteral("WHERE i.id = ") + correctedText + QLatin1Char(' ');
        }
        html += section(part ? tr("Rozliczenie VAT zaliczki") : tr("Podsumowanie VAT"), vatSummaryRows(summary));
        html += section(tr("Razem"), totalsRows(totals));
    }
    return html;
}

QString MQuickViewHtml::severalDocuments(const QList<int>& ids)
{
    QStringList idTexts;
    for (int id : ids)
        idTexts << QString::number(id);
    const QString list = idTexts.join(QLatin1Char(','));

    QStringList parents;
    QSqlQuery query;
    // Only the parents of corrections are collected. When this query fails, nothing is subtracted.
    if (query.exec(QStringLiteral("SELECT i.invoice_kind, i.id_parent_invoice FROM invoice i WHERE i.id IN (") + list
                   + QStringLiteral(") "))) {
        while (query.next()) {
            if (correctionKinds.contains(query.value(0).toInt()))
                parents << query.value(1).toString();
        }
    }
    const QString parentList = parents.join(QLatin1Char(','));

    // Advance invoices count with their part prices, a corrected parent of an advance
    // correction is subtracted with its part prices; final invoices and their
    // corrections count, and are subtracted, by what their advances leave. Foreign
    // currencies are left out.
    struct Piece
    {
        QString ids;
        bool part;
        bool negated;
        QString kinds;
    };
    // Kinds 23 and 24 are kept out of both pieces and come in through addRemainders below. Kind 19
    // counts with part prices only.
    QList<Piece> pieces = {{list, false, false, QStringLiteral("NOT IN (19,23,24)")},
                           {list, true, false, QStringLiteral("IN (19)")}};
    if (!parents.isEmpty()) {
        pieces << Piece{parentList, false, true, QStringLiteral("NOT IN (20,23,24)")}
               << Piece{parentList, true, true, QStringLiteral("IN (20)")};
    }
    QStringList summary;
    QStringList totals;
    for (const Piece& piece : pieces) {
        // The condition starts with ")" because it closes the IN list of the piece's ids. It also
        // keeps only currency 0.
        const QString condition = QStringLiteral(") AND i.invoice_kind ") + piece.kinds
            + QStringLiteral(" AND i.id_currency = 0 ");
        summary << vatSummarySelect(piece.part, piece.negated)
                + QStringLiteral("LEFT JOIN invoice i ON i.id = isv.id_invoice WHERE isv.id_invoice IN (") + piece.ids
                + condition;
        totals << totalsSelect(piece.part, piece.negated) + QStringLiteral("WHERE i.id IN (") + piece.ids + condition;
    }
    // Final invoices in the selection add their remainders, and finals among the corrected parents
    // subtract theirs. An empty parent list adds nothing.
    addRemainders(finalsInPln(list), false, &summary, &totals);
    addRemainders(finalsInPln(parentList), true, &summary, &totals);
    return section(tr("Podsumowanie VAT"), vatSummaryRows(summary)) + section(tr("Razem"), totalsRows(totals))
        + QStringLiteral("<small><span style=\"color:#808080;\">")
        + tr("Faktury walutowe nie są jeszcze uwzględniane.<br>Duplikaty dokumentów nie są uwzględniane.")
        + QStringLiteral("</span></small>");
}
