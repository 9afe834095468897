#pragma once

#include "MTestOtherAccount.h"

#include <QString>
#include <QStringList>

// Another account of the machine in a group that this process's account
// shares with it, as colleagues share an office's folder: a folder of the
// group (2775, not sticky) lets each of them rename and replace the entries
// the other makes there. The account and its group are made with useradd for
// the object's life (MTestOtherAccount), which only root may do; whyNot()
// then says what could not be tried.
class MTestGroupAccount
{
public:
    MTestGroupAccount();

    bool isValid() const;
    // Why there is no such account: what a test that needs it skips, and why.
    QString whyNot() const;
    // Why `path` cannot be made a folder the account reaches: whyNot(), or a
    // folder above the test's temporary home (the machine's, left as it is)
    // that lets no other account pass. Empty when shareFolder() can work.
    QString whyNotShared(const QString& path) const;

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

    // The account's name, its number and its group's number.
    QString name() const;
    unsigned uid() const;
    unsigned gid() const;

private:
    MTestOtherAccount m_account;
    QString m_whyNot;
};

// In a test function: makes `folder` a folder of `account`'s group, or skips the row
// with why it cannot be (whyNotShared()) and `alsoTested`, what the other rows cover.
#define MTEST_SHARE_FOLDER_OR_SKIP(account, folder, alsoTested)                                                     \
    do {                                                                                                           \
        const QString whyNotShared = (account).whyNotShared(folder);                                               \
        if (!whyNotShared.isEmpty())                                                                               \
            QSKIP(qPrintable(whyNotShared + QStringLiteral(alsoTested)));                                          \
        QVERIFY((account).shareFolder(folder));                                                                    \
    } while (false)
