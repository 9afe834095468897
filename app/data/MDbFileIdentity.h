#pragma once

#include <QString>

// Whether the database file that the default connection writes into is still
// the file at its path. A folder removed (a memory stick pulled, a synced
// folder deleted) or a file replaced under the running program leaves the
// connection writing into a file that nobody opens again: every write after
// that would be lost at the program's end.
class MDbFileIdentity
{
public:
    // Remembers the device and file number of the file at `path`, which the
    // default connection has just opened, and makes the connection refuse
    // every commit once that file is no longer at its path.
    static void remember(const QString& path);

    // True while the file at the remembered path is the one opened, and
    // while the default connection is another than the one remembered. Once
    // false it stays false: the connection's file is gone for good, whatever
    // is put at the path later.
    static bool isSame();

    // The remembered path.
    static QString path();
};
