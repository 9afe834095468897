#pragma once

#include <QString>

#include <sys/types.h>

// A group of no account at all for the life of the object, made with groupadd
// (root only) under a name of this process's own and removed with groupdel: a
// folder that only its owner and this group may write in is open to nobody else.
class MTestEmptyGroup
{
public:
    MTestEmptyGroup();
    ~MTestEmptyGroup();

    MTestEmptyGroup(const MTestEmptyGroup&) = delete;
    MTestEmptyGroup& operator=(const MTestEmptyGroup&) = delete;

    bool isValid() const;
    // Why there is no group, for the test's skip message.
    QString failure() const;
    gid_t gid() const;

private:
    QString m_name;
    QString m_failure;
    gid_t m_gid = 0;
};
