#pragma once

#include <QString>

// A statement that reads column `column` of table `table` fails on the default
// connection while the object lives, as SQLite refuses it (an authorizer
// denies the read when the statement is prepared): a selection made to fail
// without a fault of the disk. Statements prepared before are not touched.
class MTestDeniedRead
{
public:
    MTestDeniedRead(const QString& table, const QString& column);
    ~MTestDeniedRead();
    MTestDeniedRead(const MTestDeniedRead&) = delete;
    MTestDeniedRead& operator=(const MTestDeniedRead&) = delete;

    // False when the authorizer could not be set.
    bool isActive() const;

private:
    bool m_active = false;
};
