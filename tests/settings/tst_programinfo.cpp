/*
 * Tests the program info dialog's data folder button and its folder-change flow. The file chooser
 * is scripted with MFileDialog::setNextFileName and message-box answers with
 * MMessageBox::setNextAnswer; the boxes shown are collected afterwards through takeShown or
 * takeShownBoxes. initTestCase opens one database holding a seller row for the whole run and
 * points pathDbFile at it. init gives every test a new temporary folder as its config, data and
 * documents paths, plus an ini whose database/path names that folder. Each test then reads the ini
 * back to learn what was stored and compares the button's text before and after the change.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFifo.h"
#include "MTestKeys.h"
#include "MTestShownBoxes.h"
#include "data/program/MProgramPaths.h"
#include "resources/MResources.h"
#include "settings/MFolderOpener.h"
#include "settings/MProgramInfoDlg.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>
#include <QtTest>

// m_db lives for the whole run, made once in initTestCase, while m_dir is replaced before every
// test.
class TestProgramInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void choosingAFolderStoresItsBase_data();
    void choosingAFolderStoresItsBase();
    void longFolderIsShortenedInTheMiddle();
    void longFolderFitsInsideItsButton_data();
    void longFolderFitsInsideItsButton();
    void folderWithoutDatabase_data();
    void folderWithoutDatabase();
    void choiceThatCannotBeRememberedIsTold_data();
    void choiceThatCannotBeRememberedIsTold();
    void databaseThatIsNoFileIsRefused_data();
    void databaseThatIsNoFileIsRefused();
    void enterRightAfterOpeningCloses();
    void folderButtonMarksItsFocus();

private:
    // Opens the ini afresh on each call, so it sees whatever the dialog has just written.
    QString storedDataPath() const;
    // Picks the button by being flat and by its tooltip together; returns nullptr when no button
    // matches, and most callers dereference the result at once.
    QPushButton* dataButton(const MProgramInfoDlg& dialog) const;

    // Resetting it deletes the previous test's temporary folder along with everything made inside
    // it.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<MTestDatabase> m_db;
};

void TestProgramInfo::initTestCase()
{
    initInvoiceResources();
    m_db.reset(new MTestDatabase);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->errorText()));
    // The seller firm "Morva" is what folderWithoutDatabase expects to find inside a copied
    // database.
    QVERIFY(MTestDatabase::insert(QStringLiteral("seller"), {{"firm", "Morva"}}) > 0);
    // The other tests copy this file or compare their results against it.
    MProgramPaths::pathDbFile = m_db->path(QStringLiteral("Invoice.db3"));
}

void TestProgramInfo::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // All three paths end in '/', because later code appends "config/…", "data" and similar names
    // directly.
    MProgramPaths::pathConfig = m_dir->path() + QStringLiteral("/");
    MProgramPaths::pathData = m_dir->path() + QStringLiteral("/");
    MProgramPaths::pathDocuments = m_dir->path() + QStringLiteral("/dokumenty/");
    // The config folder must exist before QSettings can write the ini inside it.
    QVERIFY(QDir().mkpath(m_dir->path() + QStringLiteral("/config")));
    QSettings settings(MProgramPaths::pathConfig + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("database/path"), MProgramPaths::pathData);
    // Drains any boxes left over from an earlier test, so counts and the first and last box refer
    // to this test alone.
    MMessageBox::takeShown();
}

QString TestProgramInfo::storedDataPath() const
{
    QSettings settings(MProgramPaths::pathConfig + QStringLiteral("config/Invoice.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("database/path")).toString();
}

QPushButton* TestProgramInfo::dataButton(const MProgramInfoDlg& dialog) const
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isFlat() && button->toolTip() == QStringLiteral("Otwórz katalog bazy danych"))
            return button;
    }
    return nullptr;
}

void TestProgramInfo::choosingAFolderStoresItsBase_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");

    // Folders under the temporary folder, each with a database in its data folder.
    QTest::newRow("base folder") << QStringLiteral("firma") << QStringLiteral("firma/");
    // Choosing the data folder, or the backup folder inside it, is walked back to the base folder
    // above it.
    QTest::newRow("its data folder") << QStringLiteral("firma/data") << QStringLiteral("firma/");
    QTest::newRow("its backup folder") << QStringLiteral("firma/data/backup") << QStringLiteral("firma/");
    // Only a lowercase "data" is recognised; "Data" is stored as the base itself, whose own data
    // folder then holds the database.
    QTest::newRow("other case is kept whole") << QStringLiteral("firma/Data") << QStringLiteral("firma/Data/");
    // The name must be "data" as a whole: "metadata" is not cut back.
    QTest::newRow("name merely ending in data") << QStringLiteral("metadata") << QStringLiteral("metadata/");
}

void TestProgramInfo::choosingAFolderStoresItsBase()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    // Built before stored becomes absolute: "firma/" gives "/firma/data" in native separators.
    const QString shownEnd = QDir::toNativeSeparators(QStringLiteral("/") + stored + QStringLiteral("data"));
    chosen = m_dir->filePath(chosen);
    stored = m_dir->filePath(stored);
    // Only the SQLite header text is written into the file; no tables are created.
    QVERIFY(QDir().mkpath(stored + QStringLiteral("data")));
    QFile database(stored + QStringLiteral("data/Invoice.db3"));
    QVERIFY(database.open(QIODevice::WriteOnly));
    QVERIFY(database.write("SQLite format 3") > 0);
    database.close();

    MProgramInfoDlg dialog(nullptr);
    MFileDialog::setNextFileName(chosen);
    // The change is started by calling the slot directly, with no click on Zmień.
    dialog.clickPathDataChange(false);

    // filePath keeps the trailing '/' of "firma/", so the stored path ends with it.
    QCOMPARE(storedDataPath(), stored);
    // The temporary folder's long path may be shortened in the middle.
    QVERIFY2(dataButton(dialog)->text().endsWith(shownEnd), qPrintable(dataButton(dialog)->text()));
    // The program starts again on the chosen folder at once, and the user is told so.
    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.at(0).text.contains(QDir::toNativeSeparators(stored + QStringLiteral("data"))),
             qPrintable(shown.at(0).text));
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("uruchomi się teraz ponownie")), qPrintable(shown.at(0).text));
}

void TestProgramInfo::longFolderIsShortenedInTheMiddle()
{
    // Two 60-letter folder names make the path too long for the button's width.
    MProgramPaths::pathData = m_dir->path() + QStringLiteral("/") + QString(60, QLatin1Char('k')) + QStringLiteral("/")
                        + QString(60, QLatin1Char('m')) + QStringLiteral("/");
    const QString before = storedDataPath();
    MProgramInfoDlg dialog(nullptr);
    const QString shortened = dataButton(dialog)->text();
    // The cut is marked by the ellipsis U+2026, and the end "/data" stays visible.
    QVERIFY(shortened.contains(QChar(0x2026)));
    QVERIFY(shortened.endsWith(QStringLiteral("/data")));

    // A cancelled chooser changes neither the button nor the file.
    MFileDialog::setNextFileName(QString());
    dialog.clickPathDataChange(false);
    QCOMPARE(dataButton(dialog)->text(), shortened);
    QCOMPARE(storedDataPath(), before);
    QVERIFY(MMessageBox::takeShown().isEmpty());
}

void TestProgramInfo::longFolderFitsInsideItsButton_data()
{
    // Whether the long folder reaches the button by being chosen or is already set when the dialog
    // opens.
    QTest::addColumn<bool>("chosen");

    QTest::newRow("folder shown when the dialog opens") << false;
    QTest::newRow("folder chosen with Zmień") << true;
}

// The shortened text takes no more room than the button's frame leaves it, so
// that no letter of it is cut off at the edge.
void TestProgramInfo::longFolderFitsInsideItsButton()
{
    QFETCH(bool, chosen);
    // Narrow letters on both sides of the cut let the shortened text come within a pixel or
    // two of the width it is given.
    const QString base = QStringLiteral("/") + QString(150, QLatin1Char('i')) + QStringLiteral("/")
                         + QString(150, QLatin1Char('l'));
    // In the chosen case pathData keeps the temporary folder from init, and only the chooser
    // returns the long path.
    if (!chosen)
        MProgramPaths::pathData = base + QStringLiteral("/");
    MProgramInfoDlg dialog(nullptr);
    if (chosen) {
        MFileDialog::setNextFileName(base);
        // The folder holds no database; an empty one is to be started there.
        MMessageBox::setNextAnswer(QMessageBox::No);
        dialog.clickPathDataChange(false);
        // Two boxes appear: the notice that the folder holds no database, and the result of the
        // answer.
        QCOMPARE(MMessageBox::takeShown().size(), 2);
    }
    // The button is measured only after the window is shown, so it has its laid-out width rather
    // than a default one.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QPushButton* button = dataButton(dialog);
    QVERIFY(button->text().contains(QChar(0x2026)));
    QVERIFY(button->text().endsWith(QStringLiteral("/data")));
    QVERIFY2(button->sizeHint().width() <= button->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(button->sizeHint().width()).arg(button->width())));
    QStyleOptionButton option;
    option.initFrom(button);
    // initFrom fills only state, rectangle, palette and font details, so the flat feature is set
    // by hand to get the flat button's contents rectangle.
    option.features = QStyleOptionButton::Flat;
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
    // The text's width is measured with the button's font and must fit the rectangle the style
    // leaves for contents.
    QVERIFY2(textWidth <= contents.width(), qPrintable(QStringLiteral("%1 > %2").arg(textWidth).arg(contents.width())));
}

void TestProgramInfo::folderWithoutDatabase_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("current"); // whether the program has a database open
    QTest::addColumn<bool>("dataIsAFile");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("database");    // what the chosen folder's database file holds afterwards
    QTest::addColumn<QString>("lastMessage"); // a part of the last box shown

    // NoButton means no answer is queued, so the box's default answer applies, and the copy then
    // holds "Morva". An empty database column means no file is expected at the copy path.
    QTest::newRow("copy, the default answer") << int(QMessageBox::NoButton) << true << false << true << "Morva"
                                              << "została skopiowana";
    QTest::newRow("an empty database") << int(QMessageBox::No) << true << false << true << "" << "pustą bazę danych";
    QTest::newRow("cancelled") << int(QMessageBox::Cancel) << true << false << false << "" << "nie ma bazy danych";
    // Yes asks for a copy, but a plain file named data is in the way, so nothing changes.
    QTest::newRow("copy refused: data is a file") << int(QMessageBox::Yes) << true << true << false << ""
                                                  << "nie został zmieniony";
    // Opened at start-up for a missing data folder: nothing to copy, an empty database or no change.
    QTest::newRow("no database open, empty one") << int(QMessageBox::NoButton) << false << false << true << ""
                                                 << "pustą bazę danych";
    QTest::newRow("no database open, cancelled") << int(QMessageBox::Cancel) << false << false << false << ""
                                                 << "nie ma bazy danych";
}

void TestProgramInfo::folderWithoutDatabase()
{
    QFETCH(int, answer);
    QFETCH(bool, current);
    QFETCH(bool, dataIsAFile);
    QFETCH(bool, changed);
    QFETCH(QString, database);
    QFETCH(QString, lastMessage);

    const QString base = m_dir->filePath(QStringLiteral("nowa"));
    QVERIFY(QDir().mkpath(base));
    // The file takes the place where the data folder would be made.
    if (dataIsAFile) {
        QFile file(base + QStringLiteral("/data"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString before = storedDataPath();
    const QString databaseInUse = MProgramPaths::pathDbFile;
    // pathDbFile then names a file that does not exist, so there is nothing to copy.
    if (!current)
        MProgramPaths::pathDbFile = m_dir->filePath(QStringLiteral("brak/data/Invoice.db3"));
    MProgramInfoDlg dialog(nullptr);
    const QString buttonBefore = dataButton(dialog)->text();
    MFileDialog::setNextFileName(base);
    if (answer != QMessageBox::NoButton)
        MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    QPushButton* change = nullptr;
    // The last button with the caption Zmień is kept.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Zmień"))
            change = button;
    }
    QVERIFY(change);
    dialog.show();
    // Here the real button is clicked, so the dialog is shown first.
    QTest::mouseClick(change, Qt::LeftButton);
    // pathDbFile is restored right away, so the permission check below and later tests use the
    // database that really exists.
    MProgramPaths::pathDbFile = databaseInUse;

    const QStringList shown = takeShownBoxes();
    QVERIFY(!shown.isEmpty());
    // The user is told before anything changes that the folder holds no database.
    QVERIFY2(shown.first().contains(QStringLiteral("nie ma bazy danych")), qPrintable(shown.first()));
    QVERIFY2(shown.first().contains(QDir::toNativeSeparators(base + QStringLiteral("/data"))),
             qPrintable(shown.first()));
    QVERIFY2(shown.last().contains(lastMessage), qPrintable(shown.last()));
    QCOMPARE(storedDataPath(), changed ? base + QStringLiteral("/") : before);
    // The button text changes exactly when the stored path changes.
    QCOMPARE(dataButton(dialog)->text() != buttonBefore, changed);

    const QString copy = base + QStringLiteral("/data/Invoice.db3");
    QCOMPARE(QFileInfo(copy).isFile(), !database.isEmpty());
    if (!database.isEmpty()) {
        // The folders made for the copy are the user's alone, and the copy has the database's mode.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // ANDing with the group and other bits must leave nothing set.
        QCOMPARE(QFile::permissions(base + QStringLiteral("/data")) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(base + QStringLiteral("/data/backup")) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(copy), QFile::permissions(databaseInUse));
        QString firm;
        {
            // A separately named connection leaves the program's own default connection untouched.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery query(QStringLiteral("SELECT firm FROM seller"), db);
            QVERIFY(query.next());
            firm = query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        QCOMPARE(firm, database);
    }
}

void TestProgramInfo::choiceThatCannotBeRememberedIsTold_data()
{
    QTest::addColumn<bool>("hasDatabase"); // the chosen folder holds a database
    QTest::addColumn<int>("answer");       // the answer to the question about a folder without one
    QTest::addColumn<int>("boxes");

    // The boxes are the question about the missing database plus the error; with a database in
    // place only the error is shown.
    QTest::newRow("copy") << false << int(QMessageBox::Yes) << 2;
    QTest::newRow("empty database") << false << int(QMessageBox::No) << 2;
    QTest::newRow("folder with a database") << true << int(QMessageBox::NoButton) << 1;
}

// The program would start again on the chosen folder: when the settings cannot name
// it, the user is told and the program stays on its database.
void TestProgramInfo::choiceThatCannotBeRememberedIsTold()
{
    QFETCH(bool, hasDatabase);
    QFETCH(int, answer);
    QFETCH(int, boxes);

    const QString settingsFile = MProgramPaths::pathConfig + QStringLiteral("config/Invoice.ini");
    // A folder is made at the ini's path, so the settings cannot be written there.
    QVERIFY(QFile::remove(settingsFile));
    QVERIFY(QDir().mkpath(settingsFile));
    const QString base = m_dir->filePath(QStringLiteral("nowa"));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/data")));
    if (hasDatabase)
        QVERIFY(QFile::copy(MProgramPaths::pathDbFile, base + QStringLiteral("/data/Invoice.db3")));
    MProgramInfoDlg dialog(nullptr);
    const QString buttonBefore = dataButton(dialog)->text();

    MFileDialog::setNextFileName(base);
    if (answer != QMessageBox::NoButton)
        MMessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
    dialog.clickPathDataChange(false);

    const QList<MMessageBox::Shown> shown = MMessageBox::takeShown();
    QCOMPARE(shown.size(), boxes);
    // The last box is critical and names both the settings file and the current data folder that
    // stays in use.
    QCOMPARE(shown.last().icon, QMessageBox::Critical);
    QVERIFY2(shown.last().text.contains(QDir::toNativeSeparators(settingsFile)), qPrintable(shown.last().text));
    QVERIFY2(shown.last().text.contains(QDir::toNativeSeparators(MProgramPaths::pathData + QStringLiteral("data"))),
             qPrintable(shown.last().text));
    QCOMPARE(dataButton(dialog)->text(), buttonBefore);
}

void TestProgramInfo::databaseThatIsNoFileIsRefused_data()
{
    QTest::addColumn<QString>("inPlace"); // what stands where the chosen folder's database should be
    QTest::addColumn<QString>("what");

    // Left by another account in a folder it shares with the user.
    QTest::newRow("link to a FIFO") << "link to a FIFO"
                                    << "to dowiązanie do potoku nazwanego (FIFO), nie do zwykłego pliku";
    QTest::newRow("folder") << "folder" << "to nie jest zwykły plik, lecz katalog";
}

// A chosen folder whose database is no file is refused as it is, and nothing is put in its place.
void TestProgramInfo::databaseThatIsNoFileIsRefused()
{
    QFETCH(QString, inPlace);
    QFETCH(QString, what);
    const QString base = m_dir->filePath(QStringLiteral("wspolny"));
    const QString dbFile = base + QStringLiteral("/data/Invoice.db3");
    QVERIFY(QDir().mkpath(base + QStringLiteral("/data")));
    QScopedPointer<MTestFifo> fifo;
    if (inPlace == QLatin1String("folder")) {
        // Makes a folder named Invoice.db3 where the database file should be.
        QVERIFY(QDir().mkpath(dbFile));
    } else {
        // The FIFO lives in the temporary folder, and a symbolic link to it is placed where the
        // database file should be.
        fifo.reset(new MTestFifo(m_dir->filePath(QStringLiteral("fifo"))));
        QVERIFY(fifo->isValid());
        QVERIFY(QFile::link(fifo->path(), dbFile));
    }
    const QString before = storedDataPath();
    MProgramInfoDlg dialog(nullptr);
    const QString buttonBefore = dataButton(dialog)->text();

    MFileDialog::setNextFileName(base);
    dialog.clickPathDataChange(false);

    // Exactly one box is shown, with exactly this text.
    QCOMPARE(takeShownBoxes(),
             QStringList{QStringLiteral("Błąd: Nie można korzystać z bazy danych %1: %2. Katalog bazy "
                                        "danych nie został zmieniony.")
                             .arg(QDir::toNativeSeparators(dbFile), what)});
    QCOMPARE(storedDataPath(), before);
    QCOMPARE(dataButton(dialog)->text(), buttonBefore);
    if (fifo) {
        QVERIFY(QFileInfo(dbFile).isSymLink());
        // The link stays in place and the FIFO is never opened; opening a FIFO for reading with no
        // writer would block.
        QVERIFY(!fifo->wasOpened());
    }
}

// "Zamknij" is the default: Enter at once closes the dialog and opens no folder.
void TestProgramInfo::enterRightAfterOpeningCloses()
{
    QList<QUrl> opened;
    // Replaces the folder opener with one that only records URLs and reports success.
    MFolderOpener::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    MProgramInfoDlg dialog(nullptr);
    dialog.show();
    QVERIFY(switchToWindow(&dialog));
    QVERIFY(pressKey(Qt::Key_Return));
    // The opener is reset before the checks, because a failing QCOMPARE returns early and would
    // otherwise leave the opener holding a reference to the destroyed local list.
    MFolderOpener::setOpener({});
    QCOMPARE(opened, QList<QUrl>());
    QVERIFY(!dialog.isVisible());
}

// Reached by Tab, the flat folder button looks otherwise than when the focus has left it.
void TestProgramInfo::folderButtonMarksItsFocus()
{
    MProgramInfoDlg dialog(nullptr);
    dialog.show();
    QVERIFY(switchToWindow(&dialog));
    QPushButton* button = dataButton(dialog);
    QVERIFY(button);
    QVERIFY(tabTo(button));
    // The image is grabbed while the button has focus, so it can be compared once Tab has moved
    // the focus away.
    const QImage focused = button->grab().toImage();
    QVERIFY(pressKey(Qt::Key_Tab));
    QVERIFY(QApplication::focusWidget() != button);
    QVERIFY(button->grab().toImage() != focused);
}

INVOICE_TEST_MAIN(TestProgramInfo)
#include "tst_programinfo.moc"
