/*
 * Drives the real main window through its start, menus, imports, tab closing, shutdown and failed
 * starts. init gives each case a fresh home through MFreshHome and drops the recorded message
 * boxes; cleanup removes the default SQL connection once the case is over. Most cases build an
 * MAppWnd on the stack, so it is destroyed at the end of its case or block, before cleanup runs.
 * Splash visibility is found by scanning the top-level widgets, and menus and toolbars are
 * compared as comma-joined action texts. The font size cases run this test binary again in a child
 * process with QT_FONT_DPI set.
 */
#include "MFreshHome.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFifo.h"
#include "core/MAppWnd.h"
#include "core/MListTab.h"
#include "core/MSplash.h"
#include "data/db/MSqliteHandle.h"
#include "resources/MResources.h"
#include "settings/MDoYouKnowWidget.h"
#include "settings/MProgramInfoDlg.h"
#include "views/MFileDialog.h"
#include "views/MListFont.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"

#include <QApplication>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

#include <sqlite3.h>

// Builds the real main window in a fresh HOME for each case.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void translationsAreBuiltIn();
    void init();
    void cleanup();
    void windowAppearsAfterTheSplash();
    void closingDuringTheSplashEndsTheStart();
    void menusAndToolbarHoldTheirActions();
    void importStartsInDocumentsThenInTheLastFolder();
    void importOfAFifoIsToldAndTheWindowGoesOn();
    void closingATabSelectsThePreviousOne();
    void closingStoresGeometryAndEmptiesTemporaryFiles();
    void windowFitsALowScreen_data();
    void windowFitsALowScreen();
    void copiesOfKilledBackupsAreRemovedAtStart();
    void missingDataFolderEndsAfterTheFoldersDialog_data();
    void missingDataFolderEndsAfterTheFoldersDialog();
    void newerDatabaseIsRefused();
    void unopenableDatabaseStillShowsTheWindow_data();
    void unopenableDatabaseStillShowsTheWindow();
    void fontSizeFollowsTheResolution_data();
    void fontSizeFollowsTheResolution();
    void fontSizeInThisProcess();

private:
    static QString layoutOf(const QList<QAction*>& actions);
    static MSplash* visibleSplash();

    // Reset in init; QScopedPointer deletes the previous case's home when a new one replaces it.
    QScopedPointer<MFreshHome> m_home;
};

void TestMainWindow::initTestCase()
{
    initInvoiceResources();
}

void TestMainWindow::translationsAreBuiltIn()
{
    // Both catalogues are loaded from the compiled-in resources; only the Qt one is also checked
    // through a translated string.
    QTranslator qtTranslator;
    QVERIFY(qtTranslator.load(QStringLiteral(":/translation/qt_pl.qm")));
    QCOMPARE(qtTranslator.translate("QPlatformTheme", "Cancel"), QStringLiteral("Anuluj"));
    QTranslator appTranslator;
    QVERIFY(appTranslator.load(QStringLiteral(":/translation/Invoice_pl.qm")));
}

void TestMainWindow::init()
{
    m_home.reset(new MFreshHome);
    QVERIFY(m_home->isValid());
    // Drops messages left from earlier cases, so each case counts only its own.
    MMessageBox::takeShown();
}

void TestMainWindow::cleanup()
{
    // Runs after the case's window is gone, so no default connection is carried into the next
    // case.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

MSplash* TestMainWindow::visibleSplash()
{
    // Returns the first visible splash among the top-level widgets, or null when none is shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* splash = qobject_cast<MSplash*>(widget); splash && splash->isVisible())
            return splash;
    }
    return nullptr;
}

// Action texts in order, "|" for a separator.
QString TestMainWindow::layoutOf(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts.join(QLatin1Char(','));
}

void TestMainWindow::windowAppearsAfterTheSplash()
{
    // The constructor returns with the splash up and the window still hidden; opening the database
    // goes on through the event loop, hence the waits below.
    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    QVERIFY(!wnd.isVisible());
    MSplash* splash = visibleSplash();
    QVERIFY(splash);
    QCOMPARE(splash->message(), QStringLiteral("Trwa otwieranie bazy danych.\nMoże to potrwać kilka chwil..."));

    // Clicking the splash does not close it.
    QTest::mouseClick(splash, Qt::LeftButton);
    QVERIFY(visibleSplash());

    QTRY_VERIFY_WITH_TIMEOUT(wnd.isVisible(), 5000);
    QVERIFY(wnd.windowState() & Qt::WindowMaximized);
    // QTRY_VERIFY uses its default timeout while the splash goes away after the window appears.
    QTRY_VERIFY(!visibleSplash());
    QVERIFY(wnd.doYouKnowWidget()->isVisible());
    // In a fresh home the start creates the database file, and pathDbFile points at it.
    QVERIFY(QFile::exists(MAppWnd::pathData + QStringLiteral("data/Invoice.db3")));
    QCOMPARE(MAppWnd::pathDbFile, MAppWnd::pathData + QStringLiteral("data/Invoice.db3"));
}

void TestMainWindow::closingDuringTheSplashEndsTheStart()
{
    MAppWnd wnd;
    QVERIFY(visibleSplash());
    // Closing while the splash is up must stop the start that is still pending.
    wnd.close();

    // Past the splash's time: neither the splash nor the closed window shows again.
    QTest::qWait(3000);
    QVERIFY(!visibleSplash());
    QVERIFY(!wnd.isVisible());
}

void TestMainWindow::menusAndToolbarHoldTheirActions()
{
    MAppWnd wnd;
    const QList<QAction*> menus = wnd.menuBar()->actions();
    // Exactly four top menus, checked below in order: file, operations, tools, help.
    QCOMPARE(menus.size(), 4);
    QCOMPARE(layoutOf(menus.at(0)->menu()->actions()),
             QStringLiteral("Nowy,Otwórz,|,Importuj do bazy,Eksportuj z wersji 1,Napraw bazę,|,Drukuj,Generuj PDF,"
                            "Wyślij PDF e-mailem,Ustawienia strony,|,Eksportuj do CSV,Eksportuj do JPK_FA,"
                            "Eksportuj do JPK_VAT"));
    QCOMPARE(layoutOf(menus.at(1)->menu()->actions()),
             QStringLiteral("Dodaj,Podgląd,Edytuj,Usuń,|,Kopiuj,Koryguj,Duplikat,|,Domyślny,|,Zestawienie,|,"
                            "Kontrola płatności"));
    QCOMPARE(layoutOf(menus.at(2)->menu()->actions()),
             QStringLiteral("Filtracja,Przeciągnij i upuść,|,Ustawienia domyślne,Opcje"));
    QCOMPARE(layoutOf(menus.at(3)->menu()->actions()),
             QStringLiteral("O programie,Katalogi programu,Informacje o bazie danych,Porady i podpowiedzi,|,"
                            "Sprawdź aktualizacje"));
    // The titles are joined with their & mnemonic markers, which fixes the Alt key letters.
    QCOMPARE(menus.at(0)->text() + menus.at(1)->text() + menus.at(2)->text() + menus.at(3)->text(),
             QStringLiteral("&Plik&Operacje&NarzędziaPomo&c"));

    const QList<QToolBar*> toolBars = wnd.findChildren<QToolBar*>();
    QCOMPARE(toolBars.size(), 1);
    // One toolbar only, and it cannot be moved.
    QVERIFY(!toolBars.first()->isMovable());
    QCOMPARE(layoutOf(toolBars.first()->actions()),
             QStringLiteral("Nowy,Otwórz,|,Dodaj,Podgląd,Edytuj,Usuń,|,Kopiuj,Koryguj,Duplikat,|,Domyślny,|,"
                            "Drukuj,Generuj PDF,Wyślij PDF e-mailem,Ustawienia strony,|,Eksportuj do CSV,"
                            "Eksportuj do JPK_FA,Eksportuj do JPK_VAT,|,Filtracja,Przeciągnij i upuść,Opcje,|,"
                            "Katalogi programu,Informacje o bazie danych,Porady i podpowiedzi"));
    // Each toolbar action other than a separator must give a non-null 24 by 24 pixmap; a missing
    // icon names the action in the failure.
    for (QAction* action : toolBars.first()->actions()) {
        if (!action->isSeparator())
            QVERIFY2(!action->icon().pixmap(24, 24).isNull(), qPrintable(action->text()));
    }
}

// The import's file dialog starts in the documents folder, not in the program's
// own, and afterwards in the folder of the file last imported.
void TestMainWindow::importStartsInDocumentsThenInTheLastFolder()
{
    MAppWnd wnd;
    // The last action with that text in the first menu wins; null fails the next check.
    QAction* import = nullptr;
    for (QAction* action : wnd.menuBar()->actions().at(0)->menu()->actions()) {
        if (action->text() == QLatin1String("Importuj do bazy"))
            import = action;
    }
    QVERIFY(import);
    import->trigger();
    // With no file name queued, the trigger leaves the dialog's start folder at the documents
    // folder.
    QCOMPARE(MFileDialog::lastFolder(), MAppWnd::pathDocuments);

    // A folder other than documents, so that the change of start folder can be seen.
    const QString folder = MAppWnd::pathData + QStringLiteral("przeniesione");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/dane.sql"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("-- nic do zrobienia\n");
    file.close();
    // This trigger imports the queued file; its result message is dropped, and the third trigger,
    // with nothing queued, shows the folder that the dialog now starts in.
    MFileDialog::setNextFileName(file.fileName());
    import->trigger();
    MMessageBox::takeShown();
    import->trigger();
    QCOMPARE(MFileDialog::lastFolder(), folder);
}

// Another account left a link named as the user's file, to a FIFO that nobody
// writes to: the import says what it is instead of waiting for ever, and the
// next import of a real file runs as usual.
void TestMainWindow::importOfAFifoIsToldAndTheWindowGoesOn()
{
    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    QAction* import = nullptr;
    for (QAction* action : wnd.menuBar()->actions().at(0)->menu()->actions()) {
        if (action->text() == QLatin1String("Importuj do bazy"))
            import = action;
    }
    QVERIFY(import);
    // Inside the fresh home, standing for a folder shared with another account.
    const QString shared = m_home->path() + QStringLiteral("/wspolny");
    QVERIFY(QDir().mkpath(shared));
    // wasOpened must stay false below: a FIFO opened for reading with no writer blocks, so the
    // import has to recognise it behind the link without opening it.
    MTestFifo fifo(shared + QStringLiteral("/.potok"));
    QVERIFY(fifo.isValid());
    const QString link = shared + QStringLiteral("/dane.sql");
    // The link carries the ordinary-looking name of the file to import.
    QVERIFY(QFile::link(fifo.path(), link));
    // Drops anything shown so far, so the count below belongs to the import alone.
    MMessageBox::takeShown();

    MFileDialog::setNextFileName(link);
    import->trigger();
    QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QCOMPARE(shown.at(0).text, QStringLiteral("Nie można otworzyć pliku %1: to dowiązanie do potoku nazwanego (FIFO), "
                                              "nie do zwykłego pliku.")
                                   .arg(QDir::toNativeSeparators(link)));
    QVERIFY(!fifo.wasOpened());

    QFile file(shared + QStringLiteral("/klienci.sql"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Inserts buyer 7, read back below through the default connection that the window opened.
    file.write("INSERT INTO buyer (id, firm, time_create, time_modify) VALUES (7, 'Kowalski', '2024-01-02', "
               "'2024-01-02');\n");
    file.close();
    MFileDialog::setNextFileName(file.fileName());
    import->trigger();
    shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.startsWith(QStringLiteral("Zaimportowano plik ")), qPrintable(shown.at(0).text));
    QSqlQuery query(QStringLiteral("SELECT firm FROM buyer WHERE id = 7"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("Kowalski"));
}

void TestMainWindow::closingATabSelectsThePreviousOne()
{
    MAppWnd wnd;
    MTabWidget* tabs = wnd.tabMain();
    // QPointer turns null once its widget is deleted, which is how the closing is seen.
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    QPointer<QWidget> third = new QWidget;
    tabs->addTab(first, QStringLiteral("Kontrahenci"));
    tabs->addTab(second, QStringLiteral("Produkty"));
    tabs->addTab(third, QStringLiteral("Faktury sprzedaży"));

    // Making first current before third means first is the previous tab: closing third selects
    // first, index 0, and not second, which sits next to it at index 1.
    tabs->setCurrentWidget(first);
    tabs->setCurrentWidget(third);
    wnd.doCloseActiveTab();
    QCOMPARE(tabs->currentWidget(), first.data());
    QCOMPARE(tabs->count(), 2);
    // The closed widget may be deleted through the event loop, hence QTRY.
    QTRY_VERIFY(third.isNull());

    // Closing by index also works when that tab is not the current one.
    wnd.doCloseRequestedTabMain(tabs->indexOf(second));
    QCOMPARE(tabs->count(), 1);
    wnd.doCloseActiveTab();
    QCOMPARE(tabs->count(), 0);
    // Closing with no tabs left changes nothing and does not fail.
    wnd.doCloseActiveTab();
    QCOMPARE(tabs->count(), 0);
}

void TestMainWindow::closingStoresGeometryAndEmptiesTemporaryFiles()
{
    MAppWnd wnd;
    const QString tempFile = MAppWnd::pathTemp + QStringLiteral("temp/zalacznik.pdf");
    QFile file(tempFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Every commit waits for the disk while the user waits for the window to go.
    int commits = 0;
    // The raw SQLite handle behind Qt's default connection, needed to install a commit hook.
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    // The hook counts commits and returns 0, which lets each commit go ahead; a non-zero return
    // would turn it into a rollback.
    sqlite3_commit_hook(db, [](void* counter) { ++*static_cast<int*>(counter); return 0; }, &commits);
    QVERIFY(wnd.close());
    // Removed before the case goes on, so no later commit writes through the pointer to this local
    // counter.
    sqlite3_commit_hook(db, nullptr, nullptr);
    // Everything that closing stores goes into the database in a single commit.
    QCOMPARE(commits, 1);

    // Whole string of lowercase hex byte pairs: "01d9" matches, while "" and "1d9" do not.
    const QRegularExpression hex(QStringLiteral("^([0-9a-f]{2})+$"));
    for (const char* key : {"MAIN_WINDOW_GEOMETRY", "MAIN_WINDOW_STATE"}) {
        QSqlQuery stored;
        // The query is built by concatenation; both keys are fixed literals.
        QVERIFY(stored.exec(QStringLiteral("SELECT content FROM _options WHERE id = '") + key + QLatin1Char('\'')));
        QVERIFY(stored.next());
        QVERIFY(hex.match(stored.value(0).toString()).hasMatch());
        // The stored text must also equal what MAppWnd::option reads back.
        QCOMPARE(stored.value(0).toString(), MAppWnd::option(key));
    }
    // Closing empties the temporary folder, removing the file created above.
    QVERIFY(!QFile::exists(tempFile));
}

void TestMainWindow::windowFitsALowScreen_data()
{
    QTest::addColumn<bool>("narrow");

    QTest::newRow("as wide as the screen") << false;
    // The tips strip grows as its lines get shorter.
    QTest::newRow("as narrow as it goes") << true;
}

// With every list open, the window can be made as low as its screen, and the tips
// strip is then still inside it: the lists' side panes scroll instead of holding
// the window up. Run also at 150 % scaling, where the screen is lower still.
void TestMainWindow::windowFitsALowScreen()
{
    QFETCH(bool, narrow);

    MAppWnd wnd;
    // Waits for the start to finish, so the tabs load into a shown window.
    QTRY_VERIFY_WITH_TIMEOUT(wnd.isVisible(), 5000);
    for (const MListTab& tab : MListTab::all())
        wnd.loadTab(tab.kind);
    // One tab per entry of MListTab::all, so no kind was refused or opened twice.
    QCOMPARE(wnd.tabMain()->count(), MListTab::all().size());
    QVERIFY(wnd.doYouKnowWidget()->isVisible());

    const QRect screen = wnd.screen()->availableGeometry();
    // Height of the title bar and borders, e.g. 830 outer minus 800 inner gives 30.
    const int frame = wnd.frameGeometry().height() - wnd.geometry().height();
    // The window starts maximized (see windowAppearsAfterTheSplash); it must be normal before
    // resize takes effect.
    wnd.showNormal();
    // Asks for an outer height equal to the screen's: a 1040 screen with a 30 frame requests 1010;
    // a window whose minimum is higher ends up taller and fails below.
    wnd.resize(narrow ? 1 : screen.width() - 20, screen.height() - frame);
    // Lets the resize and the relayout it causes happen before the sizes are read.
    QApplication::processEvents();
    QVERIFY2(wnd.frameGeometry().height() <= screen.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(wnd.frameGeometry().height()).arg(screen.height())));
    const QWidget* tips = wnd.doYouKnowWidget();
    // The bottom edge of the tips strip, in window coordinates, must not fall below the window.
    QVERIFY(tips->mapTo(&wnd, QPoint(0, tips->height())).y() <= wnd.height());
}

// Backups killed while copying, into the data folder's backups and into the
// folder of the user's own backups, leave their copies under temporary names;
// the next start removes them, and only them.
void TestMainWindow::copiesOfKilledBackupsAreRemovedAtStart()
{
    // Appended to both the data location and the documents location.
    const QString program = QStringLiteral("/morva/varneli2/");
    const QString daily = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + program
                          + QStringLiteral("data/backup/");
    const QString own = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + program
                        + QStringLiteral("backup/");
    // The 16-byte header with which SQLite files begin, then filler, so the leftovers look like
    // database copies.
    const QByteArray database = QByteArray("SQLite format 3", 16) + QByteArray(1000, 'x');
    const QStringList killed {daily + QStringLiteral("Invoice_20240105.db3.Zx81Qa.tmp"),
                              own + QStringLiteral("kopia.db3.m2N3b4.tmp"),
                              own + QStringLiteral("kopia.db3.m2N3b4.tmp-journal")};
    // The finished backup, and a .tmp file whose name lacks the .db3 part of a backup copy, must
    // both be left alone.
    const QStringList kept {own + QStringLiteral("kopia.db3"), own + QStringLiteral("list.Ab12Cd.tmp")};
    for (const QString& file : killed + kept) {
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The non-backup temporary file gets plain text rather than a database header.
        out.write(file.endsWith(QLatin1String("list.Ab12Cd.tmp")) ? QByteArray("lista zakupów") : database);
    }

    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    // The option holds the own backups folder without its trailing slash.
    QCOMPARE(MAppWnd::option(QStringLiteral("BACKUP_SELF_PATH")) + QLatin1Char('/'), own);
    for (const QString& file : killed)
        QVERIFY2(!QFile::exists(file), qPrintable(file));
    for (const QString& file : kept)
        QVERIFY2(QFile::exists(file), qPrintable(file));
}

void TestMainWindow::missingDataFolderEndsAfterTheFoldersDialog_data()
{
    QTest::addColumn<bool>("chooses"); // the user chooses a folder with a database in the dialog

    QTest::newRow("dialog closed") << false;
    QTest::newRow("another folder chosen") << true;
}

// Without its data folder the start shows the folders dialog and ends; a folder
// chosen there is what the program starts again on.
void TestMainWindow::missingDataFolderEndsAfterTheFoldersDialog()
{
    QFETCH(bool, chooses);
    // Sets pathConfig, which the settings file below is written under.
    MAppWnd::initPaths();
    const QString missing = m_home->path() + QStringLiteral("/odlaczony dysk/");
    {
        // Scoped, so the settings are written out when QSettings is destroyed, before the window
        // reads them.
        QSettings settings(MAppWnd::pathConfig + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("database/path"), missing);
    }
    const QString chosen = m_home->path() + QStringLiteral("/firma");
    // Only in the choosing row does the other folder get a data folder with a database.
    if (chooses) {
        QVERIFY(QDir().mkpath(chosen + QStringLiteral("/data")));
        QVERIFY(MTestDatabase::build(chosen + QStringLiteral("/data/Invoice.db3")));
        MTestDatabase::close();
    }

    QString dialogTitle;
    QPoint dialogCentre;
    QPoint screenCentre;
    // The window's constructor shows the dialog modally; the timer fires inside that modal loop
    // every 10 ms and acts on the first dialog only, as dialogTitle stays set after it.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<MProgramInfoDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialogTitle.isEmpty())
            return;
        dialogTitle = dialog->windowTitle();
        dialogCentre = dialog->geometry().center();
        screenCentre = dialog->screen()->availableGeometry().center();
        if (!chooses) {
            dialog->close();
            return;
        }
        // Queued so that the file dialog opened by the button returns the chosen folder.
        MFileDialog::setNextFileName(chosen);
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Zmień"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    closer.start(10);

    {
        // The block destroys this window before a second start is tried.
        MAppWnd wnd;

        QVERIFY(wnd.hasEnded());
        // A restart is asked for only when a folder was chosen.
        QCOMPARE(wnd.restartRequested(), chooses);
        QCOMPARE(dialogTitle, QStringLiteral("Katalogi programu"));
        // Centred on the screen, not on the place of the window that was never shown.
        QVERIFY2((dialogCentre - screenCentre).manhattanLength() <= 20,
                 qPrintable(QStringLiteral("%1,%2").arg(dialogCentre.x()).arg(dialogCentre.y())));
        const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
        // The chosen folder adds a second message, telling that the program starts again.
        QCOMPARE(shown.size(), chooses ? 2 : 1);
        QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
        QCOMPARE(shown.at(0).title, QStringLiteral("Błąd połączenia z bazą danych"));
        QCOMPARE(shown.at(0).text, QStringLiteral("Nie można odnaleźć katalogu z bazą danych."));
        if (chooses)
            QVERIFY2(shown.at(1).text.contains(QStringLiteral("uruchomi się teraz ponownie")),
                     qPrintable(shown.at(1).text));
        QVERIFY(!visibleSplash());
        QVERIFY(!wnd.isVisible());
        // The start must not create the missing folder.
        QVERIFY(!QDir(missing).exists());
        // Passing false looks the connection up without opening it; the default connection stays
        // closed.
        QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    }
    if (!chooses)
        return;

    // The start that follows opens the database in the folder chosen.
    MAppWnd::initPaths();
    MAppWnd next;
    QVERIFY(!next.hasEnded());
    QCOMPARE(MAppWnd::pathDbFile, chosen + QStringLiteral("/data/Invoice.db3"));
    QVERIFY(QSqlDatabase::database().isOpen());
    QCOMPARE(QSqlDatabase::database().databaseName(), chosen + QStringLiteral("/data/Invoice.db3"));
    MMessageBox::takeShown();
}

void TestMainWindow::newerDatabaseIsRefused()
{
    MAppWnd::initPaths();
    const QString dbFile = MAppWnd::pathData + QStringLiteral("data/Invoice.db3");
    // The database is marked as made by a later version than the program's.
    QVERIFY(MTestDatabase::create(dbFile, 2060));

    {
        MAppWnd wnd;
        QVERIFY(wnd.hasEnded());
        QVERIFY(!visibleSplash());
        QVERIFY(!wnd.isVisible());
    }
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).title, QStringLiteral("Błąd otwarcia bazy danych"));
    QCOMPARE(shown.at(0).text,
             QStringLiteral("Nie można otwierać bazy stworzonej przez program w późniejszej wersji.<br>"
                            "Baza danych została stworzona przez program w wersji 2.60.<br>"
                            "Program jest w wersji 2.57."));
    // The refused database is not backed up under the later version's name.
    QVERIFY(!QFile::exists(MAppWnd::pathData + QStringLiteral("data/backup/Invoice_v260.db3")));
}

// Without a connection the start goes on, so that the folders dialog can
// point the program at another database folder.
void TestMainWindow::unopenableDatabaseStillShowsTheWindow_data()
{
    QTest::addColumn<QString>("inPlace"); // what stands where the database file should be
    QTest::addColumn<QString>("what");

    QTest::newRow("folder") << "folder" << "to nie jest zwykły plik, lecz katalog";
    // Left by another account in a database folder it shares with the user.
    QTest::newRow("link to a FIFO") << "link to a FIFO"
                                    << "to dowiązanie do potoku nazwanego (FIFO), nie do zwykłego pliku";
}

void TestMainWindow::unopenableDatabaseStillShowsTheWindow()
{
    QFETCH(QString, inPlace);
    QFETCH(QString, what);
    MAppWnd::initPaths();
    const QString dbFile = MAppWnd::pathData + QStringLiteral("data/Invoice.db3");
    // Holds a FIFO only in the link row; it is deleted when the case ends.
    QScopedPointer<MTestFifo> fifo;
    if (inPlace == QLatin1String("folder")) {
        // A directory is created at the very path of the database file.
        QVERIFY(QDir().mkpath(dbFile));
    } else {
        fifo.reset(new MTestFifo(m_home->path() + QStringLiteral("/fifo")));
        QVERIFY(fifo->isValid());
        QVERIFY(QFile::link(fifo->path(), dbFile));
    }

    MAppWnd wnd;
    QVERIFY(!wnd.hasEnded());
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QCOMPARE(shown.at(0).title, QStringLiteral("Błąd połączenia z bazą danych"));
    QCOMPARE(shown.at(0).text, QStringLiteral("Nie można ustanowić połączenia z bazą danych %1: %2.")
                                   .arg(QDir::toNativeSeparators(dbFile), what));
    // As in the import case, the FIFO must be recognised without being opened.
    if (fifo)
        QVERIFY(!fifo->wasOpened());
    MSplash* splash = visibleSplash();
    QVERIFY(splash);
    // The splash reports the missing connection, and the window still appears for the folders
    // dialog.
    QCOMPARE(splash->message(), QStringLiteral("Brak połączenia z bazą danych."));
    QTRY_VERIFY_WITH_TIMEOUT(wnd.isVisible(), 5000);
}

void TestMainWindow::fontSizeFollowsTheResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("expected");
    // The expected sizes match 960 divided by the dpi, rounded: 960/144 = 6.67 gives 7 and 960/72
    // = 13.3 gives 13.
    QTest::newRow("96 dpi") << 96 << 10;
    QTest::newRow("120 dpi") << 120 << 8;
    QTest::newRow("144 dpi") << 144 << 7;
    QTest::newRow("72 dpi") << 72 << 13;
}

// The screen's resolution is fixed when a process starts, so each resolution
// builds the window in a process of its own (fontSizeInThisProcess).
void TestMainWindow::fontSizeFollowsTheResolution()
{
    QFETCH(int, dpi);
    QFETCH(int, expected);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child reads both variables: Qt takes QT_FONT_DPI as the font resolution, and the test
    // takes the expected size.
    env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
    env.insert(QStringLiteral("INVOICE_EXPECTED_FONT_SIZE"), QString::number(expected));
    child.setProcessEnvironment(env);
    // Merged output, so that a failure's output appears in the QVERIFY2 message below.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same test binary, told to run only fontSizeInThisProcess.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("fontSizeInThisProcess")});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitCode() == 0, child.readAll().constData());
}

void TestMainWindow::fontSizeInThisProcess()
{
    // Run directly in the normal suite, with no expected size set, the case is skipped.
    if (!qEnvironmentVariableIsSet("INVOICE_EXPECTED_FONT_SIZE"))
        QSKIP("run by fontSizeFollowsTheResolution at a chosen resolution");
    MAppWnd wnd;
    // Confirms that the child really runs at the resolution it was given before the font size is
    // compared.
    QCOMPARE(wnd.logicalDpiX(), qEnvironmentVariableIntValue("QT_FONT_DPI"));
    QCOMPARE(listFontSize(), qEnvironmentVariableIntValue("INVOICE_EXPECTED_FONT_SIZE"));
}

INVOICE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
