#pragma once

#include <QString>

// The last steps of a backup copy written under a temporary name beside its
// target (MStaleTemporaries): flushed to the disk and only then renamed to
// the target, so that the target is never a copy cut short.
class MBackupFile
{
public:
    // Flushes the file `path` to the disk; false when it cannot be opened or flushed.
    static bool flush(const QString& path);

    // Renames the flushed `temporary` to `target`, replacing an existing
    // target in one step, and flushes the folder so that the new name is on
    // the disk too. False when the rename fails.
    static bool replace(const QString& temporary, const QString& target);
};
