/*
 * Shows the pages of a statement of chosen documents in a print preview and prints them or saves
 * them as PDF. startDocPreview lays the statement out once on the preview template, and the VAT
 * summary rows are dropped right after. A print or PDF job sets up the print template's printer
 * and asks for a printer or a file. It then resets that template's flags and page counter and
 * queues three things: a repeating timer, the modal progress box, and the output of the preview
 * template's pages. The output's later start means it runs inside the box's event loop.
 */
#include "printing/MInvoiceSetSelectedPrintPreview.h"

#include "data/db/MMemoryRelease.h"
#include "data/program/MOptions.h"
#include "data/tax/MVatSummary.h"
#include "printing/MDocTemplate.h"
#include "printing/MGenerateDlg.h"
#include "printing/MPrinterMargins.h"
#include "printing/MTemplateEngine.h"
#include "printing/MTemplateRun.h"
#include "views/MAppServices.h"
#include "views/MFileDialog.h"
#include "views/MPrintDialog.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextEdit>
#include <QTimer>

namespace {

// The script that startDocPreview runs to lay the statement out.
const char* const templateResource = ":/template/invoice_set_selected.js";

// Marked for translation under the class's context and translated where the box is opened; the box
// shows the page number after the text.
const char* const printText = QT_TRANSLATE_NOOP(
    "MInvoiceSetSelectedPrintPreview", "Generowanie wydruku może potrwać kilka chwil.<br>Numer generowanej strony:");
const char* const pdfText = QT_TRANSLATE_NOOP(
    "MInvoiceSetSelectedPrintPreview", "Generowanie PDF może potrwać kilka chwil.<br>Numer generowanej strony:");

} // namespace

// The print template belongs to this widget and is made at screen resolution. Its printer, stop
// flag and page counter serve the print and PDF jobs, while the pages printed come from the
// preview template.
MInvoiceSetSelectedPrintPreview::MInvoiceSetSelectedPrintPreview(MAppServices* appWnd, QPrinter* printer,
                                                                 QTextEdit* textEdit, MDocTemplate* docTemplate,
                                                                 QWidget* parent)
    : QPrintPreviewWidget(printer, parent)
    , m_appWnd(appWnd)
    , m_printer(printer)
    , m_textEdit(textEdit)
    , m_docTemplatePreview(docTemplate)
    , m_docTemplatePrint(new MDocTemplate(QPrinter::ScreenResolution, nullptr))
    , m_timer(new QTimer(this))
{
    setAccessibleName(QStringLiteral("MInvoiceSetSelectedPrintPreview"));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Closing the tab deletes the widget, so the destructor's drops and deletions run on every
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
}

MInvoiceSetSelectedPrintPreview::~MInvoiceSetSelectedPrintPreview()
{
    // The printer is deleted at once; the text edit and both templates go through deleteLater, so
    // they are deleted only once control is back in the event loop.
    delete m_printer;
    if (m_textEdit)
        m_textEdit->deleteLater();
    if (m_docTemplatePreview) {
        // The statement's figures are read by nothing else.
        MVatSummary::drop(m_docTemplatePreview->getIdRecord());
        // Reached also when startDocPreview never ran, so the rows are dropped either way.
        MVatSummary::drop(m_docTemplatePreview->getIdSummaryRecord());
        m_docTemplatePreview->deleteLater();
    }
    // Made in the constructor, so it is never null here.
    m_docTemplatePrint->deleteLater();
    // The preview's pages go back once they are gone.
    QTimer::singleShot(0, [] { MMemoryRelease::afterLargeWork(); });
}

MDocTemplate* MInvoiceSetSelectedPrintPreview::docTemplatePreview() const
{
    return m_docTemplatePreview;
}

MDocTemplate* MInvoiceSetSelectedPrintPreview::docTemplatePrint() const
{
    return m_docTemplatePrint;
}

void MInvoiceSetSelectedPrintPreview::createGenerateDlg()
{
    if (!m_generateDlg)
        m_generateDlg = new MGenerateDlg(this);
}

// Left empty, so a right click on the preview opens no menu.
void MInvoiceSetSelectedPrintPreview::contextMenuEvent(QContextMenuEvent*)
{
}

void MInvoiceSetSelectedPrintPreview::print(QPrinter* printer)
{
    // Paints the preview template's pages onto the printer the preview passes in.
    MTemplateRun::printDocument(m_docTemplatePreview, printer, true);
}

bool MInvoiceSetSelectedPrintPreview::startDocPreview()
{
    // The layout's result is returned only after the summary rows are dropped, so they go even
    // when the template failed.
    const bool laidOut =
        MTemplateRun::run(MTemplateEngine::engine(), m_docTemplatePreview, QLatin1String(templateResource), this);
    // The statement's figures are in its pages now, which every later job prints.
    MVatSummary::drop(m_docTemplatePreview->getIdRecord());
    MVatSummary::drop(m_docTemplatePreview->getIdSummaryRecord());
    return laidOut;
}

void MInvoiceSetSelectedPrintPreview::doClose()
{
    m_appWnd->doCloseActiveTab();
}

void MInvoiceSetSelectedPrintPreview::setUpPrintTemplate()
{
    // Set before the printer dialog or file dialog opens, so the dialog shows landscape and the
    // program's margins.
    MDocTemplate* job = m_docTemplatePrint;
    job->setPageOrientation(QPrinter::Landscape);
    MPrinterMargins::applyTo(job);
}

void MInvoiceSetSelectedPrintPreview::resetPrintTemplate()
{
    MDocTemplate* job = m_docTemplatePrint;
    job->setDocOpenName(m_docTemplatePreview->getDocOpenName());
    job->setDocAborted(false);
    job->setDocGenerated(false);
    // The box shows this counter as the page being generated, so it starts at 1. A zero
    // m_runFinished keeps the time-out slot waiting.
    job->setPageGenerated(1);
    m_runFinished = 0;
}

void MInvoiceSetSelectedPrintPreview::startDocPrint()
{
    QPrinter* printer = m_docTemplatePrint->getPrinter();
    // Native output and no file name, so a PDF file from an earlier job is not written again
    // unless the dialog picks one.
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setOutputFileName(QString());
    setUpPrintTemplate();
    // A cancelled dialog returns before anything is armed.
    if (!MPrintDialog::exec(this, printer, tr("Ustawienia drukarki")))
        return;
    resetPrintTemplate();
    // The ticks start after 500 ms. The box opens at 100 ms and the output starts at 300 ms, so
    // the box's modal loop is already running when the output begins.
    MGenerateDlg::armTimer(m_timer, this, &MInvoiceSetSelectedPrintPreview::startDocPrintTimeOut, 500);
    QTimer::singleShot(100, this, &MInvoiceSetSelectedPrintPreview::startDocPrintMessageBox);
    QTimer::singleShot(300, this, &MInvoiceSetSelectedPrintPreview::startDocPrintRun);
}

void MInvoiceSetSelectedPrintPreview::startDocPrintPdf()
{
    m_docTemplatePrint->getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    setUpPrintTemplate();
    // The folder remembered from the last export; when it is empty or no longer exists, the dialog
    // opens in "pdf".
    QString folder = MOptions::option(QStringLiteral("PRINT_PDF_PATH"));
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        folder = QStringLiteral("pdf");
    m_pdfFileName = MFileDialog::getSaveFileName(this, tr("Eksport PDF"), folder, QStringLiteral("*.pdf"));
    if (m_pdfFileName.isEmpty())
        return;
    // The chosen file's folder becomes the starting folder of the next export.
    MOptions::setOption(QStringLiteral("PRINT_PDF_PATH"), QFileInfo(m_pdfFileName).path());
    resetPrintTemplate();
    MGenerateDlg::armTimer(m_timer, this, &MInvoiceSetSelectedPrintPreview::startDocPrintPdfTimeOut, 500);
    QTimer::singleShot(100, this, &MInvoiceSetSelectedPrintPreview::startDocPrintPdfMessageBox);
    QTimer::singleShot(300, this, &MInvoiceSetSelectedPrintPreview::startDocPrintPdfRun);
}

// The printer keeps what was chosen in the printer dialog, a file included.
void MInvoiceSetSelectedPrintPreview::startDocPrint2()
{
    QPrinter* printer = m_docTemplatePrint->getPrinter();
    // The stop flag is cleared in resetPrintTemplate, so it is set here only when the job was
    // stopped before its output started.
    if (!m_docTemplatePrint->isDocAborted()) {
        MPrintDialog::preparePrinter(printer);
        MTemplateRun::output(m_docTemplatePreview, printer, this);
    }
}

void MInvoiceSetSelectedPrintPreview::startDocPrintPdf2(QString fileName)
{
    QPrinter* printer = m_docTemplatePrint->getPrinter();
    printer->setOutputFormat(QPrinter::PdfFormat);
    // A name without a suffix gets one, so "report" becomes "report.pdf"; "report.txt" is kept as
    // typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    printer->setOutputFileName(fileName);
    if (!m_docTemplatePrint->isDocAborted())
        MTemplateRun::output(m_docTemplatePreview, printer, this);
}

void MInvoiceSetSelectedPrintPreview::execGenerateDlg(const QString& title, const QString& text)
{
    createGenerateDlg();
    m_generateDlg->setWindowTitle(title);
    // The box opens on the current page counter, which is 1 after a reset.
    m_generateDlg->setPageText(text, m_docTemplatePrint->getPageGenerated());
    m_generateDlg->setDocTemplate(m_docTemplatePrint);
    // exec blocks until the box closes; the output and the ticks run inside it. Afterwards both
    // flags mark the job as over, so any later tick finds nothing to wait for.
    m_generateDlg->exec();
    m_runFinished = 1;
    m_docTemplatePrint->setDocGenerated(true);
}

void MInvoiceSetSelectedPrintPreview::timeOut(TimeOutSlot slot)
{
    // The tick keeps waiting while the run has not finished and the template is not marked
    // generated, and it shows the current page number.
    m_generateDlg->tick(m_timer, this, slot, m_runFinished == 0 && !m_docTemplatePrint->isDocGenerated(),
                        m_docTemplatePrint->getPageGenerated());
}

void MInvoiceSetSelectedPrintPreview::startDocPrintMessageBox()
{
    execGenerateDlg(tr("Generowanie wydruku"), tr(printText));
}

void MInvoiceSetSelectedPrintPreview::startDocPrintRun()
{
    startDocPrint2();
    // Set once the output returns; the next tick then closes the box.
    m_runFinished = 1;
}

void MInvoiceSetSelectedPrintPreview::startDocPrintTimeOut()
{
    // It passes itself, so the tick can arm the same slot again.
    timeOut(&MInvoiceSetSelectedPrintPreview::startDocPrintTimeOut);
}

void MInvoiceSetSelectedPrintPreview::startDocPrintPdfMessageBox()
{
    execGenerateDlg(tr("Generowanie PDF"), tr(pdfText));
}

void MInvoiceSetSelectedPrintPreview::startDocPrintPdfRun()
{
    startDocPrintPdf2(m_pdfFileName);
    m_runFinished = 1;
}

void MInvoiceSetSelectedPrintPreview::startDocPrintPdfTimeOut()
{
    timeOut(&MInvoiceSetSelectedPrintPreview::startDocPrintPdfTimeOut);
}
