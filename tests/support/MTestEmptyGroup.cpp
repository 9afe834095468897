#include "MTestEmptyGroup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <grp.h>
#include <unistd.h>

namespace {

// Runs groupadd or groupdel, which lie in the administrator's folders that a
// test's PATH may lack; true when it succeeded.
bool runTool(const QString& name, const QStringList& arguments)
{
    const QString program =
        QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty())
        return false;
    QProcess tool;
    tool.start(program, arguments);
    // It waits for the lock of /etc/group that another test may hold.
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

MTestEmptyGroup::MTestEmptyGroup()
{
    if (::geteuid() != 0) {
        m_failure = QStringLiteral("making a group with groupadd needs root");
        return;
    }
    static int made = 0;
    const QString name = QStringLiteral("morvag%1n%2").arg(QCoreApplication::applicationPid()).arg(++made);
    if (!runTool(QStringLiteral("groupadd"), {QStringLiteral("--system"), name})) {
        m_failure = QStringLiteral("groupadd could not make the group %1").arg(name);
        return;
    }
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
        runTool(QStringLiteral("groupdel"), {m_name});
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
