/*
 * Reads and writes the paid flag, payment date and cancel flag of invoice rows. read() fetches one
 * row. agree() compares the rows in ascending id order and stops at the first mismatch. write()
 * updates every id inside one MSqlTransaction::run, and the first statement error ends the loop
 * and is returned.
 */
#include "MPaymentControl.h"

#include "data/documents/MDocumentActions.h"
#include "data/db/MSqlTransaction.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

MPaymentControl::State MPaymentControl::read(int id)
{
    State state;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT invoice_kind, is_payed, IFNULL(strftime('%Y-%m-%d', date_payed), ''), "
                                 "is_cancelled FROM invoice WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (query.exec() && query.next()) {
        state.kind = query.value(0).toInt();
        state.payed = query.value(1).toInt() == 1;
        state.datePayed = query.value(2).toString();
        state.cancelled = query.value(3).toInt() == 1;
    }
    return state;
}

bool MPaymentControl::agree(QList<int> ids, State* last)
{
    // Sorting makes the comparison, and the state handed back in last, follow id order rather than
    // the caller's order. After a mismatch, last holds the state of the document that differed.
    std::sort(ids.begin(), ids.end());
    State previous;
    bool same = true;
    for (int i = 0; i < ids.size() && same; ++i) {
        const State state = read(ids.at(i));
        if (i > 0) {
            same = state.cancelled == previous.cancelled;
            // Payment fields count only when the current document's kind passes isPayable; any
            // other kind is compared on the cancel flag alone.
            if (same && MDocumentActions::isPayable(state.kind))
                same = state.payed == previous.payed && state.datePayed == previous.datePayed;
        }
        previous = state;
    }
    if (last)
        *last = previous;
    return same;
}

MSqlCommit MPaymentControl::write(QList<int> ids, const Choice& choice)
{
    std::sort(ids.begin(), ids.end());
    // Without a paid choice that has a date, a null QVariant of type String is bound, so
    // date_payed is written as NULL.
    const QVariant datePayed = choice.payed && choice.withDate
                                   ? QVariant(choice.datePayed.toString(QStringLiteral("yyyy-MM-dd")))
                                   : QVariant(QVariant::String);
    return MSqlTransaction::run(
        [&]() {
            for (int id : qAsConst(ids)) {
                QSqlQuery cancel;
                cancel.prepare(QStringLiteral("UPDATE invoice SET is_cancelled = :is_cancelled WHERE id = :id"));
                cancel.bindValue(QStringLiteral(":is_cancelled"), choice.cancelled ? 1 : 0);
                cancel.bindValue(QStringLiteral(":id"), id);
                QString error = MSqlTransaction::exec(cancel);
                if (!error.isEmpty())
                    return error;
                // The cancel flag is written for every document. A kind that cannot be read, or is
                // not payable, skips the payment update without failing the transaction.
                int kind = -1;
                if (!MDocumentActions::readKind(id, &kind) || !MDocumentActions::isPayable(kind))
                    continue;
                QSqlQuery payed;
                payed.prepare(QStringLiteral("UPDATE invoice SET is_payed = :is_payed, date_payed = :date_payed "
                                             "WHERE id = :id"));
                payed.bindValue(QStringLiteral(":is_payed"), choice.payed ? 1 : 0);
                payed.bindValue(QStringLiteral(":date_payed"), datePayed);
                payed.bindValue(QStringLiteral(":id"), id);
                error = MSqlTransaction::exec(payed);
                if (!error.isEmpty())
                    return error;
            }
            return QString();
        });
}
