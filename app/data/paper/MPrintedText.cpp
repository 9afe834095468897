/*
 * Helpers for the text of printed documents. They give month names in the nominative or genitive,
 * an SQL CASE that maps a date column to month names, a marking's label or file key, a form of
 * text with no line-break points for HTML, and text whose open Unicode direction controls are
 * closed. Month and marking words are translated in the MPrintedText context, which matches the
 * QT_TRANSLATE_NOOP tables.
 */
#include "MPrintedText.h"

#include "data/program/MOptions.h"

#include <QCoreApplication>
#include <QVector>

#include <algorithm>

namespace {

const char* const nominativeMonths[12] = {
    QT_TRANSLATE_NOOP("MPrintedText", "styczeń"),  QT_TRANSLATE_NOOP("MPrintedText", "luty"),
    QT_TRANSLATE_NOOP("MPrintedText", "marzec"),   QT_TRANSLATE_NOOP("MPrintedText", "kwiecień"),
    QT_TRANSLATE_NOOP("MPrintedText", "maj"),      QT_TRANSLATE_NOOP("MPrintedText", "czerwiec"),
    QT_TRANSLATE_NOOP("MPrintedText", "lipiec"),   QT_TRANSLATE_NOOP("MPrintedText", "sierpień"),
    QT_TRANSLATE_NOOP("MPrintedText", "wrzesień"), QT_TRANSLATE_NOOP("MPrintedText", "październik"),
    QT_TRANSLATE_NOOP("MPrintedText", "listopad"), QT_TRANSLATE_NOOP("MPrintedText", "grudzień"),
};

const char* const genitiveMonths[12] = {
    QT_TRANSLATE_NOOP("MPrintedText", "stycznia"),  QT_TRANSLATE_NOOP("MPrintedText", "lutego"),
    QT_TRANSLATE_NOOP("MPrintedText", "marca"),     QT_TRANSLATE_NOOP("MPrintedText", "kwietnia"),
    QT_TRANSLATE_NOOP("MPrintedText", "maja"),      QT_TRANSLATE_NOOP("MPrintedText", "czerwca"),
    QT_TRANSLATE_NOOP("MPrintedText", "lipca"),     QT_TRANSLATE_NOOP("MPrintedText", "sierpnia"),
    QT_TRANSLATE_NOOP("MPrintedText", "września"),  QT_TRANSLATE_NOOP("MPrintedText", "października"),
    QT_TRANSLATE_NOOP("MPrintedText", "listopada"), QT_TRANSLATE_NOOP("MPrintedText", "grudnia"),
};

QString translated(const char* text)
{
    return QCoreApplication::translate("MPrintedText", text);
}

} // namespace

QString closedDirectionControls(const QString& text)
{
    const QChar popEmbedding(0x202C);
    const QChar popIsolate(0x2069);
    auto isDirectionControl = [](QChar c) {
        return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
    };
    // Text with no direction control is returned as it is, without building a copy.
    if (std::none_of(text.cbegin(), text.cend(), isDirectionControl))
        return text;

    // The closing control each open embedding or isolate waits for, innermost last.
    QVector<QChar> open;
    QString closed;
    closed.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x202A: // LRE
        case 0x202B: // RLE
        case 0x202D: // LRO
        case 0x202E: // RLO
            open.append(popEmbedding);
            break;
        case 0x2066: // LRI
        case 0x2067: // RLI
        case 0x2068: // FSI
            open.append(popIsolate);
            break;
        // A PDF closes something only when the innermost open item is an embedding. In LRE, RLI,
        // PDF the PDF is dropped, because the RLI is still open.
        case 0x202C:
            // Inside an isolate opened after the last embedding, a PDF closes nothing.
            if (open.isEmpty() || open.last() != popEmbedding)
                continue;
            open.removeLast();
            break;
        case 0x2069: {
            // A PDI closes the last isolate and every embedding opened inside it.
            const int isolate = open.lastIndexOf(popIsolate);
            if (isolate < 0)
                continue;
            // Resizing to the isolate's index drops the isolate and everything above it. For RLI,
            // LRE, PDI the stack goes from [PDI, PDF] to empty, so no PDF is added at the end.
            open.resize(isolate);
            break;
        }
        default:
            break;
        }
        closed += c;
    }
    // Closers are appended innermost first: when LRE and then RLI are left open, the text gains a
    // PDI and then a PDF.
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        closed += *it;
    return closed;
}

QString docViewName(int docView, bool asKey)
{
    switch (docView) {
    case 0:
        // Marking 0 has a fixed, untranslated key but no label; 3, 5 and any other marking give
        // empty text.
        return asKey ? QStringLiteral("bez_opisu") : QString();
    case 1:
        return asKey ? translated("oryginal") : translated("Oryginał");
    case 2:
        return asKey ? translated("kopia") : translated("Kopia");
    case 4:
        return asKey ? translated("oryginal_kopia") : translated("Oryginał | Kopia");
    default:
        return QString();
    }
}

QString noWrapText(QString text)
{
    return text.replace(QLatin1Char(' '), QStringLiteral("<span style=\"color:transparent;\">'</span>"));
}

QString monthName(QString month, bool checkStyle)
{
    bool ok = false;
    const int number = month.toInt(&ok, 10);
    if (!ok || number < 1 || number > 12)
        return QString();
    const bool genitive = checkStyle && MOptions::option(QStringLiteral("SHOW_MONTH_STYLE")).toInt() != 0;
    return translated(genitive ? genitiveMonths[number - 1] : nominativeMonths[number - 1]);
}

QString sqlMonthNameCase(QString column)
{
    QString sql = QStringLiteral(" CASE ");
    for (int number = 1; number <= 12; ++number) {
        const QString twoDigits = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
        // For 3 this adds WHEN strftime('%m', column) = '03' THEN 'marzec' (translated). A date
        // that strftime cannot read matches no WHEN, so the CASE yields NULL.
        sql += QStringLiteral(" WHEN strftime('%m', ") + column + QStringLiteral(") = '") + twoDigits
            + QStringLiteral("' THEN '") + monthName(twoDigits, false) + QStringLiteral("' ");
    }
    sql += QStringLiteral(" END ");
    return sql;
}
