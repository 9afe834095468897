#pragma once

#include "data/db/MSqlCommit.h"

#include <QString>
#include <QVector>

// Brings the content of the database in line with the current program, in
// one transaction on the default connection (within the caller's, when one
// is open): the values older releases left
// empty (numbering pattern texts, document numbers, VAT names, one-sided
// prices, units, default bank rows), the document amounts recomputed, and the
// one-time migrations of databases older than a given version (seller logos
// and bank accounts moved into their tables, stored column layouts shifted,
// the document font size scale). It reloads the options cache.
//
// A statement that fails on a row's content is skipped and the repair goes
// on; everything that succeeded is committed. A failure that the work cannot
// go past (SQLite ended the transaction under it, or the file, the disk or
// another program's lock refused a statement even after the busy wait) ends
// the repair there, and nothing of it is kept: it is all or nothing.
class MDataRepair
{
public:
    // A saved document whose totals the recomputation changed.
    struct ChangedDocument
    {
        qint64 id = 0;
        QString kind;   // the kind's name
        QString number; // invoice_index_string
        QString date;   // the issue date, "yyyy-MM-dd"
        double oldGross = 0.0;
        double newGross = 0.0;
    };

    struct Result
    {
        int failed = 0;     // statements (or "commit") that failed
        QString firstError; // the database's message of the first failure
        // Documents whose net, VAT or gross total, or a part total, changed,
        // by issue date and number; empty when the repair was undone.
        QVector<ChangedDocument> changed;
        // The repair was ended by a failure or its final commit failed: nothing
        // of it is known to stay (commit tells whether that is known).
        bool undone = false;
        // What the repair's commit left: stored, perhaps with the disk's error
        // after it, or not; a repair that stopped before its commit was not stored.
        MSqlCommit commit = MSqlCommit::notStored(QString());
        bool ok() const { return failed == 0; }
    };

    // lastVersion: the database version before the caller's upgrade, as
    // major * 1000 + minor; 0 runs no version-bound step. tempPath: the
    // folder of temporary and template files, ending in "/", where the
    // logos of databases up to 2.07 are found.
    static Result run(int lastVersion, const QString& tempPath);

    // The same repair with the amounts recomputed only for `documents` (ids)
    // and the documents they link to: their originals and duplicates, and
    // the documents joined with them either way (corrections, advances);
    // every other document keeps its stored amounts. `changed` tells of
    // those recomputed alone. For the documents an import added or touched.
    static Result runForDocuments(int lastVersion, const QString& tempPath, const QVector<qint64>& documents);
};
