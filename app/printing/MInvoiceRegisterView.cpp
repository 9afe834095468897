/*
 * The tab of the VAT register: a side filter pane beside the print preview. Each job (preview,
 * print or PDF) needs a ticked seller. It builds a new register run through the filter and loads
 * the run id and filter values into the preview template. It then runs on timers: a modal progress
 * dialog, the layout started from within that dialog's event loop, and a repeating page-number
 * tick. After each job the run's data is dropped and memory released. m_runFinished, set to 1 when
 * the run or the dialog ends, ends the ticking.
 */
#include "printing/MInvoiceRegisterView.h"

#include "data/db/MMemoryRelease.h"
#include "data/program/MOptions.h"
#include "data/tax/MVatSummary.h"
#include "printing/MDocTemplate.h"
#include "printing/MFilterRegisterView.h"
#include "printing/MGenerateDlg.h"
#include "printing/MInvoiceRegisterPrintPreview.h"
#include "printing/MPrinterMargins.h"
#include "printing/MStatementTemplate.h"
#include "views/MAppServices.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MPrintDialog.h"
#include "views/MSidePaneArea.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QPrinter>
#include <QTimer>

namespace {

const char* const previewText = QT_TRANSLATE_NOOP(
    "MInvoiceRegisterView", "Generowanie podglądu może potrwać kilka chwil.<br>Numer generowanej strony:");
const char* const printText = QT_TRANSLATE_NOOP(
    "MInvoiceRegisterView", "Generowanie wydruku może potrwać kilka chwil.<br>Numer generowanej strony:");
const char* const pdfText = QT_TRANSLATE_NOOP(
    "MInvoiceRegisterView", "Generowanie PDF może potrwać kilka chwil.<br>Numer generowanej strony:");

} // namespace

MInvoiceRegisterView::MInvoiceRegisterView(MAppServices* appWnd, QWidget* parent)
    : QWidget(parent)
    , m_docTemplate(new MDocTemplate(QPrinter::ScreenResolution, nullptr))
    , m_timer(new QTimer(this))
    , m_appWnd(appWnd)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

MInvoiceRegisterView::~MInvoiceRegisterView()
{
    // The last run's data goes with the tab.
    MVatSummary::drop(m_docTemplate->getIdRecord());
    m_docTemplate->deleteLater();
    // The preview's pages, a month's register taking tens of MB, go back once they are gone.
    QTimer::singleShot(0, [] { MMemoryRelease::afterLargeWork(); });
}

void MInvoiceRegisterView::initWidget()
{
    setAccessibleName(QStringLiteral("MInvoiceRegisterView"));
    m_generateDlg = new MGenerateDlg(this);

    MStatementTemplate::preparePages(m_docTemplate, true);

    // The preview takes ownership of a copy of the template's printer and paints from
    // m_docTemplate.
    m_preview = new MInvoiceRegisterPrintPreview(m_appWnd, m_docTemplate->getPrinterClone(), m_docTemplate, this);
    m_preview->setZoomFactor(1.0);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, m_preview, &MInvoiceRegisterPrintPreview::print);

    m_filter = new MFilterRegisterView(this);
    m_filter->initWidget();
    m_filterArea = new MSidePaneArea(m_filter, this);
    // The pane is shown only when the stored option is exactly "1".
    m_filterArea->setVisible(MOptions::option(QStringLiteral("FILTER_SHOW_INVOICE_REGISTER_VIEW")) == QLatin1String("1"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_filterArea, 0, 0);
    layout->setColumnMinimumWidth(1, 3);
    layout->addWidget(m_preview, 0, 2);
}

void MInvoiceRegisterView::doShowFilter(bool show)
{
    m_filterArea->setVisible(show);
    MOptions::setOption(QStringLiteral("FILTER_SHOW_INVOICE_REGISTER_VIEW"), show ? QStringLiteral("1") : QStringLiteral("0"));
}

void MInvoiceRegisterView::updatePreview()
{
    m_preview->updatePreview();
}

bool MInvoiceRegisterView::hasCheckedSeller()
{
    // With no ticked seller the job warns and does nothing.
    if (!m_filter->checkedSellerIds().isEmpty())
        return true;
    MMessageBox::warning(this, tr("Rejestr VAT"), tr("Nie wybrano sprzedawcy"));
    return false;
}

void MInvoiceRegisterView::loadRunIntoPreviewTemplate()
{
    // Every job reads the run of the preview template, which the new run replaces.
    const int previousRun = m_docTemplate->getIdRecord();
    m_docTemplate->setIdRecord(m_filter->buildRegisterData());
    // Example: run 7 replaced by run 8 drops run 7's data. If the filter returns the same id,
    // nothing is dropped.
    if (previousRun != m_docTemplate->getIdRecord())
        MVatSummary::drop(previousRun);
    // The period's documents were read to build the run: their pages are not kept
    // beside the pages of the register laid out from it.
    MMemoryRelease::afterLargeWork();
    m_docTemplate->setIdSellerBase(m_filter->idSellerBase());
    m_docTemplate->setDateFrom(m_filter->dateFrom());
    m_docTemplate->setDateTo(m_filter->dateTo());
    m_docTemplate->setDatePrint(m_filter->datePrint());
}

void MInvoiceRegisterView::reloadView()
{
    if (!hasCheckedSeller())
        return;
    disconnect(m_preview, &QPrintPreviewWidget::paintRequested, m_preview, &MInvoiceRegisterPrintPreview::print);
    loadRunIntoPreviewTemplate();
    m_docTemplate->setDocAborted(false);
    m_docTemplate->setDocGenerated(false);
    // The counter starts at 1, the first number the progress dialog shows.
    m_docTemplate->setPageGenerated(1);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, m_preview, &MInvoiceRegisterPrintPreview::print);
    m_runFinished = 0;
    // By their delays, the dialog opens at 100 ms and the layout starts at 300 ms, inside the
    // modal dialog's event loop. Ticks start at 500 ms.
    MGenerateDlg::armTimer(m_timer, this, &MInvoiceRegisterView::startDocPreviewTimeOut, 500);
    QTimer::singleShot(100, this, &MInvoiceRegisterView::startDocPreviewMessageBox);
    QTimer::singleShot(300, this, &MInvoiceRegisterView::startDocPreviewRun);
}

void MInvoiceRegisterView::dropRun()
{
    MVatSummary::drop(m_docTemplate->getIdRecord());
    // Id 0 so the template no longer names the dropped run.
    m_docTemplate->setIdRecord(0);
}

void MInvoiceRegisterView::prepareForPrint()
{
    loadRunIntoPreviewTemplate();
    // The flags go on the print template; preparePrintTemplate() later copies the run id from the
    // preview template.
    MDocTemplate* job = m_preview->docTemplatePrint();
    job->setDocAborted(false);
    job->setDocGenerated(false);
    job->setPageGenerated(1);
    m_runFinished = 0;
}

void MInvoiceRegisterView::startDocPrint()
{
    if (!hasCheckedSeller())
        return;
    MDocTemplate* job = m_preview->docTemplatePrint();
    job->getPrinter()->setOutputFormat(QPrinter::NativeFormat);
    // Clears a file name left by an earlier PDF job before the dialog opens.
    job->getPrinter()->setOutputFileName(QString());
    job->setPageOrientation(QPrinter::Landscape);
    MPrinterMargins::applyTo(job);
    // A cancelled dialog builds no run.
    if (!MPrintDialog::exec(this, job->getPrinter(), tr("Ustawienia drukarki")))
        return;
    prepareForPrint();
    QTimer::singleShot(100, this, &MInvoiceRegisterView::startDocPrintMessageBox);
}

void MInvoiceRegisterView::startDocPrintPdf()
{
    if (!hasCheckedSeller())
        return;
    MDocTemplate* job = m_preview->docTemplatePrint();
    job->getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    job->setPageOrientation(QPrinter::Landscape);
    MPrinterMargins::applyTo(job);
    QString folder = MOptions::option(QStringLiteral("PRINT_PDF_PATH"));
    // Falls back to a relative "pdf" folder, whether or not it exists.
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        folder = QStringLiteral("pdf");
    m_pdfFileName = MFileDialog::getSaveFileName(this, tr("Eksport PDF"), folder, QStringLiteral("*.pdf"));
    if (m_pdfFileName.isEmpty())
        return;
    MOptions::setOption(QStringLiteral("PRINT_PDF_PATH"), QFileInfo(m_pdfFileName).path());
    prepareForPrint();
    MGenerateDlg::armTimer(m_timer, this, &MInvoiceRegisterView::startDocPrintPdfTimeOut, 500);
    QTimer::singleShot(100, this, &MInvoiceRegisterView::startDocPrintPdfMessageBox);
    QTimer::singleShot(300, this, &MInvoiceRegisterView::startDocPrintPdfRun);
}

void MInvoiceRegisterView::execGenerateDlg(const QString& title, const QString& text, MDocTemplate* job)
{
    m_generateDlg->setWindowTitle(title);
    m_generateDlg->setPageText(text, job->getPageGenerated());
    m_generateDlg->setDocTemplate(job);
    m_generateDlg->exec();
    // exec() runs its own event loop, in which the scheduled layout runs. Once the dialog closes,
    // the job counts as finished so the ticking stops.
    m_runFinished = 1;
    job->setDocGenerated(true);
}

void MInvoiceRegisterView::timeOut(TimeOutSlot slot, MDocTemplate* job)
{
    // The flag passed stays true only while neither the run nor the dialog has ended and the
    // template is not marked generated.
    m_generateDlg->tick(m_timer, this, slot, m_runFinished == 0 && !job->isDocGenerated(), job->getPageGenerated());
}

void MInvoiceRegisterView::startDocPreviewMessageBox()
{
    execGenerateDlg(tr("Generowanie podglądu"), tr(previewText), m_docTemplate);
}

void MInvoiceRegisterView::startDocPreviewRun()
{
    m_preview->startDocPreview();
    // The run's data is no longer needed once the layout is done.
    dropRun();
    m_preview->updatePreview();
    m_runFinished = 1;
    MMemoryRelease::afterLargeWork();
}

void MInvoiceRegisterView::startDocPreviewTimeOut()
{
    timeOut(&MInvoiceRegisterView::startDocPreviewTimeOut, m_docTemplate);
}

void MInvoiceRegisterView::startDocPrintMessageBox()
{
    // Scheduled before exec(), because exec() blocks and the timer must fire inside the dialog's
    // event loop.
    QTimer::singleShot(100, this, &MInvoiceRegisterView::startDocPrintRun);
    execGenerateDlg(tr("Generowanie wydruku"), tr(printText), m_preview->docTemplatePrint());
}

void MInvoiceRegisterView::startDocPrintRun()
{
    // For print, the ticking is armed only here, when the layout starts.
    MGenerateDlg::armTimer(m_timer, this, &MInvoiceRegisterView::startDocPrintTimeOut, 500);
    m_preview->startDocPrint();
    dropRun();
    m_runFinished = 1;
    MMemoryRelease::afterLargeWork();
}

void MInvoiceRegisterView::startDocPrintTimeOut()
{
    timeOut(&MInvoiceRegisterView::startDocPrintTimeOut, m_preview->docTemplatePrint());
}

void MInvoiceRegisterView::startDocPrintPdfMessageBox()
{
    execGenerateDlg(tr("Generowanie PDF"), tr(pdfText), m_preview->docTemplatePrint());
}

void MInvoiceRegisterView::startDocPrintPdfRun()
{
    // m_pdfFileName holds the name chosen in startDocPrintPdf().
    m_preview->startDocPrintPdf(m_pdfFileName);
    dropRun();
    m_runFinished = 1;
    MMemoryRelease::afterLargeWork();
}

void MInvoiceRegisterView::startDocPrintPdfTimeOut()
{
    timeOut(&MInvoiceRegisterView::startDocPrintPdfTimeOut, m_preview->docTemplatePrint());
}
