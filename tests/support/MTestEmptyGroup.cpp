/*
 * Makes a system group with groupadd in the constructor and removes it with groupdel in the
 * destructor. failure() holds why nothing was made, and isValid() is true only when that text is
 * empty.
 */
#include "MTestEmptyGroup.h"

#include "MTestOtherAccount.h"

#include <QCoreApplication>

#include <grp.h>
#include <unistd.h>

MTestEmptyGroup::MTestEmptyGroup()
{
    if (::geteuid() != 0) {
        m_failure = QStringLiteral("making a group with groupadd needs root");
        return;
    }
    // The counter is shared by every object in the process, so with pid 4321 the second group made
    // is named morvag4321n2, and names do not repeat within one run.
    static int made = 0;
    const QString name = QStringLiteral("morvag%1n%2").arg(QCoreApplication::applicationPid()).arg(++made);
    m_failure = MTestOtherAccount::runTool(QStringLiteral("groupadd"), {QStringLiteral("--system"), name});
    if (!m_failure.isEmpty())
        return;
    // The name is kept as soon as groupadd has succeeded, so the destructor deletes the group even
    // when the lookup that follows fails.
    m_name = name;
    const group* entry = ::getgrnam(qPrintable(name));
    if (!entry) {
        m_failure = QStringLiteral("groupadd made no group %1").arg(name);
        return;
    }
    m_gid = entry->gr_gid;
}

MTestEmptyGroup::~MTestEmptyGroup()
{
    if (!m_name.isEmpty())
        MTestOtherAccount::runTool(QStringLiteral("groupdel"), {m_name});
}

bool MTestEmptyGroup::isValid() const
{
    return m_failure.isEmpty();
}

QString MTestEmptyGroup::failure() const
{
    return m_failure;
}

gid_t MTestEmptyGroup::gid() const
{
    return m_gid;
}
