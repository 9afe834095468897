#include "MSingleApplication.h"

#include "data/db/MOwnerAccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

const int timeout = 1000;

#ifdef Q_OS_UNIX
QString userId()
{
    return QString::number(::geteuid());
}

// The socket's folder counts only when it is a folder of this user's that no
// other account may enter: another account may make a folder of its name in a
// shared temporary folder first, but can then put no socket where this user's
// starts look. With `make` a missing folder is made, and one of this user's
// that was left open to others is closed again.
bool userFolder(const QString& folder, bool make)
{
    const QByteArray path = QFile::encodeName(folder);
    if (make && ::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat status;
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if (MOwnerAccess::isPrivate(status))
        return true;
    return make && ::chmod(path.constData(), S_IRWXU) == 0;
}

bool userSocket(const QString& serverName)
{
    struct stat status;
    return userFolder(QFileInfo(serverName).path(), false)
        && ::lstat(QFile::encodeName(serverName).constData(), &status) == 0 && S_ISSOCK(status.st_mode)
        && status.st_uid == ::geteuid();
}
#endif

} // namespace

MSingleApplication::MSingleApplication(int& argc, char** argv, const QString& key)
    : QApplication(argc, argv)
    , m_key(key)
    , m_serverName(serverName(key, QDir::tempPath()))
{
    // A running instance answers on its server at once; the socket of one that
    // crashed answers no more and is taken over.
    m_running = listen() == Claim::HeldByAnother;
}

QString MSingleApplication::serverName(const QString& key, const QString& tempPath)
{
#ifdef Q_OS_UNIX
    // The server is a socket file, and the path of a Unix socket holds only so
    // many bytes with its closing zero.
    const int longestPath = int(sizeof(sockaddr_un::sun_path)) - 1;
    const QString folder = key + QLatin1Char('-') + userId();
    const QString beside = tempPath + QLatin1Char('/') + folder + QLatin1Char('/') + key;
    if (QFile::encodeName(beside).size() <= longestPath)
        return beside;
    // A name of its own for each temporary folder keeps starts under different
    // temporary folders apart, as they are where the socket lies in that folder.
    const QByteArray folderHash =
        QCryptographicHash::hash(QFile::encodeName(tempPath), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("/tmp/") + folder + QLatin1Char('-') + QString::fromLatin1(folderHash) + QLatin1Char('/')
        + key;
#else
    Q_UNUSED(tempPath)
    return key;
#endif
}

bool MSingleApplication::instanceAnswers() const
{
#ifdef Q_OS_UNIX
    // Only a socket of this user's own counts as a running instance.
    if (!userSocket(m_serverName))
        return false;
#endif
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeout))
        return false;
    socket.disconnectFromServer();
    return true;
}

// Only one process can listen under a name, so two starts at the same moment
// end with one instance.
MSingleApplication::Claim MSingleApplication::listen()
{
#ifdef Q_OS_UNIX
    if (!userFolder(QFileInfo(m_serverName).path(), true)) {
        // The program starts unguarded rather than be stopped by another account.
        qWarning("The single-instance guard cannot use the folder %s: it is not the user's own",
                 qPrintable(QFileInfo(m_serverName).path()));
        return Claim::Failed;
    }
#endif
    m_localServer = new QLocalServer(this);
    connect(m_localServer, &QLocalServer::newConnection, this, &MSingleApplication::receiveMessage);
    if (m_localServer->listen(m_serverName))
        return Claim::Listening;
    if (m_localServer->serverError() == QAbstractSocket::AddressInUseError) {
        if (instanceAnswers()) {
            delete m_localServer;
            m_localServer = nullptr;
            return Claim::HeldByAnother;
        }
        // The socket file of an instance that crashed.
        QLocalServer::removeServer(m_serverName);
        if (m_localServer->listen(m_serverName))
            return Claim::Listening;
    }
    // Without the server a second start would neither find this instance nor raise its window.
    qWarning("The single-instance guard cannot listen on %s: %s", qPrintable(m_serverName),
             qPrintable(m_localServer->errorString()));
    return Claim::Failed;
}

bool MSingleApplication::isRunning() const
{
    return m_running;
}

void MSingleApplication::releaseGuard()
{
    // Closing the server removes its socket.
    delete m_localServer;
    m_localServer = nullptr;
}

bool MSingleApplication::sendMessage(const QString& message) const
{
    if (!m_running)
        return false;

    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeout))
        return false;
    socket.write(message.toUtf8());
    if (!socket.waitForBytesWritten(timeout))
        return false;
    socket.disconnectFromServer();
    return true;
}

void MSingleApplication::receiveMessage()
{
    QLocalSocket* socket = m_localServer->nextPendingConnection();
    if (!socket)
        return;
    if (!socket->waitForReadyRead(timeout))
        return;
    emit messageAvailable(QString::fromUtf8(socket->readAll()));
    socket->disconnectFromServer();
}
