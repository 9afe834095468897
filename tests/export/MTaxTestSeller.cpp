#include "MTaxTestSeller.h"

#include "MTestDatabase.h"

QVariantMap MTaxTestSeller::record(const QString& firm, const QString& nip)
{
    return {{QStringLiteral("firm"), firm},
            {QStringLiteral("nip"), nip},
            {QStringLiteral("regon"), QStringLiteral("123456785")},
            {QStringLiteral("id_province"), 7},
            {QStringLiteral("province2"), QStringLiteral("warszawski")},
            {QStringLiteral("province3"), QStringLiteral("Warszawa")},
            {QStringLiteral("street"), QStringLiteral("Prosta")},
            {QStringLiteral("address_number1"), QStringLiteral("12")},
            {QStringLiteral("city"), QStringLiteral("Warszawa")},
            {QStringLiteral("zipcode"), QStringLiteral("00-850")},
            {QStringLiteral("city_post"), QStringLiteral("Warszawa")},
            {QStringLiteral("financial_office_code"), QStringLiteral("1403")}};
}

int MTaxTestSeller::add(int id, const QString& firm, const QString& nip)
{
    const QVariantMap snapshot{{QStringLiteral("firm"), firm},
                               {QStringLiteral("nip"), nip},
                               {QStringLiteral("address"), QStringLiteral("ul. Prosta 12")},
                               {QStringLiteral("city"), QStringLiteral("Warszawa")},
                               {QStringLiteral("zipcode"), QStringLiteral("00-850")}};
    QVariantMap seller = record(firm, nip);
    seller.insert(QStringLiteral("id"), id);
    seller.insert(QStringLiteral("address"), snapshot.value(QStringLiteral("address")));
    MTestDatabase::insert(QStringLiteral("seller"), seller);
    return int(MTestDatabase::insert(QStringLiteral("invoice_seller"), snapshot));
}
