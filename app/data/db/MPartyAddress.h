#pragma once

#include <QString>

class QSqlDatabase;

// The address line of a party as documents print it and the program shows it:
// the "Adres (ulica i numery)" the user typed, or, where that is blank, one made
// from the street and the numbers of the seller's structured address. The SQL
// function party_address(address, street, number1, number2) gives the same text,
// so that statements and templates read the line the C++ code makes.
class MPartyAddress
{
public:
    // `address` when it is not blank; else "ul. Kwiatowa 5/2" from the street
    // and the house and flat numbers, the street as typed when it begins with a
    // prefix of its own ("al. Róż", "Plac Wolności"); empty without a street.
    static QString text(const QString& address, const QString& street, const QString& number1,
                        const QString& number2);

    // Registers party_address(...) on `db`. False, with the reason in
    // `errorText` when given, if `db` is not an open connection of Qt's SQLite driver.
    static bool install(const QSqlDatabase& db, QString* errorText = nullptr);
};
