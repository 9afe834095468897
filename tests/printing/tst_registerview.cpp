/*
 * Drives the invoice register tab through its preview, PDF and print-to-file jobs inside the real
 * event loop, on a fresh MFreshHome whose database init() fills with sixty invoices. Each test
 * arms watchBox(), which polls the tab's MGenerateDlg every 20 ms to record page numbers and can
 * press its button, then starts a job and calls waitForJob(), which spins the event loop until the
 * box has been seen open and then closed. Results are read from the written PDF, the tab's
 * MInvoiceRegisterPrintPreview templates, the message boxes MMessageBox collected, scratch table
 * counts and the job timer's connections. m_jobView must name the tab running the job before
 * watchBox() is called.
 */
#include "MFreshHome.h"
#include "MTestActiveWindow.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestPdf.h"
#include "core/MAppWnd.h"
#include "printing/MDocTemplate.h"
#include "printing/MFilterRegisterView.h"
#include "printing/MGenerateDlg.h"
#include "printing/MHtmlPageList.h"
#include "printing/MInvoiceRegisterPrintPreview.h"
#include "printing/MInvoiceRegisterView.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MPrintDialog.h"
#include "views/MTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>

// The register tab's timed jobs in the real event loop, on the program's own
// database in a fresh home: the progress box, its page number, stopping, and
// the timer left without connections after each job.
class TestRegisterView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pdfJobWritesTheRegister_data();
    void pdfJobWritesTheRegister();
    void stopAfterTheFirstPageLeavesNoFile();
    void previewJobClosesAtTheFirstTick();
    void previewShowsEveryPage();
    void unwritablePdfIsReported();
    void printToFileKeepsTheDialogsChoice();
    void fullDiskIsReportedAndLeavesNoPart_data();
    void fullDiskIsReportedAndLeavesNoPart();
    void cancelledFileDialogComputesNothing();
    void everyJobLeavesNoRunBehind_data();
    void everyJobLeavesNoRunBehind();
    void printJobsKeepNoPages_data();
    void printJobsKeepNoPages();
    void windowCommandsReachTheRegisterTab();

private:
    // Watches the progress box while a job runs: its page numbers, and
    // "Zatrzymaj" pressed once the box shows page `stopAtPage` (0: never).
    void watchBox(int stopAtPage);
    // Waits until the job's box has been shown and closed again.
    bool waitForJob(int timeoutMs);
    // Runs the PDF job ("pdf") or the job printing to a file ("print") into fileName
    // and waits for it as waitForJob() does.
    bool runPrintJob(const QString& job, const QString& fileName);
    static bool timerHasConnections(QTimer* timer);
    QAction* action(const QString& text) const;

    std::unique_ptr<MFreshHome> m_home;
    std::unique_ptr<MAppWnd> m_wnd;
    MInvoiceRegisterView* m_view = nullptr;
    // The tab whose job is watched: m_view, or the window's own register tab.
    QWidget* m_jobView = nullptr;
    // Distinct consecutive page numbers read from the box label, in the order seen; -1 stands for
    // a label without the page pattern.
    QList<int> m_pagesShown;
    // Set only by the watch timer, so waitForJob() can tell a box that has not opened yet from one
    // that has already closed.
    bool m_boxSeen = false;
    // Reset to 0 right after the button is clicked, so the stop button is pressed at most once per
    // watch.
    int m_stopAtPage = 0;
};

namespace {

int shownPage(const QString& text)
{
    // Takes the first number after "strony: " that ends in a full stop, e.g. "... strony: 12."
    // gives 12; any other text gives -1.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("strony: (\\d+)\\.")).match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

void TestRegisterView::initTestCase()
{
    initInvoiceResources();
}

void TestRegisterView::init()
{
    // Drops message boxes left by an earlier test, so each test's takeShown() sees only its own.
    MMessageBox::takeShown();
    m_home = std::make_unique<MFreshHome>();
    QVERIFY(m_home->isValid());
    m_wnd = std::make_unique<MAppWnd>();
    QVERIFY(!m_wnd->hasEnded());
    MTestDatabase::insert(QStringLiteral("seller"), {{"id", 1}, {"firm", QStringLiteral("Hurtownia Kwiatek")}});
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"id", 1}, {"invoice_index_format_text", QStringLiteral("FV-[nr]/[mm]/[rrrr]")}});
    // Sixty invoices, each with one VAT summary row, are what the tests rely on to get a register
    // longer than one page.
    for (int id = 1; id <= 60; ++id) {
        MTestDatabase::insert(QStringLiteral("invoice"),
                              {{"id", id}, {"invoice_kind", 0}, {"id_seller_base", 1}, {"id_seller", 1},
                               {"invoice_index", id}, {"date_put", QStringLiteral("2024-03-10 10:00:00")},
                               {"date_sell", QStringLiteral("2024-03-10 10:00:00")}});
        MTestDatabase::insert(QStringLiteral("invoice_summary_vat"),
                              {{"id_invoice", id}, {"id_vat", 24}, {"netto_price", 100}, {"vat_price", 23},
                               {"brutto_price", 123}});
    }
    // The filter options are set before the view is built; previewJobClosesAtTheFirstTick changes
    // them and builds a new view, so the view takes them when it is made.
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_FROM"), QStringLiteral("2024-03-01"));
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_TO"), QStringLiteral("2024-03-31"));
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE"), QStringLiteral("1"));
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_ID_SELLER_BASE_DOC"), QStringLiteral("1"));
    m_view = new MInvoiceRegisterView(m_wnd.get(), nullptr);
    m_view->initWidget();
    m_jobView = m_view;
    m_pagesShown.clear();
    m_boxSeen = false;
    // Makes the file dialog answer without a user; the name it returns is queued per test with
    // setNextFileName().
    MFileDialog::setAutomatic(true);
}

void TestRegisterView::cleanup()
{
    // The view is deleted before the window it was built with, and the default database connection
    // is removed only once the window is gone, so no query object still uses it; the home folder
    // goes last.
    delete m_view;
    m_view = nullptr;
    m_wnd.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_home.reset();
}

// Destructive check: afterwards the timer has no timeout connections at all, so it is called only
// as a test's final check.
bool TestRegisterView::timerHasConnections(QTimer* timer)
{
    // Disconnecting everything reports whether anything was connected.
    return QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
}

void TestRegisterView::watchBox(int stopAtPage)
{
    m_stopAtPage = stopAtPage;
    // Each call makes a new polling timer owned by the watched tab, so it is deleted along with
    // the tab in cleanup().
    auto* watch = new QTimer(m_jobView);
    connect(watch, &QTimer::timeout, this, [this, watch]() {
        auto* box = m_jobView->findChild<MGenerateDlg*>();
        if (!box || !box->isVisible())
            return;
        m_boxSeen = true;
        // Reads the first QLabel and, below, presses the first QPushButton of the box; the box's
        // other children are not looked at.
        const int page = shownPage(box->findChild<QLabel*>()->text());
        // Repeated polls of the same page add nothing, so a job showing 1, 1, 2, 2, 3 leaves {1,
        // 2, 3}.
        if (m_pagesShown.isEmpty() || m_pagesShown.last() != page)
            m_pagesShown << page;
        // With stopAtPage 1 the first visible page is enough; stopping the watch timer leaves
        // later pages unrecorded.
        if (m_stopAtPage > 0 && page >= m_stopAtPage) {
            m_stopAtPage = 0;
            box->findChild<QPushButton*>()->click();
            watch->stop();
        }
    });
    watch->start(20);
}

bool TestRegisterView::waitForJob(int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        // qWait processes events, which is what lets both the job's timer and the watch timer fire
        // while this loop waits.
        QTest::qWait(50);
        auto* box = m_jobView->findChild<MGenerateDlg*>();
        // A box that opened and closed between two 20 ms watch polls leaves m_boxSeen false, and
        // the wait then runs out and returns false.
        if (m_boxSeen && box && !box->isVisible())
            return true;
    }
    return false;
}

bool TestRegisterView::runPrintJob(const QString& job, const QString& fileName)
{
    // Reset here because several jobs can run within one test, as in everyJobLeavesNoRunBehind.
    m_boxSeen = false;
    watchBox(0);
    if (job == QLatin1String("pdf")) {
        MFileDialog::setNextFileName(fileName);
        m_view->startDocPrintPdf();
    } else {
        MPrintDialog::setAutomatic(true);
        MPrintDialog::setNextPrintToFile(fileName, 1, 0, 0);
        m_view->startDocPrint();
    }
    const bool ended = waitForJob(120000);
    // Automatic printer answers are switched off whether or not the job ended, so later code gets
    // the ordinary dialog back.
    MPrintDialog::setAutomatic(false);
    return ended;
}

void TestRegisterView::pdfJobWritesTheRegister_data()
{
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("writtenName");

    // A name typed without a suffix gets ".pdf" added; one that already has a dot, as
    // "rejestr.marzec", is written as typed.
    QTest::newRow("without suffix") << "rejestr" << "rejestr.pdf";
    QTest::newRow("with a suffix") << "rejestr.marzec" << "rejestr.marzec";
}

void TestRegisterView::pdfJobWritesTheRegister()
{
    QFETCH(QString, typedName);
    QFETCH(QString, writtenName);
    MFileDialog::setNextFileName(m_home->path() + QLatin1Char('/') + typedName);
    watchBox(0);
    // Printing works without "Pokaż" first: the job computes its own run.
    m_view->startDocPrintPdf();
    QVERIFY(waitForJob(120000));

    const QString fileName = m_home->path() + QLatin1Char('/') + writtenName;
    const QStringList pages = MTestPdf::pageTexts(fileName);
    QVERIFY(pages.size() > 1);
    QVERIFY(pages.first().contains(QStringLiteral("REJESTR VAT")));
    // The last page's footer must carry the total, e.g. "Strona 5" on a five-page file.
    QVERIFY(pages.last().contains(QStringLiteral("Strona %1").arg(pages.size())));
    // The folder of the chosen file is remembered as the next PDF folder.
    QCOMPARE(MAppWnd::option(QStringLiteral("PRINT_PDF_PATH")), m_home->path());

    QVERIFY(!m_pagesShown.isEmpty());
    // Page numbers in the box must rise strictly: 1, 3, 4 passes, while 1, 3, 2 fails with "page
    // fell".
    for (int i = 1; i < m_pagesShown.size(); ++i)
        QVERIFY2(m_pagesShown.at(i) > m_pagesShown.at(i - 1), qPrintable(QStringLiteral("page fell")));
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestRegisterView::stopAfterTheFirstPageLeavesNoFile()
{
    const QString fileName = m_home->path() + QStringLiteral("/przerwany.pdf");
    MFileDialog::setNextFileName(fileName);
    watchBox(1);
    m_view->startDocPrintPdf();
    QVERIFY(waitForJob(120000));
    // The job ends at the next tick of its timer, which stops it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)->isActive(),
                             unreachableMilliseconds);
    auto* preview = m_view->findChild<MInvoiceRegisterPrintPreview*>();
    // A stopped job still counts as generated; it only ends with the aborted flag set and no file
    // written.
    QVERIFY(preview->docTemplatePrint()->isDocAborted());
    QVERIFY(preview->docTemplatePrint()->isDocGenerated());
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)));
}

void TestRegisterView::previewJobClosesAtTheFirstTick()
{
    // A month without documents.
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_FROM"), QStringLiteral("2024-04-01"));
    MAppWnd::setOption(QStringLiteral("FILTER_INVOICE_REGISTER_DATE_TO"), QStringLiteral("2024-04-30"));
    // The view reads the changed filter only when built, so it is rebuilt after the options
    // change.
    delete m_view;
    m_view = new MInvoiceRegisterView(m_wnd.get(), nullptr);
    m_view->initWidget();
    m_jobView = m_view;
    watchBox(0);
    m_view->reloadView();
    QVERIFY(waitForJob(20000));
    // An empty register is laid out long before the first tick, which closes the box.
    QCOMPARE(m_pagesShown, QList<int>{1});
    auto* preview = m_view->findChild<MInvoiceRegisterPrintPreview*>();
    QVERIFY(preview->docTemplatePreview()->isDocGenerated());
    QVERIFY(preview->docTemplatePreview()->getTextEdit()->toPlainText().contains(QStringLiteral("Podsumowanie")));
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)));
}

void TestRegisterView::previewShowsEveryPage()
{
    watchBox(0);
    m_view->reloadView();
    QVERIFY(waitForJob(120000));
    auto* preview = m_view->findChild<MInvoiceRegisterPrintPreview*>();
    MDocTemplate* shown = preview->docTemplatePreview();
    // The preview is drawn a page at a time from the pages the run handed over.
    QVERIFY(shown->outputInPages());
    QVERIFY(shown->getPageGenerated() > 1);
    // Each generated page has one entry in the preview template's page list and one page in the
    // preview widget.
    QCOMPARE(shown->pageList()->count(), shown->getPageGenerated());
    QCOMPARE(preview->pageCount(), shown->getPageGenerated());
}

void TestRegisterView::unwritablePdfIsReported()
{
    // The folders in this path do not exist, so the file cannot be opened; exactly one message
    // naming it is expected.
    const QString fileName = m_home->path() + QStringLiteral("/nie/ma/folderu.pdf");
    MFileDialog::setNextFileName(fileName);
    watchBox(0);
    m_view->startDocPrintPdf();
    QVERIFY(waitForJob(20000));
    const auto shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().text.contains(fileName));
    QVERIFY(!QFile::exists(fileName));
}

// "Drukuj do pliku (PDF)" in the printer dialog: the register goes to the chosen
// file, only the pages chosen, as many times as chosen.
void TestRegisterView::printToFileKeepsTheDialogsChoice()
{
    const QString fileName = m_home->path() + QStringLiteral("/wydruk.pdf");
    MPrintDialog::setAutomatic(true);
    // With these answers the test expects a two-page file whose pages both read as page 2 of the
    // register.
    MPrintDialog::setNextPrintToFile(fileName, 2, 2, 2);
    watchBox(0);
    m_view->startDocPrint();
    const bool ended = waitForJob(120000);
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);

    QVERIFY(MMessageBox::takeShown().isEmpty());
    const QStringList pages = MTestPdf::pageTexts(fileName);
    QCOMPARE(pages.size(), 2);
    for (const QString& page : pages)
        QVERIFY2(page.contains(QStringLiteral("Strona 2 z")), qPrintable(page));
}

void TestRegisterView::fullDiskIsReportedAndLeavesNoPart_data()
{
    QTest::addColumn<bool>("printToFile");
    QTest::newRow("PDF") << false;
    QTest::newRow("print to file") << true;
}

// The register's file runs out of space: told with its name and the reason,
// nothing cut short is left and an older file of its name is kept.
void TestRegisterView::fullDiskIsReportedAndLeavesNoPart()
{
    QFETCH(bool, printToFile);

    const QString folder = m_home->path() + QStringLiteral("/pelny");
    // Skipped where no small file system can be mounted; holdOlderFile() then puts an earlier file
    // of the same name there.
    MTestFullDisk disk(folder, 8);
    if (!disk.isMounted())
        QSKIP("A small file system cannot be mounted here.");
    const QString fileName = folder + QStringLiteral("/rejestr.pdf");
    QVERIFY(disk.holdOlderFile(QStringLiteral("rejestr.pdf")));

    watchBox(0);
    if (printToFile) {
        MPrintDialog::setAutomatic(true);
        MPrintDialog::setNextPrintToFile(fileName, 1, 0, 0);
        m_view->startDocPrint();
    } else {
        MFileDialog::setNextFileName(fileName);
        m_view->startDocPrintPdf();
    }
    const bool ended = waitForJob(120000);
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);

    const auto shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().text, MTestFullDisk::message(fileName));
    // The folder must list the same files as before the job, so the older file survives and no
    // partial output remains.
    QCOMPARE(disk.files(), disk.before());
}

void TestRegisterView::everyJobLeavesNoRunBehind_data()
{
    QTest::addColumn<QString>("job");
    QTest::newRow("preview") << "preview";
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("print to file") << "print";
}

// Every job computes a run of its own and deletes it once its pages are made:
// however often the register is made, the scratch tables are empty between
// jobs and the file stops growing, while the tab still shows and prints.
void TestRegisterView::everyJobLeavesNoRunBehind()
{
    QFETCH(QString, job);

    qlonglong pagesAfterSecond = 0;
    // Four runs per job: the database file may grow during the first two, and from the third on
    // its page count must equal the count after run 2.
    for (int run = 1; run <= 4; ++run) {
        const QString fileName = m_home->path() + QStringLiteral("/rejestr%1.pdf").arg(run);
        bool ended = false;
        if (job == QLatin1String("preview")) {
            m_boxSeen = false;
            watchBox(0);
            m_view->reloadView();
            ended = waitForJob(120000);
        } else {
            ended = runPrintJob(job, fileName);
        }
        QVERIFY(ended);
        // Both scratch tables must be empty between jobs, whichever job ran.
        QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary_id")), 0);
        QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_vat_summary")), 0);
        if (job == QLatin1String("preview")) {
            auto* preview = m_view->findChild<MInvoiceRegisterPrintPreview*>();
            QVERIFY(preview->pageCount() > 1);
            QCOMPARE(preview->pageCount(), preview->docTemplatePreview()->getPageGenerated());
        } else {
            const QStringList pages = MTestPdf::pageTexts(fileName);
            QVERIFY(pages.size() > 1);
            QVERIFY2(pages.last().contains(QStringLiteral("Podsumowanie")), qPrintable(pages.last()));
        }
        // SQLite's page count of the database file; an unchanged count shows later runs reuse
        // space rather than add to it.
        const qlonglong pages = MTestDatabase::value(QStringLiteral("PRAGMA page_count")).toLongLong();
        if (run == 2)
            pagesAfterSecond = pages;
        if (run > 2)
            QCOMPARE(pages, pagesAfterSecond);
    }
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestRegisterView::printJobsKeepNoPages_data()
{
    QTest::addColumn<QString>("job");
    QTest::newRow("PDF") << "pdf";
    QTest::newRow("print to file") << "print";
}

// A print or PDF job's pages are held, recorded, only until they are printed: the
// tab keeps none of them until its next job, and the pages shown stay.
void TestRegisterView::printJobsKeepNoPages()
{
    QFETCH(QString, job);
    const QString fileName = m_home->path() + QStringLiteral("/rejestr.pdf");
    // The watch starts after the preview job, so waitForJob() succeeds only if the box is still
    // open at the watch's first poll.
    m_view->reloadView();
    watchBox(0);
    QVERIFY(waitForJob(120000));
    auto* preview = m_view->findChild<MInvoiceRegisterPrintPreview*>();
    const int shown = preview->docTemplatePreview()->pageList()->count();
    QVERIFY(shown > 1);

    QVERIFY(runPrintJob(job, fileName));
    const QStringList pages = MTestPdf::pageTexts(fileName);
    QCOMPARE(pages.size(), shown);
    // The printed file must match the preview page for page, e.g. with 7 pages shown the last ends
    // "Strona 7 z 7".
    QVERIFY2(pages.last().endsWith(QStringLiteral("Strona %1 z %1").arg(shown)), qPrintable(pages.last()));
    // The print template's pages are dropped once printed, while the preview keeps every page it
    // shows.
    QCOMPARE(preview->docTemplatePrint()->pageList()->count(), 0);
    QCOMPARE(preview->docTemplatePreview()->pageList()->count(), shown);
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestRegisterView::cancelledFileDialogComputesNothing()
{
    const QVariant before = MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM __invoice_vat_summary_id"));
    // With no name queued for the automatic file dialog, the test expects no job: no box, no new
    // scratch rows, no ticks.
    m_view->startDocPrintPdf();
    // The box and the job's ticks come only from a job started at once.
    QVERIFY(!m_view->findChild<MGenerateDlg*>()->isVisible());
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM __invoice_vat_summary_id")), before);
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly)));
}

QAction* TestRegisterView::action(const QString& text) const
{
    // Returns the first action whose text matches exactly, or null; callers use the result without
    // a check, so every text they pass must match an action.
    const QList<QAction*> actions = m_wnd->findChildren<QAction*>();
    for (QAction* candidate : actions) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void TestRegisterView::windowCommandsReachTheRegisterTab()
{
    // The filter panel starts shown, which the "Filtracja" checks below assume.
    MAppWnd::setOption(QStringLiteral("FILTER_SHOW_INVOICE_REGISTER_VIEW"), QStringLiteral("1"));
    m_wnd->loadTab(6);
    MTabWidget* tabs = m_wnd->tabMain();
    auto* registerTab = qobject_cast<MInvoiceRegisterView*>(tabs->currentWidget());
    QVERIFY(registerTab);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Rejestr VAT sprzedaży"));
    // From here the watch and the wait look at the box of the window's own tab instead of m_view.
    m_jobView = registerTab;

    m_wnd->setEnabledMenuActions();
    for (const char* enabled : {"Drukuj", "Generuj PDF", "Filtracja"})
        QVERIFY2(action(QString::fromUtf8(enabled))->isEnabled(), enabled);
    for (const char* disabled : {"Dodaj", "Edytuj", "Eksportuj do CSV", "Wyślij PDF e-mailem", "Zestawienie"})
        QVERIFY2(!action(QString::fromUtf8(disabled))->isEnabled(), disabled);

    // "Filtracja" hides and shows the panel and remembers it.
    auto* filter = registerTab->findChild<MFilterRegisterView*>();
    QVERIFY(filter->isVisibleTo(registerTab));
    action(QStringLiteral("Filtracja"))->trigger();
    QVERIFY(!filter->isVisibleTo(registerTab));
    QCOMPARE(MAppWnd::option(QStringLiteral("FILTER_SHOW_INVOICE_REGISTER_VIEW")), QStringLiteral("0"));
    action(QStringLiteral("Filtracja"))->trigger();
    QVERIFY(filter->isVisibleTo(registerTab));
    QCOMPARE(MAppWnd::option(QStringLiteral("FILTER_SHOW_INVOICE_REGISTER_VIEW")), QStringLiteral("1"));

    // Coming back to the tab draws the last register again.
    auto* preview = registerTab->findChild<MInvoiceRegisterPrintPreview*>();
    m_wnd->loadTab(3);
    QVERIFY(tabs->currentWidget() != registerTab);
    int repaints = 0;
    const QMetaObject::Connection counting =
        connect(preview, &QPrintPreviewWidget::paintRequested, this, [&repaints]() { ++repaints; });
    m_wnd->loadTab(6);
    disconnect(counting);
    QCOMPARE(tabs->currentWidget(), registerTab);
    // Returning to the tab must request exactly one repaint of the preview.
    QCOMPARE(repaints, 1);

    // "Generuj PDF" runs the tab's own PDF job.
    const QString fileName = m_home->path() + QStringLiteral("/z_okna.pdf");
    MFileDialog::setNextFileName(fileName);
    watchBox(0);
    action(QStringLiteral("Generuj PDF"))->trigger();
    QVERIFY(waitForJob(120000));
    QVERIFY(MTestPdf::pageTexts(fileName).value(0).contains(QStringLiteral("REJESTR VAT")));
}

INVOICE_TEST_MAIN(TestRegisterView)
#include "tst_registerview.moc"
