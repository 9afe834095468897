/*
 * Puts an SQLite VFS layer, registered as the default, in front of the VFS that was the default
 * before, passing every file call through to it. Armed, the layer fails one chosen sync or journal
 * delete once, and from then on can also fail every read of the main database file. arm() sets the
 * step and resets the shared state; the sync and delete wrappers check that state, and fires()
 * disarms it on the first match and records that it was met. A connection picks its VFS when it
 * opens, so a test makes the object before opening its database.
 */
#include "MTestDiskFault.h"

#include <sqlite3.h>

#include <cstring>

namespace {

enum class Kind
{
    Database,
    Journal,
    Other,
};

// A file of the layer: its kind, and the file of the layer below right after it.
struct alignas(16) File
{
    // base must come first, because SQLite hands the wrappers a pointer to it and they cast that
    // pointer back to File.
    sqlite3_file base;
    Kind kind;
};

sqlite3_file* below(sqlite3_file* file)
{
    // The lower VFS's file object sits right after this File, in the extra szOsFile bytes the
    // constructor reserves; the alignas(16) keeps that object aligned.
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(file) + 1);
}

Kind kindOf(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->kind;
}

// The layer below, kept for the process's life: a layer that the program
// makes later as a copy of the default one may take this layer's functions
// and call them after the object has gone.
sqlite3_vfs* inner = nullptr;

// Shared by all wrappers: whether a fault waits and which one, whether reads fail once it fires,
// whether the database file has been synced since arming, whether the fault has fired, and whether
// database reads now fail.
struct State
{
    bool armed = false;
    MTestDiskFault::Step step = MTestDiskFault::Step::LastJournalSync;
    bool readsFailLater = false;
    bool databaseSynced = false;
    bool met = false;
    bool readsFail = false;
};

State& state()
{
    static State s;
    return s;
}

// True when the armed step is `step`, which is then met: the caller fails it.
bool fires(MTestDiskFault::Step step)
{
    State& s = state();
    if (!s.armed || s.step != step)
        return false;
    // Firing disarms, so each arm() yields at most one fault.
    s.armed = false;
    s.met = true;
    s.readsFail = s.readsFailLater;
    return true;
}

int closeFile(sqlite3_file* file)
{
    return below(file)->pMethods->xClose(below(file));
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    // Only reads of the main database fail; journal and other files still read.
    if (state().readsFail && kindOf(file) == Kind::Database)
        return SQLITE_IOERR_READ;
    return below(file)->pMethods->xRead(below(file), buffer, amount, offset);
}

int writeFile(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    return below(file)->pMethods->xWrite(below(file), buffer, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    return below(file)->pMethods->xTruncate(below(file), size);
}

int syncFile(sqlite3_file* file, int flags)
{
    State& s = state();
    if (kindOf(file) == Kind::Database) {
        if (fires(MTestDiskFault::Step::DatabaseSync))
            return SQLITE_IOERR_FSYNC;
        // Records a database sync made while armed, which LastJournalSync and JournalDelete wait
        // for.
        if (s.armed)
            s.databaseSynced = true;
    } else if (kindOf(file) == Kind::Journal) {
        if (fires(MTestDiskFault::Step::FirstJournalSync))
            return SQLITE_IOERR_FSYNC;
        // FirstJournalSync fires on any journal sync after arming, while LastJournalSync fires
        // only on a journal sync after the database file has been synced.
        if (s.databaseSynced && fires(MTestDiskFault::Step::LastJournalSync))
            return SQLITE_IOERR_FSYNC;
    }
    return below(file)->pMethods->xSync(below(file), flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return below(file)->pMethods->xFileSize(below(file), size);
}

int lockFile(sqlite3_file* file, int level)
{
    return below(file)->pMethods->xLock(below(file), level);
}

int unlockFile(sqlite3_file* file, int level)
{
    return below(file)->pMethods->xUnlock(below(file), level);
}

int checkReservedLock(sqlite3_file* file, int* result)
{
    return below(file)->pMethods->xCheckReservedLock(below(file), result);
}

int fileControl(sqlite3_file* file, int op, void* argument)
{
    return below(file)->pMethods->xFileControl(below(file), op, argument);
}

int sectorSize(sqlite3_file* file)
{
    return below(file)->pMethods->xSectorSize(below(file));
}

int deviceCharacteristics(sqlite3_file* file)
{
    return below(file)->pMethods->xDeviceCharacteristics(below(file));
}

// Version 1: no shared memory and no memory mapping, which rollback journals
// without mmap_size never ask for.
const sqlite3_io_methods methods = {
    1,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lockFile,
    unlockFile,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    File* own = reinterpret_cast<File*>(file);
    own->base.pMethods = nullptr;
    // The kind comes from the open flags: the main database, the main journal, or anything else,
    // which only passes through.
    own->kind = flags & SQLITE_OPEN_MAIN_DB ? Kind::Database
        : flags & SQLITE_OPEN_MAIN_JOURNAL  ? Kind::Journal
                                            : Kind::Other;
    // The lower VFS opens its file in the bytes after this File.
    const int code = inner->xOpen(inner, name, below(file), flags, outFlags);
    // A file the layer below did not open is not closed: SQLite calls no method of it.
    if (code == SQLITE_OK)
        own->base.pMethods = &methods;
    return code;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDirectory)
{
    const std::size_t length = std::strlen(name);
    // Matches names ending in -journal: for Invoice.db3-journal, the length is 19 > 8 and the last
    // eight characters match.
    const bool journal = length > 8 && std::strcmp(name + length - 8, "-journal") == 0;
    // JournalDelete fires only after a database sync since arming, so it hits the journal removal
    // that ends a commit rather than an earlier one.
    if (journal && state().databaseSynced && fires(MTestDiskFault::Step::JournalDelete))
        return SQLITE_IOERR_DELETE;
    return inner->xDelete(inner, name, syncDirectory);
}

sqlite3_vfs& layer()
{
    static sqlite3_vfs vfs;
    return vfs;
}

} // namespace

MTestDiskFault::MTestDiskFault()
{
    // Every instance starts from a cleared state, since the state is shared by the whole process.
    state() = State();
    // inner is looked up only once, so a later instance does not find its own layer as the default
    // and wrap itself.
    if (!inner)
        inner = sqlite3_vfs_find(nullptr);
    if (!inner)
        return;
    sqlite3_vfs& vfs = layer();
    // Copying the lower VFS keeps all its other functions; only open and delete are replaced, and
    // the name is new.
    vfs = *inner;
    vfs.zName = "test_disk_fault";
    // Each file gets room for a File plus the lower VFS's own file object.
    vfs.szOsFile = int(sizeof(File)) + inner->szOsFile;
    vfs.pNext = nullptr;
    vfs.xOpen = openFile;
    vfs.xDelete = deleteFile;
    // The 1 makes the layer the default VFS for connections opened from now on.
    m_installed = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}

MTestDiskFault::~MTestDiskFault()
{
    // The layer object is static and stays in memory after unregistering.
    if (m_installed)
        sqlite3_vfs_unregister(&layer());
    // The state is cleared so that a fault armed here cannot fire in a later test.
    state() = State();
}

bool MTestDiskFault::isInstalled() const
{
    return m_installed;
}

void MTestDiskFault::arm(Step step, bool readsFail)
{
    State& s = state();
    s.armed = true;
    s.step = step;
    s.readsFailLater = readsFail;
    // Each arm() forgets an earlier database sync and result, so steps count from this call.
    s.databaseSynced = false;
    s.met = false;
    s.readsFail = false;
}

void MTestDiskFault::lift()
{
    State& s = state();
    // Stops a waiting fault and failing reads but keeps what met() reports.
    s.armed = false;
    s.readsFail = false;
}

bool MTestDiskFault::met() const
{
    return state().met;
}
