/*
 * Keeps a working copy of one seller's bank accounts in __seller_bank and tracks which working
 * rows belong to it. copyIn copies the seller's seller_bank rows in a transaction and records
 * their new __id values. add, remove and setDefault then change that set and its rows, and
 * defaultId and defaultAccount read the chosen default. writeBack replaces the seller's rows with
 * the working ones. The shared state is the id set, the chosen default and a failed-copy flag,
 * which makes writeBack leave the stored rows alone.
 */
#include "MSellerBankRows.h"

#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlTransaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// Stores the reason only when error is not null and always returns false, so `x || fail(...)`
// takes the result of x.
bool fail(const QString& reason, QString* error)
{
    if (error)
        *error = reason;
    return false;
}

bool fail(const QSqlError& sqlError, QString* error)
{
    return fail(MSqlErrorText::reason(sqlError), error);
}

// Ends a transaction of this class: commits when `ok`, else rolls back.
bool finish(bool ok, QString* error)
{
    // The step that failed has already stored its error, so only the rollback is left.
    if (!ok) {
        MSqlTransaction::rollback();
        return false;
    }
    // Working rows: kept, even with the disk's error after them, they are the dialog's.
    const MSqlCommit committed = MSqlTransaction::commit();
    // A commit that is not stored reports its failure text and returns false.
    return committed.isStored() || fail(committed.failure(), error);
}

bool start(QString* error)
{
    // begin returns an empty string on success and the error text otherwise.
    const QString begun = MSqlTransaction::begin();
    return begun.isEmpty() || fail(begun, error);
}

} // namespace

bool MSellerBankRows::copyIn(int idSeller, QString* error)
{
    if (!start(error)) {
        m_copyFailed = true;
        return false;
    }

    // New ids are gathered here and joined to the set only after the commit. A rolled-back copy
    // therefore changes nothing but the failed-copy flag.
    QSet<int> ids;
    int chosenDefaultId = 0;
    QSqlQuery rows;
    rows.prepare(QStringLiteral("SELECT id, is_default FROM seller_bank WHERE id_seller = :id_seller ORDER BY id"));
    rows.bindValue(QStringLiteral(":id_seller"), idSeller);
    bool ok = rows.exec() || fail(rows.lastError(), error);
    QSqlQuery copy;
    // NULL fills the first column, __id, so each copy gets a new key that lastInsertId then reads,
    // and the other columns are copied as they are.
    copy.prepare(QStringLiteral("INSERT INTO __seller_bank SELECT NULL, * FROM seller_bank WHERE id = :id"));
    while (ok && rows.next()) {
        copy.bindValue(QStringLiteral(":id"), rows.value(0));
        ok = copy.exec() || fail(copy.lastError(), error);
        if (!ok)
            break;
        const int id = copy.lastInsertId().toInt();
        ids.insert(id);
        // Rows come in id order, so when several are marked default, the last one wins.
        if (rows.value(1).toInt() == 1)
            chosenDefaultId = id;
    }
    // The select is closed before the commit.
    rows.finish();

    if (!finish(ok, error)) {
        m_copyFailed = true;
        return false;
    }
    m_ids.unite(ids);
    // If no copied row is marked default, the earlier choice stays.
    if (chosenDefaultId > 0)
        m_chosenDefaultId = chosenDefaultId;
    return true;
}

void MSellerBankRows::add(int id)
{
    // Ids of 0 or below are ignored.
    if (id > 0)
        m_ids.insert(id);
}

bool MSellerBankRows::remove(const QList<int>& ids, QString* error)
{
    if (!start(error))
        return false;

    // The set is changed on a copy and replaces the real one only after the commit. Ids below 1 or
    // outside the set are skipped.
    QSet<int> remaining = m_ids;
    QSqlQuery query;
    query.prepare(QStringLiteral("DELETE FROM __seller_bank WHERE __id = :id"));
    bool ok = true;
    for (int id : ids) {
        if (id < 1 || !remaining.contains(id))
            continue;
        query.bindValue(QStringLiteral(":id"), id);
        ok = query.exec() || fail(query.lastError(), error);
        if (!ok)
            break;
        remaining.remove(id);
    }

    // The default account is gone: the lowest one left takes its place, marked as
    // such, so that the seller keeps a default account and its bank fields.
    int chosenDefaultId = m_chosenDefaultId;
    if (ok && chosenDefaultId > 0 && !remaining.contains(chosenDefaultId)) {
        // For example, with 7, 9 and 12 left and the default 4 removed, row 7 is marked default.
        // When nothing is left, the default becomes 0.
        chosenDefaultId = remaining.isEmpty() ? 0 : *std::min_element(remaining.cbegin(), remaining.cend());
        if (chosenDefaultId > 0) {
            QSqlQuery mark;
            mark.prepare(QStringLiteral("UPDATE __seller_bank SET is_default = 1 WHERE __id = :id"));
            mark.bindValue(QStringLiteral(":id"), chosenDefaultId);
            ok = mark.exec() || fail(mark.lastError(), error);
        }
    }

    if (!finish(ok, error))
        return false;
    m_ids = remaining;
    m_chosenDefaultId = chosenDefaultId;
    return true;
}

bool MSellerBankRows::setDefault(int id, QString* error)
{
    // An id outside the set is ignored and counts as success.
    if (!m_ids.contains(id))
        return true;
    QSqlQuery query;
    // One statement sets is_default to 1 on the chosen row and 0 on every other row of this set.
    // Rows outside the set are not touched.
    query.prepare(QStringLiteral("UPDATE __seller_bank SET is_default = CASE WHEN __id = :id THEN 1 ELSE 0 END "
                                 "WHERE __id IN (")
                  + idText() + QStringLiteral(")"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec())
        return fail(query.lastError(), error);
    m_chosenDefaultId = id;
    return true;
}

bool MSellerBankRows::isEmpty() const
{
    return m_ids.isEmpty();
}

QList<int> MSellerBankRows::ids() const
{
    QList<int> ids = m_ids.values();
    // Sorted so that writeBack inserts in ascending id order and idText is always the same for the
    // same set.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString MSellerBankRows::idText() const
{
    // The leading 0 keeps the IN list valid when the set is empty. For example, {5, 3} gives
    // "0,3,5".
    QStringList parts = {QStringLiteral("0")};
    for (int id : ids())
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

int MSellerBankRows::defaultId() const
{
    // A chosen default that is no longer in the set falls back to the lowest id, and an empty set
    // gives 0.
    if (m_ids.contains(m_chosenDefaultId))
        return m_chosenDefaultId;
    return m_ids.isEmpty() ? 0 : *std::min_element(m_ids.cbegin(), m_ids.cend());
}

void MSellerBankRows::defaultAccount(QString* bank, QString* account) const
{
    // Empty, not null: the seller's bank columns are NOT NULL.
    *bank = QStringLiteral("");
    *account = QStringLiteral("");
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT bank, bank_account FROM __seller_bank WHERE __id = :id"));
    query.bindValue(QStringLiteral(":id"), defaultId());
    // When no working row matches, both outputs stay empty.
    if (query.exec() && query.next()) {
        *bank = query.value(0).toString();
        *account = query.value(1).toString();
    }
}

bool MSellerBankRows::writeBack(int idSeller, QString* error) const
{
    // Rows that could not be read in must not be replaced by what little was.
    if (m_copyFailed || idSeller < 1)
        return true;

    QSqlQuery query;
    // Every stored account of the seller is deleted and then re-created from the working rows, so
    // accounts removed in the dialog disappear.
    query.prepare(QStringLiteral("DELETE FROM seller_bank WHERE id_seller = :id_seller"));
    query.bindValue(QStringLiteral(":id_seller"), idSeller);
    if (!query.exec())
        return fail(query.lastError(), error);

    // Copies bank, bank_account and is_default of one working row under the given seller.
    query.prepare(QStringLiteral("INSERT INTO seller_bank (id_seller, bank, bank_account, is_default) "
                                 "SELECT :id_seller, bank, bank_account, is_default FROM __seller_bank WHERE __id = :id"));
    for (int id : ids()) {
        query.bindValue(QStringLiteral(":id_seller"), idSeller);
        query.bindValue(QStringLiteral(":id"), id);
        if (!query.exec())
            return fail(query.lastError(), error);
    }
    return true;
}
