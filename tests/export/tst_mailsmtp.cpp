/*
 * Tests an SMTP client by setting it against a local scripted server and checking the status codes
 * it reports, the command lines the server receives and whether the connection gets closed.
 * MSslTcpServer hands each accepted connection over as a QSslSocket that holds the test
 * certificate. MScriptedSmtpServer uses those sockets to play a fixed list of replies, to switch
 * to TLS at the scripted point and to record every command. Each test builds a server from a
 * script and a client pointed at its port, then calls send and waits on a QSignalSpy. init has to
 * run first, because it makes the clients accept the test certificate.
 */
#include "MTestEnvironment.h"
#include "MTrustedTestCa.h"
#include "export/MMailSmtp.h"

#include <QApplication>
#include <QHostInfo>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

#include <optional>

// Hands out every connection as a QSslSocket that carries the test
// certificate, so that a scripted server can go over to TLS.
class MSslTcpServer : public QTcpServer
{
    Q_OBJECT

protected:
    // QTcpServer calls this once for each accepted connection. Overriding it lets the accepted
    // socket be a QSslSocket rather than a plain QTcpSocket, so that later on the server can call
    // startServerEncryption on it.
    void incomingConnection(qintptr socketDescriptor) override
    {
        auto* socket = new QSslSocket(this);
        // If the descriptor cannot be adopted, nothing goes into the pending queue, so
        // newConnection then has no socket to hand out.
        if (!socket->setSocketDescriptor(socketDescriptor)) {
            delete socket;
            return;
        }
        // The certificate and the key are set before the socket goes into the queue. Both STARTTLS
        // and implicit TLS start the handshake later, and by then the server side already has
        // them.
        socket->setLocalCertificate(QFINDTESTDATA("data/smtp-test.pem"));
        QFile key(QFINDTESTDATA("data/smtp-test.key"));
        if (key.open(QIODevice::ReadOnly))
            socket->setPrivateKey(QSslKey(&key, QSsl::Rsa));
        // Because of this, nextPendingConnection returns this QSslSocket, and
        // doNewConnectionServer relies on that for its qobject_cast.
        addPendingConnection(socket);
    }
};

// A one-connection SMTP server that answers from a script: the first reply is
// the greeting, each further one answers the next command line, or the whole
// message after a 354. A 220 that answers STARTTLS is followed by the TLS
// handshake, recorded among the commands as "<tls>"; a server on the implicit
// TLS port shakes hands before its greeting. Once the script has run
// out, a further command is met with silence or with the connection closed.
class MScriptedSmtpServer : public QObject
{
    Q_OBJECT

public:
    // What the server does with a command that arrives once the script is used up: it either
    // ignores the command or closes the connection.
    enum Ending { KeepSilent, CloseConnection };

    // A port of 0 lets the system pick a free loopback port. Port 465 alone turns on implicit TLS.
    // If listen fails, port() returns 0, and the tests check for that.
    MScriptedSmtpServer(const QList<QByteArray>& replies, Ending ending, bool byteByByte, quint16 port = 0)
        : m_replies(replies)
        , m_ending(ending)
        , m_byteByByte(byteByByte)
        , m_implicitTls(port == kImplicitTlsPort)
    {
        // newConnection drives the whole session from here on. Each connection replaces m_peer, so
        // each script is meant for one connection.
        connect(&m_server, &QTcpServer::newConnection, this, &MScriptedSmtpServer::doNewConnectionServer);
        connect(&m_byteTimer, &QTimer::timeout, this, &MScriptedSmtpServer::doTimeoutByteTimer);
        // In byte-by-byte mode one byte goes out every 2 ms, so a 20-byte reply takes about 40 ms
        // and reaches the client in many separate reads.
        m_byteTimer.setInterval(2);
        // Only the loopback address is bound, so only clients on this machine can reach the
        // server.
        m_server.listen(QHostAddress::LocalHost, port);
    }

    // This is the only port at which the constructor turns on implicit TLS. Any other value, 0
    // included, gives a plain start that can later switch with STARTTLS.
    static constexpr quint16 kImplicitTlsPort = 465;

    // This is 0 when listen failed, and for a requested port that could not be taken.
    quint16 port() const { return m_server.serverPort(); }
    // The command lines without their CR LF; a message sent after DATA is one entry "<message>",
    // a finished TLS handshake one entry "<tls>".
    QList<QByteArray> commands() const { return m_commands; }
    // The lines that arrived between a 354 reply and the lone dot, each with its CR LF put back.
    // Lines are stored as received, so a leading dot the client doubled stays doubled.
    QByteArray message() const { return m_message; }
    // Incremented for every accepted connection, so the tests can show that no connection was made
    // at all.
    int connectionCount() const { return m_connectionCount; }

    // Takes at most `bytes` of the client's data every 50 ms, as a slow line would.
    void readSlowly(int bytes) { m_slowChunk = bytes; }
    // Sends not even the greeting.
    void stayMute() { m_mute = true; }
    // Answers the end of the message only after `milliseconds`.
    void delayAnswerToMessage(int milliseconds) { m_messageDelay = milliseconds; }
    // Becomes true when the peer's socket reports that it disconnected, whichever side closed. The
    // tests wait on it before they read commands(), because the last line may still be in flight
    // until then.
    bool peerDisconnected() const { return m_peerDisconnected; }

private:
    // This is the server-side start of a session: it picks plain or slow reading, records finished
    // TLS handshakes, and then either begins TLS or sends the greeting.
    void doNewConnectionServer()
    {
        ++m_connectionCount;
        // The cast is only valid because MSslTcpServer queues QSslSocket objects.
        m_peer = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
        // Slow mode caps both Qt's read buffer and the system's receive buffer at the chunk size
        // and then polls every 50 ms. The client therefore sees its data taken at about chunk × 20
        // bytes a second; for example, 6000 gives 120000 bytes a second. readyRead is not
        // connected in this mode.
        if (m_slowChunk > 0) {
            m_peer->setReadBufferSize(m_slowChunk);
            m_peer->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, m_slowChunk);
            connect(&m_readTimer, &QTimer::timeout, this, &MScriptedSmtpServer::doTimeoutReadTimer);
            m_readTimer.start(50);
        } else {
            connect(m_peer, &QSslSocket::readyRead, this, &MScriptedSmtpServer::doReadyReadPeer);
        }
        // A finished handshake is stored as the command "<tls>", so the order of the TLS switch
        // can be compared with the other commands.
        connect(m_peer, &QSslSocket::disconnected, this, [this] { m_peerDisconnected = true; });
        // With implicit TLS the greeting is held back until the handshake ends, so that it goes
        // out encrypted. After STARTTLS, the next reply waits for the client's next command
        // instead.
        connect(m_peer, &QSslSocket::encrypted, this, [this] {
            m_commands.append("<tls>");
            if (m_implicitTls)
                sendNextReply();
        });
        // With implicit TLS the handshake starts before anything is sent. Otherwise the greeting
        // goes out at once, unless stayMute was called. An empty script needs stayMute, because
        // sendNextReply takes the first reply without checking the list.
        if (m_implicitTls)
            m_peer->startServerEncryption();
        else if (!m_mute)
            sendNextReply();
    }

    // In plain mode everything waiting is read at once, and takeLines then handles every complete
    // line in it.
    void doReadyReadPeer()
    {
        m_received += m_peer->readAll();
        takeLines();
    }

    // Reads at most one chunk per timer tick. The rest stays in the socket, which keeps the
    // client's writes backed up.
    void doTimeoutReadTimer()
    {
        m_received += m_peer->read(m_slowChunk);
        takeLines();
    }

    // Splits the received bytes at CR LF and handles each complete line in turn. A partial line at
    // the end stays in m_received until more bytes arrive.
    void takeLines()
    {
        int start = 0;
        // The first search starts at 0 and each later one starts at `start`, just past the
        // previous CR LF. For "EHLO a\r\nQUIT\r\n" this yields "EHLO a" and then "QUIT".
        for (int end = m_received.indexOf("\r\n"); end >= 0; end = m_received.indexOf("\r\n", start)) {
            const QByteArray line = m_received.mid(start, end - start);
            start = end + 2;
            // In data mode, lines are added to the message and do not count as commands or get
            // replies. Only a line holding a single dot ends the message.
            if (m_inData) {
                if (line != ".") {
                    m_message += line + "\r\n";
                    continue;
                }
                // Leaving data mode here means the next line is read as a command again, for
                // example the QUIT that follows.
                m_inData = false;
                m_commands.append("<message>");
                // The delayed reply goes out later through a single-shot timer. The loop carries
                // on, so lines that arrived before then are still recorded. If the script is
                // already empty, there is no delay and the normal script-exhausted handling below
                // applies.
                if (m_messageDelay > 0 && !m_replies.isEmpty()) {
                    QTimer::singleShot(m_messageDelay, this, &MScriptedSmtpServer::sendNextReply);
                    continue;
                }
            } else {
                m_commands.append(line);
            }
            // Once the script is used up, the current command has already been recorded. The loop
            // stops so the command gets no reply. Lines that came after it stay in m_received and
            // are recorded on the next read.
            if (m_replies.isEmpty()) {
                if (m_ending == CloseConnection)
                    m_peer->disconnectFromHost();
                break;
            }
            sendNextReply();
        }
        // Removes only the lines handled so far, up to and including the one that broke the loop.
        m_received.remove(0, start);
    }

    // Takes the next scripted reply, works out what it puts in motion, and then writes it either
    // whole or one byte at a time.
    void sendNextReply()
    {
        const QByteArray reply = m_replies.takeFirst();
        // A 354 reply switches takeLines into message mode. Any other reply switches it out again.
        m_inData = reply.startsWith("354");
        // A 220 sent right after a STARTTLS command starts the server handshake once the reply is
        // fully written. The greeting is also a 220, but at that point there are no commands yet,
        // so the check on isEmpty keeps it from starting TLS.
        m_tlsAfterReply = reply.startsWith("220") && !m_commands.isEmpty() && m_commands.last() == "STARTTLS";
        // In whole mode the handshake starts right after the single write. Any plain-text line the
        // script put after the 220 has then already gone out unencrypted, ahead of the handshake.
        if (!m_byteByByte) {
            m_peer->write(reply);
            replyWritten();
            return;
        }
        // Appending to m_pending lets the timer drain the bytes one at a time.
        m_pending += reply;
        m_byteTimer.start();
    }

    // Each flushed single-byte write is meant to reach the client as its own read, which tests
    // that the client can rebuild replies split at any point.
    void doTimeoutByteTimer()
    {
        m_peer->write(m_pending.left(1));
        m_peer->flush();
        m_pending.remove(0, 1);
        // Only when the last byte is written does replyWritten run, so a STARTTLS go-ahead arrives
        // complete before the handshake begins.
        if (m_pending.isEmpty()) {
            m_byteTimer.stop();
            replyWritten();
        }
    }

    // Called after the whole reply has been written in both modes, so TLS never starts in the
    // middle of a reply.
    void replyWritten()
    {
        if (m_tlsAfterReply)
            m_peer->startServerEncryption();
    }

    // Owns the listening socket. Accepted sockets are children of it, so they are deleted with the
    // server.
    MSslTcpServer m_server;
    // The socket of the latest connection. It is null until a client connects.
    QSslSocket* m_peer = nullptr;
    // The replies still to send, in order. Each one is removed as it is sent.
    QList<QByteArray> m_replies;
    Ending m_ending;
    bool m_byteByByte;
    bool m_implicitTls;
    // Set by sendNextReply and read in replyWritten. It holds the decision for the reply that is
    // currently being written.
    bool m_tlsAfterReply = false;
    QTimer m_byteTimer;
    int m_slowChunk = 0;
    QTimer m_readTimer;
    int m_messageDelay = 0;
    bool m_mute = false;
    // The bytes of the current reply that the byte timer has not written yet.
    QByteArray m_pending;
    // Bytes received but not yet split into lines, including any partial last line.
    QByteArray m_received;
    // True from a 354 reply until the lone dot. While it is set, lines go to m_message instead of
    // m_commands.
    bool m_inData = false;
    QList<QByteArray> m_commands;
    QByteArray m_message;
    // Counts every connection accepted, including any after the first.
    int m_connectionCount = 0;
    bool m_peerDisconnected = false;
};

// The greeting names this machine, as the client gives it.
const QByteArray ehlo =
    "EHLO " + (QHostInfo::localHostName().isEmpty() ? QByteArray("localhost") : QHostInfo::localHostName().toUtf8());

// A login starts with the greeting, the EHLO that finds STARTTLS and the switch to TLS.
QList<QByteArray> overTls(const QList<QByteArray>& replies)
{
    // Gives the three replies that take a client into TLS: the greeting, an EHLO reply listing
    // STARTTLS as its own keyword line, and the 220 go-ahead. The given replies then continue over
    // the encrypted connection.
    return QList<QByteArray>{"220 mail.beta.pl ESMTP\r\n", "250-mail.beta.pl\r\n250-STARTTLS\r\n250 8BITMIME\r\n",
                             "220 2.0.0 Ready to start TLS\r\n"}
           + replies;
}

// The commands a client sends against overTls, in step with it. "<tls>" has no reply of its own,
// which offsets it against the greeting, so both lists stay aligned when rows insert entries at
// the same index.
QList<QByteArray> commandsOverTls(const QList<QByteArray>& commands)
{
    return QList<QByteArray>{ehlo, "STARTTLS", "<tls>"} + commands;
}

// Every test function builds its own server and client. Each check waits on status emissions
// through QTRY_ macros, because the dialogue runs in the event loop.
class TestMailSmtp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogue_data();
    void dialogue();
    void encryptedDialogue_data();
    void encryptedDialogue();
    void tlsThatCannotStartEndsTheSend();
    void noLoginWithoutEncryption_data();
    void noLoginWithoutEncryption();
    void looseReplyCodesFail_data();
    void looseReplyCodesFail();
    void endlessRepliesEndTheSend_data();
    void endlessRepliesEndTheSend();
    void addressesThatCouldCarryCommandsAreRefused_data();
    void addressesThatCouldCarryCommandsAreRefused();
    void clientClosesAfterTheGoodbye();
    void plainOnlyServerGetsAuthPlain();
    void refusedStepShowsTheServersWords_data();
    void refusedStepShowsTheServersWords();
    void abortStopsTheSendAtAnyStep_data();
    void abortStopsTheSendAtAnyStep();
    void silentServerTimesOut();
    void slowServersAreWaitedFor_data();
    void slowServersAreWaitedFor();
    void unreachableServer_data();
    void unreachableServer();
    void unreadableAttachmentIsReported();

private:
    // std::optional lets the object be built with the certificate path in init and dropped in
    // cleanup, once per test function.
    std::optional<MTrustedTestCa> m_trust;

    // Turns a spy's recorded emissions into the list of their first arguments, the status codes.
    static QList<int> codes(const QSignalSpy& spy);
    // Sends a fixed letter. The sender and recipient are the ones the rows expect in MAIL FROM and
    // RCPT TO, and a copy address or attachments can be added.
    static void send(MMailSmtp& client, const QString& copyAddress = QString(),
                     const QStringList& attachmentPaths = QStringList());
};

// Every client of a test trusts the scripted servers' certificate.
void TestMailSmtp::init()
{
    // This runs before each test function, so the trust is already in place when the client is
    // built and when a handshake happens.
    m_trust.emplace(QFINDTESTDATA("data/smtp-test.pem"));
}

void TestMailSmtp::cleanup()
{
    // Destroying the object here means no test function carries the trust over into the next one.
    m_trust.reset();
}

// Reads argument 0 of each emission as an int. Argument 1, the text, is checked separately by the
// tests that need it.
QList<int> TestMailSmtp::codes(const QSignalSpy& spy)
{
    QList<int> result;
    for (const QList<QVariant>& arguments : spy)
        result.append(arguments.at(0).toInt());
    return result;
}

// The copy address is empty unless a row gives one. An empty attachment list sends the letter
// without files.
void TestMailSmtp::send(MMailSmtp& client, const QString& copyAddress, const QStringList& attachmentPaths)
{
    client.sendMail(QStringLiteral("Alfa"), QStringLiteral("biuro@alfa.pl"), QStringLiteral("jan@beta.pl"),
                    copyAddress, QStringLiteral("Faktura"), QStringLiteral("W załączeniu faktura."), attachmentPaths,
                    QStringList(QStringLiteral("faktura.pdf")));
}

// Each row pairs a reply script and a delivery mode with the commands the server must record and
// the status codes the client must report.
void TestMailSmtp::dialogue_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<bool>("byteByByte");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("copyAddress");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QList<int>>("codes");

    // After TLS the client sends EHLO again, then AUTH LOGIN and two encoded lines, each in answer
    // to one of the two 334 prompts.
    const QList<QByteArray> login =
        commandsOverTls({ehlo, "AUTH LOGIN", "amFuLm5vd2FrQGFsZmEucGw=", "VGFqbmUgaGFzxYJv"});
    // This is the script up to a successful login, over TLS. The second EHLO reply offers both
    // LOGIN and PLAIN.
    QList<QByteArray> loggedIn = overTls({"250-mail.beta.pl\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME\r\n",
                                          "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n",
                                          "235 2.7.0 Authentication successful\r\n"});
    loggedIn.first() = "220-mail.beta.pl ESMTP\r\n220 ready\r\n";
    const QList<QByteArray> delivered = loggedIn
                                        + QList<QByteArray>{"250 2.1.0 Ok\r\n", "250 2.1.5 Ok\r\n",
                                                            "354 End data with <CR><LF>.<CR><LF>\r\n",
                                                            "250 2.0.0 Ok: queued\r\n"};
    // Both lists put the copy at index 9. In replies that index is the 354, because the greeting
    // takes index 0. In commands it is DATA, because "<tls>" takes index 2. In each list the new
    // entry therefore lands right after the recipient's entry.
    const QList<QByteArray> sent = login
                                   + QList<QByteArray>{"MAIL FROM:<biuro@alfa.pl>", "RCPT TO:<jan@beta.pl>", "DATA",
                                                       "<message>", "QUIT"};

    // With CloseConnection, the QUIT after the queued reply finds the script empty, so the server
    // closes. That gives the dialogue check its disconnect.
    QTest::newRow("multi-line replies in one delivery each")
        << delivered << false << int(MScriptedSmtpServer::CloseConnection) << QString() << sent
        << QList<int>{10, 11, 0};
    // The same script sent one byte per 2 ms, so every reply arrives split across many reads.
    QTest::newRow("replies split into single bytes")
        << delivered << true << int(MScriptedSmtpServer::CloseConnection) << QString() << sent
        << QList<int>{10, 11, 0};

    QList<QByteArray> withCopy = delivered;
    // A second 250 answers the extra RCPT TO that the copy address adds.
    withCopy.insert(9, "250 2.1.5 Ok\r\n");
    QList<QByteArray> sentWithCopy = sent;
    sentWithCopy.insert(9, "RCPT TO:<kopia@alfa.pl>");
    QTest::newRow("copy address after the recipient")
        << withCopy << false << int(MScriptedSmtpServer::CloseConnection) << QStringLiteral("kopia@alfa.pl")
        << sentWithCopy << QList<int>{10, 11, 0};

    // The final line of the login reply is replaced with a 535 plus a stray 250 in the same
    // delivery. The client must end on the 535 and send QUIT, and must not take the 250 as an
    // answer to anything.
    QList<QByteArray> refused = loggedIn;
    refused.last() = "535 5.7.8 Authentication failed\r\n250 2.0.0 Ok\r\n";
    QTest::newRow("refused login, later reply ignored")
        << refused << false << int(MScriptedSmtpServer::KeepSilent) << QString() << login + QList<QByteArray>{"QUIT"}
        << QList<int>{10, 50};

    // The EHLO gets a 220 instead of a 250, and the client is expected to answer that with QUIT.
    QTest::newRow("greeting code in reply to EHLO")
        << QList<QByteArray>{"220 ready\r\n", "220 ready\r\n"} << false << int(MScriptedSmtpServer::KeepSilent)
        << QString() << QList<QByteArray>{ehlo, "QUIT"} << QList<int>{50};
    // After the greeting the script is empty. The EHLO is recorded and the server then closes, so
    // no QUIT gets through.
    QTest::newRow("server closes the connection")
        << QList<QByteArray>{"220 ready\r\n"} << false << int(MScriptedSmtpServer::CloseConnection) << QString()
        << QList<QByteArray>{ehlo} << QList<int>{101};
    // STARTTLS was offered but is refused with 454. The expected commands end in QUIT without
    // AUTH, so the client must not carry on without encryption.
    QTest::newRow("offered TLS that fails to start is not bypassed")
        << QList<QByteArray>{"220 ready\r\n", "250-mail.beta.pl\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n",
                             "454 4.7.0 TLS not available\r\n"}
        << false << int(MScriptedSmtpServer::KeepSilent) << QString()
        << QList<QByteArray>{ehlo, "STARTTLS", "QUIT"} << QList<int>{50};
}

// Runs one dialogue row and compares its codes, commands and, on success, the shape of the
// message.
void TestMailSmtp::dialogue()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(bool, byteByByte);
    QFETCH(int, ending);
    QFETCH(QString, copyAddress);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<int>, codes);

    // The int column is cast back to Ending because QTest data columns hold the plain int.
    MScriptedSmtpServer server(replies, MScriptedSmtpServer::Ending(ending), byteByByte);
    QVERIFY(server.port() != 0);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client, copyAddress);

    // QTRY_COMPARE checks again and again while the event loop runs, until the codes match or its
    // default time-out passes.
    QTRY_COMPARE(TestMailSmtp::codes(spy), codes);
    // Every dialogue ends with the connection closed; only then has the server read the client's last line.
    QTRY_VERIFY(server.peerDisconnected());
    QCOMPARE(server.commands(), commands);
    // The message is stored with CR LF after each line. Ending in "--\r\n\r\n" therefore means the
    // last line before the dot was empty and the one before it ended in two hyphens.
    if (codes.contains(MMailSmtp::MessageSent)) {
        QVERIFY(server.message().startsWith("Date: "));
        QVERIFY(server.message().endsWith("--\r\n\r\n"));
    }
}

// The rows differ in how TLS starts: a clean STARTTLS go-ahead, a go-ahead with a plain line
// appended, or implicit TLS on port 465.
void TestMailSmtp::encryptedDialogue_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QList<QByteArray>>("commands");

    const QList<QByteArray> loggingIn = {"250-mail.beta.pl\r\n250-AUTH LOGIN PLAIN\r\n250 8BITMIME\r\n",
                                         "334 VXNlcm5hbWU6\r\n",
                                         "334 UGFzc3dvcmQ6\r\n",
                                         "235 2.7.0 Authentication successful\r\n",
                                         "250 2.1.0 Ok\r\n",
                                         "250 2.1.5 Ok\r\n",
                                         "354 End data with <CR><LF>.<CR><LF>\r\n",
                                         "250 2.0.0 Ok: queued\r\n"};
    const QList<QByteArray> login = {ehlo, "AUTH LOGIN", "amFuLm5vd2FrQGFsZmEucGw=", "VGFqbmUgaGFzxYJv",
                                     "MAIL FROM:<biuro@alfa.pl>", "RCPT TO:<jan@beta.pl>", "DATA", "<message>",
                                     "QUIT"};
    const QList<QByteArray> offer = {"220 mail.beta.pl ESMTP\r\n",
                                     "250-mail.beta.pl\r\n250-STARTTLS\r\n250 8BITMIME\r\n"};

    // Port 0 lets the system choose, so the row starts plain and goes through STARTTLS.
    QTest::newRow("go-ahead alone") << 0 << offer + QList<QByteArray>{"220 2.0.0 Ready to start TLS\r\n"} + loggingIn
                                    << QList<QByteArray>{ehlo, "STARTTLS", "<tls>"} + login;
    // A reply slipped in before the handshake must not count as an answer.
    QTest::newRow("plain text after the go-ahead is dropped")
        << 0 << offer + QList<QByteArray>{"220 2.0.0 Ready to start TLS\r\n334 VXNlcm5hbWU6\r\n"} + loggingIn
        << QList<QByteArray>{ehlo, "STARTTLS", "<tls>"} + login;
    // Port 465 speaks TLS from the first byte: the greeting comes encrypted and no STARTTLS is asked for.
    QTest::newRow("TLS from the first byte on port 465")
        << int(MScriptedSmtpServer::kImplicitTlsPort)
        << QList<QByteArray>{"220 mail.beta.pl ESMTP\r\n"} + loggingIn << QList<QByteArray>{"<tls>"} + login;
}

// Each row must end with a delivered message and the exact command list, with "<tls>" wherever the
// handshake finished.
void TestMailSmtp::encryptedDialogue()
{
    QFETCH(int, port);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QList<QByteArray>, commands);
    // Every row here needs a working TLS backend.
    QVERIFY(QSslSocket::supportsSsl());

    // Replies always go out whole here. The plain-line row needs both lines to arrive in one write
    // ahead of the handshake.
    MScriptedSmtpServer server(replies, MScriptedSmtpServer::CloseConnection, false, quint16(port));
    // Port 465 is privileged on many systems. If listen fails, port() returns 0 and differs from
    // 465, so the row is skipped instead of failing.
    if (port != 0 && server.port() != port)
        QSKIP("this port of the loopback interface cannot be taken here");
    QVERIFY(server.port() != 0);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    // The inner parentheses keep the braced list's commas away from the macro's argument split.
    QTRY_COMPARE(codes(spy), (QList<int>{10, 11, 0}));
    QTRY_VERIFY(server.peerDisconnected());
    QCOMPARE(server.commands(), commands);
    QVERIFY(server.message().startsWith("Date: "));
}

// If the TLS switch cannot even start, there must be exactly one report, with the socket error's
// code and a non-empty text, and no further commands.
void TestMailSmtp::tlsThatCannotStartEndsTheSend()
{
    MScriptedSmtpServer server({"220 ready\r\n", "250-mail.beta.pl\r\n250 STARTTLS\r\n", "220 go ahead\r\n"},
                               MScriptedSmtpServer::KeepSilent, false);
    // A protocol that no TLS library offers any more keeps the switch from starting at all.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    // Only the protocol changes. Everything else is copied from the current default.
    QSslConfiguration unusable = original;
    unusable.setProtocol(QSsl::SslV2);
    QSslConfiguration::setDefaultConfiguration(unusable);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    // The default is restored straight after the client is built, so only settings the client
    // takes up to this point carry the unusable protocol. The scripted server is already listening
    // by now.
    QSslConfiguration::setDefaultConfiguration(original);
    // Reply limits shrink a thousandfold, so five minutes become 300 ms. The 500 ms wait below
    // goes past that, which shows that no time-out report follows the failure.
    client.setTimeScale(0.001);
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    QTRY_VERIFY(server.peerDisconnected());
    // The code is SocketErrorBase plus the QAbstractSocket error, the same scheme
    // unreachableServer uses.
    QCOMPARE(codes(spy), QList<int>{MMailSmtp::SocketErrorBase + QAbstractSocket::SslInvalidUserDataError});
    QVERIFY(!spy.at(0).at(1).toString().isEmpty());
    // No "<tls>" because the handshake never finished, and no QUIT after the failed switch.
    QCOMPARE(server.commands(), (QList<QByteArray>{ehlo, "STARTTLS"}));
    // Past the reply time-out: the failed switch stays the only report.
    QTest::qWait(500);
    QCOMPARE(spy.size(), 1);
}

// Each row is an EHLO reply that does not offer STARTTLS as a keyword line of its own.
void TestMailSmtp::noLoginWithoutEncryption_data()
{
    QTest::addColumn<QByteArray>("ehloReply");

    QTest::newRow("logins offered, no STARTTLS") << QByteArray("250-mail.beta.pl\r\n250 AUTH LOGIN PLAIN\r\n");
    QTest::newRow("no extensions at all") << QByteArray("250 mail.beta.pl\r\n");
    // Only a keyword line of its own offers the switch.
    QTest::newRow("STARTTLS named in the greeting text")
        << QByteArray("250-mail.beta.pl wants STARTTLS\r\n250 AUTH LOGIN\r\n");
}

// Without an encrypted connection neither the login nor the password leaves
// the machine: the send ends before AUTH with a report of its own.
void TestMailSmtp::noLoginWithoutEncryption()
{
    QFETCH(QByteArray, ehloReply);

    // The two 334 prompts stay in the script, so a client that sent AUTH anyway would be answered
    // and its login lines would appear in commands().
    MScriptedSmtpServer server({"220 ready\r\n", ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n"},
                               MScriptedSmtpServer::KeepSilent, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    QTRY_COMPARE(codes(spy), QList<int>{MMailSmtp::EncryptionUnavailable});
    QCOMPARE(spy.at(0).at(1).toString(),
             QStringLiteral("Serwer poczty nie oferuje szyfrowanego połączenia (STARTTLS); hasło nie zostało wysłane."));
    QTRY_VERIFY(server.peerDisconnected());
    // The client sends QUIT instead of AUTH. The server's next scripted reply answers the QUIT,
    // and the client still closes the connection.
    QCOMPARE(server.commands(), (QList<QByteArray>{ehlo, "QUIT"}));
}

// Each row is a malformed reply at some step, together with how far the client must get before it
// sends QUIT.
void TestMailSmtp::looseReplyCodesFail_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QList<int>>("codes");

    const QByteArray ehloReply = "250-mail.beta.pl\r\n250 AUTH LOGIN\r\n";
    // The greeting is rejected outright, so QUIT is the only command and no EHLO is sent.
    QTest::newRow("four digits in the greeting") << QList<QByteArray>{"2201 weird\r\n"} << QList<QByteArray>{"QUIT"}
                                                 << QList<int>{50};
    // Three digits directly followed by a letter.
    QTest::newRow("code run into text") << QList<QByteArray>{"220 ready\r\n", "250garbage\r\n"}
                                        << QList<QByteArray>{ehlo, "QUIT"} << QList<int>{50};
    // Three digits followed by a fourth digit in the EHLO reply.
    QTest::newRow("code followed by a digit") << QList<QByteArray>{"220 ready\r\n", "2509\r\n"}
                                              << QList<QByteArray>{ehlo, "QUIT"} << QList<int>{50};
    // A two-line RCPT reply that starts with 550- and ends with 250. The client quits after RCPT
    // TO, and the server's KeepSilent ending leaves QUIT unanswered.
    QTest::newRow("lines of a reply with different codes")
        << overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n", "250 ok\r\n",
                    "550-5.1.1 no such user\r\n250 ok\r\n"})
        << commandsOverTls({ehlo, "AUTH LOGIN", "amFuLm5vd2FrQGFsZmEucGw=", "VGFqbmUgaGFzxYJv",
                            "MAIL FROM:<biuro@alfa.pl>", "RCPT TO:<jan@beta.pl>", "QUIT"})
        << QList<int>{10, 50};
}

// A reply line is three digits and a blank, a hyphen or the line end, and every
// line of a reply carries one code; anything looser ends the send at that step.
void TestMailSmtp::looseReplyCodesFail()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QList<int>, codes);

    // With KeepSilent, a closed connection has to be the client's doing after its QUIT.
    MScriptedSmtpServer server(replies, MScriptedSmtpServer::KeepSilent, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    QTRY_COMPARE(TestMailSmtp::codes(spy), codes);
    QTRY_COMPARE(server.commands(), commands);
    // The client closes without any answer to QUIT.
    QTRY_VERIFY(server.peerDisconnected());
}

// Both rows are greetings that never finish: one line with no line end, or continuation lines with
// no final line.
void TestMailSmtp::endlessRepliesEndTheSend_data()
{
    QTest::addColumn<QByteArray>("greeting");

    // 200000 bytes with no CR LF.
    QTest::newRow("greeting without a line end") << QByteArray(200000, 'x');
    // Each line is 20 bytes including CR LF, so 5000 of them make 100000 bytes, and none is a
    // final line.
    QByteArray continuation;
    for (int i = 0; i < 5000; ++i)
        continuation += "220-still greeting\r\n";
    QTest::newRow("flood of continuation lines") << continuation;
}

// However much a server sends, a reply line or a reply that no real server
// sends ends the send instead of growing without bound.
void TestMailSmtp::endlessRepliesEndTheSend()
{
    // The whole greeting goes out in one write as the server's only reply.
    QFETCH(QByteArray, greeting);

    MScriptedSmtpServer server({greeting}, MScriptedSmtpServer::KeepSilent, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    QTRY_COMPARE(codes(spy), QList<int>{MMailSmtp::SendingFailed});
    QTRY_VERIFY(server.peerDisconnected());
    // The greeting never completes, so the client never gets as far as sending EHLO.
    QCOMPARE(server.commands(), QList<QByteArray>());
}

// Each row puts a CR, an LF or an angle bracket into one of the three addresses.
void TestMailSmtp::addressesThatCouldCarryCommandsAreRefused_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("copy");

    const QString sender = QStringLiteral("biuro@alfa.pl");
    const QString recipient = QStringLiteral("jan@beta.pl");
    // A closing bracket, CR LF and a second command hidden inside the sender.
    QTest::newRow("second transaction in the sender")
        << sender + QStringLiteral(">\r\nRCPT TO:<obcy@gamma.pl") << recipient << QString();
    QTest::newRow("extra recipient after a line feed")
        << sender << recipient + QStringLiteral("\nRCPT TO:<obcy@gamma.pl>") << QString();
    // A bare carriage return at the end of the copy address.
    QTest::newRow("carriage return in the copy") << sender << recipient << QStringLiteral("kopia@alfa.pl\r");
    // A closing angle bracket in the middle of the copy address.
    QTest::newRow("angle bracket in the copy") << sender << recipient << QStringLiteral("kopia>@alfa.pl");
}

// An address that could end its command line is refused before any connection is made.
void TestMailSmtp::addressesThatCouldCarryCommandsAreRefused()
{
    QFETCH(QString, sender);
    QFETCH(QString, recipient);
    QFETCH(QString, copy);

    MScriptedSmtpServer server({"220 ready\r\n"}, MScriptedSmtpServer::KeepSilent, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    // sendMail is called directly, with no attachments. The copy is empty in the first two rows.
    client.sendMail(QStringLiteral("Alfa"), sender, recipient, copy, QStringLiteral("Faktura"),
                    QStringLiteral("W załączeniu faktura."), QStringList(), QStringList());
    // The spy is created only after sendMail has returned, so the refusal has to be reported from
    // the event loop later. A report made during the call would not be seen.
    QSignalSpy spy(&client, &MMailSmtp::status);

    QTRY_COMPARE(codes(spy), QList<int>{MMailSmtp::SendingFailed});
    QVERIFY2(spy.at(0).at(1).toString().startsWith(QStringLiteral("Adres e-mail zawiera niedozwolone znaki")),
             qPrintable(spy.at(0).at(1).toString()));
    // Waits a while, because a connection made after the refusal would come in asynchronously.
    QTest::qWait(100);
    QCOMPARE(server.connectionCount(), 0);
}

// After the server's goodbye the client closes the connection itself.
void TestMailSmtp::clientClosesAfterTheGoodbye()
{
    // The script includes a 221 reply to QUIT. With KeepSilent the server never closes, so the
    // disconnect awaited below can only come from the client.
    const QByteArray ehloReply = "250-mail.beta.pl\r\n250 AUTH LOGIN\r\n";
    MScriptedSmtpServer server(overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n",
                                        "250 ok\r\n", "250 ok\r\n", "354 go on\r\n", "250 queued\r\n",
                                        "221 bye\r\n"}),
                               MScriptedSmtpServer::KeepSilent, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    QTRY_COMPARE(codes(spy), (QList<int>{10, 11, 0}));
    // With KeepSilent the server never closes, so this disconnect must come from the client.
    QTRY_VERIFY(server.peerDisconnected());
    QCOMPARE(server.commands().last(), QByteArray("QUIT"));
}

// A server that offers PLAIN and not LOGIN is logged in with PLAIN, in one step.
void TestMailSmtp::plainOnlyServerGetsAuthPlain()
{
    // The EHLO reply offers only PLAIN, and a single 235 answers the login. There are no 334
    // prompts in this script.
    const QByteArray ehloReply = "250-mail.beta.pl\r\n250 AUTH PLAIN\r\n";
    MScriptedSmtpServer server(overTls({ehloReply, "235 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go on\r\n",
                                        "250 queued\r\n"}),
                               MScriptedSmtpServer::CloseConnection, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    QTRY_COMPARE(codes(spy), (QList<int>{10, 11, 0}));
    QTRY_VERIFY(server.peerDisconnected());
    // The explicit length of 19 is one NUL, the 17-byte login and one more NUL. Without it, the
    // const char* constructor would stop at the first NUL and give an empty array.
    const QByteArray credentials = QByteArray("\0jan.nowak@alfa.pl\0", 19) + QStringLiteral("Tajne hasło").toUtf8();
    QCOMPARE(server.commands(),
             commandsOverTls({ehlo, "AUTH PLAIN " + credentials.toBase64(), "MAIL FROM:<biuro@alfa.pl>",
                              "RCPT TO:<jan@beta.pl>", "DATA", "<message>", "QUIT"}));
}

// Each row is a script that refuses one step. The text column gives the exact report expected,
// ending with the server's reply line.
void TestMailSmtp::refusedStepShowsTheServersWords_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QString>("text");

    const QByteArray ehloReply = "250-mail.beta.pl\r\n250 AUTH LOGIN\r\n";
    const QString login = QStringLiteral("Serwer poczty odrzucił logowanie. Sprawdź użytkownika i hasło w Opcje › E-mail.\n");
    // 535 after both login lines.
    QTest::newRow("wrong password")
        << overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "535 5.7.8 Authentication failed\r\n"})
        << login + QStringLiteral("Odpowiedź serwera: 535 5.7.8 Authentication failed");
    // 535 already after the first login line. The report is the same login text.
    QTest::newRow("unknown user")
        << overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "535 5.7.8 No such user\r\n"})
        << login + QStringLiteral("Odpowiedź serwera: 535 5.7.8 No such user");
    // The login succeeds and MAIL FROM is refused. The report is the general sending error rather
    // than the login one.
    QTest::newRow("sender refused after the login")
        << overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n",
                    "553 5.7.1 Sender address rejected\r\n"})
        << QStringLiteral("Błąd podczas wysyłania wiadomości.\nOdpowiedź serwera: 553 5.7.1 Sender address rejected");
}

// The second emission is checked, because the first one carries code 10.
void TestMailSmtp::refusedStepShowsTheServersWords()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QString, text);

    MScriptedSmtpServer server(replies, MScriptedSmtpServer::KeepSilent, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    // The inner parentheses let the braced list through the macro unsplit.
    QTRY_COMPARE(codes(spy), (QList<int>{10, 50}));
    QCOMPARE(spy.at(1).at(1).toString(), text);
}

// Each row is a script that leaves the client waiting at one step. It gives the command the server
// last received and the codes reported before that point.
void TestMailSmtp::abortStopsTheSendAtAnyStep_data()
{
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QByteArray>("lastCommand");
    QTest::addColumn<QList<int>>("codesBefore");

    const QByteArray ehloReply = "250-mail.beta.pl\r\n250 AUTH LOGIN\r\n";
    const QList<QByteArray> loggedIn =
        overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n"});
    // The server answers the replies given and then says nothing more.
    QTest::newRow("no greeting") << QList<QByteArray>() << QByteArray() << QList<int>();
    // The greeting is sent, EHLO gets no answer, and nothing has been reported yet.
    QTest::newRow("no answer to EHLO") << QList<QByteArray>{"220 ready\r\n"} << ehlo << QList<int>();
    // The script runs out after the post-TLS EHLO reply, so AUTH LOGIN is left unanswered.
    QTest::newRow("no answer to the login") << overTls({ehloReply}) << QByteArray("AUTH LOGIN") << QList<int>{10};
    QTest::newRow("no answer to the password")
        << overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n"}) << QByteArray("VGFqbmUgaGFzxYJv")
        << QList<int>{10};
    // The 354 is answered and the script ends, so the end of the message goes unanswered.
    QTest::newRow("no answer to the end of the message")
        << loggedIn + QList<QByteArray>{"250 ok\r\n", "250 ok\r\n", "354 go on\r\n"} << QByteArray("<message>")
        << QList<int>{10, 11};
}

// "Przerwij" in the dialog: the connection goes at once, whatever step the send
// waits at, no QUIT is waited for and nothing more is reported.
void TestMailSmtp::abortStopsTheSendAtAnyStep()
{
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QByteArray, lastCommand);
    QFETCH(QList<int>, codesBefore);

    MScriptedSmtpServer server(replies, MScriptedSmtpServer::KeepSilent, false);
    // An empty script would make the greeting take a reply from an empty list. stayMute keeps the
    // server from sending one.
    if (replies.isEmpty())
        server.stayMute();
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    QSignalSpy spy(&client, &MMailSmtp::status);
    QSignalSpy closed(&client, &MMailSmtp::closed);
    send(client);
    // Waits until the client is connected and, when the row names a command, until that command
    // has arrived. The abort then hits the intended step.
    QTRY_COMPARE(server.connectionCount(), 1);
    if (!lastCommand.isEmpty())
        QTRY_VERIFY(!server.commands().isEmpty() && server.commands().last() == lastCommand);
    QCOMPARE(codes(spy), codesBefore);

    // Abort is called from the test's own code, outside the event loop.
    client.abort();
    // Checked right after the call without QTRY, so Aborted must be emitted inside abort() itself.
    QCOMPARE(codes(spy), codesBefore + QList<int>{MMailSmtp::Aborted});
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("Wysyłanie przerwane."));
    // closed may arrive later through the event loop, but exactly once.
    QTRY_COMPARE(closed.size(), 1);
    QTRY_VERIFY(server.peerDisconnected());
    // No QUIT or other command may follow the abort.
    QVERIFY(server.commands().isEmpty() || server.commands().last() == lastCommand);
    // A second abort after the first must add no report.
    client.abort();
    QTest::qWait(50);
    QCOMPARE(codes(spy), codesBefore + QList<int>{MMailSmtp::Aborted});
}

// Checks that a server that sends the greeting and then goes silent gets a failure only after the
// scaled reply limit.
void TestMailSmtp::silentServerTimesOut()
{
    MScriptedSmtpServer server({"220 ready\r\n"}, MScriptedSmtpServer::KeepSilent, false);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    // Five minutes for the greeting, cut to 300 ms.
    client.setTimeScale(0.001);
    QSignalSpy spy(&client, &MMailSmtp::status);
    QElapsedTimer clock;
    clock.start();
    send(client);

    QTRY_COMPARE(codes(spy), QList<int>{MMailSmtp::SendingFailed});
    // The report must not come before the scaled limit of 300 ms.
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Błąd podczas wysyłania wiadomości."));
    QTRY_VERIFY(server.peerDisconnected());
    // EHLO is the command left unanswered.
    QCOMPARE(server.commands(), QList<QByteArray>{ehlo});
}

// Each row sets a time scale, an attachment size, the server's read chunk per 50 ms (0 for normal
// reads), a delay before answering the end of the message, and the expected codes.
void TestMailSmtp::slowServersAreWaitedFor_data()
{
    QTest::addColumn<double>("timeScale");
    QTest::addColumn<int>("attachmentSize");
    QTest::addColumn<int>("readChunk");
    QTest::addColumn<int>("messageDelay");
    QTest::addColumn<QList<int>>("codes");

    // At a scale of 0.01 five minutes for a reply are 3 s and three for a block
    // of the message 1.8 s, ten for the answer to the end 6 s. The message is far
    // larger than what the client and the loopback connection buffer, so it leaves
    // for as long as the reader takes; what the client's system still holds when
    // the last bytes leave must reach the reader well within those 6 s.
    QTest::newRow("slow but steady reader past five minutes")
        << 0.01 << 12000000 << 200000 << 0 << QList<int>{10, 11, 0};
    // At 120 kB/s the system asks for more only every second or so, longer than
    // the 0.72 s a block may take at a scale of 0.004; the server acknowledges
    // bytes all the while.
    QTest::newRow("line slower than the system's buffer drains within a block's limit")
        << 0.004 << 600000 << 6000 << 0 << QList<int>{10, 11, 0};
    // At a scale of 0.004 ten minutes for the answer to the end are 2.4 s.
    QTest::newRow("answer to the end after seven and a half minutes")
        << 0.004 << 1000 << 0 << 1800 << QList<int>{10, 11, 0};
    // A delay of 3600 ms is longer than the 2.4 s limit for the answer to the end, so the third
    // code is a failure.
    QTest::newRow("no answer to the end within ten minutes")
        << 0.004 << 1000 << 0 << 3600 << QList<int>{10, 11, 50};
}

// The time limits run from the last sign of life: bytes the server took, or
// a reply line it sent. A server that is slow but working is not given up.
void TestMailSmtp::slowServersAreWaitedFor()
{
    QFETCH(double, timeScale);
    QFETCH(int, attachmentSize);
    QFETCH(int, readChunk);
    QFETCH(int, messageDelay);
    QFETCH(QList<int>, codes);

    // The attachment is written to a temporary folder and removed with it when the test ends.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString attachment = folder.filePath(QStringLiteral("skan.bin"));
    QFile file(attachment);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The buffer is filled with bytes that vary by position, so the content is not one repeated
    // byte.
    QByteArray bytes(attachmentSize, Qt::Uninitialized);
    for (int i = 0; i < attachmentSize; ++i)
        bytes[i] = char((i * 7919) >> 3);
    QCOMPARE(file.write(bytes), qint64(attachmentSize));
    file.close();

    const QByteArray ehloReply = "250-mail.beta.pl\r\n250 AUTH LOGIN\r\n";
    MScriptedSmtpServer server(overTls({ehloReply, "334 VXNlcm5hbWU6\r\n", "334 UGFzc3dvcmQ6\r\n", "235 ok\r\n",
                                        "250 ok\r\n", "250 ok\r\n", "354 go on\r\n", "250 queued\r\n"}),
                               MScriptedSmtpServer::CloseConnection, false);
    // A chunk of 0 leaves the normal readyRead path in place.
    server.readSlowly(readChunk);
    server.delayAnswerToMessage(messageDelay);
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    client.setTimeScale(timeScale);
    QSignalSpy spy(&client, &MMailSmtp::status);
    QElapsedTimer clock;
    clock.start();
    send(client, QString(), QStringList(attachment));

    // Thirty seconds, because the slow rows run for several seconds and QTRY's default time-out
    // would be too short.
    QTRY_COMPARE_WITH_TIMEOUT(TestMailSmtp::codes(spy), codes, 30000);
    // The slow reader must outlast the limit of a reply, or it proves nothing.
    if (readChunk > 0)
        QVERIFY2(clock.elapsed() > 5 * 60 * 1000 * timeScale, QByteArray::number(clock.elapsed()).constData());
    // The message must be larger than the attachment grown by a third. For 12000000 bytes, integer
    // division makes the bound 16000000.
    if (codes.last() == MMailSmtp::MessageSent)
        QVERIFY(server.message().size() > attachmentSize * 4 / 3);
}

// Each row is a server name, with the port of a listener that has been closed, and the socket
// error code expected.
void TestMailSmtp::unreachableServer_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("code");

    QTest::newRow("connection refused") << QStringLiteral("127.0.0.1")
                                        << MMailSmtp::SocketErrorBase + QAbstractSocket::ConnectionRefusedError;
    // An empty label makes the name invalid before any name server is asked.
    QTest::newRow("server name that cannot be resolved")
        << QStringLiteral("serwer..alfa.pl") << MMailSmtp::SocketErrorBase + QAbstractSocket::HostNotFoundError;
    // An empty server name must be reported as host not found.
    QTest::newRow("no server name") << QString() << MMailSmtp::SocketErrorBase + QAbstractSocket::HostNotFoundError;
}

// The connection fails early, and exactly one report must follow, with text, even once the scaled
// time-out has passed.
void TestMailSmtp::unreachableServer()
{
    QFETCH(QString, server);
    QFETCH(int, code);

    // Listening and then closing yields a loopback port that is known to be free. Connecting there
    // is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"), server, port);
    // Five minutes × 0.002 is 600 ms, below the 700 ms wait that follows.
    client.setTimeScale(0.002);
    QSignalSpy spy(&client, &MMailSmtp::status);
    send(client);

    QTRY_COMPARE(codes(spy), QList<int>{code});
    QVERIFY(!spy.at(0).at(1).toString().isEmpty());
    // The connection is gone, so the time-out must not report the send a second time.
    QTest::qWait(700);
    // A second report from a time-out would push the count to 2.
    QCOMPARE(spy.size(), 1);
}

// A folder path given as an attachment must fail the send before any connection is made.
void TestMailSmtp::unreadableAttachmentIsReported()
{
    MScriptedSmtpServer server({"220 ready\r\n"}, MScriptedSmtpServer::KeepSilent, false);
    // The folder exists, so the path is valid but cannot be read as an attachment file.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MMailSmtp client(QStringLiteral("jan.nowak@alfa.pl"), QStringLiteral("Tajne hasło"),
                     QStringLiteral("127.0.0.1"), server.port());
    // The caller connects to the status only after sendMail has returned.
    send(client, QString(), QStringList(folder.path()));
    // The spy is connected late on purpose. The failure therefore has to come through the event
    // loop and not during sendMail.
    QSignalSpy spy(&client, &MMailSmtp::status);

    QTRY_COMPARE(codes(spy), QList<int>{MMailSmtp::SendingFailed});
    // The failure comes before the client connects, so the server never accepts a connection.
    QCOMPARE(server.connectionCount(), 0);
}

INVOICE_TEST_MAIN(TestMailSmtp)
#include "tst_mailsmtp.moc"
