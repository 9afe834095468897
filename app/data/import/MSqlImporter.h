#pragma once

#include "data/db/MDataMessage.h"
#include "data/documents/MDataRepair.h"
#include "data/import/MImportWatch.h"
#include "data/program/MSqlScriptRunner.h"

#include <QString>
#include <QStringList>
#include <QVector>

// "Importuj do bazy": runs an SQL file of one statement per line (the
// converter's output or any file in the same format) in one transaction,
// decoded as UTF-8 or, when it is not valid UTF-8, as Windows-1250, and
// repairs the data with the database's own version in the same transaction,
// before its one commit: the file and its repair are stored together or not
// at all. The repair recomputes the documents the file bears on and those
// they link to (MImportedDocuments), or every document when the file changed
// rows their amounts come from. A line that fails for its own data is skipped; one that fails for
// the file's sake (another program's lock, a full disk) ends the import and
// nothing stays. Rows already in the database under their ids are not imported
// twice, rows whose ids other data hold are brought over under new ids
// (MImportKeys); a line that writes a value the recomputation cannot take
// is refused (MImportWatch). Changes to rows that were there before the
// import, rows brought over under new ids and settings the import adds or
// changes are committed only when the user agrees. The report tells the user what
// ran, what it changed in each table, what it left without its document and
// what failed.
class MSqlImporter
{
public:
    struct Report
    {
        QString path;
        MSqlScriptRunner::Result run;
        // The repair runs before the commit, and its failure rolls the run back:
        // a committed run was repaired, or stored nothing to repair.
        MDataRepair::Result repair;
        // Documents that were in the database before the import and whose
        // totals the repair changed; the file's own documents are left out.
        QVector<MDataRepair::ChangedDocument> changedDocuments;
        QStringList changes; // MImportWatch::changeLines() of the committed run
        QStringList orphans; // MImportWatch::orphans() of the committed run
        // Rows whose ids other data held: the same ones already there,
        // skipped; the others brought over, with their ids (MImportKeys).
        qint64 sameRows = 0;
        qint64 movedRows = 0;
        QStringList moved;
        // The bound a line would have passed when the user did not let the
        // import go on past it (nothing stays then); 0 otherwise.
        qint64 pastBound = 0;
        bool pastBoundByDisk = false; // the disk's free space set that bound

        // Lines of the file are in the database: the run was committed and
        // some of its lines ran.
        bool stored() const { return run.committed && run.executed + movedRows > 0; }
        // The whole file ran, every line succeeded or found its rows already
        // there, nothing was left without its document, and the repair succeeded.
        bool ok() const { return run.ok() && run.committed && repair.ok() && orphans.isEmpty(); }
        // The text shown to the user (rich text).
        QString message() const;
        // The report as the message titled "Importuj do bazy": information
        // when everything was imported, a warning when lines failed, critical
        // when nothing was imported.
        MDataMessage box() const;
    };

    // tempPath: the folder of temporary and template files, for the repair.
    // An import that would add more than the watch's bound stops at the
    // line that passes it, and control.confirm is asked whether to go on
    // from there without one.
    static Report importFile(const QString& path, const QString& tempPath,
                             const MImportWatch::Control& control = MImportWatch::Control());
};
