#pragma once

#include <QPrintPreviewWidget>
#include <QString>

class MAppServices;
class MDocTemplate;
class MGenerateDlg;
class QTextEdit;
class QTimer;

// The tab "Zestawienie wybranych dokumentów": the pages of a statement of the
// documents chosen in a list. The statement's figures are stored as a run of
// VAT summary rows only until its pages are laid out; printing and saving
// print those pages, each in a timed job: the progress box, the output inside
// its event loop and a time-out slot that closes the box when it is over. The
// print template carries the job's printer and its stop.
class MInvoiceSetSelectedPrintPreview : public QPrintPreviewWidget
{
    Q_OBJECT

public:
    // Takes ownership of printer, textEdit and docTemplate (the template of the shown pages).
    MInvoiceSetSelectedPrintPreview(MAppServices* appWnd, QPrinter* printer, QTextEdit* textEdit,
                                    MDocTemplate* docTemplate, QWidget* parent);
    ~MInvoiceSetSelectedPrintPreview() override;

    MDocTemplate* docTemplatePreview() const;
    MDocTemplate* docTemplatePrint() const;
    // The progress box of the print and PDF jobs; made once the statement is shown.
    void createGenerateDlg();

public slots:
    void print(QPrinter* printer);
    // Lays the statement out on the preview template; false when the template failed.
    bool startDocPreview();
    void startDocPrint();
    void startDocPrintPdf();
    void doClose();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void startDocPrint2();
    void startDocPrintPdf2(QString fileName);
    void startDocPrintMessageBox();
    void startDocPrintRun();
    void startDocPrintTimeOut();
    void startDocPrintPdfMessageBox();
    void startDocPrintPdfRun();
    void startDocPrintPdfTimeOut();

private:
    using TimeOutSlot = void (MInvoiceSetSelectedPrintPreview::*)();

    // Landscape and the program's margins on the print template's printer.
    void setUpPrintTemplate();
    // Ready for a new job on the print template: flags and page counter reset.
    void resetPrintTemplate();
    void execGenerateDlg(const QString& title, const QString& text);
    void timeOut(TimeOutSlot slot);

    MAppServices* m_appWnd = nullptr;
    QPrinter* m_printer = nullptr;
    QTextEdit* m_textEdit = nullptr;
    MGenerateDlg* m_generateDlg = nullptr;
    MDocTemplate* m_docTemplatePreview = nullptr;
    MDocTemplate* m_docTemplatePrint = nullptr;
    int m_runFinished = 0;
    QTimer* m_timer = nullptr;
    QString m_pdfFileName;
};
