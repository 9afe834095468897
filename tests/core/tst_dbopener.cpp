/*
 * Tests MDbOpener, the start-up step that checks a database's version, copies and upgrades it,
 * empties working tables, writes seller logo files and buyer sort keys, and refuses newer,
 * damaged, read-only or locked files. Each test builds a database in a fresh temporary folder,
 * opens the default connection through MTestDatabase, then runs MDbOpener with Steps whose backup,
 * repair and disk-cleaning callbacks only record their calls in m_calls. The assertions compare
 * the returned Outcome, the recorded calls, the version row, table contents and the message boxes
 * that MMessageBox::takeShown collects. Where the file must stay untouched, they also compare a
 * SHA-1 of its bytes taken before and after. start() closes and reopens the connection so each
 * call acts as a separate program start, and init() resets m_calls and drains old messages so
 * tests do not see each other's state.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestPng.h"
#include "core/MDbOpener.h"
#include "resources/MResources.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

// Opening the database at start-up: refusing, upgrading and cleaning up.
class TestDbOpener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newDatabaseReachesProgramVersion();
    void olderDatabaseIsBackedUpAndUpgraded();
    void missingCheckVersionUpgradesAgain();
    void newerDatabaseIsRefusedUntouched();
    void failedScriptKeepsOldVersion_data();
    void failedScriptKeepsOldVersion();
    void currentDatabaseIsOnlyCleanedUp();
    void droppedTemporaryTablesGiveTheirMemoryBack();
    void fileIsCompactedWhenMuchIsFree();
    void sellerLogoFiles_data();
    void sellerLogoFiles();
    void unusableFileIsToldUntouched_data();
    void unusableFileIsToldUntouched();
    void unopenableFileIsReported();
    void closedConnectionIsNotReopened();
    void startWritesTheBuyerKeys_data();
    void startWritesTheBuyerKeys();

private:
    // What the opener asked the window to do, over every start within one test; init() resets it.
    // backups keeps the suffixes in call order and repairs the version numbers passed, so a test
    // can tell how many times each step ran and with what.
    struct Calls
    {
        QStringList backups;
        QList<int> repairs;
        int cleanDisks = 0;
        bool backupFails = false; // as on a full disk: no copy is made
    };

    // Builds Steps whose callbacks write into m_calls instead of copying, repairing or cleaning
    // anything real.
    MDbOpener::Steps recordingSteps();
    MDbOpener::Outcome start();
    // The database always sits in the current test's temporary folder, so m_dir must already be
    // set by init().
    QString dbPath() const { return m_dir->filePath(QStringLiteral("Invoice.db3")); }
    // Ends with a slash because callers append relative names such as "template/logo/seller_7.png"
    // directly to it.
    QString pathTemp() const { return m_dir->path() + QLatin1Char('/'); }
    // Returns an empty array when the file cannot be opened, so only successful reads give a
    // meaningful hash.
    QByteArray fileHash() const;

    // Held by pointer so that each init() can replace the folder; the old QTemporaryDir is
    // destroyed together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    Calls m_calls;
};

void TestDbOpener::initTestCase()
{
    initInvoiceResources();
}

void TestDbOpener::init()
{
    // Assigning a new QTemporaryDir deletes the previous test's folder and gives this test an
    // empty one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The logo files are written under template/logo in pathTemp(), so the folder is made in
    // advance; sellerLogoFiles also places a stale file there.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("template/logo")));
    m_calls = Calls();
    // Discards messages from earlier tests, so every later takeShown() returns only what this test
    // caused.
    MMessageBox::takeShown();
}

void TestDbOpener::cleanup()
{
    // Closes the default connection after each test, so the next test starts with no connection
    // held on an old file.
    MTestDatabase::close();
}

// The window's steps, recorded in m_calls instead of done; a copy before an
// upgrade is a small file of its own, unless m_calls says it fails.
MDbOpener::Steps TestDbOpener::recordingSteps()
{
    MDbOpener::Steps steps;
    // Maps a suffix to a file in the temporary folder, e.g. "v250" gives Invoice_v250.db3, the
    // name failedScriptKeepsOldVersion expects in its message.
    steps.backupFile = [this](const QString& suffix) {
        return m_dir->filePath(QStringLiteral("Invoice_") + suffix + QStringLiteral(".db3"));
    };
    // backupFile is captured by value, so the lambda keeps working after the local steps is
    // returned by copy. Every call is recorded first, including calls that make no file.
    steps.backupDb = [this, backupFile = steps.backupFile](const QString& suffix) {
        m_calls.backups.append(suffix);
        QFile copy(backupFile(suffix));
        // A file appears only for a non-empty suffix and when backupFails is off; with backupFails
        // set the call is still listed in backups, so tests can tell a copy asked for from a copy
        // made.
        if (!suffix.isEmpty() && !m_calls.backupFails && copy.open(QIODevice::WriteOnly))
            copy.write("kopia");
    };
    // Records the version number the opener passes and returns an empty string for every call.
    steps.repairDb = [this](int numLastDb) {
        m_calls.repairs.append(numLastDb);
        return QString();
    };
    // Counts calls only; sellerLogoFiles supplies its own cleanDisk that really deletes files.
    steps.cleanDisk = [this] { ++m_calls.cleanDisks; };
    return steps;
}

// One start of the program: connection, then the opening, with the window's
// steps recorded.
MDbOpener::Outcome TestDbOpener::start()
{
    // Dropping any connection left by set-up or a previous start makes each call behave like a
    // fresh program start on the same file.
    MTestDatabase::close();
    // When the connection cannot be opened the opener is never built, as in a program that stops
    // at that point.
    if (!MTestDatabase::open(dbPath()))
        return MDbOpener::Outcome::NoConnection;
    // A new opener and a new set of recording steps for each start, while m_calls keeps adding
    // across starts within the test.
    return MDbOpener(nullptr, pathTemp(), recordingSteps()).open();
}

QByteArray TestDbOpener::fileHash() const
{
    QFile file(dbPath());
    // An unreadable file gives an empty hash.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Hashes the whole file; only equality between two hashes matters, e.g. before and after a
    // refused opening.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

void TestDbOpener::newDatabaseReachesProgramVersion()
{
    // A path with no file yet: the first start records one copy suffixed "v00" and one repair with
    // version 0, and ends at version row 2.57/2.57 with 380 rows in financial_office_static.
    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    QCOMPARE(m_calls.backups, QStringList { QStringLiteral("v00") });
    QCOMPARE(m_calls.repairs, QList<int> { 0 });
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
    QCOMPARE(MTestDatabase::count(QStringLiteral("financial_office_static")), 380);

    // A second start on the same file adds no copy and no repair (both lists stay at one entry),
    // but cleanDisk runs again, giving 2 in all, and no message is shown.
    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    QCOMPARE(m_calls.backups.size(), 1);
    QCOMPARE(m_calls.repairs.size(), 1);
    QCOMPARE(m_calls.cleanDisks, 2);
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestDbOpener::olderDatabaseIsBackedUpAndUpgraded()
{
    // Version 2050 appears as the version row 2.50/2.50 and as the copy suffix "v250".
    QVERIFY(MTestDatabase::create(dbPath(), 2050));
    // Copies an older program wrote, which no trigger noted: one no document uses, one
    // whose fingerprint its content no longer has.
    QVERIFY(MTestDatabase::open(dbPath()));
    // A text row that no invoice points to and that has no id_md5.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify) "
                                               "VALUES ('Nieużywany', '', '')")));
    // A text row with an out-of-date id_md5; the invoice inserted next points to it through
    // last_insert_rowid().
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify, "
                                               "id_md5) VALUES ('Dziękujemy za zakupy', '', '', 'dawny')")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO invoice (id_end_text, date_put, date_sell, date_pay, "
                                               "time_create, time_modify) VALUES (last_insert_rowid(), '', '', '', "
                                               "'', '')")));
    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    // After the upgrade only the used text remains, with its id_md5 recomputed;
    // currentDatabaseIsOnlyCleanedUp expects the same value for the same content.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT content || ' ' || id_md5 FROM invoice_end_text")),
             QStringList{QStringLiteral("Dziękujemy za zakupy 6e5ec436d19e8680ff51ab395df945d4")});
    // Exactly one copy, suffixed with the old version, and one repair called with the old number
    // 2050.
    QCOMPARE(m_calls.backups, QStringList { QStringLiteral("v250") });
    QCOMPARE(m_calls.repairs, QList<int> { 2050 });
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
    // Block 2.51 ran although the database said 2.50 when the script started.
    QVERIFY(MTestDatabase::value(QStringLiteral("SELECT count(street) FROM invoice_seller")).isValid());
    // The upgrade leaves the same 380 rows as a new database has.
    QCOMPARE(MTestDatabase::count(QStringLiteral("financial_office_static")), 380);
}

void TestDbOpener::missingCheckVersionUpgradesAgain()
{
    QVERIFY(MTestDatabase::create(dbPath(), 2057));
    QVERIFY(MTestDatabase::open(dbPath()));
    // The QSqlQuery constructor runs the statement at once. With the check columns zeroed, a
    // database already at 2057 is upgraded again, with copy "v257" and repair 2057.
    QSqlQuery(QStringLiteral("UPDATE _version SET check_num_major = 0, check_num_minor = 0"));
    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    QCOMPARE(m_calls.backups, QStringList { QStringLiteral("v257") });
    QCOMPARE(m_calls.repairs, QList<int> { 2057 });
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
}

void TestDbOpener::newerDatabaseIsRefusedUntouched()
{
    // 2060 is newer than the program's 2.57, and the message shown below names it as 2.60.
    QVERIFY(MTestDatabase::create(dbPath(), 2060));
    QVERIFY(MTestDatabase::open(dbPath()));
    // A row in a working table; the count of 1 checked later shows that no cleaning ran on the
    // refused file.
    QSqlQuery(QStringLiteral("INSERT INTO __invoice_seller (id, firm, time_create, time_modify) "
                             "VALUES (0, 'Robocza', '', '')"));
    // Closed before hashing so the bytes on disk are final; the hash is taken again after the
    // close that follows the start.
    MTestDatabase::close();
    const QByteArray before = fileHash();

    // Refused: no step may run, and the only effect is one critical message.
    QCOMPARE(start(), MDbOpener::Outcome::Newer);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().title, QStringLiteral("Błąd otwarcia bazy danych"));
    QCOMPARE(shown.first().text,
             QStringLiteral("Nie można otwierać bazy stworzonej przez program w późniejszej wersji.<br>"
                            "Baza danych została stworzona przez program w wersji 2.60.<br>"
                            "Program jest w wersji 2.57."));
    QVERIFY(m_calls.backups.isEmpty());
    QVERIFY(m_calls.repairs.isEmpty());
    QCOMPARE(m_calls.cleanDisks, 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_seller")), 1);
    MTestDatabase::close();
    // Identical bytes prove the refused opening wrote nothing to the file.
    QCOMPARE(fileHash(), before);
}

void TestDbOpener::failedScriptKeepsOldVersion_data()
{
    QTest::addColumn<bool>("copyMade");
    QTest::newRow("copy before the upgrade made") << true;
    QTest::newRow("no copy, the disk being full") << false;
}

void TestDbOpener::failedScriptKeepsOldVersion()
{
    QFETCH(bool, copyMade);
    // With backupFails set, backupDb is called but leaves no file, as on a full disk.
    m_calls.backupFails = !copyMade;
    QVERIFY(MTestDatabase::create(dbPath(), 2050));
    // Block 2.51 fills the tax offices; a database on which that fails for
    // a reason other than a row already present.
    QVERIFY(MTestDatabase::open(dbPath()));
    QSqlQuery query;
    // The table exists in advance with a trigger that aborts every insert, so the upgrade's insert
    // of the tax offices fails with the trigger's own text.
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE financial_office_static (code VARCHAR(10), id_province "
                                      "INTEGER, name TEXT, zipcode TEXT, city TEXT, address TEXT)")));
    QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER no_offices BEFORE INSERT ON financial_office_static "
                                      "BEGIN SELECT RAISE(ABORT, 'dysk tylko do odczytu'); END")));
    // Releases the statement so nothing from this query is left open when the opener starts.
    query.finish();

    QCOMPARE(start(), MDbOpener::Outcome::UpgradeFailed);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QCOMPARE(shown.first().title, QStringLiteral("Błąd aktualizacji bazy danych"));
    // The trigger's text is expected in details, and the main text is expected to name where the
    // failure happened.
    QVERIFY2(shown.first().text.contains(QStringLiteral("Błąd: wiersz ")), qPrintable(shown.first().text));
    QCOMPARE(shown.first().details, QStringLiteral("dysk tylko do odczytu"));
    // Native separators, because the message shows the copy's path in the platform's form.
    const QString copy = QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("Invoice_v250.db3")));
    // Exactly one of the two phrasings appears: the path when the copy exists, the other when
    // backupDb made no file.
    QCOMPARE(shown.first().text.contains(QStringLiteral("kopia sprzed aktualizacji jest w pliku ") + copy), copyMade);
    QCOMPARE(shown.first().text.contains(QStringLiteral("kopii sprzed aktualizacji program nie zapisał")), !copyMade);
    // The copy was requested in both rows; after the failure neither repair nor cleanDisk runs.
    QCOMPARE(m_calls.backups, QStringList { QStringLiteral("v250") });
    QVERIFY(m_calls.repairs.isEmpty());
    QCOMPARE(m_calls.cleanDisks, 0);
    // The failed script leaves the version row at 2.50/2.50, so the next start tries the whole
    // upgrade again.
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.50/2.50"));

    // Once the cause is gone, the next start upgrades.
    QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TRIGGER no_offices")));
    // Without the trigger the same file upgrades; repairs still holds one 2050, since the failed
    // start never called repair.
    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
    QCOMPARE(m_calls.repairs, QList<int> { 2050 });
}

void TestDbOpener::currentDatabaseIsOnlyCleanedUp()
{
    // A database already at the program's version, with rows in each working table and a text
    // lacking id_md5.
    QVERIFY(MTestDatabase::create(dbPath(), 2057));
    QVERIFY(MTestDatabase::open(dbPath()));
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("INSERT INTO __invoice_seller (id, firm, time_create, time_modify) "
                                      "VALUES (0, 'Robocza', '', '')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO __invoice_product_misc (id, amount) VALUES (0, 2)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO __count_price (netto, vat) VALUES (10, 23)")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO __invoice_error (id, error_content) VALUES (1, 'x')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO invoice_end_text (content, time_create, time_modify) "
                                      "VALUES ('Dziękujemy za zakupy', '', '')")));
    QVERIFY(query.exec(QStringLiteral("INSERT INTO invoice (id_end_text, date_put, date_sell, date_pay, "
                                      "time_create, time_modify) VALUES (last_insert_rowid(), '', '', '', '', '')")));
    query.finish();

    // A current database gets no copy and no repair, and cleanDisk runs once.
    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    QVERIFY(m_calls.backups.isEmpty());
    QVERIFY(m_calls.repairs.isEmpty());
    QCOMPARE(m_calls.cleanDisks, 1);
    // Every listed working table is emptied by the start.
    for (const QString& table : { QStringLiteral("__invoice_seller"), QStringLiteral("__invoice_product_misc"),
                                  QStringLiteral("__count_price"), QStringLiteral("__invoice_error") })
        QCOMPARE(MTestDatabase::count(table), 0);
    // The missing id_md5 is filled in even though no upgrade ran.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT id_md5 FROM invoice_end_text")).toString(),
             QStringLiteral("6e5ec436d19e8680ff51ab395df945d4"));
}

// Temporary tables live in memory; what a large one took (a recompute's working
// rows, a list's order) is given back once it is dropped, not kept for the session.
void TestDbOpener::droppedTemporaryTablesGiveTheirMemoryBack()
{
    // A full start first, so the checks concern the connection as the opener leaves it.
    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("CREATE TEMP TABLE scratch (id INTEGER PRIMARY KEY, data BLOB)")));
    // 5000 rows of 2000-byte blobs, about 10 MB, so the temp schema grows well past 1000 pages.
    QVERIFY(query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                      "INSERT INTO temp.scratch (id, data) SELECT i, zeroblob(2000) FROM n")));
    QVERIFY(MTestDatabase::value(QStringLiteral("PRAGMA temp.page_count")).toInt() > 1000);
    QVERIFY(query.exec(QStringLiteral("DROP TABLE temp.scratch")));
    // After the drop no free pages are kept and the temp schema shrinks below 10 pages, so the
    // memory is given back rather than kept on the freelist.
    QCOMPARE(MTestDatabase::value(QStringLiteral("PRAGMA temp.freelist_count")).toInt(), 0);
    QVERIFY(MTestDatabase::value(QStringLiteral("PRAGMA temp.page_count")).toInt() < 10);
}

void TestDbOpener::fileIsCompactedWhenMuchIsFree()
{
    QVERIFY(MTestDatabase::create(dbPath(), 2057));
    QVERIFY(MTestDatabase::open(dbPath()));
    // In SQLite's printf, a precision on %c repeats the character, so each row holds 1000 'x'
    // followed by its number.
    const auto fill = [](const QString& table, int rows) {
        QSqlQuery query;
        return query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO %2 (content, time_create, time_modify) "
                                         "SELECT printf('%.1000c', 'x') || i, '', '' FROM n")
                              .arg(rows)
                              .arg(table));
    };
    const auto freePages = [] { return MTestDatabase::value(QStringLiteral("PRAGMA freelist_count")).toInt(); };
    // 2000 texts of about 1000 bytes each, roughly 2 MB.
    QVERIFY(fill(QStringLiteral("invoice_end_text"), 2000));
    // 50 rows, about 50 KB, in a working table.
    QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO __invoice_error (id, error_content) "
                                            "SELECT 1, content FROM invoice_end_text LIMIT 50")));

    // A few kilobytes of working rows in a database of megabytes: not worth rewriting the file.
    MDbOpener::cleanDb();
    // cleanDb empties the working table but leaves the freed pages on the freelist, so the file is
    // not rewritten for so little.
    QVERIFY(freePages() > 0);
    QCOMPARE(MTestDatabase::count(QStringLiteral("__invoice_error")), 0);

    // This time as much working data as text, so emptying it frees a large share of the file.
    QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO __invoice_error (id, error_content) "
                                            "SELECT 1, content FROM invoice_end_text")));
    const qint64 before = MTestDatabase::value(QStringLiteral("PRAGMA page_count")).toLongLong();
    // E.g. about 4 MB before and about 2 MB after the rewrite: under the two thirds required, with
    // a freelist of 0.
    MDbOpener::cleanDb();
    QCOMPARE(freePages(), 0);
    QVERIFY(MTestDatabase::value(QStringLiteral("PRAGMA page_count")).toLongLong() < before * 2 / 3);
}

void TestDbOpener::sellerLogoFiles_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("stored"); // the width and height of the seller_logo row
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QSize>("preview"); // invalid: the logo is skipped
    QTest::addColumn<QString>("note");

    // A real 300 × 100 PNG, encoded in memory, for the cases whose image decodes.
    QImage logo(300, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    const QSize stored(300, 100);
    // The preview is the image size divided by the zoom: 300 × 100 at zoom 2 gives 150 × 50.
    QTest::newRow("reduced by two") << 2 << stored << png << QSize(150, 50) << QString();
    QTest::newRow("full size") << 1 << stored << png << QSize(300, 100) << QString();
    // Zoom 0 is expected to act as 1 and zoom 9 as 4, giving 300 × 100 and 75 × 25.
    QTest::newRow("zoom zero taken as one") << 0 << stored << png << QSize(300, 100) << QString();
    QTest::newRow("zoom above the range taken as four") << 9 << stored << png << QSize(75, 25) << QString();
    // The stored 5000 × 5000 is ignored; the preview comes from the image's own 300 × 100.
    QTest::newRow("stored size that is not the image's") << 2 << QSize(5000, 5000) << png << QSize(150, 50)
                                                         << QString();
    // Decoded, these took 35 s and 2,1 GB, and 1,4 s and 280 MB, at every start.
    QTest::newRow("a hundred bytes declaring 23000 × 23000")
        << 1 << QSize(23000, 23000) << MTestPng::declaring(QSize(23000, 23000)) << QSize()
        << QStringLiteral("„Z logo” (nr 7): obrazek logo ma 23000 × 23000 pikseli, a po zmniejszeniu (x1) może mieć "
                          "najwyżej 400 × 200 pikseli");
    // A small stored size does not let the image through: the refusal follows the size the image
    // data declares.
    QTest::newRow("16000 × 16000 with a small stored size")
        << 4 << QSize(100, 50) << MTestPng::declaring(QSize(16000, 16000)) << QSize()
        << QStringLiteral("„Z logo” (nr 7): obrazek logo ma 16000 × 16000 pikseli, a po zmniejszeniu (x4)");
    // Data that is no image at all; a warning is expected and no file is written.
    QTest::newRow("no image") << 1 << stored << QByteArray("GIF89a") << QSize()
                              << QStringLiteral("„Z logo” (nr 7): dane logo nie są obrazkiem");
}

// The logo files come from the image's own size, and a logo the seller dialog
// could not have made is neither decoded nor written, with a note naming the seller.
void TestDbOpener::sellerLogoFiles()
{
    QFETCH(int, zoom);
    QFETCH(QSize, stored);
    QFETCH(QByteArray, image);
    QFETCH(QSize, preview);
    QFETCH(QString, note);

    // Seller 7 gets a logo row and seller 8 none.
    QVERIFY(MTestDatabase::create(dbPath(), 2057));
    QVERIFY(MTestDatabase::open(dbPath()));
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("INSERT INTO seller (id, firm, time_create, time_modify) "
                                      "VALUES (7, 'Z logo', '', ''), (8, 'Bez logo', '', '')")));
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO seller_logo (id_seller, zoom, width, height, data) "
                                         "VALUES (7, :zoom, :width, :height, :data)")));
    query.bindValue(QStringLiteral(":zoom"), zoom);
    query.bindValue(QStringLiteral(":width"), stored.width());
    query.bindValue(QStringLiteral(":height"), stored.height());
    query.bindValue(QStringLiteral(":data"), image);
    QVERIFY(query.exec());
    query.finish();
    // A file left from an earlier start for a seller without a logo.
    QFile stale(pathTemp() + QStringLiteral("template/logo/seller_8.png"));
    // An empty, stale logo file for seller 8, which only the cleanDisk below can remove.
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    MTestDatabase::close();
    QVERIFY(MTestDatabase::open(dbPath()));
    MDbOpener::Steps steps;
    // The only step given; it deletes every file in the logo folder, so seller_8.png is gone
    // afterwards only if the opener called it before writing logos.
    steps.cleanDisk = [this] {
        QDir logos(pathTemp() + QStringLiteral("template/logo"));
        for (const QString& name : logos.entryList(QDir::Files))
            logos.remove(name);
    };
    // A current database, so the opener reaches the logo step without an upgrade.
    QCOMPARE(MDbOpener(nullptr, pathTemp(), steps).open(), MDbOpener::Outcome::Opened);

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QVERIFY(!QFile::exists(pathTemp() + QStringLiteral("template/logo/seller_8.png")));
    // An invalid preview marks a refused logo: one warning, not a critical error, and neither logo
    // file exists.
    if (!preview.isValid()) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Warning);
        QCOMPARE(shown.first().title, QStringLiteral("Logo sprzedawcy"));
        QVERIFY2(shown.first().text.contains(note), qPrintable(shown.first().text));
        QVERIFY(!QFile::exists(pathTemp() + QStringLiteral("template/logo/seller_7.png")));
        QVERIFY(!QFile::exists(pathTemp() + QStringLiteral("template/logo/seller_preview_7.png")));
        return;
    }
    QVERIFY(shown.isEmpty());
    QFile full(pathTemp() + QStringLiteral("template/logo/seller_7.png"));
    QVERIFY(full.open(QIODevice::ReadOnly));
    // The full-size file is byte for byte the stored data.
    QCOMPARE(full.readAll(), image);
    const QImage previewImage(pathTemp() + QStringLiteral("template/logo/seller_preview_7.png"));
    // The preview is a separate image whose size follows the zoom rule above.
    QCOMPARE(previewImage.size(), preview);
}

namespace {

// Ways to spoil the database before an opening; each row of unusableFileIsToldUntouched uses one.
enum class Damage
{
    VersionTooLarge,
    VersionNotANumber,
    CorruptPage,
    Truncated,
    GarbageHeader,
    UnknownWriteVersion,
    ReadOnlyFile,
    LockedByAnotherProcess,
};

// Overwrites `length` bytes of `path` at `offset`, keeping its size.
bool overwrite(const QString& path, qint64 offset, qint64 length)
{
    // The size stays the same because the write lands inside the file. Open, seek or a short write
    // makes the result false.
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(offset)
        && file.write(QByteArray(int(length), '\xAB')) == length;
}

} // namespace

// Needed so QTest can hold these types in data columns.
Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(MDbOpener::Outcome)

void TestDbOpener::unusableFileIsToldUntouched_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<MDbOpener::Outcome>("outcome");
    QTest::addColumn<QString>("told");

    // Several damages are expected to produce a message containing this same text.
    const QString damaged = QStringLiteral("jest uszkodzony");
    // The message is HTML, so the quotes around the bad value arrive as &quot;.
    QTest::newRow("version 4294968.0") << Damage::VersionTooLarge << MDbOpener::Outcome::Unusable
                                       << QStringLiteral("num_major = &quot;4294968&quot; nie jest numerem wersji");
    QTest::newRow("version abc") << Damage::VersionNotANumber << MDbOpener::Outcome::Unusable
                                 << QStringLiteral("num_major = &quot;abc&quot; nie jest numerem wersji");
    QTest::newRow("garbage in a table page") << Damage::CorruptPage << MDbOpener::Outcome::Unusable << damaged;
    // A halved file and a broken header already fail in MTestDatabase::open, so NoConnection is
    // expected, still with one message.
    QTest::newRow("file cut in half") << Damage::Truncated << MDbOpener::Outcome::NoConnection << damaged;
    QTest::newRow("garbage header") << Damage::GarbageHeader << MDbOpener::Outcome::NoConnection << damaged;
    // SQLite opens such a file read-only, which is not what is wrong with it.
    QTest::newRow("flipped write version") << Damage::UnknownWriteVersion << MDbOpener::Outcome::Unusable << damaged;
    // A file the process may read but not write is expected to be refused with its own text.
    QTest::newRow("read-only file") << Damage::ReadOnlyFile << MDbOpener::Outcome::Unusable
                                    << QStringLiteral("jest tylko do odczytu");
    // Another process's exclusive lock already stops the connection, and its text names the other
    // program.
    QTest::newRow("exclusive lock of another process")
        << Damage::LockedByAnotherProcess << MDbOpener::Outcome::NoConnection
        << QStringLiteral("jest używany przez inny program");
}

void TestDbOpener::unusableFileIsToldUntouched()
{
    QFETCH(Damage, damage);
    QFETCH(MDbOpener::Outcome, outcome);
    QFETCH(QString, told);

    // An old database with rows, so that an upgrade, a repair or a backup would show.
    QVERIFY(MTestDatabase::create(dbPath(), 2050));
    // An old version, so a start that went on would upgrade, copy or repair, and the recorded
    // calls would show it.
    QVERIFY(MTestDatabase::open(dbPath()));
    // 200 buyers give the table real content, so any write would change the hash.
    for (int id = 1; id <= 200; ++id)
        MTestDatabase::insert(QStringLiteral("buyer"), {{"id", id}, {"firm", QStringLiteral("Firma %1").arg(id)}});
    if (damage == Damage::VersionTooLarge)
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE _version SET num_major = 4294968, num_minor = 0")));
    if (damage == Damage::VersionNotANumber)
        QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE _version SET num_major = 'abc'")));
    // Page n of an SQLite file starts at (n - 1) × page size, e.g. root page 5 with 4096-byte
    // pages starts at byte 16384.
    const qint64 pageSize = MTestDatabase::value(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 buyerPage = MTestDatabase::value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'buyer'")).toLongLong();
    MTestDatabase::close();

    QFile file(dbPath());
    if (damage == Damage::CorruptPage)
        QVERIFY(overwrite(dbPath(), (buyerPage - 1) * pageSize, pageSize));
    if (damage == Damage::Truncated)
        QVERIFY(file.resize(file.size() / 2));
    if (damage == Damage::GarbageHeader)
        QVERIFY(overwrite(dbPath(), 0, 100));
    // Byte 18 of the SQLite header is the file format write version; 0xAB there is one SQLite does
    // not know.
    if (damage == Damage::UnknownWriteVersion)
        QVERIFY(overwrite(dbPath(), 18, 1));
    if (damage == Damage::ReadOnlyFile) {
        // Root ignores permission bits, so a read-only file cannot be simulated for it.
        if (geteuid() == 0)
            QSKIP("root writes read-only files");
        QVERIFY(file.setPermissions(QFile::ReadOwner));
    }
    // Declared outside the if so the process lives until the end of the test.
    QProcess locker;
    if (damage == Damage::LockedByAnotherProcess) {
        // The script takes an exclusive lock, prints "held", and then keeps the lock until its
        // standard input is closed.
        locker.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "c.execute('PRAGMA locking_mode = EXCLUSIVE')\n"
                                     "c.execute('BEGIN EXCLUSIVE')\n"
                                     "print('held', flush=True)\n"
                                     "sys.stdin.read()\n"),
                      dbPath()});
        // Waits up to 10 seconds for "held", so the opening is only tried once the lock is really
        // in place.
        QVERIFY(locker.waitForReadyRead(10000));
        QCOMPARE(locker.readLine().trimmed(), QByteArray("held"));
    }
    // Taken after all damage, so the check at the end covers only what the opening does.
    const QByteArray before = fileHash();

    MDbOpener::Steps steps = recordingSteps();
    // A daily copy is forced due, so one would show in backups if the opener went that far on a
    // bad file.
    steps.dailyBackupDue = [] { return true; };
    MTestDatabase::close();
    const MDbOpener::Outcome opened = MTestDatabase::open(dbPath())
        ? MDbOpener(nullptr, pathTemp(), steps).open()
        : MDbOpener::Outcome::NoConnection;
    QCOMPARE(opened, outcome);
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Exactly one critical message, whether the connection or the opener refused the file.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Critical);
    QVERIFY2(shown.first().text.contains(told), qPrintable(shown.first().text));
    QVERIFY(m_calls.backups.isEmpty());
    QVERIFY(m_calls.repairs.isEmpty());
    QCOMPARE(m_calls.cleanDisks, 0);

    MTestDatabase::close();
    if (damage == Damage::LockedByAnotherProcess) {
        // Closing stdin lets the script end and release its lock, then the test waits up to 10
        // seconds for it.
        locker.closeWriteChannel();
        QVERIFY(locker.waitForFinished(10000));
    }
    QCOMPARE(fileHash(), before);
    // Gives the owner write permission back after every case; where nothing was taken away it
    // changes nothing.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void TestDbOpener::unopenableFileIsReported()
{
    // A folder that does not exist: opening fails and shows exactly the connection error below.
    QVERIFY(!MTestDatabase::open(m_dir->filePath(QStringLiteral("no/such/folder/Invoice.db3"))));
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Błąd połączenia z bazą danych"));
    QCOMPARE(shown.first().text, QStringLiteral("Nie można ustanowić połączenia z bazą danych."));
    // With no open connection the opener returns NoConnection and asks for no copy.
    QCOMPARE(MDbOpener(nullptr, pathTemp(), recordingSteps()).open(), MDbOpener::Outcome::NoConnection);
    QVERIFY(m_calls.backups.isEmpty());
}

void TestDbOpener::closedConnectionIsNotReopened()
{
    // The connection exists but was closed again, as when the Polish layer
    // could not be installed on it: the opening must not work on the file.
    QVERIFY(MTestDatabase::create(dbPath(), 2050));
    QVERIFY(MTestDatabase::open(dbPath()));
    // The second argument false fetches the default connection without opening it, then closes it.
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    const QByteArray before = fileHash();

    // The opener must not reopen the connection: it stays closed, no step runs and the file's
    // bytes stay the same.
    QCOMPARE(MDbOpener(nullptr, pathTemp(), recordingSteps()).open(), MDbOpener::Outcome::NoConnection);
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    QVERIFY(m_calls.backups.isEmpty());
    QCOMPARE(m_calls.cleanDisks, 0);
    QCOMPARE(fileHash(), before);
}

void TestDbOpener::startWritesTheBuyerKeys_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("written"); // by another program, after the documents

    // Buyer keys must be written both after an upgrade from 2.56 and when the documents were
    // written by another program to a current database.
    QTest::newRow("upgrade from 2.56") << 2056 << QString();
    QTest::newRow("documents another program wrote") << 2057 << QString();
    // Keys and a collation version recorded by other code: the start must replace them all.
    QTest::newRow("keys of another version of the collation")
        << 2057
        << QStringLiteral("UPDATE invoice SET buyer_order = X'01'; "
                          "INSERT OR REPLACE INTO buyer_order_collation (id, version) VALUES (1, '0.0.0.0');");
}

// The start writes the key of the buyer each document's list row shows: its own, a
// duplicate's parent's, none for a duplicate whose parent is gone.
void TestDbOpener::startWritesTheBuyerKeys()
{
    QFETCH(int, version);
    QFETCH(QString, written);

    QVERIFY(MTestDatabase::create(dbPath(), version));
    // Invoice 1 names buyer 1, invoice 2 buyer 2, invoice 3 no buyer but parent 1, and invoice 4
    // the missing parent 99.
    const QString documents = QStringLiteral(
        "INSERT INTO invoice_buyer (id, firm, time_create, time_modify) VALUES (1, 'Żaba', '', ''), "
        "(2, 'Ćma', '', ''); "
        "INSERT INTO invoice (id, invoice_kind, id_parent_invoice, id_buyer, date_put, date_sell, date_pay, "
        "time_create, time_modify) VALUES (1, 3, 0, 1, '', '', '', '', ''), (2, 4, 1, 2, '', '', '', '', ''), "
        "(3, 5, 1, 0, '', '', '', '', ''), (4, 5, 99, 2, '', '', '', '', '');");
    // Written after the database was made, bypassing the opener's connection; an empty string
    // means the writes succeeded.
    QString error = MTestDatabase::writeApart(dbPath(), documents + written);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QCOMPARE(start(), MDbOpener::Outcome::Opened);
    // Every row's key must match its expected name: invoice 3 takes its parent's Żaba. For invoice
    // 4 the CASE gives NULL, so its key must equal polish_sort_key of NULL.
    QCOMPARE(MTestDatabase::rows(QStringLiteral(
                 "SELECT id || ' ' || (buyer_order = polish_sort_key(CASE id WHEN 1 THEN 'Żaba' WHEN 2 THEN 'Ćma' "
                 "WHEN 3 THEN 'Żaba' END)) FROM invoice ORDER BY id")),
             (QStringList{"1 1", "2 1", "3 1", "4 1"}));
    // After the start the stored collation version equals the current one, including where a
    // different one was written before.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT version = polish_collation_version() "
                                                 "FROM buyer_order_collation")),
             QVariant(1));
}

INVOICE_TEST_MAIN(TestDbOpener)
#include "tst_dbopener.moc"
