#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What a JPK_VAT file is made of: the variant, the documents chosen and the
// header data of the dialog.
struct MJpkVatRequest
{
    int version = 3;           // schema variant: 2 or 3
    QList<int> ids;            // selected sales documents, in any order
    int idSeller = 0;          // seller record of the taxpayer
    QDate dateFrom;
    QDate dateTo;
    QString officeCode;        // tax office code, written by variant 2 only
};

// Writes the sales part of a JPK_VAT(2) or JPK_VAT(3) file: one row per
// selected document that the file's period and seller take (MJpkSelection,
// by the tax point) in
// ascending id, its VAT groups as K fields, and the control sums. Refuses a
// seller that lacks what the variant's schema requires.
class MJpkVatWriter
{
public:
    enum class Outcome { Written, NothingToExport, NotWritten };

    struct Result
    {
        Outcome outcome = Outcome::NotWritten;
        int rows = 0;
        int leftOut = 0;       // selected documents that the period, seller and kind rule left out
        int takenByOtherDay = 0; // rows taken by a sale or payment day other than their issue day
        int takenBySupplyDeadline = 0; // intra-Community supplies taken by the 15th of the month after delivery
        // What the user is told: why no file was written, or which selected
        // documents a written file leaves out (empty when it leaves out none).
        QString message;
    };

    static Result write(const QString& fileName, const MJpkVatRequest& request);
};
