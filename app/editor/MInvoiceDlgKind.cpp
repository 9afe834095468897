// Document kinds: title, kind list, correction layout and the widgets that
// depend on the kind; the buyer tabs of the chosen buyer kind.
#include "MInvoiceDlg.h"

#include "data/documents/MDocKinds.h"
#include "data/program/MOptions.h"
#include "views/MHelpButton.h"
#include "views/MTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>

// Shows one document kind. The title, the list of offered kinds and the correction layout follow
// from it, and updateDocKindWidgets then reads the kind back from the combo.
void MInvoiceDlg::setDocKind(int kind)
{
    m_docKind = kind;
    // Disconnected while the model is replaced and the index is set, so neither step calls
    // doCurrentIndexChangedDocKind. The connection is restored right after.
    disconnect(m_docKindCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &MInvoiceDlg::doCurrentIndexChangedDocKind);

    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT basic_form FROM invoice_kind WHERE id = ?"));
    query.addBindValue(kind);
    // An unknown kind gives an empty title, and then no combo entry matches it below.
    const QString title = query.exec() && query.next() ? query.value(0).toString() : QString();
    setWindowTitle(title);

    // Only ever set to true here; this method never clears the flag.
    if (MDocKinds::isCorrection(kind))
        m_isCorrection = true;

    // Kinds the editor never opens get an empty combo, not a failing statement.
    const QString offered = MDocKinds::offeredKinds(kind);
    auto* model = new QSqlQueryModel(m_docKindCombo);
    if (!offered.isEmpty()) {
        model->setQuery(QStringLiteral("SELECT basic_form, id FROM invoice_kind WHERE id IN (") + offered
                        + QStringLiteral(") ORDER BY basic_form"));
        // QSqlQueryModel fetches rows lazily, so every row is fetched before findText searches the
        // list.
        while (model->canFetchMore())
            model->fetchMore();
    }
    // The combo deletes its previous model itself when it is the model's parent.
    m_docKindCombo->setModel(model);
    // findText returns -1 when no entry matches, which leaves the combo with no current entry.
    m_docKindCombo->setCurrentIndex(m_docKindCombo->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive));
    connect(m_docKindCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MInvoiceDlg::doCurrentIndexChangedDocKind);

    // Correction layout: relabelled issue date, fixed sizes for the text fields and the visible
    // correction reason.
    if (m_isCorrection) {
        m_datePutLabel->setText(QStringLiteral("<b>") + tr("Data wystawienia korekty") + QStringLiteral("</b>"));
        m_endText->setFixedSize(485, 75);
        m_endText2->setFixedSize(485, 75);
        m_additional->setFixedSize(500, 75);
        m_correctReasonSection->setVisible(true);
    }
    updateDocKindWidgets();
}

// The kind shown in the combo becomes the document kind; unchanged when none is found.
void MInvoiceDlg::readShownKind()
{
    // The combo shows only the basic form, so the lookup requires an empty second form to pick
    // that kind's own row.
    const QString text = m_docKindCombo->currentText();
    if (text.isEmpty())
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT id FROM invoice_kind WHERE basic_form = ? AND second_form = ''"));
    query.addBindValue(text);
    if (query.exec() && query.next())
        m_docKind = query.value(0).toInt();
}

// Values taken to hold before a margin kind when they are not known: VAT shown, gross base from
// its option, summary count from its option.
MInvoiceDlg::MarginOverrides MInvoiceDlg::newDocumentOverrides()
{
    return {false, MOptions::option(QStringLiteral("DEFAULT_PRICE_BASE")).toInt() != 0,
            MOptions::option(QStringLiteral("DEFAULT_SUMMARY_COUNT")).toInt()};
}

void MInvoiceDlg::updateDocKindWidgets()
{
    readShownKind();

    const bool margin = MDocKinds::isMargin(m_docKind);
    m_hideVat->setEnabled(!margin);
    m_summaryCount->setEnabled(!margin);
    m_priceNetto->setEnabled(!margin);
    // Entering a margin kind saves the three values and forces them. Leaving it restores the saved
    // ones. m_marginApplied makes repeated calls in the same state do nothing, so a second call
    // never overwrites the saved values.
    if (margin && !m_marginApplied) {
        m_beforeMargin = {m_hideVat->isChecked(), m_priceBrutto->isChecked(), m_summaryCount->currentIndex()};
        m_hideVat->setChecked(true);
        m_priceBrutto->setChecked(true);
        m_summaryCount->setCurrentIndex(0);
    } else if (!margin && m_marginApplied) {
        m_hideVat->setChecked(m_beforeMargin.hideVat);
        (m_beforeMargin.grossBase ? m_priceBrutto : m_priceNetto)->setChecked(true);
        m_summaryCount->setCurrentIndex(m_beforeMargin.summaryCount);
    }
    m_marginApplied = margin;
    m_profitProcedure->setVisible(margin);

    // The invoices page is added or removed only on a change, so calling this repeatedly never
    // adds a second copy of the tab.
    const bool joined = MDocKinds::hasJoinedDocuments(m_docKind);
    const int invoicesTab = m_tabMain->indexOf(m_invoicesPage);
    if (joined && invoicesTab < 0)
        m_tabMain->addTab(m_invoicesPage, tr("Faktury"));
    else if (!joined && invoicesTab >= 0)
        m_tabMain->removeTab(invoicesTab);
    m_contractTextLabel->setVisible(joined);
    m_contractText->setVisible(joined);
    m_contractTextHelp->setVisible(joined);
}

void MInvoiceDlg::doCurrentIndexChangedDocKind(int /*index*/)
{
    // Runs first so that m_docKind holds the kind now shown before the index and the totals are
    // worked out.
    updateDocKindWidgets();
    updateInvoiceIndex(true);
    // A reverse-charge kind drops the VAT from the total, another one brings it back.
    countSummary();
}

void MInvoiceDlg::updateBuyerTabs()
{
    // Without a buyer kind combo, a selected text or a matching row, the tabs stay as they are.
    if (!m_buyerKind || m_buyerKind->currentText().isEmpty())
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT id, name, num FROM invoice_buyer_kind WHERE name = ?"));
    query.addBindValue(m_buyerKind->currentText());
    if (!query.exec() || !query.next() || query.value(0).toInt() <= 0)
        return;

    // Example: "A + B" with num 2 names tab 0 "A" and the second buyer's tab "B". With num 1 the
    // tab at index 1 is removed; a num of zero or less only renames tab 0. A name without " + "
    // gives an empty second title.
    const QStringList parts = query.value(1).toString().split(QStringLiteral(" + "));
    const int num = query.value(2).toInt();
    m_buyerTabs->setTabText(0, parts.value(0));
    if (num == 1) {
        if (m_buyerTabs->count() > 1)
            m_buyerTabs->removeTab(1);
    } else if (num > 1) {
        if (m_buyerTabs->indexOf(m_buyer2Page) < 0)
            m_buyerTabs->addTab(m_buyer2Page, parts.value(1));
        else
            m_buyerTabs->setTabText(m_buyerTabs->indexOf(m_buyer2Page), parts.value(1));
    }
}

void MInvoiceDlg::doCurrentIndexChangedBuyerKind(int /*index*/)
{
    updateBuyerTabs();
}
