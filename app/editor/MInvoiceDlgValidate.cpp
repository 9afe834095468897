// The document as the form would save it, and the checks before saving.
#include "MInvoiceDlg.h"

#include "data/documents/MDocumentSave.h"
#include "data/documents/MInvoiceValidation.h"
#include "data/tax/MJpkKinds.h"
#include "views/MMessageBox.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

MDocumentSaveState MInvoiceDlg::saveState() const
{
    // This builds a fresh copy of the form on every call, so validate and confirmAddresses see the
    // members as they were just updated.
    MDocumentSaveState state;
    state.idInvoice = m_idInvoice;
    state.idParent = m_idParentInvoice;
    state.correction = m_isCorrection;
    state.kind = m_docKind;
    state.sellerKey = m_idSeller;
    state.buyerKey = m_idBuyer;
    state.buyer2Key = m_idBuyer2;
    state.ratingKey = m_idCurrencyRating;
    state.idSellerBase = m_idSellerBase;
    state.idCurrency = m_idCurrency;
    state.number = m_firstInvoiceNumber->value();
    state.numberText = m_invoiceIndexText->text();
    state.lines = m_productIds.keys();
    state.joins = m_invoiceJoinIds.keys();
    // The load error travels in the state, so the save sees it even when the form checks are
    // skipped.
    state.loadError = m_loadError;

    state.endText = m_endText->toPlainText();
    state.endText2 = m_endText2->toPlainText();
    state.place = m_placePut->text();
    state.datePut = m_datePut->date();
    state.dateSell = m_dateSell->date();
    state.datePay = m_datePay->date();
    state.termInDays = m_payInDays->isChecked();
    state.termDays = m_dayPeriod->value();
    state.grossBase = m_priceBrutto->isChecked();
    state.payedText = m_payed->isChecked();
    state.payText = m_payText->text();
    state.payFormText = m_payFormText->text();
    state.payForm = m_payForm->currentText();
    state.dateSellInMonths = m_dateSellInMonths->isChecked();
    state.remarks = m_additional->toPlainText();
    // The buyer-kind combo may be absent, in which case the state carries an empty text.
    state.buyerKind = m_buyerKind ? m_buyerKind->currentText() : QString();
    state.isPayed = m_isPayed->isChecked();
    state.choosePayedDate = m_showDatePayed->isChecked();
    state.datePayed = m_datePayed->date();
    state.cancelled = m_isCancelled->isChecked();
    state.amountDiscount = m_reductAmount->isChecked();
    state.summaryCount = m_summaryCount->currentIndex();
    state.hideVat = m_hideVat->isChecked();
    state.payFormPart = m_payFormPart->currentText();
    state.bruttoPart = m_bruttoPart->text();
    state.payedPartDate = m_showDatePayedPart->isChecked();
    state.datePayedPart = m_datePayedPart->date();
    state.payedAllDate = m_showDatePayedAll->isChecked();
    state.datePayedAll = m_datePayedAll->date();
    state.contractText = m_contractText->text();
    state.correctReason = m_correctReason->toPlainText();
    return state;
}

bool MInvoiceDlg::validate()
{
    // The save uses these as they are left here; the number is read from its field.
    m_invoiceIndexPeriod = MInvoiceValidation::numberingPeriod(m_idSeller);
    // Kind and currency are read from their combos' texts, keeping the current value when a text
    // is not found. This must come before saveState below, which copies them.
    m_docKind = MInvoiceValidation::kindByName(m_docKindCombo->currentText(), m_docKind);
    m_idCurrency = MInvoiceValidation::currencyBySymbol(m_currency->currentText(), m_idCurrency);

    // The totals go in separately because the state holds line keys, not the computed sums.
    MInvoiceValidation::Figures figures;
    figures.numberingPeriod = m_invoiceIndexPeriod;
    figures.grossTotal = m_bruttoGlobal;
    figures.parentGrossTotal = m_bruttoGlobalParent;
    figures.advances = advanceSum();
    const QString problem = MInvoiceValidation::firstProblem(saveState(), figures);
    if (problem.isEmpty())
        return true;
    // Only the missing-buyer message switches to the buyer page; every other problem is shown over
    // the current page.
    if (problem == MInvoiceValidation::noBuyerMessage())
        showPageOf(m_buyerTable);
    MMessageBox::warning(this, tr("Niezgodność wprowadzonych danych"), problem);
    return false;
}

bool MInvoiceDlg::confirmWithoutRating()
{
    // Its tax is stated in PLN at the rating (art. 106e ust. 11), and JPK_VAT
    // counts it only through one.
    if (m_idCurrency <= 0 || m_idCurrencyRating > 0 || !MJpkKinds::isExported(m_docKind))
        return true;
    // This is reached only for a foreign currency without a rating on an exported kind; every
    // other case returns true without asking.
    return confirmSaving(tr("Dokument w walucie obcej nie ma kursu waluty: faktura nie poda podatku w złotych, a "
                            "dokument nie trafi do JPK_VAT. Zapisać mimo to?"),
                         m_currencyRatingTable);
}

bool MInvoiceDlg::confirmAddresses()
{
    const MInvoiceValidation::AddressQuestion question = MInvoiceValidation::addressQuestion(saveState());
    // An empty question text means there is nothing to confirm. Otherwise a No shows the seller or
    // the buyer table, whichever the question is about.
    return question.text.isEmpty() || confirmSaving(question.text, question.seller ? m_sellerTable : m_buyerTable);
}

bool MInvoiceDlg::confirmSaving(const QString& question, QWidget* focus)
{
    // No is the default button, so pressing Enter alone does not save.
    const QMessageBox::StandardButton answer =
        MMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        return true;
    // On No, the page that holds the widget comes to the front and the widget takes focus, so the
    // user lands where the data needs changing.
    showPageOf(focus);
    focus->setFocus();
    return false;
}

void MInvoiceDlg::showPageOf(QWidget* widget)
{
    // This walks from the widget up to the dialog and switches every enclosing tab widget, so
    // nested tabs all show the way to it. A widget on no tab changes nothing.
    for (QWidget* page = widget; page && page != this; page = page->parentWidget()) {
        // A page's parent is the tab widget's stack, whose parent is the tab widget.
        QWidget* stack = page->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr)) {
            // indexOf confirms that the ancestor is a page of that tab widget, not just some
            // widget whose grandparent is one.
            if (tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
    }
}
