#pragma once

#include <QApplication>
#include <QString>

class QLocalServer;

// The application object, which is also the guard against a second running
// instance and the channel over which a second start speaks to the first.
// The key names a local server; on Unix its name carries the user's id and its
// socket lies in a folder of the user's own, so that another account can
// neither stop this one's start nor stand in for its running instance. The
// guard takes no System V object (shared memory, semaphore): their keys are
// one namespace for every account, and a semaphore another account makes
// under the key would hold the start for good.
class MSingleApplication : public QApplication
{
    Q_OBJECT

public:
    MSingleApplication(int& argc, char** argv, const QString& key);

    bool isRunning() const;
    bool sendMessage(const QString& message) const;
    // Gives the guard up while the process still runs, so that a start made now
    // becomes the running instance instead of finding this one.
    void releaseGuard();

    // The name of the local server for `key` when the temporary folder is `tempPath`: on Unix
    // a socket in the folder "<key>-<user id>" in that folder, or in such a folder of a short
    // path of its own under /tmp where that path would pass the system's limit of a socket's path.
    static QString serverName(const QString& key, const QString& tempPath);

public slots:
    void receiveMessage();

signals:
    void messageAvailable(QString message);

private:
    enum class Claim { Listening, HeldByAnother, Failed };

    bool instanceAnswers() const;
    Claim listen();

    QString m_key;
    QString m_serverName;
    QLocalServer* m_localServer = nullptr;
    bool m_running = false;
};
