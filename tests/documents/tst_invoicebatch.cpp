/*
 * Drives the sales list's batch jobs (PDF files, preview tabs, printing, print to file and e-mail)
 * through a real MInvoiceDbView in the running event loop, and checks what each job leaves behind.
 * init builds a fresh home, a main window, one seller, six buyers and six invoices, with 5 a
 * duplicate of 1, plus a shown view; cleanup tears them down again. Each test selects rows with
 * select, primes the automatic file or printer dialog, starts a job, and then blocks in waitForJob
 * until the progress box has been shown and hidden and jobTimer has stopped. Files are then read
 * back with MTestPdf and shown boxes are taken from MMessageBox, while polling timers parented to
 * the view act as the user by pressing the box's button or closing e-mail dialogs. Many checks
 * depend on row order, which inRowOrder or inline loops read from the model rather than from the
 * order of selection.
 */
#include "MFreshHome.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestPdf.h"
#include "core/MAppWnd.h"
#include "data/paper/MBatchPdfNames.h"
#include "documents/MInvoiceDbView.h"
#include "export/MMailSendDlg.h"
#include "printing/MDocPrintDlg.h"
#include "printing/MDocTemplate.h"
#include "printing/MGenerateDlg.h"
#include "printing/MInvoicePrintPreview.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MPrintDialog.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTimer>
#include <QtTest>

#include <memory>

// The sales list's batch jobs in the real event loop, on the program's own
// database in a fresh home, with the program's document template: the files
// each job writes, read back, the order of the documents, stopping, and the
// e-mail road.
class TestInvoiceBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this before every test function and every data row, so each row starts on a new
    // home, window and view.
    void init();
    void cleanup();

    // Each _data slot fills rows that QtTest runs one at a time, with init and cleanup around each
    // row.
    void pdfJobWritesNamedFiles_data();
    void pdfJobWritesNamedFiles();
    void previewTabsFollowTheRows();
    void closingTheBoxStopsTheJob();
    void mailModeWritesTempFilesAndOpensOneDialog();
    void pdfRequestForgetsAnEarlierMailRequest();
    void printJobMakesThePassesOfTheMarking_data();
    void printJobMakesThePassesOfTheMarking();
    void cancelledPrinterDialogStartsNothing();
    void nothingSelectedStartsNothing();
    void printToFileNamesAFileADocument();
    void failedDocumentEndsTheJob_data();
    void failedDocumentEndsTheJob();
    void fullDiskIsReportedAndLeavesNoPart_data();
    void fullDiskIsReportedAndLeavesNoPart();

private:
    // Selects the rows of documents `ids`, in the order given.
    void select(const QList<int>& ids);
    // Waits until the job's box has been shown and closed again.
    bool waitForJob(int timeoutMs);
    // Presses "Zatrzymaj" once the box says `remaining` documents are left.
    void stopWhenRemaining(int remaining);
    // Destructive check: after the call the timer has no timeout connections, whatever the answer
    // was.
    static bool timerHasConnections(QTimer* timer);
    // The ids of documents `ids` in the order of their rows.
    QList<int> inRowOrder(const QList<int>& ids) const;
    // Closes every e-mail dialog that opens and notes its recipient.
    QTimer* watchMailDialogs(QStringList* recipients);

    // Created in init and reset last in cleanup, after the database connection has been removed.
    std::unique_ptr<MFreshHome> m_home;
    std::unique_ptr<MAppWnd> m_wnd;
    // Built by init and deleted first in cleanup; the job box and jobTimer are looked up among its
    // children.
    MInvoiceDbView* m_view = nullptr;
    // Set by ShowWatch and reset only by init, so it tells whether the box was shown at any time
    // during the current test.
    bool m_boxSeen = false;
};

namespace {

// Documents of the fixture: id and number; 5 is a duplicate of 1.
const QMap<int, QString> numbers = {{1, QStringLiteral("FV 1/05/2014")}, {2, QStringLiteral("FV 2/05/2014")},
                                    {3, QStringLiteral("FV 3/05/2014")}, {4, QStringLiteral("FV 4/05/2014")},
                                    {5, QStringLiteral("FV 1/05/2014")}, {6, QStringLiteral("FV 6/05/2014")}};

// Notes in `seen` when the object it filters is shown.
class ShowWatch : public QObject
{
public:
    // Keeps only the pointer, so the bool must outlive the watch; waitForJob points it at a
    // member.
    explicit ShowWatch(bool* seen)
        : m_seen(seen)
    {
    }

protected:
    // Returns the base result, which is false for a plain QObject, so the Show event still reaches
    // the box.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            *m_seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool* m_seen;
};

// Hex MD5 of the number's Latin-1 bytes; the e-mail test expects its temp files to be named with
// this value.
QString md5Of(const QString& number)
{
    return QString::fromLatin1(QCryptographicHash::hash(number.toLatin1(), QCryptographicHash::Md5).toHex());
}

} // namespace

void TestInvoiceBatch::initTestCase()
{
    // Resources are loaded once for the whole run; the database, window and view are made again
    // for each test.
    initInvoiceResources();
}

void TestInvoiceBatch::init()
{
    // Drops boxes noted by an earlier test, so that takeShown later in this test sees only this
    // test's boxes.
    MMessageBox::takeShown();
    m_home = std::make_unique<MFreshHome>();
    QVERIFY(m_home->isValid());
    m_wnd = std::make_unique<MAppWnd>();
    QVERIFY(!m_wnd->hasEnded());
    // With this format, invoice_index 2 dated May 2014 prints as FV 2/05/2014, which is the form
    // of the numbers in the map.
    MTestDatabase::insert(QStringLiteral("invoice_seller"),
                          {{"id", 1}, {"firm", QStringLiteral("Morva")},
                           {"invoice_index_format_text", QStringLiteral("FV [nr]/[mm]/[rrrr]")}});
    for (int id = 1; id <= 6; ++id) {
        MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                              {{"id", id}, {"firm", QStringLiteral("Nabywca %1").arg(id)},
                               {"email", QStringLiteral("biuro%1@nabywca.pl").arg(id)}});
        // Document 5 is kind 5 with parent 1 and no index of its own; the tests expect it to be
        // named and titled by document 1's number.
        const bool duplicate = id == 5;
        // Dates run from 2014-05-11 to 2014-05-16 and gross is 123 times the id. Row order is
        // still read from the model, never assumed from these values.
        MTestDatabase::insert(QStringLiteral("invoice"),
                              {{"id", id}, {"invoice_kind", duplicate ? 5 : 0}, {"id_parent_invoice", duplicate ? 1 : 0},
                               {"invoice_index", duplicate ? 0 : id}, {"id_seller", 1}, {"id_seller_base", 1},
                               {"id_buyer", id}, {"global_brutto", 123 * id},
                               {"date_put", QStringLiteral("2014-05-%1 00:00:00").arg(10 + id)},
                               {"date_sell", QStringLiteral("2014-05-%1 00:00:00").arg(10 + id)}});
    }
    // The view's setup runs as initWidget, then show, then afterInitWidget.
    m_view = new MInvoiceDbView(m_wnd.get(), nullptr, 7);
    m_view->initWidget();
    m_view->show();
    m_view->afterInitWidget();
    m_boxSeen = false;
    // From here on, PDF jobs take the name queued with setNextFileName without any user action.
    MFileDialog::setAutomatic(true);
}

void TestInvoiceBatch::cleanup()
{
    // The view goes first, while the window and database it was built with still exist. The
    // default connection is removed only after both are gone, and the home is removed last.
    delete m_view;
    m_view = nullptr;
    m_wnd.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_home.reset();
}

void TestInvoiceBatch::select(const QList<int>& ids)
{
    MTableView* table = m_view->tableView();
    // Clearing first leaves exactly `ids` selected. A missing id fails the test but returns only
    // from this helper, so the caller carries on.
    table->selectionModel()->clearSelection();
    for (int id : ids) {
        const int row = m_view->loadedRowOfId(id);
        QVERIFY2(row >= 0, qPrintable(QStringLiteral("document %1 not listed").arg(id)));
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

bool TestInvoiceBatch::waitForJob(int timeoutMs)
{
    // The box may be shown and closed again within one tick of the job, with no
    // turn of the event loop between: its show event is what tells it was seen.
    auto* box = m_view->findChild<MGenerateDlg*>();
    // Without a box under the view the wait fails at once.
    if (!box)
        return false;
    // The filter lives on the stack, and its destruction on return removes it from the box.
    ShowWatch showWatch(&m_boxSeen);
    box->installEventFilter(&showWatch);
    QElapsedTimer elapsed;
    elapsed.start();
    // Then the job's last tick, which the box's closing leaves to come when it was stopped.
    const QTimer* job = m_view->findChild<QTimer*>(QStringLiteral("jobTimer"));
    // Polls every 20 ms. It returns true only when the box was seen, is hidden again and jobTimer
    // is inactive, so a missing jobTimer always ends in false after timeoutMs.
    while (elapsed.elapsed() < timeoutMs) {
        QTest::qWait(20);
        if (m_boxSeen && !box->isVisible() && job && !job->isActive())
            return true;
    }
    return false;
}

void TestInvoiceBatch::stopWhenRemaining(int remaining)
{
    // Parented to the view, so cleanup deletes it even if it never stops.
    auto* watch = new QTimer(m_view);
    // With remaining 4, it waits for a label ending in "wygenerowania: 4.".
    const QString text = QStringLiteral("wygenerowania: %1.").arg(remaining);
    connect(watch, &QTimer::timeout, this, [this, watch, text]() {
        auto* box = m_view->findChild<MGenerateDlg*>();
        // Any other state, such as a hidden box or a label with another count, waits for the next
        // 10 ms tick.
        if (!box || !box->isVisible() || !box->findChild<QLabel*>()->text().endsWith(text))
            return;
        // Clicks the first push button found under the box, then stops, so the button is pressed
        // only once.
        box->findChild<QPushButton*>()->click();
        watch->stop();
    });
    watch->start(10);
}

bool TestInvoiceBatch::timerHasConnections(QTimer* timer)
{
    // A pointer-to-member disconnect with a null receiver and slot drops every timeout connection
    // and returns true if there was at least one.
    return QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
}

QList<int> TestInvoiceBatch::inRowOrder(const QList<int>& ids) const
{
    QList<int> inRows;
    const QAbstractItemModel* model = m_view->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Column 0 holds the document id. The result follows the model, so ids {3, 2} give {2, 3}
        // when 2 is listed above 3.
        const int id = model->index(row, 0).data().toInt();
        if (ids.contains(id))
            inRows << id;
    }
    return inRows;
}

QTimer* TestInvoiceBatch::watchMailDialogs(QStringList* recipients)
{
    // Parented to the view and polling every 10 ms; each visible modal MMailSendDlg adds its
    // recipient field and is closed, so two dialogs record two names.
    auto* watch = new QTimer(m_view);
    connect(watch, &QTimer::timeout, this, [recipients]() {
        auto* dlg = qobject_cast<MMailSendDlg*>(QApplication::activeModalWidget());
        if (dlg && dlg->isVisible()) {
            *recipients << dlg->findChild<QLineEdit*>(QStringLiteral("recipient"))->text();
            dlg->close();
        }
    });
    watch->start(10);
    // The caller stops it before `recipients` goes out of scope.
    return watch;
}

void TestInvoiceBatch::pdfJobWritesNamedFiles_data()
{
    // docView picks the markings; in these rows 1 gives ORYGINAŁ, 2 gives KOPIA and 3 gives both,
    // one file each. files and fileIds list each file with its document, and markings gives that
    // file's label.
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("docView");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("fileIds");
    QTest::addColumn<QStringList>("markings");

    // A single file keeps the chosen name exactly.
    QTest::newRow("one document keeps the name") << QList<int>{2} << 1 << "a.pdf" << QStringList{"a.pdf"}
                                                 << QList<int>{2} << QStringList{"ORYGINAŁ"};
    // Several files take the chosen stem, the id, the number with every non-alphanumeric character
    // made _, and the marking: faktury.pdf with FV 2/05/2014 gives
    // faktury-2-FV_2_05_2014-oryginal.pdf.
    QTest::newRow("two documents") << QList<int>{3, 2} << 1 << "faktury.pdf"
                                   << QStringList{"faktury-2-FV_2_05_2014-oryginal.pdf",
                                                  "faktury-3-FV_3_05_2014-oryginal.pdf"}
                                   << QList<int>{2, 3} << QStringList{"ORYGINAŁ", "ORYGINAŁ"};
    // One document with docView 3 still gets two files, told apart only by the marking suffix.
    QTest::newRow("original and copy of one document")
        << QList<int>{4} << 3 << "a.pdf"
        << QStringList{"a-4-FV_4_05_2014-oryginal.pdf", "a-4-FV_4_05_2014-kopia.pdf"} << QList<int>{4, 4}
        << QStringList{"ORYGINAŁ", "KOPIA"};
    // A name without a suffix gets .pdf added.
    QTest::newRow("no suffix") << QList<int>{6, 2} << 2 << "raport"
                               << QStringList{"raport-2-FV_2_05_2014-kopia.pdf", "raport-6-FV_6_05_2014-kopia.pdf"}
                               << QList<int>{2, 6} << QStringList{"KOPIA", "KOPIA"};
    // An upper-case suffix is kept as typed.
    QTest::newRow("upper-case suffix") << QList<int>{1, 2} << 1 << "raport.PDF"
                                       << QStringList{"raport-1-FV_1_05_2014-oryginal.PDF",
                                                      "raport-2-FV_2_05_2014-oryginal.PDF"}
                                       << QList<int>{1, 2} << QStringList{"ORYGINAŁ", "ORYGINAŁ"};
    // Document 5 has its own id in the name but its parent's number FV 1/05/2014.
    QTest::newRow("duplicate by its parent's number") << QList<int>{5, 2} << 1 << "d.pdf"
                                                      << QStringList{"d-2-FV_2_05_2014-oryginal.pdf",
                                                                     "d-5-FV_1_05_2014-oryginal.pdf"}
                                                      << QList<int>{2, 5} << QStringList{"ORYGINAŁ", "ORYGINAŁ"};
}

void TestInvoiceBatch::pdfJobWritesNamedFiles()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, docView);
    QFETCH(QString, chosen);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, fileIds);
    QFETCH(QStringList, markings);

    const QDir folder(m_home->path() + QStringLiteral("/pdf-out"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    select(ids);
    // The automatic dialog answers the job's file request with this path.
    MFileDialog::setNextFileName(folder.filePath(chosen));
    m_view->startDocPrintPdf(docView);
    QVERIFY(waitForJob(60000));

    // Both lists are sorted before comparing, so only the set of names counts, not the order of
    // writing.
    QStringList written = folder.entryList(QDir::Files);
    written.sort();
    QStringList expected = files;
    expected.sort();
    QCOMPARE(written, expected);
    // files and fileIds are read pairwise. Each file must be a real PDF whose text holds its
    // document's number and its marking in any case.
    for (int i = 0; i < files.size(); ++i) {
        QFile file(folder.filePath(files.at(i)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(4), QByteArray("%PDF"));
        const QString text = MTestPdf::pageTexts(file.fileName()).join(QLatin1Char(' '));
        QVERIFY2(text.contains(numbers.value(fileIds.at(i))), qPrintable(text));
        QVERIFY2(text.contains(markings.at(i), Qt::CaseInsensitive), qPrintable(text));
    }
    // The chosen file's folder is remembered for the next job.
    QCOMPARE(MAppWnd::option(QStringLiteral("PRINT_PDF_PATH")), folder.path());
    QVERIFY(MMessageBox::takeShown().isEmpty());
    // The finished job has left nothing connected to jobTimer.
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QStringLiteral("jobTimer"))));
}

void TestInvoiceBatch::previewTabsFollowTheRows()
{
    const int tabsBefore = m_wnd->tabMain()->count();
    // 5 is a duplicate: titled by the number of the document it duplicates.
    select({6, 2, 5});
    // Row order decides tab order; it is read from the model here as inRowOrder does.
    QList<int> inRows;
    const QAbstractItemModel* model = m_view->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int id = model->index(row, 0).data().toInt();
        if (id == 6 || id == 2 || id == 5)
            inRows << id;
    }
    m_view->startDocPreview(1);
    QVERIFY(waitForJob(30000));

    MTabWidget* tabs = m_wnd->tabMain();
    // One tab is added per selected document.
    QCOMPARE(tabs->count(), tabsBefore + 3);
    for (int i = 0; i < 3; ++i) {
        const int index = tabsBefore + i;
        // Document 5's tab reads "Podgląd dokumentu FV 1/05/2014".
        QCOMPARE(tabs->tabText(index), QStringLiteral("Podgląd dokumentu ") + numbers.value(inRows.at(i)));
        QVERIFY(qobject_cast<MInvoicePrintPreview*>(tabs->widget(index)));
    }
    // The last tab made becomes the current one.
    QCOMPARE(tabs->currentIndex(), tabsBefore + 2);
}

void TestInvoiceBatch::closingTheBoxStopsTheJob()
{
    const QDir folder(m_home->path() + QStringLiteral("/stop"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    select({1, 2, 3, 4, 6});
    QList<int> inRows;
    // This keeps every listed document but 5, which matches the five selected, in row order,
    // because the fixture lists six.
    const QAbstractItemModel* model = m_view->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int id = model->index(row, 0).data().toInt();
        if (id != 5)
            inRows << id;
    }
    MFileDialog::setNextFileName(folder.filePath(QStringLiteral("f.pdf")));
    // The button is pressed once the label says four are left.
    stopWhenRemaining(4);
    m_view->startDocPrintPdf(1);
    QVERIFY(waitForJob(60000));

    // Builds the name the PDF job gives, using the same replacement of other characters by _.
    const auto made = [&folder](int id) {
        return QFile::exists(folder.filePath(QStringLiteral("f-%1-%2-oryginal.pdf")
                                                 .arg(id)
                                                 .arg(QString(numbers.value(id)).replace(QRegularExpression("[^a-zA-Z0-9]"), "_"))));
    };
    // The first document in row order must have been written.
    QVERIFY(made(inRows.at(0)));
    // The second row's document is not checked either way; none from the third on may exist.
    for (int i = 2; i < 5; ++i)
        QVERIFY2(!made(inRows.at(i)), qPrintable(QStringLiteral("document %1 was made").arg(inRows.at(i))));
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QStringLiteral("jobTimer"))));
}

void TestInvoiceBatch::mailModeWritesTempFilesAndOpensOneDialog()
{
    select({2, 3});
    int lastRowId = 0;
    const QAbstractItemModel* model = m_view->tableView()->model();
    // lastRowId ends as whichever of 2 and 3 sits lower in the list.
    for (int row = 0; row < model->rowCount(); ++row) {
        const int id = model->index(row, 0).data().toInt();
        if (id == 2 || id == 3)
            lastRowId = id;
    }
    QStringList recipients;
    // Same polling as watchMailDialogs; it must stop before returning because it refers to the
    // local list.
    auto* watch = new QTimer(m_view);
    connect(watch, &QTimer::timeout, this, [&recipients]() {
        auto* dlg = qobject_cast<MMailSendDlg*>(QApplication::activeModalWidget());
        if (dlg && dlg->isVisible()) {
            recipients << dlg->findChild<QLineEdit*>(QStringLiteral("recipient"))->text();
            dlg->close();
        }
    });
    watch->start(10);

    m_view->setSendMailMode(true);
    m_view->startDocPrintPdf(1);
    QVERIFY(waitForJob(60000));
    watch->stop();

    QCOMPARE(recipients, QStringList{QStringLiteral("biuro%1@nabywca.pl").arg(lastRowId)});
    for (int id : {2, 3}) {
        // Each document's temp file sits under pathTemp, named by the MD5 of its number.
        const QString path = MAppWnd::pathTemp + QStringLiteral("temp/email_") + md5Of(numbers.value(id))
                             + QStringLiteral(".pdf");
        const QString text = MTestPdf::pageTexts(path).join(QLatin1Char(' '));
        QVERIFY2(text.contains(numbers.value(id)), qPrintable(path));
    }

    // E-mail mode belonged to that request: the next PDF job asks for a file.
    MFileDialog::setNextFileName(QString());
    // lastFolder shows that a file dialog opened at the stored folder, which proves e-mail mode
    // was off for this job.
    MAppWnd::setOption(QStringLiteral("PRINT_PDF_PATH"), m_home->path());
    m_view->startDocPrintPdf(1);
    QCOMPARE(MFileDialog::lastFolder(), m_home->path());
}

void TestInvoiceBatch::pdfRequestForgetsAnEarlierMailRequest()
{
    select({2});
    MTableView* table = m_view->tableView();
    // Makes document 2's row current while leaving the selection untouched.
    table->selectionModel()->setCurrentIndex(table->model()->index(m_view->loadedRowOfId(2), 0),
                                             QItemSelectionModel::NoUpdate);
    // Returns -1 when no chooser is showing. Otherwise it counts the listed markings, closes the
    // chooser and runs pending deferred deletions, so the next findChild meets only a new chooser.
    const auto chooserMarkings = [this]() {
        auto* chooser = m_view->findChild<MDocPrintDlg*>();
        if (!chooser || !chooser->isVisible())
            return -1;
        const int markings = chooser->findChild<QListView*>()->model()->rowCount();
        chooser->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return markings;
    };

    // The e-mail request offers fewer markings than the PDF request; its chooser is cancelled.
    m_view->doDocSendMailPdf();
    const int mailMarkings = chooserMarkings();
    m_view->doDocPrintPdf();
    const int pdfMarkings = chooserMarkings();
    // The e-mail chooser must list some markings, but fewer than the PDF chooser.
    QVERIFY(mailMarkings > 0);
    QVERIFY(mailMarkings < pdfMarkings);

    // The PDF request turned e-mail mode off: its job asks for a file.
    MFileDialog::setNextFileName(QString());
    // The stored folder is where the dialog should open if a file is asked for.
    MAppWnd::setOption(QStringLiteral("PRINT_PDF_PATH"), m_home->path());
    m_view->startDocPrintPdf(1);
    QCOMPARE(MFileDialog::lastFolder(), m_home->path());
}

void TestInvoiceBatch::printJobMakesThePassesOfTheMarking_data()
{
    QTest::addColumn<int>("docView");
    QTest::addColumn<QStringList>("markings");

    // Per document of the two, in row order: the marking of each printed pass ("" for none).
    QTest::newRow("original and copy") << 3 << QStringList{"ORYGINAŁ", "KOPIA"};
    // docView 5 prints each document twice with no label.
    QTest::newRow("unmarked twice") << 5 << QStringList{"", ""};
    // docView 2 prints one pass, labelled KOPIA.
    QTest::newRow("copy") << 2 << QStringList{"KOPIA"};
}

void TestInvoiceBatch::printJobMakesThePassesOfTheMarking()
{
    QFETCH(int, docView);
    QFETCH(QStringList, markings);

    const QDir folder(m_home->path() + QStringLiteral("/printed"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    select({6, 2});
    // The expected print order follows rows, not the order 6, 2 given to select.
    QList<int> inRows;
    const QAbstractItemModel* model = m_view->tableView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int id = model->index(row, 0).data().toInt();
        if (id == 6 || id == 2)
            inRows << id;
    }
    // The print dialog answers by itself, writes the printer's output as files into the folder,
    // and picks the printer named Biuro.
    MPrintDialog::setAutomatic(true);
    MPrintDialog::takeShown();
    MPrintDialog::setPrintFolder(folder.path());
    MPrintDialog::setNextPrinterName(QStringLiteral("Biuro"));
    m_view->startDocPrint(docView);
    // The dialog settings are reset before the verdict, so a failed wait does not leave them on
    // for later tests.
    const bool ended = waitForJob(60000);
    MPrintDialog::setPrintFolder(QString());
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);
    // Exactly one printer dialog opens for the whole job, not one per document.
    QCOMPARE(MPrintDialog::takeShown(), QStringList{QStringLiteral("Ustawienia drukarki")});

    // Original and copy for two documents make four files.
    QCOMPARE(folder.entryList(QDir::Files).size(), inRows.size() * markings.size());
    // Files print-1.pdf onward follow row order, then pass order. Each label may appear only in
    // its own pass, so an empty marking allows neither label.
    int printed = 0;
    for (int id : inRows) {
        for (const QString& marking : markings) {
            const QString text =
                MTestPdf::pageTexts(folder.filePath(QStringLiteral("print-%1.pdf").arg(++printed))).join(' ');
            QVERIFY2(text.contains(numbers.value(id)), qPrintable(text));
            for (const QString& label : {QStringLiteral("ORYGINAŁ"), QStringLiteral("KOPIA")})
                QCOMPARE(text.contains(label), label == marking);
        }
    }
}

void TestInvoiceBatch::cancelledPrinterDialogStartsNothing()
{
    select({2});
    // The automatic dialog, with no printer or file queued, must end the request: it is shown
    // once, with no box and no job ticks.
    MPrintDialog::setAutomatic(true);
    MPrintDialog::takeShown();
    m_view->startDocPrint(1);
    MPrintDialog::setAutomatic(false);
    QCOMPARE(MPrintDialog::takeShown(), QStringList{QStringLiteral("Ustawienia drukarki")});
    // The box and the job's ticks come only from a job started at once.
    QVERIFY(!m_view->findChild<MGenerateDlg*>()->isVisible());
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QStringLiteral("jobTimer"))));
}

void TestInvoiceBatch::nothingSelectedStartsNothing()
{
    m_view->tableView()->selectionModel()->clearSelection();
    const int tabsBefore = m_wnd->tabMain()->count();
    // With nothing selected, the preview request must show no box, add no tab and leave jobTimer
    // unconnected.
    m_view->startDocPreview(1);
    // The box and the job's ticks come only from a job started at once.
    QVERIFY(!m_view->findChild<MGenerateDlg*>()->isVisible());
    QCOMPARE(m_wnd->tabMain()->count(), tabsBefore);
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QStringLiteral("jobTimer"))));
}

// "Drukuj do pliku (PDF)" in the printer dialog: every document goes to a file of
// its own, named as the PDF job names them, with the copies chosen.
void TestInvoiceBatch::printToFileNamesAFileADocument()
{
    const QDir folder(m_home->path() + QStringLiteral("/wydruki"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    select({6, 2});
    MPrintDialog::setAutomatic(true);
    // Print to file as wydruk.pdf; each output file below is expected to have two pages, matching
    // the 2 given here.
    MPrintDialog::setNextPrintToFile(folder.filePath(QStringLiteral("wydruk.pdf")), 2, 0, 0);
    m_view->startDocPrint(1);
    const bool ended = waitForJob(60000);
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);

    QVERIFY(MMessageBox::takeShown().isEmpty());
    QStringList written = folder.entryList(QDir::Files);
    written.sort();
    // The names follow the PDF job's pattern, with one file per document.
    QCOMPARE(written, (QStringList{QStringLiteral("wydruk-2-FV_2_05_2014-oryginal.pdf"),
                                   QStringLiteral("wydruk-6-FV_6_05_2014-oryginal.pdf")}));
    for (int id : {2, 6}) {
        const QStringList pages = MTestPdf::pageTexts(
            folder.filePath(QStringLiteral("wydruk-%1-FV_%1_05_2014-oryginal.pdf").arg(id)));
        QCOMPARE(pages.size(), 2);
        for (const QString& page : pages)
            QVERIFY2(page.contains(numbers.value(id)), qPrintable(page));
    }
}

void TestInvoiceBatch::failedDocumentEndsTheJob_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QList<int>>("ids");
    // Second of three: the first file is written and the third must never be.
    QTest::newRow("PDF, the second of three") << false << QList<int>{2, 3, 4};
    // Last of two: the first file is made, but no e-mail may go out with it alone.
    QTest::newRow("e-mail, the last of two") << true << QList<int>{2, 3};
}

// The second document's file cannot be written (a folder has its name): that is
// told once, the documents after it are not made, and no e-mail goes out with
// another document's file.
void TestInvoiceBatch::failedDocumentEndsTheJob()
{
    QFETCH(bool, mail);
    QFETCH(QList<int>, ids);

    const QList<int> inRows = inRowOrder(ids);
    const QDir folder(m_home->path() + QStringLiteral("/pdf-out"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Each document's expected path is either the e-mail temp path or the multi-file name derived
    // from f.pdf, both built with MBatchPdfNames.
    const auto fileOf = [&](int id) {
        return mail ? MBatchPdfNames::emailPath(MAppWnd::pathTemp, numbers.value(id))
                    : MBatchPdfNames::fileName(folder.filePath(QStringLiteral("f.pdf")), ids.size(), 1, id,
                                               numbers.value(id), 1);
    };
    // A directory at the second row's path makes that file impossible to write.
    const QString blocked = fileOf(inRows.at(1));
    QVERIFY(QDir().mkpath(blocked));

    select(ids);
    QStringList recipients;
    QTimer* watch = watchMailDialogs(&recipients);
    m_view->setSendMailMode(mail);
    if (!mail)
        MFileDialog::setNextFileName(folder.filePath(QStringLiteral("f.pdf")));
    m_view->startDocPrintPdf(1);
    QVERIFY(waitForJob(60000));
    watch->stop();

    // No e-mail dialog may have opened.
    QVERIFY2(recipients.isEmpty(), qPrintable(recipients.join(QLatin1Char(' '))));
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    // The exact Polish text must name the blocked path.
    QCOMPARE(shown.at(0).text, QStringLiteral("Nie można zapisać pliku %1: pod tą nazwą istnieje katalog.").arg(blocked));
    // The document before the failure still has a regular file.
    QVERIFY(QFileInfo(fileOf(inRows.at(0))).isFile());
    // For two documents this loop checks nothing; the recipients check above covers that row.
    for (int i = 2; i < inRows.size(); ++i)
        QVERIFY2(!QFile::exists(fileOf(inRows.at(i))), qPrintable(fileOf(inRows.at(i))));
    QVERIFY(!timerHasConnections(m_view->findChild<QTimer*>(QStringLiteral("jobTimer"))));
}

void TestInvoiceBatch::fullDiskIsReportedAndLeavesNoPart_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("PDF") << QStringLiteral("pdf");
    QTest::newRow("e-mail") << QStringLiteral("mail");
    QTest::newRow("print to file") << QStringLiteral("file");
}

// The first document's file runs out of space: told once with its name and the
// reason, the job ends, nothing cut short is left and an older file is kept.
void TestInvoiceBatch::fullDiskIsReportedAndLeavesNoPart()
{
    QFETCH(QString, way);

    const bool mail = way == QLatin1String("mail");
    // E-mail files go to pathTemp's temp folder, so the small file system is mounted there; the
    // other ways use a folder in the home.
    const QString folder = mail ? MAppWnd::pathTemp + QStringLiteral("temp") : m_home->path() + QStringLiteral("/pelny");
    MTestFullDisk disk(folder, 8);
    if (!disk.isMounted())
        QSKIP("A small file system cannot be mounted here.");
    const QList<int> inRows = inRowOrder({2, 3});
    const QString chosen = folder + QStringLiteral("/f.pdf");
    // The target is the first row's file, the one the job is expected to run out of space on.
    const QString target = mail ? MBatchPdfNames::emailPath(MAppWnd::pathTemp, numbers.value(inRows.at(0)))
                                : MBatchPdfNames::fileName(chosen, 2, 1, inRows.at(0), numbers.value(inRows.at(0)), 1);
    // An older file under the target's name must survive the failed write.
    QVERIFY(disk.holdOlderFile(QFileInfo(target).fileName()));

    select({2, 3});
    QStringList recipients;
    QTimer* watch = watchMailDialogs(&recipients);
    // The "file" way goes through the printer dialog's print to file, with 1 as the middle
    // argument; the other two ways go through the PDF job.
    if (way == QLatin1String("file")) {
        MPrintDialog::setAutomatic(true);
        MPrintDialog::setNextPrintToFile(chosen, 1, 0, 0);
        m_view->startDocPrint(1);
    } else {
        m_view->setSendMailMode(mail);
        if (!mail)
            MFileDialog::setNextFileName(chosen);
        m_view->startDocPrintPdf(1);
    }
    const bool ended = waitForJob(60000);
    // Reset on every way, before the verdict, so no later test inherits the automatic dialog.
    MPrintDialog::setAutomatic(false);
    QVERIFY(ended);
    watch->stop();

    QVERIFY(recipients.isEmpty());
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    // The message must name the target, as MTestFullDisk::message builds it.
    QCOMPARE(shown.at(0).text, MTestFullDisk::message(target));
    // The folder holds the same files as before the job: no partial file was left, and the older
    // file is still there.
    QCOMPARE(disk.files(), disk.before());
}

INVOICE_TEST_MAIN(TestInvoiceBatch)
#include "tst_invoicebatch.moc"
