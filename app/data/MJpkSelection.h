#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

#include <array>

// Which of the documents selected for a JPK file the file takes: those of the
// kinds the files carry, in the file's currency, issued by the file's seller in
// its period by the VAT register's rule (whole days of invoice.date_put) and not
// cancelled, so that a file holds what the register lists for that period.
class MJpkSelection
{
    Q_DECLARE_TR_FUNCTIONS(MJpkSelection)

public:
    // Documents in other currencies: left out of the file (JPK_VAT) or written
    // to files of their own (JPK_FA), and then not counted here.
    enum class OtherCurrencies { LeftOut, OwnFiles };

    MJpkSelection(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency,
                  OtherCurrencies otherCurrencies);

    // The documents taken, in ascending id.
    const QList<int>& ids() const;
    // The selected documents of the file's currency (or of every currency, with
    // OtherCurrencies::LeftOut) that the file does not take.
    int leftOutCount() const;
    // Why they were left out, each reason with its count ("anulowane: 1, data
    // wystawienia poza okresem: 2"); empty when none was.
    QString leftOutReasons() const;
    // The reasons in brackets after a leading space, or nothing when none was counted.
    QString leftOutReasonsInBrackets() const;
    // The ids as a list for an SQL IN clause; "0" when there are none.
    QString idListText() const;
    static QString idListText(const QList<int>& ids);

private:
    enum Reason { Kind, Currency, Cancelled, Seller, Period, ReasonCount };

    QList<int> m_ids;
    std::array<int, ReasonCount> m_leftOut{};
};
