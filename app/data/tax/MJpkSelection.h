#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

#include <array>

// Which of the documents selected for a tax summary or a JPK file it takes:
// those of the kinds the files carry, not cancelled, issued by the file's
// seller, in its period and currency.
//
// JPK_VAT, like the VAT register, takes documents by their tax point
// (MTaxPoint) and in any currency whose rating into PLN is stored; JPK_FA
// takes the invoices of one currency by their issue day; the statement's tax
// summary takes documents of every seller and day, as JPK_VAT would.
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

    // The documents taken, in ascending id.
    const QList<int>& ids() const;
    // The selected documents (of the file's currency, for JPK_FA) that the file does not take.
    int leftOutCount() const;
    // Why they were left out, each reason with its count ("dokumenty anulowane: 1,
    // brak kursu waluty: 2"); empty when none was.
    QString leftOutReasons() const;
    // The reasons in brackets after a leading space, or nothing when none was counted.
    QString leftOutReasonsInBrackets() const;
    // Documents taken whose tax point, their sale or payment day, is another day than their issue day.
    int takenByOtherDay() const;
    // The ids as a list for an SQL IN clause; "0" when there are none.
    QString idListText() const;
    static QString idListText(const QList<int>& ids);

private:
    enum Reason { Kind, NoRating, Cancelled, Seller, Period, ReasonCount };

    void select(const QList<int>& ids, int idSeller, const QDate& from, const QDate& to, int idCurrency, File file);

    QList<int> m_ids;
    std::array<int, ReasonCount> m_leftOut{};
    int m_takenByOtherDay = 0;
    File m_file = File::Vat;
};
