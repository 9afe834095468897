#include "data/import/MImportWatch.h"

#include "data/db/MSellerLogoSize.h"
#include "data/db/MSqlErrorText.h"
#include "data/db/MSqliteHandle.h"
#include "data/import/MImportStatements.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QStorageInfo>

// The header declares the pre-update hook only for a library built with it,
// as the system's SQLite is; without it the program does not link.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace {

// The progress handler runs after this many steps of SQLite's machine.
const int progressSteps = 1000;
const qint64 pollMilliseconds = 50;
// The largest amount the recomputation adds up to the cent: a double holds
// 15 significant digits, so sums of such values with their cents stay exact.
const double largestNumber = 1e12;
// How much of a refused statement its message quotes.
const int quotedLength = 200;
// The most an import adds without asking, unless a tenth of the free space is less.
const qint64 defaultBoundBytes = qint64(100) << 20;
// The bound is checked before a line once the lines since the last check
// ran this long: SQLite prepares its page count anew at every reading,
// which costs more than a short line.
const qint64 boundCheckNanoseconds = 200 * 1000;
// The pages' limit lies this far past the bound, which a line of one row
// (32 MB at most) and what the lines before it wrote since the last check
// never reach: a line that does is one of many rows, which SQLite undoes alone.
const qint64 lineMarginBytes = qint64(64) << 20;

// A record and the rows that belong to it: a row whose record is gone is an orphan.
struct RelationRow
{
    const char* child;
    const char* column;
    const char* parent;
    const char* what;
};

const RelationRow relations[] = {
    {"invoice_product_misc", "id_invoice", "invoice", QT_TRANSLATE_NOOP("MImportWatch", "pozycje bez dokumentu")},
    {"invoice_product_misc", "id_product", "invoice_product",
     QT_TRANSLATE_NOOP("MImportWatch", "pozycje bez swojego produktu")},
    {"invoice_summary_vat", "id_invoice", "invoice",
     QT_TRANSLATE_NOOP("MImportWatch", "podsumowania stawek VAT bez dokumentu")},
    {"invoice_correct_misc", "id_invoice", "invoice",
     QT_TRANSLATE_NOOP("MImportWatch", "przyczyny korekt bez dokumentu")},
    {"invoice_join", "id_invoice", "invoice", QT_TRANSLATE_NOOP("MImportWatch", "powiązania bez dokumentu")},
};

bool sameValue(sqlite3_value* a, sqlite3_value* b)
{
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return false;
    switch (type) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    case SQLITE_NULL:
        return true;
    default:
        return sqlite3_value_bytes(a) == sqlite3_value_bytes(b)
            && std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), size_t(sqlite3_value_bytes(a))) == 0;
    }
}

// The value as the message shows it when the recomputation cannot take it; empty when it can.
QString unusable(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_value_int64(value);
        return std::abs(double(number)) > largestNumber ? QString::number(number) : QString();
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_value_double(value);
        if (std::isfinite(number) && std::abs(number) <= largestNumber)
            return QString();
        return std::isinf(number) ? QString::fromLatin1(number > 0 ? "inf" : "-inf") : QString::number(number, 'g', 15);
    }
    case SQLITE_TEXT:
        return QLatin1Char('\'')
            + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value))
            + QLatin1Char('\'');
    case SQLITE_BLOB:
        return QCoreApplication::translate("MImportWatch", "dane binarne");
    default:
        return QString();
    }
}

// The free space of the disk that holds the database file; -1 when unknown.
qint64 freeBytes(sqlite3* db)
{
    return QStorageInfo(QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, "main"))).absolutePath()).bytesAvailable();
}

} // namespace

MImportWatch::Changes& MImportWatch::Changes::operator+=(const Changes& other)
{
    inserted += other.inserted;
    updated += other.updated;
    deleted += other.deleted;
    existingUpdated += other.existingUpdated;
    existingDeleted += other.existingDeleted;
    return *this;
}

MImportWatch::MImportWatch(const Control& control)
    : m_control(control)
    , m_db(MSqliteHandle::of(QSqlDatabase::database()))
{
}

QString MImportWatch::runBegins()
{
    if (!m_db)
        return QString();
    MImportStatements sql(m_db);
    m_settings.read(sql);
    // The schema gives amounts, prices, rates and quantities the type NUMBER(p, s).
    sql.each("SELECT m.name, c.cid, c.name FROM sqlite_master m JOIN pragma_table_info(m.name) c "
             "WHERE m.type = 'table' AND upper(c.type) LIKE 'NUMBER%'",
             [this](sqlite3_stmt* statement) {
                 m_numberColumns[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))]
                     .append({sqlite3_column_int(statement, 1),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)))});
             });
    sql.each("SELECT cid, name FROM pragma_table_info('seller_logo')", [this](sqlite3_stmt* statement) {
        const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        const int index = sqlite3_column_int(statement, 0);
        if (name == "id_seller")
            m_logoColumns.idSeller = index;
        else if (name == "zoom")
            m_logoColumns.zoom = index;
        else if (name == "data")
            m_logoColumns.data = index;
    });
    m_orphansBefore = orphanCounts(sql);
    QString failed = setBound(sql);
    if (failed.isEmpty())
        failed = m_keys.readTaken(m_db);
    if (!failed.isEmpty())
        return tr("nie można odczytać bazy danych przed importem: %1").arg(failed);
    sqlite3_preupdate_hook(m_db, &MImportWatch::preupdate, this);
    sqlite3_progress_handler(m_db, progressSteps, &MImportWatch::progress, this);
    m_pollClock.start();
    m_lineClock.start();
    m_boundClock.start();
    return QString();
}

MImportWatch::~MImportWatch()
{
    stopWatching();
    sqlite3_finalize(m_pageCount);
    sqlite3_finalize(m_unbound);
}

void MImportWatch::stopWatching()
{
    if (!m_db)
        return;
    sqlite3_preupdate_hook(m_db, nullptr, nullptr);
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    liftBound();
}

MRowIdRanges MImportWatch::insertedRows(const QString& table) const
{
    const auto found = m_tables.find(table.toUtf8());
    return found == m_tables.end() ? MRowIdRanges() : found->second.inserted;
}

MImportWatch::Changes MImportWatch::changes(const QString& table) const
{
    const auto found = m_tables.find(table.toUtf8());
    return found == m_tables.end() ? Changes() : found->second.kept;
}

void MImportWatch::liftBound()
{
    if (m_maxPagesBefore > 0) {
        sqlite3_reset(m_unbound);
        sqlite3_step(m_unbound);
        sqlite3_reset(m_unbound);
    }
    m_maxPagesBefore = 0;
}

// SQLite's own limit of the file's pages stops the line that would pass the
// bound, however many rows one statement makes (a recursive INSERT of blobs
// grows the file by gigabytes); the line fails as on a full disk.
QString MImportWatch::setBound(MImportStatements& sql)
{
    if (m_control.maxAddedBytes < 0)
        return sql.error();
    m_boundBytes = m_control.maxAddedBytes;
    if (m_boundBytes == 0) {
        const qint64 free = freeBytes(m_db);
        m_boundByDisk = free > 0 && free / 10 < defaultBoundBytes;
        m_boundBytes = m_boundByDisk ? free / 10 : defaultBoundBytes;
    }
    m_pageSize = sql.number("PRAGMA page_size");
    m_pagesBefore = sql.number("PRAGMA page_count");
    const qint64 maxPages = sql.number("PRAGMA max_page_count");
    const QByteArray unbound = "PRAGMA max_page_count = " + QByteArray::number(maxPages);
    if (!sql.error().isEmpty())
        return sql.error();
    if (sqlite3_prepare_v2(m_db, "PRAGMA page_count", -1, &m_pageCount, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(m_db, unbound.constData(), unbound.size(), &m_unbound, nullptr) != SQLITE_OK)
        return MSqlErrorText::reason(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_maxPagesBefore = maxPages;
    sql.run("PRAGMA max_page_count = "
            + QByteArray::number(m_pagesBefore + qMax<qint64>(1, (m_boundBytes + lineMarginBytes) / qMax<qint64>(1, m_pageSize))));
    return sql.error();
}

bool MImportWatch::withinBound()
{
    if (m_maxPagesBefore <= 0)
        return true;
    // Reset at once: a statement left running would keep a table from being dropped.
    const bool read = sqlite3_step(m_pageCount) == SQLITE_ROW;
    const qint64 pages = read ? sqlite3_column_int64(m_pageCount, 0) : m_pagesBefore;
    if (!read)
        m_failure = tr("nie można odczytać rozmiaru bazy danych: %1")
                        .arg(MSqlErrorText::reason(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db))));
    sqlite3_reset(m_pageCount);
    return (pages - m_pagesBefore) * m_pageSize <= m_boundBytes;
}

bool MImportWatch::boundLetsGoOn()
{
    const bool within = withinBound();
    return m_failure.isEmpty() && (within || goPastBound());
}

bool MImportWatch::goPastBound()
{
    if (m_control.goPastBound && m_control.goPastBound(m_boundBytes, m_boundByDisk)) {
        liftBound();
        return true;
    }
    m_pastBound = true;
    m_cancelled = true;
    return false;
}

qint64 MImportWatch::boundBytes() const
{
    return m_boundBytes;
}

bool MImportWatch::boundByDisk() const
{
    return m_boundByDisk;
}

bool MImportWatch::pastBound() const
{
    return m_pastBound;
}

QVector<qint64> MImportWatch::orphanCounts(MImportStatements& sql) const
{
    // Grouped by the record they belong to, which the child's index gives in
    // order: each record is looked for once, not once for each of its rows.
    QVector<qint64> counts;
    for (const RelationRow& relation : relations)
        counts << sql.number(QByteArray("SELECT IFNULL(SUM(rows), 0) FROM (SELECT c.") + relation.column
                             + " AS record, count(*) AS rows FROM " + relation.child + " c GROUP BY c."
                             + relation.column + ") WHERE NOT EXISTS (SELECT 1 FROM " + relation.parent
                             + " p WHERE p.id = record)");
    return counts;
}

bool MImportWatch::poll()
{
    if (m_pollClock.elapsed() < pollMilliseconds)
        return true;
    m_pollClock.restart();
    if (m_control.keepGoing && !m_control.keepGoing(m_done))
        m_cancelled = true;
    return !m_cancelled;
}

bool MImportWatch::lineStarts(qint64 position, qint64 size)
{
    m_done = size > 0 ? double(position) / double(size) : 1;
    dropLine();
    m_lineRefusal.clear();
    m_interruption.clear();
    m_lineClock.restart();
    // What the lines before added passed the bound: the question comes
    // before this line runs, and nothing runs twice.
    if (m_boundClock.nsecsElapsed() >= boundCheckNanoseconds) {
        m_boundClock.restart();
        if (!boundLetsGoOn())
            return false;
    }
    return poll();
}

QString MImportWatch::lineEnded(bool ran, const QByteArray& statement, const QString& table)
{
    // A disk with room left: one line of many rows met the pages' limit,
    // not the disk's end. SQLite undid that statement alone; with the
    // user's leave it runs again without the bound, and the import goes on
    // from there.
    if (!ran && m_maxPagesBefore > 0 && (sqlite3_errcode(m_db) & 0xFF) == SQLITE_FULL
        && freeBytes(m_db) > m_boundBytes) {
        m_lineAgain = goPastBound();
        return QString();
    }
    if (!ran || !m_lineRefusal.isEmpty()) {
        if (m_cancelled)
            return QString();
        noteFailedLine(statement, table);
        if (!ran)
            return QString();
        const QString text = QString::fromUtf8(statement);
        const QString quoted = text.size() > quotedLength ? text.left(quotedLength) + QStringLiteral("…") : text;
        return m_lineRefusal + tr("; polecenie pominięto: %1").arg(quoted);
    }
    keepLine();
    return QString();
}

void MImportWatch::noteFailedLine(const QByteArray& statement, const QString& table)
{
    m_keys.lineFailed(statement, table);
    for (TableWatch* table : m_lineTables) {
        table->lineUndone.unite(table->lineInserted);
        m_keys.rowsFailed(table->name, table->lineUndone);
    }
}

void MImportWatch::lineUndone()
{
    for (TableWatch* table : m_lineTables) {
        table->lineUndone.unite(table->lineInserted);
        table->lineInserted = MRowIdRanges();
        table->line = Changes();
    }
}

// What the running line did is forgotten.
void MImportWatch::dropLine()
{
    for (TableWatch* table : m_lineTables) {
        table->line = Changes();
        table->lineInserted = MRowIdRanges();
        table->lineUndone = MRowIdRanges();
        table->inLine = false;
    }
    m_lineTables.clear();
}

// What the line did goes to its batch.
void MImportWatch::keepLine()
{
    for (TableWatch* table : m_lineTables) {
        table->batch += table->line;
        table->batchInserted.unite(table->lineInserted);
        if (!table->inBatch) {
            table->inBatch = true;
            m_batchTables.push_back(table);
        }
    }
    dropLine();
}

void MImportWatch::batchKept()
{
    for (TableWatch* table : m_batchTables) {
        table->kept += table->batch;
        table->inserted.unite(table->batchInserted);
    }
    dropBatch();
}

void MImportWatch::batchUndone()
{
    dropLine();
    dropBatch();
}

// What the running batch did is forgotten.
void MImportWatch::dropBatch()
{
    for (TableWatch* table : m_batchTables) {
        table->batch = Changes();
        table->batchInserted = MRowIdRanges();
        table->inBatch = false;
    }
    m_batchTables.clear();
}

bool MImportWatch::lineAgain()
{
    const bool again = m_lineAgain;
    m_lineAgain = false;
    return again;
}

bool MImportWatch::holdsTakenKeys(const QString& table, const QString& key) const
{
    return MImportKeys::holds(table, key);
}

void MImportWatch::lineScanned(const MSqlInsertLine& line)
{
    m_keys.lineScanned(line);
}

QString MImportWatch::takenTable(const MSqlInsertLine& line) const
{
    return m_keys.takenTable(line);
}

QString MImportWatch::failure() const
{
    return m_failure;
}

QString MImportWatch::linesDone()
{
    m_lineClock.restart();
    dropLine();
    m_lineRefusal.clear();
    QHash<QString, MRowIdRanges> inserted;
    for (const auto& table : m_tables) {
        if (!table.second.inserted.isEmpty())
            inserted.insert(table.second.name, table.second.inserted);
    }
    // The rows brought over were checked as their lines set them aside, and
    // only their links change on the way.
    m_bringingOver = true;
    const QString failed = m_keys.bringOver(m_db, inserted);
    m_bringingOver = false;
    if (!failed.isEmpty())
        return tr("nie można zapisać wierszy pod nowymi identyfikatorami: %1").arg(failed);
    if (!m_lineRefusal.isEmpty())
        return m_lineRefusal;
    keepLine();
    batchKept();

    // What the file leaves, read with nothing to cancel: the question comes next.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    MImportStatements sql(m_db);
    const QVector<qint64> after = orphanCounts(sql);
    m_settingLines = m_settings.changedLines(sql);
    if (!sql.error().isEmpty())
        return tr("nie można odczytać bazy danych po imporcie: %1").arg(sql.error());
    m_orphans.clear();
    for (int i = 0; i < after.size() && i < m_orphansBefore.size(); ++i) {
        if (after[i] > m_orphansBefore[i])
            m_orphans << tr(relations[i].what) + QStringLiteral(": ") + QString::number(after[i] - m_orphansBefore[i]);
    }
    m_orphans << m_keys.setAsideLines();
    return QString();
}

QString MImportWatch::interruption() const
{
    return m_interruption;
}

bool MImportWatch::cancelled() const
{
    return m_cancelled || !m_failure.isEmpty();
}

void MImportWatch::preupdate(void* watch, sqlite3* db, int op, const char* database, const char* table,
                             qint64 oldKey, qint64 newKey)
{
    // SQLite's own tables (the AUTOINCREMENT counters) and the temporary ones are no data of the user.
    if (qstrncmp(table, "sqlite_", 7) == 0)
        return;
    // Nor is what the schema's triggers write: the copies they note for the next start.
    if (sqlite3_preupdate_depth(db) > 0)
        return;
    auto* self = static_cast<MImportWatch*>(watch);
    if (qstrcmp(database, "main") != 0) {
        // Rows with taken keys go to temporary tables of the same columns,
        // and from there to their own at the end: what a line writes there
        // is checked as well.
        static const QByteArray shadow = MSqlScriptRunner::shadowTable(QString()).toUtf8();
        static const QByteArray held = MSqlScriptRunner::heldTable(QString()).toUtf8();
        if (op != SQLITE_INSERT || qstrcmp(database, "temp") != 0 || !self->m_lineRefusal.isEmpty()
            || self->m_bringingOver)
            return;
        if (qstrncmp(table, shadow.constData(), uint(shadow.size())) == 0)
            self->checkValues(db, op, self->tableWatch(table + shadow.size()));
        else if (qstrncmp(table, held.constData(), uint(held.size())) == 0)
            self->checkValues(db, op, self->tableWatch(table + held.size()));
        return;
    }
    if (op == SQLITE_DELETE || (op == SQLITE_UPDATE && oldKey != newKey))
        self->m_keys.keysChanged(table);
    TableWatch& watched = self->tableWatch(table);
    self->rowChanged(op, watched, oldKey, newKey);
    if (op != SQLITE_DELETE && self->m_lineRefusal.isEmpty() && !self->m_bringingOver)
        self->checkValues(db, op, watched);
}

MImportWatch::TableWatch& MImportWatch::tableWatch(const char* table)
{
    // The rows of a line mostly go to the table of the row before.
    if (m_lastTable && qstrcmp(m_lastTable->utf8Name.constData(), table) == 0)
        return *m_lastTable;
    auto found = m_tables.find(QByteArray::fromRawData(table, int(qstrlen(table))));
    if (found == m_tables.end()) {
        TableWatch watch;
        watch.utf8Name = QByteArray(table);
        watch.name = QString::fromUtf8(table);
        const auto columns = m_numberColumns.constFind(watch.name);
        watch.numberColumns = columns == m_numberColumns.cend() ? nullptr : &*columns;
        watch.logo = watch.name == QLatin1String("seller_logo");
        found = m_tables.emplace(watch.utf8Name, std::move(watch)).first;
    }
    m_lastTable = &found->second;
    return *m_lastTable;
}

void MImportWatch::rowChanged(int op, TableWatch& table, qint64 oldKey, qint64 newKey)
{
    if (!table.inLine) {
        table.inLine = true;
        m_lineTables.push_back(&table);
    }
    Changes& line = table.line;
    switch (op) {
    case SQLITE_INSERT:
        ++line.inserted;
        table.lineInserted.insert(newKey);
        break;
    case SQLITE_UPDATE:
        ++line.updated;
        if (!table.owns(oldKey))
            ++line.existingUpdated;
        else if (oldKey != newKey)
            table.lineInserted.insert(newKey);
        break;
    case SQLITE_DELETE:
        ++line.deleted;
        if (!table.owns(oldKey))
            ++line.existingDeleted;
        break;
    default:
        break;
    }
}

void MImportWatch::checkValues(sqlite3* db, int op, const TableWatch& table)
{
    if (table.logo) {
        checkLogo(db, op);
        return;
    }
    if (!table.numberColumns)
        return;
    for (const Column& column : *table.numberColumns) {
        sqlite3_value* value = nullptr;
        if (sqlite3_preupdate_new(db, column.index, &value) != SQLITE_OK || !value)
            continue;
        // A value that was there before is not the import's to answer for.
        sqlite3_value* old = nullptr;
        if (op == SQLITE_UPDATE && sqlite3_preupdate_old(db, column.index, &old) == SQLITE_OK && old
            && sameValue(old, value))
            continue;
        const QString shown = unusable(value);
        if (!shown.isEmpty()) {
            m_lineRefusal = tr("kolumna %1.%2 wymaga liczby zapisanej z kropką dziesiętną, o wartości "
                               "bezwzględnej najwyżej %3, a polecenie wpisuje do niej %4")
                                .arg(table.name, column.name, QString::number(qint64(largestNumber)), shown);
            return;
        }
    }
}

// Every start writes the stored logos and every printout places them: a logo
// whose image is larger than the seller dialog makes (its header may declare
// any size in a few bytes) would be decoded at that size each time.
void MImportWatch::checkLogo(sqlite3* db, int op)
{
    sqlite3_value* zoom = nullptr;
    sqlite3_value* data = nullptr;
    sqlite3_value* idSeller = nullptr;
    if (m_logoColumns.zoom < 0 || m_logoColumns.data < 0
        || sqlite3_preupdate_new(db, m_logoColumns.zoom, &zoom) != SQLITE_OK || !zoom
        || sqlite3_preupdate_new(db, m_logoColumns.data, &data) != SQLITE_OK || !data)
        return;
    if (op == SQLITE_UPDATE) {
        sqlite3_value* oldZoom = nullptr;
        sqlite3_value* oldData = nullptr;
        if (sqlite3_preupdate_old(db, m_logoColumns.zoom, &oldZoom) == SQLITE_OK && oldZoom
            && sqlite3_preupdate_old(db, m_logoColumns.data, &oldData) == SQLITE_OK && oldData
            && sameValue(oldZoom, zoom) && sameValue(oldData, data))
            return;
    }
    const QByteArray image(static_cast<const char*>(sqlite3_value_blob(data)), sqlite3_value_bytes(data));
    QString refusal;
    if (MSellerLogoSize::reduced(image, sqlite3_value_int(zoom), &refusal).isValid())
        return;
    const bool seller = m_logoColumns.idSeller >= 0
        && sqlite3_preupdate_new(db, m_logoColumns.idSeller, &idSeller) == SQLITE_OK && idSeller;
    m_lineRefusal = tr("logo sprzedawcy nr %1 (tabela seller_logo): %2")
                        .arg(seller ? QString::number(sqlite3_value_int64(idSeller)) : QStringLiteral("?"), refusal);
}

int MImportWatch::progress(void* watch)
{
    auto* self = static_cast<MImportWatch*>(watch);
    if (self->m_lineClock.elapsed() > self->m_control.lineMilliseconds) {
        self->m_interruption = tr("polecenie trwało dłużej niż %1 s i zostało przerwane")
                                   .arg(self->m_control.lineMilliseconds / 1000.0);
        return 1;
    }
    if (!self->poll()) {
        self->m_interruption = tr("import przerwano");
        return 1;
    }
    return 0;
}

bool MImportWatch::commitWanted()
{
    if (!boundLetsGoOn())
        return false;

    QStringList existing;
    for (const auto& table : m_tables) {
        const Changes& kept = table.second.kept;
        if (kept.existingUpdated > 0 || kept.existingDeleted > 0)
            existing << tr("%1: zmienione %2, usunięte %3")
                            .arg(table.second.name)
                            .arg(kept.existingUpdated)
                            .arg(kept.existingDeleted);
    }
    const QStringList& settings = m_settingLines;
    if ((existing.isEmpty() && m_keys.movedLines().isEmpty() && settings.isEmpty()) || !m_control.confirm)
        return true;
    QStringList parts;
    if (!existing.isEmpty())
        parts << tr("Import zmienia lub usuwa wiersze, które były w bazie danych przed nim:") + QStringLiteral("<br>")
                     + existing.join(QStringLiteral("<br>"));
    if (!m_orphans.isEmpty())
        parts << tr("Po imporcie zostaną wiersze bez rekordu, do którego należą:") + QStringLiteral("<br>")
                     + m_orphans.join(QStringLiteral("<br>"));
    if (!m_keys.movedLines().isEmpty())
        parts << tr("Identyfikatory tych wierszy pliku zajmują w bazie inne dane; import zapisze je pod nowymi "
                    "identyfikatorami, a wiersze pliku powiązane z nimi pójdą za nimi:")
                     + QStringLiteral("<br>") + m_keys.movedLines().join(QStringLiteral("<br>"));
    if (!settings.isEmpty()) {
        QStringList escaped;
        for (const QString& line : settings)
            escaped << line.toHtmlEscaped();
        parts << tr("Import dodaje lub zmienia ustawienia programu:") + QStringLiteral("<br>")
                     + escaped.join(QStringLiteral("<br>"));
    }
    QString question = parts.join(QStringLiteral("<br>"));
    question += QStringLiteral("<br>")
                + tr("Czy zapisać zmiany z importu? Wybierz „Nie”, aby baza danych pozostała bez zmian.");
    return m_control.confirm(question);
}

QStringList MImportWatch::orphans() const
{
    return m_orphans;
}

QStringList MImportWatch::changeLines() const
{
    QStringList lines;
    for (const auto& table : m_tables) {
        const Changes& kept = table.second.kept;
        if (kept.inserted > 0 || kept.updated > 0 || kept.deleted > 0)
            lines << tr("%1: dodane %2, zmienione %3, usunięte %4")
                         .arg(table.second.name)
                         .arg(kept.inserted)
                         .arg(kept.updated)
                         .arg(kept.deleted);
    }
    return lines;
}
