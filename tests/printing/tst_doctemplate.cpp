/*
 * Checks MDocTemplate, with each test making its own template at screen resolution and with no
 * parent. Most tests first call setTextEdit, because without a text edit every measure reads zero.
 * setPageMargins then yields margins in pixels of 96 dpi and a printer set in millimetres. HTML
 * set on the template reaches the text edit at once or, when import is deferred, only when
 * getTextEdit asks for it; textEditAsSet shows the text edit's contents without importing. Pages
 * collected in the page list, also from a script through `doc.pages`, replace that output once
 * finished, and a text edit the template owns is deleted later.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/program/MOptions.h"
#include "printing/MDocTemplate.h"
#include "printing/MHtmlPageList.h"
#include "printing/MTextDocumentSettings.h"
#include "printing/MTextPrinter.h"

#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QScriptEngine>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

// Lets QMarginsF serve as a QTest column type, which the printer clone rows need.
Q_DECLARE_METATYPE(QMarginsF)

// The run's object itself: what it takes from the options at construction, its
// geometry in pixels of the text edit, the printer it hands to a preview, and
// the text edit it owns or lends.
class TestDocTemplate : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip every test function after it.
    void initTestCase();

    void envelopeWindowFromOption_data();
    void envelopeWindowFromOption();
    void marginsInPixelsOfTheTextEdit();
    void measuresLaidOutHtml_data();
    void measuresLaidOutHtml();
    void deferredImportHoldsHtmlUntilAsked();
    void finishedPagesAreTheOutput_data();
    void finishedPagesAreTheOutput();
    void measuredPagesKeepTheirLayout_data();
    void measuredPagesKeepTheirLayout();
    void withoutTextEditMeasuresNothing();
    void printerCloneTakesStoredMargins_data();
    void printerCloneTakesStoredMargins();
    void ownedTextEditIsReleasedLater_data();
    void ownedTextEditIsReleasedLater();
    void replacedOwnedTextEditIsReleased();

private:
    // Already open when the test object is built, before initTestCase checks it, and held for the
    // whole run.
    MTestDatabase m_db;
};

void TestDocTemplate::initTestCase()
{
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
}

void TestDocTemplate::envelopeWindowFromOption_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QList<int>>("window"); // left, top, right, bottom

    QTest::newRow("cztery wartości") << "115;55;25;45" << QList<int>{115, 55, 25, 45};
    QTest::newRow("inne cztery") << "100;40;30;50" << QList<int>{100, 40, 30, 50};
    // Only left and top are given, so right and bottom are expected as 25 and 45, the same values
    // as in the first row.
    QTest::newRow("dwie wartości") << "120;60" << QList<int>{120, 60, 25, 45};
    // Parts that are not numbers, including the empty third one, are expected as 0: "x" gives left
    // 0 and the empty part gives right 0.
    QTest::newRow("nie liczby") << "x;10;;7" << QList<int>{0, 10, 0, 7};
}

void TestDocTemplate::envelopeWindowFromOption()
{
    QFETCH(QString, option);
    QFETCH(QList<int>, window);

    MOptions::setOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS"), option);
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    // Read once: a later change reaches only templates created afterwards.
    MOptions::setOption(QStringLiteral("ENVELOPE_WINDOW_MARGINS"), QStringLiteral("1;2;3;4"));

    // These are compared after the option was changed, so each value must come from the option
    // text set before construction.
    QCOMPARE(docTemplate.getEnvelopeWindowLeft(), window.at(0));
    QCOMPARE(docTemplate.getEnvelopeWindowTop(), window.at(1));
    QCOMPARE(docTemplate.getEnvelopeWindowRight(), window.at(2));
    QCOMPARE(docTemplate.getEnvelopeWindowBottom(), window.at(3));
}

void TestDocTemplate::marginsInPixelsOfTheTextEdit()
{
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    // Called without arguments, it gives the template a text edit of its own; every getter below
    // needs one, as withoutTextEditMeasuresNothing shows.
    docTemplate.setTextEdit();
    docTemplate.setPageMargins(10, 20, 30, 40.5);

    // Pixels of 96 dpi, the unit of HTML lengths, every value truncated.
    const int dpi = docTemplate.getTextEdit()->logicalDpiY();
    QVERIFY(dpi > 0);
    // Pixels per millimetre: 96 / 25.4 ≈ 3.78, whatever the screen's dpi.
    QCOMPARE(docTemplate.getMMHeight(), 96 / 25.4);
    // 10 mm × 96 / 25.4 = 37.8, truncated to 37; likewise 20 gives 75.6 → 75, 30 gives 113.4 →
    // 113, and 40.5 gives 153.07 → 153.
    QCOMPARE(docTemplate.getMarginLeft(), 37);
    QCOMPARE(docTemplate.getMarginTop(), 75);
    QCOMPARE(docTemplate.getMarginRight(), 113);
    QCOMPARE(docTemplate.getMarginBottom(), 153);

    // Unlike the pixel getters, the printer keeps the margins in millimetres without rounding and
    // takes the text edit's dpi as its resolution.
    const QMarginsF onPrinter = docTemplate.getPrinter()->pageLayout().margins(QPageLayout::Millimeter);
    QCOMPARE(onPrinter.left(), 10.0);
    QCOMPARE(onPrinter.bottom(), 40.5);
    QCOMPARE(docTemplate.getPrinter()->resolution(), dpi);
}

void TestDocTemplate::measuresLaidOutHtml_data()
{
    QTest::addColumn<bool>("deferred");
    QTest::newRow("imported at once") << false;
    QTest::newRow("import deferred") << true;
}

void TestDocTemplate::measuresLaidOutHtml()
{
    QFETCH(bool, deferred);
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setTextEdit();
    // Both rows must measure the same way: laying out for measure happens even while import into
    // the text edit is deferred.
    docTemplate.setImportDeferred(deferred);
    // Pixels of the text edit's resolution are seen as pixels of 96 dpi.
    const double scale = 96.0 / docTemplate.getTextEdit()->logicalDpiY();
    docTemplate.getTextEdit()->document()->setPageSize(QSizeF(600, 900));
    // At 120 dpi the scale is 0.8, so the 600 × 900 page reads as 480 × 720; int() truncates the
    // same way the template is expected to.
    QCOMPARE(docTemplate.getPageWidth(), int(600 * scale));
    QCOMPARE(docTemplate.getPageHeight(), int(900 * scale));

    docTemplate.setHtml(QStringLiteral("<p>Jeden wiersz</p>"));
    // Read after each setHtml, so the height must follow the latest HTML.
    const int oneLine = docTemplate.getDocHeight();
    docTemplate.setHtml(QStringLiteral("<p>Jeden wiersz</p><p>Drugi</p><p>Trzeci</p>"));
    QVERIFY2(docTemplate.getDocHeight() > oneLine, qPrintable(QString::number(docTemplate.getDocHeight())));
    // The laid-out width is the page width, allowing 1 pixel for rounding of the scale.
    QVERIFY(qAbs(docTemplate.getDocWidth() - 600 * scale) <= 1);

    // Content taller than the text edit keeps the page it is measured on.
    QString tall;
    for (int i = 0; i < 200; ++i)
        tall += QStringLiteral("<p>Wiersz %1</p>").arg(i);
    docTemplate.setHtml(tall);
    // Measuring must leave the document's page size at 600 × 900, so page-based getters keep their
    // values.
    QCOMPARE(docTemplate.getTextEdit()->document()->pageSize(), QSizeF(600, 900));
    QCOMPARE(docTemplate.getPageHeight(), int(900 * scale));
    QVERIFY(qAbs(docTemplate.getDocWidth() - 600 * scale) <= 1);
}

void TestDocTemplate::deferredImportHoldsHtmlUntilAsked()
{
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setTextEdit();
    docTemplate.setImportDeferred(true);
    const QString first = QStringLiteral("<p>Pierwszy</p>");
    docTemplate.setHtml(first);
    // heldHtml returns the HTML waiting for import, and textEditAsSet reads the text edit without
    // triggering that import.
    QCOMPARE(docTemplate.heldHtml(), first);
    QVERIFY(docTemplate.textEditAsSet()->toPlainText().isEmpty());

    // Asking for the text edit imports what is held.
    QCOMPARE(docTemplate.getTextEdit()->toPlainText(), QStringLiteral("Pierwszy"));
    // Importing empties what was held.
    QVERIFY(docTemplate.heldHtml().isEmpty());

    // Emptied HTML is held as well, and replaces what the text edit showed.
    docTemplate.setHtml(QString());
    QCOMPARE(docTemplate.textEditAsSet()->toPlainText(), QStringLiteral("Pierwszy"));
    QVERIFY(docTemplate.getTextEdit()->toPlainText().isEmpty());

    // A new text edit drops what was held for the old one; turning deferral off imports.
    docTemplate.setHtml(first);
    docTemplate.setTextEdit();
    QVERIFY(docTemplate.heldHtml().isEmpty());
    QVERIFY(docTemplate.getTextEdit()->toPlainText().isEmpty());
    docTemplate.setHtml(first);
    // Switching deferral off imports the held HTML at once, and later setHtml calls go straight to
    // the text edit.
    docTemplate.setImportDeferred(false);
    QCOMPARE(docTemplate.textEditAsSet()->toPlainText(), QStringLiteral("Pierwszy"));
    docTemplate.setHtml(QStringLiteral("<p>Drugi</p>"));
    QCOMPARE(docTemplate.textEditAsSet()->toPlainText(), QStringLiteral("Drugi"));
}

void TestDocTemplate::finishedPagesAreTheOutput_data()
{
    QTest::addColumn<bool>("deferred");
    QTest::newRow("imported at once") << false;
    QTest::newRow("import deferred") << true;
}

// Pages handed to `doc.pages` become the output only when finished, with the
// page count put in and page breaks between them; HTML set later replaces them,
// and a new text edit starts without them.
void TestDocTemplate::finishedPagesAreTheOutput()
{
    QFETCH(bool, deferred);
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setTextEdit();
    docTemplate.setImportDeferred(deferred);
    docTemplate.textEditAsSet()->document()->setPageSize(QSizeF(600, 900));
    // Declared after docTemplate, so the engine is destroyed first; newQObject's default ownership
    // leaves the template's lifetime to C++.
    QScriptEngine engine;
    engine.globalObject().setProperty(QStringLiteral("doc"), engine.newQObject(&docTemplate));
    // The first two pages use [[PAGES]], which finish replaces with the page count; the setHtml
    // and getDocHeight between page additions check that measuring in the meantime neither ends
    // nor disturbs the page list.
    engine.evaluate(QStringLiteral("doc.pages.setFrame('<html><body>', '</body></html>');"
                                   "doc.pages.addPage('<div><p>Pierwsza z [[PAGES]]</p></div>');"
                                   "doc.setHtml('<p>pomiar</p>'); doc.getDocHeight();"
                                   "doc.pages.addPage('<div><p>Druga z [[PAGES]]</p></div>');"
                                   "doc.pages.addPage('<div><p>Trzecia</p></div>');"));
    QVERIFY(!engine.hasUncaughtException());
    // Adding pages alone does not switch the output to them.
    QVERIFY(!docTemplate.outputInPages());
    // Deferred, the measure is laid out apart and the text edit keeps what it had.
    QCOMPARE(docTemplate.textEditAsSet()->toPlainText(), deferred ? QString() : QStringLiteral("pomiar"));

    engine.evaluate(QStringLiteral("doc.pages.finish();"));
    QVERIFY(docTemplate.outputInPages());
    const MHtmlPageList* pages = docTemplate.pageList();
    QCOMPARE(pages->count(), 3);
    // page(1) is the second page alone inside the frame, with its count filled in.
    QCOMPARE(pages->page(1), QStringLiteral("<html><body><div><p>Druga z 3</p></div></body></html>"));
    // The whole output puts the frame once around all bodies; every page after the first gets
    // page-break-before added to its opening div, while the first page stays as given.
    QCOMPARE(pages->wholeHtml(), QStringLiteral("<html><body><div><p>Pierwsza z 3</p></div>"
                                                "<div style=\"page-break-before:always;\"><p>Druga z 3</p></div>"
                                                "<div style=\"page-break-before:always;\"><p>Trzecia</p></div>"
                                                "</body></html>"));
    QCOMPARE(docTemplate.textEditAsSet()->toPlainText(), deferred ? QString()
                                                                  : QStringLiteral("Pierwsza z 3\nDruga z 3\nTrzecia"));
    // getTextEdit imports the joined pages, and the breaks lay the three paragraphs out on three
    // pages of 900 pixels.
    QCOMPARE(docTemplate.getTextEdit()->toPlainText(), QStringLiteral("Pierwsza z 3\nDruga z 3\nTrzecia"));
    QCOMPARE(docTemplate.getTextEdit()->document()->pageCount(), 3);

    docTemplate.setHtml(QStringLiteral("<p>Nowy</p>"));
    QVERIFY(!docTemplate.outputInPages());
    QCOMPARE(docTemplate.getTextEdit()->toPlainText(), QStringLiteral("Nowy"));

    // Finishing again returns the output to the pages.
    engine.evaluate(QStringLiteral("doc.pages.finish();"));
    QVERIFY(docTemplate.outputInPages());
    // A new text edit clears the pages: none are left and the list is no longer finished.
    docTemplate.setTextEdit();
    QVERIFY(!docTemplate.outputInPages());
    QCOMPARE(docTemplate.pageList()->count(), 0);
    QVERIFY(!docTemplate.pageList()->isFinished());
    QVERIFY(docTemplate.getTextEdit()->toPlainText().isEmpty());
}

void TestDocTemplate::measuredPagesKeepTheirLayout_data()
{
    // measured: whether setHtml lays out the page's HTML before it is handed over; fillLines: how
    // many lines carry user state 1; fill: the fill line's height in pixels on the handed page;
    // kept: whether page 0 is expected to be recorded; tempFolder: whether TMPDIR points to a
    // usable folder.
    QTest::addColumn<bool>("measured");
    QTest::addColumn<int>("fillLines");
    QTest::addColumn<int>("fill");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("tempFolder");

    QTest::newRow("measured, one fill line") << true << 1 << 200 << true << true;
    // The drawing then waits in memory instead of a temporary file.
    QTest::newRow("measured, no temporary folder") << true << 1 << 200 << true << false;
    QTest::newRow("never measured") << false << 1 << 200 << false << true;
    QTest::newRow("two fill lines") << true << 2 << 200 << false << true;
    QTest::newRow("no fill line") << true << 0 << 200 << false << true;
    // Measures are laid out without pages: one filled past the page would print cut off.
    QTest::newRow("filled taller than the page") << true << 1 << 1200 << false << true;
}

// A page handed over with the HTML it was measured as keeps that measure's layout, with
// the page count and the fill line's height put in: it lays out as the page's own HTML.
// A page whose fill line cannot be told, that was not measured or that is filled past the
// page is printed from HTML.
void TestDocTemplate::measuredPagesKeepTheirLayout()
{
    QFETCH(bool, measured);
    QFETCH(int, fillLines);
    QFETCH(int, fill);
    QFETCH(bool, kept);
    QFETCH(bool, tempFolder);

    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setTextEdit();
    docTemplate.setImportDeferred(true);
    docTemplate.textEditAsSet()->document()->setPageSize(QSizeF(600, 900));
    // A table row holding one paragraph whose height comes from its line-height, with a 1 px font;
    // with fill true, -qt-user-state:1 gives its block user state 1, which marks a fill line.
    auto line = [](int height, bool fill) -> QString {
        return QStringLiteral("<table><tr><td><p style=\"margin-top:0px; margin-bottom:0px; line-height:%1px; "
                              "font-size:1px;%2\">&nbsp;</p></td></tr></table>")
            .arg(height)
            .arg(fill ? QStringLiteral(" -qt-user-state:1;") : QString());
    };
    // With fillLines 0 the line stays in place but unmarked; with 2, a second marked line follows
    // it.
    auto page = [&](int height) -> QString {
        return QStringLiteral("<p>Treść strony</p>") + line(height, fillLines > 0) +
               (fillLines > 1 ? line(height, true) : QString()) + QStringLiteral("<p>Strona 1 z [[PAGES]]</p>");
    };
    const QString head = QStringLiteral("<html><body>");
    const QString end = QStringLiteral("</body></html>");

    if (measured) {
        // This HTML is exactly the second argument of addMeasuredPage below, fill height 5
        // included; the row without this measure expects no recording.
        docTemplate.setHtml(head + page(5) + end);
        QVERIFY(docTemplate.getDocHeight() > 0);
    }
    MHtmlPageList* pages = docTemplate.pageList();
    pages->setFrame(head, end);
    // TMPDIR is saved so it can be restored right after addMeasuredPage, so that only that call
    // sees the file as its folder; QDir::tempPath reads TMPDIR on Unix.
    const bool hadTempPath = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tempPath = qgetenv("TMPDIR");
    // A file where the folder should be: nothing can be made in it, not even by root.
    QTemporaryFile notFolder;
    if (!tempFolder) {
        // Opened while TMPDIR still names the real folder, so the file is created there first.
        QVERIFY(notFolder.open());
        qputenv("TMPDIR", QFile::encodeName(notFolder.fileName()));
        // Qt Test fails the row if this expected warning is not printed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The pages' drawings are held in memory")));
    }
    // The handed page is wrapped in a div and its fill line is `fill` pixels high, while the
    // measure used 5; the same height goes in as the third argument.
    pages->addMeasuredPage(QStringLiteral("<div>") + page(fill) + QStringLiteral("</div>"), head + page(5) + end, fill);
    if (hadTempPath)
        qputenv("TMPDIR", tempPath);
    else
        qunsetenv("TMPDIR");
    // A plain page that is never recorded; it makes the count put into the first page's [[PAGES]]
    // equal to 2.
    pages->addPage(QStringLiteral("<div><p>Druga</p></div>"));
    const MTextDocumentSettings settings(docTemplate.textEditAsSet());
    // The body is the whole page size from the settings, with its origin at 0, 0.
    const QRectF body(QPointF(0, 0), settings.pageSize());
    auto drawn = [&]() {
        QImage image(body.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        pages->drawPage(0, &painter);
        return image;
    };
    QImage blank(body.size().toSize(), QImage::Format_ARGB32);
    blank.fill(Qt::white);
    // Not drawn before the page count is known.
    QVERIFY(drawn() == blank);
    pages->finish();

    QCOMPARE(pages->isRecorded(0), kept);
    QVERIFY(!pages->isRecorded(1));
    if (!kept)
        return;
    // The expected picture lays out page 0's final HTML in a new document placed on the same
    // device, then prints its first page; printPage numbers pages from 1, while drawPage numbers
    // them from 0.
    const std::unique_ptr<QTextDocument> imported = settings.newDocument();
    settings.placeOnDevice(imported.get());
    imported->setHtml(pages->page(0));
    QVERIFY(imported->toPlainText().endsWith(QStringLiteral("Strona 1 z 2")));
    QCOMPARE(imported->pageCount(), 1);
    QImage expected = blank;
    {
        QPainter painter(&expected);
        MTextPrinter::printPage(1, &painter, imported.get(), body);
    }
    // Guards against a match between two blank images.
    QVERIFY(expected != blank);
    // The recorded drawing must equal, pixel for pixel, what the page's own HTML prints.
    QVERIFY(drawn() == expected);
}

void TestDocTemplate::withoutTextEditMeasuresNothing()
{
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    // Without setTextEdit, setPageMargins and setHtml leave no text edit behind, and every
    // measure, margin and printer size below reads zero.
    docTemplate.setPageMargins(10, 10, 10, 10);
    docTemplate.setHtml(QStringLiteral("<p>Nic</p>"));

    QCOMPARE(docTemplate.getTextEdit(), static_cast<QTextEdit*>(nullptr));
    QCOMPARE(docTemplate.getDocHeight(), 0);
    QCOMPARE(docTemplate.getDocWidth(), 0);
    QCOMPARE(docTemplate.getPageHeight(), 0);
    QCOMPARE(docTemplate.getPageWidth(), 0);
    QCOMPARE(docTemplate.getMMHeight(), 0.0);
    QCOMPARE(docTemplate.getMarginTop(), 0);
    QCOMPARE(docTemplate.getPrinterPageHeight(), 0);
    QCOMPARE(docTemplate.getPrinterPageWidth(), 0);
}

void TestDocTemplate::printerCloneTakesStoredMargins_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QMarginsF>("margins");

    // Orientation goes through int, since the column needs a type with a declared metatype and
    // QPrinter::Orientation has none.
    QTest::newRow("pionowo") << int(QPrinter::Portrait) << QMarginsF(12, 8, 6, 4);
    QTest::newRow("poziomo") << int(QPrinter::Landscape) << QMarginsF(5, 15, 25, 10);
}

void TestDocTemplate::printerCloneTakesStoredMargins()
{
    QFETCH(int, orientation);
    QFETCH(QMarginsF, margins);

    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setTextEdit();
    docTemplate.setPageOrientation(QPrinter::Orientation(orientation));
    docTemplate.setPageMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    // The clone must not follow what the printer itself was changed to since.
    docTemplate.getPrinter()->setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);

    // The clone is a new printer that the caller deletes, here through QScopedPointer.
    QScopedPointer<QPrinter> clone(docTemplate.getPrinterClone());
    QVERIFY(clone.data() != docTemplate.getPrinter());
    const QPageLayout layout = clone->pageLayout();
    // The margins come from setPageMargins, not from the 1 mm set on the printer afterwards; the
    // page is also expected to be A4, not full page, and at the same resolution.
    QCOMPARE(layout.margins(QPageLayout::Millimeter), margins);
    QCOMPARE(int(layout.orientation()), orientation);
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(clone->fullPage(), false);
    QCOMPARE(clone->resolution(), docTemplate.getPrinter()->resolution());
}

void TestDocTemplate::ownedTextEditIsReleasedLater_data()
{
    QTest::addColumn<bool>("own");
    QTest::newRow("własny") << true;
    QTest::newRow("oddany podglądowi") << false;
}

void TestDocTemplate::ownedTextEditIsReleasedLater()
{
    QFETCH(bool, own);

    QPointer<QTextEdit> textEdit;
    {
        MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
        // A null text edit makes the template create one; `own` says whether the template is to
        // release it.
        docTemplate.setTextEdit(nullptr, own);
        textEdit = docTemplate.getTextEdit();
        QVERIFY(textEdit);
        // Expected read-only, with undo switched off.
        QVERIFY(textEdit->isReadOnly());
        QVERIFY(!textEdit->document()->isUndoRedoEnabled());
    }
    // Destroying the template only schedules the deletion, so the text edit still exists here in
    // both rows.
    QVERIFY2(textEdit, "released at once");
    // Runs pending deferred deletions: the owned text edit goes, and the lent one stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(textEdit.isNull(), own);
    // Deletes the lent text edit; for the owned one the pointer is null, so delete does nothing.
    delete textEdit.data();
}

// A template may set a text edit of its own: the one it replaces must not be lost.
void TestDocTemplate::replacedOwnedTextEditIsReleased()
{
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setTextEdit();
    QPointer<QTextEdit> first = docTemplate.getTextEdit();

    QScriptEngine engine;
    engine.globalObject().setProperty(QStringLiteral("doc"), engine.newQObject(&docTemplate));
    // A script can replace the text edit too, and HTML set after that goes to the new one.
    engine.evaluate(QStringLiteral("doc.setTextEdit(); doc.setHtml('<p>Nowy</p>');"));
    QVERIFY(!engine.hasUncaughtException());

    QVERIFY(docTemplate.getTextEdit() != first.data());
    QCOMPARE(docTemplate.getTextEdit()->toPlainText(), QStringLiteral("Nowy"));
    // The replaced owned text edit must have been scheduled for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
}

INVOICE_TEST_MAIN(TestDocTemplate)
#include "tst_doctemplate.moc"
