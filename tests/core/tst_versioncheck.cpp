/*
 * Tests the version-upgrade check in two layers. The first layer covers pure helpers that build
 * the version text, the request address and the message read from a body. The second covers whole
 * requests against two kinds of local server. MTestHttpServer sends a fixed response in timed
 * pieces and records the request line, while MVersionServer runs a Python script whose URL path
 * picks its behaviour. Each request test starts an MVersionCheck on the shared manager and
 * collects the boxes MMessageBox::takeShown reports, mostly through waitForBoxes. init clears that
 * record and turns the proxy off before every test, so boxes from one test never count in the
 * next.
 */
#include "MTestEnvironment.h"
#include "core/MVersionCheck.h"
#include "data/program/MProgramVersion.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>

// A one-shot HTTP server on 127.0.0.1: it records the request line and
// sends a fixed response in pieces, a moment apart, then closes.
class MTestHttpServer : public QObject
{
    Q_OBJECT

public:
    // Listening starts in the constructor on a port the system picks, so endpoint() is valid as
    // soon as the object exists; if it cannot listen, qFatal ends the whole test run.
    explicit MTestHttpServer(const QList<QByteArray>& pieces)
        : m_pieces(pieces)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &MTestHttpServer::doNewConnection);
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen on 127.0.0.1");
    }

    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    // Empty until a whole request header has arrived, so read it only after the check has
    // finished, as serverSeesTheQuery does.
    QByteArray requestLine() const { return m_requestLine; }
    // True once every piece has been written and the socket has been told to close.
    bool done() const { return m_done; }

    // The result is the header as one piece, followed by the body split into `pieces` nearly equal
    // parts.
    static QList<QByteArray> response(const QByteArray& status, const QByteArray& body, int pieces = 1)
    {
        // Content-Length is the whole body's size, so the client has the complete answer only
        // after the last piece.
        QList<QByteArray> result{"HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                 "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"};
        // Ceiling division: a 10-byte body in 4 pieces gives size 3, so pieces of 3, 3, 3 and 1
        // bytes. An empty body adds no piece, because the loop below never starts.
        const int size = (body.size() + pieces - 1) / pieces;
        for (int i = 0; i < body.size(); i += size)
            result << body.mid(i, size);
        return result;
    }

private slots:
    void doNewConnection()
    {
        // Each new connection replaces m_socket, so only the latest client is served.
        m_socket = m_server.nextPendingConnection();
        connect(m_socket, &QTcpSocket::readyRead, this, &MTestHttpServer::doReadyRead);
    }

    void doReadyRead()
    {
        // Reads accumulate until the blank line that ends the header. Once the request line is
        // taken, later data is ignored, so sending starts only once.
        m_request += m_socket->readAll();
        if (!m_request.contains("\r\n\r\n") || !m_requestLine.isEmpty())
            return;
        m_requestLine = m_request.left(m_request.indexOf("\r\n"));
        // sendNext then reschedules itself every 100 ms until the pieces run out.
        sendNext();
    }

private:
    void sendNext()
    {
        // After the last piece the connection is closed, as the Connection: close header
        // announces.
        if (m_pieces.isEmpty()) {
            m_socket->disconnectFromHost();
            m_done = true;
            return;
        }
        m_socket->write(m_pieces.takeFirst());
        m_socket->flush();
        // The 100 ms gap makes the client see the body arrive over several reads. A header with
        // four body pieces takes about half a second to send.
        QTimer::singleShot(100, this, &MTestHttpServer::sendNext);
    }

    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    // Pieces not yet written; sendNext takes them from the front.
    QList<QByteArray> m_pieces;
    // Everything read so far, kept until it holds the end of the header.
    QByteArray m_request;
    QByteArray m_requestLine;
    bool m_done = false;
};

// The endpoint as a real HTTP server: version_server.py (Python's http.server)
// on 127.0.0.1, started with this object and killed with it.
class MVersionServer
{
public:
    // Killing the process and waiting up to 5 s leaves no server process behind, whether the test
    // passed or failed.
    ~MVersionServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start()
    {
        // The script's standard error is forwarded to the test's own, so its errors show in the
        // log. Standard output stays readable for the port line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // INVOICE_PYTHON3 is a compile-time macro naming the interpreter, and QFINDTESTDATA
        // locates the script next to the test.
        m_process.start(QStringLiteral(INVOICE_PYTHON3),
                        {QFINDTESTDATA("version_server.py"), QStringLiteral("--lifetime"), QStringLiteral("120")});
        // Each wait for output lasts up to 15 s, and the first whole line read is parsed as the
        // port. A line that is not a number leaves m_port at 0, so reading goes on. If the process
        // ends or stays silent, start returns false.
        while (m_port == 0 && m_process.waitForReadyRead(15000)) {
            if (m_process.canReadLine())
                m_port = quint16(m_process.readLine().trimmed().toUInt());
        }
        return m_port != 0;
    }

    // The endpoint whose requests the server answers as `mode` says (see version_server.py).
    QString endpoint(const QString& mode) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_port).arg(mode);
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// The version-upgrade request: its address, the query the endpoint sees,
// and what the user is shown for an answer, a wrong body and a failure.
class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void versionText_data();
    void versionText();
    void requestUrl_data();
    void requestUrl();
    void endpointFromTheEnvironment();
    void answerMessage_data();
    void answerMessage();
    void serverSeesTheQuery();
    void answerIsShownOnceWhenComplete();
    void failuresAreShown_data();
    void failuresAreShown();
    void serverErrorWithABodyIsToldInPolish_data();
    void serverErrorWithABodyIsToldInPolish();
    void noAnswerShowsNothing_data();
    void noAnswerShowsNothing();

private:
    QList<MMessageBox::Shown> waitForBoxes();
    // One manager serves every request of the test; init sets its proxy.
    QNetworkAccessManager m_manager;
};

namespace {

// Body prefix that marks a response as the endpoint's answer; answerMessage_data shows where it
// must stand.
const QByteArray marker("#morva-version-upgrade\n");
// Warning text the check shows for every failure; serverErrorWithABodyIsToldInPolish expects it
// extended with the status.
const QString failure = QStringLiteral("Błąd podczas sprawdzania aktualizacji wersji.");

} // namespace

void TestVersionCheck::init()
{
    m_manager.setProxy(QNetworkProxy::NoProxy);
    // Discards boxes left over by earlier tests.
    MMessageBox::takeShown();
}

QList<MMessageBox::Shown> TestVersionCheck::waitForBoxes()
{
    QList<MMessageBox::Shown> shown;
    // The caller checks how many boxes came; none after the timeout is a failure there.
    (void)QTest::qWaitFor(
        [&shown] {
            // takeShown empties the record, so each box is gathered once. The wait ends with the
            // first non-empty batch, or after 10 s.
            shown += MMessageBox::takeShown();
            return !shown.isEmpty();
        },
        10000);
    return shown;
}

void TestVersionCheck::versionText_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("special");
    QTest::addColumn<QString>("text");

    QTest::newRow("this program") << 2 << 57 << "" << "2.57";
    QTest::newRow("one-digit minor is zero-filled") << 2 << 5 << "" << "2.05";
    QTest::newRow("special text") << 2 << 53 << "beta" << "2.53-beta";
}

void TestVersionCheck::versionText()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, special);
    QFETCH(QString, text);

    QCOMPARE(MVersionCheck::versionText(major, minor, special), text);
    // Checked on every row: the running program's own version must stay 2.57.
    QCOMPARE(MProgramVersion::versionText(), QStringLiteral("2.57"));
}

void TestVersionCheck::requestUrl_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("special");
    QTest::addColumn<QString>("url");

    QTest::newRow("this program") << "https://morva.example/" << 54 << ""
                                  << "https://morva.example/get_version_upgrade?program=invoice&version_major=2"
                                     "&version_minor=54&version_special=";
    // Unlike the version text, the query carries the minor as a plain number: 5, not 05.
    QTest::newRow("minor not zero-filled") << "https://morva.example/" << 5 << ""
                                           << "https://morva.example/get_version_upgrade?program=invoice"
                                              "&version_major=2&version_minor=5&version_special=";
    QTest::newRow("special text") << "https://morva.example/" << 53 << "beta"
                                  << "https://morva.example/get_version_upgrade?program=invoice&version_major=2"
                                     "&version_minor=53&version_special=beta";
    // A path without a trailing slash still gets one before get_version_upgrade.
    QTest::newRow("leading path without a slash") << "http://127.0.0.1:8080/api" << 53 << ""
                                                  << "http://127.0.0.1:8080/api/get_version_upgrade?program=invoice"
                                                     "&version_major=2&version_minor=53&version_special=";
}

void TestVersionCheck::requestUrl()
{
    QFETCH(QString, endpoint);
    QFETCH(int, minor);
    QFETCH(QString, special);
    QFETCH(QString, url);

    QCOMPARE(MVersionCheck::requestUrl(endpoint, 2, minor, special).toString(), url);
}

void TestVersionCheck::endpointFromTheEnvironment()
{
    // The variable is unset first, so a value from the shell cannot change the default compared
    // here. It is unset again at the end, so later tests use the default.
    qunsetenv("INVOICE_VERSION_ENDPOINT");
    QCOMPARE(MVersionCheck::endpoint(), QStringLiteral("https://morva.example/"));
    qputenv("INVOICE_VERSION_ENDPOINT", "http://127.0.0.1:4321/");
    QCOMPARE(MVersionCheck::endpoint(), QStringLiteral("http://127.0.0.1:4321/"));
    qunsetenv("INVOICE_VERSION_ENDPOINT");
}

void TestVersionCheck::answerMessage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    // The message is trimmed after the marker, so the two leading spaces and the final newline are
    // dropped.
    QTest::newRow("answer") << QByteArray(marker + "  Dostępna jest wersja 2.60.\n") << "Dostępna jest wersja 2.60.";
    QTest::newRow("answer with CR LF") << QByteArray("#morva-version-upgrade\r\nMasz najnowszą wersję.\r\n")
                                       << "Masz najnowszą wersję.";
    QTest::newRow("web page") << QByteArray("<html><body>404</body></html>") << "";
    // The marker counts only at the very start of the body.
    QTest::newRow("marker later in the body") << QByteArray("Hello\n" + marker + "x") << "";
    // A marker with nothing after it gives no message.
    QTest::newRow("marker without message") << marker << "";
    QTest::newRow("empty body") << QByteArray() << "";
}

void TestVersionCheck::answerMessage()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);

    QCOMPARE(MVersionCheck::answerMessage(body), message);
}

void TestVersionCheck::serverSeesTheQuery()
{
    MTestHttpServer server(MTestHttpServer::response("200 OK", QByteArray(marker + "Masz najnowszą wersję.")));
    MVersionCheck check(&m_manager, nullptr);
    check.start(server.endpoint(), 2, 53, QString());

    // Waiting for the box ensures the request was read, because the server answers only after it
    // has taken the request line.
    QCOMPARE(waitForBoxes().size(), 1);
    QCOMPARE(server.requestLine(), QByteArray("GET /get_version_upgrade?program=invoice&version_major=2"
                                              "&version_minor=53&version_special= HTTP/1.1"));
}

void TestVersionCheck::answerIsShownOnceWhenComplete()
{
    const QByteArray body = marker + "Dostępna jest nowa wersja 2.60.<br>Pobierz ją ze strony https://morva.example/.";
    // The body arrives as four pieces 100 ms apart, so handling partial data would show a box too
    // early.
    MTestHttpServer server(MTestHttpServer::response("200 OK", body, 4));
    MVersionCheck check(&m_manager, nullptr);
    check.start(server.endpoint(), 2, 53, QString());

    QList<MMessageBox::Shown> shown = waitForBoxes();
    // After the first box, the test waits for the last piece and runs events once more, so a
    // second box caused by later data would be counted too.
    QTRY_VERIFY(server.done());
    QCoreApplication::processEvents();
    shown += MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Information);
    QCOMPARE(shown.first().title, QStringLiteral("Aktualizacja wersji"));
    // The text is shown exactly as sent, with <br> kept.
    QCOMPARE(shown.first().text,
             QStringLiteral("Dostępna jest nowa wersja 2.60.<br>Pobierz ją ze strony https://morva.example/."));
}

void TestVersionCheck::failuresAreShown_data()
{
    QTest::addColumn<QString>("mode");

    QTest::newRow("not the endpoint's answer") << "page";
    // Only its first 64 KB are read: a body longer than any answer is none.
    QTest::newRow("answer of a megabyte") << "huge";
}

// A body that is not the endpoint's answer is told as the failure itself.
void TestVersionCheck::failuresAreShown()
{
    QFETCH(QString, mode);
    MVersionServer server;
    QVERIFY2(server.start(), "version_server.py did not start");
    MVersionCheck check(&m_manager, nullptr);
    // The mode in the path selects the script's behaviour: an ordinary page, or a body too large
    // to be an answer.
    check.start(server.endpoint(mode), 2, 53, QString());

    const QList<MMessageBox::Shown> shown = waitForBoxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Aktualizacja wersji"));
    QCOMPARE(shown.first().text, failure);
    // Failures of this kind carry no details.
    QCOMPARE(shown.first().details, QString());
}

void TestVersionCheck::serverErrorWithABodyIsToldInPolish_data()
{
    QTest::addColumn<QList<QByteArray>>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("details");

    // Markup, an ampersand and a newline must all reach the details unchanged, as plain
    // characters.
    const QString words = QStringLiteral("Wewnętrzny błąd serwera <b>aktualizacji</b> & bazy\nspróbuj później");
    QTest::newRow("server error") << QList<QByteArray>() << 500 << words;
    // A 500 status wins over a body that starts with the marker: the response counts as a failure,
    // with the whole body as its details.
    QTest::newRow("server error with an answer-like body")
        << MTestHttpServer::response("500 Internal Server Error", QByteArray(marker + "Masz najnowszą wersję."), 2)
        << 500 << QString::fromUtf8(marker + "Masz najnowszą wersję.");
    // A 5000-character body gives details cut to 2000 characters followed by an ellipsis.
    QTest::newRow("long words are cut")
        << MTestHttpServer::response("503 Service Unavailable", QByteArray(5000, 'w')) << 503
        << QString(2000, QLatin1Char('w')) + QStringLiteral("…");
}

// No English of Qt's and no address: a Polish sentence, the server's own words
// apart in the details, as plain text.
void TestVersionCheck::serverErrorWithABodyIsToldInPolish()
{
    QFETCH(QList<QByteArray>, response);
    QFETCH(int, status);
    QFETCH(QString, details);

    MVersionServer realServer;
    std::unique_ptr<MTestHttpServer> piecesServer;
    QString endpoint;
    // An empty response list picks the script's error-body mode; otherwise a pieces server sends
    // the given response.
    if (response.isEmpty()) {
        QVERIFY2(realServer.start(), "version_server.py did not start");
        endpoint = realServer.endpoint(QStringLiteral("error-body"));
    } else {
        piecesServer = std::make_unique<MTestHttpServer>(response);
        endpoint = piecesServer->endpoint();
    }
    MVersionCheck check(&m_manager, nullptr);
    check.start(endpoint, 2, 53, QString());

    const QList<MMessageBox::Shown> shown = waitForBoxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Aktualizacja wersji"));
    // The status code is added to the failure text, for example 503 for the last row.
    QCOMPARE(shown.first().text,
             failure + QStringLiteral("<br>Serwer aktualizacji odpowiedział błędem HTTP %1.").arg(status));
    QCOMPARE(shown.first().details, details);
}

void TestVersionCheck::noAnswerShowsNothing_data()
{
    QTest::addColumn<QString>("mode");

    QTest::newRow("error without a body") << "error-empty";
    QTest::newRow("server that keeps silent") << "silent";
    QTest::newRow("no server") << "";
}

// As with no network: an error without a body, a server that does not answer in
// time and a server that is not there show nothing at all.
void TestVersionCheck::noAnswerShowsNothing()
{
    QFETCH(QString, mode);
    // Left unstarted in the no-server row.
    MVersionServer server;
    QString endpoint;
    if (mode.isEmpty()) {
        // A port that was free a moment ago: nobody listens there now.
        QTcpServer probe;
        // The probe goes out of scope at the end of this branch, which closes the port before the
        // request is sent.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        endpoint = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    } else {
        QVERIFY2(server.start(), "version_server.py did not start");
        endpoint = server.endpoint(mode);
    }
    MVersionCheck check(&m_manager, nullptr);
    // A 1 s timeout makes the silent server's request end well within the 10 s wait.
    check.setTimeout(1000);
    // The spy is created before start, so the finished signal cannot be missed.
    QSignalSpy finished(&m_manager, &QNetworkAccessManager::finished);
    check.start(endpoint, 2, 53, QString());

    // The request ends, also the one the server never answers: it is given up.
    QVERIFY(finished.wait(10000));
    // Lets the check handle the finished reply before the test looks for boxes.
    QCoreApplication::processEvents();
    QCOMPARE(MMessageBox::takeShown().size(), 0);
}

INVOICE_TEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
