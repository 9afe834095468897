#include "data/tax/MRegisterData.h"

#include "data/db/MSqlTransaction.h"
#include "data/tax/MTaxPoint.h"
#include "data/tax/MVatRateRows.h"
#include "data/tax/MVatSummary.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The sellers as they go into the document query: the valid ids joined with ",",
// "0" when there are none, so that a stored list can never change the statement.
QString sellerList(const QStringList& sellerIds)
{
    QStringList ids;
    for (const QString& text : sellerIds) {
        bool ok = false;
        const qlonglong id = text.trimmed().toLongLong(&ok);
        if (ok)
            ids << QString::number(id);
    }
    return ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(','));
}

} // namespace

int MRegisterData::build(const QDate& from, const QDate& to, const QStringList& sellerIds)
{
    QSqlDatabase db = QSqlDatabase::database();

    int runId = 0;
    const bool built = MSqlTransaction::runStep([&] {
        QSqlQuery run(db);
        QString error =
            MSqlTransaction::exec(run, QStringLiteral("INSERT INTO __invoice_vat_summary_id (id) VALUES (null)"));
        if (!error.isEmpty())
            return error;
        runId = run.lastInsertId().toInt();

        QSqlQuery documents(db);
        // The documents of the period come from the indexes on their dates, not by
        // their sellers or kinds, which would read a seller's every document.
        const QString i = QStringLiteral("i");
        documents.prepare(QStringLiteral(
            "SELECT i.id, i.id_parent_invoice, i.invoice_kind, %4, %5 FROM invoice i "
            "WHERE +i.id_seller_base IN (%1) AND %2 AND %3 "
            "AND +i.invoice_kind IN (0,2,3,4,15,16,19,20,23,24,27,28) AND is_cancelled = 0 ")
                              .arg(sellerList(sellerIds), MTaxPoint::candidatesSql(i),
                                   MTaxPoint::inPeriodSql(MTaxPoint::Rule::TaxPoint, i),
                                   MTaxPoint::partInPeriodSql(i), MTaxPoint::restInPeriodSql(i)));
        MTaxPoint::bindPeriod(documents, from, to);
        documents.setForwardOnly(true);
        error = MSqlTransaction::exec(documents);
        if (!error.isEmpty())
            return error;

        MVatRateRows rateRows(MVatRateRows::Scope::Register, MTaxRows::Basis::Period);

        QSqlQuery insert(db);
        insert.prepare(MVatSummary::insertSql());
        while (documents.next()) {
            const int id = documents.value(0).toInt();
            MTaxPoint::Shares shares;
            shares.part = documents.value(3).toInt() == 1;
            shares.rest = documents.value(4).toInt() == 1;
            error = MVatSummary::insertRows(
                insert, rateRows.rows(id, documents.value(2).toInt(), documents.value(1).toInt(), shares), runId, id);
            if (!error.isEmpty())
                return error;
        }
        return QString();
    });
    return built ? runId : 0;
}
