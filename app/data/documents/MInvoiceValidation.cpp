/*
 * Runs the checks an invoice editor document must pass before it is saved. firstProblem tests in a
 * fixed order and returns the translated refusal of the first check that fails. It relies on
 * file-local helpers: firstValue for single bound look-ups, numberProblems for numbering conflicts
 * and firstLine to name the offending line. kindByName, currencyBySymbol, numberingPeriod and
 * paymentDate resolve form values into what the save stores. addressQuestion is a separate
 * confirmation asked about missing addresses.
 */
#include "MInvoiceValidation.h"

#include "MDocKinds.h"
#include "MInvoiceNumbering.h"
#include "MMarginProcedure.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The literal time part makes a day-start text in the same form as the stored date_put values.
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd 00:00:00");

QString message(const char* text)
{
    // The texts are the source keys of the "MInvoiceDlg" context, so translations are shared with
    // the dialog.
    return QCoreApplication::translate("MInvoiceDlg", text);
}

// The first column of the first row of `sql` with its values bound in
// order, or an invalid value when there is no row (or the statement fails).
QVariant firstValue(const QString& sql, const QVariantList& values = {})
{
    // A failed prepare or exec and an empty result all give the same invalid value, so callers
    // cannot tell a failure from "no row".
    QSqlQuery query;
    if (!query.prepare(sql))
        return QVariant();
    // Binding is positional, so `values` must follow the order of the ? marks in `sql`.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

bool anyRow(const QString& sql, const QVariantList& values)
{
    // True as soon as the statement returns a first row.
    return firstValue(sql, values).isValid();
}

QString idList(const QList<int>& keys)
{
    // Same shape as MInvoiceSummary::keyList: the leading "0" keeps the IN list valid for no keys.
    QStringList ids{QStringLiteral("0")};
    for (int key : keys)
        ids << QString::number(key);
    return ids.join(QLatin1Char(','));
}

struct NumberProblems
{
    bool taken = false;
    bool outOfOrder = false;
};

// Without a monthly or yearly period neither flag is set. taken means another document of the same
// seller, kind group and period already has the number. outOfOrder means one dated a later day of
// the same period has a smaller number; for example, number 5 issued on the 10th clashes with a
// stored number 3 issued on the 12th.
NumberProblems numberProblems(const MDocumentSaveState& state, int period)
{
    NumberProblems problems;
    QString lower;
    QString upper;
    if (!MInvoiceNumbering::periodBounds(period, state.datePut, &lower, &upper))
        return problems;
    // Starting at the next day leaves documents of the same issue day out of the order check.
    const QString dayAfter = state.datePut.addDays(1).toString(dateTimeFormat);
    // Excluding the document's own id lets an edited document keep its number.
    const QString tail = QStringLiteral(" AND id_seller_base = ? AND invoice_kind IN (") + MInvoiceNumbering::groupKinds(state.kind)
                         + QStringLiteral(") AND id <> ?");
    // A new document has id 0, which no stored document has.
    problems.taken = anyRow(QStringLiteral("SELECT id FROM invoice WHERE date_put >= ? AND date_put < ?"
                                           " AND invoice_index = ?") + tail,
                            {lower, upper, state.number, state.idSellerBase, state.idInvoice});
    problems.outOfOrder = anyRow(QStringLiteral("SELECT id FROM invoice WHERE date_put >= ? AND date_put < ?"
                                                " AND date_put >= ? AND invoice_index < ?") + tail,
                                 {lower, upper, dayAfter, state.number, state.idSellerBase, state.idInvoice});
    return problems;
}

// The first line of the document meeting `condition`, for a refusal that names it.
struct Line
{
    int position = 0; // 1-based in the document; 0 when no line meets the condition
    // Name of the line's product copy.
    QString product;
    QString value;    // `column` of that line
};

// `column` and `condition` are pasted as SQL, and `values` bind to the ? marks in `condition`.
// Lines without a product copy are skipped. Among the failing lines, the one with the lowest
// working key is chosen.
Line firstLine(const QList<int>& lines, const QString& column, const QString& condition, const QVariantList& values)
{
    Line line;
    QSqlQuery query;
    if (!query.prepare(QStringLiteral("SELECT pm.__id, p.name, ") + column
                       + QStringLiteral(" FROM __invoice_product_misc pm LEFT JOIN __invoice_product p"
                                        " ON p.__id = pm.id_product WHERE p.id IS NOT NULL AND pm.__id IN (")
                       + idList(lines) + QStringLiteral(") AND ") + condition
                       + QStringLiteral(" ORDER BY pm.__id LIMIT 1")))
        return line;
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return line;
    // The position comes from the order of `lines`, not from the key order.
    line.position = lines.indexOf(query.value(0).toInt()) + 1;
    line.product = query.value(1).toString();
    line.value = query.value(2).toString();
    return line;
}

// The refusal's own text, then which line it is about and what to change.
QString lineRefusal(const char* text, const Line& line, const char* detail)
{
    // `detail` must hold %1 for the position and %2 and %3 for the product and value; the
    // two-argument arg fills the two lowest markers left.
    return message(text) + QStringLiteral("\n\n")
        + message(detail).arg(line.position).arg(line.product, line.value);
}

QString priceBaseName(bool gross)
{
    return gross ? message("brutto") : message("netto");
}

QString discountKindName(bool amount)
{
    return amount ? message("kwotowy") : message("procentowy");
}

} // namespace

namespace MInvoiceValidation {

int numberingPeriod(int sellerKey)
{
    // A non-positive key means no seller copy; period 0 makes the numbering checks pass.
    return sellerKey > 0 ? MInvoiceNumbering::sellerPeriod(sellerKey, 0) : 0;
}

int kindByName(const QString& basicForm, int current)
{
    if (basicForm.isEmpty())
        return current;
    // second_form = '' limits the look-up to the kind's basic form, the non-duplicate one.
    const QVariant id = firstValue(
        QStringLiteral("SELECT id FROM invoice_kind WHERE basic_form = ? AND second_form = ''"), {basicForm});
    return id.isValid() ? id.toInt() : current;
}

int currencyBySymbol(const QString& symbol, int current)
{
    if (symbol.isEmpty())
        return current;
    const QVariant id = firstValue(QStringLiteral("SELECT id FROM currency WHERE symbol = ?"), {symbol});
    return id.isValid() ? id.toInt() : current;
}

QDate paymentDate(const MDocumentSaveState& state)
{
    static const QList<int> formsWithTerm{0, 1, 2, 5, 6, 7};
    // An empty form name, or one with no pay_form row, reads as 0. Since 0 is in formsWithTerm,
    // the term in days still applies then.
    const int payForm = state.payForm.isEmpty()
                            ? 0
                            : firstValue(QStringLiteral("SELECT id FROM pay_form WHERE basic_form = ?"),
                                         {state.payForm})
                                  .toInt();
    const bool inDays = state.termInDays && formsWithTerm.contains(payForm);
    // For example, an issue date with termDays 14 gives the date two weeks later. Otherwise the
    // chosen payment date is used as is.
    return inDays ? state.datePut.addDays(state.termDays) : state.datePay;
}

QString noBuyerMessage()
{
    return message("Aby zapisać dokument należy wybrać nabywcę.");
}

QString firstProblem(const MDocumentSaveState& state, const Figures& figures)
{
    // The party checks come first. Kinds 11 and 12 word the missing seller differently.
    if (state.sellerKey == 0)
        return state.kind == 11 || state.kind == 12
                   ? message("Aby zapisać dokument należy wybrać kontrahenta.")
                   : message("Aby zapisać dokument należy wybrać sprzedawcę.");
    if (state.kind < 0)
        return message("Aby zapisać dokument należy wybrać rodzaj dokumentu.");
    if (state.buyerKey == 0 && MDocKinds::needsBuyer(state.kind))
        return noBuyerMessage();
    // Corrections skip the payment date check.
    if (!state.correction && paymentDate(state) < state.datePut)
        return message("Termin płatności nie może być wcześniejszy niż data wystawienia.");

    const NumberProblems number = numberProblems(state, figures.numberingPeriod);
    if (number.taken)
        return message("Wybrany numer dokumentu jest już zajęty w tym okresie numeracyjnym.");
    if (number.outOfOrder)
        return message("Dla wybranej pary numeru dokumentu i daty wystawienia nie można utworzyć dokumentu "
                       "z zachowaniem prawidłowej kolejności.");

    const bool hasLines = !state.lines.isEmpty();
    const QString currencySymbol = QStringLiteral("IFNULL((SELECT symbol FROM currency WHERE id = p.id_currency), '')");
    if (hasLines) {
        // `<> ?` is not true for a NULL id_currency, so lines without a currency pass.
        const Line line = firstLine(state.lines, currencySymbol, QStringLiteral("p.id_currency <> ?"), {state.idCurrency});
        if (line.position > 0)
            return lineRefusal("Waluta produktu/produktów nie jest zgodna z walutą wybraną dla dokumentu.", line,
                               "Pozycja %1 „%2” jest w walucie %3. Zmień walutę tej pozycji albo dokumentu.");
    }
    // Runs only when both a currency and a rating are chosen. A rating key with no row passes.
    if (state.idCurrency > 0 && state.ratingKey > 0) {
        const QVariant from = firstValue(
            QStringLiteral("SELECT id_currency_from FROM __invoice_currency_rating WHERE __id = ?"), {state.ratingKey});
        if (from.isValid() && from.toInt() != state.idCurrency)
            return message("Notowanie kursu waluty wybrane jest dla innej waluty.");
    }
    if (hasLines) {
        // The bound value is 0 for a gross document and 1 for a net one. The line's stored flag is
        // then shown as the name of its base.
        Line line = firstLine(state.lines, QStringLiteral("p.count_from_netto"), QStringLiteral("p.count_from_netto <> ?"),
                              {state.grossBase ? 0 : 1});
        if (line.position > 0) {
            line.value = priceBaseName(line.value.toInt() == 0);
            return lineRefusal("Podstawa cenowa produktu/produktów nie jest zgodna z podstawą cenową wybraną dla "
                               "dokumentu.",
                               line,
                               "Pozycja %1 „%2” ma podstawę cenową %3. Zmień podstawę cenową tej pozycji albo "
                               "dokumentu.");
        }
        // Lines without a discount (reduct 0.0) are never refused for their discount kind. The
        // bound value is 0 for amount discounts and 1 for percentages.
        line = firstLine(state.lines, QStringLiteral("pm.reduct_percent"),
                         QStringLiteral("pm.reduct_percent <> ? AND pm.reduct <> 0.0"), {state.amountDiscount ? 0 : 1});
        if (line.position > 0) {
            line.value = discountKindName(line.value.toInt() == 0);
            return lineRefusal("Rodzaj rabatu (procentowy lub kwotowy) produktu/produktów nie jest zgodny z "
                               "rodzajem rabatu wybranym dla dokumentu.",
                               line, "Pozycja %1 „%2” ma rabat %3. Zmień rodzaj rabatu tej pozycji albo dokumentu.");
        }
    }

    // For a correction only the change in gross may be paid. For example, a corrected total of 100
    // replaced by 80 gives limit -20, so any positive payment is refused.
    const double limit = figures.grossTotal - (state.correction ? figures.parentGrossTotal : 0.0);
    const double payments = MDocumentSave::amountOf(state.bruttoPart) + figures.advances;
    // Zero or negative payments are never refused. The small margin absorbs floating error, so
    // 123.00 against a total summed as 122.9999999999 still passes.
    if (payments > 0.0 && payments > limit + 0.0000000001)
        return message("Kwota wpłaty częściowej jest większa niż kwota brutto dokumentu.");

    if (!state.joins.isEmpty()) {
        // The first refused join is named by its number text, or "id N" when it has none. Join
        // rows whose invoice is missing compare NULL and so are not refused.
        const QVariant joined = firstValue(
            QStringLiteral("SELECT CASE WHEN i.invoice_index_string = '' THEN 'id ' || i.id"
                           " ELSE i.invoice_index_string END"
                           " FROM __invoice_join ij LEFT JOIN invoice i ON i.id = ij.id_invoice_join WHERE ij.__id IN (")
                + idList(state.joins)
                + QStringLiteral(") AND (i.invoice_kind NOT IN (19,20) OR i.id_currency <> ?) ORDER BY ij.__id LIMIT 1"),
            {state.idCurrency});
        if (joined.isValid())
            return message("Do faktur zaliczkowych i końcowych można załączać tylko faktury zaliczkowe z tą samą "
                           "walutą.")
                + QStringLiteral("\n\n")
                + message("Dokument „%1” nie jest fakturą zaliczkową w walucie tego dokumentu. Usuń go z "
                          "załączonych dokumentów.")
                      .arg(joined.toString());
    }
    // The procedure checks apply only to margin kinds.
    if (!MDocKinds::isMargin(state.kind))
        return QString();
    const QList<const MMarginProcedure::Procedure*> procedures = MMarginProcedure::named(state.endText2);
    // With several procedures, only the first two are named in the refusal.
    if (procedures.size() > 1)
        return message("Tekst dodatkowy (strona „Teksty”) wskazuje więcej niż jedną procedurę marży, a faktura "
                       "VAT marża może być objęta tylko jedną.")
            + QStringLiteral("\n\n")
            + message("Zostaw w nim jedną z procedur: „%1” albo „%2”.")
                  .arg(QString::fromUtf8(procedures.at(0)->text), QString::fromUtf8(procedures.at(1)->text));
    if (procedures.isEmpty())
        return message("Faktura VAT marża musi wskazywać procedurę marży w polu „Tekst dodatkowy” (strona „Teksty”).")
            + QStringLiteral("\n\n")
            + message("Wybierz ją z listy „Wybierz procedurę marży do tekstu dodatkowego.” albo wpisz, na przykład "
                      "„Procedura marży - towary używane.”.");
    return QString();
}

AddressQuestion addressQuestion(const MDocumentSaveState& state)
{
    // A purchase document (RR) keeps its other party in the seller's copy.
    const bool purchase = MDocKinds::isPurchase(state.kind);
    // The seller side is checked first. When it is empty, the question is about the seller alone
    // and the buyer is not read.
    const QVariant seller = firstValue(
        QStringLiteral("SELECT party_address(address, street, address_number1, address_number2) "
                       "|| IFNULL(zipcode, '') || IFNULL(city, '') FROM __invoice_seller WHERE __id = ?"),
        {state.sellerKey});
    AddressQuestion question;
    // A missing seller copy gives an invalid value and asks nothing.
    if (seller.isValid() && seller.toString().trimmed().isEmpty()) {
        question.seller = true;
        question.text = purchase ? message("Kontrahent dokumentu nie ma adresu, więc dokument zostanie "
                                           "wydrukowany bez niego. Zapisać mimo to?")
                                 : message("Sprzedawca nie ma adresu, więc dokument zostanie wydrukowany "
                                           "bez niego. Zapisać mimo to?");
        return question;
    }
    const QVariant buyer =
        firstValue(QStringLiteral("SELECT IFNULL(address, '') || IFNULL(zipcode, '') || IFNULL(city, '') "
                                  "FROM __invoice_buyer WHERE __id = ?"),
                   {state.buyerKey});
    // A buyerKey with no copy gives no question. `seller` stays false for the buyer's question.
    if (buyer.isValid() && buyer.toString().trimmed().isEmpty())
        question.text = purchase ? message("Sprzedawca dokumentu nie ma adresu, więc dokument zostanie "
                                           "wydrukowany bez niego. Zapisać mimo to?")
                                 : message("Nabywca nie ma adresu, więc dokument zostanie wydrukowany "
                                           "bez niego. Zapisać mimo to?");
    return question;
}

} // namespace MInvoiceValidation
