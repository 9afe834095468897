#pragma once

#include <QString>
#include <QVariantMap>

// The seller of the tax tests: a company in Warsaw with every field that the
// VAT register and the JPK files read of it.
class MTaxTestSeller
{
public:
    // The seller record (tax office 1403), without an id.
    static QVariantMap record(const QString& firm = QStringLiteral("Sprzedawca S.A."),
                              const QString& nip = QStringLiteral("525-000-12-56"));
    // Adds seller `id` with its street address and a document snapshot of it; the snapshot's id.
    static int add(int id, const QString& firm, const QString& nip);
};
