#pragma once

#include "data/db/MDataMessage.h"

#include <QString>
#include <QStringList>

#include <functional>

// Opens the database at start-up: refuses a database written by a newer
// program, upgrades an older one by the schema script, and then empties the
// working tables and temporary folders, writes the seller logo files and
// refreshes the fingerprints of the document copies. What the user must be
// told comes back as a message, for the caller to show.
class MDbOpening
{
public:
    enum class Outcome
    {
        Opened,        // ready for the main window
        NoConnection,  // the connection is not open; nothing was done
        Newer,         // written by a newer program; reported, left untouched
        UpgradeFailed, // the schema script or the version row failed, of a new file too; reported
        Unusable,      // damaged, locked, read-only or of an unreadable version; reported, left untouched
        Busy,          // another program holds the file past the wait; asked again or closed, left untouched
    };

    // What the opening asks of the main window.
    struct Steps
    {
        // suffix "" makes the day's copy, another the copy before an upgrade.
        std::function<void(const QString& suffix)> backupDb;
        // The file of the copy before an upgrade: a failed upgrade names it when it exists.
        std::function<QString(const QString& suffix)> backupFile;
        // True when the day's copy is still to be made; then the file's pages are checked first.
        std::function<bool()> dailyBackupDue;
        // Empty text when the repair's work is kept in the upgrade's
        // transaction, else why nothing of it is.
        std::function<QString(int numLastDb)> repairDb;
        std::function<void()> cleanDisk;
        // When it returns true, the caller runs the day's check and copy once
        // the opening is done (MDbDailyCheck); an upgrade still checks and
        // copies before anything else.
        std::function<bool()> checkLater;
    };

    // How long a statement waits for another connection's lock.
    static constexpr int busyMilliseconds = 5000;

    // Opens the default QSQLITE connection on `path`, installs the Polish
    // collation and text functions and applies the connection settings.
    // A failure returns false with its message in `failure`; a connection on
    // a file that is locked by another program or no database, or on which
    // the Polish layer cannot be installed, is closed again.
    // `busy` (when given) tells a file that another program holds.
    static bool createConnection(const QString& path, MDataMessage* failure, bool* busy = nullptr);

    // What the start tells when another program holds the file: it names the
    // file and asks to try again or to close.
    static MDataMessage busyFile(const QString& path);

    // The numbers of the version row; 0 when the table, the row or the value is
    // missing, and all four 0 when a value is no version number (MDbVersion).
    static int dbNumMajor();
    static int dbNumMinor();
    static int dbCheckNumMajor();
    static int dbCheckNumMinor();

    // Empties the working and scratch tables in one transaction; the reason in
    // Polish when it was undone, else empty text.
    static QString cleanDb();

    // Writes every stored seller logo into pathTemp + "template/logo/" as
    // "seller_<id>.png" and a preview reduced by its zoom, "seller_preview_<id>.png",
    // at the size the image itself declares (MSellerLogoSize). A logo beyond what the
    // seller dialog makes is skipped: one line (rich text) each, naming the seller and why.
    static QStringList writeSellerLogos(const QString& pathTemp);

    MDbOpening(const QString& pathTemp, const Steps& steps);

    Outcome open();
    // What open() has to tell the user: why it did not open the database, or
    // that a seller's logo will not be printed; empty when all went well.
    MDataMessage message() const;

private:
    // Whether the file can be used at all: not cut short, not read-only.
    bool checkFile(const QString& path);
    // SQLite's quick check of every page.
    bool checkPages(const QString& path);
    // `finding` is what the program found, in Polish; `sqliteText` what SQLite said.
    void reportDamaged(const QString& path, const QString& finding, const QString& sqliteText = QString());
    static bool accessible(const QString& path, MDataMessage* failure, bool* busy);
    // Takes the file for this connection alone before the start writes: the
    // copy and the writes of the start then cannot meet another program's lock.
    bool holdFile(const QString& path);
    // After each step of the start: no transaction may be left open.
    bool settled(const QString& path);
    static MDataMessage damaged(const QString& path, const QString& finding, const QString& sqliteText);
    bool upgrade(int dbMajor, int dbMinor);
    // `cause` is `error` without the line of the script it met, where it has one.
    void reportUpgradeFailure(int dbMajor, int dbMinor, const QString& error, const QString& cause = QString());

    QString m_pathTemp;
    MDataMessage m_message;
    Steps m_steps;
    // The file holds no table yet: its upgrade creates the database.
    bool m_creating = false;
};
