/*
 * Builds a seller logo's img element at a size taken from the image file through MSellerLogoSize,
 * using the zoom stored in the seller's seller_logo row.
 */
#include "data/paper/MSellerLogoElement.h"

#include "data/db/MSellerLogoSize.h"

#include <QFile>
#include <QImageReader>
#include <QSqlQuery>
#include <QVariant>

QString MSellerLogoElement::html(int idSeller, const QString& file, bool reduced)
{
    QSqlQuery query(QStringLiteral("SELECT zoom FROM seller_logo WHERE id_seller = ") + QString::number(idSeller));
    if (!query.next())
        return QString();

    QFile logo(file);
    if (!logo.open(QIODevice::ReadOnly))
        return QString();
    QImageReader reader(&logo);
    // A preview file is already reduced, so zoom 1 keeps its own size.
    const QSize size = MSellerLogoSize::reduced(reader, reduced ? 1 : query.value(0).toInt());
    if (!size.isValid())
        return QString();
    return QStringLiteral("<img src=\"%1\" border=\"0\" width=\"%2\" height=\"%3\">")
        .arg(file.toHtmlEscaped())
        .arg(size.width())
        .arg(size.height());
}
