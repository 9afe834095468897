#pragma once

#include <QString>

// Checks of the identifiers that a payment and a buyer need. The account and
// NIP checks look at the digits only, so blanks, dashes and a leading "PL" may
// be written in any way.

// A Polish account number (NRB, the 26 digits of a PL IBAN) with a valid
// ISO 7064 MOD 97-10 checksum.
bool isBankAccountValid(const QString& account);

// A tax identification number (NIP) of 10 digits with a valid check digit.
bool isNipValid(const QString& nip);

// A personal number (PESEL): exactly 11 digits, blanks around them allowed,
// whose last digit is the check digit of the first ten.
bool isPeselValid(const QString& pesel);

// A buyer's identifier that names a person rather than a taxpayer: a valid
// PESEL that is not a valid NIP.
bool isPeselNotNip(const QString& identifier);
