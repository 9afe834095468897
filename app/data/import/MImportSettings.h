#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>

struct sqlite3;

// The program's settings (table _options) before an import, to tell the
// user which ones the import adds or changes: settings are no data, and a
// foreign file must not slip in, say, a mail server.
class MImportSettings
{
    Q_DECLARE_TR_FUNCTIONS(MImportSettings)

public:
    // Reads the settings of `db` as they are now.
    explicit MImportSettings(sqlite3* db);

    // One line per setting that `db` holds now with another value than
    // before, or that it did not hold: "EMAIL_SMTP_SERVER = „smtp.example.com” (nowe)".
    QStringList changedLines(sqlite3* db) const;

private:
    static QHash<QString, QString> read(sqlite3* db);

    QHash<QString, QString> m_before;
};
