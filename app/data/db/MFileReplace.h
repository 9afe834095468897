#pragma once

#include <QString>

// Moving a finished file into its target's place.
class MFileReplace
{
public:
    // Renames `from` to `to` in one step, replacing an existing `to` (unlike
    // QFile::rename); both lie on the same file system. False when it failed.
    static bool rename(const QString& from, const QString& to);

    // True when `path` names, without a link, the very file or folder open as
    // `handle`: in a folder that other accounts may change, a temporary file
    // may have been moved away and something else put under its name. True
    // where the system has no such check.
    static bool namesFile(const QString& path, int handle);

    // Puts what was written to the file open as `handle` on the disk, so that
    // a rename after it never leaves the target's name on an empty file; false
    // when the disk says it could not.
    static bool sync(int handle);
};
