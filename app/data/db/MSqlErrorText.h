#pragma once

#include <QString>

class QSqlError;

// Why a statement failed, told in Polish: the common causes by SQLite's error
// code, any other as "błąd bazy danych (kod N)". SQLite's own text follows in
// brackets for support, marked so that a message box takes it out of the
// sentence into its details (withoutDetails). Qt's part of the text ("Unable
// to fetch row") says nothing to anybody and is left out.
class MSqlErrorText
{
public:
    static QString reason(const QSqlError& error);
    // As reason(), for a failure on a connection of a worker beside the window: by the
    // code alone, without a look at the window's connection and its file.
    static QString reasonBesideWindow(const QSqlError& error);
    // `code` is SQLite's (extended) result code, `original` its text.
    static QString reason(int code, const QString& original);

    // SQLite's own text `original` marked as reason() marks it, for a message whose
    // Polish sentence tells the cause itself: a message box shows it only in its
    // details. Empty text for an empty `original`.
    static QString details(const QString& original);

    // `text` without the SQLite texts that reason() marked in it, wherever
    // the reason was put into it (also escaped into rich text); `details`
    // (when given) receives those texts, one a line, as plain text.
    static QString withoutDetails(const QString& text, QString* details = nullptr);

    // True when the default connection's last failure lies in the file, its
    // folder or the disk (full, read-only, held by another program, damaged,
    // gone), not in what the statement asked: a save then names what the user
    // saved rather than the part that happened to meet the fault.
    static bool lastFailureIsFile();
    // True when SQLite's (extended) result `code` alone tells a failure of
    // that kind, whichever file it met.
    static bool isFileFailure(int code);
};
