#pragma once

#include <QByteArray>
#include <QString>

// The bytes a saved QR code picture holds, read by zbarimg after a white quiet zone
// (which the document's page gives) is put around it; `scratch` is a PNG path the
// framed picture may be written to. Empty when zbarimg reads nothing.
QByteArray decodeQrPng(const QString& png, const QString& scratch);
