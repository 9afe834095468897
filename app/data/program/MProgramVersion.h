#pragma once

#include <QString>

// The program's version, 2.57; versions are compared as major * 1000 + minor.
class MProgramVersion
{
public:
    static const int versionMajor = 2;
    static const int versionMinor = 57;
    static const int versionNumber = versionMajor * 1000 + versionMinor;

    static QString versionSpecial();
    // major.minor with the minor in two digits, then "-" + special when there is one: 2.57, 2.05, 2.57-beta.
    static QString versionText(int major, int minor, const QString& special);
    static QString versionText();
};
