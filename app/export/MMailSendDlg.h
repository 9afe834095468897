#pragma once

#include "views/MFormState.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class MMailSmtp;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// Sends one document's PDF by e-mail: proposes the recipient, subject and
// body, checks the form and hands the message to a new SMTP client per send,
// logging every status the client reports.
class MMailSendDlg : public QDialog
{
    Q_OBJECT

public:
    explicit MMailSendDlg(QWidget* parent, Qt::WindowFlags f = Qt::WindowFlags());

    // Attaches the PDF and proposes recipient (the buyer of the document, for a
    // duplicate of the copied one, for RR the party on the seller side),
    // subject and body. Called once, before exec().
    void setDocumentPdf(int idInvoice, QString filePath, QString fileName);

    // Esc, "Anuluj" and the window's close button: while the form is open for
    // editing, asks before throwing away what the user typed.
    void reject() override;

private slots:
    void clickSend(bool b);
    void clickCancel(bool b);
    void clickClose(bool b);
    // Stops the send under way at whatever step it is and gives the form back.
    void clickAbort(bool b);
    void statusMailSmtp(const int& code, const QString& str);

private:
    bool hasRequiredOptions() const;
    QString inputError() const;
    void showSending(bool sending);
    // Puts the focus in the first field, in the order shown, that the send needs and that
    // is empty, so that what is typed at once goes there; on "Wyślij" when none is.
    void focusFirstEmptyField();

    QPushButton* m_cancelButton;
    QPushButton* m_closeButton;
    QPushButton* m_sendButton;
    QPushButton* m_abortButton;
    QStringList m_attachmentPaths;
    QStringList m_attachmentNames;
    int m_printFooter;
    int m_smtpPort;
    QLineEdit* m_copyEdit;
    QTextEdit* m_bodyEdit;
    QLineEdit* m_passwordEdit;
    QLineEdit* m_subjectEdit;
    QLineEdit* m_recipientEdit;
    QTextEdit* m_statusLog;
    QLabel* m_noticeLabel;
    QString m_copyAddress;
    QString m_bodyTail;
    QString m_login;
    QString m_password;
    QString m_subjectTemplate;
    QString m_bodyTemplate;
    QString m_senderAddress;
    QString m_senderName;
    QString m_signature;
    QString m_smtpServer;
    QString m_subject;
    QString m_recipient;
    QWidget* m_form;
    // The form as proposed, before the user typed anything.
    MFormState::Values m_proposedForm;
    QPointer<MMailSmtp> m_client;
};
