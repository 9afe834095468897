/*
 * Decodes a saved QR code picture: the picture is drawn 32 pixels in from each edge of a white
 * canvas that is 64 pixels wider and taller, saved to `scratch`, and read by zbarimg, whose
 * standard output is returned.
 */
#include "MQrDecode.h"

#include <QImage>
#include <QPainter>
#include <QProcess>

QByteArray decodeQrPng(const QString& png, const QString& scratch)
{
    const QImage saved(png);
    if (saved.isNull())
        return QByteArray();
    QImage framed(saved.width() + 64, saved.height() + 64, QImage::Format_RGB32);
    framed.fill(Qt::white);
    QPainter(&framed).drawImage(32, 32, saved);
    if (!framed.save(scratch))
        return QByteArray();

    QProcess zbarimg;
    // The bytes as the symbol holds them, without zbar's guess of their character set.
    zbarimg.start(QStringLiteral("zbarimg"),
                  {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), scratch});
    // waitForFinished waits up to Qt's default 30 seconds; a timeout or a failed start gives an
    // empty array.
    if (!zbarimg.waitForFinished())
        return QByteArray();
    return zbarimg.readAllStandardOutput();
}
