#pragma once

#include <QSqlDatabase>

#include "data/tax/MTaxPoint.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>

// Which of the documents selected for a tax summary or a JPK file it takes:
// those of the kinds the files carry, not cancelled, issued by the file's
// seller, in its period and currency. A duplicate is judged by the seller and
// the currency of the document it duplicates, and left out for its kind.
//
// JPK_VAT, like the VAT register, takes documents by their tax point
// (MTaxPoint) and in any currency whose rating into PLN is stored; JPK_FA
// takes the invoices of one currency by their issue day; the statement's tax
// summary takes documents of every seller and day, as JPK_VAT would, each
// VAT-MP invoice whole.
class MJpkSelection
{
    Q_DECLARE_TR_FUNCTIONS(MJpkSelection)

public:
    enum class File {
        // JPK_VAT, by the tax point, in PLN.
        Vat,
        // JPK_FA of one currency, by the issue day: documents in other
        // currencies are written to files of their own and not counted here.
        Fa
    };

    MJpkSelection(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency, File file);
    // The statement's tax summary: JPK_VAT's rules without seller and period.
    explicit MJpkSelection(const QList<int>& ids);
    // The same on `db`, a connection of its own beside the window's, outside the
    // default connection's transactions.
    MJpkSelection(const QList<int>& ids, const QSqlDatabase& db);

    // Why the documents could not be selected, in Polish; empty when they were.
    // A failed selection takes no document and leaves none out.
    QString error() const;
    // The documents taken, in ascending id.
    const QList<int>& ids() const;
    // The shares of document `id` that the period takes: both but for a VAT-MP
    // invoice paid in two shares of which the period holds one.
    MTaxPoint::Shares shares(int id) const;
    // The selected documents (of the file's currency, for JPK_FA) that the file does not take.
    int leftOutCount() const;
    // Why they were left out, each reason with its count ("dokumenty anulowane: 1,
    // brak kursu waluty: 2"); empty when none was.
    QString leftOutReasons() const;
    // The reasons in brackets after a leading space, or nothing when none was counted.
    QString leftOutReasonsInBrackets() const;
    // Documents taken whose tax point, their sale or payment day, is another day than their issue day.
    int takenByOtherDay() const;
    // Intra-Community supplies taken by the 15th day of the month after their
    // delivery, invoiced later (not counted by takenByOtherDay).
    int takenBySupplyDeadline() const;
    // The ids as a list for an SQL IN clause; "0" when there are none.
    QString idListText() const;
    static QString idListText(const QList<int>& ids);
    // A LEFT JOIN of the document that the document `alias` duplicates, as
    // `duplicated`, for none when it is no duplicate: its seller and currency
    // are IFNULL(duplicated.column, alias.column).
    static QString duplicatedJoinSql(const QString& alias, const QString& duplicated);

private:
    // SupplyAdvance: an advance for an intra-Community supply of goods, which a
    // period never takes (MTaxPoint).
    enum Reason { Kind, NoRating, Cancelled, Seller, Period, CashNoPayDay, CashUnpaid, SupplyAdvance, ReasonCount };

    void select(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency, File file);

    QString m_error;
    // Empty: the default connection, inside its transactions.
    QSqlDatabase m_db;
    QList<int> m_ids;
    QHash<int, MTaxPoint::Shares> m_shares;
    std::array<int, ReasonCount> m_leftOut{};
    int m_takenByOtherDay = 0;
    int m_takenBySupplyDeadline = 0;
    File m_file = File::Vat;
};
