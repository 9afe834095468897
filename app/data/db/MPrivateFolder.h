#pragma once

#include <QString>

// A folder of the user's alone (0700) made beside a target file, for a writer
// that opens its file by name (SQLite): the file is written in it and then
// moved to the target. The target's folder may be one that other accounts
// change (an office's shared folder): they may rename this folder and put a
// link or a folder of theirs under its name, but filePath() reaches the folder
// made here and not its name (on Linux through the folder's open descriptor),
// and the file is moved out of that folder itself.
class MPrivateFolder
{
public:
    // Makes "<target>.XXXXXX" in the target's folder; isValid() tells whether it could.
    explicit MPrivateFolder(const QString& target);
    // Removes the files left in the folder, and the folder while its name still names it.
    ~MPrivateFolder();
    MPrivateFolder(const MPrivateFolder&) = delete;
    MPrivateFolder& operator=(const MPrivateFolder&) = delete;

    bool isValid() const;
    // The folder's name beside the target.
    QString path() const;
    // The path by which a writer reaches the file `name` in this folder.
    QString filePath(const QString& name) const;
    // True while the folder's name beside the target still names this folder.
    bool isInPlace() const;
    // Moves the file `name` out of this folder to `target`, replacing a file
    // there in one step; false when it cannot.
    bool moveOut(const QString& name, const QString& target) const;

    // The name of SQLite's file layer to open filePath() with: SQLite's own
    // layer turns each link in a path into the name it points to, and so would
    // turn the folder's descriptor back into the folder's name. This one is
    // SQLite's own in all but that: it takes the path as given. Null (SQLite's
    // own) where filePath() is the folder's name anyway.
    static const char* sqliteVfs();

    // Removes the folder `path` that a copy cut short left, with its file
    // `fileName` and that file's journal: only a folder of this account's,
    // not a link, kept to it alone and holding nothing else, each of the two
    // a regular file of this account's.
    static void removeStale(const QString& path, const QString& fileName);

private:
    QString m_path;
    int m_handle = -1;
};
