#pragma once

#include "data/tax/MVatSummary.h"

#include <QString>

class MDocTemplate;

// The template object of a statement of selected documents as the document
// list's preview prepares it: landscape, paged with the stored print margins,
// the HTML held back from the text edit, `runs` as its rows and its tax summary,
// `docOpenName` the list it was made from ("INVOICE_SELL", "INVOICE_BUY").
// With `ownTextEdit` the template makes a text edit of its own.
namespace MStatementTemplate {

void prepare(MDocTemplate* docTemplate, const MVatSummary::Sales& runs, const QString& docOpenName,
             bool ownTextEdit);

} // namespace MStatementTemplate
