#include "data/program/MSqlScriptRun.h"

#include "data/db/MChosenFile.h"
#include "data/db/MSqlInsertLine.h"
#include "data/db/MSqlTransaction.h"
#include "data/db/MSqliteHandle.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <sqlite3.h>

namespace {

// Longer lines are no statements of the format; their bytes are never held.
const int maxLineLength = 32 * 1024 * 1024;

// The lines of a watched run kept under one savepoint.
const int batchLines = 256;

QString tr(const char* text)
{
    return QCoreApplication::translate("MSqlScriptRunner", text);
}

// The failures a repeated run of the schema script causes by design.
bool isRepeatFailure(const QString& sqliteText)
{
    const QString text = sqliteText.trimmed();
    return text.startsWith(QLatin1String("duplicate column name"))
        || text.startsWith(QLatin1String("UNIQUE constraint failed"))
        || text.endsWith(QLatin1String(" already exists"));
}

bool gateOpen(int block, const MSqlScriptRunner::Versions& versions)
{
    return block <= versions.program
        && (versions.database == 0 || block <= versions.database)
        && (versions.check == 0 || block <= versions.check);
}

} // namespace

MSqlScriptRun::MSqlScriptRun(const QString& path, bool localEncoding,
                             std::optional<MSqlScriptRunner::Versions> versions, Rights rights,
                             MSqlScriptRunner::LineObserver* observer)
    : m_path(path)
    , m_localEncoding(localEncoding)
    , m_versions(versions)
    , m_rights(rights)
    , m_observer(observer)
{
}

MSqlScriptRun::Result MSqlScriptRun::exec()
{
    if (m_path.isEmpty())
        return m_result;
    if (!MChosenFile::open(m_path, &m_file, &m_result.notRegular))
        return m_result;
    m_result.opened = true;
    m_size = m_file.size();
    if (!readEncoding())
        return m_result;

    // Without a transaction of its own every line would be written at once
    // and could not be undone: nothing runs then.
    // An import writes from its first line to its last: another program's
    // lock is met here, once, rather than at any of its lines.
    const QString begun =
        m_rights == Rights::Import ? MSqlTransaction::beginWriting() : MSqlTransaction::begin();
    if (!begun.isEmpty()) {
        recordError(tr("nie można rozpocząć transakcji: %1").arg(begun), begun);
        m_result.committed = false;
        return m_result;
    }
    if (!m_versions)
        m_versions = MSqlScriptRunner::databaseVersions();
    const QString unread = m_observer ? m_observer->runBegins() : QString();
    if (!unread.isEmpty()) {
        m_file.close();
        return rollBack(unread, unread);
    }
    runLines();
    m_file.close();
    return finish();
}

bool MSqlScriptRun::readEncoding()
{
    if (m_localEncoding) {
        MSqlLineReader reader(&m_file, m_size, maxLineLength);
        QByteArray line;
        MSqlLineReader::Status status;
        while ((status = reader.next(&line)) != MSqlLineReader::Status::End) {
            if (status == MSqlLineReader::Status::ReadError) {
                m_result.readFailed = true;
                m_result.firstError = m_result.firstCause =
                    tr("nie można odczytać pliku: %1").arg(reader.errorString());
                return false;
            }
            if (status == MSqlLineReader::Status::Line && !line.trimmed().startsWith("--")) {
                m_encoding.add(line);
                if (m_observer)
                    m_observer->lineScanned(MSqlInsertLine(line));
            }
        }
        if (!m_file.seek(0)) {
            m_result.readFailed = true;
            m_result.firstError = m_result.firstCause = tr("nie można odczytać pliku: %1").arg(m_file.errorString());
            return false;
        }
    }
    m_reading = m_localEncoding ? m_encoding.reading() : MSqlFileEncoding::Kind::Utf8;
    if (m_localEncoding)
        m_result.reading = MSqlFileEncoding::name(m_reading);
    m_result.readingGuessed = m_encoding.isGuessed();
    // Told from the lines counted above, which hold every line the run reads.
    m_mixedEncodings = m_localEncoding && m_encoding.hasUnreadable(m_reading);
    return true;
}

void MSqlScriptRun::recordError(const QString& text, const QString& cause)
{
    if (m_result.errors++ == 0) {
        m_result.firstError = text;
        m_result.firstCause = cause;
    }
}

void MSqlScriptRun::lineError(qint64 lineNumber, const QString& sentence, const QString& detail)
{
    recordError(tr("wiersz %1: %2").arg(lineNumber).arg(sentence)
                    + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail),
                detail.isEmpty() ? sentence : detail);
}

void MSqlScriptRun::loseLine(qint64 lineNumber, const QString& cause)
{
    m_lostCause = cause;
    m_lost = tr("wiersz %1: %2").arg(lineNumber).arg(cause);
}

void MSqlScriptRun::runLines()
{
    MSqlScriptGuard guard(MSqliteHandle::of(QSqlDatabase::database()), m_rights);
    if (m_observer)
        guard.setAsideTables(
            [this](const QString& table) { return m_observer->holdsTakenKeys(table, QStringLiteral("id")); });
    MSqlLineReader reader(&m_file, m_size, maxLineLength);
    m_guard = &guard;
    m_reader = &reader;
    QByteArray bytes;
    for (;;) {
        const MSqlLineReader::Mark mark = reader.mark();
        const MSqlLineReader::Status status = reader.next(&bytes);
        if (status == MSqlLineReader::Status::End)
            break;
        if (status == MSqlLineReader::Status::ReadError) {
            m_result.readFailed = true;
            ++m_result.errors;
            m_result.firstError = tr("nie można odczytać pliku do końca (wiersz %1): %2")
                                      .arg(reader.lineNumber() + 1)
                                      .arg(reader.errorString());
            m_result.firstCause = reader.errorString();
            break;
        }
        if (status == MSqlLineReader::Status::TooLong) {
            if (m_gateOpen)
                lineError(reader.lineNumber(), tr("wiersz jest za długi, pominięto go"), QString());
            continue;
        }
        const QByteArray trimmed = bytes.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith("--") || trimmed.startsWith("\xEF\xBB\xBF--")) {
            const int block = MSqlScriptRunner::headerVersion(
                MSqlFileEncoding::decode(trimmed, MSqlFileEncoding::Kind::Utf8).trimmed());
            if (block >= 0)
                m_gateOpen = gateOpen(block, *m_versions);
            continue;
        }
        if (!m_gateOpen)
            continue;
        const qint64 lineNumber = reader.lineNumber();
        if (m_mixedEncodings && MSqlFileEncoding::isUnreadable(MSqlFileEncoding::classify(trimmed), m_reading)) {
            lineError(lineNumber,
                      tr("nie można odczytać tekstu wiersza w kodowaniu %1, w którym odczytano plik; "
                         "pominięto go")
                          .arg(MSqlFileEncoding::name(m_reading)),
                      QString());
            continue;
        }
        const QByteArray statement = MSqlFileEncoding::utf8(trimmed, m_reading);
        if (statement.isEmpty())
            continue;
        if (!runStatement(statement, lineNumber, mark))
            break;
    }
    if (m_batch.open && m_lost.isEmpty() && !m_result.cancelled && !m_result.readFailed)
        keepBatch(reader.lineNumber());
    m_guard = nullptr;
    m_reader = nullptr;
}

bool MSqlScriptRun::runStatement(const QByteArray& statement, qint64 lineNumber, const MSqlLineReader::Mark& mark)
{
    if (m_observer && !m_batch.open) {
        if (!m_guard->runOwn("SAVEPOINT import_batch")) {
            loseLine(lineNumber, tr("nie można rozpocząć zapisu wierszy"));
            return false;
        }
        m_batch = {true, 0, mark, m_result, m_gateOpen};
    }
    if (m_observer && !m_guard->own([&] { return m_observer->lineStarts(m_file.pos(), m_size); }))
        return stopped(lineNumber);
    const MSqlInsertLine insert(statement);
    const Attempt line = attempt(statement, insert, lineNumber,
                                 m_observer && lineNumber <= m_carefulThrough
                                     && m_guard->runOwn("SAVEPOINT import_line"));
    if (!m_lost.isEmpty())
        return false;
    if (m_observer && m_observer->cancelled())
        return stopped(lineNumber);
    const QString interruption = m_observer ? m_observer->interruption() : QString();
    if (line.ran && line.refusal.isEmpty()) {
        // The observer counts the rows set aside.
        if (!line.held && !countSkipped(line.outcome, statement, insert, lineNumber))
            ++m_result.executed;
    } else if (line.ran && !line.undoable) {
        return undoBatch(lineNumber);
    } else if (line.ran) {
        if (!m_guard->runOwn("ROLLBACK TO import_line")) {
            m_lost = tr("wiersz %1: %2; nie można cofnąć jego zmian").arg(lineNumber).arg(line.refusal);
            m_lostCause = line.refusal;
            return false;
        }
        lineError(lineNumber, line.refusal, QString());
    } else if (interruption.isEmpty() && line.outcome.isFileFailure()) {
        // Every next line would fail the same way, and the lines before it
        // would be kept without it: the run ends, and nothing of it stays.
        loseLine(lineNumber, line.outcome.reason());
        return false;
    } else {
        countFailure(line.outcome, statement, insert, lineNumber, interruption);
    }
    if (!m_guard->transactionOpen()) {
        m_lostCause = interruption.isEmpty() ? line.outcome.reason() : interruption;
        m_lost = tr("wiersz %1: baza danych wycofała przy tym poleceniu całą transakcję: %2")
                     .arg(lineNumber)
                     .arg(m_lostCause);
        return false;
    }
    if (line.undoable && !m_guard->runOwn("RELEASE import_line")) {
        loseLine(lineNumber, tr("nie można zakończyć zapisu wiersza"));
        return false;
    }
    // A batch taken back ends after its refused line.
    if (m_batch.open && (++m_batch.lines >= batchLines || lineNumber == m_carefulThrough))
        return keepBatch(lineNumber);
    return true;
}

bool MSqlScriptRun::stopped(qint64 lineNumber)
{
    const QString failed = m_observer->failure();
    if (failed.isEmpty())
        m_result.cancelled = true;
    else
        loseLine(lineNumber, failed);
    return false;
}

MSqlScriptRun::Attempt MSqlScriptRun::attempt(const QByteArray& statement, const MSqlInsertLine& insert,
                                              qint64 lineNumber, bool undoable)
{
    Attempt line;
    line.undoable = undoable;
    for (;;) {
        // Rows known to have taken keys go aside at once, rather than after a failure.
        const QString takenTable = m_observer ? m_observer->takenTable(insert) : QString();
        bool done = false;
        if (!takenTable.isEmpty()) {
            line.outcome = m_guard->holdTakenRows(statement, insert, takenTable);
            // A failure of the rows' own data is told as their table tells it.
            done = line.outcome.ran || line.outcome.isFileFailure() || !m_observer->interruption().isEmpty()
                || !m_guard->transactionOpen();
        }
        if (!done)
            line.outcome = m_guard->runLine(statement, insert);
        line.ran = line.outcome.ran;
        line.held = !takenTable.isEmpty() && done && line.ran;
        // SQLite undid what the failed statement stored: the rows the observer saw are not there.
        if (!line.ran && m_observer && line.outcome.setAside.isEmpty())
            m_observer->lineUndone();
        QString table = line.outcome.setAside;
        QString key = table.isEmpty() ? QString() : QStringLiteral("id");
        if (!line.ran && m_observer && m_guard->transactionOpen()
            && (!table.isEmpty() || line.outcome.takenKey(&table, &key)) && m_observer->holdsTakenKeys(table, key)) {
            // The failed statement left nothing; what runs again may have to be undone.
            line.undoable = line.undoable || m_guard->runOwn("SAVEPOINT import_line");
            line.held = line.undoable && m_guard->holdRows(statement, insert, table, key);
            if (line.undoable && !line.held && !m_guard->runOwn("ROLLBACK TO import_line")) {
                loseLine(lineNumber, tr("nie można cofnąć zmian wiersza"));
                return line;
            }
            line.ran = line.held;
            // Its rows are neither in the database nor set aside: they are lost, never "already there".
            if (!line.held) {
                line.outcome.own = tr("nie można odłożyć wierszy o zajętych identyfikatorach");
                m_observer->lineUndone();
            }
        }
        line.refusal =
            m_observer ? m_guard->own([&] { return m_observer->lineEnded(line.ran, statement, line.outcome.table); }) : QString();
        // The line's first run stopped with nothing of it kept; it runs once more from its start.
        if (!m_observer || !m_observer->lineAgain() || !m_guard->transactionOpen()
            || (line.undoable && !m_guard->runOwn("ROLLBACK TO import_line"))
            || !m_guard->own([&] { return m_observer->lineStarts(m_file.pos(), m_size); }))
            return line;
    }
}

void MSqlScriptRun::countFailure(const MSqlScriptGuard::Outcome& outcome, const QByteArray& statement,
                                 const MSqlInsertLine& insert, qint64 lineNumber, const QString& interruption)
{
    if (!interruption.isEmpty()) {
        lineError(lineNumber, interruption, QString());
    } else if (outcome.own.isEmpty() && outcome.code == SQLITE_AUTH) {
        lineError(lineNumber,
                  m_rights == Rights::Import
                      ? tr("plik importu nie może zmieniać budowy bazy, transakcji, wiersza wersji "
                           "ani tymczasowych tabel programu; polecenie pominięto")
                      : tr("skrypt nie może sterować transakcją; polecenie pominięto"),
                  outcome.reason());
    } else if (outcome.own.isEmpty() && m_rights == Rights::Import
               && (outcome.code == SQLITE_CONSTRAINT_UNIQUE || outcome.code == SQLITE_CONSTRAINT_PRIMARYKEY)) {
        // An imported row meets a key the user's data holds: it is there
        // already only when every value of it is; with other values the
        // user's row stays, which is no error. A row no key holds would be lost.
        const QString table = outcome.table.isEmpty() ? QString::fromUtf8(insert.table()) : outcome.table;
        countStored(m_guard->compareRows(statement, insert, table), table, lineNumber, outcome.reason());
    } else if (outcome.own.isEmpty() && isRepeatFailure(outcome.text)) {
        ++m_result.repeatFailures;
    } else {
        lineError(lineNumber, tr("polecenie nie zostało wykonane"), outcome.reason());
    }
}

bool MSqlScriptRun::countSkipped(const MSqlScriptGuard::Outcome& outcome, const QByteArray& statement,
                                 const MSqlInsertLine& insert, qint64 lineNumber)
{
    // Set only for a line that may skip rows: a plain line has nothing more to count.
    const int rows = insert.rows();
    if (outcome.stored < 0 || m_rights != Rights::Import || (rows > 0 && outcome.stored >= rows))
        return false;
    const QString table = outcome.table.isEmpty() ? QString::fromUtf8(insert.table()) : outcome.table;
    MSqlScriptGuard::Comparison stored = m_guard->compareRows(statement, insert, table);
    // Rows of a select are not counted in the line: its rows are those the
    // shadow table takes, and it stored them all when it stored as many.
    if (rows == 0 && stored.rows <= outcome.stored)
        return false;
    // A row skipped where no other row holds its key broke a rule of its
    // table (NOT NULL, CHECK) or repeated a key of the line: it is lost.
    if (rows > 0 && stored.rows < rows)
        stored.stored = MSqlScriptGuard::Comparison::Stored::Unknown;
    countStored(stored, table, lineNumber,
                tr("baza danych pominęła wiersze polecenia bez zgłoszenia błędu (zapisano %1 z %2)")
                    .arg(outcome.stored)
                    .arg(rows > 0 ? rows : stored.rows));
    return true;
}

void MSqlScriptRun::countStored(const MSqlScriptGuard::Comparison& stored, const QString& table, qint64 lineNumber,
                                const QString& reason)
{
    if (stored.stored == MSqlScriptGuard::Comparison::Stored::Same) {
        ++m_result.repeatFailures;
    } else if (stored.stored == MSqlScriptGuard::Comparison::Stored::Differs) {
        if (m_result.keptStored++ == 0)
            m_result.firstKept =
                tr("wiersz %1, tabela %2: inne wartości w kolumnach: %3").arg(lineNumber).arg(table, stored.columns);
    } else if (stored.stored == MSqlScriptGuard::Comparison::Stored::Missing) {
        lineError(lineNumber, tr("dane różnią się od zapisanych w bazie (tabela %1)").arg(table), QString());
    } else {
        lineError(lineNumber, tr("polecenie nie zostało wykonane"), reason);
    }
}

bool MSqlScriptRun::undoBatch(qint64 lineNumber)
{
    if (!m_guard->runOwn("ROLLBACK TO import_batch") || !m_reader->rewind(m_batch.start)) {
        loseLine(lineNumber, tr("nie można cofnąć zmian wierszy"));
        return false;
    }
    m_observer->batchUndone();
    m_result = m_batch.result;
    m_gateOpen = m_batch.gateOpen;
    m_batch.lines = 0;
    m_carefulThrough = lineNumber;
    return true;
}

bool MSqlScriptRun::keepBatch(qint64 lineNumber)
{
    if (!m_guard->runOwn("RELEASE import_batch")) {
        loseLine(lineNumber, tr("nie można zakończyć zapisu wierszy"));
        return false;
    }
    m_observer->batchKept();
    m_batch.open = false;
    return true;
}

MSqlScriptRun::Result MSqlScriptRun::finish()
{
    if (m_result.cancelled) {
        MSqlTransaction::rollback();
        return m_result;
    }
    // SQLite rolled the whole run back by itself, or the file could not be
    // read to its end: nothing of it stays, which is what the user must read first.
    if (!m_lost.isEmpty())
        return rollBack(m_lost, m_lostCause);
    if (m_result.readFailed) {
        MSqlTransaction::rollback();
        m_result.committed = false;
        return m_result;
    }

    const QString unfinished = m_observer ? m_observer->linesDone() : QString();
    if (!unfinished.isEmpty())
        return rollBack(unfinished, unfinished);
    if (m_observer && !m_observer->commitWanted()) {
        const QString failed = m_observer->failure();
        if (!failed.isEmpty())
            return rollBack(failed, failed);
        MSqlTransaction::rollback();
        m_result.declined = true;
        return m_result;
    }
    const QString lastWork = m_observer ? m_observer->beforeCommit() : QString();
    if (!lastWork.isEmpty())
        return rollBack(lastWork, lastWork);
    m_result.commit = MSqlTransaction::commit();
    m_result.committed = m_result.commit.isStored();
    if (!m_result.committed)
        recordError(tr("nie można zatwierdzić zmian: %1").arg(m_result.commit.reason()), m_result.commit.reason());
    return m_result;
}

MSqlScriptRun::Result MSqlScriptRun::rollBack(const QString& error, const QString& cause)
{
    ++m_result.errors;
    m_result.firstError = error;
    m_result.firstCause = cause;
    MSqlTransaction::rollback();
    m_result.committed = false;
    return m_result;
}
