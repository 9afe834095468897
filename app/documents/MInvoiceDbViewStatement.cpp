// The document list's statement of the selected documents.
#include "documents/MInvoiceDbView.h"

#include "data/db/MMemoryRelease.h"
#include "data/tax/MVatSummary.h"
#include "printing/MDocTemplate.h"
#include "printing/MGenerateDlg.h"
#include "printing/MInvoiceSetSelectedPrintPreview.h"
#include "printing/MStatementTemplate.h"
#include "views/MAppServices.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"

#include <QPrinter>
#include <QTimer>

namespace {

const char* const statementMessage = QT_TRANSLATE_NOOP(
    "MInvoiceDbView", "Generowanie zestawienia może potrwać kilka chwil.<br>Numer generowanej strony:");

} // namespace

void MInvoiceDbView::doSetSelected()
{
    if (currentId() > 0)
        startDocSetSelected();
}

void MInvoiceDbView::startDocSetSelected()
{
    if (selectedRowCount() < 1)
        return;
    takeSelectionForJob();
    // A sales statement sums what the VAT register counts; a purchase statement sums all it lists.
    MVatSummary::Sales runs;
    if (m_viewKind == 8)
        runs.runId = MVatSummary::build(m_jobIds.values(), &runs.error);
    else
        runs = MVatSummary::buildSales(m_jobIds.values());
    // A statement without its rows would show a summary of nothing as if it were the documents'.
    if (!runs.error.isEmpty()) {
        MMessageBox::critical(this, tr("Zestawienie wybranych dokumentów"),
                              tr("Nie można przygotować zestawienia: %1.").arg(runs.error));
        return;
    }

    auto* docTemplate = new MDocTemplate(QPrinter::ScreenResolution, nullptr);
    MStatementTemplate::prepare(docTemplate, runs,
                                m_viewKind == 8 ? QStringLiteral("INVOICE_BUY") : QStringLiteral("INVOICE_SELL"), false);

    m_setSelectedPreview = new MInvoiceSetSelectedPrintPreview(appWnd(), docTemplate->getPrinterClone(),
                                                               docTemplate->getTextEdit(), docTemplate, nullptr);
    m_setSelectedPreview->setZoomFactor(1.0);
    connect(m_setSelectedPreview, &QPrintPreviewWidget::paintRequested, m_setSelectedPreview,
            &MInvoiceSetSelectedPrintPreview::print);

    m_finished = false;
    QTimer::singleShot(100, this, &MInvoiceDbView::startDocSetSelectedMessageBox);
}

void MInvoiceDbView::startDocSetSelectedMessageBox()
{
    if (!m_setSelectedPreview)
        return;
    MDocTemplate* docTemplate = m_setSelectedPreview->docTemplatePreview();
    m_generateDlg->setWindowTitle(tr("Generowanie zestawienia"));
    m_generateDlg->setPageText(tr(statementMessage), docTemplate->getPageGenerated());
    m_generateDlg->setDocTemplate(docTemplate);
    QTimer::singleShot(100, this, &MInvoiceDbView::startDocSetSelectedRun);
    m_generateDlg->exec();
    m_generateDlg->setDocTemplate(nullptr);
    m_finished = true;
    if (m_setSelectedPreview)
        m_setSelectedPreview->docTemplatePreview()->setDocGenerated(true);
}

void MInvoiceDbView::startDocSetSelectedRun()
{
    if (!m_setSelectedPreview)
        return;
    MGenerateDlg::armTimer(m_jobTimer, this, &MInvoiceDbView::startDocSetSelectedTimeOut, 500);
    // A statement whose template failed is treated as stopped: it gets no tab.
    if (!m_setSelectedPreview->startDocPreview())
        m_setSelectedPreview->docTemplatePreview()->setDocAborted(true);
    m_setSelectedPreview->updatePreview();
    m_finished = true;
    MMemoryRelease::afterLargeWork();
}

void MInvoiceDbView::startDocSetSelectedTimeOut()
{
    MDocTemplate* docTemplate = m_setSelectedPreview ? m_setSelectedPreview->docTemplatePreview() : nullptr;
    const bool running = docTemplate && !m_finished && !docTemplate->isDocGenerated();
    m_generateDlg->tick(m_jobTimer, this, &MInvoiceDbView::startDocSetSelectedTimeOut, running,
                        running ? docTemplate->getPageGenerated() : 0);
    if (running)
        return;
    MInvoiceSetSelectedPrintPreview* preview = m_setSelectedPreview;
    m_setSelectedPreview = nullptr;
    if (!preview)
        return;
    if (docTemplate->isDocAborted()) {
        preview->deleteLater();
        return;
    }
    preview->createGenerateDlg();
    MTabWidget* tabs = appWnd()->tabMain();
    tabs->setCurrentIndex(tabs->addTab(preview, tr("Zestawienie wybranych dokumentów")));
}
