#pragma once

#include <QCoreApplication>
#include <QSize>
#include <QString>

class QImageReader;

// The size at which a seller's logo is written and printed: the image's own
// size, read from its header before anything of it is decoded, each side
// divided by the logo's zoom. The seller dialog makes logos whose reduced size
// is at most 400 × 200 pixels; a stored logo beyond that (a row of a foreign
// file, whose image may declare any size in a few bytes, or whose stored width
// and height may say anything) is neither decoded nor printed.
class MSellerLogoSize
{
    Q_DECLARE_TR_FUNCTIONS(MSellerLogoSize)

public:
    static const int maxWidth = 400;
    static const int maxHeight = 200;

    // The divisors offered are 1 to 4; a stored value outside them would divide by
    // zero or shrink the preview to nothing, so it counts as the nearest one.
    static int boundedZoom(int zoom);

    // The reduced size of the image that `reader` reads, at `zoom` (bounded);
    // invalid when the image's size cannot be read without decoding it or the
    // reduced size passes the limit, and then `refusal` (when given) tells why.
    static QSize reduced(QImageReader& reader, int zoom, QString* refusal = nullptr);
    // The same for the image held in `data`.
    static QSize reduced(const QByteArray& data, int zoom, QString* refusal = nullptr);
};
