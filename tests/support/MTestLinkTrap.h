#pragma once

#include "MTestGroupAccount.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A link left under a name the user is about to save to, pointing at a file:
// a private file of the user's (the database), a shell start-up file the user
// does not have, which a save through the link would create, or a file of the
// colleague's open to everyone. A colleague leaves it in a folder it shares
// with the user (MTestGroupAccount), or the user's own account does the same
// in a folder of its own, which needs no second account. After the save the
// file pointed at must be as it was, byte for byte and by mode, or still missing.
class MTestLinkTrap
{
public:
    enum class Target
    {
        UsersFile,
        Missing,
        ColleaguesFile,
    };

    // Makes `folder` (shared with a colleague made for the trap when
    // `byColleague`) and puts the link `name` in it.
    MTestLinkTrap(const QString& folder, const QString& name, Target target, bool byColleague);
    ~MTestLinkTrap();
    MTestLinkTrap(const MTestLinkTrap&) = delete;
    MTestLinkTrap& operator=(const MTestLinkTrap&) = delete;

    // Why the trap could not be tried on this machine (no second account, a
    // closed folder above the test's), for the test's skip; empty when it was.
    QString whyNotTried() const;
    // Empty when the link is in place, else what went wrong.
    QString failure() const;
    // The link's path.
    QString link() const;
    // What the link points at.
    QString victim() const;
    // Empty when the file pointed at is as it was, else what became of it.
    QString victimChange() const;
    // True when the link's name holds a regular file of this account's, no link.
    bool isReplaced() const;

private:
    // "missing", or the mode and the bytes of the file pointed at.
    QByteArray victimState() const;

    std::unique_ptr<MTestGroupAccount> m_colleague;
    QTemporaryDir m_home;
    QString m_link;
    QString m_victim;
    QByteArray m_before;
    QString m_whyNotTried;
    QString m_failure;
};

Q_DECLARE_METATYPE(MTestLinkTrap::Target)
