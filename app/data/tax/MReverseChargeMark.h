#pragma once

#include <QString>

// Whether an invoice carries the marks of the reverse charge, the words
// "odwrotne obciążenie" on paper and JPK_FA's P_18, which say that the buyer
// accounts for the tax: a reverse-charge invoice (kinds 15, 16), and every
// other sales invoice (VAT, VAT-MP, advance, final and margin invoices and
// their corrections; not pro-forma, bills, RR documents or duplicates) that
// has an "o.o." line, or corrects one that has. Whether the whole document is
// the buyer's tax still follows its kind alone (MJpkKinds::isReverseCharge).
class MReverseChargeMark
{
public:
    // The condition as SQL of the document alias `alias`.
    static QString sql(const QString& alias);
};
