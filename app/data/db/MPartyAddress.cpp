#include "data/db/MPartyAddress.h"

#include "data/db/MSqliteHandle.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

// The first words of street names that say their kind themselves, with or
// without the abbreviation's dot.
bool hasOwnPrefix(const QString& street)
{
    static const QStringList prefixes{
        QStringLiteral("ul"),      QStringLiteral("ulica"),  QStringLiteral("al"),    QStringLiteral("aleja"),
        QStringLiteral("aleje"),   QStringLiteral("pl"),     QStringLiteral("plac"),  QStringLiteral("os"),
        QStringLiteral("osiedle"), QStringLiteral("rondo"),  QStringLiteral("skwer"), QStringLiteral("bulw"),
        QStringLiteral("bulwar"),  QStringLiteral("wyb"),    QStringLiteral("wybrzeże"), QStringLiteral("rynek"),
        QStringLiteral("droga"),   QStringLiteral("trakt"),  QStringLiteral("park"),  QStringLiteral("ogród")};
    static const QRegularExpression firstWord(QStringLiteral("^([^\\s.]+)(?:[\\s.]|$)"));
    const QRegularExpressionMatch match = firstWord.match(street);
    return match.hasMatch() && prefixes.contains(match.captured(1).toLower());
}

QString argument(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

void partyAddress(sqlite3_context* context, int, sqlite3_value** argv)
{
    const QByteArray text =
        MPartyAddress::text(argument(argv[0]), argument(argv[1]), argument(argv[2]), argument(argv[3])).toUtf8();
    sqlite3_result_text(context, text.constData(), text.size(), SQLITE_TRANSIENT);
}

} // namespace

QString MPartyAddress::text(const QString& address, const QString& street, const QString& number1,
                            const QString& number2)
{
    if (!address.trimmed().isEmpty())
        return address;
    const QString name = street.simplified();
    if (name.isEmpty())
        return QString();
    const QString house = number1.trimmed();
    const QString flat = number2.trimmed();
    QString number = house;
    if (!flat.isEmpty())
        number = house.isEmpty() ? flat : house + QLatin1Char('/') + flat;
    QString line = hasOwnPrefix(name) ? name : QStringLiteral("ul. ") + name;
    if (!number.isEmpty())
        line += QLatin1Char(' ') + number;
    return line;
}

bool MPartyAddress::install(const QSqlDatabase& db, QString* errorText)
{
    return MSqliteHandle::addFunction(db, "party_address", 4, partyAddress, errorText);
}
