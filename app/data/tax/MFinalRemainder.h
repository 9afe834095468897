#pragma once

#include <QString>
#include <QVariantList>

// What a final invoice (kinds 23, 24) leaves after its joined advances, per VAT
// rate, in the document's own currency (its VAT also in PLN): its whole amounts
// less the advances' part amounts, the rows the VAT register counts for it
// (MTaxRows). A final correction's remainder is taken as the difference to the
// remainder of the document it corrects. On the default connection; ids are
// whole numbers.
class MFinalRemainder
{
public:
    // A SELECT of one row per summary row of document `id`'s remainder, with the
    // columns _netto_price_, _vat_name_, _vat_price_, _brutto_price_, _vat_kind_
    // and _vat_val_, the three amounts negated when `negated`; for the caller to
    // sum per rate name. Only for the final kinds: other kinds give no rows.
    static QString select(int id, bool negated);

    // Rate name, net, VAT, VAT in PLN and gross per rate, ordered as VAT
    // summaries are (rate kind descending, then value); a correction's rows are
    // its remainder less that of the document it corrects. The VAT in PLN is
    // the one the register counts: for a document in a foreign currency that of
    // its rating, for a document in PLN its VAT.
    static QVariantList rows(int id);
    // Net, VAT and gross of the rows above, what is left to pay: the gross less
    // the payment typed on the document (for a correction: the change of that
    // against the corrected document), and the VAT in PLN; empty when the
    // statement fails.
    static QVariantList total(int id);
};
