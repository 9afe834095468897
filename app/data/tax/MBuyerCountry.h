#pragma once

#include <QString>

// Where a document's buyer is for the tax files, from the buyer snapshot of the
// document (invoice_buyer): the prefix of its VAT number decides, without one
// its country, with neither the buyer is Polish. Table country holds names
// only; a fixed map gives the EU states' rows of it their prefixes as JPK's
// MSCountryCode_Type spells them (Greece "EL").
class MBuyerCountry
{
public:
    enum class Place { Poland, OtherEuState, OutsideEu };

    // `number`: invoice_buyer.nip as typed; `idCountry`: invoice_buyer.id_country.
    MBuyerCountry(const QString& number, int idCountry);

    Place place() const;
    // A number with a digit that is not a PESEL: a tax number of some state.
    bool hasTaxNumber() const;
    // A buyer of another EU state with such a number.
    bool hasEuVatNumber() const;
    // JPK_VAT's NrKontrahenta: a Polish number's ten digits, a foreign number
    // as written without blanks and marks (a prefix kept); empty without a tax number.
    QString fileNumber() const;
    // JPK_FA's P_5A: the EU prefix of a buyer with a tax number ("PL" for a
    // Polish one); empty outside the EU or without a number.
    QString faPrefix() const;
    // JPK_FA's P_5B, shaped as the schema's Polish NIP: a Polish buyer's NIP,
    // an EU buyer's number without its prefix where it has that shape; empty
    // otherwise and outside the EU.
    QString faNumber() const;

    // The prefix of a country row of an EU state ("DE" for Niemcy); empty for
    // every other row.
    static QString euPrefixOfCountry(int idCountry);
    // isPeselNotNip() and hasTaxNumber() as SQL conditions on the SQL text `number`.
    static QString peselSql(const QString& number);
    static QString taxNumberSql(const QString& number);
    // hasEuVatNumber() as an SQL condition on the columns `number` (nip) and
    // `idCountry` of a buyer snapshot, for the statements that pick documents
    // by it. It reads a number without the blanks and marks that numbers are
    // written with (" -./,:;_", tabs and brackets) as the constructor reads it
    // without any mark.
    static QString euVatNumberSql(const QString& number, const QString& idCountry);

private:
    // The number's letters and digits, upper case.
    QString m_compact;
    // The EU state's prefix ("PL" too); empty outside the EU.
    QString m_euPrefix;
    // The number begins with the prefix written in m_euPrefix.
    bool m_prefixWritten = false;
    Place m_place = Place::Poland;
    bool m_taxNumber = false;
    QString m_number;
};
