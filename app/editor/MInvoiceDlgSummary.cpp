// The line list, the running totals with the amount left to pay, and the
// payment, sale-date and currency widgets that follow each other.
#include "MInvoiceDlg.h"

#include "data/documents/MInvoiceSummary.h"
#include "data/tax/MJpkKinds.h"
#include "data/program/MNumberText.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVariant>
#include <QToolBar>

namespace {

// The first column of `sql` with `text` bound to :text; `fallback` when nothing is found.
int lookUp(const QString& sql, const QString& text, int fallback)
{
    // The query runs on the default database connection, and a failed exec gives the same fallback
    // as an empty result, so a caller cannot tell the two apart.
    QSqlQuery query;
    query.prepare(sql);
    query.bindValue(QStringLiteral(":text"), text);
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return fallback;
}

// Replaces the combo's model by the complete rows of `sql` with `id` bound to :id.
void setPayFormModel(QComboBox* combo, const QString& sql, int id)
{
    QSqlQuery query;
    query.prepare(sql);
    query.bindValue(QStringLiteral(":id"), id);
    query.exec();
    auto* model = new QSqlQueryModel(combo);
    model->setQuery(query);
    // Every row is fetched before the combo gets the model, so the combo lists the whole result
    // and not only its first batch.
    while (model->canFetchMore())
        model->fetchMore();
    // The combo deletes the model it replaces when it is the model's parent.
    combo->setModel(model);
}

} // namespace

void MInvoiceDlg::connectTermsWidgets()
{
    // Both pay-form lists are first filled with id 0, before any document's own form is known.
    // loadPayForms also makes the pay-form combo's connection, which is why that signal is not
    // connected in the list below.
    loadPayForms(0);
    loadPartPayForms(0);
    connect(m_datePut, &QDateEdit::dateChanged, this, &MInvoiceDlg::doDateChangedDatePut);
    connect(m_firstInvoiceNumber, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &MInvoiceDlg::doValueChangedFirstInvoiceNumber);
    connect(m_currency, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MInvoiceDlg::doCurrentIndexChangedPriceCurrency);
    connect(m_profitProcedure, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MInvoiceDlg::doCurrentIndexChangedProfitProcedure);
    connect(m_payInDays, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedPayInDays);
    connect(m_showDatePayedAll, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedNoDatePayedAll);
    connect(m_datePayedAll, &QDateEdit::dateChanged, this, &MInvoiceDlg::doDateChangedDatePayedAll);
    connect(m_dateSellInMonths, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedDateSellInMonths);
    connect(m_isPayed, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedIsPayed);
    connect(m_showDatePayed, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedNoDatePayed);
    connect(m_isCancelled, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedIsCancelled);
    // Typing in the paid-part field recomputes the amount left to pay at once, and the end of
    // editing recomputes it again.
    connect(m_bruttoPart, &QLineEdit::textChanged, this, &MInvoiceDlg::doTextChangedBruttoPart);
    connect(m_bruttoPart, &QLineEdit::editingFinished, this, &MInvoiceDlg::doEditingFinishedPriceNetto);
    connect(m_showDatePayedPart, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedNoDatePayedPart);
    connect(m_payed, &QCheckBox::stateChanged, this, &MInvoiceDlg::doStateChangedPayed);
}

void MInvoiceDlg::setProducts()
{
    // The same connections are made again at the end. Without cutting the old ones here, each
    // refresh would add one more call per double-click on the view.
    disconnect(m_productList, &QTableView::doubleClicked, this, &MInvoiceDlg::cellDoubleClickedProduct);
    if (m_productList->selectionModel())
        disconnect(m_productList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &MInvoiceDlg::doSelectionChangedProduct);

    auto* model = new MSqlQueryModel(m_productList);
    // The rows are the lines whose keys m_productIds holds, in key order. Columns 2 to 16 follow
    // the order of MInvoiceProductItemDelegate's column constants, from Name to ReductKind.
    model->setQuery(QStringLiteral(
                        "SELECT pm.__id AS idx_misc, p.__id AS idx, p.name, p.symbol, p.code, p.unit, "
                        "CASE WHEN p.count_from_netto = 1 THEN 'netto' ELSE 'brutto' END, p.netto_price, "
                        "p.brutto_price, pm.netto_price, pm.brutto_price, p.vat_text, pm.amount, pm.reduct, "
                        "c.symbol, p.profit_brutto, CASE WHEN pm.reduct_percent THEN 'procentowy' ELSE 'kwotowy' END "
                        "FROM __invoice_product_misc pm "
                        "LEFT JOIN __invoice_product p ON p.__id = pm.id_product "
                        "LEFT JOIN currency c ON c.id = p.id_currency "
                        "WHERE pm.__id IN (")
                    + MInvoiceSummary::keyList(m_productIds.keys()) + QStringLiteral(") ORDER BY pm.__id"));
    // All rows are fetched so that the list and its row count cover every line at once.
    while (model->canFetchMore())
        model->fetchMore();
    const QStringList headers {tr("IdMisc"),          tr("Id"),     tr("Nazwa"),    tr("Symbol"),
                               tr("PKWiU/PKOB"),      tr("Jednostka miary"),       tr("Podstawa cenowa"),
                               tr("Netto jednostkowe"), tr("Brutto jednostkowe"), tr("Netto"),
                               tr("Brutto"),          tr("VAT"),    tr("Ilość"),    tr("Rabat"),
                               tr("Waluta"),          tr("Marża brutto"),          tr("Rodzaj rabatu")};
    for (int column = 0; column < headers.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, headers.at(column));
    using namespace ColumnKind;
    // There is one kind for each of the query's seventeen columns, in the same order as the
    // headers.
    model->setColumnKinds({Integer, Integer, Text, Text, Text, Text, Text, Amount, Amount, Amount, Amount, Text,
                           Decimal4, Amount, Text, Amount, Text});

    // setModel gives the view a new selection model and keeps the old one, so the old one is
    // deleted here. The old model is deleted only when the view is its parent. Both go through
    // deleteLater, which removes them once control returns to the event loop.
    QAbstractItemModel* old = m_productList->model();
    QItemSelectionModel* oldSelection = m_productList->selectionModel();
    m_productList->setModel(model);
    if (oldSelection)
        oldSelection->deleteLater();
    if (old && old->parent() == m_productList)
        old->deleteLater();
    // Only the name column stays visible; the other columns stay in the model, where a row's texts
    // are read by column index.
    for (int column = 0; column < model->columnCount(); ++column)
        m_productList->setColumnHidden(column, column != 2);
    m_productList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_productList->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // This connects to the selection model that setModel has just created, not to the one deleted
    // above.
    connect(m_productList, &QTableView::doubleClicked, this, &MInvoiceDlg::cellDoubleClickedProduct);
    connect(m_productList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MInvoiceDlg::doSelectionChangedProduct);
    setEnabledActions();
}

void MInvoiceDlg::countSummary()
{
    // The gross total is kept in m_bruttoGlobal, which the remaining-to-pay figure and validate
    // read later. It depends on the lines, the gross-or-net basis, the summary mode and whether
    // the kind is reverse charge.
    m_bruttoGlobal = MInvoiceSummary::brutto(MInvoiceSummary::rates(m_productIds.keys(), m_priceBrutto->isChecked(),
                                                                     m_summaryCount->currentIndex(),
                                                                     MJpkKinds::isReverseCharge(m_docKind)));
    showRemainingToPay(m_bruttoGlobal);
}

void MInvoiceDlg::updateRemainingToPay()
{
    // This recomputes from the stored total without going through the lines again, so it can run
    // on each keystroke in the paid-part field.
    showRemainingToPay(m_bruttoGlobal + 0.0000000001);
}

void MInvoiceDlg::showRemainingToPay(double total)
{
    // A correction is paid or refunded by its difference to the corrected document.
    const double x = m_isCorrection ? total - m_bruttoGlobalParent : total;
    const double paid = MInvoiceSummary::readAmount(m_bruttoPart->text());
    // Example: a correction totalling 1000 against a parent of 1200 gives x = -200, and with 50
    // paid and no advances the field shows -250 to two decimals. A plain document of 1230 with 230
    // paid and 500 in advances shows 500.
    m_bruttoRest->setText(numberText(x - paid - advanceSum(), 2));
}

double MInvoiceDlg::advanceSum() const
{
    return MInvoiceSummary::advanceSum(m_invoiceJoinIds.keys());
}

void MInvoiceDlg::loadPayForms(int id)
{
    // The handler is cut while the model is replaced, so an index change from the new model
    // neither ticks the paid box nor resets the term. It is connected again right after, and this
    // is where the combo's connection is made.
    disconnect(m_payForm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &MInvoiceDlg::doCurrentIndexChangedPayForm);
    // A blank row with id 0 comes first, so no form can be chosen. Passing `id` keeps a hidden
    // form listed when it is the one passed in.
    setPayFormModel(m_payForm,
                    QStringLiteral("SELECT '', 0 UNION ALL SELECT basic_form, id FROM pay_form "
                                   "WHERE hidden = 0 OR id = :id ORDER BY basic_form"),
                    id);
    connect(m_payForm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MInvoiceDlg::doCurrentIndexChangedPayForm);
}

void MInvoiceDlg::loadPartPayForms(int id)
{
    // This is the same list for the part payment, read from the second form name; this combo has
    // no handler to cut.
    setPayFormModel(m_payFormPart,
                    QStringLiteral("SELECT '', 0 UNION ALL SELECT second_form, id FROM pay_form "
                                   "WHERE hidden = 0 OR id = :id ORDER BY second_form"),
                    id);
}

void MInvoiceDlg::updatePayTermWidgets(bool applyFormDefaults)
{
    const bool paid = m_payed->isChecked();
    const QString formText = m_payForm->currentText();
    // The form's id is looked up by its shown name; the blank row and an unknown name both give 0.
    const int form = formText.isEmpty()
        ? 0
        : lookUp(QStringLiteral("SELECT id FROM pay_form WHERE basic_form = :text"), formText, 0);

    // Only no form or one of these ids allows a payment term; any other form disables the term
    // widgets below.
    const bool termForm = form == 0 || form == 1 || form == 2 || form == 5 || form == 6 || form == 7;
    // Defaults apply only when the form itself changed, so a user's own tick of the in-days box
    // survives changes to the paid box or to that tick. Form 2 ticks the box, the other listed
    // forms untick it, and no form leaves it as it is.
    if (termForm && applyFormDefaults) {
        if (form == 2)
            m_payInDays->setChecked(true);
        else if (form != 0)
            m_payInDays->setChecked(false);
    }

    const bool inDays = m_payInDays->isChecked();
    // The in-days box decides which is shown: either the due date or the day count, never both.
    m_datePayLabel->setVisible(!inDays);
    m_datePay->setVisible(!inDays);
    m_dayPeriodLabel->setVisible(inDays);
    m_dayPeriod->setVisible(inDays);
    // A paid document keeps its term widgets visible but disabled.
    const bool enabled = termForm && !paid;
    m_datePayLabel->setEnabled(enabled);
    m_datePay->setEnabled(enabled);
    m_dayPeriodLabel->setEnabled(enabled);
    m_dayPeriod->setEnabled(enabled);
    m_payInDays->setEnabled(enabled);
}

void MInvoiceDlg::updateSellDateFormat()
{
    if (m_dateSellInMonths->isChecked()) {
        // In month mode the date moves to day 1 of the same month and year, so day 17 becomes day
        // 1. Unticking the box later keeps day 1.
        m_dateSell->setDisplayFormat(QStringLiteral("MM-yyyy"));
        const QDate date = m_dateSell->date();
        m_dateSell->setDate(QDate(date.year(), date.month(), 1));
    } else {
        m_dateSell->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
}

void MInvoiceDlg::updateCurrencyWidgets()
{
    // The rating widgets show only for a currency id other than 0. A correction cannot change its
    // currency here.
    const bool foreign = m_idCurrency != 0;
    m_currencyRatingLabel->setVisible(foreign);
    m_currencyRatingToolBar->setVisible(foreign);
    m_currencyRatingTable->setVisible(foreign);
    m_currencyLabel->setEnabled(!m_isCorrection);
    m_currency->setEnabled(!m_isCorrection);
}

void MInvoiceDlg::doCurrentIndexChangedPayForm(int /*index*/)
{
    const QString text = m_payForm->currentText();
    // A form whose add_text_payed is not 0 ticks the paid box, which runs doStateChangedPayed
    // first; nothing here ever unticks the box. The call below then applies the form's own term
    // defaults.
    if (!text.isEmpty() && !m_payed->isChecked()
        && lookUp(QStringLiteral("SELECT add_text_payed FROM pay_form WHERE basic_form = :text"), text, 0) != 0)
        m_payed->setChecked(true);
    updatePayTermWidgets(true);
}

void MInvoiceDlg::doStateChangedPayInDays(int /*state*/)
{
    updatePayTermWidgets(false);
}

void MInvoiceDlg::doStateChangedPayed(int /*state*/)
{
    updatePayTermWidgets(false);
    const bool paid = m_payed->isChecked();
    m_payTextLabel->setEnabled(!paid);
    m_payText->setEnabled(!paid);
    m_showDatePayedAll->setEnabled(paid);
    m_datePayedAll->setEnabled(paid && m_showDatePayedAll->isChecked());
    // Only a new document, which has no id yet, copies the paid box into its status box, so an
    // existing document's recorded status is not overwritten.
    if (m_idInvoice == 0)
        m_isPayed->setChecked(paid);
}

void MInvoiceDlg::doStateChangedNoDatePayedAll(int /*state*/)
{
    m_datePayedAll->setEnabled(m_showDatePayedAll->isChecked());
    // From here on, only a new document's status follows the paid-in-full choice: the paid flag,
    // whether a date is shown, and that date are copied across.
    if (m_idInvoice != 0)
        return;
    m_isPayed->setChecked(m_payed->isChecked());
    m_showDatePayed->setChecked(m_showDatePayedAll->isChecked());
    if (m_showDatePayedAll->isChecked())
        m_datePayed->setDate(m_datePayedAll->date());
}

void MInvoiceDlg::doDateChangedDatePayedAll(QDate /*date*/)
{
    // For a new document the status date follows the paid-in-full date as it changes.
    if (m_idInvoice == 0)
        m_datePayed->setDate(m_datePayedAll->date());
}

void MInvoiceDlg::doStateChangedIsCancelled(int /*state*/)
{
    // A cancelled document's payment status is frozen. Unticking restores the same enabling rules
    // as doStateChangedIsPayed.
    if (m_isCancelled->isChecked()) {
        m_isPayed->setEnabled(false);
        m_showDatePayed->setEnabled(false);
        m_datePayed->setEnabled(false);
        return;
    }
    m_isPayed->setEnabled(true);
    m_showDatePayed->setEnabled(m_isPayed->isChecked());
    m_datePayed->setEnabled(m_isPayed->isChecked() && m_showDatePayed->isChecked());
}

void MInvoiceDlg::doStateChangedIsPayed(int /*state*/)
{
    m_showDatePayed->setEnabled(m_isPayed->isChecked());
    m_datePayed->setEnabled(m_isPayed->isChecked() && m_showDatePayed->isChecked());
}

void MInvoiceDlg::doStateChangedNoDatePayed(int /*state*/)
{
    m_datePayed->setEnabled(m_showDatePayed->isChecked());
}

void MInvoiceDlg::doStateChangedNoDatePayedPart(int /*state*/)
{
    m_datePayedPart->setEnabled(m_showDatePayedPart->isChecked());
}

void MInvoiceDlg::doStateChangedDateSellInMonths(int /*state*/)
{
    updateSellDateFormat();
}

void MInvoiceDlg::doCurrentIndexChangedPriceCurrency(int /*index*/)
{
    const QString text = m_currency->currentText();
    // An empty text skips the look-up, and an unknown symbol keeps the current id through the
    // fallback.
    if (!text.isEmpty())
        m_idCurrency = lookUp(QStringLiteral("SELECT id FROM currency WHERE symbol = :text"), text, m_idCurrency);
    updateCurrencyWidgets();
}

// The list's sentence replaces any other of its sentences in the text, so that
// the text names the one procedure chosen last; the user's own words stay.
void MInvoiceDlg::doCurrentIndexChangedProfitProcedure(int /*index*/)
{
    // Items whose data is greater than 0 are procedure sentences. All of them are removed and then
    // the chosen one is appended. Example: for the text "Uwagi." followed by sentence A, choosing
    // B gives "Uwagi." followed by B, and choosing an item with data 0 leaves "Uwagi.".
    QString text = m_endText2->toPlainText();
    for (int item = 0; item < m_profitProcedure->count(); ++item) {
        if (m_profitProcedure->itemData(item).toInt() > 0)
            text.remove(m_profitProcedure->itemText(item));
    }
    if (m_profitProcedure->currentData().toInt() > 0)
        text += m_profitProcedure->currentText();
    // The editor is rewritten only when the text actually changed.
    if (text != m_endText2->toPlainText())
        m_endText2->setPlainText(text);
}

void MInvoiceDlg::doTextChangedBruttoPart(QString /*text*/)
{
    updateRemainingToPay();
}

void MInvoiceDlg::doEditingFinishedPriceNetto()
{
    updateRemainingToPay();
}
