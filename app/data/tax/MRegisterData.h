#pragma once

#include <QDate>
#include <QStringList>

// The register data of a period: one run of __invoice_vat_summary_id and the
// rows of __invoice_vat_summary carrying its id, one per document and VAT
// rate, on the default connection.
//
// Counted are the VAT, VAT-MP, reverse-charge, advance, final and margin
// invoices and their corrections issued by the given sellers whose tax point
// (MTaxPoint) lies between the two dates (both whole days included), not
// cancelled, in PLN or in a currency whose rating into PLN is stored, by the
// rules of MVatRateRows' register scope. A correction counts as its difference
// to the document it corrects; a cancelled parent contributes nothing. A
// VAT-MP invoice paid in two shares counts the shares whose tax points lie in
// the period.
class MRegisterData
{
public:
    // Computes a new run in one transaction and returns its id, or 0 when
    // no run could be created or a statement failed; then nothing of the run
    // is kept. Seller ids that are not whole numbers are ignored; with none
    // left no document is listed.
    static int build(const QDate& from, const QDate& to, const QStringList& sellerIds);
};
