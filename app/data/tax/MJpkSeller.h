#pragma once

#include <QString>

class QXmlStreamWriter;

// The seller record that identifies the taxpayer of a tax control file, and
// what of it a file variant needs.
struct MJpkSeller
{
    bool found = false;
    QString nip;
    QString firm;
    QString regon;
    QString province;
    QString district;
    QString commune;
    QString street;
    QString houseNumber;
    QString flatNumber;
    QString city;
    QString zipcode;
    QString postOffice;

    // The seller with this id, every text as the files carry it (cut to the
    // schemas' lengths); found stays false for an id below 1 or without a row.
    static MJpkSeller load(int id);

    // NIP (valid, in the schemas' form) and firm: all that JPK_VAT(3) needs.
    bool hasShortData() const;
    // The short data, a REGON of 9 or 14 digits and every address field but the
    // flat number: all that JPK_VAT(2) and JPK_FA(1) need.
    bool hasFullData() const;

    // The missing data in the export dialogs' words.
    static QString fullDataText();
    static QString shortDataText();
    static QString officeCodeText();

    // Why a file of JPK_VAT variant `variant` (2 or 3; JPK_FA(1) asks what
    // variant 2 asks) cannot name this seller as its taxpayer: the missing data,
    // and for variant 2 a tax office code outside the schema's list of offices;
    // empty when the file can be written.
    QString refusal(int variant, const QString& officeCode) const;

    // IdentyfikatorPodmiotu and AdresPodmiotu of Podmiot1, the address elements
    // named with `addressPrefix` ("" or "etd:"); no NrLokalu without a flat number.
    void writeFullSubject(QXmlStreamWriter& xml, const QString& addressPrefix) const;
};
