#pragma once

#include <QString>
#include <QStringList>

// Another account of the machine in a group that this process's account is
// also in, as colleagues share an office's folder: a folder of the group
// (2775, not sticky) lets each of them rename and replace the entries the
// other makes there. The account is made with useradd when it is missing,
// which only root may do; whyNot() then says what could not be tried.
class MTestGroupAccount
{
public:
    MTestGroupAccount();

    bool isValid() const;
    // Why there is no such account: what a test that needs it skips, and why.
    QString whyNot() const;

    // Makes `path` a folder of the group (2775, this process's account its
    // owner) and lets others pass through the folders of the test's temporary
    // home above it; false when the account cannot enter it then.
    bool shareFolder(const QString& path) const;

    // Runs `script` with sh as the account, the arguments as $1...; true when
    // it ended with 0, else false with what it wrote in `output`.
    bool run(const QString& script, const QStringList& arguments, QString* output = nullptr) const;
    // run() as the account when `asAccount`, else as this process's own.
    bool runAs(bool asAccount, const QString& script, const QStringList& arguments, QString* output = nullptr) const;

    // What another account does to a temporary file or folder: moves $1 away
    // to $2 and puts a link to $3 under its name.
    static QString moveAwayAndLink();

private:
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    QString m_whyNot;
};
