#pragma once

#include <QString>

class MPrivateFolder;

// The last steps of a backup copy written in a private folder beside its
// target (MPrivateFolder): flushed to the disk and only then renamed to
// the target, so that the target is never a copy cut short.
class MBackupFile
{
public:
    // Flushes the file `path` to the disk; false when it cannot be opened or flushed.
    static bool flush(const QString& path);

    // Moves the flushed file `name` out of `folder` to `target`, replacing an
    // existing target in one step, and flushes the target's folder so that the
    // new name is on the disk too. False when the move fails.
    static bool replace(const MPrivateFolder& folder, const QString& name, const QString& target);
};
