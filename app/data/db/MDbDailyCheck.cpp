#include "data/db/MDbDailyCheck.h"

#include "data/db/MSqlErrorText.h"

#include <QDir>
#include <QStringList>

#include <sqlite3.h>

MDbDailyCheck::Result MDbDailyCheck::run(sqlite3* db, const QString& source, const QString& target)
{
    Result result;
    sqlite3_stmt* statement = nullptr;
    QStringList problems;
    int step = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (step == SQLITE_OK) {
        while ((step = sqlite3_step(statement)) == SQLITE_ROW && problems.size() < 3)
            problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    // Interrupted because the program ends: nothing was found, and nothing is copied.
    if (step == SQLITE_INTERRUPT)
        return result;
    if (step != SQLITE_DONE && step != SQLITE_ROW)
        problems = QStringList{QString::fromUtf8(sqlite3_errmsg(db))};
    if (problems != QStringList{QStringLiteral("ok")}) {
        result.damage = problems.join(QLatin1Char('\n'));
        return result;
    }
    result.backup = MDbBackup::copyThrough(db, source, target);
    return result;
}

MDataMessage MDbDailyCheck::damaged(const QString& path, const QString& damage)
{
    return {MDataMessage::Kind::Critical, tr("Błąd otwarcia bazy danych"),
            tr("Plik bazy danych %1 jest uszkodzony%2.<br>"
               "Program nie zrobił z niego kopii zapasowej i nie zapisze w nim niczego więcej; przy uruchomieniu "
               "opróżnił w nim tylko swoje tabele robocze. To, co wpisano w otwartych oknach, pozostaje w nich. "
               "Kopie zapasowe z wcześniejszych dni są w katalogu data/backup.")
                .arg(QDir::toNativeSeparators(path).toHtmlEscaped(), MSqlErrorText::details(damage).toHtmlEscaped())};
}
