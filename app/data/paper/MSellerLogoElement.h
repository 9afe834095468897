#pragma once

#include <QString>

// The image element that places a seller's logo on a printed document.
class MSellerLogoElement
{
public:
    // `file` at the size of its own image, not at the row's stored width and height:
    // the full logo's width and height each divided by the zoom of the seller_logo row
    // (MSellerLogoSize), or, for the preview reduced already (`reduced`), its own size.
    // Empty without a row, when the file cannot be read or when the reduced image
    // passes the size the seller dialog allows.
    static QString html(int idSeller, const QString& file, bool reduced);
};
