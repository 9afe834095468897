/*
 * Creates and removes system accounts through the useradd and userdel tools found by runTool().
 * The constructor first deletes the accounts that earlier test processes left behind. It then
 * creates one named after this process's pid and a running count, and reads its uid and gid back
 * from the password database. The destructor deletes the account whenever a name was recorded.
 */
#include "MTestOtherAccount.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The accounts of test processes that ended without removing them (killed at a
// time-out, crashed): their names carry the pid of a process that is gone.
QStringList accountsOfEndedTests()
{
    // Captures the pid part of a name such as "morva4242n2", which gives 4242.
    static const QRegularExpression ofATest(QStringLiteral("^morva(\\d+)n\\d+$"));
    QStringList names;
    ::setpwent();
    while (const passwd* account = ::getpwent()) {
        const QString name = QString::fromLocal8Bit(account->pw_name);
        const QRegularExpressionMatch match = ofATest.match(name);
        if (!match.hasMatch())
            continue;
        const pid_t pid = match.captured(1).toInt();
        // ESRCH means no process has that pid. An EPERM error means the process exists under
        // another user, so its accounts are kept.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            names << name;
    }
    ::endpwent();
    return names;
}

} // namespace

MTestOtherAccount::MTestOtherAccount(bool inUsersGroup)
{
    // Without root, m_failure is set and no name is recorded, so isValid() is false and the
    // destructor deletes nothing.
    if (::geteuid() != 0) {
        m_failure = QStringLiteral("making another account with useradd needs root");
        return;
    }
    // The count is shared by every object in the process. Only the first object sweeps up leftover
    // accounts, so the sweep cannot touch accounts that this process made later.
    static int made = 0;
    if (made == 0) {
        for (const QString& left : accountsOfEndedTests())
            runTool(QStringLiteral("userdel"), {left});
    }
    // For pid 4242, the second account made gets the name "morva4242n2".
    const QString name = QStringLiteral("morva%1n%2").arg(QCoreApplication::applicationPid()).arg(++made);
    QStringList arguments{QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                          QStringLiteral("/usr/sbin/nologin"), QStringLiteral("--user-group")};
    if (inUsersGroup) {
        // The user's group is taken from the effective gid. Its name is what the --groups option
        // expects.
        const group* users = ::getgrgid(::getegid());
        if (!users) {
            m_failure = QStringLiteral("the user's group has no name for useradd");
            return;
        }
        arguments << QStringLiteral("--groups") << QString::fromLocal8Bit(users->gr_name);
    }
    m_failure = runTool(QStringLiteral("useradd"), arguments << name);
    if (!m_failure.isEmpty())
        return;
    // The name is recorded as soon as useradd succeeds, so the destructor deletes the account even
    // if the lookup below fails.
    m_name = name;
    const passwd* account = ::getpwnam(qPrintable(name));
    if (!account) {
        m_failure = QStringLiteral("useradd made no account %1").arg(name);
        return;
    }
    m_uid = account->pw_uid;
    m_gid = account->pw_gid;
}

MTestOtherAccount::~MTestOtherAccount()
{
    if (!m_name.isEmpty())
        runTool(QStringLiteral("userdel"), {m_name});
}

bool MTestOtherAccount::isValid() const
{
    return m_failure.isEmpty();
}

QString MTestOtherAccount::failure() const
{
    return m_failure;
}

QString MTestOtherAccount::name() const
{
    return m_name;
}

uid_t MTestOtherAccount::uid() const
{
    return m_uid;
}

gid_t MTestOtherAccount::gid() const
{
    return m_gid;
}

QString MTestOtherAccount::runTool(const QString& name, const QStringList& arguments)
{
    // The account tools lie in the administrator's folders, which a test's PATH may lack.
    QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty())
        return name + QStringLiteral(" is not installed");
    QProcess tool;
    // Merging the channels lets readAll() return useradd's error messages as well as its normal
    // output.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // useradd waits up to 15 s for the lock of /etc/passwd that another test may hold.
    if (!tool.waitForFinished(60000))
        return program + QStringLiteral(": ") + tool.errorString();
    // A crash or a nonzero exit both yield the tool's trimmed output as the failure text.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(tool.readAll()).trimmed();
    return QString();
}
