#pragma once

#include "data/tax/MTaxPoint.h"
#include "data/tax/MTaxRows.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// The amounts per VAT rate of single documents, as the VAT register, the
// statement's VAT summary and JPK_VAT all count them, on the default
// connection: each document by the tax rules of MTaxRows (advances by what
// was received, final invoices less their advances, margin invoices by their
// margin). A sales correction counts as its difference to the document it
// corrects, summed per rate name, so a rate that only the parent has gives
// negative amounts.
class MVatRateRows
{
public:
    enum class Scope {
        // Every summary row of a document in PLN; a row whose rate is missing
        // from table vat keeps a null name.
        AllRates,
        // JPK_VAT's: every rate, cancelled documents (and a cancelled parent)
        // left out, a document in a foreign currency by its amounts in PLN
        // when its rating is stored (and left out otherwise), every row of a
        // reverse-charge document as one rate "o.o." (kind 4, value 0).
        TaxFile,
        // The register's: as JPK_VAT's, without "nd." (kind 2) and rows whose
        // rate is missing from table vat, which JPK_VAT has no field for; a
        // document that does not show its VAT on paper is taxed all the same.
        Register
    };

    // Prepared on `db`, the default connection unless given, counting by
    // `basis`: Tax for documents each on its own, as the statement counts
    // them, Period for a period's, as the register and JPK_VAT count it.
    explicit MVatRateRows(Scope scope, MTaxRows::Basis basis = MTaxRows::Basis::Tax,
                          const QSqlDatabase& db = QSqlDatabase::database());

    // The query of document `id` of `kind` (with `idParent`, the document it
    // corrects), bound and ready to run; its columns are the rate's name, kind
    // and value, then net, VAT and gross. Of a VAT-MP invoice only the `shares`
    // a period takes (MTaxPoint); the document a correction corrects counts
    // whole. The caller runs it and finishes it.
    QSqlQuery& rows(int id, int kind, int idParent, const MTaxPoint::Shares& shares = MTaxPoint::Shares());

private:
    QSqlQuery m_plain;
    QSqlQuery m_correction;
};
