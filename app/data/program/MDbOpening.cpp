#include "data/program/MDbOpening.h"

#include "data/db/MBuyerOrderKeys.h"
#include "data/db/MChosenFile.h"
#include "data/db/MDbFileIdentity.h"
#include "data/db/MDbVersion.h"
#include "data/db/MInvoiceCopies.h"
#include "data/db/MMemoryRelease.h"
#include "data/program/MOptions.h"
#include "data/db/MOwnerAccess.h"
#include "data/program/MProgramVersion.h"
#include "data/db/MPartyAddress.h"
#include "data/db/MRoundCents.h"
#include "data/db/MSellerLogoSize.h"
#include "data/db/MSqlErrorText.h"
#include "data/db/MSqlitePolish.h"
#include "data/program/MSqlScriptRunner.h"
#include "data/db/MSqlTransaction.h"
#include "data/db/MSqliteHandle.h"
#include "data/db/MSqlValue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {

constexpr int programMajor = MProgramVersion::versionMajor;
constexpr int programMinor = MProgramVersion::versionMinor;
constexpr int programVersion = programMajor * 1000 + programMinor;

// The short wait for another program's lock of the start-up check.
const int busyCheckMilliseconds = 200;

QString tr(const char* text)
{
    return QCoreApplication::translate("MAppWnd", text);
}

// The version row, all 0 when it cannot be read (the opening refuses such a database).
MDbVersion versionRow()
{
    MDbVersion version;
    QString error;
    MDbVersion::read(&version, &error);
    return version;
}

QString nativeFile(const QString& path)
{
    return QDir::toNativeSeparators(path).toHtmlEscaped();
}

// Byte 18 of the database header: 1 for a rollback journal, 2 for WAL; -1
// when it cannot be read. A file too short to have a header (a new, empty
// database) counts as 1.
int headerWriteVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    if (file.size() < 100)
        return 1;
    char version = 0;
    return file.seek(18) && file.getChar(&version) ? static_cast<unsigned char>(version) : -1;
}

// True when the file holds no table: a new file, whose first upgrade creates the database.
bool holdsNoTable()
{
    QSqlQuery query;
    return query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next() && query.value(0).toInt() == 0;
}

QString backupSuffix(int major, int minor)
{
    return QStringLiteral("v") + QString::number(major) + QString::number(minor);
}

} // namespace

bool MDbOpening::createConnection(const QString& path, MDataMessage* failure, bool* busy)
{
    // SQLite would wait for ever on a FIFO left in the database folder.
    const QString notRegular = MChosenFile::notRegular(path);
    if (!notRegular.isEmpty()) {
        *failure = {MDataMessage::Kind::Critical, tr("Błąd połączenia z bazą danych"),
                    tr("Nie można ustanowić połączenia z bazą danych %1: %2.")
                        .arg(nativeFile(path), notRegular.toHtmlEscaped())};
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    if (!db.open()) {
        *failure = {MDataMessage::Kind::Critical, tr("Błąd połączenia z bazą danych"),
                    tr("Nie można ustanowić połączenia z bazą danych.")};
        return false;
    }
    // The file holds every customer and the mail password; SQLite gives its
    // journal the same mode, and every copy of it takes the mode too (MDbBackup).
    MOwnerAccess::restrict(path);

    // A file locked by another program, or no database at all, would fail
    // below as if the Polish layer were missing (locked: after long waits).
    if (!accessible(path, failure, busy)) {
        db.close();
        return false;
    }

    QString error;
    bool ready = MSqlitePolish::install(db, &error) && MRoundCents::install(db, &error)
        && MPartyAddress::install(db, &error);
    if (ready) {
        ready = MSqlTransaction::runStep(
            [&db] {
                QSqlQuery query(db);
                query.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
                query.exec(QStringLiteral("PRAGMA cache_size = 20000"));
                query.exec(QStringLiteral("PRAGMA temp_store = 2"));
                // Temporary tables live in memory: the pages a large one leaves when
                // it is dropped (a recompute's, a list's sort) are given back at once.
                query.exec(QStringLiteral("PRAGMA temp.auto_vacuum = FULL"));
                // Nobody else may open the file while the program works on it.
                query.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
                return MSqlTransaction::exec(query, QStringLiteral("SELECT icu_load_collation('pl_PL', 'POLISH')"));
            },
            &error);
    }
    if (!ready) {
        db.close();
        *failure = {MDataMessage::Kind::Critical, tr("Błąd połączenia z bazą danych"),
                    tr("Nie można przygotować porównywania tekstów w języku polskim.<br>%1").arg(error.toHtmlEscaped())};
        return false;
    }
    MDbFileIdentity::remember(path);
    return true;
}

int MDbOpening::dbNumMajor()
{
    return versionRow().major;
}

int MDbOpening::dbNumMinor()
{
    return versionRow().minor;
}

int MDbOpening::dbCheckNumMajor()
{
    return versionRow().checkMajor;
}

int MDbOpening::dbCheckNumMinor()
{
    return versionRow().checkMinor;
}

QString MDbOpening::cleanDb()
{
    static const char* const tables[] = {
        "__count_price",       "__invoice_buyer",       "__invoice_buyer_address", "__invoice_correct_misc",
        "__invoice_currency_rating", "__invoice_join",  "__invoice_product",       "__invoice_product_misc",
        "__invoice_seller",    "__invoice_vat_summary", "__invoice_vat_summary_id", "__invoice_error",
        "__invoice_error_id",  "__seller_bank",
    };
    QString error;
    MSqlTransaction::runStep(
        [] {
            QSqlQuery query;
            for (const char* table : tables) {
                const QString failure =
                    MSqlTransaction::exec(query, QStringLiteral("DELETE FROM ") + QLatin1String(table));
                if (!failure.isEmpty())
                    return failure;
            }
            return QString();
        },
        &error);
    if (!error.isEmpty())
        return error;

    // VACUUM rewrites the whole file, which takes seconds once the database
    // holds years of documents; it runs only when a tenth of the file or
    // more lies unused, so that the file never grows far beyond its content.
    const qlonglong freePages = sqlValue(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    const qlonglong pages = sqlValue(QStringLiteral("PRAGMA page_count")).toLongLong();
    // A vacuum that fails leaves the file as it was, only larger than it needs to be.
    if (freePages * 10 >= pages && freePages > 0)
        QSqlQuery().exec(QStringLiteral("vacuum"));
    return QString();
}

QStringList MDbOpening::writeSellerLogos(const QString& pathTemp)
{
    QStringList skipped;
    QSqlQuery query;
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT s.id, sl.zoom, s.firm, sl.data FROM seller s "
                              "LEFT JOIN seller_logo sl ON sl.id_seller = s.id WHERE sl.id_seller IS NOT NULL"));
    while (query.next()) {
        const QString id = query.value(0).toString();
        const int zoom = MSellerLogoSize::boundedZoom(query.value(1).toInt());
        QByteArray data = query.value(3).toByteArray();

        // The stored width and height may say anything, and the image may declare
        // a size of gigabytes in a few bytes: the size comes from the image's
        // header, and a logo that the seller dialog could not have made is not decoded.
        QString refusal;
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        const QSize reduced = MSellerLogoSize::reduced(reader, zoom, &refusal);
        if (!reduced.isValid()) {
            skipped << tr("„%1” (nr %2): %3").arg(query.value(2).toString().toHtmlEscaped(), id, refusal);
            continue;
        }

        QFile file(pathTemp + QStringLiteral("template/logo/seller_") + id + QStringLiteral(".png"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        file.write(data);
        file.close();

        const QImage image = reader.read();
        if (!image.isNull())
            image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(pathTemp + QStringLiteral("template/logo/seller_preview_") + id + QStringLiteral(".png"));
    }
    return skipped;
}

MDbOpening::MDbOpening(const QString& pathTemp, const Steps& steps)
    : m_pathTemp(pathTemp)
    , m_steps(steps)
{
}

MDbOpening::Outcome MDbOpening::open()
{
    // Run again after "try again": what the last run had to tell is past.
    m_message = MDataMessage();
    // Asked without opening: a connection that createConnection closed again
    // (no Polish collation) must not be reopened here without it.
    if (!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen())
        return Outcome::NoConnection;

    const QString path = QSqlDatabase::database().databaseName();
    if (!checkFile(path))
        return Outcome::Unusable;

    MDbVersion version;
    QString error;
    if (!MDbVersion::read(&version, &error)) {
        m_message = {MDataMessage::Kind::Critical, tr("Błąd otwarcia bazy danych"),
                     tr("Nie można odczytać wersji bazy danych z pliku %1: %2.<br>"
                        "Program nie zmienił pliku i nie otworzy go.")
                         .arg(nativeFile(path), error.toHtmlEscaped())};
        return Outcome::Unusable;
    }
    const int dbMajor = version.major;
    const int dbMinor = version.minor;
    const int dbVersion = version.number();
    const int checkVersion = version.checkNumber();

    if (dbVersion > programVersion) {
        m_message = {MDataMessage::Kind::Critical, tr("Błąd otwarcia bazy danych"),
                     tr("Nie można otwierać bazy stworzonej przez program w późniejszej wersji.<br>")
                         + tr("Baza danych została stworzona przez program w wersji %1.%2.<br>")
                               .arg(dbMajor)
                               .arg(dbMinor)
                         + tr("Program jest w wersji %1.%2.").arg(programMajor).arg(programMinor)};
        return Outcome::Newer;
    }

    // A damaged file is neither copied over a good backup nor upgraded; the
    // whole check reads every page, so it runs only when one of them is due.
    const bool upgradeDue = checkVersion < programVersion;
    const bool dailyBackupDue = m_steps.dailyBackupDue && m_steps.dailyBackupDue()
        && (upgradeDue || !m_steps.checkLater || !m_steps.checkLater());
    if ((upgradeDue || dailyBackupDue) && !checkPages(path))
        return Outcome::Unusable;
    if (!holdFile(path))
        return Outcome::Busy;
    if (dailyBackupDue && m_steps.backupDb)
        m_steps.backupDb(QString());

    m_creating = upgradeDue && dbVersion == 0 && holdsNoTable();
    if (upgradeDue && !upgrade(dbMajor, dbMinor))
        return settled(path) ? Outcome::UpgradeFailed : Outcome::Busy;
    if (!settled(path))
        return Outcome::Busy;

    // The working tables and fingerprints are tried again at the next start;
    // a failure here only has to leave no transaction open.
    cleanDb();
    if (!settled(path))
        return Outcome::Busy;
    if (m_steps.cleanDisk)
        m_steps.cleanDisk();
    const QStringList skippedLogos = writeSellerLogos(m_pathTemp);
    if (!skippedLogos.isEmpty())
        m_message = {MDataMessage::Kind::Warning, tr("Logo sprzedawcy"),
                     tr("Logo tych sprzedawców nie zostanie wydrukowane:") + QStringLiteral("<br>")
                         + skippedLogos.join(QStringLiteral("<br>")) + QStringLiteral("<br>")
                         + tr("Załaduj mniejszy obrazek albo wybierz większe zmniejszenie na zakładce „Faktury” "
                              "w oknie sprzedawcy.")};
    // An upgrade may have made the triggers that note the changed copies: the copies
    // written before them are all looked at once.
    MInvoiceCopies::updateMd5(upgradeDue ? MInvoiceCopies::Scope::Every : MInvoiceCopies::Scope::Changed);
    // The buyer keys that the upgrade, another program or another version of the
    // collation left empty or stale; a key not written leaves its list sorting by names.
    MBuyerOrderKeys::refreshAtStart();
    // The check of every page and the upgrade's repair leave the whole file's pages behind.
    if (upgradeDue || dailyBackupDue)
        MMemoryRelease::afterLargeWork();
    return settled(path) ? Outcome::Opened : Outcome::Busy;
}

bool MDbOpening::upgrade(int dbMajor, int dbMinor)
{
    if (m_steps.backupDb)
        m_steps.backupDb(backupSuffix(dbMajor, dbMinor));

    // Every block up to the program's version runs, as if the version row
    // already held it; the row itself is written only once the script has
    // run without a real error, so that a failed upgrade is retried.
    const MSqlScriptRunner::Versions versions { programVersion, programVersion, programVersion };
    const MSqlScriptRunner::Result result = MSqlScriptRunner::run(QStringLiteral(":/sql/invoice.sql"), false,
                                                                  versions);
    if (!result.ok()) {
        const QString unread = tr("Nie można odczytać skryptu bazy danych.");
        reportUpgradeFailure(dbMajor, dbMinor, result.opened ? result.firstError : unread,
                             result.opened ? result.firstCause : unread);
        return false;
    }

    // The version row and the repair's migrations are one transaction: a
    // program killed during the repair leaves the old version, and the next
    // start runs the whole upgrade again rather than skipping the migrations.
    const QString begun = MSqlTransaction::begin();
    if (!begun.isEmpty()) {
        reportUpgradeFailure(dbMajor, dbMinor, begun);
        return false;
    }
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE _version SET num_major = :num_major, num_minor = :num_minor, "
                                 "num_special = :num_special, check_num_major = :check_num_major, "
                                 "check_num_minor = :check_num_minor WHERE id = 1"));
    query.bindValue(QStringLiteral(":num_major"), programMajor);
    query.bindValue(QStringLiteral(":num_minor"), programMinor);
    // Empty text, not a null QString: that would bind NULL to a NOT NULL column.
    query.bindValue(QStringLiteral(":num_special"), QStringLiteral(""));
    query.bindValue(QStringLiteral(":check_num_major"), programMajor);
    query.bindValue(QStringLiteral(":check_num_minor"), programMinor);
    if (!query.exec() || query.numRowsAffected() != 1) {
        const QString error = MSqlErrorText::reason(query.lastError());
        MSqlTransaction::rollback();
        reportUpgradeFailure(dbMajor, dbMinor, error);
        return false;
    }

    // A repair that ended undone leaves the version row without the
    // migrations it stands for: the upgrade is undone with it.
    const QString repaired = m_steps.repairDb ? m_steps.repairDb(dbMajor * 1000 + dbMinor) : QString();
    if (!repaired.isEmpty()) {
        MSqlTransaction::rollback();
        MOptions::loadOptions();
        reportUpgradeFailure(dbMajor, dbMinor, repaired);
        return false;
    }
    const MSqlCommit committed = MSqlTransaction::commit();
    if (committed.outcome() == MSqlCommit::Outcome::NotStored) {
        MOptions::loadOptions();
        reportUpgradeFailure(dbMajor, dbMinor, committed.reason());
        return false;
    }
    if (!committed.isClean())
        m_message = committed.message(tr("Aktualizacja bazy danych"), QString());
    return committed.isStored();
}

bool MDbOpening::accessible(const QString& path, MDataMessage* failure, bool* busy)
{
    const QSqlDatabase connection = QSqlDatabase::database();
    sqlite3* db = MSqliteHandle::of(connection);
    // Another program's lock is told at once rather than after every statement's wait.
    sqlite3_busy_timeout(db, busyCheckMilliseconds);
    QSqlQuery query(connection);
    const bool read = query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next();
    const int code = query.lastError().nativeErrorCode().toInt() & 0xFF;
    query.finish();
    sqlite3_busy_timeout(db, busyMilliseconds);
    if (read)
        return true;
    const bool held = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    if (busy)
        *busy = held;
    *failure = held ? busyFile(path) : damaged(path, QString(), query.lastError().databaseText());
    return false;
}

MDataMessage MDbOpening::busyFile(const QString& path)
{
    return {MDataMessage::Kind::Critical, tr("Błąd połączenia z bazą danych"),
            tr("Plik bazy danych %1 jest używany przez inny program.<br>"
               "Zamknij tamten program i spróbuj ponownie albo zamknij ten program.")
                .arg(nativeFile(path))};
}

bool MDbOpening::holdFile(const QString& path)
{
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    // In EXCLUSIVE locking mode the lock of a write stays after its end;
    // ended without a commit, which a file refusing writes would turn down.
    const int code = sqlite3_exec(db, "BEGIN EXCLUSIVE; ROLLBACK", nullptr, nullptr, nullptr) & 0xFF;
    if (sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED)
        return true;
    m_message = busyFile(path);
    return false;
}

bool MDbOpening::settled(const QString& path)
{
    if (MSqlTransaction::isIdle())
        return true;
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    const int code = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK && sqlite3_get_autocommit(db) != 0)
        return true;
    m_message = busyFile(path);
    return false;
}

bool MDbOpening::checkFile(const QString& path)
{
    const QString title = tr("Błąd otwarcia bazy danych");
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());

    // A file cut short is told by its size before any page beyond its end is needed.
    const qint64 pageSize = sqlValue(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 pages = sqlValue(QStringLiteral("PRAGMA page_count")).toLongLong();
    const qint64 size = QFileInfo(path).size();
    if (pageSize > 0 && size < pages * pageSize) {
        reportDamaged(path, tr("plik ma %1 bajtów, a jego strony zajmują %2").arg(size).arg(pages * pageSize));
        return false;
    }

    // SQLite also opens read-only a file whose header names a write version
    // it does not know (byte 18), which no program ever writes.
    const int writeVersion = headerWriteVersion(path);
    if (writeVersion != 1 && writeVersion != 2) {
        reportDamaged(path, tr("nagłówek pliku podaje nieznaną wersję zapisu %1").arg(writeVersion));
        return false;
    }

    // SQLite opens a file it may not write read-only; a folder it may not
    // write takes the journal, so every change would fail.
    const QFileInfo file(path);
    if (sqlite3_db_readonly(db, "main") == 1 || !QFileInfo(file.absolutePath()).isWritable()) {
        m_message = {MDataMessage::Kind::Critical, title,
                     tr("Plik bazy danych %1 albo jego katalog jest tylko do odczytu.<br>"
                        "Program potrzebuje prawa zapisu do pliku i do katalogu, w którym leży.")
                         .arg(nativeFile(path))};
        return false;
    }
    return true;
}

bool MDbOpening::checkPages(const QString& path)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        reportDamaged(path, QString(), query.lastError().databaseText());
        return false;
    }
    QStringList problems;
    while (query.next() && problems.size() < 3)
        problems << query.value(0).toString();
    if (problems != QStringList{QStringLiteral("ok")}) {
        reportDamaged(path, QString(), problems.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

void MDbOpening::reportDamaged(const QString& path, const QString& finding, const QString& sqliteText)
{
    m_message = damaged(path, finding, sqliteText);
}

MDataMessage MDbOpening::damaged(const QString& path, const QString& finding, const QString& sqliteText)
{
    const QString found = finding.isEmpty() ? QString() : QStringLiteral(": ") + finding;
    return {MDataMessage::Kind::Critical, tr("Błąd otwarcia bazy danych"),
            tr("Plik bazy danych %1 jest uszkodzony%2.<br>"
               "Program nie zmienił go, nie zrobił z niego kopii zapasowej i nie otworzy go. "
               "Kopie zapasowe z wcześniejszych dni są w katalogu data/backup.")
                .arg(nativeFile(path), QString(found + MSqlErrorText::details(sqliteText)).toHtmlEscaped())};
}

MDataMessage MDbOpening::message() const
{
    return m_message;
}

void MDbOpening::reportUpgradeFailure(int dbMajor, int dbMinor, const QString& error, const QString& cause)
{
    // A new file has no version to stay in and nothing to copy before the upgrade;
    // which line of the program's own script met the failure is nothing to the user.
    if (m_creating) {
        m_message = {MDataMessage::Kind::Critical, tr("Błąd tworzenia bazy danych"),
                     tr("Nie można utworzyć bazy danych w pliku %1; program spróbuje ponownie przy następnym "
                        "uruchomieniu.<br>Błąd: %2")
                         .arg(nativeFile(QSqlDatabase::database().databaseName()),
                              (cause.isEmpty() ? error : cause).toHtmlEscaped())};
        return;
    }
    // The copy is named only when there is one: on a full disk it was never made.
    const QString copy = m_steps.backupFile ? m_steps.backupFile(backupSuffix(dbMajor, dbMinor)) : QString();
    const QFileInfo copyFile(copy);
    const QString kept = !copy.isEmpty() && copyFile.isFile() && copyFile.size() > 0
        ? tr("Baza danych pozostaje w wersji %1.%2, a jej kopia sprzed aktualizacji jest w pliku %3.<br>")
              .arg(dbMajor)
              .arg(dbMinor)
              .arg(nativeFile(copy))
        : tr("Baza danych pozostaje w wersji %1.%2; kopii sprzed aktualizacji program nie zapisał.<br>")
              .arg(dbMajor)
              .arg(dbMinor);
    m_message = {MDataMessage::Kind::Critical, tr("Błąd aktualizacji bazy danych"),
                 tr("Nie można zaktualizować bazy danych do wersji %1.%2.<br>").arg(programMajor).arg(programMinor)
                     + kept + tr("Błąd: %1").arg(error.toHtmlEscaped())};
}
