/*
 * Runs the conversion of 1.xx data from start to end. Helpers write the old archive files with
 * Windows-1250 texts. The first test stages them with a copied converter through
 * MLegacyExport::run, waits for the converter process that the window owns to write its SQL file,
 * then imports that file into a new database and compares the rows column by column. The second
 * test is data-driven: it mounts a small disk under the program's temp folder, leaves a chosen
 * amount of room, triggers the window's export command, and checks for each outcome which boxes
 * appeared and what the staging folder holds. cleanup runs after each test and clears the database
 * and shown boxes, so nothing carries into the next test.
 */
#include "CArchiveWriter.h"
#include "CLegacyDataGenerator.h"
#include "CMapWriter.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "core/MAppWnd.h"
#include "core/MLegacyExport.h"
#include "core/MSqlImport.h"
#include "resources/MResources.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QWidget>
#include <QtTest>

// The whole road from a 1.xx data folder to rows in a new database: the
// application stages the old files and the built converter and starts it, the
// converter writes its SQL file, and the application's SQL import reads it.
class TestLegacyConversion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void oldDataArrivesInTheDatabase();
    void exportOnASmallDiskIsWholeOrTold_data();
    void exportOnASmallDiskIsWholeOrTold();
};

namespace {

constexpr qint32 created = 1262304000; // 2010-01-01 00:00:00 UTC
constexpr qint32 modified = 1267401600; // 2010-03-01 00:00:00 UTC

// The old program wrote its texts in Windows-1250.
QByteArray pl(const char* utf8)
{
    // Turns a UTF-8 literal into Windows-1250 bytes, so the archive holds the bytes the old
    // program would have written. The database checks then compare against UTF-8 strings, which
    // proves the texts decode back.
    return QTextCodec::codecForName("Windows-1250")->fromUnicode(QString::fromUtf8(utf8));
}

constexpr quint16 versionable = 0x8000;

bool writeBuyers(const QString& path)
{
    // The last argument matches the number of records that follow: two here, one for the closing
    // texts and the pay forms.
    CMapWriter buyers("CBuyer", versionable | 2, 2);
    // Sixteen texts in the order the record reads them. Index 0 arrives as firm and 6 as city. The
    // 14th ends up as permit_person_secondname and the 16th as additional. The CR LF and the tab
    // show that the import keeps control characters inside a value.
    const QList<QByteArray> first = {pl("Zakład Stolarski „Dąb” Józef Łęcki"), "5261040828", "012345678",
                                     pl("Bank Spółdzielczy w Żywcu"), "12 1020 1026 0000 0402 0000 1234",
                                     pl("ul. Źródlana 7\r\nlok. 3"), pl("Żywiec"), "34-300", "33 861 00 00", "",
                                     "biuro@dab.example", "", pl("Józef"), pl("Łęcki"), "", pl("stały klient\tod 2005")};
    // The record key becomes the row id, queried below as id = 11.
    CArchiveWriter& one = buyers.record(11);
    // The first int32, 12, arrives as id_province, which is why the expected row ends with
    // "|12|5".
    one.int32(12).int32(1).time(created).time(modified);
    for (const QByteArray& text : first)
        one.text(text);
    // This real arrives as reduct 5.
    one.real(5.0);

    CArchiveWriter& two = buyers.record(12);
    two.int32(7).int32(1).time(created).time(created);
    for (int field = 0; field < 16; ++field)
        two.text(field == 0 ? pl("Hurtownia Ślęża") : field == 6 ? pl("Wrocław") : QByteArray());
    two.real(0.0);
    return buyers.save(path);
}

bool writeClosingTexts(const QString& path)
{
    CMapWriter texts("CEndText", 1, 1);
    // Key 4 becomes end_text id 4; the content keeps its CR LF.
    texts.record(4).time(created).time(modified).text(pl("Dziękujemy za zakupy.\r\nZapraszamy ponownie!"));
    return texts.save(path);
}

bool writeProducts(const QString& path)
{
    CMapWriter products("CProduct", versionable | 5, 2);
    // Netto 120 with rate 23 gives brutto 120 × 1.23 = 147.6, the last real. The import reads
    // netto_price and brutto_price back as 120 and 147.6.
    products.record(21)
        .real(120.0).int32(23).text("23%").wideTime(created).wideTime(modified)
        .text(pl("Krzesło bukowe")).text("31.01.12").text("szt.").text(pl("lakierowane\r\nna zamówienie"))
        .text("KB-1").int32(1).int32(0).int32(1).real(147.6);
    // Same layout: 35.5 at rate 8 gives 35.5 × 1.08 = 38.34 as brutto.
    products.record(22)
        .real(35.5).int32(8).text("8%").wideTime(created).wideTime(created)
        .text(pl("Usługa montażu")).text("").text("godz.").text("")
        .text("UM").int32(1).int32(0).int32(1).real(38.34);
    return products.save(path);
}

bool writePayForms(const QString& path)
{
    CMapWriter forms("CPayForm", versionable | 2, 1);
    // Basic form, then second form, checked together as basic_form|second_form for id 9.
    forms.record(9).text(pl("karta płatnicza")).text(pl("kartą płatniczą"));
    return forms.save(path);
}

// Bytes a file takes on a small disk: whole pages of 4 KB.
qint64 onDisk(const QString& path)
{
    // Rounds up to whole pages: 0 bytes give 0, 1 byte gives 4096, 4096 gives 4096, 4097 gives
    // 8192.
    return (QFileInfo(path).size() + 4095) / 4096 * 4096;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // An unreadable file yields a fixed marker rather than empty bytes, so it cannot match an
    // empty original.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nieczytelny)");
}

QAction* actionOf(QWidget* window, const QString& text)
{
    // Matches the visible text exactly and returns the first hit; it returns nullptr when nothing
    // matches, which the caller verifies.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// What a staging disk has room for, against what the export needs there.
enum class Room { Nothing, HalfTheData, TheData, DataAndConverter, Everything };
// How the export ends.
enum class Outcome { CopyOfADataFileFails, CopyOfTheConverterFails, ConverterFails, Converted };

} // namespace

// Lets QTest::addColumn and QFETCH carry both enums as test data.
Q_DECLARE_METATYPE(Room)
Q_DECLARE_METATYPE(Outcome)

void TestLegacyConversion::initTestCase()
{
    initInvoiceResources();
    // The data folder must exist, or the window asks for another one.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
}

void TestLegacyConversion::cleanup()
{
    // Runs after every test, including a failed one, so a database left open does not reach the
    // next test.
    MTestDatabase::close();
    // Drains the boxes recorded so far, so each test counts only the boxes it caused.
    MMessageBox::takeShown();
}

void TestLegacyConversion::oldDataArrivesInTheDatabase()
{
    QTemporaryDir root;
    const QString oldData = root.filePath(QStringLiteral("faktury 1.xx/data"));
    QVERIFY(QDir().mkpath(oldData));
    QVERIFY(writeBuyers(oldData + QStringLiteral("/Buyer.dat")));
    QVERIFY(writeClosingTexts(oldData + QStringLiteral("/EndText.dat")));
    QVERIFY(writeProducts(oldData + QStringLiteral("/Product.dat")));
    QVERIFY(writePayForms(oldData + QStringLiteral("/PayForm.dat")));

    // The program's folder holds the converter, as an installation does.
    const QString programDir = root.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(programDir));
    const QString converter = programDir + QLatin1Char('/') + MLegacyExport::converterName();
    // MIRVOLE_PATH is the built converter. It is copied under the name the export looks for, with
    // its permissions, so the copy stays executable.
    QVERIFY(QFile::copy(QStringLiteral(MIRVOLE_PATH), converter));
    QVERIFY(QFile::setPermissions(converter, QFile::permissions(QStringLiteral(MIRVOLE_PATH))));

    const QString tempPath = root.filePath(QStringLiteral("Moje pliki tymczasowe")) + QLatin1Char('/');
    QWidget window;
    // Clears earlier boxes, so the check after the conversion sees only what this export showed.
    MMessageBox::takeShown();
    // Answers the folder dialog in advance, so the export picks oldData without a user.
    MFileDialog::setNextFileName(oldData);
    // run returns the staged data folder under tempPath; the converter writes its SQL file there.
    const QString staged = MLegacyExport::run(&window, tempPath, programDir);
    QCOMPARE(staged, tempPath + QStringLiteral("temp/import_1xx/data"));

    // The converter runs as a QProcess child of the window, so findChild reaches it.
    auto* process = window.findChild<QProcess*>();
    QVERIFY(process);
    const QString sqlPath = staged + QStringLiteral("/mirvole.sql");
    // Both conditions must hold: the process has ended and the statements file exists. The wait
    // lasts up to 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning && QFileInfo(sqlPath).isFile(), 60000);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    // Every file was read without a fault.
    QVERIFY(!QFileInfo::exists(staged + QStringLiteral("/mirvole.log")));
    QVERIFY(MMessageBox::takeShown().isEmpty());

    QVERIFY(MTestDatabase::openNew(root.filePath(QStringLiteral("Invoice.db3"))));
    // Counts are taken first, so the checks are relative to whatever rows the new database already
    // has.
    const int buyersBefore = MTestDatabase::count(QStringLiteral("buyer"));
    const int payFormsBefore = MTestDatabase::count(QStringLiteral("pay_form"));
    const MSqlImport::Report report = MSqlImport::importFile(sqlPath, tempPath);
    QVERIFY2(report.ok(), qPrintable(report.message()));
    // Six statements: two buyers, one closing text, two products and one pay form.
    QCOMPARE(report.run.executed, 6);
    QCOMPARE(report.run.repeatFailures, 0);

    QCOMPARE(MTestDatabase::count(QStringLiteral("buyer")), buyersBefore + 2);
    // The columns are joined with '|', so one comparison covers ten columns of buyer 11.
    QCOMPARE(MTestDatabase::value(QStringLiteral(
                 "SELECT firm || '|' || nip || '|' || bank || '|' || address || '|' || city || '|' || zipcode || '|' || "
                 "permit_person_secondname || '|' || additional || '|' || id_province || '|' || reduct "
                 "FROM buyer WHERE id = 11")).toString(),
             QStringLiteral("Zakład Stolarski „Dąb” Józef Łęcki|5261040828|Bank Spółdzielczy w Żywcu|"
                            "ul. Źródlana 7\r\nlok. 3|Żywiec|34-300|Łęcki|stały klient\tod 2005|12|5"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT firm || '|' || city FROM buyer WHERE id = 12")).toString(),
             QStringLiteral("Hurtownia Ślęża|Wrocław"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM end_text WHERE id = 4")).toString(),
             QStringLiteral("Dziękujemy za zakupy.\r\nZapraszamy ponownie!"));
    QCOMPARE(MTestDatabase::value(QStringLiteral(
                 "SELECT name || '|' || unit || '|' || additional || '|' || netto_price || '|' || brutto_price "
                 "FROM product WHERE id = 21")).toString(),
             QStringLiteral("Krzesło bukowe|szt.|lakierowane\r\nna zamówienie|120|147.6"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT name FROM product WHERE id = 22")).toString(),
             QStringLiteral("Usługa montażu"));
    QCOMPARE(MTestDatabase::count(QStringLiteral("pay_form")), payFormsBefore + 1);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT basic_form || '|' || second_form FROM pay_form WHERE id = 9"))
                 .toString(),
             QStringLiteral("karta płatnicza|kartą płatniczą"));
    MTestDatabase::close();
}

void TestLegacyConversion::exportOnASmallDiskIsWholeOrTold_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<Outcome>("outcome");

    // The rows go from no room at all up to room for everything, and each amount of room fails at
    // a later step.
    QTest::newRow("full disk") << Room::Nothing << Outcome::CopyOfADataFileFails;
    QTest::newRow("half the data files") << Room::HalfTheData << Outcome::CopyOfADataFileFails;
    QTest::newRow("the data files, not the converter") << Room::TheData << Outcome::CopyOfTheConverterFails;
    QTest::newRow("data and converter, not the statements") << Room::DataAndConverter << Outcome::ConverterFails;
    QTest::newRow("room for everything") << Room::Everything << Outcome::Converted;
}

// "Eksportuj z wersji 1" through the window's own command, with the staging
// folder on a small disk: every file it staged is whole and the converter
// writes the statements, or the export stops at the step that failed and a
// box says which file and why. A converter that cannot write its file ends
// with code 2, and the window tells its reason.
void TestLegacyConversion::exportOnASmallDiskIsWholeOrTold()
{
    QFETCH(Room, room);
    QFETCH(Outcome, outcome);

    QTemporaryDir root;
    const QString oldData = root.filePath(QStringLiteral("faktury 1.xx/data"));
    CLegacyDataGenerator::Figures figures;
    QString error;
    QVERIFY2(CLegacyDataGenerator::write(oldData, 60, &figures, &error), qPrintable(error));
    // Sorted by name, so it compares equal to the staged listing taken the same way in the later
    // checks.
    const QStringList dataFiles = QDir(oldData).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    qint64 dataBytes = 0;
    for (const QString& name : dataFiles)
        dataBytes += onDisk(oldData + QLatin1Char('/') + name);
    // The window starts the converter that lies beside the program.
    const QString converter = QCoreApplication::applicationDirPath() + QLatin1Char('/') + MLegacyExport::converterName();
    // The export copies the converter from beside the running program, so the test binary's folder
    // must hold an executable one.
    QVERIFY(QFileInfo(converter).isExecutable());
    const qint64 converterBytes = onDisk(converter);

    // The small disk holds the temporary folder; its filler stands beside
    // the staging folder, whose files the export removes first. It is made
    // before the window, so that the window, and a converter it started, go
    // before the disk does.
    MAppWnd::initPaths();
    const QString staging = MAppWnd::pathTemp + QStringLiteral("temp/import_1xx");
    // Room for the data pages, the converter pages and 2 MiB for the statements. The disk gets
    // this amount plus 64 KB.
    const qint64 needed = dataBytes + converterBytes + 2 * 1024 * 1024;
    MTestFullDisk disk(MAppWnd::pathTemp + QStringLiteral("temp"), int(needed / 1024) + 64);
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    // A new file system is open to every account; the program's temp/ is the user's
    // alone, or the start asks about it first.
    QVERIFY(QFile::setPermissions(MAppWnd::pathTemp + QStringLiteral("temp"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    MAppWnd window;
    QVERIFY(!window.hasEnded());
    // Nothing gives 0 bytes and HalfTheData gives half the data pages. TheData adds 8 KB to the
    // data, so the converter no longer fits. DataAndConverter also adds the converter, but leaves
    // no room for the statements. Everything falls out of the switch and gets the full amount
    // needed.
    const auto freeBytes = [&] {
        switch (room) {
        case Room::Nothing:
            return qint64(0);
        case Room::HalfTheData:
            return dataBytes / 2;
        case Room::TheData:
            return dataBytes + 8192;
        case Room::DataAndConverter:
            return dataBytes + converterBytes + 8192;
        case Room::Everything:
            break;
        }
        return needed;
    };
    // The room is given in whole kilobytes; integer division drops any part below 1 KB.
    QVERIFY(disk.leave(int(freeBytes() / 1024)));

    MMessageBox::takeShown();
    MFileDialog::setNextFileName(oldData);
    QAction* exportAction = actionOf(&window, QStringLiteral("Eksportuj z wersji 1"));
    QVERIFY(exportAction);
    exportAction->trigger();

    QProcess* process = window.findChild<QProcess*>();
    // A process child exists only when every copy succeeded and the converter was started.
    QCOMPARE(process != nullptr, outcome == Outcome::ConverterFails || outcome == Outcome::Converted);
    if (process)
        QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 60000);
    QList<MMessageBox::Shown> shown;
    if (outcome != Outcome::Converted)
        QTRY_VERIFY((shown += MMessageBox::takeShown(), !shown.isEmpty()));
    // Drains whatever came after the wait, so the size checks below count every box.
    shown += MMessageBox::takeShown();

    // Whatever the converter was given lies in the staging folder whole.
    const QString stagedData = staging + QStringLiteral("/data");
    // Every staged data file must equal its original byte for byte; a cut copy would fail here.
    for (const QString& name : QDir(stagedData).entryList({QStringLiteral("*.dat")}, QDir::Files))
        QVERIFY2(contentOf(stagedData + QLatin1Char('/') + name) == contentOf(oldData + QLatin1Char('/') + name),
                 qPrintable(name));
    const QString sqlPath = stagedData + QStringLiteral("/mirvole.sql");
    const QString fullDisk = QStringLiteral(": brak miejsca na dysku.");
    switch (outcome) {
    case Outcome::CopyOfADataFileFails: {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("Eksportuj z wersji 1"));
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        // The paths are converted to native separators and HTML-escaped as the box shows them,
        // then regex-escaped. Only the failing file's name is captured, by (\w+\.dat).
        const QRegularExpression copyFailed(
            QStringLiteral("^Nie można skopiować pliku ")
            + QRegularExpression::escape(QDir::toNativeSeparators(oldData + QLatin1Char('/')).toHtmlEscaped())
            + QStringLiteral("(\\w+\\.dat) do katalogu ")
            + QRegularExpression::escape(QDir::toNativeSeparators(stagedData).toHtmlEscaped()) + fullDisk + QLatin1Char('$'));
        const QRegularExpressionMatch match = copyFailed.match(shown.first().text);
        QVERIFY2(match.hasMatch(), qPrintable(shown.first().text));
        // The file that did not fit is not left cut in the staging folder.
        QVERIFY(dataFiles.contains(match.captured(1)));
        // The file named in the box must be absent from staging, not present in part.
        QVERIFY(!QFileInfo::exists(stagedData + QLatin1Char('/') + match.captured(1)));
        QVERIFY(!QFileInfo::exists(staging + QLatin1Char('/') + MLegacyExport::converterName()));
        QVERIFY(!QFileInfo::exists(sqlPath));
        break;
    }
    case Outcome::CopyOfTheConverterFails:
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        // Unlike a data file, the converter is copied to the staging folder itself, not to its
        // data subfolder.
        QCOMPARE(shown.first().text, QStringLiteral("Nie można skopiować pliku ")
                                         + QDir::toNativeSeparators(converter).toHtmlEscaped() + QStringLiteral(" do katalogu ")
                                         + QDir::toNativeSeparators(staging).toHtmlEscaped() + fullDisk);
        // Every data file reached staging before the converter copy failed.
        QCOMPARE(QDir(stagedData).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name), dataFiles);
        QVERIFY(!QFileInfo::exists(staging + QLatin1Char('/') + MLegacyExport::converterName()));
        QVERIFY(!QFileInfo::exists(sqlPath));
        break;
    case Outcome::ConverterFails:
        // Code 2 is the converter's own failure. The box gives the code, then after <br> the
        // converter's reason.
        QCOMPARE(process->exitCode(), 2);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().icon, QMessageBox::Critical);
        QCOMPARE(shown.first().text, QStringLiteral("Konwersja danych z wersji 1.xx nie powiodła się (kod wyjścia konwertera: 2).<br>"
                                                    "Nie można zapisać pliku ")
                                         + QDir::toNativeSeparators(sqlPath).toHtmlEscaped() + fullDisk);
        QVERIFY(!QFileInfo::exists(sqlPath));
        break;
    case Outcome::Converted:
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
        QVERIFY(shown.isEmpty());
        QCOMPARE(QDir(stagedData).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name), dataFiles);
        // For 60 invoices, the statements must exceed 150 KB.
        QVERIFY(QFileInfo(sqlPath).size() > 150 * 1024);
        break;
    }
}

INVOICE_TEST_MAIN(TestLegacyConversion)
#include "tst_legacyconversion.moc"
