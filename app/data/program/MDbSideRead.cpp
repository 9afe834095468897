#include "data/program/MDbSideRead.h"

#include "data/program/MDbStartReads.h"
#include "data/db/MPartyAddress.h"
#include "data/db/MRoundCents.h"
#include "data/db/MSqliteHandle.h"
#include "data/db/MSqlitePolish.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace {

// How many virtual machine steps the read makes between looks at its stop.
const int stopLookSteps = 200;

int stopAsked(void* reader)
{
    return MDbStartReads::stopAsked(static_cast<sqlite3*>(reader)) ? 1 : 0;
}

// Opens `db` on `path` as the window's connection is set up, read-only; false when it
// could not be.
bool openLikeWindow(QSqlDatabase& db, const QString& path)
{
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open() || !MSqlitePolish::install(db) || !MRoundCents::install(db) || !MPartyAddress::install(db))
        return false;
    QSqlQuery setup(db);
    return setup.exec(QStringLiteral("PRAGMA temp_store = 2"))
        && setup.exec(QStringLiteral("SELECT icu_load_collation('pl_PL', 'POLISH')"));
}

} // namespace

bool MDbSideRead::start(QObject* context, const Work& work, const Done& done)
{
    if (!hasFile())
        return false;
    const QString path = QSqlDatabase::database().databaseName();
    return MDbStartReads::startYielding(context, [path, work, done](sqlite3* reader) -> std::function<void()> {
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("side_read_%1").arg(++serial);
        QVariant result;
        bool read = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            if (openLikeWindow(db, path)) {
                // The read stops with the read that holds the window's file for it.
                sqlite3_progress_handler(MSqliteHandle::of(db), stopLookSteps, &stopAsked, reader);
                QSqlQuery transaction(db);
                if (transaction.exec(QStringLiteral("BEGIN"))) {
                    result = work(db);
                    // Only reads ran, and closing the connection below ends the
                    // transaction whatever the rollback answers.
                    transaction.exec(QStringLiteral("ROLLBACK"));
                    read = !MDbStartReads::stopAsked(reader);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return [done, read, result] { done(read, result); };
    });
}

bool MDbSideRead::hasFile()
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    sqlite3* handle = db.isOpen() ? MSqliteHandle::of(db) : nullptr;
    const char* file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return file && *file;
}
