#include "MTestProducts.h"

#include "MTestDatabase.h"

// Adds a product row and returns its inserted id. A net price of 100 is stored with a gross price
// of 123.
int MTestProducts::addAt23(const QString& name, double netto)
{
    return int(MTestDatabase::insert(QStringLiteral("product"), {{"name", name},
                                                                 {"netto_price", netto},
                                                                 {"brutto_price", netto * 1.23},
                                                                 {"vat", 23},
                                                                 {"vat_text", "23%"},
                                                                 {"count_from_netto", 1}}));
}
