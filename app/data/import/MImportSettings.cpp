/*
 * Keeps the program's settings as they stood before an import and compares them with the settings
 * afterwards, giving one line per setting that was added or changed, for the question put to the
 * user. read must run first, because changedLines compares against the map it fills. Both read
 * through the caller's MImportStatements, so a failed read leaves its error there for the caller
 * to check.
 */
#include "data/import/MImportSettings.h"

#include "data/import/MImportStatements.h"

#include <QMap>

#include <sqlite3.h>

namespace {

// How much of a value the question quotes.
const int quotedLength = 100;

// A text on one line, without the controls that would hide or turn what follows.
QString shown(const QString& text)
{
    // A value of 150 characters shows as its first 100 and "…". Control, format and line or
    // paragraph separator characters become spaces, so a value stays on its one line.
    QString line = text.size() > quotedLength ? text.left(quotedLength) + QStringLiteral("…") : text;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return line;
}

QString quotedValue(const QString& value)
{
    return QStringLiteral("„") + shown(value) + QStringLiteral("”");
}

} // namespace

void MImportSettings::read(MImportStatements& sql)
{
    m_before = options(sql);
}

QHash<QString, QString> MImportSettings::options(MImportStatements& sql)
{
    QHash<QString, QString> options;
    sql.each("SELECT id, content FROM main._options", [&options](sqlite3_stmt* statement) {
        options.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                         sqlite3_column_bytes(statement, 0)),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                         sqlite3_column_bytes(statement, 1)));
    });
    return options;
}

QStringList MImportSettings::changedLines(MImportStatements& sql) const
{
    const QHash<QString, QString> after = options(sql);
    QMap<QString, QString> lines; // by key, for a steady order
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto before = m_before.constFind(it.key());
        // Only keys that are present after the import are walked, so a setting the import removed
        // gives no line.
        if (before == m_before.cend())
            lines.insert(it.key(), tr("%1 = %2 (nowe)").arg(shown(it.key()), quotedValue(*it)));
        else if (*before != *it)
            lines.insert(it.key(),
                         tr("%1 = %2 (było: %3)").arg(shown(it.key()), quotedValue(*it), quotedValue(*before)));
    }
    // The QMap hands the lines back ordered by setting key, whatever order the hash held them in.
    return lines.values();
}
