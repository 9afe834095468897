#include "MTestGroupAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char accountName[] = "morvakolega";
const int commandMilliseconds = 30000;

bool runCommand(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(commandMilliseconds);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (!ended) {
        process.kill();
        process.waitForFinished(commandMilliseconds);
    }
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

MTestGroupAccount::MTestGroupAccount()
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("not root: no second account of a shared group could be made with useradd, so "
                                  "nothing was done as another account");
        return;
    }
    if (!::getpwnam(accountName)) {
        QString output;
        if (!runCommand(QStringLiteral("useradd"), {QStringLiteral("--user-group"), QStringLiteral("--no-create-home"),
                                                    QStringLiteral("--shell"), QStringLiteral("/bin/sh"),
                                                    QString::fromLatin1(accountName)},
                        &output)
            && !::getpwnam(accountName)) {
            m_whyNot = QStringLiteral("useradd could not make the account %1 (%2), so nothing was done as another "
                                      "account")
                           .arg(QString::fromLatin1(accountName), output);
            return;
        }
    }
    const passwd* account = ::getpwnam(accountName);
    if (!account) {
        m_whyNot = QStringLiteral("the account %1 is missing after useradd").arg(QString::fromLatin1(accountName));
        return;
    }
    m_uid = account->pw_uid;
    m_gid = account->pw_gid;
}

bool MTestGroupAccount::isValid() const
{
    return m_whyNot.isEmpty();
}

QString MTestGroupAccount::whyNot() const
{
    return m_whyNot;
}

bool MTestGroupAccount::shareFolder(const QString& path) const
{
    if (!isValid() || !QDir().mkpath(path))
        return false;
    // The account passes through the folders of the test's own temporary home
    // (its owner's alone) down to this one; those above must let others pass already.
    const QString home = QDir(QString::fromLocal8Bit(qgetenv("HOME"))).absolutePath();
    for (QDir parent(QFileInfo(path).absolutePath()); parent.absolutePath().startsWith(home); parent.cdUp()) {
        const QByteArray name = QFile::encodeName(parent.absolutePath());
        struct stat status;
        if (::stat(name.constData(), &status) != 0 || ::chmod(name.constData(), (status.st_mode & 07777) | 0711) != 0)
            return false;
        if (parent.absolutePath() == home)
            break;
    }
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), ::geteuid(), m_gid) == 0 && ::chmod(name.constData(), 02775) == 0
        && run(QStringLiteral("cd \"$1\""), {path});
}

bool MTestGroupAccount::run(const QString& script, const QStringList& arguments, QString* output) const
{
    if (!isValid())
        return false;
    return runCommand(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                                  QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                  QStringLiteral("sh")}
                          + arguments,
                      output);
}

bool MTestGroupAccount::runAs(bool asAccount, const QString& script, const QStringList& arguments,
                              QString* output) const
{
    if (asAccount)
        return run(script, arguments, output);
    return runCommand(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments,
                      output);
}

QString MTestGroupAccount::moveAwayAndLink()
{
    return QStringLiteral("mv \"$1\" \"$2\" && ln -s \"$3\" \"$1\"");
}
