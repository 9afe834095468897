/*
 * Runs a print template script against an MDocTemplate and sends what it made to paper or to a PDF
 * file. run() evaluates the cached, compiled template in a pushed context where it sees the
 * template as `doc`, and it recovers from any uncaught exception. print() chains run() with
 * output(), and output() writes through printDocument(). printDocument() takes the page list, the
 * held-back HTML split into pages, or the text edit. setPageSize() keeps the text edit's page in
 * step with the printer's page rectangle before and after each run.
 */
#include "MTemplateRun.h"

#include "data/paper/MPdfFileWrite.h"
#include "printing/MDocTemplate.h"
#include "printing/MHtmlPageList.h"
#include "printing/MHtmlPages.h"
#include "printing/MTextPrinter.h"
#include "views/MMessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPrinter>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptProgram>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MTemplateRun", text);
}

void reportFailure(const QString& resource, const QString& text, QWidget* parent)
{
    MMessageBox::critical(parent, tr("Błąd szablonu wydruku"),
                          tr("Nie wygenerowano dokumentu, bo szablon %1 zawiera błąd:\n%2").arg(resource, text));
}

// The template's program, compiled on its first run and kept for the next runs of
// the same text: compiling took a good part of a one-page invoice's time.
QScriptProgram compiledTemplate(const QString& resource, const QString& text)
{
    // The cache holds one compiled program per resource path for the life of the process. A
    // changed text for the same path is compiled again and replaces the old program.
    static QHash<QString, QScriptProgram> compiled;
    QScriptProgram& program = compiled[resource];
    if (program.sourceCode() != text)
        program = QScriptProgram(text, QString(), 1);
    return program;
}

} // namespace

bool MTemplateRun::run(QScriptEngine* engine, MDocTemplate* docTemplate, const QString& resource, QWidget* parent)
{
    // The template lays its text out against the printer's current page, so the size is set before
    // it runs.
    setPageSize(docTemplate);
    // Without this, pages left by an earlier run would be printed along with this run's pages.
    docTemplate->pageList()->clear();

    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Template %s cannot be read: %s", qPrintable(resource), qPrintable(file.errorString()));
        reportFailure(resource, tr("nie można go odczytać."), parent);
        docTemplate->setHtml(QString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The codec is chosen from the bytes themselves: a charset declaration in the HTML or a byte
    // order mark.
    const QScriptProgram program = compiledTemplate(resource, Qt::codecForHtml(bytes)->toUnicode(bytes));

    // A fresh activation object holds `doc` and the template's own top-level variables, and
    // popContext() drops them all.
    QScriptContext* context = engine->pushContext();
    context->activationObject().setProperty(QStringLiteral("doc"), engine->newQObject(docTemplate));
    engine->evaluate(program);

    // The message and line are read here, before clearExceptions() wipes them.
    const bool failed = engine->hasUncaughtException();
    const QString message = failed ? engine->uncaughtException().toString() : QString();
    const int line = failed ? engine->uncaughtExceptionLineNumber() : 0;
    engine->popContext();
    if (failed)
        engine->clearExceptions();
    // The template's strings, a long register's text among them, are garbage now;
    // collected before the output is printed rather than held beside it.
    engine->collectGarbage();

    // Set again after the run, so that the text edit's page follows the printer's page as the run
    // left it.
    setPageSize(docTemplate);

    if (failed) {
        qWarning("Template %s stopped at line %d: %s", qPrintable(resource), line, qPrintable(message));
        reportFailure(resource, tr("wiersz %1: %2").arg(line).arg(message), parent);
        // Pages the template added before it stopped are dropped, so a failed run prints nothing
        // partial.
        docTemplate->pageList()->clear();
        docTemplate->setHtml(QString());
        return false;
    }
    return true;
}

bool MTemplateRun::print(QScriptEngine* engine, MDocTemplate* docTemplate, const QString& resource, QWidget* parent)
{
    if (!run(engine, docTemplate, resource, parent))
        return false;
    // An aborted run counts as done: it returns true with nothing printed.
    return docTemplate->isDocAborted() || output(docTemplate, docTemplate->getPrinter(), parent);
}

bool MTemplateRun::printDocument(MDocTemplate* docTemplate, QPrinter* printer, bool preview)
{
    if (docTemplate->outputInPages()) {
        const MHtmlPageList* list = docTemplate->pageList();
        // The page list is used when it has several pages or its single page is recorded. With one
        // unrecorded page, or none, the document prints from the text edit.
        if (list->count() > 1 || (list->count() == 1 && list->isRecorded(0))) {
            MTextPrinter::DrawnSections drawn;
            drawn.title = list->title();
            // Recorded pages are drawn from their recording instead of being laid out again.
            drawn.has = [list](int i) { return list->isRecorded(i); };
            drawn.draw = [list](int i, QPainter* painter) { return list->drawPage(i, painter); };
            return MTextPrinter::printPages(
                list->count(), [list](int i) { return list->page(i); }, docTemplate->textEditAsSet(), printer,
                preview, drawn);
        }
        return MTextPrinter::print(docTemplate->getTextEdit(), printer, preview);
    }
    // HTML held back from the text edit is split into pages. When that yields no pages, the text
    // edit is printed as it is.
    const QStringList pages = MHtmlPages::split(docTemplate->heldHtml());
    if (pages.isEmpty())
        return MTextPrinter::print(docTemplate->getTextEdit(), printer, preview);
    return MTextPrinter::printPages(pages, docTemplate->textEditAsSet(), printer, preview);
}

bool MTemplateRun::output(MDocTemplate* docTemplate, QPrinter* printer, QWidget* parent)
{
    // An empty output file name means paper; anything else is the path of a PDF file.
    const QString target = printer->outputFileName();
    if (target.isEmpty()) {
        if (printDocument(docTemplate, printer, false))
            return true;
        const QString name = printer->printerName();
        MMessageBox::critical(parent, tr("Drukowanie"),
                              name.isEmpty() ? tr("Nie można rozpocząć drukowania: drukarka jest niedostępna.")
                                             : tr("Nie można rozpocząć drukowania na drukarce %1.").arg(name));
        return false;
    }

    MPdfFileWrite file(target);
    bool written = file.open();
    if (written) {
        // The printer writes to the temporary name, and it gets the user's file name back right
        // after printing, whether printing worked or not.
        printer->setOutputFileName(file.writeName());
        const bool printed = printDocument(docTemplate, printer, false);
        printer->setOutputFileName(target);
        if (printed) {
            written = file.commit();
        } else {
            file.abandon(tr("nie można rozpocząć zapisu"));
            written = false;
        }
    }
    if (!written)
        MMessageBox::critical(parent, tr("Eksport PDF"), file.errorText());
    return written;
}

void MTemplateRun::setPageSize(MDocTemplate* docTemplate)
{
    // Without a text edit there is no document page to size.
    QTextEdit* textEdit = docTemplate->textEditAsSet();
    if (!textEdit)
        return;
    QPrinter* printer = docTemplate->getPrinter();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    // The pixels are scaled by the DPI ratio and truncated. For example, a paint rectangle 4960
    // pixels wide on a printer with a logical DPI of 600 gives 4960 * 96 / 600 = 793 for a text
    // edit at 96 DPI.
    const int width = page.width() * textEdit->logicalDpiX() / printer->logicalDpiX();
    const int height = page.height() * textEdit->logicalDpiY() / printer->logicalDpiY();
    // Setting a page size lays the whole document out anew, even the same size.
    const QSizeF size(width, height);
    if (textEdit->document()->pageSize() != size)
        textEdit->document()->setPageSize(size);
}
