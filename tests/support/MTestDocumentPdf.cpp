/*
 * Prints a document template into a PDF file for tests. setUp() switches a template to PDF output
 * with paging and margins of 10, and print() runs the template's script through MTemplateRun in a
 * fresh script engine. The record overload builds a screen-resolution template for one record and
 * view, then hands it to the resource overload.
 */
#include "MTestDocumentPdf.h"

#include "MTestEnvironment.h"
#include "printing/MDocTemplate.h"
#include "printing/MTemplateRun.h"

#include <QScriptEngine>
#include <QtTest>

bool MTestDocumentPdf::print(int idRecord, const QString& fileName, int docView)
{
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.setDocView(docView);
    docTemplate.setIdRecord(idRecord);
    return print(docTemplate, QStringLiteral(":/template/invoice.js"), fileName);
}

void MTestDocumentPdf::setUp(MDocTemplate& docTemplate, const QString& fileName)
{
    docTemplate.isPdf(true);
    docTemplate.getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    docTemplate.getPrinter()->setOutputFileName(fileName);
    docTemplate.setTextEdit(nullptr, true);
    docTemplate.setImportDeferred(true);
    docTemplate.setPageMargins(10, 10, 10, 10);
    docTemplate.isPaging(true);
}

bool MTestDocumentPdf::print(MDocTemplate& docTemplate, const QString& resource, const QString& fileName)
{
    setUp(docTemplate, fileName);
    QScriptEngine engine;
    if (MTemplateRun::print(&engine, &docTemplate, resource, nullptr))
        return true;
    // On failure, the texts the program showed in its boxes are taken so they go into the test's
    // failure message; with none, the message says that no box told why.
    const QString told = takeShownTexts();
    QTest::qFail(qPrintable(QStringLiteral("%1 was not printed to %2: %3")
                                .arg(resource, fileName, told.isEmpty() ? QStringLiteral("no box told why") : told)),
                 __FILE__, __LINE__);
    return false;
}
