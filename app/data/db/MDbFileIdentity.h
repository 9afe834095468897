#pragma once

#include <QString>

// Whether the default connection may still write into its database file: the
// file is still the one at its path and was not found damaged. A folder
// removed (a memory stick pulled, a synced folder deleted) or a file replaced
// under the running program leaves the connection writing into a file that
// nobody opens again: every write after that would be lost at the program's
// end. Writes into a damaged file could spread the damage.
class MDbFileIdentity
{
public:
    enum class Refusal
    {
        None,
        Lost,    // no longer the file at its path
        Damaged, // the check of its pages found faults
    };

    // Remembers the device and file number of the file at `path`, which the
    // default connection has just opened, and makes the connection refuse
    // every commit once that file is no longer at its path.
    static void remember(const QString& path);

    // True while the file at the remembered path is the one opened, and
    // while the default connection is another than the one remembered. Once
    // false it stays false: the connection's file is gone for good, whatever
    // is put at the path later.
    static bool isSame();

    // Makes the connection refuse every commit from now on, as for a lost file.
    static void refuseDamaged();
    // Why writes are refused; Lost is told once isSame() has found it.
    static Refusal refusal();
    // True while neither reason refuses writes.
    static bool acceptsWrites();

    // The remembered path.
    static QString path();
};
