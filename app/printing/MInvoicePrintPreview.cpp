/*
 * The preview tab of one document, which prints or exports it through template runs. Each job
 * makes one MDocTemplate per marking that MDocViewRuns gives. It lays them all out first, then
 * outputs them, then releases them. The print dialog works on a throwaway setup run, and the
 * choice made is copied onto each real run's printer. doSendMailPdf takes the PDF path with
 * m_sendMailMode set: one PDF goes to a temporary path, and the mail dialog opens when it was
 * written.
 */
#include "MInvoicePrintPreview.h"

#include "data/paper/MBatchPdfNames.h"
#include "data/paper/MDocViewRuns.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramPaths.h"
#include "export/MMailSendDlg.h"
#include "printing/MDocTemplate.h"
#include "printing/MPrinterMargins.h"
#include "printing/MTemplateEngine.h"
#include "printing/MTemplateRun.h"
#include "views/MAppServices.h"
#include "views/MFileDialog.h"
#include "views/MPrintDialog.h"
#include "views/MPrinterChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QTextEdit>

MInvoicePrintPreview::MInvoicePrintPreview(MAppServices* appWnd, QPrinter* printer, QTextEdit* textEdit,
                                           QWidget* parent)
    : QPrintPreviewWidget(printer, parent)
    , m_appWnd(appWnd)
    , m_printer(printer)
    , m_textEdit(textEdit)
    , m_template(QStringLiteral(":/template/invoice.js"))
{
    setAccessibleName(QStringLiteral("MInvoicePrintPreview"));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAttribute(Qt::WA_DeleteOnClose);
}

MInvoicePrintPreview::~MInvoicePrintPreview()
{
    // The printer is deleted here. The text edit is freed through the event loop.
    delete m_printer;
    m_textEdit->deleteLater();
}

void MInvoicePrintPreview::setDocView(int iDocView)
{
    m_docView = iDocView;
}

void MInvoicePrintPreview::setIdRecord(int id)
{
    m_idRecord = id;
}

void MInvoicePrintPreview::setTemplate(const QString& resource)
{
    m_template = resource;
}

void MInvoicePrintPreview::print(QPrinter* printer)
{
    // Prints m_textEdit's contents, not a template run.
    m_appWnd->print(m_textEdit, printer, true);
}

void MInvoicePrintPreview::contextMenuEvent(QContextMenuEvent*)
{
}

void MInvoicePrintPreview::doClose()
{
    m_appWnd->doCloseActiveTab();
}

void MInvoicePrintPreview::doPrint()
{
    // -1 selects the view set with setDocView().
    startDocPrint(-1);
}

void MInvoicePrintPreview::doPrintPdf()
{
    startDocPrintPdf(-1);
}

void MInvoicePrintPreview::doSendMailPdf()
{
    m_sendMailMode = true;
    // A path left from an earlier send is cleared, and startDocPrintPdf() builds it anew.
    m_attachmentPath.clear();
    startDocPrintPdf(-1);
}

MDocTemplate* MInvoicePrintPreview::createRun(bool pdf, int docView)
{
    auto* docTemplate = new MDocTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate->setTextEdit(nullptr, true);
    // Never shown: its pages are printed as the template measured them.
    docTemplate->setImportDeferred(true);
    docTemplate->getPrinter()->setOutputFormat(pdf ? QPrinter::PdfFormat : QPrinter::NativeFormat);
    // Only the option value 1 turns the page landscape. Any other value leaves the printer's
    // orientation as it is.
    if (MOptions::option(QStringLiteral("PRINT_ORIENTATION_DOCUMENT")).toInt() == 1)
        docTemplate->setPageOrientation(QPrinter::Landscape);
    MPrinterMargins::applyTo(docTemplate);
    docTemplate->isPaging(true);
    docTemplate->isPdf(pdf);
    docTemplate->setDocView(docView);
    docTemplate->setIdRecord(m_idRecord);
    return docTemplate;
}

// Every run is laid out before anything is printed, so that a template error
// in the second run of a pair leaves no half document behind.
bool MInvoicePrintPreview::layOut(const QList<MDocTemplate*>& runs)
{
    for (MDocTemplate* run : runs) {
        // Stops at the first run whose template fails or is aborted, so later runs are not laid
        // out.
        if (!MTemplateRun::run(MTemplateEngine::engine(), run, m_template, this) || run->isDocAborted())
            return false;
    }
    return true;
}

bool MInvoicePrintPreview::printRuns(const QList<MDocTemplate*>& runs)
{
    for (MDocTemplate* run : runs) {
        // Stops at the first run that fails to output. Runs already output stay printed.
        if (!MTemplateRun::output(run, run->getPrinter(), this))
            return false;
    }
    return true;
}

void MInvoicePrintPreview::release(const QList<MDocTemplate*>& runs)
{
    // deleteLater() frees each run once control returns to the event loop.
    for (MDocTemplate* run : runs)
        run->deleteLater();
}

void MInvoicePrintPreview::startDocPrint(int iDocView)
{
    const int docView = iDocView < 0 ? m_docView : iDocView;
    // The setup run only gives the dialog a printer configured like the real runs. It is released
    // once the choice has been copied.
    MDocTemplate* setup = createRun(false, docView);
    const bool accepted = MPrintDialog::exec(this, setup->getPrinter(), tr("Ustawienia drukarki"));
    const MPrinterChoice choice(*setup->getPrinter());
    setup->deleteLater();
    // A cancelled dialog prints nothing.
    if (!accepted)
        return;
    // A file takes one document a marking, as the PDF output names them.
    const QList<int> runDocViews = MDocViewRuns::runs(docView, choice.printsToFile());
    const QString documentNumber = MBatchPdfNames::documentNumber(m_idRecord);
    QList<MDocTemplate*> runs;
    for (int runDocView : runDocViews) {
        runs.append(createRun(false, runDocView));
        // Each printer gets the choice, with a file name that pdfFileName() builds from the chosen
        // output name, whether there is more than one run, the record, its number and the marking.
        choice.applyTo(runs.last()->getPrinter(),
                       MDocViewRuns::pdfFileName(choice.outputFileName(), runDocViews.size() > 1, m_idRecord,
                                                 documentNumber, runDocView));
        MPrintDialog::preparePrinter(runs.last()->getPrinter());
    }
    // Nothing is printed unless every run laid out.
    if (layOut(runs))
        printRuns(runs);
    release(runs);
}

void MInvoicePrintPreview::startDocPrintPdf(int iDocView)
{
    const int docView = iDocView < 0 ? m_docView : iDocView;
    const QString documentNumber = MBatchPdfNames::documentNumber(m_idRecord);
    QString chosen;
    // Mail mode keeps a single run of the current view.
    QList<int> runDocViews{docView};
    if (m_sendMailMode) {
        m_attachmentPath = MBatchPdfNames::emailPath(MProgramPaths::pathTemp, documentNumber);
        m_attachmentName = MBatchPdfNames::emailName(documentNumber);
        QDir().mkpath(QFileInfo(m_attachmentPath).absolutePath());
    } else {
        QString folder = MOptions::option(QStringLiteral("PRINT_PDF_PATH"));
        // Falls back to a "pdf" folder in the current directory if it exists, otherwise to an
        // empty start folder.
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir(QStringLiteral("pdf")).exists() ? QStringLiteral("pdf") : QString();
        chosen = MFileDialog::getSaveFileName(this, tr("Eksport PDF"), folder, QStringLiteral("*.pdf"));
        if (chosen.isEmpty())
            return;
        // The chosen file's folder becomes the next default.
        MOptions::setOption(QStringLiteral("PRINT_PDF_PATH"), QFileInfo(chosen).absolutePath());
        // The view is expanded into its runs as it is when printing to a file.
        runDocViews = MDocViewRuns::runs(docView, true);
    }

    QList<MDocTemplate*> runs;
    for (int runDocView : runDocViews) {
        runs.append(createRun(true, runDocView));
        runs.last()->getPrinter()->setOutputFileName(
            m_sendMailMode ? m_attachmentPath
                           : MDocViewRuns::pdfFileName(chosen, runDocViews.size() > 1, m_idRecord, documentNumber,
                                                       runDocView));
    }
    // printRuns() is skipped when layout fails, so written is false and no mail dialog opens.
    const bool written = layOut(runs) && printRuns(runs);
    release(runs);

    if (m_sendMailMode) {
        if (written && !m_attachmentPath.isEmpty()) {
            auto* dlg = new MMailSendDlg(this);
            dlg->setDocumentPdf(m_idRecord, m_attachmentPath, m_attachmentName);
            dlg->setAttribute(Qt::WA_DeleteOnClose);
            dlg->setModal(true);
            dlg->exec();
        }
        // The mode is reset whatever the outcome, so the next PDF export asks for a file again.
        m_sendMailMode = false;
        m_attachmentPath.clear();
    }
}
