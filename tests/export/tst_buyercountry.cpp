#include "MTestDatabase.h"
#include "MTestDataEnvironment.h"
#include "data/tax/MBuyerCountry.h"

#include <QtTest>

#include <memory>

// Where a buyer is for the tax files, from the number and the country of its
// snapshot, and what JPK_VAT's NrKontrahenta and JPK_FA's P_5A and P_5B carry
// of it; whether it has a VAT number of another EU state, also as SQL reads it. The countries are taken by their names from the schema's own table.
class TestBuyerCountry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void placeAndNumbers_data();
    void placeAndNumbers();
    void everyEuStateHasItsPrefix();

private:
    std::unique_ptr<MTestDatabase> m_db;
};

namespace {

int countryId(const QString& name)
{
    return name.isEmpty() ? 0
                          : MTestDatabase::value(QStringLiteral("SELECT id FROM country WHERE name = '%1'").arg(name))
                                .toInt();
}

const char* placeName(MBuyerCountry::Place place)
{
    switch (place) {
    case MBuyerCountry::Place::Poland:
        return "Polska";
    case MBuyerCountry::Place::OtherEuState:
        return "UE";
    case MBuyerCountry::Place::OutsideEu:
        return "poza UE";
    }
    return "";
}

} // namespace

void TestBuyerCountry::initTestCase()
{
    m_db = std::make_unique<MTestDatabase>();
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
}

void TestBuyerCountry::placeAndNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("fileNumber"); // NrKontrahenta before "brak" stands for an empty one
    QTest::addColumn<QString>("prefix");     // P_5A
    QTest::addColumn<QString>("faNumber");   // P_5B

    QTest::newRow("Polish NIP with PL, no country") << "PL 526-000-12-46" << "" << "Polska" << "5260001246" << "PL"
                                                    << "5260001246";
    QTest::newRow("Polish NIP, country Polska") << "526-000-12-46" << "Polska" << "Polska" << "5260001246" << "PL"
                                                << "5260001246";
    QTest::newRow("NIP written after its name") << "NIP 526-000-12-46" << "" << "Polska" << "5260001246" << "PL"
                                                << "5260001246";
    QTest::newRow("no number, no country") << "" << "" << "Polska" << "" << "" << "";
    QTest::newRow("words without a digit") << "brak NIP" << "Niemcy" << "UE" << "" << "" << "";
    QTest::newRow("PESEL of a private person") << "85031512344" << "" << "Polska" << "" << "" << "";
    QTest::newRow("German number, prefix kept") << "DE811128135" << "Niemcy" << "UE" << "DE811128135" << "DE" << "";
    QTest::newRow("prefix over the country") << "DE 811 128 135" << "Polska" << "UE" << "DE811128135" << "DE" << "";
    QTest::newRow("Polish prefix over a foreign country") << "PL5260001246" << "Niemcy" << "Polska" << "5260001246"
                                                          << "PL" << "5260001246";
    QTest::newRow("prefix in small letters") << "de 811128135" << "" << "UE" << "DE811128135" << "DE" << "";
    QTest::newRow("PESEL of a buyer in the EU") << "85031512344" << "Niemcy" << "UE" << "" << "" << "";
    QTest::newRow("country without a prefix") << "811128135" << "Niemcy" << "UE" << "811128135" << "DE" << "";
    QTest::newRow("Austrian U after the prefix") << "ATU12345678" << "" << "UE" << "ATU12345678" << "AT" << "";
    QTest::newRow("Belgian number of the NIP's shape") << "BE 1018.265.814" << "Belgia" << "UE" << "BE1018265814"
                                                       << "BE" << "1018265814";
    QTest::newRow("Greece as EL") << "EL094259216" << "" << "UE" << "EL094259216" << "EL" << "";
    QTest::newRow("Greece written GR") << "GR094259216" << "Grecja" << "UE" << "GR094259216" << "EL" << "";
    QTest::newRow("Greece by its country") << "094259216" << "Grecja" << "UE" << "094259216" << "EL" << "";
    QTest::newRow("Swiss number by its country") << "CHE-116.281.710" << "Szwajcaria" << "poza UE" << "CHE116281710"
                                                 << "" << "";
    QTest::newRow("British prefix over a Polish country") << "GB123456789" << "Polska" << "poza UE" << "GB123456789"
                                                           << "" << "";
    QTest::newRow("US buyer without a number") << "" << "Stany Zjednoczone" << "poza UE" << "" << "" << "";
    QTest::newRow("ten digits outside the EU") << "5260001246" << "Norwegia" << "poza UE" << "5260001246" << "" << "";
}

void TestBuyerCountry::placeAndNumbers()
{
    QFETCH(QString, number);
    QFETCH(QString, country);
    QFETCH(QString, place);
    QFETCH(QString, fileNumber);
    QFETCH(QString, prefix);
    QFETCH(QString, faNumber);

    const int id = countryId(country);
    QVERIFY(country.isEmpty() || id > 0);
    const MBuyerCountry buyer(number, id);
    QCOMPARE(QLatin1String(placeName(buyer.place())), place);
    QCOMPARE(buyer.fileNumber(), fileNumber);
    QCOMPARE(buyer.faPrefix(), prefix);
    QCOMPARE(buyer.faNumber(), faNumber);
    QCOMPARE(buyer.hasEuVatNumber(), place == QLatin1String("UE") && !fileNumber.isEmpty());

    // The statements that pick documents by it read the snapshot alike.
    const qlonglong idBuyer = MTestDatabase::insert(
        QStringLiteral("invoice_buyer"),
        {{QStringLiteral("firm"), QStringLiteral("Nabywca")}, {QStringLiteral("nip"), number}, {QStringLiteral("id_country"), id}});
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT %1 FROM invoice_buyer b WHERE b.id = %2")
                                      .arg(MBuyerCountry::euVatNumberSql(QStringLiteral("b.nip"),
                                                                         QStringLiteral("b.id_country")))
                                      .arg(idBuyer))
                 .toInt(),
             buyer.hasEuVatNumber() ? 1 : 0);
}

// The twenty-seven states by their names in table country, with the prefixes JPK spells.
void TestBuyerCountry::everyEuStateHasItsPrefix()
{
    const QList<QPair<const char*, const char*>> states{
        {"Austria", "AT"},   {"Belgia", "BE"},     {"Bułgaria", "BG"},   {"Chorwacja", "HR"}, {"Cypr", "CY"},
        {"Czechy", "CZ"},    {"Dania", "DK"},      {"Estonia", "EE"},    {"Finlandia", "FI"}, {"Francja", "FR"},
        {"Grecja", "EL"},    {"Hiszpania", "ES"},  {"Holandia", "NL"},   {"Irlandia", "IE"},  {"Litwa", "LT"},
        {"Luksemburg", "LU"}, {"Łotwa", "LV"},     {"Malta", "MT"},      {"Niemcy", "DE"},    {"Polska", "PL"},
        {"Portugalia", "PT"}, {"Rumunia", "RO"},   {"Słowacja", "SK"},   {"Słowenia", "SI"},  {"Szwecja", "SE"},
        {"Węgry", "HU"},     {"Włochy", "IT"}};
    for (const auto& state : states) {
        const int id = countryId(QString::fromUtf8(state.first));
        QVERIFY2(id > 0, state.first);
        QCOMPARE(MBuyerCountry::euPrefixOfCountry(id), QLatin1String(state.second));
    }
    for (const char* outside : {"Wielka Brytania", "Norwegia", "Szwajcaria", "Ukraina", "Gwadelupa"})
        QCOMPARE(MBuyerCountry::euPrefixOfCountry(countryId(QString::fromUtf8(outside))), QString());
}

INVOICE_TEST_MAIN(TestBuyerCountry)
#include "tst_buyercountry.moc"
