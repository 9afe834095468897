#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Another account of the machine for the life of the object, made with useradd
// (root only) under a name of this process's own and removed with userdel.
// With `inUsersGroup` it is also a member of the user's primary group, as a
// colleague sharing the office's group is.
class MTestOtherAccount
{
public:
    explicit MTestOtherAccount(bool inUsersGroup = false);
    ~MTestOtherAccount();

    MTestOtherAccount(const MTestOtherAccount&) = delete;
    MTestOtherAccount& operator=(const MTestOtherAccount&) = delete;

    bool isValid() const;
    // Why there is no account, for the test's skip message.
    QString failure() const;
    QString name() const;
    uid_t uid() const;
    // The account's own primary group.
    gid_t gid() const;

    // Runs an account tool (useradd, groupdel...), found also in the
    // administrator's folders; empty text when it succeeded, else what went wrong.
    static QString runTool(const QString& name, const QStringList& arguments);

private:
    QString m_name;
    QString m_failure;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};
