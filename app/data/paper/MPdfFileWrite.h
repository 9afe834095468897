#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTemporaryFile>

// A PDF file written in full or not at all. The pages go to a temporary file in
// the target's folder, which takes the target's place only once it ends in a
// complete cross-reference table: Qt's PDF writer says nothing of a write that
// failed, so a file cut short by a full disk is caught here. On any failure the
// temporary file is removed and an older file of the target's name is kept.
// The folder may be one that other accounts change (an office's shared folder):
// the printer writes into the temporary file as this object opened it, not
// through its name, and the file takes the target's place only while its name
// is still its own.
// A temporary file that an earlier run left behind (the program killed while it
// wrote) is removed by the next write into its folder.
class MPdfFileWrite
{
    Q_DECLARE_TR_FUNCTIONS(MPdfFileWrite)

public:
    explicit MPdfFileWrite(const QString& target);

    // Removes the folder's stale temporary files of earlier runs, then creates
    // the temporary file; false, with errorText(), when the target's folder
    // takes none or the target may not be replaced.
    bool open();
    // The temporary file's name in the target's folder, once open.
    QString temporaryName() const;
    // The name the printer is to open to write the pages: the temporary file as
    // open here, which no renaming in the folder turns elsewhere, where the
    // system gives such a name; else temporaryName().
    QString writeName() const;
    // Puts the written file in the target's place, with the mode of the file
    // it replaces, or for a new one 0666 less the umask the program started
    // with. False, with errorText() and nothing left behind, when it is not a
    // complete PDF or cannot be moved; false too, touching no name in the
    // folder, when the temporary file's name no longer names the file written.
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
    // Removes from `folder` the temporary files that earlier runs of the
    // program left: "<name>.pdf.XXXXXX.tmp", empty or begun as a PDF, and
    // older than this run's first write. Other files stay.
    static void removeStale(const QString& folder);
    void fail(const QString& reason);
    // Removes the temporary file; when its name no longer names it, empties
    // the file instead and leaves the name to whoever took it.
    void discard();
    void setFinalMode();
    QString incompleteReason() const;

    QString m_target;
    QTemporaryFile m_temporary;
    QString m_errorText;
};
