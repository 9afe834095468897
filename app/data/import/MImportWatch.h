#pragma once

#include "data/program/MSqlScriptRunner.h"
#include "data/import/MImportKeys.h"
#include "data/import/MImportSettings.h"
#include "data/import/MRowIdRanges.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <map>
#include <vector>

class MImportStatements;
struct sqlite3;
struct sqlite3_stmt;

// Watches the lines of an imported SQL file on the default connection,
// through SQLite's pre-update hook and progress handler: counts the rows
// each table gets, changes and loses (telling the rows that were there
// before the import from its own), refuses a line that writes a value the
// recomputation of the documents cannot take or a seller's logo larger than
// the seller dialog makes, keeps the window told of the progress so that the
// user can cancel, ends a line that runs past its time, and asks before
// committing changes to rows that were there before, rows brought over
// under new ids (MImportKeys) and settings the file adds or changes.
class MImportWatch : public MSqlScriptRunner::LineObserver
{
    Q_DECLARE_TR_FUNCTIONS(MImportWatch)

public:
    struct Changes
    {
        qint64 inserted = 0;
        qint64 updated = 0;
        qint64 deleted = 0;
        // Of `updated` and `deleted`, the rows that were in the database before the import.
        qint64 existingUpdated = 0;
        qint64 existingDeleted = 0;

        Changes& operator+=(const Changes& other);
    };

    struct Control
    {
        // Asked about every 50 ms with the part of the file done (0 to 1),
        // also while a line runs; false cancels the import.
        std::function<bool(double done)> keepGoing;
        // Asked with a text of what would change, before a commit that
        // changes or deletes rows that were there before; false keeps the
        // database as it was.
        std::function<bool(const QString& question)> confirm;
        // A line that runs longer is ended and counts as failed.
        int lineMilliseconds = 60000;
        // What the import may add to the file before it stops as too large;
        // 0: the smaller of 100 MB and a tenth of the disk's free space;
        // below 0: no bound.
        qint64 maxAddedBytes = 0;
        // Asked with the bound when the import has passed it, before the
        // next line or the commit: true lifts the bound and the import goes
        // on from there; false cancels it.
        std::function<bool(qint64 boundBytes, bool byDisk)> goPastBound;
    };

    // Watches the default connection. It reads nothing until the run's
    // transaction has begun (runBegins), and installs its hooks then, for
    // the rest of the watch's life.
    explicit MImportWatch(const Control& control);
    ~MImportWatch() override;
    MImportWatch(const MImportWatch&) = delete;
    MImportWatch& operator=(const MImportWatch&) = delete;

    void lineScanned(const MSqlInsertLine& line) override;
    // Reads what the watch compares the file's lines with, the file's write
    // lock held: the columns it checks, the rows without their records, the
    // file's size, the settings and the keys the file will find taken.
    QString runBegins() override;
    QString failure() const override;
    bool lineStarts(qint64 position, qint64 size) override;
    QString lineEnded(bool ran, const QByteArray& statement, const QString& table) override;
    void lineUndone() override;
    void batchKept() override;
    void batchUndone() override;
    QString interruption() const override;
    bool cancelled() const override;
    bool lineAgain() override;
    bool holdsTakenKeys(const QString& table, const QString& key) const override;
    QString takenTable(const MSqlInsertLine& line) const override;
    QString linesDone() override;
    bool commitWanted() override;

    // What the import left without the record it belongs to ("pozycje
    // dokumentów bez dokumentu: 3"), counted before the commit.
    QStringList orphans() const;
    // One line per changed table: "invoice: dodane 2, zmienione 0, usunięte 1".
    QStringList changeLines() const;
    // The bound on what the import adds, in bytes; 0 without one.
    qint64 boundBytes() const;
    // True when the disk's free space set the bound, below its usual size.
    bool boundByDisk() const;
    // True when the import passed the bound and the user did not let it go
    // on: it was cancelled there.
    bool pastBound() const;
    // The rows whose ids other data held: the same ones skipped, the others brought over.
    const MImportKeys& keys() const { return m_keys; }
    // The rows of `table` that the import stored, under their own ids or new ones.
    MRowIdRanges insertedRows(const QString& table) const;
    // What the import's kept lines did to the rows of `table`.
    Changes changes(const QString& table) const;
    // Takes the hooks and the bound off the connection before the watch
    // ends: what runs after the last line (the data repair) is no line of
    // the file, and the watch no longer counts it.
    void stopWatching();

private:
    struct Column
    {
        int index;
        QString name;
    };
    // What the lines do to one table: the running line, the kept lines of
    // the running batch, and the kept batches.
    struct TableWatch
    {
        QByteArray utf8Name;
        QString name;
        // The columns of amounts, prices, rates and quantities; null when the table has none.
        const QVector<Column>* numberColumns = nullptr;
        bool logo = false;
        Changes line;
        Changes batch;
        Changes kept;
        // The rows the import inserted: changing them changes nothing that was there.
        MRowIdRanges lineInserted;
        // The rows the line's failed statements inserted, which SQLite undid.
        MRowIdRanges lineUndone;
        MRowIdRanges batchInserted;
        MRowIdRanges inserted;
        bool inLine = false;
        bool inBatch = false;

        bool owns(qint64 id) const
        {
            return lineInserted.contains(id) || batchInserted.contains(id) || inserted.contains(id);
        }
    };

    static void preupdate(void* watch, sqlite3* db, int op, const char* database, const char* table,
                          qint64 oldKey, qint64 newKey);
    static int progress(void* watch);
    TableWatch& tableWatch(const char* table);
    void rowChanged(int op, TableWatch& table, qint64 oldKey, qint64 newKey);
    void dropLine();
    void keepLine();
    void dropBatch();
    // Notes what a line that failed for its own data would have stored.
    void noteFailedLine(const QByteArray& statement, const QString& table);
    bool withinBound();
    // Asks whether to go past the bound; true lifts it, false cancels the import.
    bool goPastBound();
    // The import stays within its bound, or the user lets it go past; false
    // when not, or when the file's size could not be read (m_failure).
    bool boundLetsGoOn();
    void liftBound();
    // Sets the bound through SQLite's limit of the file's pages; what failed, or empty text.
    QString setBound(MImportStatements& sql);
    void checkValues(sqlite3* db, int op, const TableWatch& table);
    void checkLogo(sqlite3* db, int op);
    bool poll();
    QVector<qint64> orphanCounts(MImportStatements& sql) const;

    Control m_control;
    sqlite3* m_db = nullptr;
    qint64 m_boundBytes = 0;
    bool m_boundByDisk = false;
    qint64 m_maxPagesBefore = 0; // 0: no bound (any more)
    qint64 m_pageSize = 0;
    qint64 m_pagesBefore = 0;
    sqlite3_stmt* m_pageCount = nullptr;
    sqlite3_stmt* m_unbound = nullptr;
    bool m_pastBound = false;
    bool m_lineAgain = false;
    // The columns of amounts, prices, rates and quantities, by table.
    QHash<QString, QVector<Column>> m_numberColumns;
    // The places of the seller_logo columns that the logo's check reads; -1 when missing.
    struct LogoColumns
    {
        int idSeller = -1;
        int zoom = -1;
        int data = -1;
    } m_logoColumns;
    // By name in UTF-8, as SQLite's hooks give it; the watches stay where they are.
    std::map<QByteArray, TableWatch> m_tables;
    TableWatch* m_lastTable = nullptr;
    std::vector<TableWatch*> m_lineTables;
    std::vector<TableWatch*> m_batchTables;
    QString m_lineRefusal;
    QString m_interruption;
    bool m_cancelled = false;
    double m_done = 0;
    QElapsedTimer m_lineClock;
    QElapsedTimer m_pollClock;
    QElapsedTimer m_boundClock;
    QVector<qint64> m_orphansBefore;
    QStringList m_orphans;
    MImportKeys m_keys;
    MImportSettings m_settings;
    QStringList m_settingLines; // MImportSettings::changedLines after the last line
    QString m_failure;          // a read of the watch's own that failed
    bool m_bringingOver = false; // the rows set aside for their taken keys are being brought over
};
