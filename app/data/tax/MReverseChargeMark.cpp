#include "data/tax/MReverseChargeMark.h"

namespace {

// {a} is the document's alias.
const char* const markedSql = R"SQL(
({a}.invoice_kind IN (15, 16)
 OR ({a}.invoice_kind IN (0, 2, 3, 4, 19, 20, 23, 24, 27, 28)
     AND EXISTS (SELECT 1 FROM invoice_product_misc marked_line
                 JOIN invoice_product marked_product ON marked_product.id = marked_line.id_product
                 WHERE marked_product.vat_text = 'o.o.'
                     AND (marked_line.id_invoice = {a}.id
                          OR ({a}.invoice_kind IN (2, 4, 20, 24, 28) AND marked_line.id_invoice = {a}.id_parent_invoice)))))
)SQL";

} // namespace

QString MReverseChargeMark::sql(const QString& alias)
{
    return QString::fromLatin1(markedSql).trimmed().replace(QLatin1String("{a}"), alias);
}
