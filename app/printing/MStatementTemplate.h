#pragma once

#include "data/tax/MVatSummary.h"

#include <QString>

class MDocTemplate;

// The template object of a statement of selected documents as the document
// list's preview prepares it: its pages as preparePages() sets them, `runs` as
// its rows and its tax summary, `docOpenName` the list it was made from
// ("INVOICE_SELL", "INVOICE_BUY").
namespace MStatementTemplate {

void prepare(MDocTemplate* docTemplate, const MVatSummary::Sales& runs, const QString& docOpenName,
             bool ownTextEdit);

// The pages of a statement or a VAT register: landscape, paged with the stored
// print margins and page size, the HTML held back from the text edit. With
// `ownTextEdit` the template makes a text edit of its own.
void preparePages(MDocTemplate* docTemplate, bool ownTextEdit);

} // namespace MStatementTemplate
