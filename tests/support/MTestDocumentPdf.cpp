#include "MTestDocumentPdf.h"

#include "printing/MDocTemplate.h"
#include "printing/MTemplateRun.h"

#include <QScriptEngine>

bool MTestDocumentPdf::print(int idRecord, const QString& fileName, int docView)
{
    MDocTemplate docTemplate(QPrinter::ScreenResolution, nullptr);
    docTemplate.isPdf(true);
    docTemplate.getPrinter()->setOutputFormat(QPrinter::PdfFormat);
    docTemplate.getPrinter()->setOutputFileName(fileName);
    docTemplate.setTextEdit(nullptr, true);
    docTemplate.setImportDeferred(true);
    docTemplate.setPageMargins(10, 10, 10, 10);
    docTemplate.isPaging(true);
    docTemplate.setDocView(docView);
    docTemplate.setIdRecord(idRecord);
    QScriptEngine engine;
    return MTemplateRun::print(&engine, &docTemplate, QStringLiteral(":/template/invoice.js"), nullptr);
}
