/*
 * Text helpers for printed documents: balancing Unicode direction controls, labels and keys of
 * document views, spaces that do not wrap in HTML, and month names, nominative or genitive, for Qt
 * code and for SQL. Month names and view labels are looked up in the MTextFunctions translation
 * context. sqlMonthNameCase embeds the nominative names that monthName returns.
 */
#include "MTextFunctions.h"

#include "data/db/MOptions.h"

#include <QCoreApplication>
#include <QVector>

#include <algorithm>

namespace {

// Index 0 is January, and monthName indexes both arrays with number - 1. QT_TRANSLATE_NOOP only
// marks the texts; translated() looks them up at call time.
const char* const nominativeMonths[12] = {
    QT_TRANSLATE_NOOP("MTextFunctions", "styczeń"),  QT_TRANSLATE_NOOP("MTextFunctions", "luty"),
    QT_TRANSLATE_NOOP("MTextFunctions", "marzec"),   QT_TRANSLATE_NOOP("MTextFunctions", "kwiecień"),
    QT_TRANSLATE_NOOP("MTextFunctions", "maj"),      QT_TRANSLATE_NOOP("MTextFunctions", "czerwiec"),
    QT_TRANSLATE_NOOP("MTextFunctions", "lipiec"),   QT_TRANSLATE_NOOP("MTextFunctions", "sierpień"),
    QT_TRANSLATE_NOOP("MTextFunctions", "wrzesień"), QT_TRANSLATE_NOOP("MTextFunctions", "październik"),
    QT_TRANSLATE_NOOP("MTextFunctions", "listopad"), QT_TRANSLATE_NOOP("MTextFunctions", "grudzień"),
};

const char* const genitiveMonths[12] = {
    QT_TRANSLATE_NOOP("MTextFunctions", "stycznia"),  QT_TRANSLATE_NOOP("MTextFunctions", "lutego"),
    QT_TRANSLATE_NOOP("MTextFunctions", "marca"),     QT_TRANSLATE_NOOP("MTextFunctions", "kwietnia"),
    QT_TRANSLATE_NOOP("MTextFunctions", "maja"),      QT_TRANSLATE_NOOP("MTextFunctions", "czerwca"),
    QT_TRANSLATE_NOOP("MTextFunctions", "lipca"),     QT_TRANSLATE_NOOP("MTextFunctions", "sierpnia"),
    QT_TRANSLATE_NOOP("MTextFunctions", "września"),  QT_TRANSLATE_NOOP("MTextFunctions", "października"),
    QT_TRANSLATE_NOOP("MTextFunctions", "listopada"), QT_TRANSLATE_NOOP("MTextFunctions", "grudnia"),
};

QString translated(const char* text)
{
    return QCoreApplication::translate("MTextFunctions", text);
}

} // namespace

// Keeps every opened embedding or isolate closed within the text: unmatched closers are dropped
// and missing closers appended, innermost first. Example: RLI x RLE y becomes RLI x RLE y PDF PDI.
// Text without any control is returned as it is.
QString closedDirectionControls(const QString& text)
{
    const QChar popEmbedding(0x202C);
    const QChar popIsolate(0x2069);
    auto isDirectionControl = [](QChar c) {
        return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
    };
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
            // Resizing to the isolate's index drops that isolate and every embedding opened after
            // it, e.g. open [PDI, PDF] with a PDI leaves [].
            open.resize(isolate);
            break;
        }
        default:
            break;
        }
        closed += c;
    }
    // Reversed, so the innermost open control is closed first.
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        closed += *it;
    return closed;
}

// `asKey` gives the name used as a key, otherwise the label. View 0 has a key but an empty label,
// and 3 or any other value gives an empty string.
QString docViewName(int docView, bool asKey)
{
    switch (docView) {
    case 0:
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
    // Each space becomes an apostrophe in transparent colour, so the renderer finds no space to
    // break the line at.
    return text.replace(QLatin1Char(' '), QStringLiteral("<span style=\"color:transparent;\">'</span>"));
}

QString monthName(QString month, bool checkStyle)
{
    bool ok = false;
    // Base 10, so "07" reads as 7; anything outside 1 to 12 gives an empty string.
    const int number = month.toInt(&ok, 10);
    if (!ok || number < 1 || number > 12)
        return QString();
    // Genitive only when asked for and the SHOW_MONTH_STYLE option is nonzero.
    const bool genitive = checkStyle && MOptions::option(QStringLiteral("SHOW_MONTH_STYLE")).toInt() != 0;
    return translated(genitive ? genitiveMonths[number - 1] : nominativeMonths[number - 1]);
}

// A SQL CASE that maps strftime's two-digit month of `column` to its nominative name. With no
// ELSE, a value that matches no month gives NULL.
QString sqlMonthNameCase(QString column)
{
    QString sql = QStringLiteral(" CASE ");
    for (int number = 1; number <= 12; ++number) {
        const QString twoDigits = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
        sql += QStringLiteral(" WHEN strftime('%m', ") + column + QStringLiteral(") = '") + twoDigits
            + QStringLiteral("' THEN '") + monthName(twoDigits, false) + QStringLiteral("' ");
    }
    sql += QStringLiteral(" END ");
    return sql;
}
