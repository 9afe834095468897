#include "data/tax/MBuyerCountry.h"

#include "data/tax/MIdentifierCheck.h"
#include "data/tax/MJpkText.h"

#include <QHash>
#include <QStringList>

namespace {

// The rows of table country that name the EU states, with their prefixes. The
// Azores are Portugal's, inside the Union's VAT territory.
const QHash<int, QString>& euCountries()
{
    static const QHash<int, QString> countries{
        {13, QStringLiteral("AT")},  {15, QStringLiteral("PT")},  {20, QStringLiteral("BE")},
        {32, QStringLiteral("BG")},  {38, QStringLiteral("HR")},  {39, QStringLiteral("CY")},
        {41, QStringLiteral("CZ")},  {42, QStringLiteral("DK")},  {49, QStringLiteral("EE")},
        {54, QStringLiteral("FI")},  {55, QStringLiteral("FR")},  {60, QStringLiteral("EL")},
        {73, QStringLiteral("ES")},  {74, QStringLiteral("NL")},  {81, QStringLiteral("IE")},
        {112, QStringLiteral("LT")}, {113, QStringLiteral("LU")}, {114, QStringLiteral("LV")},
        {120, QStringLiteral("MT")}, {135, QStringLiteral("DE")}, {150, QStringLiteral("PL")},
        {151, QStringLiteral("PT")}, {157, QStringLiteral("RO")}, {168, QStringLiteral("SK")},
        {169, QStringLiteral("SI")}, {180, QStringLiteral("SE")}, {200, QStringLiteral("HU")},
        {203, QStringLiteral("IT")}};
    return countries;
}

bool isEuPrefix(const QString& prefix)
{
    for (const QString& known : euCountries()) {
        if (known == prefix)
            return true;
    }
    return false;
}

bool isAsciiLetter(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool hasDigit(const QString& text)
{
    return !jpkDigits(text).isEmpty();
}

} // namespace

MBuyerCountry::MBuyerCountry(const QString& number, int idCountry)
    : m_number(number)
{
    for (const QChar c : number.toUpper()) {
        if (c.isLetterOrNumber())
            m_compact += c;
    }
    m_taxNumber = hasDigit(number) && !isPeselNotNip(number);

    // Two letters before a number with a digit are an EU state's prefix when
    // they name one (Greece also as "GR"), whatever follows ("ATU...", "ESB...");
    // of another state only when a digit follows them ("GB123...", not "CHE-...").
    QString prefix = m_compact.left(2);
    if (prefix == QLatin1String("GR"))
        prefix = QStringLiteral("EL");
    const bool letters = prefix.size() == 2 && isAsciiLetter(prefix.at(0)) && isAsciiLetter(prefix.at(1));
    if (letters && hasDigit(m_compact) && isEuPrefix(prefix)) {
        m_euPrefix = prefix;
        m_prefixWritten = true;
    } else if (letters && m_compact.size() > 2 && m_compact.at(2).isDigit()) {
        m_place = Place::OutsideEu;
        return;
    } else if (idCountry > 0) {
        m_euPrefix = euPrefixOfCountry(idCountry);
        if (m_euPrefix.isEmpty()) {
            m_place = Place::OutsideEu;
            return;
        }
    } else {
        m_euPrefix = QStringLiteral("PL");
    }
    m_place = m_euPrefix == QLatin1String("PL") ? Place::Poland : Place::OtherEuState;
}

MBuyerCountry::Place MBuyerCountry::place() const
{
    return m_place;
}

bool MBuyerCountry::hasTaxNumber() const
{
    return m_taxNumber;
}

bool MBuyerCountry::hasEuVatNumber() const
{
    return m_taxNumber && m_place == Place::OtherEuState;
}

QString MBuyerCountry::fileNumber() const
{
    if (!m_taxNumber)
        return QString();
    return m_place == Place::Poland ? jpkDigits(m_number) : m_compact;
}

QString MBuyerCountry::faPrefix() const
{
    return m_taxNumber ? m_euPrefix : QString();
}

QString MBuyerCountry::faNumber() const
{
    if (!m_taxNumber || m_place == Place::OutsideEu)
        return QString();
    const QString digits = m_place == Place::Poland ? jpkDigits(m_number)
                                                    : (m_prefixWritten ? m_compact.mid(2) : m_compact);
    return fitsJpkNipType(digits) ? digits : QString();
}

QString MBuyerCountry::euPrefixOfCountry(int idCountry)
{
    return euCountries().value(idCountry);
}

QString MBuyerCountry::peselSql(const QString& number)
{
    static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    const QString text = QStringLiteral("trim(%1)").arg(number);
    QStringList terms;
    for (int i = 0; i < 10; ++i)
        terms << QStringLiteral("%1 * substr(%2, %3, 1)").arg(weights[i]).arg(text).arg(i + 1);
    return QStringLiteral("(length(%1) = 11 AND %1 NOT GLOB '*[^0-9]*' AND (10 - (%2) % 10) % 10 = substr(%1, 11, 1) + 0)")
        .arg(text, terms.join(QStringLiteral(" + ")));
}

QString MBuyerCountry::taxNumberSql(const QString& number)
{
    return QStringLiteral("(%1 GLOB '*[0-9]*' AND NOT %2)").arg(number, peselSql(number));
}

QString MBuyerCountry::euVatNumberSql(const QString& number, const QString& idCountry)
{
    QString compact = QStringLiteral("upper(%1)").arg(number);
    for (const char* mark : {" ", "-", ".", "/", ",", ":", ";", "_", "(", ")", "\t"})
        compact = QStringLiteral("replace(%1, '%2', '')").arg(compact, QLatin1String(mark));
    QStringList prefixes{QStringLiteral("'GR'")};
    QStringList countries;
    for (auto it = euCountries().cbegin(); it != euCountries().cend(); ++it) {
        if (it.value() == QLatin1String("PL"))
            continue;
        prefixes << QLatin1Char('\'') + it.value() + QLatin1Char('\'');
        countries << QString::number(it.key());
    }
    prefixes.removeDuplicates();
    // As the constructor reads it: an EU prefix, other letters before a digit, the country.
    return QStringLiteral("(%1 AND CASE WHEN substr(%2, 1, 2) = 'PL' THEN 0 "
                          "WHEN substr(%2, 1, 2) IN (%3) THEN 1 "
                          "WHEN substr(%2, 1, 3) GLOB '[A-Z][A-Z][0-9]' THEN 0 "
                          "ELSE IFNULL(%4, 0) IN (%5) END)")
        .arg(taxNumberSql(number), compact, prefixes.join(QStringLiteral(", ")), idCountry,
             countries.join(QStringLiteral(", ")));
}
