#include "data/db/MFileNameText.h"

#include <QRegularExpression>

QString fileNameText(const QString& text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9]"));
    return QString(text).replace(unsafe, QStringLiteral("_"));
}
