/*
 * Tests the main window MAppWnd as it starts on its own database and acts on it: creating and
 * backing up the file at start, keeping options and printer margins, resetting to defaults through
 * "Ustawienia domyślne", refusing a newer database, importing SQL beside an open list, and
 * importing files that store nothing. Each test builds its own MAppWnd on the file left by the
 * test before, so a test that changes the version row puts it back before it ends. Answers to
 * questions and chosen file names are queued through MMessageBox::setNextAnswer and
 * MFileDialog::setNextFileName before the slot that asks is invoked by name. Every shown box is
 * recorded and read back with MMessageBox::takeShown.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "core/MAppWnd.h"
#include "printing/MPrinterMargins.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QStandardPaths>
#include <QtTest>

// The main window's starts on its own database: the opening, the options
// and their defaults, the printer margins and "Ustawienia domyślne".
class TestAppWndDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startsUpgradeOnceAndKeepOptions();
    void defaultSettingsAskFirst();
    void defaultSettingsStoredWholeOrNotAtAll();
    void newerDatabaseEndsTheStart();
    void writesBesideAnOpenList();
    void importThatStoresNothingLeavesTheFile_data();
    void importThatStoresNothingLeavesTheFile();
};

void TestAppWndDatabase::initTestCase()
{
    // Loaded once, before any MAppWnd below is built.
    initInvoiceResources();
    // The data folder must exist, or the window asks for another one.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

void TestAppWndDatabase::cleanup()
{
    // Runs after every test, passed or failed: closing the connection lets the next test's window
    // open the file afresh.
    MTestDatabase::close();
    // Empties the record of shown boxes, so each test counts only its own.
    MMessageBox::takeShown();
}

void TestAppWndDatabase::startsUpgradeOnceAndKeepOptions()
{
    {
        // First start on a database that does not exist yet: the window makes it at the version
        // this build knows, so both columns of the row read 2.57.
        MAppWnd window;
        QVERIFY(!window.hasEnded());
        QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
        // The database did not exist before this start: nothing to copy, and
        // no empty file that would stand for the day's copy.
        QVERIFY(QDir(MAppWnd::pathData + QStringLiteral("data/backup")).isEmpty());
        QCOMPARE(MAppWnd::option(QStringLiteral("PRINT_PDF_PATH")), MAppWnd::pathDocuments + QStringLiteral("pdf"));
        // No margins are stored yet, so the first of the four falls back to the default 5.
        QCOMPARE(MPrinterMargins::values().at(0), 5.0);
        // Both options are stored in the first window, so the second start shows what it does with
        // them: the margins are kept, while JPK_FA_SHOW is read back as 1.
        MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("10;15;10;20"));
        MAppWnd::setOption(QStringLiteral("JPK_FA_SHOW"), QStringLiteral("0"));
    }
    // Closed by hand before the second window, so that window opens the file anew.
    MTestDatabase::close();
    // Removed so that its absence after the restart can only mean the second start made no copy of
    // its own.
    QFile::remove(MAppWnd::pathData + QStringLiteral("data/backup/Invoice_v00.db3"));

    MAppWnd window;
    QVERIFY(!window.hasEnded());
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.57/2.57"));
    // Up to date: no upgrade, so no second copy before one.
    QVERIFY(!QFile::exists(MAppWnd::pathData + QStringLiteral("data/backup/Invoice_v00.db3")));
    // The day's copy is made at the first start that has a database to copy, beside the window.
    const QString daily = MAppWnd::pathData + QStringLiteral("data/backup/Invoice_")
        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db3");
    // QTRY_VERIFY polls up to its default timeout, as the copy may still be written after the
    // constructor returns; a size above zero rules out an empty file.
    QTRY_VERIFY(QFileInfo(daily).size() > 0);
    // The margins stored by the first window, read back in order: "10;15;10;20" gives 10, 15, 10
    // and 20.
    QCOMPARE(MPrinterMargins::values().at(0), 10.0);
    QCOMPARE(MPrinterMargins::values().at(1), 15.0);
    QCOMPARE(MPrinterMargins::values().at(2), 10.0);
    QCOMPARE(MPrinterMargins::values().at(3), 20.0);
    QCOMPARE(MAppWnd::option(QStringLiteral("JPK_FA_SHOW")), QStringLiteral("1"));
    // A start on an up-to-date database shows no box at all.
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestAppWndDatabase::defaultSettingsAskFirst()
{
    MAppWnd window;
    QVERIFY(!window.hasEnded());
    MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("20;20;20;20"));
    MAppWnd::setOption(QStringLiteral("TAB_MAIN_OPENED"), QStringLiteral("MBuyerDbView"));
    // Reloaded after setOption so that the check of 20 below sees the new margins.
    MPrinterMargins::load();

    // No to the confirmation: exactly one warning is shown, and both the stored tab option and the
    // loaded margins stay as set above.
    MMessageBox::setNextAnswer(QMessageBox::No);
    QVERIFY(QMetaObject::invokeMethod(&window, "doDefaultSettings"));
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, QMessageBox::Warning);
    QCOMPARE(shown.first().title, QStringLiteral("Potwierdzenie usunięcia ustawień"));
    QCOMPARE(MAppWnd::option(QStringLiteral("TAB_MAIN_OPENED")), QStringLiteral("MBuyerDbView"));
    QCOMPARE(MPrinterMargins::values().at(0), 20.0);

    // Yes: the options table ends with 105 rows, TAB_MAIN_OPENED reads empty and the margins go
    // back to "5;5;5;5"; values() already gives 5 with no load called by the test, so the window
    // reloads the margins itself.
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    QVERIFY(QMetaObject::invokeMethod(&window, "doDefaultSettings"));
    QVERIFY(MAppWnd::option(QStringLiteral("TAB_MAIN_OPENED")).isEmpty());
    QCOMPARE(MTestDatabase::count(QStringLiteral("_options")), 105);
    QCOMPARE(MAppWnd::option(QStringLiteral("PRINTER_MARGINS")), QStringLiteral("5;5;5;5"));
    QCOMPARE(MPrinterMargins::values().at(0), 5.0);
}

// "Ustawienia domyślne" is one change: a default that cannot be stored leaves every option
// as it was, in the file and in the window, and is told.
void TestAppWndDatabase::defaultSettingsStoredWholeOrNotAtAll()
{
    MAppWnd window;
    QVERIFY(!window.hasEnded());
    MAppWnd::setOption(QStringLiteral("PRINTER_MARGINS"), QStringLiteral("20;20;20;20"));
    MAppWnd::setOption(QStringLiteral("TAB_MAIN_OPENED"), QStringLiteral("MBuyerDbView"));
    MPrinterMargins::load();
    // Every option row, id and content, taken before the reset to compare with after it.
    const QStringList before = MTestDatabase::rows(QStringLiteral("SELECT id, content FROM _options ORDER BY id"));
    QVERIFY(before.size() > 50);
    // The fiftieth default refused, as a full disk would refuse it.
    QVERIFY(QSqlQuery().exec(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_default BEFORE INSERT ON main._options "
        "WHEN (SELECT COUNT(*) FROM main._options) >= 49 BEGIN SELECT RAISE(ABORT, 'dysk jest pełny'); END")));

    // Found by its visible text among all of the window's actions; QVERIFY fails the test if no
    // action has that text.
    QAction* reset = nullptr;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Ustawienia domyślne"))
            reset = action;
    }
    QVERIFY(reset);
    MMessageBox::setNextAnswer(QMessageBox::Yes);
    // The reset runs while the temporary trigger is in place on main._options, so it stops partway
    // with the error raised there.
    reset->trigger();
    // Dropped before any check, so the queries below and the later tests meet an ordinary table; a
    // TEMP trigger exists only on this connection.
    QVERIFY(QSqlQuery().exec(QStringLiteral("DROP TRIGGER temp.refuse_default")));

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Two boxes: the Yes/No question first, then the critical write error that says the settings
    // were left unchanged.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().icon, QMessageBox::Critical);
    QCOMPARE(shown.last().title, QStringLiteral("Błąd zapisu"));
    QVERIFY2(shown.last().text.contains(QStringLiteral("ustawienia programu pozostały bez zmian")),
             qPrintable(shown.last().text));
    // The rows match the snapshot exactly, so nothing of the stopped reset remains in the file,
    // and the window's own values are unchanged as well.
    QCOMPARE(MTestDatabase::rows(QStringLiteral("SELECT id, content FROM _options ORDER BY id")), before);
    QCOMPARE(MAppWnd::option(QStringLiteral("TAB_MAIN_OPENED")), QStringLiteral("MBuyerDbView"));
    QCOMPARE(MPrinterMargins::values().at(0), 20.0);
}

void TestAppWndDatabase::newerDatabaseEndsTheStart()
{
    {
        MAppWnd window;
        QVERIFY(!window.hasEnded());
        // Both version columns are raised to 60, above the 57 this build knows.
        QVERIFY(QSqlQuery().exec(QStringLiteral("UPDATE _version SET num_minor = 60, check_num_minor = 60")));
    }
    MTestDatabase::close();

    MAppWnd window;
    // The second start meets the newer version and ends itself, showing one error box.
    QVERIFY(window.hasEnded());
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Błąd otwarcia bazy danych"));
    // The refused start leaves the file's version as it found it.
    QCOMPARE(MTestDatabase::versionRow(), QStringLiteral("2.60/2.60"));

    // Leave a database the other tests can open.
    QVERIFY(QSqlQuery().exec(QStringLiteral("UPDATE _version SET num_minor = 57, check_num_minor = 57")));
}

void TestAppWndDatabase::writesBesideAnOpenList()
{
    MAppWnd window;
    QVERIFY(!window.hasEnded());
    QSqlQuery query;
    // 5000 buyers in one transaction: enough that the list's model reads them in batches, so its
    // query stays open at the first screen.
    QVERIFY(query.exec(QStringLiteral("begin")));
    for (int id = 1; id <= 5000; ++id)
        QVERIFY(query.exec(QStringLiteral("INSERT INTO buyer (id, firm, time_create, time_modify) "
                                          "VALUES (%1, 'Firma %1', '2010-05-01', '2010-05-01')").arg(id)));
    QVERIFY(query.exec(QStringLiteral("commit")));

    // The buyer list, open at its first screen: its query is not read to the end.
    window.loadTab(3, true);
    // The list's model is the one whose query names buyer and still has rows to fetch, which shows
    // its statement is mid-read.
    QTabWidget* tabs = window.findChild<QTabWidget*>();
    QVERIFY(tabs && tabs->currentWidget());
    QSqlQueryModel* list = nullptr;
    for (QSqlQueryModel* model : tabs->currentWidget()->findChildren<QSqlQueryModel*>())
        if (model->query().lastQuery().contains(QLatin1String("buyer")) && model->canFetchMore())
            list = model;
    QVERIFY(list);

    const QString path = MAppWnd::pathTemp + QStringLiteral("temp/import.sql");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two inserts: a new buyer with id 9001, and a product stored with netto 100, vat 23,
    // count_from_netto 1 and brutto 0.
    file.write("INSERT INTO buyer (id, firm, time_create, time_modify) VALUES (9001, 'Nowa', '2010-05-01', '2010-05-01');\n"
               "INSERT INTO product (id, name, unit, netto_price, brutto_price, vat, count_from_netto, time_create, "
               "time_modify) VALUES (1, 'Usługa', 'godz.', 100, 0, 23, 1, '2010-05-01', '2010-05-01');\n");
    file.close();
    MMessageBox::takeShown();
    MFileDialog::setNextFileName(path);
    // The import runs while the buyer list's query is still open; the single box that follows must
    // be an information box.
    QVERIFY(QMetaObject::invokeMethod(&window, "doImport"));
    const QList<MMessageBox::Shown> imported = MMessageBox::takeShown();
    QCOMPARE(imported.size(), 1);
    QVERIFY2(imported.first().icon == QMessageBox::Information, qPrintable(imported.first().text));
    // The import computes brutto from netto: 100 at 23 gives 123.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT brutto_price FROM product")).toDouble(), 123.0);

    // The list was read again and shows the imported buyer.
    while (list->canFetchMore())
        list->fetchMore();
    // 5000 rows built above plus the imported buyer give 5001.
    QCOMPARE(list->rowCount(), 5001);

    // Reloaded so its query is once more unfinished before doRepairDb2 runs beside it.
    window.loadTab(3, true);
    QVERIFY(list->canFetchMore());
    QVERIFY(QMetaObject::invokeMethod(&window, "doRepairDb2"));
    // The repair shows no box, and afterwards the list still holds rows or can fetch them.
    QVERIFY(MMessageBox::takeShown().isEmpty());
    QVERIFY(list->canFetchMore() || list->rowCount() > 0);
}

void TestAppWndDatabase::importThatStoresNothingLeavesTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    // Four files that end with nothing stored: an empty one, one of comments only, lines the
    // import refuses to run, and inserts into a table that does not exist and a vat row with id 1.
    QTest::newRow("an empty file") << QByteArray();
    QTest::newRow("a file of comments") << QByteArray("-- nic\n\n-- VERSION 2.0\n");
    QTest::newRow("lines the import refuses") << QByteArray("DROP TABLE invoice;\nUPDATE _version SET num_major = 1;\n");
    QTest::newRow("lines that fail") << QByteArray("INSERT INTO nie_ma (a) VALUES (1);\n"
                                                   "INSERT INTO vat (id, name) VALUES (1, 'zdublowana');\n");
}

void TestAppWndDatabase::importThatStoresNothingLeavesTheFile()
{
    QFETCH(QByteArray, content);
    MAppWnd window;
    QVERIFY(!window.hasEnded());
    // Rows of the working tables, as an earlier edit of the session leaves them.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO __count_price (netto, vat) VALUES (1, 23)")));

    const QString path = MAppWnd::pathTemp + QStringLiteral("temp/nothing.sql");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();
    // MD5 of the whole database file on disk; an empty result means the file could not be read,
    // which is why before must not be empty.
    const auto fileMd5 = [] {
        QFile database(QSqlDatabase::database().databaseName());
        return database.open(QIODevice::ReadOnly)
            ? QCryptographicHash::hash(database.readAll(), QCryptographicHash::Md5)
            : QByteArray();
    };
    const QByteArray before = fileMd5();
    QVERIFY(!before.isEmpty());

    MMessageBox::takeShown();
    MFileDialog::setNextFileName(path);
    QVERIFY(QMetaObject::invokeMethod(&window, "doImport"));
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    // Whichever file is chosen, exactly one box titled as the import is shown.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, QStringLiteral("Importuj do bazy"));
    // The hash is unchanged, so the import left the database file byte for byte as it was.
    QCOMPARE(fileMd5(), before);
}

INVOICE_TEST_MAIN(TestAppWndDatabase)
#include "tst_appwnddatabase.moc"
