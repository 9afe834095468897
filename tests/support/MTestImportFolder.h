#pragma once

#include <QStringList>
#include <QTemporaryDir>

// The database of an import test case and the files it imports, in a folder
// emptied after each case: a small disk holds one case's files at a time.
class MTestImportFolder
{
public:
    // The folder as the importer takes it, ending in a slash.
    QString path() const;
    QString filePath(const QString& name) const;

    // A database made by the schema script on the default connection, named
    // after the running test function and its data row.
    bool buildDatabase();
    // Closes the default connection and empties the folder.
    bool clear();

    // A new file of `bytes`, written through to the disk.
    QString write(const QByteArray& bytes);
    // A new file of `statements`, each on a line of its own ended by CR LF,
    // as the converter writes them.
    QString writeLines(const QStringList& statements);

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};
