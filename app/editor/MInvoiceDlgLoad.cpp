// Loading a saved document or a new document's defaults into the editor and
// its working copies; the buyer's default terms.
#include "MInvoiceDlg.h"

#include "data/documents/MDocKinds.h"
#include "data/documents/MInvoiceWorkingCopies.h"
#include "data/program/MNumberText.h"
#include "data/program/MOptions.h"
#include "data/db/MSqlTransaction.h"
#include "views/MFormState.h"
#include "views/MTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextEdit>

namespace {

// Column numbers of the document row read by loading.
enum DocumentColumn {
    // Each value is the position of a column in documentRowSql; adding or moving a column needs
    // both changed together.
    InvoiceIndex = 0,
    IndexFormat = 1,
    IndexString = 2,
    IdSeller = 3,
    IdSellerBase = 4,
    IdBuyer = 5,
    IdEndText = 6,
    Kind = 7,
    PlacePut = 8,
    IdCurrency = 9,
    CountFromNetto = 10,
    DatePut = 11,
    DateSell = 12,
    DatePay = 13,
    IdPayForm = 14,
    Payed = 15,
    DayPeriod = 16,
    PayText = 17,
    Additional = 18,
    DateSellInMonths = 19,
    IdBuyer2 = 20,
    BuyerKind = 21,
    IsPayed = 22,
    DatePayed = 23,
    ReductPercent = 24,
    SummaryCount = 25,
    HideVat = 26,
    IdEndText2 = 27,
    PayFormText = 28,
    IdPayFormPart = 29,
    BruttoPart = 30,
    IdParent = 31,
    IsCancelled = 32,
    DatePayedPart = 33,
    DatePayedAll = 34,
    IdCurrencyRating = 35,
    ContractText = 36,
};

// The id is appended as a number. Dates come as yyyy-MM-dd strings to match dateOf, and optional
// dates are turned into empty strings so emptiness marks them as unset.
const QString documentRowSql = QStringLiteral(
    "SELECT invoice_index, id_invoice_index_format, invoice_index_string, id_seller, id_seller_base, id_buyer, "
    "id_end_text, invoice_kind, place_put, id_currency, count_from_netto, strftime('%Y-%m-%d', date_put), "
    "strftime('%Y-%m-%d', date_sell), strftime('%Y-%m-%d', date_pay), id_pay_form, payed, day_period, pay_text, "
    "additional, date_sell_in_months, id_buyer2, buyer_kind, is_payed, IFNULL(strftime('%Y-%m-%d', date_payed), ''), "
    "reduct_percent, summary_count, hide_vat, id_end_text2, pay_form_text, id_pay_form_part, brutto_part, "
    "id_parent_invoice, is_cancelled, IFNULL(strftime('%Y-%m-%d', date_payed_part), ''), "
    "IFNULL(strftime('%Y-%m-%d', date_payed_all), ''), id_currency_rating, contract_text FROM invoice WHERE id = ");

// The first column of the first row of `sql`; invalid when there is none.
// `errorText` (when given and still empty) receives the reason of a failed read.
QVariant firstValue(const QString& sql, QString* errorText = nullptr)
{
    QSqlQuery query;
    const QString error = MSqlTransaction::exec(query, sql);
    // A statement that ran but returned no row gives an invalid value and no error, so a missing
    // record is not treated as a failure.
    if (error.isEmpty() && query.next())
        return query.value(0);
    // Only the first failure is kept, so several reads can share one error string and the earliest
    // reason is reported.
    if (errorText && errorText->isEmpty())
        *errorText = error;
    return QVariant();
}

QDate dateOf(const QVariant& value)
{
    // An empty or badly formed string gives an invalid QDate.
    return QDate::fromString(value.toString(), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

void MInvoiceDlg::setIdRecordParent(int id)
{
    m_idParentInvoice = id;
}

void MInvoiceDlg::setIdRecord(int id)
{
    setIdRecord(id, false);
}

// Loads a saved document, or a new one's defaults when id is 0 or less. With copy true the loaded
// document becomes a new one, its id reset after loading. The final form state is recorded last,
// after every handler has run.
void MInvoiceDlg::setIdRecord(int id, bool copy)
{
    m_idInvoice = id;
    if (id > 0)
        loadDocument(id, copy);
    else
        loadNewDocument();
    // Such an editor is not shown: its working rows go when it is deleted.
    if (!m_loadError.isEmpty())
        return;

    // Kinds 11 and 12 skip the buyer tabs, as loadDocumentRow skips their buyer kind.
    if (m_docKind != 11 && m_docKind != 12)
        updateBuyerTabs();
    if (m_docKind == 9) {
        m_priceBrutto->setChecked(true);
    } else {
        m_summaryCountLabel->show();
        m_summaryCount->show();
    }
    updatePayTermWidgets(false);
    // A kind still unset after loading falls back to 0 before setDocKind.
    if (m_docKind < 0)
        m_docKind = 0;
    // No margin kind has taken over yet: the form holds the loaded document's values.
    const bool fromDocument = id > 0 && !m_marginApplied;
    setDocKind(m_docKind);
    // A document loaded in a margin kind holds that kind's own values, and what it
    // held before the kind is not known: leaving the kind gives the new document's.
    if (fromDocument && m_marginApplied)
        m_beforeMargin = newDocumentOverrides();
    // After setDocKind, whose kind widgets would enable the net base again.
    if (m_docKind == 9)
        m_priceNetto->setEnabled(false);
    // Reset after loading and setDocKind, so that the index recomputed below treats the copy as a
    // new document.
    if (id > 0 && copy)
        m_idInvoice = 0;
    updateInvoiceIndex(true);
    updateSellDateFormat();
    countSummary();
    doStateChangedPayed(0);
    updateCurrencyWidgets();
    // Recorded after every step above, so changes made by their handlers are part of the starting
    // state.
    m_loadedForm = MFormState::read(this);
}

QString MInvoiceDlg::loadError() const
{
    return m_loadError;
}

// Keeps the first failure only and always returns false, so `return failLoad(...)` both records
// the failure and fails the caller. Example: step "A" with reason "B" gives "A: B"; an empty
// reason gives "A".
bool MInvoiceDlg::failLoad(const QString& step, const QString& reason)
{
    if (m_loadError.isEmpty())
        m_loadError = reason.isEmpty() ? step : step + QStringLiteral(": ") + reason;
    return false;
}

void MInvoiceDlg::loadDocument(int id, bool copy)
{
    QSqlQuery query;
    const QString rowError = MSqlTransaction::exec(query, documentRowSql + QString::number(id));
    if (!rowError.isEmpty()) {
        failLoad(tr("Nie można odczytać dokumentu"), rowError);
        return;
    }
    // With no row for the id, the row fields are skipped and the lines and joins are still copied.
    if (query.next() && !loadDocumentRow(query.record(), copy))
        return;

    QString error;
    // The line copy gets a flag that is true only for kind 9.
    const QList<int> lines = MInvoiceWorkingCopies::copyLines(id, m_docKind == 9, &error);
    if (!error.isEmpty()) {
        failLoad(tr("Nie można skopiować pozycji dokumentu"), error);
        return;
    }
    for (int line : lines)
        m_productIds.insert(line, line);
    setProducts();
    const QList<int> joins = MInvoiceWorkingCopies::copyJoins(id, &error);
    if (!error.isEmpty()) {
        failLoad(tr("Nie można skopiować dokumentów powiązanych"), error);
        return;
    }
    for (int join : joins)
        m_invoiceJoinIds.insert(join, join);
    setInvoiceJoin();

    if (m_isCorrection) {
        const QVariant reason = firstValue(
            QStringLiteral("SELECT cm.correct_reason FROM invoice_correct_misc cm WHERE cm.id_invoice = ")
                + QString::number(id),
            &error);
        // A failure is recorded, yet the text is still set, and an invalid value leaves the reason
        // empty.
        if (!error.isEmpty())
            failLoad(tr("Nie można odczytać przyczyny korekty"), error);
        m_correctReason->setPlainText(reason.toString());
    }
}

bool MInvoiceDlg::loadDocumentRow(const QSqlRecord& row, bool copy)
{
    auto value = [&row](int column) { return row.value(column); };
    m_invoiceIndexPeriod = value(IndexFormat).toInt();
    // The stored kind is used only when none was set before. A copy of a correction becomes kind
    // 11 when it was 12, and kind 0 otherwise.
    if (m_docKind < 0) {
        m_docKind = value(Kind).toInt();
        if (copy && MDocKinds::isCorrection(m_docKind))
            m_docKind = m_docKind == 12 ? 11 : 0;
    }
    if (MDocKinds::isCorrection(m_docKind))
        m_isCorrection = true;
    m_placePut->setText(value(PlacePut).toString());
    // A plain load takes all three dates. A copy keeps the form's dates, except that a copied
    // correction takes the stored sell date.
    if (!copy) {
        m_datePut->setDate(dateOf(value(DatePut)));
        m_dateSell->setDate(dateOf(value(DateSell)));
        m_datePay->setDate(dateOf(value(DatePay)));
    } else if (m_isCorrection) {
        m_dateSell->setDate(dateOf(value(DateSell)));
    }
    m_payText->setText(value(PayText).toString());
    m_payFormText->setText(value(PayFormText).toString());
    m_additional->setPlainText(value(Additional).toString());

    QString error;
    const int idSeller = value(IdSeller).toInt();
    if (idSeller > 0) {
        m_idSeller = MInvoiceWorkingCopies::copy(QStringLiteral("__invoice_seller"), QStringLiteral("invoice_seller"),
                                                 idSeller, QStringLiteral("*"), &error);
        if (!error.isEmpty())
            return failLoad(tr("Nie można skopiować danych sprzedawcy"), error);
        // The catalog seller id is read only when a seller row exists.
        m_idSellerBase = value(IdSellerBase).toInt();
    }
    if (value(IdBuyer).toInt() > 0) {
        m_idBuyer = MInvoiceWorkingCopies::copyBuyer(QStringLiteral("invoice_buyer"),
                                                     QStringLiteral("invoice_buyer_address"), value(IdBuyer).toInt(),
                                                     &error);
        if (!error.isEmpty())
            return failLoad(tr("Nie można skopiować danych nabywcy"), error);
        setBuyer();
    }
    if (value(IdBuyer2).toInt() > 0) {
        m_idBuyer2 = MInvoiceWorkingCopies::copyBuyer(QStringLiteral("invoice_buyer"),
                                                      QStringLiteral("invoice_buyer_address"),
                                                      value(IdBuyer2).toInt(), &error);
        if (!error.isEmpty())
            return failLoad(tr("Nie można skopiować danych drugiego nabywcy"), error);
        setBuyer2();
    }
    // Both end text reads share one error and are checked together below. A missing text row sets
    // an empty text without an error.
    if (value(IdEndText).toInt() > 0)
        m_endText->setPlainText(
            firstValue(QStringLiteral("SELECT content FROM invoice_end_text WHERE id = ") + value(IdEndText).toString(),
                       &error)
                .toString());
    if (value(IdEndText2).toInt() > 0)
        m_endText2->setPlainText(
            firstValue(QStringLiteral("SELECT content FROM invoice_end_text WHERE id = ") + value(IdEndText2).toString(),
                       &error)
                .toString());
    if (!error.isEmpty())
        return failLoad(tr("Nie można odczytać tekstów dokumentu"), error);
    if (value(IdCurrencyRating).toInt() > 0) {
        m_idCurrencyRating = MInvoiceWorkingCopies::copy(QStringLiteral("__invoice_currency_rating"),
                                                         QStringLiteral("invoice_currency_rating"),
                                                         value(IdCurrencyRating).toInt(), QStringLiteral("*"), &error);
        if (!error.isEmpty())
            return failLoad(tr("Nie można skopiować kursu waluty"), error);
        setCurrencyRating();
    }

    // The order matters: a handler run by one field may change a later one.
    error = selectComboText(m_currency, QStringLiteral("SELECT symbol FROM currency WHERE id = ")
                                            + QString::number(value(IdCurrency).toInt()));
    (value(CountFromNetto).toInt() == 0 ? m_priceBrutto : m_priceNetto)->setChecked(true);
    (value(ReductPercent).toInt() == 0 ? m_reductAmount : m_reductPercent)->setChecked(true);
    m_summaryCount->setCurrentIndex(value(SummaryCount).toInt());
    m_hideVat->setChecked(value(HideVat).toInt() != 0);
    // The pay form list is reloaded for the stored id before its text is selected, so the entry
    // can be found.
    const int idPayForm = value(IdPayForm).toInt();
    const QVariant payForm =
        firstValue(QStringLiteral("SELECT basic_form FROM pay_form WHERE id = ") + QString::number(idPayForm), &error);
    if (payForm.isValid()) {
        loadPayForms(idPayForm);
        m_payForm->setCurrentIndex(m_payForm->findText(payForm.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    m_payed->setChecked(value(Payed).toInt() != 0);
    m_payInDays->setChecked(value(DayPeriod).toInt() != 0);
    // The day count is derived from the stored dates, not read from a column. Example: an issue
    // date and a payment date 14 days apart give 14.
    m_dayPeriod->setValue(int(dateOf(value(DatePut)).daysTo(dateOf(value(DatePay)))));
    m_firstInvoiceNumber->setValue(value(InvoiceIndex).toInt());
    m_invoiceIndexText->setText(value(IndexString).toString());
    if (m_idSeller > 0)
        setSeller();
    m_dateSellInMonths->setChecked(value(DateSellInMonths).toInt() != 0);
    m_contractText->setText(value(ContractText).toString());
    // Kinds 11 and 12 have no buyer kind to select.
    if (error.isEmpty() && m_docKind != 11 && m_docKind != 12)
        error = selectComboText(m_buyerKind, QStringLiteral("SELECT name FROM invoice_buyer_kind WHERE id = ")
                                                 + QString::number(value(BuyerKind).toInt()));

    if (error.isEmpty() && !copy)
        error = loadPaymentState(row);
    if (error.isEmpty() && m_isCorrection) {
        // A parent id set through setIdRecordParent takes precedence over the one stored in the
        // row.
        const int parent = m_idParentInvoice > 0 ? m_idParentInvoice : value(IdParent).toInt();
        m_bruttoGlobalParent =
            firstValue(QStringLiteral("SELECT global_brutto FROM invoice WHERE id = ") + QString::number(parent), &error)
                .toDouble();
    }
    // True on success; otherwise the failure is recorded, and failLoad's false is returned.
    return error.isEmpty() || failLoad(tr("Nie można odczytać dokumentu"), error);
}

QString MInvoiceDlg::loadPaymentState(const QSqlRecord& row)
{
    // The paid-date checkbox is enabled only for a paid document, and the paid checkbox only for
    // one that is not cancelled.
    if (row.value(IsPayed).toInt() == 1) {
        m_isPayed->setChecked(true);
        m_showDatePayed->setEnabled(true);
    }
    if (!row.value(DatePayed).toString().isEmpty()) {
        m_showDatePayed->setChecked(true);
        m_datePayed->setDate(dateOf(row.value(DatePayed)));
    }
    if (row.value(IsCancelled).toInt() == 1)
        m_isCancelled->setChecked(true);
    else
        m_isPayed->setEnabled(true);
    // Here the part-payment form is matched by its second form, while the main form is matched by
    // its basic form.
    const int idPartForm = row.value(IdPayFormPart).toInt();
    QString error;
    const QVariant partForm =
        firstValue(QStringLiteral("SELECT second_form FROM pay_form WHERE id = ") + QString::number(idPartForm), &error);
    if (partForm.isValid()) {
        loadPartPayForms(idPartForm);
        m_payFormPart->setCurrentIndex(
            m_payFormPart->findText(partForm.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // Loading shows the stored amount without recomputing what remains to pay.
    disconnect(m_bruttoPart, &QLineEdit::textChanged, this, &MInvoiceDlg::doTextChangedBruttoPart);
    m_bruttoPart->setText(numberText(row.value(BruttoPart).toDouble(), 2));
    connect(m_bruttoPart, &QLineEdit::textChanged, this, &MInvoiceDlg::doTextChangedBruttoPart);
    if (!row.value(DatePayedPart).toString().isEmpty()) {
        m_showDatePayedPart->setChecked(true);
        m_datePayedPart->setDate(dateOf(row.value(DatePayedPart)));
    }
    if (!row.value(DatePayedAll).toString().isEmpty()) {
        m_showDatePayedAll->setChecked(true);
        m_datePayedAll->setDate(dateOf(row.value(DatePayedAll)));
    }
    return error;
}

void MInvoiceDlg::loadNewDocument()
{
    // Errors from these reads accumulate in one string and are reported once at the end. Only a
    // failed seller copy stops early.
    QString error = selectComboText(m_currency, QStringLiteral("SELECT symbol FROM currency WHERE id = ")
                                                    + QString::number(m_idCurrency));

    const int seller = MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_SELLER")).toInt();
    // The default seller is used only when that record still exists; otherwise the document starts
    // without a seller.
    if (firstValue(QStringLiteral("SELECT id FROM seller WHERE id = ") + QString::number(seller), &error).isValid()) {
        m_idSeller = MInvoiceWorkingCopies::copy(QStringLiteral("__invoice_seller"), QStringLiteral("seller s"),
                                                 seller, MInvoiceWorkingCopies::sellerColumns(), &error);
        if (!error.isEmpty()) {
            failLoad(tr("Nie można skopiować danych sprzedawcy"), error);
            return;
        }
        m_idSellerBase = seller;
        setSeller();
        if (m_placePut->text().isEmpty())
            m_placePut->setText(firstValue(QStringLiteral("SELECT city FROM __invoice_seller WHERE __id = ")
                                               + QString::number(m_idSeller),
                                           &error)
                                    .toString());
    }

    // A missing default end text leaves the text box empty without an error.
    const int endText = MOptions::option(QStringLiteral("ID_RECORD_DEFAULT_ENDTEXT")).toInt();
    const QVariant content =
        firstValue(QStringLiteral("SELECT content FROM end_text WHERE id = ") + QString::number(endText), &error);
    if (content.isValid())
        m_endText->setPlainText(content.toString());

    // Kind 15 starts with the hide VAT box checked.
    if (m_docKind == 15)
        m_hideVat->setChecked(true);
    if (!error.isEmpty())
        failLoad(tr("Nie można odczytać danych nowego dokumentu"), error);
}

// Selects the combo entry whose text equals the first value of sql. A value not in the list sets
// index -1, and no row leaves the combo unchanged. Returns the read error, empty on success.
QString MInvoiceDlg::selectComboText(QComboBox* combo, const QString& sql)
{
    QString error;
    const QVariant text = firstValue(sql, &error);
    if (text.isValid())
        combo->setCurrentIndex(combo->findText(text.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    return error;
}

void MInvoiceDlg::applyBuyerDefaults(int idBuyer)
{
    // Nothing changes when the buyer has no stored defaults or the read fails.
    if (idBuyer <= 0)
        return;
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT id_pay_form, payed, pay_text, day_period, date_sell_in_months, pay_in_days, "
                                   "pay_form_text FROM buyer_defaults WHERE id_buyer = ")
                    + QString::number(idBuyer))
        || !query.next())
        return;
    const int idPayForm = query.value(0).toInt();
    // A failed lookup here is not reported, and the current pay form is then left as it is.
    const QVariant payForm =
        firstValue(QStringLiteral("SELECT basic_form FROM pay_form WHERE id = ") + QString::number(idPayForm));
    if (payForm.isValid()) {
        loadPayForms(idPayForm);
        m_payForm->setCurrentIndex(m_payForm->findText(payForm.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    const int days = query.value(3).toInt();
    m_payed->setChecked(query.value(1).toInt() != 0);
    m_payText->setText(query.value(2).toString());
    m_dayPeriod->setValue(days);
    // Example: a payment term of 14 days sets the payment date 14 days after the issue date
    // currently shown.
    m_datePay->setDate(m_datePut->date().addDays(days));
    m_dateSellInMonths->setChecked(query.value(4).toInt() != 0);
    m_payInDays->setChecked(query.value(5).toInt() != 0);
    m_payFormText->setText(query.value(6).toString());
    // Run last, after every field it reads has been set.
    updatePayTermWidgets(false);
}
