#pragma once

#include <QString>
#include <QWidget>

class MAppServices;
class MDocTemplate;
class MFilterRegisterView;
class MGenerateDlg;
class MInvoiceRegisterPrintPreview;
class MSidePaneArea;
class QTimer;

// The tab of the VAT register of sales: the filter on the left, the register's
// pages on the right. Showing, printing and saving each compute a new run of
// register data and lay it out in a timed job: a slot that opens the modal
// progress box, a slot that runs the template inside the box's event loop and
// a time-out slot that shows the page being laid out and closes the box when
// the run is over. A run's rows last only as long as its job's template.
class MInvoiceRegisterView : public QWidget
{
    Q_OBJECT

public:
    MInvoiceRegisterView(MAppServices* appWnd, QWidget* parent);
    ~MInvoiceRegisterView() override;

public slots:
    void initWidget();
    // Draws the last register again; the main window calls it by name when
    // the tab becomes current.
    void updatePreview();
    void doShowFilter(bool show);
    void reloadView();
    void startDocPrint();
    void startDocPrintPdf();

private slots:
    void startDocPreviewMessageBox();
    void startDocPreviewRun();
    void startDocPreviewTimeOut();
    void startDocPrintMessageBox();
    void startDocPrintRun();
    void startDocPrintTimeOut();
    void startDocPrintPdfMessageBox();
    void startDocPrintPdfRun();
    void startDocPrintPdfTimeOut();

private:
    using TimeOutSlot = void (MInvoiceRegisterView::*)();

    // True when a seller is ticked in the filter; otherwise the user is told that none
    // is, since a register of no seller's documents would pass for an empty month.
    bool hasCheckedSeller();
    // Computes a new run and hands it and the filter values to the preview template.
    void loadRunIntoPreviewTemplate();
    // The job's progress box, modal, until the run is over or stopped.
    void execGenerateDlg(const QString& title, const QString& text, MDocTemplate* job);
    // One tick of a job: shows a higher page number and waits again, or closes the box.
    void timeOut(TimeOutSlot slot, MDocTemplate* job);
    void prepareForPrint();
    // Deletes the rows of the run the last job read: its pages are shown and
    // printed without them, and a later job computes a run of its own.
    void dropRun();

    MFilterRegisterView* m_filter = nullptr;
    // The filter as the tab shows it, scrolling on a low screen.
    MSidePaneArea* m_filterArea = nullptr;
    MDocTemplate* m_docTemplate = nullptr;
    MGenerateDlg* m_generateDlg = nullptr;
    QString m_pdfFileName;
    int m_runFinished = 0;
    QTimer* m_timer = nullptr;
    MInvoiceRegisterPrintPreview* m_preview = nullptr;
    MAppServices* m_appWnd = nullptr;
};
