#include "data/db/MSqlErrorText.h"

#include "data/db/MDbFileIdentity.h"
#include "data/db/MSqliteHandle.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QTextDocument>

#include <sqlite3.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MSqlErrorText", text);
}

// The file of the default connection is gone when it, or its folder, was
// removed under the running program: whatever code SQLite gave then (a
// journal that cannot be made, a commit that the file's watch refused as a
// failed constraint), that is the cause.
bool databaseFileGone()
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    const QString path = db.isOpen() ? db.databaseName() : QString();
    return !path.isEmpty() && path != QLatin1String(":memory:") && !QFileInfo::exists(path);
}

sqlite3* defaultHandle()
{
    return MSqliteHandle::of(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

QString causeOfCode(int code)
{
    if (code == SQLITE_READONLY_DBMOVED)
        return tr("plik bazy danych albo jego katalog został usunięty, przeniesiony lub zastąpiony innym");
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return tr("brak miejsca na dysku");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return tr("plik bazy danych albo jego katalog jest tylko do odczytu");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return tr("baza danych jest używana przez inny program");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return tr("plik bazy danych jest uszkodzony");
    case SQLITE_IOERR:
        return tr("błąd odczytu lub zapisu pliku bazy danych");
    case SQLITE_CANTOPEN:
        return tr("nie można otworzyć pliku bazy danych albo jego dziennika");
    default:
        return QString();
    }
}

// The default connection's file is no longer the one it opened: gone, or replaced.
bool databaseFileMoved()
{
    return databaseFileGone() || !MDbFileIdentity::isSame();
}

QString cause(int code)
{
    return causeOfCode(databaseFileMoved() ? SQLITE_READONLY_DBMOVED : code);
}

// SQLite's text between these two marks (isolates, which any text shows as
// nothing) is what withoutDetails() moves into the details.
const QChar detailStart(0x2068);
const QChar detailEnd(0x2069);

} // namespace

QString MSqlErrorText::reason(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    const QString original = error.databaseText().trimmed();
    return reason(numeric ? code : SQLITE_ERROR, original.isEmpty() ? error.text().trimmed() : original);
}

QString MSqlErrorText::reasonBesideWindow(const QSqlError& error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    const QString original = error.databaseText().trimmed();
    QString polish = causeOfCode(numeric ? code : SQLITE_ERROR);
    if (polish.isEmpty())
        polish = tr("błąd bazy danych (kod %1)").arg(numeric ? code : SQLITE_ERROR);
    return polish + details(original.isEmpty() ? error.text().trimmed() : original);
}

QString MSqlErrorText::reason(int code, const QString& original)
{
    QString polish = cause(code);
    if (polish.isEmpty())
        polish = tr("błąd bazy danych (kod %1)").arg(code);
    return polish + details(original);
}

QString MSqlErrorText::details(const QString& original)
{
    return original.isEmpty() ? QString()
                              : QStringLiteral(" (") + detailStart + original + detailEnd + QLatin1Char(')');
}

QString MSqlErrorText::withoutDetails(const QString& text, QString* details)
{
    QString rest;
    QStringList originals;
    int from = 0;
    for (;;) {
        const int start = text.indexOf(QStringLiteral(" (") + detailStart, from);
        const int end = start < 0 ? -1 : text.indexOf(detailEnd + QStringLiteral(")"), start);
        if (end < 0)
            break;
        rest += text.midRef(from, start - from);
        originals << text.mid(start + 3, end - start - 3);
        from = end + 2;
    }
    rest += text.midRef(from);
    if (details) {
        QString plain = originals.join(QLatin1Char('\n'));
        // Put into rich text, the reason was escaped with it.
        if (Qt::mightBeRichText(text))
            plain.replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&#39;"), QLatin1String("'"))
                .replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
        *details = plain;
    }
    return rest;
}

bool MSqlErrorText::lastFailureIsFile()
{
    sqlite3* db = defaultHandle();
    if (!db)
        return false;
    const int code = sqlite3_extended_errcode(db);
    return code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE
        && (databaseFileMoved() || isFileFailure(code));
}

bool MSqlErrorText::isFileFailure(int code)
{
    return !causeOfCode(code).isEmpty();
}
