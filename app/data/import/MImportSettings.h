#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

class MImportStatements;

// The program's settings (table _options) before an import, to tell the
// user which ones the import adds or changes: settings are no data, and a
// foreign file must not slip in, say, a mail server.
class MImportSettings
{
    Q_DECLARE_TR_FUNCTIONS(MImportSettings)

public:
    // Reads the settings as they are before the import's lines run.
    void read(MImportStatements& sql);

    // One line per setting that the database holds now with another value
    // than before, or that it did not hold: "EMAIL_SMTP_SERVER = „smtp.example.com” (nowe)".
    QStringList changedLines(MImportStatements& sql) const;

private:
    static QHash<QString, QString> options(MImportStatements& sql);

    QHash<QString, QString> m_before;
};
