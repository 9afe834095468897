#include "CArchiveWriter.h"
#include "CLegacyDataGenerator.h"
#include "CLegacyRecords.h"
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestGroupAccount.h"
#include "MTestInotify.h"
#include "MTestLinkTrap.h"
#include "core/MSqlImport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs the built converter as the application does: a copy of the program
// file in a folder of its own, the old data files in "data" beside it, no
// arguments needed. The data folders are written here byte by byte.
class TestMirvole : public QObject
{
    Q_OBJECT

private slots:
    void convertsEveryRecordClass_data();
    void convertsEveryRecordClass();
    void brokenFileIsReportedAndTheRunGoesOn_data();
    void brokenFileIsReportedAndTheRunGoesOn();
    void twoBrokenFilesGiveTwoMessagesInReadingOrder();
    void emptyFolderGivesAnEmptyFile();
    void fileNamesIgnoreLetterCase();
    void longTextsAndLocalTime();
    void timesInLocalTimeWithLatinDigits_data();
    void timesInLocalTimeWithLatinDigits();
    void failedWriteEndsWithAnError();
    void outputOnASmallDiskIsWholeOrNone_data();
    void outputOnASmallDiskIsWholeOrNone();
    void missingDataFolderEndsWithAnError();
    void importKeepsPolishLettersAndLineBreaks();
    void numbersThatAreNoNumbersAreWrittenAsZero_data();
    void numbersThatAreNoNumbersAreWrittenAsZero();
    void recordReferredToManyTimesIsWrittenOnce();
    void entriesThatAreNoReadableFilesAreLogged_data();
    void entriesThatAreNoReadableFilesAreLogged();
    void staleOutputGoesBeforeTheConversion();
    void namesAnotherAccountPutsBackAreReplaced_data();
    void namesAnotherAccountPutsBackAreReplaced();
    void dataFolderThroughAColleaguesLinkIsRefused();
};

namespace {

using namespace CLegacyRecords;

QTextCodec* cp1250()
{
    return QTextCodec::codecForName("Windows-1250");
}

struct Run
{
    int exitCode = -1;
    QByteArray sql;
    bool sqlExists = false;
    QString errors;
    QString log;
    bool logExists = false;
};

// The buyer of the awkward texts: 16-bit Polish letters, an apostrophe, a
// line break and a tab, an embedded NUL.
void writeAwkwardBuyer(CArchiveWriter& w, int schema)
{
    w.int32(3).int32(0).int32(0).time(newYear).time(noon);
    w.wideText(QStringLiteral("Zażółć gęślą jaźń"));
    w.text("").text("").text("").text("");
    w.text("ul. O'Neila 5").text(pl("Łódź")).text("").text("").text("").text("");
    w.text(QByteArray("abc\0def", 7));
    w.text("").text("").text("");
    w.text("linia 1\r\nlinia 2\tkoniec");
    if (schema >= 2)
        w.real(0.0);
}

// A map of the records with the given ids, the first naming the class. The
// buyers' file also holds the awkward buyer, a second key for the first buyer
// and a null value.
QByteArray mapOf(const QByteArray& className, int schema, const QList<int>& ids, const QByteArray& fileName = QByteArray())
{
    CArchiveWriter w;
    const bool buyers = fileName == "Buyer.dat";
    w.setBigTags(fileName == "Seller.dat");
    w.count(quint32(ids.size() + (buyers ? 3 : 0)));
    quint32 classIndex = 0;
    quint32 firstObject = 0;
    for (int id : ids) {
        w.text(QByteArray::number(id));
        if (!classIndex) {
            firstObject = newRecordClass(w, className, schema);
            classIndex = firstObject - 1;
        } else {
            w.knownClass(classIndex);
        }
        writeTestFields(w, className, schema, id);
    }
    if (buyers) {
        w.text("3");
        w.knownClass(classIndex);
        writeAwkwardBuyer(w, schema);
        w.text("4");
        w.objectRef(firstObject);
        w.text("5");
        w.nullRef();
    }
    return w.bytes();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Every data file with the schema of its class given by the default (0 the
// class's current schema, -1 no file) or by an override "Invoice.dat:5".
void writeDataFolder(const QString& dataPath, int defaultSchema, const QStringList& overrides)
{
    QVERIFY(QDir().mkpath(dataPath));
    for (const DataFile& file : dataFiles) {
        int schema = defaultSchema == 0 ? currentSchema(file.className) : defaultSchema;
        for (const QString& entry : overrides) {
            if (entry.section(QLatin1Char(':'), 0, 0) == QLatin1String(file.name))
                schema = entry.section(QLatin1Char(':'), 1).toInt();
        }
        if (schema < 0)
            continue;
        writeFile(dataPath + QLatin1Char('/') + QLatin1String(file.name), mapOf(file.className, schema, {1, 2}, file.name));
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a copy of the converter placed in the folder, as the application stages it.
Run runConverter(const QString& folder, const QStringList& arguments = {}, const QByteArray& zone = "UTC",
                 const QByteArray& locale = "C.UTF-8")
{
    const QString program = folder + QStringLiteral("/mirvole");
    if (!QFile::exists(program)) {
        QFile::copy(QStringLiteral(MIRVOLE_PATH), program);
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(MIRVOLE_PATH)));
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::tempPath());
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    const QString sqlPath = folder + QStringLiteral("/data/mirvole.sql");
    run.sqlExists = QFileInfo(sqlPath).isFile();
    run.sql = readFile(sqlPath);
    const QString logPath = folder + QStringLiteral("/data/mirvole.log");
    run.logExists = QFile::exists(logPath);
    // A FIFO left under the name would hold the reading up for ever.
    if (QFileInfo(logPath).isFile())
        run.log = QString::fromUtf8(readFile(logPath));
    return run;
}

// The statements of an output file, decoded from Windows-1250. Every line of
// the file must end with CR LF.
QStringList statements(const QByteArray& sql)
{
    if (sql.isEmpty())
        return {};
    if (!sql.endsWith("\r\n") || sql.count('\n') != sql.count("\r\n"))
        return {QStringLiteral("(lines not ended with CR LF)")};
    QStringList lines = cp1250()->toUnicode(sql.left(sql.size() - 2)).split(QStringLiteral("\r\n"));
    return lines;
}

QStringList expectedStatements(const QString& name)
{
    const QString text = QString::fromUtf8(readFile(QStringLiteral(TEST_DATA_DIR "/") + name));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ofTable(const QStringList& lines, const QString& table)
{
    return lines.filter(QRegularExpression(QStringLiteral("^INSERT INTO ") + table + QStringLiteral("\\(")));
}

QString archiveMessage(const QString& path, const QString& cause)
{
    return QStringLiteral("Wyjątek CArchiveException.\nBłąd pliku danych: ") + QDir::toNativeSeparators(path)
        + QStringLiteral(".\n") + cause;
}

void compareLines(const QStringList& actual, const QStringList& expected)
{
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

void TestMirvole::convertsEveryRecordClass_data()
{
    QTest::addColumn<int>("defaultSchema");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QString>("expected");

    QTest::newRow("current schemas") << 0 << QStringList() << QStringLiteral("current_schemas.sql");
    QTest::newRow("first schemas") << 1 << QStringList() << QStringLiteral("first_schemas.sql");
    QTest::newRow("schemas in between")
        << -1
        << QStringList{QStringLiteral("Invoice.dat:5"), QStringLiteral("Product.dat:4"), QStringLiteral("InvoiceProduct.dat:2")}
        << QStringLiteral("schemas_between.sql");
}

void TestMirvole::convertsEveryRecordClass()
{
    QFETCH(int, defaultSchema);
    QFETCH(QStringList, overrides);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    writeDataFolder(folder.filePath(QStringLiteral("data")), defaultSchema, overrides);
    const Run run = runConverter(folder.path());
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.logExists);
    compareLines(statements(run.sql), expectedStatements(expected));
}

void TestMirvole::brokenFileIsReportedAndTheRunGoesOn_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("kept");

    const QString endOfFile = QStringLiteral("Osiągnięty koniec pliku podczas odczytu obiektu.");
    const QString wrongClass = QStringLiteral("Próba odczytu obiektu do obiektu złego typu.");
    const QString wrongSchema = QStringLiteral("Próba odczytu obiektu z inna wersją klasy.");

    const QByteArray invoices = mapOf("CInvoice", 6, {1, 2, 3});
    QTest::newRow("documents cut short") << QStringLiteral("Invoice.dat") << invoices.left(invoices.size() - 30)
                                         << endOfFile << QStringLiteral("invoice") << 2;
    QTest::newRow("empty file") << QStringLiteral("Product.dat") << QByteArray() << endOfFile << QStringLiteral("product") << 0;

    CArchiveWriter unknown;
    unknown.count(1).text("1");
    unknown.newClass("CPlatnosc", 0x8002);
    unknown.int32(1).text("przelew").text("przelewem");
    QTest::newRow("unknown class") << QStringLiteral("PayForm.dat") << unknown.bytes() << wrongClass
                                   << QStringLiteral("pay_form") << 0;

    CArchiveWriter sellerAmongBuyers;
    sellerAmongBuyers.count(2).text("1");
    newRecordClass(sellerAmongBuyers, "CBuyer", 2);
    writeTestFields(sellerAmongBuyers, "CBuyer", 2, 1);
    sellerAmongBuyers.text("2");
    newRecordClass(sellerAmongBuyers, "CSeller", 2);
    writeTestFields(sellerAmongBuyers, "CSeller", 2, 2);
    QTest::newRow("seller among the buyers") << QStringLiteral("Buyer.dat") << sellerAmongBuyers.bytes() << wrongClass
                                             << QStringLiteral("buyer") << 1;

    QTest::newRow("country of schema 2") << QStringLiteral("Country.dat") << mapOf("CCountry", 2, {1, 2}) << wrongSchema
                                         << QStringLiteral("country") << 0;
    QTest::newRow("document of schema 7") << QStringLiteral("Invoice.dat") << mapOf("CInvoice", 7, {1}) << wrongSchema
                                          << QStringLiteral("invoice") << 0;

    CArchiveWriter badReference;
    badReference.count(2).text("1");
    newRecordClass(badReference, "CEndText", 1);
    writeTestFields(badReference, "CEndText", 1, 1);
    badReference.text("2");
    badReference.objectRef(9);
    QTest::newRow("reference to an object not read") << QStringLiteral("InvoiceEndText.dat") << badReference.bytes()
                                                     << QStringLiteral("Zły format pliku.")
                                                     << QStringLiteral("invoice_end_text") << 1;
}

void TestMirvole::brokenFileIsReportedAndTheRunGoesOn()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);
    QFETCH(QString, table);
    QFETCH(int, kept);

    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    writeFile(dataPath + QLatin1Char('/') + fileName, bytes);
    writeFile(dataPath + QStringLiteral("/Province.dat"), mapOf("CProvince", 1, {1}));

    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 0);
    const QString message = archiveMessage(dataPath + QLatin1Char('/') + fileName, cause) + QLatin1Char('\n');
    QCOMPARE(run.errors, message);
    QCOMPARE(run.log, message);

    const QStringList current = expectedStatements(QStringLiteral("current_schemas.sql"));
    const QStringList lines = statements(run.sql);
    compareLines(ofTable(lines, table), ofTable(current, table).mid(0, kept));
    QCOMPARE(ofTable(lines, QStringLiteral("province")), ofTable(current, QStringLiteral("province")).mid(0, 1));
    QCOMPARE(lines.size(), kept + 1);
}

void TestMirvole::twoBrokenFilesGiveTwoMessagesInReadingOrder()
{
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    // Country.dat is read near the end, Buyer.dat first.
    writeFile(dataPath + QStringLiteral("/Country.dat"), mapOf("CCountry", 2, {1}));
    const QByteArray buyers = mapOf("CBuyer", 2, {1, 2});
    writeFile(dataPath + QStringLiteral("/Buyer.dat"), buyers.left(buyers.size() - 1));

    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 0);
    const QString expected =
        archiveMessage(dataPath + QStringLiteral("/Buyer.dat"), QStringLiteral("Osiągnięty koniec pliku podczas odczytu obiektu."))
        + QLatin1Char('\n')
        + archiveMessage(dataPath + QStringLiteral("/Country.dat"), QStringLiteral("Próba odczytu obiektu z inna wersją klasy."))
        + QLatin1Char('\n');
    QCOMPARE(run.errors, expected);
    QCOMPARE(run.log, expected);
    compareLines(statements(run.sql), ofTable(expectedStatements(QStringLiteral("current_schemas.sql")), QStringLiteral("buyer")).mid(0, 1));
}

void TestMirvole::emptyFolderGivesAnEmptyFile()
{
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    writeFile(dataPath + QStringLiteral("/mirvole.sql"), "INSERT INTO country(id, name) VALUES (1,'stary');\r\n");
    writeFile(dataPath + QStringLiteral("/mirvole.log"), "stary komunikat\n");

    const Run run = runConverter(folder.path(), {QStringLiteral("--help"), QStringLiteral("inny")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QString());
    QVERIFY(run.sqlExists);
    QCOMPARE(run.sql, QByteArray());
    QVERIFY(!run.logExists);
}

void TestMirvole::fileNamesIgnoreLetterCase()
{
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    writeFile(dataPath + QStringLiteral("/BUYER.DAT"), mapOf("CBuyer", 2, {1, 2}, "Buyer.dat"));
    writeFile(dataPath + QStringLiteral("/country.Dat"), mapOf("CCountry", 1, {1, 2}));

    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, QString());
    const QStringList current = expectedStatements(QStringLiteral("current_schemas.sql"));
    compareLines(statements(run.sql), ofTable(current, QStringLiteral("buyer")) + ofTable(current, QStringLiteral("country")));
}

void TestMirvole::longTextsAndLocalTime()
{
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    QByteArray long70000;
    for (int i = 0; i < 7000; ++i)
        long70000 += "0123456789";
    CArchiveWriter w;
    w.count(2).text("1");
    newRecordClass(w, "CEndText", 1);
    w.int32(1).time(0).time(noon).text(QByteArray(255, 'a'));
    w.text("2");
    w.knownClass(1);
    w.int32(2).time(0).time(noon).text(long70000);
    writeFile(dataPath + QStringLiteral("/EndText.dat"), w.bytes());

    // One hour east of UTC: times are written in the converting machine's local time.
    const Run run = runConverter(folder.path(), {}, "CET-1");
    QCOMPARE(run.exitCode, 0);
    const QString head = QStringLiteral("INSERT INTO end_text(id, time_create, time_modify, content) VALUES (");
    const QString times = QStringLiteral(",'1970-01-01 01:00:00','2010-01-01 13:03:04','");
    compareLines(statements(run.sql),
                 {head + QLatin1Char('1') + times + QString(255, QLatin1Char('a')) + QStringLiteral("');"),
                  head + QLatin1Char('2') + times + QString::fromLatin1(long70000) + QStringLiteral("');")});
}

void TestMirvole::timesInLocalTimeWithLatinDigits_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("times");

    QTest::newRow("UTC, English") << QByteArray("UTC") << QByteArray("en_US.UTF-8")
                                  << QStringLiteral("'1970-01-01 00:00:00','2010-01-01 12:03:04'");
    QTest::newRow("one hour east, Polish") << QByteArray("CET-1") << QByteArray("pl_PL.UTF-8")
                                           << QStringLiteral("'1970-01-01 01:00:00','2010-01-01 13:03:04'");
    QTest::newRow("five hours west, Arabic digits") << QByteArray("EST5") << QByteArray("ar_EG.UTF-8")
                                                    << QStringLiteral("'1969-12-31 19:00:00','2010-01-01 07:03:04'");
    QTest::newRow("UTC, Persian digits") << QByteArray("UTC") << QByteArray("fa_IR.UTF-8")
                                         << QStringLiteral("'1970-01-01 00:00:00','2010-01-01 12:03:04'");
}

// The database compares and sorts these texts, so they keep one form whatever
// the converting machine's language; only the clock follows its time zone.
void TestMirvole::timesInLocalTimeWithLatinDigits()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, locale);
    QFETCH(QString, times);

    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    CArchiveWriter w;
    w.count(1).text("1");
    newRecordClass(w, "CEndText", 1);
    w.int32(1).time(0).time(noon).text("stopka");
    writeFile(dataPath + QStringLiteral("/EndText.dat"), w.bytes());

    const Run run = runConverter(folder.path(), {}, zone, locale);
    QCOMPARE(run.exitCode, 0);
    compareLines(statements(run.sql),
                 {QStringLiteral("INSERT INTO end_text(id, time_create, time_modify, content) VALUES (1,") + times
                  + QStringLiteral(",'stopka');")});
}

void TestMirvole::failedWriteEndsWithAnError()
{
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath + QStringLiteral("/mirvole.sql")));
    writeFile(dataPath + QStringLiteral("/Country.dat"), mapOf("CCountry", 1, {1, 2}));

    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errors, QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(dataPath)
                             + QStringLiteral("/mirvole.sql: pod tą nazwą istnieje katalog.\n"));
    QCOMPARE(run.log, run.errors);
    // Nothing half written is left behind under another name either.
    QCOMPARE(QDir(dataPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("Country.dat"), QStringLiteral("mirvole.log"), QStringLiteral("mirvole.sql")}));
}

void TestMirvole::outputOnASmallDiskIsWholeOrNone_data()
{
    QTest::addColumn<int>("invoices"); // 0: the two records a file of writeDataFolder()
    QTest::addColumn<int>("freeKilobytes");
    QTest::addColumn<bool>("besideOutput"); // freeKilobytes are added to the output's size
    QTest::addColumn<bool>("fits");

    // Under 16 KB, the whole output waits in the file's buffer for the commit.
    QTest::newRow("small output, full disk") << 0 << 0 << false << false;
    QTest::newRow("small output, 4 KB") << 0 << 4 << false << false;
    QTest::newRow("small output, room for it") << 0 << 16 << true << true;
    QTest::newRow("full disk") << 60 << 0 << false << false;
    QTest::newRow("4 KB") << 60 << 4 << false << false;
    QTest::newRow("12 KB") << 60 << 12 << false << false;
    QTest::newRow("40 KB") << 60 << 40 << false << false;
    QTest::newRow("100 KB") << 60 << 100 << false << false;
    QTest::newRow("8 KB short of the output") << 60 << -8 << true << false;
    QTest::newRow("room for the output") << 60 << 64 << true << true;
}

// A disk with less room than the statements need: the run either writes
// them all, byte for byte those written with room, or ends with code 2, says
// why in Polish and leaves no file that the import could take for the whole.
void TestMirvole::outputOnASmallDiskIsWholeOrNone()
{
    QFETCH(int, invoices);
    QFETCH(int, freeKilobytes);
    QFETCH(bool, besideOutput);
    QFETCH(bool, fits);

    QTemporaryDir roomy;
    const QString roomyData = roomy.filePath(QStringLiteral("data"));
    if (invoices > 0) {
        CLegacyDataGenerator::Figures figures;
        QString error;
        QVERIFY2(CLegacyDataGenerator::write(roomyData, invoices, &figures, &error), qPrintable(error));
    } else {
        writeDataFolder(roomyData, 0, {});
    }
    const Run withRoom = runConverter(roomy.path());
    QCOMPARE(withRoom.exitCode, 0);
    const int outputKilobytes = withRoom.sql.size() / 1024;
    QVERIFY2(invoices > 0 ? outputKilobytes > 150 : outputKilobytes < 16, qPrintable(QString::number(outputKilobytes)));
    if (besideOutput)
        freeKilobytes += outputKilobytes;
    QCOMPARE(freeKilobytes > outputKilobytes, fits);

    const QStringList dataFiles = QDir(roomyData).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    QCOMPARE(dataFiles.size(), 15);
    qint64 inputBytes = 0;
    for (const QString& name : dataFiles)
        inputBytes += QFileInfo(roomyData + QLatin1Char('/') + name).size();
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    MTestFullDisk disk(dataPath, int(inputBytes / 1024) + 2 * outputKilobytes + 256);
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    for (const QString& name : dataFiles)
        QVERIFY(QFile::copy(roomyData + QLatin1Char('/') + name, dataPath + QLatin1Char('/') + name));
    QVERIFY(disk.leave(freeKilobytes));

    const Run run = runConverter(folder.path());
    QStringList expectedLeft = dataFiles + QStringList{QStringLiteral("filler")};
    if (fits) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors, QString());
        QVERIFY(run.sql == withRoom.sql);
        expectedLeft << QStringLiteral("mirvole.sql");
    } else {
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.errors, QStringLiteral("Nie można zapisać pliku ") + QDir::toNativeSeparators(dataPath)
                                 + QStringLiteral("/mirvole.sql: brak miejsca na dysku.\n"));
        QVERIFY(!run.sqlExists);
        // The log is written once the cut output has given its room back; a
        // disk that had none to give keeps the log empty.
        QVERIFY2(run.log == run.errors || run.log.isEmpty(), qPrintable(run.log));
        if (run.logExists)
            expectedLeft << QStringLiteral("mirvole.log");
    }
    expectedLeft.sort();
    // Nothing half written is left behind under another name.
    QCOMPARE(QDir(dataPath).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedLeft);
}

void TestMirvole::missingDataFolderEndsWithAnError()
{
    QTemporaryDir folder;
    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errors, QStringLiteral("Nie znaleziono katalogu z plikami danych: ")
                             + QDir::toNativeSeparators(folder.filePath(QStringLiteral("data"))) + QStringLiteral(".\n"));
    QVERIFY(!run.sqlExists);
}

// The converter's output through the application's own SQL import into a
// database made by the schema script: the file is not UTF-8, so it is read as
// Windows-1250, and the texts must arrive whole, with real line breaks and tabs.
void TestMirvole::importKeepsPolishLettersAndLineBreaks()
{
    QTemporaryDir folder;
    writeDataFolder(folder.filePath(QStringLiteral("data")), 0, {});
    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 0);
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(run.sql.constData(), run.sql.size(), &state);
    QVERIFY(state.invalidChars > 0);

    QVERIFY(MTestDatabase::openNew(folder.filePath(QStringLiteral("Invoice.db3"))));
    // The reference tables come with rows of ids 1 and 2 of their own; the
    // converted rows of those ids are not imported over them.
    const QHash<QString, int> addedRows = {
        {"buyer", 3},
        {"country", 0},
        {"end_text", 2},
        {"invoice", 2},
        {"invoice_buyer", 2},
        {"invoice_correct_misc", 2},
        {"invoice_end_text", 2},
        {"invoice_index_format", 0},
        {"invoice_product", 2},
        {"invoice_product_misc", 2},
        {"invoice_seller", 2},
        {"pay_form", 0},
        {"product", 2},
        {"province", 0},
        {"seller", 2},
    };
    QHash<QString, int> before;
    for (auto it = addedRows.cbegin(); it != addedRows.cend(); ++it)
        before.insert(it.key(), MTestDatabase::count(it.key()));
    const QString referenceRows = QStringLiteral(
        "SELECT (SELECT name FROM country WHERE id = 1) || '|' || (SELECT name FROM province WHERE id = 2) || '|' || "
        "(SELECT basic_form FROM pay_form WHERE id = 2) || '|' || (SELECT period FROM invoice_index_format WHERE id = 1)");
    const QString referenceBefore = MTestDatabase::value(referenceRows).toString();

    const QString sqlPath = folder.filePath(QStringLiteral("data/mirvole.sql"));
    const QString tempPath = folder.path() + QLatin1Char('/');
    const MSqlImport::Report first = MSqlImport::importFile(sqlPath, tempPath);
    QVERIFY2(first.run.ok() && first.run.committed && first.repair.ok(), qPrintable(first.message()));
    // The records' fields all differ, so the lines and correction reasons
    // point at documents and product copies of ids that no file holds: the
    // import says so.
    QCOMPARE(first.orphans, (QStringList{"pozycje bez dokumentu: 2", "pozycje bez swojego produktu: 2",
                                         "przyczyny korekt bez dokumentu: 2"}));
    // 31 lines: two records a file and the awkward buyer; the first buyer's
    // second key adds no line. The eight rows of the reference tables find
    // other values under their ids: the rows there stay, and the lines are
    // told apart from those whose data are already there.
    QCOMPARE(first.run.executed, 23);
    QCOMPARE(first.run.repeatFailures, 0);
    QCOMPARE(first.run.keptStored, 8);
    QCOMPARE(first.run.firstKept, QStringLiteral("wiersz 4, tabela country: inne wartości w kolumnach: name"));

    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT firm || '|' || address || '|' || city || '|' || www || '|' || "
                                                 "additional FROM buyer WHERE id = 3")).toString(),
             QStringLiteral("Zażółć gęślą jaźń|ul. O'Neila 5|Łódź|abc|linia 1\r\nlinia 2\tkoniec"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT content FROM invoice_end_text WHERE id = 2")).toString(),
             QStringLiteral("Dziękujemy\r\nza zakupy 2"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT name FROM product WHERE id = 1")).toString(),
             QStringLiteral("Śruba 1"));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT place_put FROM invoice WHERE id = 2")).toString(),
             QStringLiteral("Kraków 2"));
    QCOMPARE(MTestDatabase::value(referenceRows).toString(), referenceBefore);

    for (auto it = addedRows.cbegin(); it != addedRows.cend(); ++it)
        QVERIFY2(MTestDatabase::count(it.key()) == before.value(it.key()) + it.value(), qPrintable(it.key()));

    // Every converted row carries its own id: a second import adds nothing.
    const MSqlImport::Report second = MSqlImport::importFile(sqlPath, tempPath);
    QVERIFY2(second.ok(), qPrintable(second.message()));
    QCOMPARE(second.run.executed, 0);
    // The reference rows differ as before; the records are found the same under their ids.
    QCOMPARE(second.run.repeatFailures, 0);
    QCOMPARE(second.run.keptStored, 8);
    QCOMPARE(second.run.firstKept, first.run.firstKept);
    QCOMPARE(second.sameRows, 23);
    QCOMPARE(second.movedRows, 0);
    for (auto it = addedRows.cbegin(); it != addedRows.cend(); ++it)
        QVERIFY2(MTestDatabase::count(it.key()) == before.value(it.key()) + it.value(), qPrintable(it.key()));
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT count(*) FROM buyer WHERE firm = 'Zażółć gęślą jaźń'")).toInt(), 1);
    MTestDatabase::close();
}

void TestMirvole::numbersThatAreNoNumbersAreWrittenAsZero_data()
{
    QTest::addColumn<double>("price");

    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("negative NaN") << -std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity();
}

// A price that is no number must not cost the product: the statement stays
// importable, with 0 in its place, and the log names where it was.
void TestMirvole::numbersThatAreNoNumbersAreWrittenAsZero()
{
    QFETCH(double, price);

    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    CArchiveWriter w;
    w.count(1).text("7");
    newRecordClass(w, "CProduct", 5);
    w.int32(7).real(price).int32(23).text("23%").wideTime(newYear).wideTime(noon);
    w.text(pl("Śruba")).text("").text("szt.").text("").text("SYM").int32(1).int32(2).int32(0).real(price);
    writeFile(dataPath + QStringLiteral("/Product.dat"), w.bytes());

    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = statements(run.sql);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QStringLiteral("VALUES (7,0.000000,23,'23%',")), qPrintable(lines.first()));
    QVERIFY2(lines.first().endsWith(QStringLiteral(",0.000000);")), qPrintable(lines.first()));
    QVERIFY2(!lines.first().contains(QStringLiteral("nan")) && !lines.first().contains(QStringLiteral("inf")),
             qPrintable(lines.first()));
    const QStringList logLines = run.log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(logLines.size(), 2);
    for (const QString& line : logLines) {
        QVERIFY2(line.startsWith(QStringLiteral("Plik Product.dat, rekord 7: pole ")), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral(" nie zawiera liczby; zapisano 0.")), qPrintable(line));
    }
    QVERIFY(logLines.at(0) != logLines.at(1));

    QVERIFY(MTestDatabase::openNew(folder.filePath(QStringLiteral("Invoice.db3"))));
    const MSqlImport::Report report = MSqlImport::importFile(dataPath + QStringLiteral("/mirvole.sql"), folder.path() + QLatin1Char('/'));
    QVERIFY2(report.ok(), qPrintable(report.message()));
    QCOMPARE(report.run.executed, 1);
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT name FROM product WHERE id = 7")).toString(), QStringLiteral("Śruba"));
    MTestDatabase::close();
}

// Each key that refers back to a record read before leads to the same record:
// the output grows with the records, not with the keys.
void TestMirvole::recordReferredToManyTimesIsWrittenOnce()
{
    constexpr quint32 references = 1000;
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    CArchiveWriter w;
    w.count(references + 2);
    w.text("1");
    const quint32 first = newRecordClass(w, "CCountry", 1);
    writeTestFields(w, "CCountry", 1, 1);
    w.text("2");
    w.knownClass(first - 1);
    writeTestFields(w, "CCountry", 1, 2);
    for (quint32 i = 0; i < references; ++i) {
        w.text("ref " + QByteArray::number(i));
        w.objectRef(first);
    }
    writeFile(dataPath + QStringLiteral("/Country.dat"), w.bytes());

    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(statements(run.sql), QStringList({QStringLiteral("INSERT INTO country(id, name) VALUES (1,'Państwo 1');"),
                                               QStringLiteral("INSERT INTO country(id, name) VALUES (2,'Państwo 2');")}));
    QVERIFY(!run.logExists);
}

enum class DataEntry { Pipe, Folder, DanglingLink };
Q_DECLARE_METATYPE(DataEntry)

void TestMirvole::entriesThatAreNoReadableFilesAreLogged_data()
{
    QTest::addColumn<DataEntry>("entry");
    QTest::addColumn<QString>("reason");

    QTest::newRow("pipe") << DataEntry::Pipe << QStringLiteral(": to nie jest zwykły plik danych.");
    QTest::newRow("folder") << DataEntry::Folder << QStringLiteral(": to nie jest zwykły plik danych.");
    QTest::newRow("link to nothing") << DataEntry::DanglingLink << QStringLiteral(": nie można otworzyć pliku.\n");
}

// The run passes over what it cannot read, says so in the log and converts
// the rest; a pipe with no writer must not hold it up.
void TestMirvole::entriesThatAreNoReadableFilesAreLogged()
{
    QFETCH(DataEntry, entry);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(dataPath));
    const QString buyers = dataPath + QStringLiteral("/Buyer.dat");
    switch (entry) {
    case DataEntry::Pipe:
        QCOMPARE(mkfifo(QFile::encodeName(buyers).constData(), 0600), 0);
        break;
    case DataEntry::Folder:
        QVERIFY(QDir().mkpath(buyers));
        break;
    case DataEntry::DanglingLink:
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("missing.dat")), buyers));
        break;
    }
    writeFile(dataPath + QStringLiteral("/Country.dat"), mapOf("CCountry", 1, {1}));

    const Run run = runConverter(folder.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(statements(run.sql), QStringList({QStringLiteral("INSERT INTO country(id, name) VALUES (1,'Państwo 1');")}));
    const QString expectedStart = QStringLiteral("Pominięto ") + QDir::toNativeSeparators(buyers) + reason;
    QVERIFY2(run.log.startsWith(expectedStart), qPrintable(run.log));
    QCOMPARE(run.log.count(QStringLiteral("Pominięto")), 1);
    QCOMPARE(run.errors, run.log);
}

// The output of an earlier run is gone as soon as a new run starts, so that a
// run that ends before writing (here stopped by a file size limit at its first
// write) leaves nothing to be imported in its name.
void TestMirvole::staleOutputGoesBeforeTheConversion()
{
    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    writeDataFolder(dataPath, 0, {});
    const QString sqlPath = dataPath + QStringLiteral("/mirvole.sql");
    writeFile(sqlPath, "INSERT INTO country(id, name) VALUES (9,'z poprzedniej konwersji');\r\n");

    const QString program = folder.filePath(QStringLiteral("mirvole"));
    QVERIFY(QFile::copy(QStringLiteral(MIRVOLE_PATH), program));
    QVERIFY(QFile::setPermissions(program, QFile::permissions(QStringLiteral(MIRVOLE_PATH))));
    QProcess process;
    process.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=512"), QStringLiteral("--"), program});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0,
             "the run was meant to be stopped by the file size limit");
    QVERIFY(!QFile::exists(sqlPath));
}

enum class PutBack { LinkToUsersFile, DanglingLink, Fifo };
Q_DECLARE_METATYPE(PutBack)

void TestMirvole::namesAnotherAccountPutsBackAreReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PutBack>("what");

    QTest::newRow("output: a link to a private file of the user's") << "mirvole.sql" << PutBack::LinkToUsersFile;
    QTest::newRow("output: a link to a file the user has not got") << "mirvole.sql" << PutBack::DanglingLink;
    QTest::newRow("log: a link to a private file of the user's") << "mirvole.log" << PutBack::LinkToUsersFile;
    QTest::newRow("log: a link to a file the user has not got") << "mirvole.log" << PutBack::DanglingLink;
    QTest::newRow("log: a FIFO") << "mirvole.log" << PutBack::Fifo;
}

// A data folder that another account handed over, which it may still change:
// under the name of the output or of the log it leaves a link or a FIFO, and
// puts one back as soon as the run removes it. The run neither writes through
// the link nor opens the FIFO: each file is written under a name of the run's
// own and renamed over what stands there.
void TestMirvole::namesAnotherAccountPutsBackAreReplaced()
{
    QFETCH(QString, name);
    QFETCH(PutBack, what);

    QTemporaryDir folder;
    const QString dataPath = folder.filePath(QStringLiteral("data"));
    const QString path = dataPath + QLatin1Char('/') + name;
    MTestGroupAccount colleague;
    std::unique_ptr<MTestLinkTrap> trap;
    if (what == PutBack::Fifo) {
        MTEST_SHARE_FOLDER_OR_SKIP(colleague, dataPath, "");
        QString output;
        QVERIFY2(colleague.run(QStringLiteral("mkfifo \"$1\""), {path}, &output), qPrintable(output));
    } else {
        trap = std::make_unique<MTestLinkTrap>(dataPath, name,
                                               what == PutBack::LinkToUsersFile ? MTestLinkTrap::Target::UsersFile
                                                                                : MTestLinkTrap::Target::Missing,
                                               true);
        if (!trap->whyNotTried().isEmpty())
            QSKIP(qPrintable(trap->whyNotTried()));
        QVERIFY2(trap->failure().isEmpty(), qPrintable(trap->failure()));
    }
    // Data enough that the run reads for a while after it removed the names,
    // and a broken file, so that it has something to log.
    CLegacyDataGenerator::Figures figures;
    QString error;
    QVERIFY2(CLegacyDataGenerator::write(dataPath, 2000, &figures, &error), qPrintable(error));
    writeFile(dataPath + QStringLiteral("/Province.dat"), "zepsuty");

    std::vector<int> fifoReaders;
    std::atomic<int> putBack{0};
    {
        const MTestInotify watch(dataPath, IN_DELETE | IN_MOVED_FROM, [&](const QString& removed, std::uint32_t) {
            if (removed != name)
                return;
            const QByteArray encoded = QFile::encodeName(path);
            if (what == PutBack::Fifo) {
                if (::mkfifo(encoded.constData(), 0666) == 0) {
                    // Its reading end held open, a writer never waits on it, and what it writes is kept.
                    fifoReaders.push_back(::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                    ++putBack;
                }
            } else if (QFile::link(trap->victim(), path)) {
                ++putBack;
            }
        });
        QVERIFY(watch.isValid());
        const Run run = runConverter(folder.path());
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.errors.startsWith(QStringLiteral("Wyjątek CArchiveException.")));
        QCOMPARE(run.log, run.errors);
        QVERIFY(run.sql.startsWith("INSERT INTO buyer("));
    }
    QByteArray written;
    for (const int reader : fifoReaders) {
        char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(reader, buffer, sizeof buffer)) > 0)
            written.append(buffer, int(length));
        ::close(reader);
    }
    QCOMPARE(QString::fromUtf8(written), QString());
    if (trap)
        QCOMPARE(trap->victimChange(), QString());
    QVERIFY2(putBack > 0, "the run did not remove the name, so nothing was put back");
    struct stat status;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode) && status.st_uid == ::geteuid());
}

// The data folder beside the program is a link that another account put in
// the folder it shares with the user, to a private folder of the user's: the
// run reads nothing there, writes nothing there, and says why.
void TestMirvole::dataFolderThroughAColleaguesLinkIsRefused()
{
    QTemporaryDir home(QDir(QString::fromLocal8Bit(qgetenv("HOME"))).filePath(QStringLiteral("prywatneXXXXXX")));
    QVERIFY(home.isValid());
    const QString usersData = home.filePath(QStringLiteral("dane"));
    writeDataFolder(usersData, 0, {});
    QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QStringList before = QDir(usersData).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("biuro"));
    MTestGroupAccount colleague;
    MTEST_SHARE_FOLDER_OR_SKIP(colleague, folder, "");
    const QString dataPath = folder + QStringLiteral("/data");
    QString output;
    QVERIFY2(colleague.run(QStringLiteral("ln -s \"$1\" \"$2\""), {usersData, dataPath}, &output), qPrintable(output));

    const Run run = runConverter(folder);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errors, QStringLiteral("Nie użyto katalogu z plikami danych %1: prowadzi do niego dowiązanie %1 w "
                                        "katalogu, który mogą zmieniać inne konta.\n")
                             .arg(QDir::toNativeSeparators(dataPath)));
    QCOMPARE(QDir(usersData).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

INVOICE_TEST_MAIN(TestMirvole)
#include "tst_mirvole.moc"
