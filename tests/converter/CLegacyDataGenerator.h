#pragma once

#include <QString>
#include <QtGlobal>

// A data folder of the old program at the size of years of a business's
// work: documents of one to seven lines (four on average), each with the
// copies of its buyer, seller, products and often a closing text, and the
// buyers, products and sellers they were made from. Texts are Polish, half of
// the records with 8-bit Windows-1250 texts and half with 16-bit ones, some
// with line breaks, tabs and apostrophes; times spread over ten years with
// their summer and winter times. The same count always gives the same bytes.
class CLegacyDataGenerator
{
public:
    struct Figures
    {
        qint64 records = 0;
        qint64 bytes = 0;
    };

    // Writes the fifteen data files of `invoices` documents into `dataPath`,
    // which is made when missing. False, with the reason in `error`, when a
    // file could not be written.
    static bool write(const QString& dataPath, int invoices, Figures* figures, QString* error);
};
