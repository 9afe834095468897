/*
 * Drives MInvoicePrintPreview through its PDF, printer and e-mail commands against a fresh home
 * folder and test database, then checks what reached the disk, the message boxes and the dialogs.
 * init builds a window and one invoice (id 12, number format "FV [nr]/[rrrr]", index 3, dated
 * 2014) that every test prints, and createPreview points a preview at it. File and print dialogs
 * are fed their answers in advance through MFileDialog and MPrintDialog. Message boxes and print
 * dialogs are recorded and drained with takeShown, so each test reads only what its own run
 * showed. cleanup tears down the window, the database connection and the home folder in that
 * order.
 */
#include "MFreshHome.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestModalWork.h"
#include "MTestPdf.h"
#include "core/MAppWnd.h"
#include "data/paper/MBatchPdfNames.h"
#include "export/MMailSendDlg.h"
#include "printing/MInvoicePrintPreview.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"
#include "views/MPrintDialog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPrinter>
#include <QSqlDatabase>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The preview tab of one document: PDF files per marking, the e-mail road and
// what it does when a file or a run fails.
class TestInvoicePrintPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writesPdfFiles_data();
    void writesPdfFiles();
    void duplicateIsNamedByItsParent();
    void cancelledDialogsWriteNothing();
    void unwritableFileIsReported();
    void failedRunLeavesNoDocument_data();
    void failedRunLeavesNoDocument();
    void mailsDocumentAsPdf();
    void ownsItsPrinterAndTextEdit();
    void printToFileKeepsTheDialogsChoice_data();
    void printToFileKeepsTheDialogsChoice();
    void printerThatCannotStartIsReported();
    void fullDiskIsReportedAndLeavesNoPart_data();
    void fullDiskIsReportedAndLeavesNoPart();

private:
    // Builds a preview on the shared window for invoice m_idInvoice with the given marking mode
    // and template resource. The caller owns the result; every test wraps it in a QScopedPointer.
    // The printer and text edit are handed to the preview, and ownsItsPrinterAndTextEdit shows the
    // preview disposes of the edit itself.
    MInvoicePrintPreview* createPreview(int docView, const QString& resource = QStringLiteral(":/test_template/document.js"));
    // Closes the e-mail dialog should one open on the next turn of the event loop, and notes it.
    static void closeMailDialogWhenOpened(bool* opened);

    // A fresh home folder and main window per test, replaced in init and released in cleanup.
    QScopedPointer<MFreshHome> m_home;
    QScopedPointer<MAppWnd> m_wnd;
    // Id of the invoice init stores. It is forced to 12, so the expected file names carry "-12-".
    int m_idInvoice = 0;
};

void TestInvoicePrintPreview::initTestCase()
{
    initInvoiceResources();
}

// Runs before every test: new home, new window, and a seller, buyer and invoice that give the
// printed number "FV 3/2014" and the total "1 234,50".
void TestInvoicePrintPreview::init()
{
    m_home.reset(new MFreshHome);
    QVERIFY(m_home->isValid());
    m_wnd.reset(new MAppWnd);
    QVERIFY(!m_wnd->hasEnded());
    // The number format's [nr] takes invoice_index 3 and [rrrr] takes the year of date_put, giving
    // "FV 3/2014" on the page and "FV_3_2014" in file names.
    const qint64 idSeller =
        MTestDatabase::insert(QStringLiteral("invoice_seller"), {{"invoice_index_format_text", "FV [nr]/[rrrr]"}});
    // The buyer's e-mail is what mailsDocumentAsPdf expects to find in the mail dialog's recipient
    // field.
    const qint64 idBuyer =
        MTestDatabase::insert(QStringLiteral("invoice_buyer"), {{"firm", "Beta"}, {"email", "biuro@beta.pl"}});
    m_idInvoice = int(MTestDatabase::insert(
        QStringLiteral("invoice"), {{"id", 12}, {"invoice_kind", 0}, {"invoice_index", 3}, {"id_seller", idSeller},
                                    {"id_buyer", idBuyer}, {"global_brutto", 1234.5}, {"date_put", "2014-03-01"}}));
    // Confirms the insert kept the explicit id, since file names and the duplicate's parent link
    // rely on 12.
    QCOMPARE(m_idInvoice, 12);
    // Drains anything recorded before this test, so a later takeShown sees only this test's boxes
    // and print dialogs.
    MMessageBox::takeShown();
    MPrintDialog::takeShown();
}

void TestInvoicePrintPreview::cleanup()
{
    // The window goes first, then the default connection is removed, then the home folder.
    // QSqlDatabase::removeDatabase expects no object still using the connection.
    m_wnd.reset();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    m_home.reset();
}

MInvoicePrintPreview* TestInvoicePrintPreview::createPreview(int docView, const QString& resource)
{
    // The fourth argument is left null. The preview takes the new printer and text edit.
    auto* preview = new MInvoicePrintPreview(m_wnd.data(), new QPrinter, new QTextEdit, nullptr);
    preview->setIdRecord(m_idInvoice);
    preview->setDocView(docView);
    preview->setTemplate(resource);
    return preview;
}

// QTimer::singleShot(0) runs the lambda on the next turn of the event loop. A modal dialog's own
// loop gives it that turn while it is open. If no MMailSendDlg is the active modal widget by then,
// *opened stays false, which is what the failure tests assert.
void TestInvoicePrintPreview::closeMailDialogWhenOpened(bool* opened)
{
    QTimer::singleShot(0, [opened] {
        if (auto* dlg = qobject_cast<MMailSendDlg*>(QApplication::activeModalWidget())) {
            *opened = true;
            dlg->close();
        }
    });
}

// Each row gives the name typed in the file dialog, the marking mode passed to startDocPrintPdf,
// the files expected and the marking printed on each.
void TestInvoicePrintPreview::writesPdfFiles_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("docView");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("markings");

    // Mode 3 writes one file per marking. Each name is the chosen base, the invoice id, the number
    // with blanks and slashes turned into underscores, and the marking: "FV" →
    // "FV-12-FV_3_2014-oryginal.pdf" and "...-kopia.pdf".
    QTest::newRow("original and copy as two files")
        << QStringLiteral("faktury/FV.pdf") << 3
        << QStringList{QStringLiteral("faktury/FV-12-FV_3_2014-oryginal.pdf"),
                       QStringLiteral("faktury/FV-12-FV_3_2014-kopia.pdf")}
        << QStringList{QStringLiteral("ORYGINAŁ"), QStringLiteral("KOPIA")};
    // A name without a suffix gets ".pdf" appended. A name with another suffix ("faktura.2014") is
    // written as given.
    QTest::newRow("no suffix gets .pdf") << QStringLiteral("faktura") << 1 << QStringList{QStringLiteral("faktura.pdf")}
                                         << QStringList{QStringLiteral("ORYGINAŁ")};
    QTest::newRow("other suffix kept") << QStringLiteral("faktura.2014") << 2
                                       << QStringList{QStringLiteral("faktura.2014")}
                                       << QStringList{QStringLiteral("KOPIA")};
    // Mode -1 falls back to the preview's own mode. The preview is built with 4, which prints both
    // markings as "ORYGINAŁ | KOPIA" on one page.
    QTest::newRow("the stored marking") << QStringLiteral("faktura.pdf") << -1
                                        << QStringList{QStringLiteral("faktura.pdf")}
                                        << QStringList{QStringLiteral("ORYGINAŁ | KOPIA")};
}

void TestInvoicePrintPreview::writesPdfFiles()
{
    QFETCH(QString, chosen);
    QFETCH(int, docView);
    QFETCH(QStringList, files);
    QFETCH(QStringList, markings);

    const QDir folder(m_home->path());
    QVERIFY(folder.mkpath(QStringLiteral("faktury")));
    // Built with mode 4, so only the "the stored marking" row takes its mode from the preview. The
    // other rows pass their own.
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(4));
    MFileDialog::setNextFileName(folder.filePath(chosen));
    preview->startDocPrintPdf(docView);

    QVERIFY(MMessageBox::takeShown().isEmpty());
    // Every expected file must exist with one page that carries the number and "Razem 1 234,50 "
    // followed by its marking, compared case-insensitively.
    for (int i = 0; i < files.size(); ++i) {
        const QStringList pages = MTestPdf::pageTexts(folder.filePath(files.at(i)));
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.at(0).contains(QStringLiteral("FV 3/2014")), qPrintable(pages.at(0)));
        QVERIFY2(pages.at(0).contains(QStringLiteral("Razem 1 234,50 ") + markings.at(i), Qt::CaseInsensitive),
                 qPrintable(pages.at(0)));
    }
    // Counts the files in the folder of the first expected file, so an extra or stray file written
    // there fails the test.
    const QStringList written = QDir(QFileInfo(folder.filePath(files.at(0))).absolutePath()).entryList(QDir::Files);
    QCOMPARE(written.size(), files.size());
    // After a successful write, the folder of the chosen file is stored as PRINT_PDF_PATH, e.g.
    // <home>/faktury for "faktury/FV.pdf".
    QCOMPARE(MAppWnd::option(QStringLiteral("PRINT_PDF_PATH")), QFileInfo(folder.filePath(chosen)).absolutePath());
}

// A document whose id_parent_invoice is 12 is named with its own id (13) but with the number of
// its parent, FV 3/2014.
void TestInvoicePrintPreview::duplicateIsNamedByItsParent()
{
    MTestDatabase::insert(QStringLiteral("invoice"), {{"id", 13}, {"invoice_kind", 5}, {"id_parent_invoice", 12},
                                                      {"date_put", "2014-03-02"}});
    const QDir folder(m_home->path());
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(1));
    preview->setIdRecord(13);
    // Mode 3 with base "D" gives the two files "D-13-FV_3_2014-kopia.pdf" and
    // "D-13-FV_3_2014-oryginal.pdf", compared after sorting.
    MFileDialog::setNextFileName(folder.filePath(QStringLiteral("D.pdf")));
    preview->startDocPrintPdf(3);
    QVERIFY(MMessageBox::takeShown().isEmpty());
    QStringList written = folder.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    written.sort();
    QCOMPARE(written, (QStringList{QStringLiteral("D-13-FV_3_2014-kopia.pdf"),
                                   QStringLiteral("D-13-FV_3_2014-oryginal.pdf")}));
}

// With no file name queued, the PDF command writes nothing and leaves the stored folder as it was.
// With the print dialog not automatic, the printer command shows its dialog once and ends without
// a message box.
void TestInvoicePrintPreview::cancelledDialogsWriteNothing()
{
    MAppWnd::setOption(QStringLiteral("PRINT_PDF_PATH"), QStringLiteral("/nie/ma/takiego"));
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(1));
    preview->startDocPrintPdf(-1);
    QCOMPARE(MAppWnd::option(QStringLiteral("PRINT_PDF_PATH")), QStringLiteral("/nie/ma/takiego"));
    preview->startDocPrint(3);
    QCOMPARE(MPrintDialog::takeShown(), QStringList{QStringLiteral("Ustawienia drukarki")});
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestInvoicePrintPreview::unwritableFileIsReported()
{
    const QDir folder(m_home->path());
    // A directory is made under the chosen file name, so the PDF cannot be created there. One
    // critical box naming that path is expected.
    QVERIFY(folder.mkpath(QStringLiteral("faktura.pdf")));
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(1));
    MFileDialog::setNextFileName(folder.filePath(QStringLiteral("faktura.pdf")));
    preview->startDocPrintPdf(-1);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).text.contains(folder.filePath(QStringLiteral("faktura.pdf"))), qPrintable(shown.at(0).text));
}

// The same failing template is run once through the PDF command and once through the e-mail
// command.
void TestInvoicePrintPreview::failedRunLeavesNoDocument_data()
{
    QTest::addColumn<bool>("mail");
    QTest::newRow("pdf") << false;
    QTest::newRow("e-mail") << true;
}

void TestInvoicePrintPreview::failedRunLeavesNoDocument()
{
    QFETCH(bool, mail);

    // throws.js makes the template run fail. Each route must show exactly one "Błąd szablonu
    // wydruku" box and leave no PDF in the home folder or in the temporary folder the e-mail route
    // uses.
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(3, QStringLiteral(":/test_template/throws.js")));
    bool mailDialogOpened = false;
    closeMailDialogWhenOpened(&mailDialogOpened);
    if (mail) {
        preview->doSendMailPdf();
    } else {
        MFileDialog::setNextFileName(QDir(m_home->path()).filePath(QStringLiteral("FV.pdf")));
        preview->startDocPrintPdf(-1);
    }
    // Gives the pending single-shot its turn, so mailDialogOpened holds whether a mail dialog was
    // ever up.
    QCoreApplication::processEvents();
    QVERIFY(!mailDialogOpened);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, QStringLiteral("Błąd szablonu wydruku"));
    QVERIFY(QDir(m_home->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    QVERIFY(QDir(MAppWnd::pathTemp + QStringLiteral("temp")).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

void TestInvoicePrintPreview::mailsDocumentAsPdf()
{
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(1));
    QString recipient;
    QPointer<QWidget> opened;
    // Waits for an MMailSendDlg to become the active modal widget, reads its recipient field and
    // closes it. waitDone reports whether that happened.
    MTestModalWork read(QStringLiteral("the mail dialog"), MTestModalWork::activeModal<MMailSendDlg>(),
                        [&](QWidget* dialog) {
                            opened = dialog;
                            recipient = dialog->findChild<QLineEdit*>(QStringLiteral("recipient"))->text();
                            dialog->close();
                        });
    preview->doSendMailPdf();
    QVERIFY(read.waitDone());
    QCOMPARE(recipient, QStringLiteral("biuro@beta.pl"));
    // The closed dialog must also be destroyed, not just hidden. The QPointer turns null once it
    // is deleted.
    QTRY_VERIFY(opened.isNull());

    // The attachment's name is "email_" plus the MD5 hex of the printed number "FV 3/2014", under
    // the temporary folder's temp directory.
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayLiteral("FV 3/2014"), QCryptographicHash::Md5).toHex());
    const QString attachment = MAppWnd::pathTemp + QStringLiteral("temp/email_") + md5 + QStringLiteral(".pdf");
    const QStringList pages = MTestPdf::pageTexts(attachment);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.at(0).contains(QStringLiteral("FV 3/2014")), qPrintable(pages.at(0)));

    // E-mail mode ends with the operation: the next PDF command asks for a file.
    MAppWnd::setOption(QStringLiteral("PRINT_PDF_PATH"), m_home->path());
    // No file name is queued here. The check is only that the file dialog opened in the stored PDF
    // folder rather than writing the mail attachment again.
    preview->startDocPrintPdf(-1);
    QCOMPARE(MFileDialog::lastFolder(), m_home->path());
}

// The text edit outlives the delete of the preview but is gone after later turns of the event
// loop. QTRY_VERIFY keeps processing events until then.
void TestInvoicePrintPreview::ownsItsPrinterAndTextEdit()
{
    auto* edit = new QTextEdit;
    QPointer<QTextEdit> watched(edit);
    auto* preview = new MInvoicePrintPreview(m_wnd.data(), new QPrinter, edit, nullptr);
    QCOMPARE(preview->accessibleName(), QStringLiteral("MInvoicePrintPreview"));
    delete preview;
    QVERIFY(!watched.isNull());
    QTRY_VERIFY(watched.isNull());
}

// Rows drive the automatic print dialog's "print to file" with a file, copies and a page range. A
// range of 0 to 0 stands for the whole document in every row here.
void TestInvoicePrintPreview::printToFileKeepsTheDialogsChoice_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("docView");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<QStringList>("files");
    // Per file, a text of each of its pages, joined by " | ".
    QTest::addColumn<QStringList>("pages");

    const QString document = QStringLiteral(":/test_template/document.js");
    const QString twoPages = QStringLiteral(":/test_template/two_pages.js");
    QTest::newRow("one copy") << document << 1 << 1 << 0 << 0 << QStringList{"wydruk.pdf"}
                              << QStringList{"FV 3/2014 Razem 1 234,50 ORYGINAŁ"};
    // Mode 2 with two copies prints the KOPIA page twice into one file.
    QTest::newRow("two copies") << document << 2 << 2 << 0 << 0 << QStringList{"wydruk.pdf"}
                                << QStringList{"FV 3/2014 Razem 1 234,50 KOPIA | "
                                               "FV 3/2014 Razem 1 234,50 KOPIA"};
    // Mode 3 splits into two files even when printing to a file, named like the PDF command's
    // files, with "wydruk" as the base.
    QTest::newRow("original and copy as two files")
        << document << 3 << 1 << 0 << 0
        << QStringList{"wydruk-12-FV_3_2014-oryginal.pdf", "wydruk-12-FV_3_2014-kopia.pdf"}
        << QStringList{"FV 3/2014 Razem 1 234,50 ORYGINAŁ", "FV 3/2014 Razem 1 234,50 KOPIA"};
    QTest::newRow("second page only") << twoPages << 1 << 1 << 2 << 2 << QStringList{"wydruk.pdf"}
                                      << QStringList{"Druga strona"};
    // Two copies of pages 1–2 come out collated: 1, 2, 1, 2.
    QTest::newRow("both pages twice") << twoPages << 1 << 2 << 1 << 2 << QStringList{"wydruk.pdf"}
                                      << QStringList{"Pierwsza strona | Druga strona | Pierwsza strona | Druga strona"};
}

// "Drukuj do pliku (PDF)" in the printer dialog: the chosen file, copies and pages
// reach the printed file.
void TestInvoicePrintPreview::printToFileKeepsTheDialogsChoice()
{
    QFETCH(QString, resource);
    QFETCH(int, docView);
    QFETCH(int, copies);
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(QStringList, files);
    QFETCH(QStringList, pages);

    const QDir folder(m_home->path() + QStringLiteral("/wydruki"));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(1, resource));
    // The print dialog accepts its queued choice without user input. It is switched off right
    // after the call so later tests get the normal dialog.
    MPrintDialog::setAutomatic(true);
    MPrintDialog::setNextPrintToFile(folder.filePath(QStringLiteral("wydruk.pdf")), copies, fromPage, toPage);
    preview->startDocPrint(docView);
    MPrintDialog::setAutomatic(false);

    QVERIFY(MMessageBox::takeShown().isEmpty());
    QStringList written = folder.entryList(QDir::Files);
    QStringList expected = files;
    written.sort();
    expected.sort();
    QCOMPARE(written, expected);
    for (int i = 0; i < files.size(); ++i) {
        const QStringList printed = MTestPdf::pageTexts(folder.filePath(files.at(i)));
        // A row's page texts are joined by " | "; split back, they give one expected text per
        // printed page.
        const QStringList wanted = pages.at(i).split(QStringLiteral(" | "));
        QCOMPARE(printed.size(), wanted.size());
        for (int page = 0; page < printed.size(); ++page)
            QVERIFY2(printed.at(page).contains(wanted.at(page)), qPrintable(printed.join(QStringLiteral(" | "))));
    }
}

// Without a printer to start (no printer of that name, no file), the user is told.
void TestInvoicePrintPreview::printerThatCannotStartIsReported()
{
    QScopedPointer<MInvoicePrintPreview> preview(createPreview(1));
    MPrintDialog::setAutomatic(true);
    // A printer name no system printer has, so printing cannot start and one critical "Drukowanie"
    // box is expected.
    MPrintDialog::setNextPrinterName(QStringLiteral("Nie ma takiej drukarki"));
    preview->startDocPrint(1);
    MPrintDialog::setAutomatic(false);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QCOMPARE(shown.at(0).title, QStringLiteral("Drukowanie"));
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("Nie można rozpocząć drukowania")), qPrintable(shown.at(0).text));
}

// The three routes that write a file: a chosen PDF, the e-mail attachment and printing to a file.
void TestInvoicePrintPreview::fullDiskIsReportedAndLeavesNoPart_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("PDF") << QStringLiteral("pdf");
    QTest::newRow("e-mail") << QStringLiteral("mail");
    QTest::newRow("print to file") << QStringLiteral("file");
}

// A file that runs out of space is reported with its name and the reason; the
// cut-short file is removed, an older file of its name kept, nothing is mailed.
void TestInvoicePrintPreview::fullDiskIsReportedAndLeavesNoPart()
{
    QFETCH(QString, way);

    const bool mail = way == QLatin1String("mail");
    // The e-mail route writes into the temporary folder's temp directory, so the small file system
    // is mounted there instead of in the home folder.
    const QString folder = mail ? MAppWnd::pathTemp + QStringLiteral("temp") : m_home->path() + QStringLiteral("/pelny");
    // MTestFullDisk gives the folder a small file system. Without one on this machine the test is
    // skipped.
    MTestFullDisk disk(folder, 8);
    if (!disk.isMounted())
        QSKIP("A small file system cannot be mounted here.");
    const QString target =
        mail ? MBatchPdfNames::emailPath(MAppWnd::pathTemp, QStringLiteral("FV 3/2014")) : folder + QStringLiteral("/faktura.pdf");
    // A file of the target's name is placed there first. disk.before() records that state, and the
    // run must leave it unchanged.
    QVERIFY(disk.holdOlderFile(QFileInfo(target).fileName()));

    QScopedPointer<MInvoicePrintPreview> preview(createPreview(1));
    bool mailDialogOpened = false;
    closeMailDialogWhenOpened(&mailDialogOpened);
    if (mail) {
        preview->doSendMailPdf();
    } else if (way == QLatin1String("pdf")) {
        MFileDialog::setNextFileName(target);
        preview->startDocPrintPdf(-1);
    } else {
        MPrintDialog::setAutomatic(true);
        MPrintDialog::setNextPrintToFile(target, 1, 0, 0);
        preview->startDocPrint(1);
        MPrintDialog::setAutomatic(false);
    }
    // Lets the mail dialog closer run, so a dialog opened after the failed write would be noticed.
    QCoreApplication::processEvents();

    QVERIFY(!mailDialogOpened);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    // The message must be exactly the one MTestFullDisk builds for the target path.
    QCOMPARE(shown.at(0).text, MTestFullDisk::message(target));
    QCOMPARE(disk.files(), disk.before());
}

// The Q_OBJECT class is declared in this .cpp, so its moc output is included after it.
INVOICE_TEST_MAIN(TestInvoicePrintPreview)
#include "tst_invoiceprintpreview.moc"
