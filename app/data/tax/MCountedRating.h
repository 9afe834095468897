#pragma once

#include <QVariantList>

// A document's figures in PLN as the tax counts them, for its printout: at the
// rating the tax counts it at (MTaxRows::ratingIdSql). That is its own rating
// but for a correction in a foreign currency saved with a rating of its own,
// which counts at the rating of the invoice it corrects, its lines converted
// anew as the VAT register converts them. On the default connection; empty
// lists when a statement fails.
namespace MCountedRating {

// The id of the rating the document `id` counts at; 0 for none.
int ratingId(int id);
// Each line's id and its VAT in PLN, flat, in the order of the line ids.
QVariantList lineVat(int id);
// Each rate's name and the VAT in PLN of the document's summary rows of it,
// flat, rates as the summary orders them.
QVariantList rateVat(int id);

} // namespace MCountedRating
