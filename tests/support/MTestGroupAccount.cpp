/*
 * Wraps an MTestOtherAccount member, made along with this object, and turns its failure into a
 * skip reason. Commands run as that account through setpriv with its uid and gid and no
 * supplementary groups, as sh -c script with the arguments as $1 onward; runAs() can run the same
 * shape as this process. whyNotShared() probes with cd, as the account, for a folder that blocks
 * it. shareFolder() opens the home's folders and gives the target folder to the account's group.
 */
#include "MTestGroupAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const int commandMilliseconds = 30000;

// Output is read before a timed-out process is killed, so what it wrote up to then still reaches
// the caller. The result is true only for a normal exit with code 0 within 30 s.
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

QString testHome()
{
    // shareFolder() changes modes only up to this folder; the folders above it are left as they
    // are.
    return QDir(QString::fromLocal8Bit(qgetenv("HOME"))).absolutePath();
}

} // namespace

MTestGroupAccount::MTestGroupAccount()
{
    // The member is already constructed here; when it holds an account, m_whyNot stays empty and
    // isValid() is true.
    if (m_account.isValid())
        return;
    m_whyNot = ::geteuid() != 0
        ? QStringLiteral("not root: no second account of a shared group could be made with useradd, so nothing was "
                         "done as another account")
        : QStringLiteral("no second account could be made (%1), so nothing was done as another account")
              .arg(m_account.failure());
}

bool MTestGroupAccount::isValid() const
{
    return m_whyNot.isEmpty();
}

QString MTestGroupAccount::whyNot() const
{
    return m_whyNot;
}

QString MTestGroupAccount::whyNotShared(const QString& path) const
{
    if (!isValid())
        return whyNot();
    // shareFolder() opens the folders of the test's home; those above it are the machine's.
    const QString home = testHome();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Inside the home, the probe starts at the folder that holds the home, since shareFolder()
    // opens the home's own folders; outside it, the probe starts at the folder that holds the
    // path. For example, with home /tmp/h, the path /tmp/h/a/b is probed from /tmp.
    const QString above = absolute.startsWith(home + QLatin1Char('/')) ? QFileInfo(home).absolutePath()
                                                                       : QFileInfo(absolute).absolutePath();
    if (run(QStringLiteral("cd \"$1\""), {above}))
        return QString();
    // The first folder down from the root that the account cannot enter.
    QString closed = above;
    QString walked;
    // Walks from the root down, /tmp then /tmp/h and so on, and stops at the first cd that fails;
    // when none fails, the whole of `above` is named.
    for (const QString& part : above.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + part;
        if (!run(QStringLiteral("cd \"$1\""), {walked})) {
            closed = walked;
            break;
        }
    }
    return QStringLiteral("the folder %1 above the test's temporary folder lets no other account pass, so no folder "
                          "in it can be shared with one")
        .arg(closed);
}

bool MTestGroupAccount::shareFolder(const QString& path) const
{
    if (!isValid() || !QDir().mkpath(path))
        return false;
    // The account passes through the folders of the test's own temporary home
    // (its owner's alone) down to this one; those above must let others pass already.
    const QString home = testHome();
    // Climbs from the path's parent up to the home and includes the home itself. It adds the pass
    // bits 0711 to each folder and keeps its other mode bits; the loop also stops at a folder no
    // longer under the home.
    for (QDir parent(QFileInfo(path).absolutePath()); parent.absolutePath().startsWith(home); parent.cdUp()) {
        const QByteArray name = QFile::encodeName(parent.absolutePath());
        struct stat status;
        if (::stat(name.constData(), &status) != 0 || ::chmod(name.constData(), (status.st_mode & 07777) | 0711) != 0)
            return false;
        if (parent.absolutePath() == home)
            break;
    }
    const QByteArray name = QFile::encodeName(path);
    // Mode 02775 sets the setgid bit, so entries made in the folder take its group. The final cd,
    // run as the account, checks that the account reaches the folder.
    return ::chown(name.constData(), ::geteuid(), gid()) == 0 && ::chmod(name.constData(), 02775) == 0
        && run(QStringLiteral("cd \"$1\""), {path});
}

bool MTestGroupAccount::run(const QString& script, const QStringList& arguments, QString* output) const
{
    if (!isValid())
        return false;
    // The trailing "sh" becomes the script's $0, so the arguments start at $1.
    return runCommand(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(uid()), QStringLiteral("--regid=%1").arg(gid()),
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
    // For example, with $1 = report.pdf, $2 = report.old and $3 = /tmp/other, the file is renamed
    // and report.pdf becomes a symbolic link to /tmp/other. The link is made only when the move
    // succeeded.
    return QStringLiteral("mv \"$1\" \"$2\" && ln -s \"$3\" \"$1\"");
}

QString MTestGroupAccount::name() const
{
    return m_account.name();
}

unsigned MTestGroupAccount::uid() const
{
    return m_account.uid();
}

unsigned MTestGroupAccount::gid() const
{
    return m_account.gid();
}
