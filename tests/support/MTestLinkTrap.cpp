#include "MTestLinkTrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

MTestLinkTrap::MTestLinkTrap(const QString& folder, const QString& name, Target target, bool byColleague)
    : m_home(QDir(QString::fromLocal8Bit(qgetenv("HOME"))).filePath(QStringLiteral("ofiaraXXXXXX")))
    , m_link(QDir(folder).filePath(name))
{
    if (byColleague) {
        m_colleague = std::make_unique<MTestGroupAccount>();
        m_whyNotTried = m_colleague->whyNotShared(folder);
        if (!m_whyNotTried.isEmpty())
            return;
        if (!m_colleague->shareFolder(folder)) {
            m_failure = QStringLiteral("the folder %1 was not shared with the colleague").arg(folder);
            return;
        }
    } else if (target == Target::ColleaguesFile) {
        m_failure = QStringLiteral("a colleague's file needs a colleague");
        return;
    } else if (!QDir().mkpath(folder)) {
        m_failure = QStringLiteral("the folder %1 was not made").arg(folder);
        return;
    }
    if (!m_home.isValid()) {
        m_failure = QStringLiteral("no folder for the user's file: %1").arg(m_home.errorString());
        return;
    }
    QString output;
    switch (target) {
    case Target::UsersFile: {
        m_victim = m_home.filePath(QStringLiteral("Invoice.db3"));
        QFile file(m_victim);
        const QByteArray bytes = QByteArrayLiteral("SQLite format 3\0 dane firmy, klienci i faktury\n");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
            || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
            m_failure = QStringLiteral("the user's file %1 was not made: %2").arg(m_victim, file.errorString());
            return;
        }
        break;
    }
    case Target::Missing:
        m_victim = m_home.filePath(QStringLiteral(".bash_aliases"));
        break;
    case Target::ColleaguesFile:
        m_victim = QDir(folder).filePath(QStringLiteral("cudzy-%1").arg(name));
        if (!m_colleague->run(QStringLiteral("echo 'plik kolegi' > \"$1\" && chmod 666 \"$1\""), {m_victim},
                              &output)) {
            m_failure = QStringLiteral("the colleague's file %1 was not made: %2").arg(m_victim, output);
            return;
        }
        break;
    }
    m_before = victimState();
    const bool linked = m_colleague
        ? m_colleague->run(QStringLiteral("ln -s \"$1\" \"$2\""), {m_victim, m_link}, &output)
        : QFile::link(m_victim, m_link);
    if (!linked)
        m_failure = QStringLiteral("no link was put at %1: %2").arg(m_link, output);
}

MTestLinkTrap::~MTestLinkTrap() = default;

QString MTestLinkTrap::whyNotTried() const
{
    return m_whyNotTried;
}

QString MTestLinkTrap::failure() const
{
    return m_failure;
}

QString MTestLinkTrap::link() const
{
    return m_link;
}

QString MTestLinkTrap::victim() const
{
    return m_victim;
}

QString MTestLinkTrap::victimChange() const
{
    const QByteArray after = victimState();
    if (after == m_before)
        return QString();
    return QStringLiteral("%1 was \"%2\" and is \"%3\"")
        .arg(m_victim, QString::fromLatin1(m_before.toPercentEncoding(" :")),
             QString::fromLatin1(after.toPercentEncoding(" :")));
}

bool MTestLinkTrap::isReplaced() const
{
    struct stat status;
    return ::lstat(QFile::encodeName(m_link).constData(), &status) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid();
}

QByteArray MTestLinkTrap::victimState() const
{
    struct stat status;
    if (::lstat(QFile::encodeName(m_victim).constData(), &status) != 0)
        return QByteArrayLiteral("missing");
    QFile file(m_victim);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
    return QByteArray::number(int(status.st_mode & 07777), 8) + ": " + bytes;
}
