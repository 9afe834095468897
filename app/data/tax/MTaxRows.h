#pragma once

#include <QString>

// The amounts per VAT row of one stored document as a tax file or register
// counts them, as SQL for the callers to embed.
//
// An advance invoice (kinds 19, 20) is taxed on what was received, its part
// amounts. A VAT-MP invoice (kind 3, the cash method) is taxed in two shares
// when a part of it was paid on a day of its own (MTaxPoint): that part, its
// part amounts, and the rest, its whole amounts less them; a caller that
// counts one period takes the shares whose tax points lie in it. A final
// invoice (kinds 23, 24) carries the whole order less what
// its joined advances (not cancelled) already taxed: its whole amounts less
// their part amounts, rate by rate, whatever its own "Kwota wpłaty". A margin
// invoice (kinds 27, 28) is taxed on its margin: per line the margin less the
// VAT it contains, that VAT, and the margin. Every other document counts
// whole.
//
// The tax counts a document in a foreign currency in PLN, at the rating it
// counts at (ratingIdSql): by the amounts its rating gave (the _rating
// columns), except that a final invoice's remainder is worked out in the
// currency and converted as a whole, net and VAT of each rate, and that a
// correction whose own rating is not the one it counts at is converted anew:
// its lines as a save would convert them, an advance correction's received
// amounts as a remainder is.
class MTaxRows
{
public:
    enum class Basis {
        // JPK_FA's records: whole amounts, final invoices less their advances.
        Invoice,
        // The statement: every rule above.
        Tax,
        // The register and JPK_VAT, which report a period: as Tax, except
        // that an advance for an intra-Community supply of goods, which has
        // no tax point of its own (MTaxPoint), is not taken off its final
        // invoice, which carries the whole supply.
        Period,
        // Every rule above in the document's own currency: what its printout
        // and the quick view show.
        TaxInCurrency
    };

    // A SELECT of the columns id_vat (0 where the rate's name matches no VAT
    // row), netto, vat and brutto, one row per summary row or line, for the
    // document whose id is the placeholder `idName` (which may appear several
    // times); the rows of one rate are for the caller to sum. A correction
    // that the tax converts anew line by line takes its rows from
    // `recomputed`, the name of a table of recomputedSql() for the document;
    // without one it gives no rows. The tax bases take a VAT-MP invoice's part
    // share where `partTaken` holds and its rest where `restTaken` does, SQL
    // conditions such as placeholders bound to 1 or 0; by default the whole.
    static QString documentSql(Basis basis, const QString& idName, const QString& recomputed = QString(),
                               const QString& partTaken = QStringLiteral("1"),
                               const QString& restTaken = QStringLiteral("1"));

    // A SELECT of the VAT summary, with the columns of MRecompute::summarySql,
    // of the document `idName` when it is a correction (counted whole) that
    // the tax counts at another rating than its own: its lines converted at
    // that rating as a save would convert them; no rows for any other
    // document. Too deep to be nested in documentSql() (SQLite parses only so
    // many levels), it goes into the statement as a table of its own, a WITH
    // clause.
    static QString recomputedSql(const QString& idName);
    // The lines of that document so converted, with the columns of
    // MRecompute::linesSql; no rows for any other document.
    static QString recomputedLinesSql(const QString& idName);
    // That the document `alias` is such a correction, whose lines the tax
    // converts anew.
    static QString convertedLinesSql(const QString& alias);

    // The id of the rating that the tax counts the document `alias` at: for a
    // correction in a foreign currency the rating of the document it corrects,
    // when that one is in the same currency and its rating into PLN is stored,
    // as the correction changes that invoice's amounts; for every other
    // document its own rating (0 for none).
    static QString ratingIdSql(const QString& alias);

    // The condition that the document `alias` has amounts in PLN: it is in PLN,
    // or the rating it counts at is into PLN (currency 0).
    static QString inPlnSql(const QString& alias);

    // The part of the rows above that takes the joined advances off a final
    // invoice, with negative amounts; no rows for other kinds.
    static QString advancesSql(const QString& idName);
};
