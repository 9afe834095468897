#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestImportFolder.h"
#include "MTestPng.h"
#include "MTestReadLock.h"
#include "core/MImportProgress.h"
#include "core/MSqlImport.h"
#include "data/db/MDbFileIdentity.h"
#include "data/db/MSqliteHandle.h"
#include "data/lists/MDocumentChanges.h"
#include "data/import/MSqlImporter.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTextCodec>
#include <QtTest>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

// Importing SQL files into a database made by the schema script: decoding,
// lines that fail, files imported twice, a run that cannot be committed,
// and what the user is told each time.
class TestSqlImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decoding_data();
    void decoding();
    void badByteInUtf8File_data();
    void badByteInUtf8File();
    void utf8LineInLegacyFile_data();
    void utf8LineInLegacyFile();
    void lineEnds_data();
    void lineEnds();
    void fileLargerThanTheMemoryLimit();
    void badLineImportsTheRest();
    void lineOfOtherThanOneStatementFails_data();
    void lineOfOtherThanOneStatementFails();
    void fileCannotEndTheTransaction_data();
    void fileCannotEndTheTransaction();
    void fileCannotTouchTheProgramsTemporaryTables();
    void reportCountsWhatWasStored();
    void partlyStoredLineIsToldAsStored();
    void conflictRollbackLeavesNothing();
    void secondImportAddsNoDuplicates();
    void rowOnATakenKeyIsThereOnlyWithAllItsValues_data();
    void rowOnATakenKeyIsThereOnlyWithAllItsValues();
    void failedCommitChangesNothing();
    void folderRemovedDuringTheImportIsTold();
    void importPastItsBoundAsksFirst_data();
    void importPastItsBoundAsksFirst();
    void boundOfANearlyFullDiskIsToldInKilobytes();
    void missingFileIsReported();
    void dataIsRepairedAfterImport();
    void changesToRowsThatWereThereAreAskedFirst_data();
    void changesToRowsThatWereThereAreAskedFirst();
    void valuesTheRecomputationCannotTakeAreRefused_data();
    void valuesTheRecomputationCannotTakeAreRefused();
    void refusedLineAmongManyIsUndoneAlone_data();
    void refusedLineAmongManyIsUndoneAlone();
    void logoLargerThanTheSellerDialogMakesIsRefused_data();
    void logoLargerThanTheSellerDialogMakesIsRefused();
    void runawayLineIsEnded_data();
    void runawayLineIsEnded();
    void cancelEndsARunningLine();
    void progressHoldsOtherTimersWhileALineRuns();
    void progressStepsAsideForAQuestionOnly();

private:
    // Two stored documents, the first with two lines and the second with one.
    static void storeDocuments();
    MSqlImport::Report import(const QString& path) { return MSqlImport::importFile(path, m_folder.path()); }

    MTestImportFolder m_folder;
};

namespace {

const QString buyerLine = QStringLiteral(
    "INSERT INTO buyer (id, firm, city, time_create, time_modify) VALUES (%1, '%2', '%3', '2010-05-01', '2010-05-01');");

QByteArray lines(const QStringList& statements)
{
    return statements.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// The process's address space in bytes, from /proc/self/statm.
qint64 addressSpaceInUse()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/statm");
    return statm.readAll().split(' ').first().toLongLong() * sysconf(_SC_PAGESIZE);
}

QByteArray fileMd5(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                          : QByteArray();
}

// A window with a timer that fires as often as it may, as the main window's timers do beside an import.
struct WindowTimer
{
    WindowTimer()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++fired; });
    }

    QWidget widget;
    QTimer timer;
    int fired = 0;
};

MMessageBox::Shown onlyBox()
{
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    if (shown.size() != 1)
        qFatal("expected one message box, got %d", int(shown.size()));
    return shown.first();
}

} // namespace

void TestSqlImport::init()
{
    QVERIFY(m_folder.buildDatabase());
    MMessageBox::takeShown();
}

void TestSqlImport::cleanup()
{
    QVERIFY(m_folder.clear());
}

void TestSqlImport::decoding_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("city");
    QTest::addColumn<bool>("guessed");

    const QString firm = QStringLiteral("Zakład Źródło Żółć");
    const QString city = QStringLiteral("Łódź");
    QTest::newRow("Windows-1250, as the converter writes") << QByteArray("Windows-1250") << firm << city << false;
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << firm << city << false;
    // In Windows-1250 "ÓŁ" is D3 A3, which is also valid UTF-8 ("ӣ").
    QTest::newRow("Windows-1250 capitals that read as UTF-8")
        << QByteArray("Windows-1250") << QStringLiteral("CZÓŁNO") << QStringLiteral("DÓŁ") << true;
    QTest::newRow("UTF-8 capitals") << QByteArray("UTF-8") << QStringLiteral("CZÓŁNO") << QStringLiteral("DÓŁ")
                                    << false;
    QTest::newRow("Windows-1250 capitals beside other text")
        << QByteArray("Windows-1250") << QStringLiteral("CZÓŁNO") << city << false;
}

void TestSqlImport::decoding()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, firm);
    QFETCH(QString, city);
    QFETCH(bool, guessed);

    const QString text = buyerLine.arg(1).arg(firm, city);
    const QString path = m_folder.write(QTextCodec::codecForName(codec)->fromUnicode(text + QStringLiteral("\r\n")));

    const MSqlImport::Report report = import(path);
    QVERIFY2(report.ok(), qPrintable(report.message()));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT firm, city FROM buyer")), QStringList{firm + '|' + city});
    // A reading the import could only guess is told, with the encoding it used.
    QCOMPARE(report.message().contains(QStringLiteral("odczytano go jako Windows-1250")), guessed);
}

void TestSqlImport::badByteInUtf8File_data()
{
    QTest::addColumn<int>("badLine");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("error");

    const QStringList all{"1|Zakład|Łódź", "2|Źródło|Kraków", "3|Żółć|Gdańsk"};
    QTest::newRow("in a comment") << 1 << all << QString();
    QTest::newRow("in a statement") << 3 << QStringList{all.at(0), all.at(2)}
                                    << QStringLiteral("wiersz 3: nie można odczytać tekstu wiersza w kodowaniu UTF-8");
}

void TestSqlImport::badByteInUtf8File()
{
    QFETCH(int, badLine);
    QFETCH(QStringList, stored);
    QFETCH(QString, error);

    QList<QByteArray> fileLines{"-- eksport z programu",
                                buyerLine.arg(1).arg("Zakład", "Łódź").toUtf8(),
                                buyerLine.arg(2).arg("Źródło", "Kraków").toUtf8(),
                                buyerLine.arg(3).arg("Żółć", "Gdańsk").toUtf8()};
    // One byte that is never UTF-8, in the comment or inside the firm "Źródło".
    if (badLine == 1)
        fileLines[0].append(" \xFF");
    else
        fileLines[badLine - 1].replace("o', '", "o\xFF" "', '");
    const MSqlImport::Report report = import(m_folder.write(fileLines.toVector().toList().join("\n") + "\n"));

    QVERIFY(report.run.committed);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, firm, city FROM buyer ORDER BY id")), stored);
    if (error.isEmpty())
        QVERIFY2(report.ok(), qPrintable(report.message()));
    else
        QVERIFY2(report.run.firstError.startsWith(error), qPrintable(report.run.firstError));
}

void TestSqlImport::utf8LineInLegacyFile_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("a line of Polish letters in UTF-8") << QByteArray();
    // Read whole, the line holds a character Polish text never has; trimmed, it is sure UTF-8.
    QTest::newRow("the same line ending in a form feed") << QByteArray("\f");
}

// A file of the converter's Windows-1250 with one line in UTF-8: that line's
// letters cannot be read in the file's encoding, and it is not stored as others.
void TestSqlImport::utf8LineInLegacyFile()
{
    QFETCH(QByteArray, lineEnd);

    QTextCodec* legacy = QTextCodec::codecForName("Windows-1250");
    const QByteArray file = legacy->fromUnicode(buyerLine.arg(1).arg("Zakład", "Łódź") + "\r\n")
        + buyerLine.arg(2).arg("Źródło", "Kraków").toUtf8() + lineEnd + "\r\n"
        + legacy->fromUnicode(buyerLine.arg(3).arg("Żółć", "Gdańsk") + "\r\n");

    const MSqlImport::Report report = import(m_folder.write(file));

    QVERIFY(report.run.committed);
    QCOMPARE(report.run.errors, 1);
    QVERIFY2(report.run.firstError.startsWith(
                 QStringLiteral("wiersz 2: nie można odczytać tekstu wiersza w kodowaniu Windows-1250")),
             qPrintable(report.run.firstError));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, firm, city FROM buyer ORDER BY id")),
             (QStringList{"1|Zakład|Łódź", "3|Żółć|Gdańsk"}));
}

void TestSqlImport::lineEnds_data()
{
    QTest::addColumn<QByteArray>("end");

    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR only") << QByteArray("\r");
}

void TestSqlImport::lineEnds()
{
    QFETCH(QByteArray, end);

    QByteArray bytes;
    for (int id = 1; id <= 3; ++id)
        bytes += buyerLine.arg(id).arg("Firma", "Łódź").toUtf8() + end;
    bytes += "INSERT INTO nie_ma (a) VALUES (1);" + end;
    const MSqlImport::Report report = import(m_folder.write(bytes));

    QCOMPARE(report.run.executed, 3);
    QCOMPARE(report.run.errors, 1);
    QVERIFY2(report.run.firstError.startsWith(QStringLiteral("wiersz 4: ")), qPrintable(report.run.firstError));
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 3);
}

void TestSqlImport::fileLargerThanTheMemoryLimit()
{
    // A sparse file past 2 GiB: a statement, a line of zero bytes as long as
    // the file, and a statement at its end. The import runs with its
    // address space limited to 512 MiB above what the test already uses.
    const QString path = m_folder.filePath(QStringLiteral("huge.sql"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(buyerLine.arg(1).arg("Pierwsza", "Łódź").toUtf8() + "\n");
        QVERIFY(file.seek((qint64(2) << 30) + (qint64(64) << 20)));
        file.write("\n" + buyerLine.arg(2).arg("Ostatnia", "Łódź").toUtf8() + "\n");
    }

    struct rlimit before;
    QVERIFY(getrlimit(RLIMIT_AS, &before) == 0);
    struct rlimit limited = before;
    limited.rlim_cur = rlim_t(addressSpaceInUse() + (qint64(512) << 20));
    QVERIFY(setrlimit(RLIMIT_AS, &limited) == 0);
    const MSqlImport::Report report = import(path);
    QVERIFY(setrlimit(RLIMIT_AS, &before) == 0);

    QVERIFY(report.run.committed);
    QCOMPARE(report.run.executed, 2);
    QCOMPARE(report.run.errors, 1);
    QVERIFY2(report.run.firstError.startsWith(QStringLiteral("wiersz 2: wiersz jest za długi")),
             qPrintable(report.run.firstError));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT firm FROM buyer ORDER BY id")),
             (QStringList{"Pierwsza", "Ostatnia"}));
}

void TestSqlImport::badLineImportsTheRest()
{
    const QString path = m_folder.write(lines({buyerLine.arg(1).arg("Pierwsza", "Kraków"),
                                          QStringLiteral("INSERT INTO buyer (id, nie_ma_takiej) VALUES (2, 1);"),
                                          buyerLine.arg(3).arg("Trzecia", "Gdańsk")}));

    const MSqlImport::Report report = import(path);
    QVERIFY(!report.ok());
    QVERIFY(report.run.committed);
    QCOMPARE(report.run.executed, 2);
    QCOMPARE(report.run.errors, 1);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, firm FROM buyer ORDER BY id")),
             (QStringList{"1|Pierwsza", "3|Trzecia"}));

    MSqlImport::showReport(nullptr, report);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Importuj do bazy"));
    QVERIFY2(box.text.contains(QStringLiteral("z błędami")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Wykonane polecenia: 2.")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Polecenia zakończone błędem: 1 (pierwszy: wiersz 2: polecenie nie "
                                              "zostało wykonane: błąd bazy danych (kod 1))")),
             qPrintable(box.text));
    QCOMPARE(box.details, QStringLiteral("table buyer has no column named nie_ma_takiej"));
}

void TestSqlImport::lineOfOtherThanOneStatementFails_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("firms");

    const QString two = QStringLiteral("wiersz 1: polecenie nie zostało wykonane: wiersz zawiera więcej niż jedno "
                                       "polecenie; nie wykonano żadnego z nich");
    QTest::newRow("two statements") << buyerLine.arg(1).arg("Pierwsza", "Kraków") + ' '
                                           + buyerLine.arg(2).arg("Druga", "Opole")
                                    << two << QStringList{"Ostatnia"};
    QTest::newRow("a statement and what SQLite cannot read")
        << buyerLine.arg(1).arg("Pierwsza", "Kraków") + " nonsens" << two << QStringList{"Ostatnia"};
    QTest::newRow("a lone semicolon") << QStringLiteral(";")
                                      << QStringLiteral("wiersz 1: polecenie nie zostało wykonane: wiersz nie "
                                                        "zawiera polecenia")
                                      << QStringList{"Ostatnia"};
    QTest::newRow("a statement, semicolons and a comment")
        << buyerLine.arg(1).arg("Pierwsza", "Kraków") + "; -- koniec" << QString()
        << QStringList{"Pierwsza", "Ostatnia"};
}

// A line holds one statement: SQLite would run the first of several alone
// and drop the rest unseen.
void TestSqlImport::lineOfOtherThanOneStatementFails()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    QFETCH(QStringList, firms);

    const MSqlImport::Report report = import(m_folder.write(lines({line, buyerLine.arg(9).arg("Ostatnia", "Sopot")})));

    QVERIFY(report.run.committed);
    QCOMPARE(report.run.errors, error.isEmpty() ? 0 : 1);
    QCOMPARE(report.run.firstError, error);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT firm FROM buyer ORDER BY id")), firms);
}

void TestSqlImport::fileCannotEndTheTransaction_data()
{
    QTest::addColumn<QString>("statement");

    QTest::newRow("commit") << "COMMIT;";
    QTest::newRow("end transaction") << "END TRANSACTION;";
    QTest::newRow("rollback in lower case") << "rollback;";
    QTest::newRow("begin, as a database dump starts") << "BEGIN TRANSACTION;";
    QTest::newRow("rollback behind a comment") << "/* */ ROLLBACK;";
    QTest::newRow("commit behind an empty comment") << "/**/COMMIT;";
    QTest::newRow("savepoint") << "SAVEPOINT s;";
    QTest::newRow("release") << "RELEASE s;";
    QTest::newRow("drop table") << "DROP TABLE invoice;";
    QTest::newRow("drop of the version table") << "DROP TABLE _version;";
    QTest::newRow("version row changed") << "UPDATE _version SET num_major = 1;";
    QTest::newRow("version row deleted") << "DELETE FROM _version;";
    QTest::newRow("create table") << "CREATE TABLE extra (a);";
    QTest::newRow("create trigger") << "CREATE TRIGGER t AFTER INSERT ON buyer BEGIN DELETE FROM buyer; END;";
    QTest::newRow("alter table") << "ALTER TABLE buyer ADD COLUMN extra;";
    QTest::newRow("attach") << "ATTACH DATABASE ':memory:' AS other;";
    QTest::newRow("pragma") << "PRAGMA foreign_keys = ON;";
    QTest::newRow("vacuum") << "VACUUM;";
}

void TestSqlImport::fileCannotEndTheTransaction()
{
    QFETCH(QString, statement);

    // The import is one transaction of rows: a file's own transaction
    // statements would commit or drop part of it behind the report's back,
    // and a schema change would outlast any report.
    const QString path = m_folder.write(lines({buyerLine.arg(1).arg("Pierwsza", "Kraków"), statement,
                                          buyerLine.arg(3).arg("Trzecia", "Gdańsk")}));
    const QString version = MTestDatabase::versionRow();
    const QStringList schema = MTestDatabase::rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));

    const MSqlImport::Report report = import(path);
    QVERIFY(report.run.committed);
    QCOMPARE(report.run.executed, 2);
    QCOMPARE(report.run.errors, 1);
    QVERIFY2(report.run.firstError.startsWith(QStringLiteral("wiersz 2: ")), qPrintable(report.run.firstError));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, firm FROM buyer ORDER BY id")),
             (QStringList{"1|Pierwsza", "3|Trzecia"}));
    QCOMPARE(MTestDatabase::versionRow(), version);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")), schema);
    QVERIFY(!MTestDatabase::rows(QStringLiteral("SELECT name FROM pragma_database_list")).contains("other"));
    QVERIFY(QSqlQuery().exec(QStringLiteral("begin")));
    QVERIFY(QSqlQuery().exec(QStringLiteral("rollback")));
    // The program's own statements keep their rights after the import.
    QVERIFY(QSqlQuery().exec(QStringLiteral("CREATE TEMP TABLE after_import (a)")));
}

void TestSqlImport::fileCannotTouchTheProgramsTemporaryTables()
{
    // The journal of changed documents that an open document list keeps.
    QVERIFY(MDocumentChanges::mark(QSqlDatabase::database()).isKnown());
    const QString path = m_folder.write(lines({
        "INSERT INTO temp.document_change (serial, id) VALUES (9223372036854775807, NULL);",
        "INSERT INTO document_change (serial, id) VALUES (9223372036854775806, NULL);",
        "DELETE FROM temp.document_change;",
        "SELECT count(*) FROM temp.document_change;",
        // The program's own trigger still journals the document a line adds.
        "INSERT INTO invoice (id, invoice_kind, invoice_index_string, date_put, date_sell, date_pay, time_create, "
        "time_modify) VALUES (7, 0, 'FV 7', '2024-03-05 00:00:00', '2024-03-05 00:00:00', '2024-03-19 00:00:00', "
        "'2024-03-05', '2024-03-05');",
    }));
    const MSqlImport::Report report = import(path);
    QVERIFY(report.run.committed);
    QCOMPARE(report.run.executed, 1);
    QCOMPARE(report.run.errors, 4);
    QVERIFY2(report.run.firstError.startsWith(QStringLiteral("wiersz 1: plik importu nie może zmieniać")),
             qPrintable(report.run.firstError));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id FROM invoice")), QStringList{"7"});
    const auto journalled = [] {
        return MTestDatabase::value(QStringLiteral("SELECT count(*) FROM temp.document_change WHERE id = 7")).toInt();
    };
    QVERIFY(journalled() > 0);
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT max(serial) FROM temp.document_change")).toLongLong() < 1000);

    // The next change of a document is journalled as ever, not refused as if the disk were full.
    const int before = journalled();
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET payed = 1 WHERE id = 7")));
    QVERIFY(journalled() > before);
}

void TestSqlImport::reportCountsWhatWasStored()
{
    // Every line fails, as on a database that cannot be written: the report
    // must not say that the rest of the data was saved, and the repair that
    // follows an import must not change the file (new ids of the summary rows).
    storeDocuments();
    MTestDatabase::insert(QStringLiteral("invoice_summary_vat"), {{"id_invoice", 1}, {"netto_price", 5}});
    const QString path = m_folder.write(lines({QStringLiteral("INSERT INTO nie_ma (a) VALUES (1);"),
                                          QStringLiteral("INSERT INTO buyer (id, nie_ma) VALUES (2, 1);")}));
    const QByteArray before = fileMd5(QSqlDatabase::database().databaseName());
    const MSqlImport::Report report = import(path);
    QCOMPARE(report.run.executed, 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 0);
    QCOMPARE(fileMd5(QSqlDatabase::database().databaseName()), before);
    MSqlImport::showReport(nullptr, report);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith(QStringLiteral("Z pliku ")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Żadne dane nie zostały zapisane.")), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("pozostałe dane")), qPrintable(box.text));
}

// A line that stored one of its rows and skipped the other is an error, and
// the only line that ran: the box must not say that nothing was saved.
void TestSqlImport::partlyStoredLineIsToldAsStored()
{
    const QString path = m_folder.write(
        lines({QStringLiteral("INSERT OR IGNORE INTO vat (id, name, val, kind) VALUES (501, 'nowa', 5, 0), "
                              "(502, NULL, 8, 0);"),
               QStringLiteral("INSERT INTO nie_ma (a) VALUES (1);")}));
    const MSqlImport::Report report = import(path);
    QVERIFY(report.run.committed);
    QCOMPARE(report.run.executed, 0);
    QCOMPARE(report.run.errors, 2);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, name FROM vat WHERE id >= 501")),
             QStringList{QStringLiteral("501|nowa")});
    MSqlImport::showReport(nullptr, report);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.contains(QStringLiteral("z błędami")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("pozostałe dane zostały zapisane")), qPrintable(box.text));
    QVERIFY2(!box.text.contains(QStringLiteral("Żadne dane")), qPrintable(box.text));
}

void TestSqlImport::conflictRollbackLeavesNothing()
{
    // ON CONFLICT ROLLBACK is no transaction statement, but a conflict ends
    // the whole transaction: nothing may stay, and the report must say so.
    const QString path = m_folder.write(lines({buyerLine.arg(1).arg("Pierwsza", "Kraków"),
                                          QStringLiteral("INSERT OR ROLLBACK INTO buyer (id, firm, time_create, "
                                                         "time_modify) VALUES (1, 'x', '2010-05-01', '2010-05-01');"),
                                          buyerLine.arg(3).arg("Trzecia", "Gdańsk")}));

    const MSqlImport::Report report = import(path);
    QVERIFY(!report.run.committed);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 0);
    MSqlImport::showReport(nullptr, report);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("Baza danych nie została zmieniona.")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("wiersz 2: ")), qPrintable(box.text));
    QVERIFY(QSqlQuery().exec(QStringLiteral("begin")));
    QVERIFY(QSqlQuery().exec(QStringLiteral("rollback")));
}

void TestSqlImport::secondImportAddsNoDuplicates()
{
    const QString path = m_folder.write(lines({buyerLine.arg(7).arg("Siódma", "Opole"),
                                          buyerLine.arg(8).arg("Ósma", "Radom")}));

    const MSqlImport::Report first = import(path);
    QVERIFY2(first.ok(), qPrintable(first.message()));
    QCOMPARE(first.run.executed, 2);
    const MSqlImport::Report second = import(path);
    QVERIFY2(second.ok(), qPrintable(second.message()));
    QCOMPARE(second.run.executed, 0);
    // The rows are the user's records now: each is found the same under its id.
    QCOMPARE(second.sameRows, 2);
    QCOMPARE(second.movedRows, 0);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM buyer")).toInt(), 2);

    MSqlImport::showReport(nullptr, second);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, QMessageBox::Information);
    QVERIFY2(box.text.contains(QStringLiteral("Wykonane polecenia: 0.")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("Pominięte polecenia, których dane już są w bazie: 2.")),
             qPrintable(box.text));
}

void TestSqlImport::rowOnATakenKeyIsThereOnlyWithAllItsValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("stored"); // what `read` reads after the import
    QTest::addColumn<int>("executed");       // of the line, besides the file's buyer line
    QTest::addColumn<int>("already");
    QTest::addColumn<QString>("kept"); // the first line whose row the database keeps instead
    QTest::addColumn<QString>("error");

    // Each line as written plainly, with OR IGNORE and with ON CONFLICT DO
    // NOTHING: the two clauses let SQLite skip a row without failing, and the
    // user is told of a skipped row as of a failed one.
    enum Spelling
    {
        Plain = 1,
        OrIgnore = 2,
        DoNothing = 4,
        Any = Plain | OrIgnore | DoNothing,
    };
    const auto add = [](const char* name, int spellings, const QString& line, const QString& read,
                        const QStringList& stored, int executed, int already, const QString& kept,
                        const QString& error) {
        const auto row = [&](const char* spelling, const QString& text) {
            QTest::addRow("%s%s", name, spelling) << text << read << stored << executed << already << kept << error;
        };
        if (spellings & Plain)
            row("", line);
        if (spellings & OrIgnore)
            row(", OR IGNORE",
                QString(line).replace(QStringLiteral("INSERT INTO"), QStringLiteral("INSERT OR IGNORE INTO")));
        if (spellings & DoNothing)
            row(", ON CONFLICT DO NOTHING", line.left(line.lastIndexOf(QLatin1Char(';'))) + " ON CONFLICT DO NOTHING;");
    };

    const QString kept = QStringLiteral("wiersz 1, tabela %1: inne wartości w kolumnach: %2");
    const QString option = QStringLiteral("SELECT id, content FROM _options WHERE id = 'test_opcja'");
    const QString vat = QStringLiteral("SELECT id, name, val, kind FROM vat WHERE id >= 500");
    const QString unit = QStringLiteral("SELECT id, name FROM product_unit WHERE id >= 40");
    const QString dictionary = QStringLiteral("SELECT id, name, note FROM test_slownik");
    const QStringList userVat{"500|proba|8|0"};
    add("opcja o tych samych wartościach", Any,
        "INSERT INTO _options (id, content) VALUES ('test_opcja', 'stara');", option, {"test_opcja|stara"}, 0, 1,
        "", "");
    add("opcja o innej wartości", Any, "INSERT INTO _options (id, content) VALUES ('test_opcja', 'nowa');", option,
        {"test_opcja|stara"}, 0, 0, kept.arg("_options", "content"), "");
    add("stawka VAT jak w bazie", Any, "INSERT INTO vat (id, name, val, kind) VALUES (500, 'proba', 8, 0);", vat,
        userVat, 0, 1, "", "");
    add("stawka VAT o innej wysokości", Any, "INSERT INTO vat (id, name, val, kind) VALUES (500, 'proba', 9, 0);",
        vat, userVat, 0, 0, kept.arg("vat", "val"), "");
    add("stawka VAT z nazwą tabeli w cudzysłowie i komentarzem", Any,
        "INSERT INTO /* x */ 'vat' (id, name, val, kind) VALUES (500, 'zw', 8, 1);", vat, userVat, 0, 0,
        kept.arg("vat", "name, kind"), "");
    add("jednostka o zajętej nazwie pod innym identyfikatorem", Any,
        "INSERT INTO product_unit (id, name) VALUES (41, 'próbna');", unit, {"40|próbna"}, 0, 0,
        kept.arg("product_unit", "id"), "");
    add("słownik z pustą wartością jak w bazie", Any,
        "INSERT INTO test_slownik (id, name, note) VALUES (3, 'trzy', NULL);", dictionary, {"3|trzy|NULL"}, 0, 1, "",
        "");
    add("słownik z wartością tam, gdzie w bazie pusta", Any,
        "INSERT INTO test_slownik (id, name, note) VALUES (3, 'trzy', '');", dictionary, {"3|trzy|NULL"}, 0, 0,
        kept.arg("test_slownik", "note"), "");
    // A line that stores all its rows is a line executed, whatever its clause.
    add("nowa stawka VAT", Any, "INSERT INTO vat (id, name, val, kind) VALUES (501, 'nowa', 5, 0);", vat,
        {"500|proba|8|0", "501|nowa|5|0"}, 1, 0, "", "");
    // The new row would be lost with the plain line: that is an error. A
    // line that skips the row there stores the new one beside it.
    const QString twoUnits =
        QStringLiteral("INSERT INTO product_unit (id, name) VALUES (40, 'próbna'), (42, 'inna');");
    add("dwa wiersze, drugi nowy", Plain, twoUnits, unit, {"40|próbna"}, 0, 0, "",
        "wiersz 1: dane różnią się od zapisanych w bazie (tabela product_unit)");
    add("dwa wiersze, drugi nowy", OrIgnore | DoNothing, twoUnits, unit, {"40|próbna", "42|inna"}, 0, 1, "", "");
    // OR IGNORE skips a row that breaks NOT NULL, too; the other spellings fail on it.
    const QString notNull = QStringLiteral("wiersz 1: polecenie nie zostało wykonane: błąd bazy danych (kod 1299) "
                                           "(\u2068NOT NULL constraint failed: vat.name\u2069)");
    const QString skipped = QStringLiteral("wiersz 1: polecenie nie zostało wykonane: baza danych pominęła wiersze "
                                           "polecenia bez zgłoszenia błędu (zapisano %1 z %2)");
    const QString noName = QStringLiteral("INSERT INTO vat (id, name, val, kind) VALUES (501, NULL, 8, 0);");
    add("stawka VAT bez nazwy", Plain | DoNothing, noName, vat, userVat, 0, 0, "", notNull);
    add("stawka VAT bez nazwy", OrIgnore, noName, vat, userVat, 0, 0, "", skipped.arg(0).arg(1));
    // The row SQLite stored stays with the line told as an error, the row it skipped being lost.
    const QString newAndNoName =
        QStringLiteral("INSERT INTO vat (id, name, val, kind) VALUES (501, 'nowa', 5, 0), (502, NULL, 8, 0);");
    add("dwie stawki VAT, druga bez nazwy", Plain | DoNothing, newAndNoName, vat, userVat, 0, 0, "", notNull);
    add("dwie stawki VAT, druga bez nazwy", OrIgnore, newAndNoName, vat, {"500|proba|8|0", "501|nowa|5|0"}, 0, 0, "",
        skipped.arg(1).arg(2));
}

void TestSqlImport::rowOnATakenKeyIsThereOnlyWithAllItsValues()
{
    QFETCH(QString, line);
    QFETCH(QString, read);
    QFETCH(QStringList, stored);
    QFETCH(int, executed);
    QFETCH(int, already);
    QFETCH(QString, kept);
    QFETCH(QString, error);
    // The user's dictionaries: rows the import never brings over under new keys.
    for (const char* sql : {"INSERT INTO _options (id, content) VALUES ('test_opcja', 'stara')",
                            "INSERT INTO vat (id, name, val, kind) VALUES (500, 'proba', 8, 0)",
                            "INSERT INTO product_unit (id, name) VALUES (40, 'próbna')",
                            "CREATE TABLE test_slownik (id INTEGER PRIMARY KEY, name TEXT UNIQUE, note TEXT)",
                            "INSERT INTO test_slownik (id, name, note) VALUES (3, 'trzy', NULL)"})
        QVERIFY(MTestDatabase::exec(QString::fromUtf8(sql)));
    // Each value of the user's rows as SQLite quotes it: its type and every character.
    const auto userRows = [] {
        QStringList rows;
        for (const char* sql : {"SELECT quote(id), quote(content) FROM _options WHERE id = 'test_opcja'",
                                "SELECT quote(id), quote(name), quote(val), quote(kind) FROM vat WHERE id = 500",
                                "SELECT quote(id), quote(name) FROM product_unit WHERE id = 40",
                                "SELECT quote(id), quote(name), quote(note) FROM test_slownik"})
            rows << MTestDatabase::rows(QString::fromUtf8(sql));
        return rows;
    };
    const QStringList before = userRows();
    QCOMPARE(before.size(), 4);

    const MSqlImport::Report report = import(m_folder.write(lines({line, buyerLine.arg(7).arg("Siódma", "Opole")})));
    QVERIFY(report.run.committed);
    QCOMPARE(report.run.executed, 1 + executed);
    QCOMPARE(report.run.repeatFailures, already);
    QCOMPARE(report.run.keptStored, kept.isEmpty() ? 0 : 1);
    QCOMPARE(report.run.firstKept, kept);
    QCOMPARE(report.run.errors, error.isEmpty() ? 0 : 1);
    QCOMPARE(report.run.firstError, error);
    QCOMPARE(report.ok(), error.isEmpty());
    // The rows there keep their values, and nothing of the line but its new rows is stored.
    QCOMPARE(userRows(), before);
    QCOMPARE(MTestDatabase::rows(read), stored);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT firm FROM buyer WHERE id = 7")).toString(),
             QStringLiteral("Siódma"));

    MSqlImport::showReport(nullptr, report);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, error.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
    QCOMPARE(box.text.contains(QStringLiteral("z błędami")), !error.isEmpty());
    QVERIFY2(box.text.contains(QStringLiteral("Wykonane polecenia: %1.").arg(1 + executed)), qPrintable(box.text));
    QCOMPARE(box.text.contains(QStringLiteral("Pominięte polecenia, których dane już są w bazie: 1.")), already == 1);
    QCOMPARE(box.text.contains(QStringLiteral("Pominięte polecenia, których klucz jest już zajęty w bazie innymi "
                                              "danymi (zachowano dane z bazy): 1 (pierwsze: %1).")
                                   .arg(kept)),
             !kept.isEmpty());
    // The box shows SQLite's own text among the details.
    if (!error.isEmpty())
        QVERIFY2(box.text.contains(QStringLiteral("Polecenia zakończone błędem: 1 (pierwszy: %1)")
                                       .arg(error.section(QStringLiteral(" (\u2068"), 0, 0))),
                 qPrintable(box.text));
}

void TestSqlImport::failedCommitChangesNothing()
{
    // A lock held by another connection makes the final commit fail at once.
    const QString dbPath = QSqlDatabase::database().databaseName();
    QVERIFY(MTestDatabase::connect(dbPath, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0")));
    {
        MTestReadLock lock(QStringLiteral("buyer"));
        QVERIFY(lock.isHeld());

        const MSqlImport::Report report = import(m_folder.write(lines({buyerLine.arg(1).arg("Firma", "Płock")})));
        QVERIFY(!report.ok());
        QVERIFY(!report.run.committed);
        MSqlImport::showReport(nullptr, report);
        const MMessageBox::Shown box = onlyBox();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.contains(QStringLiteral("Baza danych nie została zmieniona.")), qPrintable(box.text));
        QVERIFY(lock.release());
    }
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM buyer")).toInt(), 0);
}

void TestSqlImport::folderRemovedDuringTheImportIsTold()
{
    const QString folder = m_folder.filePath(QStringLiteral("usuniety"));
    MTestDatabase::close();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(MTestDatabase::build(folder + QStringLiteral("/Invoice.db3")));
    MDbFileIdentity::remember(folder + QStringLiteral("/Invoice.db3"));

    // The folder goes while the first line runs, long enough to be asked about.
    MImportWatch::Control control;
    control.keepGoing = [&folder](double) {
        QDir(folder).removeRecursively();
        return true;
    };
    const MSqlImporter::Report report = MSqlImporter::importFile(
        m_folder.write(lines({"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000000) "
                         "SELECT count(*) FROM n;",
                         buyerLine.arg(1).arg("Pierwsza", "Kraków")})),
        m_folder.path(), control);
    QVERIFY(!QDir(folder).exists());

    QVERIFY(!report.run.committed);
    MSqlImport::showReport(nullptr, report);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("plik bazy danych albo jego katalog został usunięty")),
             qPrintable(box.text));
    MTestDatabase::close();
    MDbFileIdentity::remember(QString());
}

void TestSqlImport::importPastItsBoundAsksFirst_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("answered no") << false;
    QTest::newRow("answered yes") << true;
}

namespace {

// Each call of counted(x) in a line of an imported file: x, and one more run of that line.
int countedRuns = 0;

void counted(sqlite3_context* context, int, sqlite3_value** values)
{
    ++countedRuns;
    sqlite3_result_value(context, values[0]);
}

} // namespace

// One line that adds three times what the import may add without asking,
// between two lines that count their runs. The question comes at that line,
// and the import goes on from it: no line before it runs again.
void TestSqlImport::importPastItsBoundAsksFirst()
{
    QFETCH(bool, agreed);
    const qint64 bound = qint64(1) << 20;
    // The rows imported whole and the program's write after them, with room to spare: on a fuller
    // disk the line would meet the disk's end before the bound.
    const qint64 room = 8 * bound;
    if (QStorageInfo(m_folder.path()).bytesAvailable() < room)
        QSKIP(qPrintable(QStringLiteral("the temporary folder's disk has less than %1 MB free").arg(room >> 20)));
    QVERIFY(sqlite3_create_function(MSqliteHandle::of(QSqlDatabase::database()), "counted", 1, SQLITE_UTF8, nullptr,
                                    &counted, nullptr, nullptr)
            == SQLITE_OK);
    countedRuns = 0;
    // Each row's text is twice its blob: 30 rows of a tenth of the bound each.
    const QString path = m_folder.write(lines({
        buyerLine.arg(1).arg("Pierwsza", "Kraków").replace("'Kraków'", "counted('Kraków')"),
        QStringLiteral("INSERT INTO end_text (content, time_create, time_modify) WITH RECURSIVE n(x) AS (SELECT 1 "
                       "UNION ALL SELECT x + 1 FROM n WHERE x < 30) SELECT hex(randomblob(%1)), '2024-01-01', "
                       "'2024-01-01' FROM n;")
            .arg(bound / 20),
        buyerLine.arg(3).arg("Trzecia", "Gdańsk").replace("'Gdańsk'", "counted('Gdańsk')"),
    }));
    const QByteArray before = fileMd5(QSqlDatabase::database().databaseName());

    QStringList asked;
    int runsWhenAsked = -1;
    MImportWatch::Control control;
    control.maxAddedBytes = bound;
    control.confirm = [&asked, &runsWhenAsked, agreed](const QString& question) {
        asked << question;
        runsWhenAsked = countedRuns;
        return agreed;
    };
    const MSqlImporter::Report report = MSqlImporter::importFile(path, m_folder.path(), control);

    QCOMPARE(asked.size(), 1);
    QCOMPARE(runsWhenAsked, 1);
    QVERIFY2(asked.first().contains(QStringLiteral("dodałby do bazy danych ponad 1,0 MB")), qPrintable(asked.first()));
    if (agreed) {
        QVERIFY2(report.ok(), qPrintable(report.message()));
        QCOMPARE(report.run.executed, 3);
        QCOMPARE(countedRuns, 2);
        QCOMPARE(MTestDatabase::count(QStringLiteral("end_text")), 30);
        QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT firm, city FROM buyer ORDER BY id")),
                 (QStringList{"Pierwsza|Kraków", "Trzecia|Gdańsk"}));
    } else {
        QVERIFY(!report.run.committed);
        QCOMPARE(countedRuns, 1);
        QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 0);
        QCOMPARE(fileMd5(QSqlDatabase::database().databaseName()), before);
        QCOMPARE(report.box().text,
                 QStringLiteral("Import pliku %1 przerwano: dodałby do bazy danych ponad 1,0 MB. Baza danych nie "
                                "została zmieniona.")
                     .arg(QDir::toNativeSeparators(path)));
    }
    // The bound is the import's alone: the program writes past it afterwards.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO end_text (content, time_create, time_modify) "
                                               "SELECT hex(randomblob(%1)), '2024-01-01', '2024-01-01'")
                                    .arg(bound)));
}

// The import may add a tenth of the room left on the disk: on a nearly full one, some kilobytes.
void TestSqlImport::boundOfANearlyFullDiskIsToldInKilobytes()
{
    MTestFullDisk disk(m_folder.filePath(QStringLiteral("small")), 4096);
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    const auto closeFirst = qScopeGuard([] { MTestDatabase::close(); });
    QVERIFY(MTestDatabase::build(m_folder.filePath(QStringLiteral("small/Invoice.db3"))));
    QVERIFY(disk.leave(300));
    const QString path = m_folder.write(lines({
        "INSERT INTO end_text (content, time_create, time_modify) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
        "SELECT x + 1 FROM n WHERE x < 10) SELECT hex(randomblob(5000)), '2024-01-01', '2024-01-01' FROM n;",
    }));

    QStringList asked;
    MImportWatch::Control control;
    control.confirm = [&asked](const QString& question) {
        asked << question;
        return false;
    };
    const MSqlImporter::Report report = MSqlImporter::importFile(path, m_folder.path(), control);
    QCOMPARE(asked.size(), 1);
    const QRegularExpression told(QStringLiteral("dodałby do bazy danych ponad [1-9][0-9]* KB, a na dysku zostało "
                                                 "mało wolnego miejsca\\. Czy mimo to"));
    QVERIFY2(told.match(asked.first()).hasMatch(), qPrintable(asked.first()));
    QVERIFY2(report.box().text.contains(QStringLiteral(" KB, a na dysku zostało mało wolnego miejsca. Baza danych nie "
                                                       "została zmieniona.")),
             qPrintable(report.box().text));
    QVERIFY(disk.makeRoom());
}

void TestSqlImport::missingFileIsReported()
{
    const MSqlImport::Report report = import(m_folder.filePath(QStringLiteral("nie-ma.sql")));
    QVERIFY(!report.run.opened);
    MSqlImport::showReport(nullptr, report);
    const MMessageBox::Shown box = onlyBox();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("Nie można otworzyć pliku ")), qPrintable(box.text));
}

void TestSqlImport::dataIsRepairedAfterImport()
{
    const QString path = m_folder.write(lines({
        QStringLiteral("INSERT INTO product (id, name, unit, netto_price, brutto_price, vat, count_from_netto, "
                       "time_create, time_modify) VALUES (1, 'Usługa', 'godz.', 100.00, 0, 23, 1, '2010-05-01', "
                       "'2010-05-01');"),
    }));

    const MSqlImport::Report report = import(path);
    QVERIFY2(report.ok(), qPrintable(report.message()));
    QVERIFY(report.run.committed);
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT vat_text, printf('%.2f', brutto_price) FROM product")),
             QStringList{"23%|123.00"});
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT name FROM product_unit")), QStringList{"godz."});
}

void TestSqlImport::storeDocuments()
{
    for (int id : {1, 2})
        MTestDatabase::insert(QStringLiteral("invoice"), {{"id", id}, {"invoice_index_string", QString::number(id)}});
    MTestDatabase::insert(QStringLiteral("invoice_product"), {{"id", 1}, {"name", "Usługa"}, {"netto_price", 100}});
    for (int invoice : {1, 1, 2})
        MTestDatabase::insert(QStringLiteral("invoice_product_misc"),
                              {{"id_invoice", invoice}, {"id_product", 1}, {"amount", 1}});
}

void TestSqlImport::changesToRowsThatWereThereAreAskedFirst_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("documents");
    QTest::addColumn<QString>("firstFirm");

    const QString noQuestion;
    const QString kept = "Baza danych nie została zmieniona.";
    QTest::newRow("every document deleted, the default answer")
        << QStringList{"DELETE FROM invoice;"} << int(QMessageBox::NoButton)
        << "invoice: zmienione 0, usunięte 2<br>Po imporcie zostaną wiersze bez rekordu, do którego należą:<br>"
           "pozycje bez dokumentu: 3"
        << kept << 2 << "Alfa";
    QTest::newRow("one document deleted, agreed")
        << QStringList{"DELETE FROM invoice WHERE id = 1;"} << int(QMessageBox::Yes)
        << "invoice: zmienione 0, usunięte 1"
        << "invoice: dodane 0, zmienione 0, usunięte 1<br>Po imporcie zostały wiersze bez rekordu, do którego "
           "należą:<br>pozycje bez dokumentu: 2"
        << 1 << "Alfa";
    // The buyers' table has no trigger: a DELETE without WHERE would empty it at once, row by
    // row only while a hook watches it.
    QTest::newRow("every buyer deleted, the default answer")
        << QStringList{"DELETE FROM buyer;"} << int(QMessageBox::NoButton) << "buyer: zmienione 0, usunięte 1" << kept
        << 2 << "Alfa";
    QTest::newRow("buyer changed, refused")
        << QStringList{"UPDATE buyer SET firm = 'Zmieniona';"} << int(QMessageBox::No)
        << "buyer: zmienione 1, usunięte 0" << kept << 2 << "Alfa";
    QTest::newRow("buyer replaced under its key, refused")
        << QStringList{"INSERT OR REPLACE INTO buyer (id, firm, time_create, time_modify) "
                       "VALUES (1, 'Nowa', '2010-05-01', '2010-05-01');"}
        << int(QMessageBox::No) << "buyer: zmienione 0, usunięte 1" << kept << 2 << "Alfa";
    // The id is free again when its line runs: the row takes it, as in a database without it.
    QTest::newRow("buyer deleted and its id given again, agreed")
        << QStringList{"DELETE FROM buyer WHERE id = 1;", buyerLine.arg(1).arg("Nowa", "Łódź")}
        << int(QMessageBox::Yes) << "buyer: zmienione 0, usunięte 1" << "buyer: dodane 1, zmienione 0, usunięte 1"
        << 2 << "Nowa";
    QTest::newRow("the import's own rows changed and deleted")
        << QStringList{buyerLine.arg(5).arg("Piąta", "Łódź"), "UPDATE buyer SET firm = 'Nowa' WHERE id = 5;",
                       buyerLine.arg(6).arg("Szósta", "Łódź"), "DELETE FROM buyer WHERE id = 6;"}
        << int(QMessageBox::NoButton) << noQuestion << "buyer: dodane 2, zmienione 1, usunięte 1" << 2 << "Alfa";
}

// A file may delete or change what the user already has: nothing of it is
// kept unless the user agrees, after being told what it changes per table
// and what it leaves without its document.
void TestSqlImport::changesToRowsThatWereThereAreAskedFirst()
{
    QFETCH(QStringList, statements);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, report);
    QFETCH(int, documents);
    QFETCH(QString, firstFirm);

    storeDocuments();
    MTestDatabase::insert(QStringLiteral("buyer"), {{"id", 1}, {"firm", "Alfa"}});
    if (answer != QMessageBox::NoButton)
        MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));

    MSqlImport::showReport(nullptr, import(m_folder.write(lines(statements))));

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), question.isEmpty() ? 1 : 2);
    if (!question.isEmpty()) {
        QCOMPARE(shown.first().icon, QMessageBox::Question);
        QVERIFY2(shown.first().text.contains(question), qPrintable(shown.first().text));
    }
    QVERIFY2(shown.last().text.contains(report), qPrintable(shown.last().text));
    QCOMPARE(MTestDatabase::count(QStringLiteral("invoice")), documents);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT firm FROM buyer WHERE id = 1")).toString(), firstFirm);
}

void TestSqlImport::valuesTheRecomputationCannotTakeAreRefused_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refusal");

    const QString product = "INSERT INTO product (id, name, netto_price, time_create, time_modify) "
                            "VALUES (7, 'Śruba', %1, '2010-05-01', '2010-05-01');";
    QTest::newRow("a price beyond any total") << product.arg("1e308")
                                              << "kolumna product.netto_price wymaga liczby zapisanej z kropką "
                                                 "dziesiętną, o wartości bezwzględnej najwyżej 1000000000000, a "
                                                 "polecenie wpisuje do niej 1e+308";
    QTest::newRow("an infinite price") << product.arg("9e999")
                                       << "kolumna product.netto_price wymaga liczby zapisanej z kropką dziesiętną, "
                                          "o wartości bezwzględnej najwyżej 1000000000000, a polecenie wpisuje do "
                                          "niej inf";
    QTest::newRow("a price with a decimal comma") << product.arg("'12,50'")
                                                  << "a polecenie wpisuje do niej '12,50'";
    QTest::newRow("an amount of a line as a word")
        << "INSERT INTO invoice_product_misc (id_invoice, id_product, amount) VALUES (1, 1, 'dwa');"
        << "kolumna invoice_product_misc.amount wymaga liczby";
    QTest::newRow("a stored price changed to a comma")
        << "UPDATE invoice_product SET netto_price = '12,50' WHERE id = 1;"
        << "kolumna invoice_product.netto_price wymaga liczby";
    QTest::newRow("a price as text with a point is a number") << product.arg("'12.50'") << "";
}

// What the recomputation cannot take is never stored as something else: the
// line is refused with the value and the statement named, the rest imported.
void TestSqlImport::valuesTheRecomputationCannotTakeAreRefused()
{
    QFETCH(QString, statement);
    QFETCH(QString, refusal);

    storeDocuments();
    // What the statements write; the repair after the import recomputes the rest.
    const QString written = QStringLiteral("SELECT (SELECT count(*) FROM product), "
                                           "(SELECT group_concat(netto_price) FROM invoice_product), "
                                           "(SELECT group_concat(amount) FROM invoice_product_misc)");
    const QStringList before = MTestDatabase::rows(written);
    const MSqlImport::Report report =
        import(m_folder.write(lines({statement, buyerLine.arg(9).arg("Dziewiąta", "Sopot")})));

    QVERIFY(report.run.committed);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 1);
    if (refusal.isEmpty()) {
        QVERIFY2(report.ok(), qPrintable(report.message()));
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT netto_price FROM product WHERE id = 7")).toDouble(), 12.5);
        return;
    }
    QCOMPARE(report.run.errors, 1);
    QVERIFY2(report.run.firstError.startsWith(QStringLiteral("wiersz 1: ")), qPrintable(report.run.firstError));
    QVERIFY2(report.run.firstError.contains(refusal), qPrintable(report.run.firstError));
    QVERIFY2(report.run.firstError.contains(QStringLiteral("; polecenie pominięto: ") + statement.left(30)),
             qPrintable(report.run.firstError));
    QCOMPARE(MTestDatabase::rows(written), before);
}

void TestSqlImport::refusedLineAmongManyIsUndoneAlone_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("buyers");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("question");

    const QString refused = "INSERT INTO product (id, name, netto_price, time_create, time_modify) "
                            "VALUES (%1, 'Śruba', 1e308, '2010-05-01', '2010-05-01');";
    const QString existingChanged = "UPDATE buyer SET firm = 'Zmieniona' WHERE id = 1;";
    const QString ownChanged = "UPDATE buyer SET firm = 'Piąta bis' WHERE id = 5;";
    const QString changedOnce = "buyer: zmienione 1, usunięte 0";

    QTest::newRow("refused after lines that stay")
        << QStringList{buyerLine.arg(5).arg("Piąta", "Łódź"), existingChanged, buyerLine.arg(6).arg("Szósta", "Łódź"),
                       refused.arg(7), ownChanged, buyerLine.arg(7).arg("Siódma", "Łódź")}
        << QStringList{"wiersz 4: kolumna product.netto_price"}
        << QStringList{"1|Zmieniona", "5|Piąta bis", "6|Szósta", "7|Siódma"} << "buyer: dodane 3, zmienione 2, usunięte 0"
        << changedOnce;
    QTest::newRow("two refused, the first and the last")
        << QStringList{refused.arg(7), buyerLine.arg(5).arg("Piąta", "Łódź"), existingChanged, ownChanged,
                       refused.arg(8)}
        << QStringList{"wiersz 1: kolumna product.netto_price", "wiersz 5: kolumna product.netto_price"}
        << QStringList{"1|Zmieniona", "5|Piąta bis"} << "buyer: dodane 1, zmienione 2, usunięte 0" << changedOnce;
    QTest::newRow("refused beside a row whose id the database holds")
        << QStringList{buyerLine.arg(1).arg("Nowa", "Łódź"), buyerLine.arg(5).arg("Piąta", "Łódź"), refused.arg(7),
                       buyerLine.arg(6).arg("Szósta", "Łódź")}
        << QStringList{"wiersz 3: kolumna product.netto_price"}
        << QStringList{"1|Alfa", "5|Piąta", "6|Szósta", "7|Nowa"} << "buyer: dodane 3, zmienione 0, usunięte 0"
        << "pod nowymi identyfikatorami";

    // Lines of four kilobytes: the lines before the refused one fill more than the reader reads at once.
    QStringList many;
    QStringList stored{"1|Alfa"};
    const QString note = QString(4000, QLatin1Char('x'));
    for (int id = 10; id < 610; ++id) {
        many << QStringLiteral("INSERT INTO buyer (id, firm, additional, time_create, time_modify) VALUES (%1, "
                               "'Firma %1', '%2', '2010-05-01', '2010-05-01');")
                    .arg(id)
                    .arg(note);
        stored << QStringLiteral("%1|Firma %1").arg(id);
    }
    many << refused.arg(7) << existingChanged;
    stored.first() = QStringLiteral("1|Zmieniona");
    QTest::newRow("refused after more lines than the reader holds")
        << many << QStringList{"wiersz 601: kolumna product.netto_price"} << stored
        << "buyer: dodane 600, zmienione 1, usunięte 0" << changedOnce;
}

// The lines of an import are kept in batches: a refused line takes its batch
// back and the batch runs again up to it. What stays is what a run of each
// line alone would leave: every other line once, and the counts of the
// report and of the question as they were.
void TestSqlImport::refusedLineAmongManyIsUndoneAlone()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, buyers);
    QFETCH(QString, changes);
    QFETCH(QString, question);

    storeDocuments();
    MTestDatabase::insert(QStringLiteral("buyer"), {{"id", 1}, {"firm", "Alfa"}});
    MMessageBox::setNextAnswer(QMessageBox::Yes);

    const MSqlImport::Report report = import(m_folder.write(lines(statements)));
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();

    QVERIFY(report.run.committed);
    QCOMPARE(report.run.errors, errors.size());
    QVERIFY2(report.run.firstError.startsWith(errors.first()), qPrintable(report.run.firstError));
    QCOMPARE(report.run.executed + report.movedRows, statements.size() - errors.size());
    QCOMPARE(report.changes.filter(QStringLiteral("buyer:")), QStringList{changes});
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.contains(question), qPrintable(shown.first().text));
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, firm FROM buyer ORDER BY id")), buyers);
    QCOMPARE(MTestDatabase::count(QStringLiteral("product")), 0);
}

void TestSqlImport::logoLargerThanTheSellerDialogMakesIsRefused_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("refusal");

    const QString tooLarge =
        QStringLiteral("obrazek logo ma %1 pikseli, a po zmniejszeniu (x%2) może mieć najwyżej 400 × 200 pikseli");
    QTest::newRow("a hundred bytes declaring 23000 × 23000")
        << 1 << MTestPng::declaring(QSize(23000, 23000)) << tooLarge.arg(QStringLiteral("23000 × 23000")).arg(1);
    QTest::newRow("16000 × 16000 reduced four times") << 4 << MTestPng::declaring(QSize(16000, 16000))
                                                      << tooLarge.arg(QStringLiteral("16000 × 16000")).arg(4);
    QTest::newRow("one pixel too high at x2")
        << 2 << MTestPng::declaring(QSize(800, 402)) << tooLarge.arg(QStringLiteral("800 × 402")).arg(2);
    QTest::newRow("a zoom beyond the dialog's counts as x4")
        << 9 << MTestPng::declaring(QSize(1604, 800)) << tooLarge.arg(QStringLiteral("1604 × 800")).arg(4);
    QTest::newRow("no image") << 1 << QByteArray("<svg>")
                              << QStringLiteral("dane logo nie są obrazkiem, którego wymiary można odczytać");
    QTest::newRow("what the dialog makes at x3") << 3 << MTestPng::declaring(QSize(1200, 500)) << QString();
    QTest::newRow("the largest at x4") << 4 << MTestPng::declaring(QSize(1603, 803)) << QString();
}

// Every start writes the stored logos and every printout places them: a logo the
// seller dialog could not have made is refused with its reason, whatever width and
// height the line stores, and the rest of the file is imported.
void TestSqlImport::logoLargerThanTheSellerDialogMakesIsRefused()
{
    QFETCH(int, zoom);
    QFETCH(QByteArray, image);
    QFETCH(QString, refusal);

    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO seller (id, firm, time_create, time_modify) "
                                                "VALUES (3, 'Morva', '2010-05-01', '2010-05-01')")));
    const QString statement = QStringLiteral("INSERT INTO seller_logo (id_seller, zoom, width, height, data) "
                                             "VALUES (3, %1, 100, 50, X'%2');")
                                  .arg(zoom)
                                  .arg(QString::fromLatin1(image.toHex()));
    const MSqlImport::Report report =
        import(m_folder.write(lines({statement, buyerLine.arg(9).arg("Dziewiąta", "Sopot")})));

    QVERIFY(report.run.committed);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 1);
    if (refusal.isEmpty()) {
        QVERIFY2(report.ok(), qPrintable(report.message()));
        QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo")), 1);
        return;
    }
    QCOMPARE(report.run.errors, 1);
    QCOMPARE(report.run.firstError.left(report.run.firstError.indexOf(QStringLiteral("; polecenie pominięto: "))),
             QStringLiteral("wiersz 1: logo sprzedawcy nr 3 (tabela seller_logo): ") + refusal);
    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo")), 0);
}

void TestSqlImport::runawayLineIsEnded_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("committed");

    const QString endless = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) ";
    QTest::newRow("an endless reading") << endless + "SELECT count(*) FROM n;" << true;
    // A row now and then: the line meets its time long before the import's bound on what it adds,
    // which on a small disk is small.
    QTest::newRow("an endless writing")
        << "INSERT INTO country (name) " + endless + "SELECT 'x' || x FROM n WHERE x % 1000 = 0;" << false;
}

// A line past its time is ended: a reading one as a failed line, a writing
// one, which SQLite ends with the whole transaction, as an import that
// changed nothing.
void TestSqlImport::runawayLineIsEnded()
{
    QFETCH(QString, statement);
    QFETCH(bool, committed);

    MImportWatch::Control control;
    control.lineMilliseconds = 300;
    const MSqlImporter::Report report = MSqlImporter::importFile(
        m_folder.write(lines({buyerLine.arg(1).arg("Pierwsza", "Kraków"), statement, buyerLine.arg(3).arg("Trzecia", "Kraków")})),
        m_folder.path(), control);

    QCOMPARE(report.run.committed, committed);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), committed ? 2 : 0);
    QVERIFY2(report.run.firstError.startsWith(QStringLiteral("wiersz 2: ")), qPrintable(report.run.firstError));
    QVERIFY2(report.run.firstError.contains(QStringLiteral("polecenie trwało dłużej niż 0.3 s i zostało przerwane")),
             qPrintable(report.run.firstError));
}

void TestSqlImport::cancelEndsARunningLine()
{
    int asked = 0;
    MImportWatch::Control control;
    control.keepGoing = [&asked](double) { return ++asked < 3; };
    const MSqlImporter::Report report = MSqlImporter::importFile(
        m_folder.write(lines({buyerLine.arg(1).arg("Pierwsza", "Kraków"),
                         "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n;",
                         buyerLine.arg(3).arg("Trzecia", "Kraków")})),
        m_folder.path(), control);

    QVERIFY(report.run.cancelled);
    QVERIFY(!report.run.committed);
    QCOMPARE(asked, 3);
    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), 0);
    QCOMPARE(report.box().text, QStringLiteral("Import pliku %1 przerwano. Baza danych nie została zmieniona.")
                                    .arg(QDir::toNativeSeparators(report.path)));
    QVERIFY(QSqlQuery().exec(QStringLiteral("begin")));
    QVERIFY(QSqlQuery().exec(QStringLiteral("rollback")));
}

// While SQLite runs a line, nothing but the progress dialog may run: a timer
// of the window waits until the dialog is done; its own "Anuluj" works.
void TestSqlImport::progressHoldsOtherTimersWhileALineRuns()
{
    WindowTimer window;
    {
        MImportProgress progress(&window.widget, QStringLiteral("dane.sql"));
        window.timer.start();
        QVERIFY(progress.keepGoing(0.1));
        QVERIFY(progress.keepGoing(0.2));
        QCOMPARE(window.fired, 0);
        auto* dialog = window.widget.findChild<QProgressDialog*>();
        QVERIFY(dialog);
        dialog->cancel();
        QVERIFY(!progress.keepGoing(0.3));
        progress.finish();
    }
    QTRY_VERIFY(window.fired > 0);
}

// While a question of the import is open the progress dialog is away and the window's
// timers run; once the lines go on after it, the dialog holds them again.
void TestSqlImport::progressStepsAsideForAQuestionOnly()
{
    WindowTimer window;
    QElapsedTimer sinceStart;
    sinceStart.start();
    MImportProgress progress(&window.widget, QStringLiteral("dane.sql"));
    auto* dialog = window.widget.findChild<QProgressDialog*>();
    QVERIFY(dialog);
    QVERIFY(progress.keepGoing(0.1));

    progress.finish();
    window.timer.start();
    QTRY_VERIFY(window.fired > 0);
    // The dialog's own timer would bring it up once its minimum duration has passed
    // since the import began: over a question asked now.
    QTRY_VERIFY_WITH_TIMEOUT(sinceStart.elapsed() > dialog->minimumDuration() + 250,
                             dialog->minimumDuration() + 5000);
    // The timers that came due while the machine held the test back.
    QCoreApplication::processEvents();
    QVERIFY(!dialog->isVisible());

    QVERIFY(progress.keepGoing(0.5));
    window.fired = 0;
    QVERIFY(progress.keepGoing(0.6));
    QCOMPARE(window.fired, 0);
    progress.finish();
}

INVOICE_TEST_MAIN(TestSqlImport)
#include "tst_sqlimport.moc"
