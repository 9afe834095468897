#include "data/program/MVersionRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

const QByteArray answerMarker("#morva-version-upgrade");

} // namespace

MVersionRequest::MVersionRequest(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
{
}

QString MVersionRequest::endpoint()
{
    const QString configured = qEnvironmentVariable("INVOICE_VERSION_ENDPOINT");
    return configured.isEmpty() ? QStringLiteral("https://morva.example/") : configured;
}

QUrl MVersionRequest::requestUrl(const QString& endpoint, int major, int minor, const QString& special)
{
    QString base = endpoint;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + QStringLiteral("get_version_upgrade") + QStringLiteral("?program=invoice") +
                    QStringLiteral("&version_major=") + QString::number(major) + QStringLiteral("&version_minor=") +
                    QString::number(minor) + QStringLiteral("&version_special=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(special)),
                QUrl::TolerantMode);
}

QString MVersionRequest::answerMessage(const QByteArray& body)
{
    const int lineEnd = body.indexOf('\n');
    if (body.left(lineEnd).trimmed() != answerMarker)
        return QString();
    return QString::fromUtf8(lineEnd < 0 ? QByteArray() : body.mid(lineEnd + 1)).trimmed();
}

void MVersionRequest::setTimeout(int milliseconds)
{
    m_timeout = milliseconds;
}

void MVersionRequest::start(const QString& endpoint, int major, int minor, const QString& special)
{
    QNetworkReply* reply = m_manager->get(QNetworkRequest(requestUrl(endpoint, major, minor, special)));
    m_readings.insert(reply, Reading());
    connect(reply, &QIODevice::readyRead, this, &MVersionRequest::doVersionUpgradeReadyRead);
    connect(reply, &QNetworkReply::finished, this, &MVersionRequest::doVersionUpgradeFinished);
    // A server that accepts the request and keeps silent, or sends a byte now and then.
    QTimer::singleShot(m_timeout, reply, [this, reply] {
        const auto reading = m_readings.find(reply);
        if (reading == m_readings.end())
            return;
        reading->timedOut = true;
        reply->abort();
    });
}

void MVersionRequest::doVersionUpgradeReadyRead()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    const auto reading = m_readings.find(reply);
    if (!reply || reading == m_readings.end())
        return;
    reading->body += reply->read(maxAnswerBytes + 1 - reading->body.size());
    if (reading->body.size() > maxAnswerBytes) {
        reading->tooLarge = true;
        reply->abort();
    }
}

void MVersionRequest::doVersionUpgradeFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    Reading reading = m_readings.take(reply);
    if (reading.timedOut)
        return;
    if (!reading.tooLarge)
        reading.body += reply->read(maxAnswerBytes + 1 - reading.body.size());

    const QString title = tr("Aktualizacja wersji");
    const QString failure = tr("Błąd podczas sprawdzania aktualizacji wersji.");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400) {
        // Qt's own text is English and names the whole address; the server's words go to the details.
        const QString words = QString::fromUtf8(reading.body).trimmed();
        if (words.isEmpty())
            return;
        MDataMessage message{MDataMessage::Kind::Warning, title,
                             failure + QStringLiteral("<br>")
                                 + tr("Serwer aktualizacji odpowiedział błędem HTTP %1.").arg(status.toInt())};
        message.details = words.size() > maxDetailsCharacters ? words.left(maxDetailsCharacters) + QStringLiteral("…")
                                                              : words;
        emit answered(message);
        return;
    }
    if (reading.tooLarge) {
        emit answered({MDataMessage::Kind::Warning, title, failure});
        return;
    }
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QString message = answerMessage(reading.body);
    if (message.isEmpty())
        emit answered({MDataMessage::Kind::Warning, title, failure});
    else
        emit answered({MDataMessage::Kind::Information, title, message});
}
