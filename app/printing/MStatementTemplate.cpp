/*
 * Readies a template object for a statement run. preparePages() sets the page shape and output
 * mode. prepare() then adds the runs' records and note and the source list's name, and starts the
 * run as not aborted, not generated and at page 1.
 */
#include "printing/MStatementTemplate.h"

#include "printing/MDocTemplate.h"
#include "printing/MPrinterMargins.h"
#include "printing/MTemplateRun.h"

void MStatementTemplate::prepare(MDocTemplate* docTemplate, const MVatSummary::Sales& runs,
                                 const QString& docOpenName, bool ownTextEdit)
{
    preparePages(docTemplate, ownTextEdit);
    docTemplate->setIdRecord(runs.runId);
    docTemplate->setIdSummaryRecord(runs.summaryRunId);
    docTemplate->setSummaryNote(runs.note);
    docTemplate->setDocOpenName(docOpenName);
    docTemplate->setDocAborted(false);
    docTemplate->setDocGenerated(false);
    docTemplate->setPageGenerated(1);
}

void MStatementTemplate::preparePages(MDocTemplate* docTemplate, bool ownTextEdit)
{
    docTemplate->setPageOrientation(QPrinter::Landscape);
    docTemplate->setTextEdit(nullptr, ownTextEdit);
    // The pages are printed from the page list; the text edit takes them in
    // only when something asks for it.
    docTemplate->setImportDeferred(true);
    // The margins are all zero unless MPrinterMargins::load() has run first.
    MPrinterMargins::applyTo(docTemplate);
    docTemplate->isPaging(true);
    MTemplateRun::setPageSize(docTemplate);
}
