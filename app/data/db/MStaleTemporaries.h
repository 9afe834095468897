#pragma once

#include <QByteArray>
#include <QString>

class QDateTime;
class QRegularExpression;

// The temporary file that a writer of the program fills beside its target and
// renames into the target's place once it is whole: "<target>.XXXXXX.tmp" (six
// letters or digits). A write cut short (the program killed, the power lost)
// leaves it behind, with SQLite's journal "<...>.tmp-journal" for a database;
// a copy made in a private folder leaves that folder, "<target>.XXXXXX"
// (MPrivateFolder).
class MStaleTemporaries
{
public:
    // The pattern of QTemporaryFile for a temporary file that becomes `target`.
    static QString fileTemplate(const QString& target);

    // Removes from `folder` each "<name>.XXXXXX.tmp" whose <name> matches
    // `targetNames` whole, and its journal, and each private folder
    // "<name>.XXXXXX" of this account holding nothing but <name> and its
    // journal: only the temporaries of targets the program writes there.
    // Every other file and folder stays, whatever its name; so does anything
    // but a regular file of the user's (another account's file, a link, a
    // FIFO), which is never opened to wait on.
    static void remove(const QString& folder, const QRegularExpression& targetNames);

    // Removes from `folder` each "<name>.<suffix>.XXXXXX.tmp" (the suffix in
    // any case) that is a regular file of the user's, last changed before
    // `before`, and empty or begun with `signature`: what a save of a file of
    // that kind cut short left. Everything else stays, as for remove().
    static void removeWritten(const QString& folder, const QString& suffix, const QByteArray& signature,
                              const QDateTime& before);
};
