#pragma once

#include "data/db/MDataMessage.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// "Sprawdź aktualizacje": asks the version-upgrade endpoint over HTTP(S)
// whether a newer version exists and tells its answer, once, when the reply
// is complete. A body that is not the endpoint's answer (also one longer than
// any answer) is told as an error, and so is an HTTP error whose body the
// server wrote, with those words in the box's details; no answer at all (no
// network, no server, an error without a body, a server that keeps silent past
// the time-out) shows nothing.
//
// The endpoint is https://morva.example/ unless the environment variable
// INVOICE_VERSION_ENDPOINT names another one. Its answer is a UTF-8 text
// whose first line is "#morva-version-upgrade"; the rest, trimmed, is the
// message for the user.
class MVersionRequest : public QObject
{
    Q_OBJECT

public:
    // The most of a body that is read: an answer is a few lines.
    static constexpr int maxAnswerBytes = 64 * 1024;
    // How much of an error's body the details show.
    static constexpr int maxDetailsCharacters = 2000;

    explicit MVersionRequest(QNetworkAccessManager* manager, QObject* parent = nullptr);

    static QString endpoint();

    // endpoint + "get_version_upgrade" with the query keys program,
    // version_major, version_minor (not zero-filled) and version_special.
    static QUrl requestUrl(const QString& endpoint, int major, int minor, const QString& special);

    // The message of an answer, or an empty text when the body is not one.
    static QString answerMessage(const QByteArray& body);

    // How long a request may take in all before it is given up; 30 s unless set.
    void setTimeout(int milliseconds);

    // Sends the request; answered() follows when the reply has fully arrived.
    void start(const QString& endpoint, int major, int minor, const QString& special);

signals:
    void answered(const MDataMessage& message);

private slots:
    void doVersionUpgradeReadyRead();
    void doVersionUpgradeFinished();

private:
    struct Reading
    {
        QByteArray body;
        bool tooLarge = false;
        bool timedOut = false;
    };

    QNetworkAccessManager* m_manager;
    int m_timeout = 30000;
    QHash<QNetworkReply*, Reading> m_readings;
};
