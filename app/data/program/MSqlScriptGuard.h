#pragma once

#include "data/program/MSqlScriptRunner.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <string>

class MSqlInsertLine;
struct sqlite3;
struct sqlite3_stmt;

// The authorizer for the lines of one script run, for the guard's life, and
// the statements that run the lines and the runner's own work between them.
//
// No line of a script may end, open or nest the run's transaction, nor
// attach another file. An imported file may besides only read and change
// rows, and not those of the version row, of SQLite's own tables or of the
// program's temporary tables (the temp schema, whose rows tell the lists
// what changed); the program's own temporary triggers on the tables an
// imported line writes still write there. The runner's own statements (its
// savepoints, the observer's reads) run with all rights.
class MSqlScriptGuard
{
public:
    // What became of a line's statement.
    struct Outcome
    {
        bool ran = false;
        int code = 0;  // SQLite's extended result code of a failure
        QString text;  // and its text
        QString own;   // why the line was not given to SQLite; empty when it was
        // Not run: the line inserts into this table, whose rows with taken
        // keys are set aside (setAsideTables), with a conflict clause that
        // may keep a row from being stored without a failure
        // (MSqlInsertLine::skipsTakenRows). It goes through holdRows, which
        // stores each row or sets it aside.
        QString setAside;
        // The table of main SQLite reads the line to insert into itself;
        // empty for none, and for a row of plain values, whose table the
        // line's reading gives.
        QString table;
        // Of a line that ran with a conflict clause that may skip rows without
        // failing (MSqlInsertLine::skipsTakenRows): the rows its statement
        // stored itself, as SQLite counts them (sqlite3_changes); -1 for any other line.
        int stored = -1;

        QString reason() const;
        // The table and key column of a failure on a taken primary key
        // ("UNIQUE constraint failed: buyer.id"); false for any other failure.
        bool takenKey(QString* table, QString* key) const;
        // The failure lies in the file, its disk or another program's lock
        // (busy, locked, read-only, full, I/O error, damaged), not in the
        // line's data: every next line would meet it too.
        bool isFileFailure() const;
    };

    MSqlScriptGuard(sqlite3* db, MSqlScriptRunner::Rights rights);
    ~MSqlScriptGuard();
    MSqlScriptGuard(const MSqlScriptGuard&) = delete;
    MSqlScriptGuard& operator=(const MSqlScriptGuard&) = delete;

    // The tables whose rows with a taken key the run sets aside: a line that
    // inserts into one of them and may skip a row without failing does not
    // run as it is (Outcome::setAside).
    void setAsideTables(std::function<bool(const QString& table)> holds) { m_holds = std::move(holds); }

    // False once SQLite has ended the transaction: a failing statement with
    // ON CONFLICT ROLLBACK, or an error that rolls back by itself (disk full).
    bool transactionOpen() const;

    // Runs a line of the file, in UTF-8, with the line's rights. A line of
    // more than one statement runs none: SQLite would take the first alone.
    Outcome runLine(const QByteArray& sql);
    // The same, `insert` the line's reading: a row of plain values runs
    // through the statement prepared once for the lines of its table and
    // columns, its values bound, as SQLite would have read them.
    Outcome runLine(const QByteArray& sql, const MSqlInsertLine& insert);

    // Runs one of the runner's own statements between the lines; false when
    // it failed. Each is prepared once for the run: they run around every line.
    bool runOwn(const char* sql);
    bool runOwn(const QByteArray& sql) { return runOwn(sql.constData()); }

    // Calls the observer with the rights of the runner's own statements:
    // between the lines it reads the file's size and lifts its bound.
    template <typename Call>
    auto own(Call call)
    {
        m_gate.own = true;
        const auto result = call();
        m_gate.own = false;
        return result;
    }

    // Runs a line (`insert` its reading) that failed on the taken key `key`
    // of `table`, or was set aside before it ran, again, into
    // MSqlScriptRunner::shadowTable, a temporary table of the same columns
    // and keys, its conflict clause kept: the rows whose keys are free go on
    // to the table, the others to MSqlScriptRunner::heldTable. Only a line
    // that inserts into `table` as SQLite reads it, and whose table's name
    // the reading finds, runs again. False when it does not or any step
    // failed; the caller undoes the line's changes then.
    bool holdRows(const QByteArray& line, const MSqlInsertLine& insert, const QString& table, const QString& key);

    // What a line that failed on a taken unique key of a table whose rows
    // are not set aside would have stored, or a line that skipped some of
    // its rows, against the rows already there.
    struct Comparison
    {
        enum class Stored
        {
            Same,    // each of its rows stands in the table with every value equal
            Differs, // a row holds each of its rows' keys, but some value of one differs
            Missing, // no row holds the keys of one of its rows
            Unknown, // the line could not be run again or read
        };
        Stored stored = Stored::Unknown;
        QString columns; // Differs: the columns that differ in the first row that does
        // The rows of the line that the shadow table took, its conflict
        // clause kept: a row it skips there breaks none of the table's keys.
        int rows = 0;
    };

    // Runs the line (`insert` its reading) again into `table`'s
    // MSqlScriptRunner::shadowTable and finds, for each of its rows, the row
    // of `table` that holds one of its unique keys (its primary key or a
    // unique index, as SQLite lists them), comparing all columns with IS.
    // Nothing of the line stays.
    Comparison compareRows(const QByteArray& line, const MSqlInsertLine& insert, const QString& table);

    // Runs a plain "INSERT INTO table" line (`insert` its reading), whose
    // rows' keys other rows hold, straight into MSqlScriptRunner::heldTable.
    Outcome holdTakenRows(const QByteArray& line, const MSqlInsertLine& insert, const QString& table);

private:
    // What the authorizer lets through: the lines of a run with their rights,
    // the runner's own statements between them with all rights.
    struct Gate
    {
        MSqlScriptRunner::Rights rights;
        bool own = false;
        // The temporary table a line that met a taken key may insert into when it runs again.
        QByteArray shadow;
        // The table of main that the statement being prepared inserts into
        // itself (not through a trigger), as SQLite names it; empty for none.
        QByteArray inserts;
    };

    static int authorize(void* gate, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    // Drops the temporary tables of the lines run again.
    void dropShadows();
    // Makes MSqlScriptRunner::heldTable(table), of the table's columns with
    // their types and defaults and without its key, so that a key may stand
    // there twice; false when that failed.
    bool makeHeld(const QString& table);
    // Prepares and runs a line; `insert`, its reading, when the line may be set aside.
    Outcome run(const QByteArray& sql, const MSqlInsertLine* insert);
    // Runs the line (`insert` its reading) again into the shadow table of
    // `table`, made when missing, its conflict clause kept; false when SQLite
    // does not read it to insert into `table` or it failed.
    bool runIntoShadow(const QByteArray& line, const MSqlInsertLine& insert, const QString& table);
    // The columns of `table`, and the columns of each of its unique keys, by their names.
    bool readKeys(const QString& table, QList<QByteArray>* columns, QList<QList<QByteArray>>* keys);
    // Runs one of the runner's own reads; the text of its first row's first column.
    bool ownValue(const QByteArray& sql, QByteArray* value);
    // Whether SQLite reads the line's table as the reading does and as
    // `table`: what is cut at the reading's end of the name inserts into it.
    bool readsTable(const QByteArray& line, const MSqlInsertLine& insert, const QString& table);
    // Runs the row of `insert` in a statement that `head` (the line's text up
    // to its row, or another table's) begins; false when that statement
    // cannot be prepared, and nothing ran.
    bool runRow(const QByteArray& head, const MSqlInsertLine& insert, Outcome* outcome);
    // Whether what follows a line's first statement is more than blanks,
    // comments and semicolons; what SQLite cannot read counts as more.
    bool followedByStatement(const char* tail, int size) const;
    void failed(Outcome* outcome) const;
    QByteArray tableSql(const QString& table);

    sqlite3* m_db;
    Gate m_gate;
    std::map<std::string, sqlite3_stmt*> m_own;
    // The statements of rows of plain values, by their text before the row and the kinds of the values.
    QHash<QByteArray, sqlite3_stmt*> m_rows;
    QHash<QString, sqlite3_stmt*> m_heldMakers; // the statement that makes each held table
    QSet<QString> m_shadows;
    std::function<bool(const QString&)> m_holds;
    // SQLite's table of each line's text up to its table's name; empty when it inserts into none of main.
    QHash<QByteArray, QByteArray> m_insertTables;
};
