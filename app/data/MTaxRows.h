#pragma once

#include <QString>

// The amounts per VAT row of one stored document as a tax file or register
// counts them, as SQL for the callers to embed.
//
// An advance invoice (kinds 19, 20) is taxed on what was received, its part
// amounts. A final invoice (kinds 23, 24) carries the whole order less what
// its joined advances (not cancelled) already taxed: its whole amounts less
// their part amounts, rate by rate, whatever its own "Kwota wpłaty". A margin
// invoice (kinds 27, 28) is taxed on its margin: per line the margin less the
// VAT it contains, that VAT, and the margin. Every other document counts
// whole.
//
// The tax counts a document in a foreign currency in PLN: by the amounts its
// rating gave (the _rating columns), the advances taken off a final invoice
// by theirs.
class MTaxRows
{
public:
    enum class Basis {
        // JPK_FA's records: whole amounts, final invoices less their advances.
        Invoice,
        // The register, the statement and JPK_VAT: every rule above.
        Tax,
        // Every rule above in the document's own currency: what its printout
        // and the quick view show.
        TaxInCurrency
    };

    // A SELECT of the columns id_vat (0 where the rate's name matches no VAT
    // row), netto, vat and brutto, one row per summary row or line, for the
    // document whose id is the placeholder `idName` (which may appear several
    // times); the rows of one rate are for the caller to sum.
    static QString documentSql(Basis basis, const QString& idName);

    // The condition that the document `alias` has amounts in PLN: it is in PLN,
    // or its rating into PLN (currency 0) is stored with it.
    static QString inPlnSql(const QString& alias);

    // The part of the rows above that takes the joined advances off a final
    // invoice, with negative amounts; no rows for other kinds.
    static QString advancesSql(const QString& idName);
};
