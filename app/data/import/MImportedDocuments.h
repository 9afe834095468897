#pragma once

#include <QVector>

class MImportWatch;

// The documents whose amounts the rows an import stored bear on, for the
// repair after it: the documents it added, those its lines, VAT summaries
// and links were added to, and those that take a product or rating snapshot
// it added. The repair adds the documents these link to.
class MImportedDocuments
{
public:
    // False when the repair must recompute every document: the import
    // changed or deleted rows, that were there before it, of a table the
    // amounts come from, or added VAT rates, by whose names every line finds
    // its rate; or the documents could not be read. `ids` gets the
    // documents' ids, in no order.
    static bool read(const MImportWatch& watch, QVector<qint64>* ids);
};
