/*
 * Builds a copy of an existing SQLite VFS under the name test_hooked, with xFullPathname and
 * xAccess replaced. Each replacement forwards to the copied layer and, at the chosen step, runs
 * the pending hook once. The inner layer, the step and the pending hook are file-level state that
 * each install() replaces.
 */
#include "MTestHookedVfs.h"

#include <sqlite3.h>

namespace {

sqlite3_vfs* inner = nullptr;
MTestHookedVfs::Step hookedStep = MTestHookedVfs::Step::NameFound;
std::function<void(const QString&)> pending;

void runOnce(MTestHookedVfs::Step step, const char* name)
{
    if (step != hookedStep || !pending)
        return;
    // The hook is moved out and cleared before it is called, so a call it makes back into the
    // layer finds nothing pending, and it runs only once.
    const std::function<void(const QString&)> hook = std::move(pending);
    pending = nullptr;
    hook(QString::fromUtf8(name));
}

int fullPathname(sqlite3_vfs*, const char* path, int size, char* out)
{
    const int code = inner->xFullPathname(inner, path, size, out);
    // SQLITE_OK_SYMLINK also counts as a found name, so a path through a symbolic link still fires
    // the hook.
    if (code == SQLITE_OK || code == SQLITE_OK_SYMLINK)
        runOnce(MTestHookedVfs::Step::NameFound, out);
    return code;
}

int access(sqlite3_vfs*, const char* name, int flags, int* result)
{
    runOnce(MTestHookedVfs::Step::ExistenceAsked, name);
    return inner->xAccess(inner, name, flags, result);
}

} // namespace

const char* MTestHookedVfs::install(const char* over, Step step, const std::function<void(const QString&)>& hook)
{
    // The struct is static so that SQLite can keep pointing at it after install() returns.
    static sqlite3_vfs vfs;
    // A registered layer is a link of SQLite's list: taken out before it is changed.
    sqlite3_vfs_unregister(&vfs);
    inner = sqlite3_vfs_find(over);
    if (!inner)
        return nullptr;
    vfs = *inner;
    vfs.zName = "test_hooked";
    vfs.xFullPathname = fullPathname;
    vfs.xAccess = access;
    hookedStep = step;
    pending = hook;
    // It is registered with 0, so it does not become the default, and callers name it in
    // sqlite3_open_v2().
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
}
