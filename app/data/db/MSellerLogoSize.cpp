#include "data/db/MSellerLogoSize.h"

#include <QBuffer>
#include <QImageReader>

int MSellerLogoSize::boundedZoom(int zoom)
{
    return qBound(1, zoom, 4);
}

QSize MSellerLogoSize::reduced(QImageReader& reader, int zoom, QString* refusal)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        if (refusal)
            *refusal = tr("dane logo nie są obrazkiem, którego wymiary można odczytać");
        return QSize();
    }
    const int divisor = boundedZoom(zoom);
    const QSize shrunk(size.width() / divisor, size.height() / divisor);
    if (shrunk.width() > maxWidth || shrunk.height() > maxHeight) {
        if (refusal)
            *refusal = tr("obrazek logo ma %1 × %2 pikseli, a po zmniejszeniu (x%3) może mieć najwyżej %4 × %5 "
                          "pikseli")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(divisor)
                           .arg(maxWidth)
                           .arg(maxHeight);
        return QSize();
    }
    return shrunk;
}

QSize MSellerLogoSize::reduced(const QByteArray& data, int zoom, QString* refusal)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    return reduced(reader, zoom, refusal);
}
