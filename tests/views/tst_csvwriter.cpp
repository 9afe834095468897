/*
 * Tests MFileCsvWriter, which gathers fields and lines and writes them as UTF-8 CSV behind a
 * byte-order mark, either in one go through save or streamed through open and commit. Each test
 * adds fields with addField or addTextField, closes lines with endLine and compares the exact
 * bytes read back from a file in the shared folder m_dir. The streamed tests check that the chosen
 * name changes only on commit and that a full disk is reported with no file left. They also check
 * that a link or file another account puts under the chosen or the temporary name is neither
 * written through nor kept. Tests that need a small mounted file system or a folder shared with
 * another account skip on machines that do not allow it.
 */
#include "MTestCsvReader.h"
#include "MTestEnvironment.h"
#include "MTestFullDisk.h"
#include "MTestGroupAccount.h"
#include "MTestLinkTrap.h"
#include "views/MFileCsvWriter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using Lines = QList<QStringList>;
// Lets a list of lines travel through QTest data columns and QFETCH; without it addColumn<Lines>
// does not compile.
Q_DECLARE_METATYPE(Lines)

namespace {

// Every file starts with the byte-order mark of UTF-8, so that spreadsheets read its letters right.
const QByteArray kByteOrderMark("\xEF\xBB\xBF");

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name. All slots share m_dir,
// so each picks its own file name or a numbered subfolder.
class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesExactBytes_data();
    void writesExactBytes();
    void formulaTextIsShownAsText_data();
    void formulaTextIsShownAsText();
    void pythonCsvReadsBackEveryField();
    void saveReplacesTheFile();
    void unwritableFileIsReported();
    void fullDiskIsReported_data();
    void fullDiskIsReported();
    void streamedFileIsWhatSaveWrites_data();
    void streamedFileIsWhatSaveWrites();
    void streamReplacesTheFileOnlyWhenCommitted();
    void linkUnderTheChosenNameIsReplaced_data();
    void linkUnderTheChosenNameIsReplaced();
    void temporaryFileTakenAwayFromAnAbandonedExport_data();
    void temporaryFileTakenAwayFromAnAbandonedExport();

private:
    // Saves to the same out.csv each time, relying on save to replace the file. A failed save
    // returns a marker text, so the comparison prints the failure instead of matching nothing.
    QByteArray written(const MFileCsvWriter& writer);
    QTemporaryDir m_dir;
};

QByteArray TestCsvWriter::written(const MFileCsvWriter& writer)
{
    const QString fileName = m_dir.filePath(QStringLiteral("out.csv"));
    if (!writer.save(fileName))
        return QByteArray("<not saved>");
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void TestCsvWriter::writesExactBytes_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QByteArray>("expected");
    // The rows show the quoting rule: a field is quoted only when it holds a comma, quote, blank,
    // tab, CR or LF, and every line ends with one LF. For example abc, empty and "x y" become
    // abc,,"x y" and LF.
    QTest::newRow("empty field and blank") << Lines{ { "abc", "", "x y" } } << QByteArray("abc,,\"x y\"\n");
    QTest::newRow("empty first field keeps its separator") << Lines{ { "", "abc" } } << QByteArray(",abc\n");
    // One quote is doubled and then wrapped, giving four quote characters.
    QTest::newRow("lone quote doubled") << Lines{ { "\"" } } << QByteArray("\"\"\"\"\n");
    QTest::newRow("decimal comma quoted") << Lines{ { "12,50" } } << QByteArray("\"12,50\"\n");
    // An endLine with no fields still writes its LF.
    QTest::newRow("line without fields") << Lines{ {} } << QByteArray("\n");
    QTest::newRow("tab, CR and LF quoted") << Lines{ { "a\tb", "c\rd", "e\nf" } }
                                           << QByteArray("\"a\tb\",\"c\rd\",\"e\nf\"\n");
    QTest::newRow("quote inside text") << Lines{ { "Firma \"Ala\"" } } << QByteArray("\"Firma \"\"Ala\"\"\"\n");
    // Semicolons and apostrophes are not separators or quotes here, so they need no quoting.
    QTest::newRow("semicolon and apostrophe left alone") << Lines{ { "a;b", "O'Hara" } }
                                                         << QByteArray("a;b,O'Hara\n");
    QTest::newRow("Polish letters as UTF-8") << Lines{ { "Łódź", "żółć" } }
                                             << QByteArray("\xc5\x81\xc3\xb3" "d" "\xc5\xba,\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87\n");
    QTest::newRow("two lines") << Lines{ { "Id", "Firma" }, { "1", "A" } } << QByteArray("Id,Firma\n1,A\n");
    // No lines at all leaves the file holding only the byte-order mark.
    QTest::newRow("nothing at all") << Lines{} << QByteArray();
}

void TestCsvWriter::writesExactBytes()
{
    QFETCH(Lines, lines);
    QFETCH(QByteArray, expected);
    MFileCsvWriter writer;
    for (const QStringList& line : lines) {
        for (const QString& field : line)
            writer.addField(field);
        writer.endLine();
    }
    // The byte-order mark is expected exactly once, before the first line, even when the rows are
    // empty.
    QCOMPARE(written(writer), kByteOrderMark + expected);
}

void TestCsvWriter::formulaTextIsShownAsText_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QByteArray>("expected");

    // addTextField puts an apostrophe before text starting with =, +, -, @, tab or CR. The quoting
    // rule then applies to the result, so the apostrophe lands inside the quotes and the inner
    // quotes are doubled.
    QTest::newRow("hyperlink formula") << "=HYPERLINK(\"http://x\")" << true << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"\n");
    QTest::newRow("plus command") << "+cmd|' /C calc'!A0" << true << QByteArray("\"'+cmd|' /C calc'!A0\"\n");
    QTest::newRow("minus text") << "-2+3" << true << QByteArray("'-2+3\n");
    QTest::newRow("amount with its currency") << "-162.6 PLN" << true << QByteArray("\"'-162.6 PLN\"\n");
    // Text that reads as a signed number, with a comma or a point, gets no apostrophe. "-2+3",
    // "-162.6 PLN" and a lone "-" are not such numbers and do get one.
    QTest::newRow("negative number as text") << "-12,50" << true << QByteArray("\"-12,50\"\n");
    QTest::newRow("signed number as text") << "+3.5" << true << QByteArray("+3.5\n");
    QTest::newRow("minus sign alone") << "-" << true << QByteArray("'-\n");
    QTest::newRow("at sign") << "@SUM(A1)" << true << QByteArray("'@SUM(A1)\n");
    QTest::newRow("leading tab") << "\t=1" << true << QByteArray("\"'\t=1\"\n");
    QTest::newRow("leading CR") << "\r=1" << true << QByteArray("\"'\r=1\"\n");
    // Only the first character decides: an = further on changes nothing, and empty text stays
    // empty.
    QTest::newRow("formula sign inside") << "a=b" << true << QByteArray("a=b\n");
    QTest::newRow("ordinary text") << "Firma" << true << QByteArray("Firma\n");
    QTest::newRow("empty text") << "" << true << QByteArray("\n");
    // addField never adds the apostrophe; these rows set it against addTextField for the same
    // cells.
    QTest::newRow("negative amount") << "-12,50" << false << QByteArray("\"-12,50\"\n");
    QTest::newRow("negative integer") << "-7" << false << QByteArray("-7\n");
    QTest::newRow("positive amount") << "12,50" << false << QByteArray("\"12,50\"\n");
}

void TestCsvWriter::formulaTextIsShownAsText()
{
    QFETCH(QString, cell);
    QFETCH(bool, isText);
    QFETCH(QByteArray, expected);

    const QString file = m_dir.filePath(QStringLiteral("formula.csv"));
    MFileCsvWriter writer;
    if (isText)
        writer.addTextField(cell);
    else
        writer.addField(cell);
    writer.endLine();
    QVERIFY(writer.save(file));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), kByteOrderMark + expected);
}

void TestCsvWriter::pythonCsvReadsBackEveryField()
{
    // The fields mix quotes, commas, semicolons, LF and CR LF inside a field, a lone tab, a line
    // of three empty fields and a lone apostrophe. readCsvWithPython must return exactly these
    // lines, byte-order mark skipped, empty fields kept and no apostrophe added.
    const Lines lines = {
        { "Id", "Firma / Osoba", "Kwota" },
        { "1", "Zakład \"Żuraw\", s.c.", "1234,50" },
        { "", "", "" },
        { "3", "wiele\nlinii\r\nw polu", "\t" },
        { "4", "Łódź; ul. Świętej Anny 5/7", "-0,01" },
        { "", "pusty pierwszy", "'" },
    };
    MFileCsvWriter writer;
    for (const QStringList& line : lines) {
        for (const QString& field : line)
            writer.addField(field);
        writer.endLine();
    }
    const QString fileName = m_dir.filePath(QStringLiteral("python.csv"));
    QVERIFY(writer.save(fileName));

    QCOMPARE(readCsvWithPython(fileName), lines);
}

void TestCsvWriter::saveReplacesTheFile()
{
    const QString fileName = m_dir.filePath(QStringLiteral("replace.csv"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The earlier content is longer than what is saved, so bytes left over past the new end
        // would show in the comparison.
        file.write("a much longer earlier content\nthat must disappear\n");
    }
    MFileCsvWriter writer;
    writer.addField(QStringLiteral("x"));
    writer.endLine();
    QVERIFY(writer.save(fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kByteOrderMark + "x\n");
}

void TestCsvWriter::unwritableFileIsReported()
{
    MFileCsvWriter writer;
    writer.addField(QStringLiteral("x"));
    writer.endLine();
    // Save reports failure for a folder that does not exist instead of creating it.
    QVERIFY(!writer.save(m_dir.filePath(QStringLiteral("no/such/folder/out.csv"))));
}

void TestCsvWriter::fullDiskIsReported_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("saved in one go") << false;
    QTest::newRow("streamed") << true;
}

void TestCsvWriter::fullDiskIsReported()
{
    QFETCH(bool, streamed);
    const QString folder = m_dir.filePath(QStringLiteral("full"));
    // A folder that cannot be mounted skips only this test; the other tests do not need it.
    MTestFullDisk disk(folder, 8);
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    // The file system is full before the writer starts, so writing its own bytes must fail.
    disk.fill();

    // A short text stays in the file's buffer until the end: its failure shows only there.
    const QString file = folder + QStringLiteral("/lista.csv");
    MFileCsvWriter writer;
    if (streamed)
        QVERIFY(writer.open(file));
    writer.addTextField(QStringLiteral("Firma"));
    writer.endLine();
    QVERIFY(!(streamed ? writer.commit() : writer.save(file)));
    QVERIFY(!QFile::exists(file));
}

void TestCsvWriter::streamedFileIsWhatSaveWrites_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("fieldsBeforeOpen");
    QTest::newRow("one short line") << 1 << 0;
    QTest::newRow("many chunks") << 6000 << 0;
    QTest::newRow("title line held before opening") << 6000 << 3;
}

void TestCsvWriter::streamedFileIsWhatSaveWrites()
{
    QFETCH(int, lineCount);
    QFETCH(int, fieldsBeforeOpen);

    // Lines long enough to cross several chunks, with letters of two and
    // three bytes in UTF-8 and fields that need quotes.
    const auto fields = [](int line) {
        return QStringList{ QString::number(line), QStringLiteral("Zakład \"Żuraw\" nr %1").arg(line),
                            QStringLiteral("Łódź€"), QString(), QStringLiteral("%1,50").arg(line % 97) };
    };
    // Both writers get the same calls. held is saved in one go through written, streamed writes as
    // it goes, and the two files must match byte for byte.
    MFileCsvWriter held;
    MFileCsvWriter streamed;
    const QString streamedName = m_dir.filePath(QStringLiteral("streamed.csv"));
    // The third row adds fields before open and no endLine after them. The streamed writer must
    // keep them and write them at the start of the first streamed line, as save does.
    for (int field = 0; field < fieldsBeforeOpen; ++field) {
        held.addField(QStringLiteral("Tytuł %1").arg(field));
        streamed.addField(QStringLiteral("Tytuł %1").arg(field));
    }
    QVERIFY(streamed.open(streamedName));
    // 6000 lines of multi-byte letters and quoted fields run over several chunks, so a letter or a
    // quoted field split across a chunk boundary would show.
    for (int line = 0; line < lineCount; ++line) {
        for (const QString& field : fields(line)) {
            held.addField(field);
            streamed.addField(field);
        }
        held.endLine();
        streamed.endLine();
    }
    QVERIFY(streamed.commit());

    QFile file(streamedName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes, written(held));
    QVERIFY(bytes.startsWith(kByteOrderMark));
    // One mark only: a mark written again per chunk or per open would raise this count.
    QCOMPARE(bytes.count(kByteOrderMark), 1);
    // No field holds an LF and the title fields add no line of their own, so the LF count equals
    // the line count.
    QVERIFY(bytes.count('\n') == lineCount);
}

void TestCsvWriter::streamReplacesTheFileOnlyWhenCommitted()
{
    const QString fileName = m_dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier\n");
    }
    const auto content = [&fileName] {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    {
        MFileCsvWriter writer;
        QVERIFY(writer.open(fileName));
        // 20000 lines make the writer pass data to disk before commit, yet the chosen name must
        // still hold its earlier bytes.
        for (int line = 0; line < 20000; ++line) {
            writer.addField(QStringLiteral("wiersz %1").arg(line));
            writer.endLine();
        }
        // Abandoned without commit, as when reading the rows fails.
        QCOMPARE(content(), QByteArray("earlier\n"));
    }
    QCOMPARE(content(), QByteArray("earlier\n"));
    QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("kept*") }, QDir::Files), QStringList{ "kept.csv" });

    MFileCsvWriter writer;
    // commit without an open fails, a failed open leaves the writer unopened so commit fails
    // again, and a later open on the same writer still works.
    QVERIFY(!writer.commit());
    QVERIFY(!writer.open(m_dir.filePath(QStringLiteral("no/such/folder/out.csv"))));
    QVERIFY(!writer.commit());
    QVERIFY(writer.open(fileName));
    writer.addField(QStringLiteral("nowy"));
    writer.endLine();
    QVERIFY(writer.commit());
    QCOMPARE(content(), kByteOrderMark + "nowy\n");
}

void TestCsvWriter::linkUnderTheChosenNameIsReplaced_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<MTestLinkTrap::Target>("target");
    QTest::addColumn<bool>("byColleague");

    using Target = MTestLinkTrap::Target;
    // The rows cover both write paths, a link to an existing file or to a missing one, and a link
    // owned by another account or by the user.
    QTest::newRow("saved in one go over a colleague's link to the database") << false << Target::UsersFile << true;
    QTest::newRow("streamed over a colleague's link to the database") << true << Target::UsersFile << true;
    QTest::newRow("saved in one go over a colleague's link to a missing start-up file")
        << false << Target::Missing << true;
    QTest::newRow("streamed over a colleague's link to a missing start-up file") << true << Target::Missing << true;
    QTest::newRow("streamed over a link of the user's to the database") << true << Target::UsersFile << false;
    QTest::newRow("saved in one go over a link of the user's to a missing file") << false << Target::Missing << false;
}

// Another account leaves a link under the name the user saves a list to, in
// a folder they share: the list replaces the link, and what it points at is
// neither changed nor made, whatever the cells hold.
void TestCsvWriter::linkUnderTheChosenNameIsReplaced()
{
    QFETCH(bool, streamed);
    QFETCH(MTestLinkTrap::Target, target);
    QFETCH(bool, byColleague);

    // The counter gives every data row its own folder, since the link and its target from one row
    // would disturb the next.
    static int row = 0;
    const QString folder = m_dir.filePath(QStringLiteral("biuro%1").arg(++row));
    const MTestLinkTrap trap(folder, QStringLiteral("lista.csv"), target, byColleague);
    // A non-empty whyNotTried means the trap could not be set up on this machine, so the row is
    // skipped. A non-empty failure means setup was tried and went wrong, which fails the row.
    if (!trap.whyNotTried().isEmpty())
        QSKIP(qPrintable(trap.whyNotTried() + QStringLiteral("; a link of the user's own is tested in the other rows")));
    QVERIFY2(trap.failure().isEmpty(), qPrintable(trap.failure()));

    MFileCsvWriter writer;
    if (streamed)
        QVERIFY(writer.open(trap.link()));
    // The cell holds $( ), > and a Polish letter. It starts with no formula sign, so it is only
    // quoted for its blanks and must reach the file as plain bytes.
    writer.addTextField(QStringLiteral("Firma $(id>ślad)"));
    writer.addField(QStringLiteral("5260001246"));
    writer.endLine();
    QVERIFY2(streamed ? writer.commit() : writer.save(trap.link()), qPrintable(writer.errorText()));

    // An empty victimChange means the link's target is neither altered nor, when missing, created.
    QCOMPARE(trap.victimChange(), QString());
    QVERIFY(trap.isReplaced());
    QFile file(trap.link());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kByteOrderMark + "\"Firma $(id>\xC5\x9B" "lad)\",5260001246\n");
    // Hidden and system entries count too: only the list may remain, with no temporary file beside
    // it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("lista.csv")});
}

void TestCsvWriter::temporaryFileTakenAwayFromAnAbandonedExport_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a colleague's file put under its name") << false;
    QTest::newRow("a colleague's link to the user's file put under its name") << true;
}

// The rows of a list stream into a temporary file beside the chosen name; a
// colleague in a shared folder moves it away and puts a file or a link of its
// own under its name, and the export is then abandoned (the rows could not be
// read): what the colleague put there stays as it was put, the file pointed
// at too, and the rows written are not left to whoever moved the file.
void TestCsvWriter::temporaryFileTakenAwayFromAnAbandonedExport()
{
    QFETCH(bool, link);

    // The colleague is a second account sharing the folder; the macro skips the test when such
    // sharing cannot be set up.
    MTestGroupAccount colleague;
    static int row = 0;
    const QString folder = m_dir.filePath(QStringLiteral("porzucony%1").arg(++row));
    MTEST_SHARE_FOLDER_OR_SKIP(colleague, folder, "");
    // The user's private file sits outside the shared folder, so it can be reached from there only
    // through a link.
    const QString victim = m_dir.filePath(QStringLiteral("prywatny%1.txt").arg(row));
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("tylko moje dane\n");
    }
    const QString moved = folder + QStringLiteral("/odsunięty");

    QString temporary;
    {
        MFileCsvWriter writer;
        QVERIFY(writer.open(folder + QStringLiteral("/lista.csv")));
        // 20000 lines make sure the temporary file exists and already holds rows when it is moved.
        for (int line = 0; line < 20000; ++line) {
            writer.addTextField(QStringLiteral("Firma %1").arg(line));
            writer.endLine();
        }
        // Exactly one file named lista.csv.* is expected, hidden or not; it is the temporary file
        // that the writer streams into.
        const QStringList made = QDir(folder).entryList({QStringLiteral("lista.csv.*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(made.size(), 1);
        temporary = folder + QLatin1Char('/') + made.first();
        // The script's arguments are the temporary name, the name it is moved to and the private
        // file. The plain version moves the file away and writes its own one-line file under the
        // temporary name.
        const QString script = link ? MTestGroupAccount::moveAwayAndLink()
                                    : QStringLiteral("mv \"$1\" \"$2\" && echo cudzy > \"$1\"");
        QString output;
        QVERIFY2(colleague.run(script, {temporary, moved, victim}, &output), qPrintable(output));
    }

    // What the colleague put under the temporary name stays as it was: the link still points at
    // the private file, or the file still holds its own line.
    if (link) {
        QCOMPARE(QFileInfo(temporary).symLinkTarget(), victim);
    } else {
        QFile other(temporary);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("cudzy\n"));
    }
    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("tylko moje dane\n"));
    // The moved file must be empty: the abandoned writer leaves none of its rows in it, though it
    // now sits under another name.
    QCOMPARE(QFileInfo(moved).size(), qint64(0));
    // An abandoned export never creates the chosen name.
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/lista.csv")));
}

INVOICE_TEST_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
