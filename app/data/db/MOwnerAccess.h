#pragma once

#include <QString>

#ifdef Q_OS_UNIX
struct stat;
#endif

// Folders and files that hold the business's data or the program's settings
// (the database with its customers and the scrambled mail password, its
// copies, the settings file), kept to the account that owns them: other
// accounts of the machine may neither list nor read them. The process umask
// stays as it is, so the documents the user saves keep their usual modes.
// Only what the user owns is changed, and where the file system keeps no modes
// (FAT, a network share) a refused change is no error: the folder or file
// stays as the file system has it.
class MOwnerAccess
{
public:
    // Makes the folder `path` with its missing parents (they keep the usual
    // mode) and keeps the folder itself to its owner; false when it is not there.
    static bool makeFolder(const QString& path);

    // Takes every permission of the group and of other accounts from the folder
    // or file `path` when the user owns it; anything else stays untouched.
    static void restrict(const QString& path);

    // The account that owns the folder or file `path` when it is not the user:
    // its name, or its number where it has none. A link counts as another's when
    // the link or what it points to is. Empty text when the user owns it, and
    // when it is missing.
    static QString otherOwner(const QString& path);

    // Whether accounts other than the user may write in the folder or file
    // `path` (a link followed): every account may, or a group that has another
    // member. `group` (when given) then names that group, empty for every account.
    static bool openToOthers(const QString& path, QString* group = nullptr);

#ifdef Q_OS_UNIX
    // True when the folder or file of `status` is the user's and closed to the
    // group and to other accounts.
    static bool isPrivate(const struct stat& status);
#endif
};
