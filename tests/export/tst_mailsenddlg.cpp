/*
 * Drives the e-mail dialog for document PDFs through its proposed message, form checks, leave
 * prompts, first focus and real sends to an SMTP test server on 127.0.0.1. Each test sets the mail
 * options through MOptions, adds rows to the test database, opens MMailSendDlg on a document with
 * setDocumentPdf, then works its widgets, found by object name or button text. Results are read
 * from the shown message boxes, the visible buttons, the codes at the ends of the log's lines, the
 * live MMailSmtp children of the application and, after a send, the files the server saved. init
 * clears leftover boxes and resets the options before every test, while database rows added in one
 * test stay for the next.
 */
#include "MTestDatabase.h"
#include "MTestActiveWindow.h"
#include "MTestEnvironment.h"
#include "MTestKeys.h"
#include "MTestShownBoxes.h"
#include "MTestSmtpServer.h"
#include "MTrustedTestCa.h"
#include "data/program/MOptions.h"
#include "data/program/MProgramVersion.h"
#include "data/program/MScrambleText.h"
#include "export/MMailSendDlg.h"
#include "export/MMailSmtp.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QtTest>

namespace {

// Two-line signature written into the options and expected again, after a separator, in the body
// of every sent message.
const QString kSignature = QStringLiteral("Jan Nowak\nAlfa sp. z o.o.");

// Looks a widget up by its object name with findChild, so the first match of type T wins and
// nullptr comes back when no child has that name.
template <typename T>
T* field(QDialog& dlg, const QString& name)
{
    return dlg.findChild<T*>(name);
}

QPushButton* button(QDialog& dlg, const QString& text)
{
    // Buttons are matched on their exact text, so a label change in the dialog makes this return
    // nullptr.
    const auto buttons = dlg.findChildren<QPushButton*>();
    for (QPushButton* candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Texts of the buttons that are visible now, in findChildren order, so comparisons against it also
// fix which buttons are swapped in during and after a send.
QStringList visibleButtons(QDialog& dlg)
{
    QStringList texts;
    const auto buttons = dlg.findChildren<QPushButton*>();
    for (QPushButton* candidate : buttons) {
        // isVisible is false for every child until the dialog itself is shown, which is why the
        // tests call show() before reading this.
        if (candidate->isVisible())
            texts.append(candidate->text());
    }
    return texts;
}

// The codes at the ends of the log's lines, "HH:mm:ss: text (code)".
QList<int> loggedCodes(QDialog& dlg)
{
    QList<int> codes;
    // A line such as "12:34:56: some text (7)" yields 7; lines without the time prefix or without
    // a trailing number in parentheses add nothing.
    const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: .+ \\((\\d+)\\)$"));
    const QStringList lines = field<QTextEdit>(dlg, QStringLiteral("log"))->toPlainText().split(QLatin1Char('\n'));
    for (const QString& text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            codes.append(match.captured(1).toInt());
    }
    return codes;
}

// Reports whether the first log fragment containing text is drawn at least bold; text not found in
// any fragment gives false, and text split across two fragments is never found.
bool isLoggedBold(QDialog& dlg, const QString& text)
{
    for (QTextBlock block = field<QTextEdit>(dlg, QStringLiteral("log"))->document()->begin(); block.isValid();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Only the first matching fragment decides, so a later bold copy of the same words is
            // not looked at.
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat().fontWeight() >= QFont::Bold;
        }
    }
    return false;
}

// The focused field by its name, a focused button by its text.
QString focusedName()
{
    // Read from QApplication, so it only means something once the dialog is the active window.
    QWidget* focused = QApplication::focusWidget();
    if (auto* pressed = qobject_cast<QPushButton*>(focused))
        return pressed->text();
    // With no focused widget this gives an empty string, which never equals an expected name.
    return focused ? focused->objectName() : QString();
}

// Only direct children of the application count; the tests take an empty list to mean that no SMTP
// client outlives the send or its failure.
QList<MMailSmtp*> clients()
{
    return qApp->findChildren<MMailSmtp*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The e-mail dialog: the proposed message, the checks of the form and sends
// to a real SMTP server.
class TestMailSendDlg : public QObject
{
    Q_OBJECT

private slots:
    // Checks the database opened and inserts the one invoice that most tests mail, its buyer and
    // its seller.
    void initTestCase();
    // Runs before every test function, so options changed by the previous test never carry over.
    void init();

    void proposesRecipient_data();
    void proposesRecipient();
    void checksForm_data();
    void checksForm();
    void sendsDocument();
    void refusedLoginBringsFormBack();
    void noServerBringsFormBack();
    void untrustedCertificateIsNamedAndFormKept();
    void missingPdfIsNotSent();
    void buyerNameIsPlainText();
    void abortOnSilentServerGivesFormBack();
    void leavingAsksOnlyAfterChanges_data();
    void leavingAsksOnlyAfterChanges();
    void firstFocusOnTheFirstEmptyNeededField_data();
    void firstFocusOnTheFirstEmptyNeededField();
    void passwordTypedAtOnceSendsToTheProposedRecipient();

private:
    // Inserts a buyer row with the given firm and address and returns its new id.
    int addBuyer(const QString& firm, const QString& email);
    // Inserts a document row; idParent is written only when above zero, so the default of 0 leaves
    // the document without a parent.
    int addDocument(int kind, int idBuyer, int idSeller, int idParent = 0);
    // Writes every option the dialog reads; an empty storedPassword is stored as empty, which is
    // what makes the dialog show its password row.
    void setMailOptions(quint16 port, const QString& storedPassword);

    // Shared by all tests; rows added in one test function remain for the later ones.
    MTestDatabase m_db;
    // Temporary directory used only to build the path of a PDF that is never created.
    QTemporaryDir m_files;
    // Path of the PDF test data attached by the sends.
    QString m_pdf;
    // Id of the invoice from initTestCase; its buyer's address is the recipient expected in the
    // sends.
    int m_invoice = 0;
};

void TestMailSendDlg::initTestCase()
{
    // Without an open database every later insert would fail, so the whole run stops here.
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
    QVERIFY(m_files.isValid());
    m_pdf = QFINDTESTDATA("data/faktura.pdf");
    // Buyer and seller are both inserted with addBuyer; the seller simply goes into the id_seller
    // column.
    m_invoice = addDocument(1, addBuyer(QStringLiteral("Beta sp. z o.o."), QStringLiteral("biuro@beta.pl")),
                            addBuyer(QStringLiteral("Alfa"), QStringLiteral("alfa@alfa.pl")));
}

void TestMailSendDlg::init()
{
    // Drops boxes left over from a failing earlier test so each test counts only its own.
    MMessageBox::takeShown();
    // A non-empty stored password keeps the password row hidden unless a test sets its own
    // options.
    setMailOptions(25, QStringLiteral("x"));
}

int TestMailSendDlg::addBuyer(const QString& firm, const QString& email)
{
    return int(MTestDatabase::insert(QStringLiteral("invoice_buyer"),
                                     {{QStringLiteral("firm"), firm}, {QStringLiteral("email"), email}}));
}

int TestMailSendDlg::addDocument(int kind, int idBuyer, int idSeller, int idParent)
{
    // Every document gets the same index string, so the dialog's text does not vary between tests.
    QVariantMap values{{QStringLiteral("invoice_kind"), kind},
                       {QStringLiteral("id_buyer"), idBuyer},
                       {QStringLiteral("id_seller"), idSeller},
                       {QStringLiteral("invoice_index_string"), QStringLiteral("FV/12")}};
    if (idParent > 0)
        values.insert(QStringLiteral("id_parent_invoice"), idParent);
    return int(MTestDatabase::insert(QStringLiteral("invoice"), values));
}

void TestMailSendDlg::setMailOptions(quint16 port, const QString& storedPassword)
{
    MOptions::setOption(QStringLiteral("EMAIL_SENDER_EMAIL"), QStringLiteral("biuro@alfa.pl"));
    MOptions::setOption(QStringLiteral("EMAIL_SENDER_NAME"), QStringLiteral("Alfa"));
    MOptions::setOption(QStringLiteral("EMAIL_LOGIN"), kLogin);
    // Stored scrambled with scrambleText, as the dialog expects to read it back.
    MOptions::setOption(QStringLiteral("EMAIL_PASSWORD"), storedPassword.isEmpty() ? QString() : scrambleText(storedPassword));
    // The port is what points the dialog at a given test server; the host is always this computer.
    MOptions::setOption(QStringLiteral("EMAIL_SMTP_SERVER"), QStringLiteral("127.0.0.1"));
    MOptions::setOption(QStringLiteral("EMAIL_SMTP_PORT"), QString::number(port));
    MOptions::setOption(QStringLiteral("EMAIL_CC_EMAIL"), QString());
    MOptions::setOption(QStringLiteral("EMAIL_SENDER_SIGNATURE"), kSignature);
    MOptions::setOption(QStringLiteral("EMAIL_PRINT_FOOTER"), QStringLiteral("1"));
    // Templates keep {NUMER} as written; the tests expect the placeholder back unchanged in the
    // proposed subject and body.
    MOptions::setOption(QStringLiteral("EMAIL_TEMPLATE_SUBJECT__INVOICE_PDF"), QStringLiteral("Faktura {NUMER}"));
    MOptions::setOption(QStringLiteral("EMAIL_TEMPLATE_CONTENT_INVOICE_PDF"),
                        QStringLiteral("Dzień dobry,\nw załączeniu faktura {NUMER}."));
}

void TestMailSendDlg::proposesRecipient_data()
{
    // kinds is a space-separated list of document kinds, added in that order.
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("firm");

    // Documents are added in the order of `kinds`; the last one is mailed, each copies the one before.
    QTest::newRow("invoice") << QStringLiteral("1") << QStringLiteral("nabywca@beta.pl") << QStringLiteral("Beta");
    // Adds kind 1 with no parent, then kind 5 whose parent is the first; the second one is mailed.
    QTest::newRow("duplicate") << QStringLiteral("1 5") << QStringLiteral("nabywca@beta.pl") << QStringLiteral("Beta");
    QTest::newRow("correction duplicate") << QStringLiteral("2 6") << QStringLiteral("nabywca@beta.pl")
                                          << QStringLiteral("Beta");
    // In the rows that contain kind 11 the expected address and firm are those of the row passed
    // as idSeller, in the others those passed as idBuyer.
    QTest::newRow("RR") << QStringLiteral("11") << QStringLiteral("rolnik@gamma.pl") << QStringLiteral("Gamma");
    QTest::newRow("RR duplicate") << QStringLiteral("11 13") << QStringLiteral("rolnik@gamma.pl")
                                  << QStringLiteral("Gamma");
}

void TestMailSendDlg::proposesRecipient()
{
    QFETCH(QString, kinds);
    QFETCH(QString, recipient);
    QFETCH(QString, firm);

    // Fresh buyer and seller with distinct addresses, so the expected recipient shows which of the
    // two the dialog picked.
    const int idBuyer = addBuyer(QStringLiteral("Beta"), QStringLiteral("nabywca@beta.pl"));
    const int idSeller = addBuyer(QStringLiteral("Gamma"), QStringLiteral("rolnik@gamma.pl"));
    // Starts at 0, so the first document gets no parent and each later one is parented to the one
    // just added.
    int id = 0;
    for (const QString& kind : kinds.split(QLatin1Char(' ')))
        id = addDocument(kind.toInt(), idBuyer, idSeller, id);

    // Never shown: the proposed values are already in the fields once setDocumentPdf returns.
    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(id, m_pdf, QStringLiteral("FV_12.pdf"));
    QCOMPARE(field<QLineEdit>(dlg, QStringLiteral("recipient"))->text(), recipient);
    QCOMPARE(field<QLineEdit>(dlg, QStringLiteral("subject"))->text(), QStringLiteral("Faktura {NUMER}"));
    QCOMPARE(field<QTextEdit>(dlg, QStringLiteral("body"))->toPlainText(),
             QStringLiteral("Dzień dobry,\nw załączeniu faktura {NUMER}."));
    // The notice label must name the firm in bold markup; any label with exactly this text passes.
    const auto labels = dlg.findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
        return label->text() == QStringLiteral("Wysyłanie dokumentu PDF do <b>") + firm + QStringLiteral("</b>.");
    }));
}

// Each row sets up one bad form and names the one error that must be reported.
void TestMailSendDlg::checksForm_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("storedPassword");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("error");

    const QString body = QStringLiteral("Treść");
    const QString subject = QStringLiteral("Temat");
    const QString to = QStringLiteral("jan@beta.pl");
    const QString stored = QStringLiteral("hasło");
    const QString server = QStringLiteral("127.0.0.1");
    // Whitespace and a newline count as an empty body, so the text is trimmed before the check.
    QTest::newRow("empty body") << QStringLiteral("  \n ") << subject << QString() << to << stored << server
                                << QStringLiteral("Wpisz treść e-maila.");
    QTest::newRow("empty subject") << body << QStringLiteral(" ") << QString() << to << stored << server
                                   << QStringLiteral("Wpisz temat e-maila.");
    // Body and subject are empty and the copy is malformed, yet only the copy error is expected,
    // so the copy is checked before body and subject.
    QTest::newRow("body, subject and copy wrong") << QString() << QString() << QStringLiteral("kopia@") << to
                                                  << stored << server
                                                  << QStringLiteral("Nieprawidłowy format e-maila kopii.");
    QTest::newRow("no recipient") << body << subject << QString() << QStringLiteral("  ") << stored << server
                                  << QStringLiteral("Wpisz e-mail odbiorcy.");
    // Both addresses are malformed and the recipient error is expected, so the recipient is
    // checked before the copy.
    QTest::newRow("bad recipient after bad copy") << body << subject << QStringLiteral("kopia@") << QStringLiteral("jan")
                                                  << stored << server
                                                  << QStringLiteral("Nieprawidłowy format e-maila odbiorcy.");
    // An empty stored password makes the password row appear, and leaving it empty is itself an
    // error.
    QTest::newRow("empty password with the row shown") << body << subject << QString() << to << QString() << server
                                                       << QStringLiteral("Wpisz hasło do swojego konta e-mail.");
    // An empty server option wins over the empty body in the same row, so the option check runs
    // first.
    QTest::newRow("no server")
        << QString() << subject << QString() << to << stored << QString()
        << QStringLiteral("Nie ma wpisanych wymaganych opcji wysyłki e-mail.\n"
                          "Przejdź do opcji i wpisz co najmniej: e-mail, login, adres serwera poczty.");
}

void TestMailSendDlg::checksForm()
{
    QFETCH(QString, body);
    QFETCH(QString, subject);
    QFETCH(QString, copy);
    QFETCH(QString, recipient);
    QFETCH(QString, storedPassword);
    QFETCH(QString, server);
    QFETCH(QString, error);

    // The stored password both sets the expected error in its row and decides whether the password
    // field is shown.
    setMailOptions(25, storedPassword);
    // Overrides only the server after setMailOptions, so the other required options stay filled.
    MOptions::setOption(QStringLiteral("EMAIL_SMTP_SERVER"), server);
    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(m_invoice, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    // The password field is visible exactly when no password is stored.
    QCOMPARE(field<QLineEdit>(dlg, QStringLiteral("password"))->isVisible(), storedPassword.isEmpty());
    field<QTextEdit>(dlg, QStringLiteral("body"))->setPlainText(body);
    field<QLineEdit>(dlg, QStringLiteral("subject"))->setText(subject);
    field<QLineEdit>(dlg, QStringLiteral("copy"))->setText(copy);
    field<QLineEdit>(dlg, QStringLiteral("recipient"))->setText(recipient);

    // Validation runs on the click and shows its box before the click returns, so takeShown needs
    // no waiting.
    QTest::mouseClick(button(dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Exactly one box: the dialog stops at the first failing check.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, QStringLiteral("Błąd wprowadzenia danych"));
    QCOMPARE(shown.at(0).text, error);
    // The form stays editable, with the same two buttons it opened with.
    QCOMPARE(visibleButtons(dlg), (QStringList{QStringLiteral("Wyślij"), QStringLiteral("Anuluj")}));
    // A rejected form must not create an SMTP client.
    QVERIFY(clients().isEmpty());
}

// A typed password that the server refuses brings the form back; the next
// send uses the password typed then, and the body carries its tail once.
void TestMailSendDlg::refusedLoginBringsFormBack()
{
    // The server writes each received message into this directory.
    QTemporaryDir received;
    QVERIFY(received.isValid());
    MAiosmtpdServer server;
    QVERIFY2(server.start(received.path()), "aiosmtpd (python3-aiosmtpd) did not start");
    // Makes the server's test certificate trusted for the lifetime of this object.
    const MTrustedTestCa trust(QFINDTESTDATA("data/smtp-test.pem"));
    // No stored password, so the typed one is the only password the dialog can use.
    setMailOptions(server.port(), QString());
    // Remembered to show at the end that a typed password is never written to the options.
    const QString storedPassword = MTestDatabase::storedOption(QStringLiteral("EMAIL_PASSWORD"));

    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(m_invoice, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    field<QLineEdit>(dlg, QStringLiteral("password"))->setText(QStringLiteral("złe hasło"));
    QTest::mouseClick(button(dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    // While a send runs, the form buttons are replaced by Zamknij and Przerwij.
    QCOMPARE(visibleButtons(dlg), (QStringList{QStringLiteral("Zamknij"), QStringLiteral("Przerwij")}));
    // The log fills from server replies, so the test waits until both expected codes are there.
    QTRY_COMPARE(loggedCodes(dlg), (QList<int>{10, 50}));
    // In Polish where to look, then the server's own words.
    const QString log = field<QTextEdit>(dlg, QStringLiteral("log"))->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("Serwer poczty odrzucił logowanie. Sprawdź użytkownika i hasło w Opcje › "
                                         "E-mail. Odpowiedź serwera: 535 5.7.8 Authentication credentials invalid")),
             qPrintable(log));
    QCOMPARE(visibleButtons(dlg), (QStringList{QStringLiteral("Wyślij"), QStringLiteral("Anuluj")}));
    // After the refusal the password field is editable again for a second try.
    QVERIFY(field<QLineEdit>(dlg, QStringLiteral("password"))->isEnabled());
    // The failed client must be gone before the second send starts.
    QTRY_VERIFY(clients().isEmpty());

    field<QLineEdit>(dlg, QStringLiteral("password"))->setText(kPassword);
    QTest::mouseClick(button(dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    // The log is kept between sends: the two codes of the refused attempt stay ahead of those of
    // the new one.
    QTRY_COMPARE(loggedCodes(dlg), (QList<int>{10, 50, 10, 11, 0}));
    QTRY_VERIFY(clients().isEmpty());
    const QJsonObject message = parsedMessage(received.filePath(QStringLiteral("1.eml")));
    // The body starts with the template and the signature separator follows it directly.
    QVERIFY(message.value("body").toString().startsWith(QStringLiteral("Dzień dobry,\nw załączeniu faktura {NUMER}.\n\n----------\n")));
    // Two separators, one before the signature and one before the footer; a tail added again by
    // the failed attempt would make four.
    QCOMPARE(message.value("body").toString().count(QStringLiteral("----------")), 2);
    QCOMPARE(MTestDatabase::storedOption(QStringLiteral("EMAIL_PASSWORD")), storedPassword);
}

void TestMailSendDlg::sendsDocument()
{
    QTemporaryDir received;
    QVERIFY(received.isValid());
    MAiosmtpdServer server;
    QVERIFY2(server.start(received.path()), "aiosmtpd (python3-aiosmtpd) did not start");
    const MTrustedTestCa trust(QFINDTESTDATA("data/smtp-test.pem"));
    // A stored password hides the password row, so the send uses it without asking.
    setMailOptions(server.port(), kPassword);

    // The duplicate has a buyer with its own address, yet the delivery below goes to the address
    // of the parent invoice's buyer.
    const int duplicate = addDocument(5, addBuyer(QStringLiteral("Kopia"), QStringLiteral("kopia@delta.pl")), 0,
                                      m_invoice);
    auto* dlg = new MMailSendDlg(nullptr);
    // WA_DeleteOnClose with a QPointer lets the test see that Zamknij really destroys the dialog.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MMailSendDlg> watched(dlg);
    dlg->setDocumentPdf(duplicate, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg->show();
    QVERIFY(!field<QLineEdit>(*dlg, QStringLiteral("password"))->isVisible());
    // The spaces around the copy are trimmed: the server records it without them.
    field<QLineEdit>(*dlg, QStringLiteral("copy"))->setText(QStringLiteral(" ksiegowa@alfa.pl "));
    QTest::mouseClick(button(*dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    // The form is locked as soon as the send starts, before any server reply.
    QVERIFY(!field<QLineEdit>(*dlg, QStringLiteral("subject"))->isEnabled());

    QTRY_COMPARE(loggedCodes(*dlg), (QList<int>{10, 11, 0}));
    // Only the success line is bold; the progress line checked next is not.
    QVERIFY(isLoggedBold(*dlg, QStringLiteral("Wiadomość została wysłana.")));
    QVERIFY(!isLoggedBold(*dlg, QStringLiteral("Logowanie.")));
    // After a successful send only Zamknij is left.
    QCOMPARE(visibleButtons(*dlg), QStringList{QStringLiteral("Zamknij")});
    QTRY_VERIFY(clients().isEmpty());

    // The envelope lists the recipient first and then the copy.
    const QJsonObject delivery = envelope(received.path());
    QCOMPARE(delivery.value("rcpt_tos").toVariant().toStringList(),
             (QStringList{QStringLiteral("biuro@beta.pl"), QStringLiteral("ksiegowa@alfa.pl")}));
    const QJsonObject message = parsedMessage(received.filePath(QStringLiteral("1.eml")));
    QCOMPARE(message.value("subject").toString(), QStringLiteral("Faktura {NUMER}"));
    // The tail that EMAIL_PRINT_FOOTER set to "1" adds: separator, signature, separator, then a
    // footer naming the program and its version.
    const QString tail = QStringLiteral("\n\n----------\n") + kSignature
                         + QStringLiteral("\n\n----------\nE-mail został wysłany z programu morva FAKTURY ")
                         + MProgramVersion::versionText() + QStringLiteral(".");
    QCOMPARE(message.value("body").toString(),
             QStringLiteral("Dzień dobry,\nw załączeniu faktura {NUMER}.") + tail + QStringLiteral("\n"));
    const QJsonArray attachments = message.value("attachments").toArray();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments.at(0).toObject().value("name").toString(), QStringLiteral("FV_12.pdf"));
    QFile pdf(m_pdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The attachment's decoded bytes must equal the PDF file byte for byte.
    QCOMPARE(QByteArray::fromBase64(attachments.at(0).toObject().value("data").toString().toLatin1()), pdf.readAll());

    QTest::mouseClick(button(*dlg, QStringLiteral("Zamknij")), Qt::LeftButton);
    // Deletion on close happens later through the event loop, so the test waits for the pointer to
    // clear.
    QTRY_VERIFY(watched.isNull());
}

namespace {

// The form as the user left it: recipient, copy, subject and body.
QStringList typedForm(QDialog& dlg)
{
    // Password excluded: the tests compare only the fields that are kept across a failed send.
    return {field<QLineEdit>(dlg, QStringLiteral("recipient"))->text(), field<QLineEdit>(dlg, QStringLiteral("copy"))->text(),
            field<QLineEdit>(dlg, QStringLiteral("subject"))->text(),
            field<QTextEdit>(dlg, QStringLiteral("body"))->toPlainText()};
}

// Sets copy, subject and body to values that differ from every proposal, so a refill from the
// templates would show in the comparison.
void typeForm(QDialog& dlg)
{
    field<QLineEdit>(dlg, QStringLiteral("copy"))->setText(QStringLiteral("ksiegowa@alfa.pl"));
    field<QLineEdit>(dlg, QStringLiteral("subject"))->setText(QStringLiteral("Faktura FV/12 za marzec"));
    field<QTextEdit>(dlg, QStringLiteral("body"))->setPlainText(QStringLiteral("Dzień dobry,\nprzesyłam fakturę."));
}

// Sends a typed form and expects the one failure `code`, told as `reason`, and
// the form back as it was typed.
void sendAndExpectFormBack(QDialog& dlg, int code, const QString& reason)
{
    // Fills the form and keeps a snapshot for the comparison after the failure.
    typeForm(dlg);
    const QStringList typed = typedForm(dlg);
    QTest::mouseClick(button(dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    // Exactly one code: the failure is the only line with a code, nothing precedes it.
    QTRY_COMPARE(loggedCodes(dlg), QList<int>{code});
    const QString log = field<QTextEdit>(dlg, QStringLiteral("log"))->toPlainText();
    QVERIFY2(log.contains(reason), qPrintable(log));
    QCOMPARE(visibleButtons(dlg), (QStringList{QStringLiteral("Wyślij"), QStringLiteral("Anuluj")}));
    // The recipient being enabled again shows the form has been unlocked.
    QVERIFY(field<QLineEdit>(dlg, QStringLiteral("recipient"))->isEnabled());
    QCOMPARE(typedForm(dlg), typed);
    // QTest macros here return only from this helper, so callers must check
    // QTest::currentTestFailed before going on.
    QTRY_VERIFY(clients().isEmpty());
}

} // namespace

void TestMailSendDlg::noServerBringsFormBack()
{
    // A port just freed, so nothing listens on it.
    QTcpServer probe;
    // Binds any free local port and closes it at once, so a connection to it is refused.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    setMailOptions(port, kPassword);

    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(m_invoice, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    // Socket failures are logged as SocketErrorBase plus the QAbstractSocket error value.
    sendAndExpectFormBack(dlg, MMailSmtp::SocketErrorBase + QAbstractSocket::ConnectionRefusedError,
                          QStringLiteral("Serwer poczty 127.0.0.1 nie przyjął połączenia na porcie %1.").arg(port));
}

// A server whose certificate this computer does not trust: the reason in Polish,
// the form kept, and the same message goes once the certificate is trusted.
void TestMailSendDlg::untrustedCertificateIsNamedAndFormKept()
{
    QTemporaryDir received;
    QVERIFY(received.isValid());
    MAiosmtpdServer server;
    // No MTrustedTestCa exists yet, so the server's certificate is not trusted for the first send.
    QVERIFY2(server.start(received.path()), "aiosmtpd (python3-aiosmtpd) did not start");
    setMailOptions(server.port(), kPassword);

    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(m_invoice, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    sendAndExpectFormBack(dlg, MMailSmtp::SocketErrorBase + QAbstractSocket::SslHandshakeFailedError,
                          QStringLiteral("Certyfikat serwera poczty nie jest zaufany w magazynie certyfikatów tego "
                                         "komputera."));
    // A failure inside sendAndExpectFormBack returns only from the helper; this stops the test
    // there instead of sending again on a broken form.
    if (QTest::currentTestFailed())
        return;
    // The failed handshake must leave no message with the server.
    QVERIFY(!QFile::exists(received.filePath(QStringLiteral("1.eml"))));

    // The certificate is trusted only from here on, for the retry that follows.
    const MTrustedTestCa trust(QFINDTESTDATA("data/smtp-test.pem"));
    // The form is not retyped: the retry sends what was kept after the failure.
    QTest::mouseClick(button(dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    // The first code is the one left in the log by the failed attempt above.
    QTRY_COMPARE(loggedCodes(dlg), (QList<int>{113, 10, 11, 0}));
    QTRY_VERIFY(clients().isEmpty());
    const QJsonObject message = parsedMessage(received.filePath(QStringLiteral("1.eml")));
    // The subject typed before the failure reaches the server, not the template.
    QCOMPARE(message.value("subject").toString(), QStringLiteral("Faktura FV/12 za marzec"));
    QVERIFY(message.value("body").toString().startsWith(QStringLiteral("Dzień dobry,\nprzesyłam fakturę.")));
}

void TestMailSendDlg::missingPdfIsNotSent()
{
    // The path lies in the temporary directory but the file is never created.
    const QString gone = m_files.filePath(QStringLiteral("usunieta.pdf"));
    MMailSendDlg dlg(nullptr);
    // The dialog accepts the missing path here; the check only happens on sending.
    dlg.setDocumentPdf(m_invoice, gone, QStringLiteral("FV_12.pdf"));
    dlg.show();
    QTest::mouseClick(button(dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    // The message shows the path with the platform's native separators.
    QCOMPARE(shown.at(0).text, QStringLiteral("Nie ma pliku PDF do załączenia: %1. Wiadomość nie zostanie wysłana.")
                                   .arg(QDir::toNativeSeparators(gone)));
    QCOMPARE(visibleButtons(dlg), (QStringList{QStringLiteral("Wyślij"), QStringLiteral("Anuluj")}));
    // The missing file stops the send before any SMTP client is made.
    QVERIFY(clients().isEmpty());
}

void TestMailSendDlg::buyerNameIsPlainText()
{
    // A local file URL, so an image tag in the firm would point at a real file if the label
    // rendered it.
    const QString image = QUrl::fromLocalFile(m_pdf).toString();
    // A firm with markup, an image tag and a bare ampersand, which must all show as typed
    // characters.
    const QString firm = QStringLiteral("<i>Gamma</i> <img src=\"%1\"> & Syn").arg(image);
    const int id = addDocument(1, addBuyer(firm, QStringLiteral("gamma@gamma.pl")), 0);
    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(id, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    QLabel* notice = nullptr;
    // The last label containing the notice prefix is taken.
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("Wysyłanie dokumentu PDF do ")))
            notice = label;
    }
    QVERIFY(notice);
    // What the label shows, read through the same rich-text engine.
    QTextDocument shown;
    // Parsing the label's text as HTML gives back what the label shows.
    shown.setHtml(notice->text());
    // The shown text ends with the firm exactly as typed, so all markup was escaped.
    QVERIFY2(shown.toPlainText().endsWith(firm + QStringLiteral(".")), qPrintable(shown.toPlainText()));
    QVERIFY(!notice->text().contains(QStringLiteral("<img")));
    QVERIFY(!notice->text().contains(QStringLiteral("<i>")));
}

// A server that takes the connection and then stops answering at the login:
// "Przerwij" drops the connection and gives the form back as it was typed.
void TestMailSendDlg::abortOnSilentServerGivesFormBack()
{
    QTemporaryDir received;
    QVERIFY(received.isValid());
    MAiosmtpdServer server;
    // Stalled makes the server accept the connection and then stop answering during the login.
    QVERIFY2(server.start(received.path(), true, MAiosmtpdServer::Stalled),
             "aiosmtpd (python3-aiosmtpd) did not start");
    const MTrustedTestCa trust(QFINDTESTDATA("data/smtp-test.pem"));
    setMailOptions(server.port(), kPassword);

    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(m_invoice, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    // A typed form, so the check after aborting shows nothing was replaced.
    typeForm(dlg);
    const QStringList typed = typedForm(dlg);
    QTest::mouseClick(button(dlg, QStringLiteral("Wyślij")), Qt::LeftButton);
    // Waits until the log shows LoggingIn, the stage at which the server goes silent.
    QTRY_COMPARE(loggedCodes(dlg), QList<int>{MMailSmtp::LoggingIn});
    QCOMPARE(visibleButtons(dlg), (QStringList{QStringLiteral("Zamknij"), QStringLiteral("Przerwij")}));
    // One live client holds the stalled connection.
    QCOMPARE(clients().size(), 1);

    QTest::mouseClick(button(dlg, QStringLiteral("Przerwij")), Qt::LeftButton);
    // Compared without waiting: Przerwij logs Aborted before the click returns.
    QCOMPARE(loggedCodes(dlg), (QList<int>{MMailSmtp::LoggingIn, MMailSmtp::Aborted}));
    QVERIFY(field<QTextEdit>(dlg, QStringLiteral("log"))->toPlainText().contains(QStringLiteral("Wysyłanie przerwane.")));
    QCOMPARE(visibleButtons(dlg), (QStringList{QStringLiteral("Wyślij"), QStringLiteral("Anuluj")}));
    QVERIFY(field<QLineEdit>(dlg, QStringLiteral("subject"))->isEnabled());
    // The form comes back exactly as typed before sending.
    QCOMPARE(typedForm(dlg), typed);
    // The connection is gone, and the client with it.
    QTRY_VERIFY(clients().isEmpty());
    // No late error from the dropped connection is added once the client is gone.
    QCOMPARE(loggedCodes(dlg), (QList<int>{MMailSmtp::LoggingIn, MMailSmtp::Aborted}));
    // The stalled server never got a message to save.
    QVERIFY(!QFile::exists(received.filePath(QStringLiteral("1.eml"))));
}

void TestMailSendDlg::leavingAsksOnlyAfterChanges_data()
{
    // change names the field typed into; "subject undone" types a character and deletes it again.
    QTest::addColumn<QString>("change");
    // True leaves with Escape, false with the Anuluj button.
    QTest::addColumn<bool>("byEscape");
    // The answer preset for the question box; NoButton presets nothing.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    QTest::newRow("nothing typed, Esc") << "" << true << int(QMessageBox::NoButton) << false << true;
    QTest::newRow("nothing typed, Anuluj") << "" << false << int(QMessageBox::NoButton) << false << true;
    // Without a preset answer the question is asked and the dialog stays open, so an unanswered
    // question does not discard the form.
    QTest::newRow("subject typed, Esc, default No") << "subject" << true << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("body typed, Anuluj, No") << "body" << false << int(QMessageBox::No) << true << false;
    QTest::newRow("copy typed, Anuluj, Yes") << "copy" << false << int(QMessageBox::Yes) << true << true;
    QTest::newRow("password typed, Esc, Yes") << "password" << true << int(QMessageBox::Yes) << true << true;
    // Typing then deleting leaves the text as proposed and no question is asked, so changes are
    // judged by content, not by keystrokes.
    QTest::newRow("subject typed and put back, Esc") << "subject undone" << true << int(QMessageBox::NoButton) << false
                                                     << true;
}

void TestMailSendDlg::leavingAsksOnlyAfterChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, byEscape);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);

    // No stored password, so the password field is shown and the password row can be typed into.
    setMailOptions(25, QString());
    auto* dlg = new MMailSendDlg(nullptr);
    // Deleted on close, so the QPointer shows whether leaving really closed the dialog.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MMailSendDlg> watched(dlg);
    dlg->setDocumentPdf(m_invoice, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg->show();
    // Key events reach the fields only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    auto* subject = field<QLineEdit>(*dlg, QStringLiteral("subject"));
    if (change == QLatin1String("subject")) {
        QTest::keyClicks(subject, QStringLiteral(" za marzec"));
    } else if (change == QLatin1String("subject undone")) {
        QTest::keyClicks(subject, QStringLiteral("x"));
        QTest::keyClick(subject, Qt::Key_Backspace);
    } else if (change == QLatin1String("body")) {
        QTest::keyClicks(field<QTextEdit>(*dlg, QStringLiteral("body")), QStringLiteral("Pozdrawiam"));
    } else if (change == QLatin1String("copy")) {
        QTest::keyClicks(field<QLineEdit>(*dlg, QStringLiteral("copy")), QStringLiteral("ksiegowa@alfa.pl"));
    } else if (change == QLatin1String("password")) {
        QTest::keyClicks(field<QLineEdit>(*dlg, QStringLiteral("password")), QStringLiteral("tajne"));
    }
    const QStringList typed = typedForm(*dlg);

    // The answer must be set before the leave action, since the question is asked during it.
    if (answer != QMessageBox::NoButton)
        MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    if (byEscape)
        QTest::keyClick(subject, Qt::Key_Escape);
    else
        QTest::mouseClick(button(*dlg, QStringLiteral("Anuluj")), Qt::LeftButton);

    // The discard question is the only box that may appear, and only after a change.
    QCOMPARE(takeShownBoxes(), asked ? QStringList{discardQuestion()} : QStringList());
    if (closed) {
        QTRY_VERIFY(watched.isNull());
        return;
    }
    // The dialog stays open with the form as typed when the user declines to discard.
    QVERIFY(dlg->isVisible());
    QCOMPARE(typedForm(*dlg), typed);
    // Deleted by hand because it was never closed, so WA_DeleteOnClose did not run.
    delete dlg;
}

void TestMailSendDlg::firstFocusOnTheFirstEmptyNeededField_data()
{
    // Each row empties some of the proposals and names the widget that must get the focus.
    QTest::addColumn<QString>("storedPassword");
    QTest::addColumn<QString>("buyerEmail");
    QTest::addColumn<QString>("subjectTemplate");
    QTest::addColumn<QString>("bodyTemplate");
    QTest::addColumn<QString>("focused");

    const QString email = QStringLiteral("nabywca@beta.pl");
    const QString subject = QStringLiteral("Faktura");
    const QString body = QStringLiteral("Dzień dobry");
    const QString none = QStringLiteral("");
    // With no stored password the password field wins even when every other field is filled.
    QTest::newRow("no stored password") << none << email << subject << body << "password";
    // With nothing proposed at all, the password still wins over the empty recipient, subject and
    // body.
    QTest::newRow("no stored password, nothing proposed") << none << none << none << none << "password";
    // With a stored password the precedence below is recipient, then subject, then body.
    QTest::newRow("buyer without an address") << kPassword << none << subject << body << "recipient";
    QTest::newRow("no subject template") << kPassword << email << none << body << "subject";
    QTest::newRow("no body template") << kPassword << email << subject << none << "body";
    // Nothing left to fill: the send button gets the focus, named by its text.
    QTest::newRow("everything proposed") << kPassword << email << subject << body << "Wyślij";
}

// What is typed at once goes into the first field that the send still needs; with none
// left, Enter sends.
void TestMailSendDlg::firstFocusOnTheFirstEmptyNeededField()
{
    QFETCH(QString, storedPassword);
    QFETCH(QString, buyerEmail);
    QFETCH(QString, subjectTemplate);
    QFETCH(QString, bodyTemplate);
    QFETCH(QString, focused);

    setMailOptions(25, storedPassword);
    // Overrides the templates after setMailOptions so that empty templates leave empty fields.
    MOptions::setOption(QStringLiteral("EMAIL_TEMPLATE_SUBJECT__INVOICE_PDF"), subjectTemplate);
    MOptions::setOption(QStringLiteral("EMAIL_TEMPLATE_CONTENT_INVOICE_PDF"), bodyTemplate);
    // A fresh document per row, whose buyer has the row's address, possibly empty.
    const int document = addDocument(1, addBuyer(QStringLiteral("Beta"), buyerEmail), 0);
    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(document, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    // The window must be active, or QApplication reports no focus widget.
    QVERIFY(switchToWindow(&dlg));
    QCOMPARE(focusedName(), focused);
}

// The road of the user who types the password as the dialog opens: it goes into the
// password field, Tab goes through the form as it is drawn, and Enter sends the message to
// the proposed recipient with that password.
void TestMailSendDlg::passwordTypedAtOnceSendsToTheProposedRecipient()
{
    QTemporaryDir received;
    QVERIFY(received.isValid());
    MAiosmtpdServer server;
    QVERIFY2(server.start(received.path()), "aiosmtpd (python3-aiosmtpd) did not start");
    const MTrustedTestCa trust(QFINDTESTDATA("data/smtp-test.pem"));
    // No stored password, so the dialog opens with the password field focused.
    setMailOptions(server.port(), QString());

    MMailSendDlg dlg(nullptr);
    dlg.setDocumentPdf(m_invoice, m_pdf, QStringLiteral("FV_12.pdf"));
    dlg.show();
    QVERIFY(switchToWindow(&dlg));
    // Typed with no field chosen by the test; it must land in the password field.
    QVERIFY(typeText(kPassword));
    QCOMPARE(field<QLineEdit>(dlg, QStringLiteral("password"))->text(), kPassword);

    QStringList visited;
    // Eight presses cover all seven other stops and return to the password field.
    for (int i = 0; i < 8; ++i) {
        QVERIFY(pressKey(Qt::Key_Tab));
        visited << focusedName();
    }
    // The log is a stop of its own, and Tab leaves the body instead of being typed into it; after
    // Anuluj focus wraps to the password.
    QCOMPARE(visited, (QStringList{"recipient", "copy", "subject", "body", "log", "Wyślij", "Anuluj", "password"}));

    // Enter with the password field focused starts the send.
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_COMPARE(loggedCodes(dlg), (QList<int>{10, 11, 0}));
    QTRY_VERIFY(clients().isEmpty());
    // The proposed recipient was never retyped and is the address used.
    QCOMPARE(field<QLineEdit>(dlg, QStringLiteral("recipient"))->text(), QStringLiteral("biuro@beta.pl"));
    // Only the recipient is in the envelope, since the copy field stayed empty.
    QCOMPARE(envelope(received.path()).value("rcpt_tos").toVariant().toStringList(),
             QStringList{QStringLiteral("biuro@beta.pl")});
}

// The moc output included after this line is needed because the Q_OBJECT class TestMailSendDlg is
// declared in this .cpp file, not in a header.
INVOICE_TEST_MAIN(TestMailSendDlg)
#include "tst_mailsenddlg.moc"
