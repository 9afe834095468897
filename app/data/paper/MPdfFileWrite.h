#pragma once

#include "data/db/MChosenFileWrite.h"

#include <QCoreApplication>
#include <QString>

class QIODevice;

// A PDF file written in full or not at all, as every file the user saves
// (MChosenFileWrite), and checked before it takes the target's place: Qt's
// PDF writer says nothing of a write that failed, so the file must end in a
// complete cross-reference table, or a file cut short by a full disk would
// pass for the document. The printer writes into the temporary file as it
// was opened, not through its name.
class MPdfFileWrite
{
    Q_DECLARE_TR_FUNCTIONS(MPdfFileWrite)

public:
    explicit MPdfFileWrite(const QString& target);

    // Removes the folder's stale temporary PDF files of earlier runs, then
    // creates the temporary file; false, with errorText(), when the target's
    // folder takes none or the target may not be replaced.
    bool open();
    // The temporary file's name in the target's folder, once open.
    QString temporaryName() const;
    // The name the printer is to open to write the pages (MChosenFileWrite::writeName).
    QString writeName() const;
    // Puts the written file in the target's place (MChosenFileWrite::commit);
    // false, with errorText() and nothing left behind, when it is not a
    // complete PDF either.
    bool commit();
    // Drops the temporary file, the pages having failed for `reason`.
    void abandon(const QString& reason);
    // "Nie można zapisać pliku <target>: <reason>." after a failure.
    QString errorText() const;

    // True when fileName holds a whole PDF: a header, and a trailer whose
    // cross-reference offset points at the cross-reference table.
    static bool isComplete(const QString& fileName);

private:
    static bool isComplete(QIODevice& file);
    QString incompleteReason() const;

    MChosenFileWrite m_file;
};
