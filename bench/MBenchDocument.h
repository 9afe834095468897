#pragma once

#include "data/documents/MDocumentSave.h"

#include <QString>

// A document for the benchmarks to save, as the editor leaves it in its working tables.
namespace MBenchDocument {

// Runs `sql` on the default connection and gives the id it inserted; ends the
// program when it fails.
int exec(const QString& sql);

struct Mix
{
    int kind;
    bool grossBase;
    int currency; // 0: PLN
    bool amountDiscount;
};

// A document as the editor leaves it in the working tables: its seller, buyer,
// rating and `lines` lines over products of several rates.
MDocumentSaveState compose(int lines, const Mix& mix, int serial);

// A VAT invoice of the generated database's records (MBenchDatabase), issued on `issued`
// by its first seller to buyer `buyer`, of `lines` lines of its products picked by
// `serial`, taken into the working tables as the editor takes them, numbered next in
// the seller's series. Empty text, or why it could not be made.
QString composeOfRecords(int buyer, int lines, int serial, const QDate& issued, MDocumentSaveState* state);

} // namespace MBenchDocument
