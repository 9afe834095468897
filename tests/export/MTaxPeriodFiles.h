#pragma once

#include "MTestDatabase.h"
#include "data/tax/MJpkFaWriter.h"
#include "data/tax/MJpkVatWriter.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// The documents of a hand-worked tax period and the files made of them: the
// VAT register's runs, JPK_VAT(2) and (3) and JPK_FA, read back for the checks.
class MTaxPeriodFiles
{
protected:
    // `lines`: "quantity x price rate [discount]" parts joined by "|", none for a duplicate. The price
    // is net ("n45.00/55.35"), gross ("g123.00/100.00"), each with the other price of the product
    // after "/", or a margin price ("m1500.00/1219.51/300.00": gross, net and the gross margin of a
    // unit); the discount "-10%" a per cent, "-2.50" an amount a unit. `fields` override the
    // document's columns; "date_put" and "date_sell" are days.
    // Opens a database of its own holding seller 1 "Sprzedawca S.A." and seller 2 "Usługi Jan Nowak",
    // and the buyers "PL" (a Polish company) and "DE" (a German one with its EU VAT number).
    bool openWithSellers();
    int addDocument(const QString& number, int seller, int kind, const QString& lines, QVariantMap fields);
    // A buyer snapshot in the country named `country` in table country ("" for none).
    int addBuyer(const QString& firm, const QString& nip, const QString& country);
    int addRating(const QString& value, const QString& date);
    // `fields` for a document to the buyer `buyer` (a key of m_buyers) issued on `put` and sold on
    // `sold` (the issue day when empty).
    QVariantMap toBuyer(const char* buyer, const char* put, const char* sold = "", QVariantMap fields = {}) const;
    void addSeller(int id, const QString& firm, const QString& nip);
    // The register run, JPK_VAT(2) and (3) and JPK_FA of `seller` over the period named `label`.
    void writeFiles(const QString& label, int seller, const QDate& from, const QDate& to, const QList<int>& ids,
                    const QStringList& currencies);
    QStringList elements(const QString& file, const QString& element);
    // Checks where document `number` is in the files of the periods `labels` that its seller has,
    // each list of places joined by " | ", each place led by its period's label: `registerRows` the
    // register's rows of it; `jpkVat` the K fields and those named in `vatNames` of its JPK_VAT rows,
    // the same in both variants; `jpkFa` the P_13 and P_14 fields and those named in `faNames` of
    // its records in the PLN JPK_FA.
    void compareDocument(const QString& number, const QStringList& labels, const QStringList& vatNames,
                         const QStringList& faNames, const QString& registerRows, const QString& jpkVat,
                         const QString& jpkFa);

    // Every file written, each against the project's copy of its schema.
    void compareEveryFileWithItsSchema();

    static QString money(const QString& column);
    // The first day of the month "MM.yyyy".
    static QDate firstDay(const QString& month);
    // The sum of the fields `field` of the rows of a JPK_VAT file as elements() read them.
    static double fieldSum(const QStringList& rows, const QString& field);
    // The pieces of a line of MJpkTestFile::elements named in `names`, or starting with K_, P_13 or P_14.
    static QString fields(const QString& line, const QStringList& names);
    static QStringList linesOf(const QStringList& lines, const QString& numberField, const QString& number);
    // The register rows of document `id` in run `run`: rate:net:VAT:gross joined by ";".
    static QString registerRows(int run, int id);
    static QString runTotals(int run);

    std::unique_ptr<MTestDatabase> m_db;
    QMap<QString, int> m_ids;
    QMap<QString, int> m_buyers;
    QMap<int, int> m_sellerSnapshots;
    // By "label seller": the register runs, JPK_VAT(2) and (3) with their results; JPK_FA by
    // "label seller currency".
    QMap<QString, int> m_runs;
    QMap<QString, QString> m_vat2;
    QMap<QString, QString> m_vat3;
    QMap<QString, MJpkVatWriter::Result> m_vatResults;
    QMap<QString, QString> m_fa;
    QMap<QString, MJpkFaWriter::Result> m_faResults;
    QMap<QString, QStringList> m_elements;
};
