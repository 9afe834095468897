/*
 * Escapes the text and wraps it in a paragraph, so Qt shows it as typed.
 */
#include "MToolTipText.h"

QString toolTipText(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
