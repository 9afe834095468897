#pragma once

#include <QMetaType>

// A disk that fails one step of the next commit, as SQLite's file layer meets
// it: a sync, a write or the removal of the database file or its journal
// returns an I/O error at the chosen step, and reads of the database may fail
// from then on. The layer is SQLite's default for the object's life, so that
// the program's own connections, opened after the object is made, go through
// it; they are closed before it goes.
class MTestDiskFault
{
public:
    enum class Step
    {
        // The journal's first sync, before the database file is written.
        FirstJournalSync,
        // The database file's sync: its pages are written, the journal still
        // holds the old ones.
        DatabaseSync,
        // The journal's sync after the database file's: with the file locked
        // for the connection alone (locking_mode EXCLUSIVE, as the program
        // keeps it), the last step of a commit, after the file took it.
        LastJournalSync,
        // The journal's removal after the database file's sync: the last step
        // of a commit in the NORMAL locking mode.
        JournalDelete,
    };

    MTestDiskFault();
    ~MTestDiskFault();
    MTestDiskFault(const MTestDiskFault&) = delete;
    MTestDiskFault& operator=(const MTestDiskFault&) = delete;

    // False when SQLite refused the layer.
    bool isInstalled() const;

    // The next commit fails at `step`; with `readsFail`, every read of a
    // database file fails from that moment until lift().
    void arm(Step step, bool readsFail = false);
    // Reads work again and no fault is armed.
    void lift();
    // The armed step was met since arm().
    bool met() const;

private:
    bool m_installed = false;
};

Q_DECLARE_METATYPE(MTestDiskFault::Step)
