#pragma once

#include "data/db/MSqlFileEncoding.h"
#include "data/db/MSqlLineReader.h"
#include "data/program/MSqlScriptGuard.h"
#include "data/program/MSqlScriptRunner.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class MSqlInsertLine;

// One run of MSqlScriptRunner over one file: its result, the batch of lines
// kept under one savepoint, and why the run's transaction was lost when it
// was. MSqlScriptRunner's header tells what a run does.
class MSqlScriptRun
{
public:
    using Rights = MSqlScriptRunner::Rights;
    using Result = MSqlScriptRunner::Result;

    MSqlScriptRun(const QString& path, bool localEncoding, std::optional<MSqlScriptRunner::Versions> versions,
                  Rights rights, MSqlScriptRunner::LineObserver* observer);
    MSqlScriptRun(const MSqlScriptRun&) = delete;
    MSqlScriptRun& operator=(const MSqlScriptRun&) = delete;

    // Runs the file once; the result of the whole run.
    Result exec();

private:
    // A watched run keeps its lines in batches under one savepoint each. A
    // line the observer refuses after it ran takes its batch back; the
    // batch's lines then run again through the refused one, each under a
    // savepoint of its own, so that the refused line alone is undone.
    struct Batch
    {
        bool open = false;
        int lines = 0;
        MSqlLineReader::Mark start;
        Result result; // the run's result before the batch
        bool gateOpen = true;
    };

    // What one line's statement did, after any runs again.
    struct Attempt
    {
        MSqlScriptGuard::Outcome outcome;
        bool ran = false;
        bool held = false;     // its rows with taken keys were set aside
        bool undoable = false; // it ran under a savepoint of its own
        QString refusal;       // why the observer refused it
    };

    // Tells the encoding from the whole file before any line runs; false
    // when the file could not be read.
    bool readEncoding();
    // Runs the lines to the file's end, or to the line that ends the run.
    void runLines();
    // Runs one statement of line `lineNumber`, which began at `mark`; false
    // ends the run.
    bool runStatement(const QByteArray& statement, qint64 lineNumber, const MSqlLineReader::Mark& mark);
    // Runs the statement (`insert` its reading), and again as long as the
    // observer lifted what stopped it; `undoable`: a savepoint of its own is open.
    Attempt attempt(const QByteArray& statement, const MSqlInsertLine& insert, qint64 lineNumber, bool undoable);
    // The observer stopped the run at the line: the user cancelled it, or
    // one of the observer's reads failed. False, to end the run.
    bool stopped(qint64 lineNumber);
    // Counts a statement that did not run as the run's error or a repeat
    // failure (`insert` the statement's reading); an imported row on a
    // taken unique key is a repeat only when the row there holds its values.
    void countFailure(const MSqlScriptGuard::Outcome& outcome, const QByteArray& statement,
                      const MSqlInsertLine& insert, qint64 lineNumber, const QString& interruption);
    // An imported line that ran with a conflict clause that lets SQLite skip
    // rows without failing (MSqlInsertLine::skipsTakenRows; its table's rows
    // are not set aside) and stored fewer rows than it has: counts it as a
    // line failed on a taken key (countStored) and returns true. False for
    // any other line, which counts as executed.
    bool countSkipped(const MSqlScriptGuard::Outcome& outcome, const QByteArray& statement,
                      const MSqlInsertLine& insert, qint64 lineNumber);
    // Counts an imported line whose rows `table` did not take, by what holds
    // their keys there (MSqlScriptGuard::compareRows): a repeat when all of
    // them are there, a row kept when other values are, else an error for
    // `reason`.
    void countStored(const MSqlScriptGuard::Comparison& stored, const QString& table, qint64 lineNumber,
                     const QString& reason);
    // Takes the running batch back and rewinds the file to its start, so
    // that its lines run again, each undoable, through `lineNumber`.
    bool undoBatch(qint64 lineNumber);
    // Closes the batch's savepoint, its lines kept; false when that failed.
    bool keepBatch(qint64 lineNumber);
    // Commits the run or rolls it back.
    Result finish();
    // Rolls the whole run back for `error`, which the result tells first.
    Result rollBack(const QString& error, const QString& cause);

    void recordError(const QString& text, const QString& cause);
    void lineError(qint64 lineNumber, const QString& sentence, const QString& detail);
    // SQLite's transaction, or the runner's hold on it, was lost at the line.
    void loseLine(qint64 lineNumber, const QString& cause);

    const QString m_path;
    const bool m_localEncoding;
    std::optional<MSqlScriptRunner::Versions> m_versions;
    const Rights m_rights;
    MSqlScriptRunner::LineObserver* const m_observer;

    QFile m_file;
    qint64 m_size = 0;
    Result m_result;
    MSqlFileEncoding m_encoding;
    MSqlFileEncoding::Kind m_reading = MSqlFileEncoding::Kind::Utf8;
    bool m_mixedEncodings = false;

    // While the lines run.
    MSqlScriptGuard* m_guard = nullptr;
    MSqlLineReader* m_reader = nullptr;
    bool m_gateOpen = true;
    Batch m_batch;
    qint64 m_carefulThrough = 0;

    QString m_lost; // why SQLite ended the transaction
    QString m_lostCause;
};
