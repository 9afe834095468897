// Imports an SQL file into a database as "Importuj do bazy" does, through
// the window's import, answers "Tak" to its question, and kills itself with
// SIGKILL at a moment after that answer: a program killed, or a machine cut
// off, between the user's "Tak" and the report.
//
// Usage: import_killed DATABASE SQLFILE TEMPFOLDER MOMENT
// MOMENT: N, the Nth statement the connection begins after "Tak"; "report",
// once the import has ended, before its report; "none", no kill: the helper
// prints how many statements began after "Tak" and ends with 0 when the
// import was stored whole.

#include "core/MSqlImport.h"
#include "data/db/MSqliteHandle.h"
#include "data/program/MDbOpening.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

namespace {

qint64 s_started = 0;
qint64 s_killAt = -1;

int countStatement(unsigned, void*, void*, void*)
{
    if (++s_started == s_killAt)
        std::raise(SIGKILL);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString moment = QString::fromLocal8Bit(argv[4]);
    bool numbered = false;
    const qint64 killAt = moment.toLongLong(&numbered);
    if (!numbered && moment != QLatin1String("report") && moment != QLatin1String("none"))
        return 2;
    MDataMessage failure;
    if (!MDbOpening::createConnection(QString::fromLocal8Bit(argv[1]), &failure))
        return 3;
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());

    MMessageBox::setAutomatic(true);
    MMessageBox::setNextAnswer(QMessageBox::Yes, [db, numbered, killAt] {
        if (numbered)
            s_killAt = killAt;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countStatement, nullptr);
    });
    const MSqlImport::Report report =
        MSqlImport::importFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    if (moment == QLatin1String("report"))
        std::raise(SIGKILL);
    MSqlImport::showReport(nullptr, report);
    std::printf("%lld\n", static_cast<long long>(s_started));
    if (!report.ok())
        std::fprintf(stderr, "%s\n", qPrintable(report.message()));
    return report.ok() ? 0 : 1;
}
