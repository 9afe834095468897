#pragma once

#include "data/db/MSqlCommit.h"

#include <QByteArray>
#include <QString>

class MSqlInsertLine;

// Runs an SQL script on the default connection: the schema script of the
// application (":/sql/invoice.sql") and the SQL files the user imports.
//
// Format: one statement per line; blank lines are skipped; a line that
// begins with "--" is a comment and never runs. A comment "-- VERSION M.m"
// starts a block of version M * 1000 + m; lines before the first header
// always run. A block runs when its version is not above the program's
// version, nor above the database's or the check version where those are
// not 0 (0 sets no limit).
//
// The whole run is one transaction, committed at the end; an imported file's
// takes the file's write lock at its start. A line that fails for its own
// data is skipped and the next one follows, because every upgrade runs the whole
// schema script again: its ADD COLUMN and fixed-id INSERT statements fail by
// design on the second run. Those repeat failures (a column, row, table or
// index that already exists) are counted apart from real errors, which the
// caller gets in the result: an upgrade with errors must not be recorded as
// done. An imported row that meets a unique key another row holds is a
// repeat only when that row holds every value of it; with other values the
// row there stays and the line is counted apart (keptStored). A line with a
// row whose keys no row holds is an error. A line whose conflict clause lets
// SQLite skip such rows without failing (OR IGNORE, ON CONFLICT DO NOTHING)
// and that stored fewer rows than it has is counted the same way; a row it
// skipped for a rule of its table (NOT NULL, CHECK) makes it an error.
//
// The file is read line by line (CR, LF and CR LF end a line), never whole;
// a line holds one statement, and a line of more runs none of them.
// SQLite's authorizer refuses every line that would begin, end or nest the
// run's transaction or attach a file; an imported file may besides only
// read, insert, update and delete rows, not change the schema, set pragmas
// or touch the version row or the program's temporary tables. A refused line
// counts as an error. An import's line whose row has a key another row
// holds may be set aside for its observer instead (LineObserver::holdsTakenKeys).
// A line that fails for the file's sake (another program's lock, a full
// disk, an I/O error, a read-only or damaged file) ends the run there, and
// so does SQLite ending the transaction (a statement's ON CONFLICT
// ROLLBACK): nothing of the run stays.
//
// Each run is an MSqlScriptRun; its lines run under MSqlScriptGuard's authorizer.
class MSqlScriptRunner
{
public:
    // What the lines of a run may do: the schema script changes the schema,
    // an imported file only rows.
    enum class Rights
    {
        Schema,
        Import,
    };

    // Each version is major * 1000 + minor.
    struct Versions
    {
        int program = 0;
        int database = 0; // 0: no limit
        int check = 0;    // 0: no limit
    };

    // What an import adds to its run: it watches each line, may refuse one
    // (the line's changes are undone and it counts as an error), may cancel
    // the run, and decides whether the run is committed.
    class LineObserver
    {
    public:
        virtual ~LineObserver() = default;
        // Each statement line of the file, in the file's own bytes, read
        // once before the run's transaction begins: what the lines will need.
        virtual void lineScanned(const MSqlInsertLine& line) { Q_UNUSED(line); }
        // After the run's transaction began, the file's write lock taken,
        // before the first line: the observer reads the database as the file
        // finds it. A text says what could not be read and rolls the run back.
        virtual QString runBegins() { return QString(); }
        // A read of the observer's own that failed while the lines ran (the
        // observer then stops the run: lineStarts false, commitWanted false):
        // the run is rolled back and this text names it. Empty when none did.
        virtual QString failure() const { return QString(); }
        // Before a line runs, `position` bytes of `size` read; false cancels the run.
        virtual bool lineStarts(qint64 position, qint64 size) = 0;
        // After a line (`statement`, in UTF-8) ran (`ran`) or failed; `table`
        // the table of main SQLite read it to insert into, when it did. A
        // reason refuses the line's changes. Both run with the rights of the
        // runner's own statements.
        virtual QString lineEnded(bool ran, const QByteArray& statement, const QString& table) = 0;
        // The running line's statement failed, or what it ran again into the
        // held rows did, and SQLite undid what it stored: the rows it
        // inserted are not in the database, whatever the observer saw of them.
        virtual void lineUndone() {}
        // The lines kept since the batch began stay, or are taken back: the
        // lines of a watched run are kept in batches under one savepoint, and
        // the batch of a refused line runs again, each line under a savepoint
        // of its own through the refused one.
        virtual void batchKept() = 0;
        virtual void batchUndone() = 0;
        // Why the last line was interrupted (cancelled or past its time); empty when it was not.
        virtual QString interruption() const = 0;
        virtual bool cancelled() const = 0;
        // After lineEnded: true when the line is to run again, its changes
        // undone first (the observer lifted what stopped it).
        virtual bool lineAgain() { return false; }
        // Whether rows of `table` whose key column `key` holds a value
        // another row has are set aside in heldTable(table) instead of
        // failing their line.
        virtual bool holdsTakenKeys(const QString& table, const QString& key) const
        {
            Q_UNUSED(table);
            Q_UNUSED(key);
            return false;
        }
        // The table whose held rows (heldTable) a plain INSERT line goes to
        // straight away, every key it gives being one another row holds;
        // empty for a line that runs as it is.
        virtual QString takenTable(const MSqlInsertLine& line) const
        {
            Q_UNUSED(line);
            return QString();
        }
        // After the last line, before commitWanted; a text says what failed
        // and rolls the whole run back.
        virtual QString linesDone() { return QString(); }
        // Asked before the commit; false rolls the whole run back.
        virtual bool commitWanted() = 0;
        // After commitWanted agreed: the run's last work inside its
        // transaction, with all rights (the import's data repair). A text
        // says what failed and rolls the whole run back.
        virtual QString beforeCommit() { return QString(); }
    };

    struct Result
    {
        bool opened = false;      // false: empty path or unreadable file, nothing ran
        QString notRegular;       // not opened: what the name was instead of a file (MChosenFile)
        int executed = 0;         // statements that succeeded
        int repeatFailures = 0;   // statements that found their work already done
        int keptStored = 0;       // imported lines whose keys rows of other values hold, which stay
        QString firstKept;        // "wiersz N, tabela T: inne wartości w kolumnach: C", of the first
        int errors = 0;           // lines, begin or commit that failed for any other reason
        QString firstError;       // "wiersz N: " + what failed + SQLite's text, of the first
        QString firstCause;       // the cause of that failure alone, without its line
        bool committed = false;   // false: nothing of the run is known to be in the database
        MSqlCommit commit = MSqlCommit::notStored(QString()); // what the run's commit left, when it was asked for
        bool readFailed = false;  // the file could not be read to its end; nothing of it stays
        QString reading;          // the encoding a file in the local encoding was read in
        bool readingGuessed = false; // no line told the encoding for sure
        bool cancelled = false;   // the user cancelled the run; nothing of it stays
        bool declined = false;    // the observer did not want it committed; nothing of it stays
        bool ok() const { return opened && errors == 0; }
    };

    // The program's version, major * 1000 + minor.
    static const int programVersion;

    // Reads the version row (id 1 of table _version) of the default
    // connection; a missing table, row or value counts as 0.
    static Versions databaseVersions(int program = programVersion);

    // Runs the file with the versions of the database, read after "begin".
    // localEncoding false decodes UTF-8; true tells UTF-8 from the legacy
    // 8-bit encoding by the file's lines (MSqlFileEncoding).
    static Result run(const QString& path, bool localEncoding);

    // Runs the file with the given versions instead of the database's.
    static Result run(const QString& path, bool localEncoding, const Versions& versions);

    // Runs a file the user imports: in the local encoding, with import
    // rights, each line watched by `observer` when one is given.
    static Result runImport(const QString& path, LineObserver* observer = nullptr);

    // The temporary table of the same columns as `table` that a line whose
    // row has a taken key runs again into.
    static QString shadowTable(const QString& table);

    // The temporary table that holds the rows of `table` whose keys other
    // rows held, for the observer to bring over after the last line.
    static QString heldTable(const QString& table);

    // The block version of a comment line's text "-- VERSION M.m", or -1
    // when the line is not a block header. A part that is not a number
    // counts as 0.
    static int headerVersion(const QString& trimmedLine);
};
