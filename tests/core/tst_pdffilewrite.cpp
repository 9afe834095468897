#include "MTestDataEnvironment.h"
#include "MTestGroupAccount.h"
#include "MTestUmaskProcess.h"
#include "data/paper/MPdfFileWrite.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

// A PDF file written whole or not at all: the check of a complete file, the
// temporary file beside the target, and what a failure leaves behind.
class TestPdfFileWrite : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void completeFile_data();
    void completeFile();
    void commitPutsTheFileInPlace_data();
    void commitPutsTheFileInPlace();
    void incompleteFileKeepsTheOlderOne();
    void targetThatCannotBeWritten_data();
    void targetThatCannotBeWritten();
    void staleTemporaryFiles_data();
    void staleTemporaryFiles();
    void staleNameOfWhatIsNoFileOfTheUsers_data();
    void staleNameOfWhatIsNoFileOfTheUsers();
    void modeOfTheSavedFile_data();
    void modeOfTheSavedFile();
    void temporaryFileTakenAway_data();
    void temporaryFileTakenAway();

private:
    QString write(const QString& name, const QByteArray& bytes) const;
    // The names in the folder, hidden ones too.
    QStringList folderFiles() const;
    // The mode's permission bits of `path`, not following a link; -1 when it is missing.
    static int mode(const QString& path);

    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {

// A one-page PDF with a cross-reference table, as Qt's writer ends its files.
QByteArray wholePdf()
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    const QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

void TestPdfFileWrite::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString TestPdfFileWrite::write(const QString& name, const QByteArray& bytes) const
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

QStringList TestPdfFileWrite::folderFiles() const
{
    return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void TestPdfFileWrite::completeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");

    const QByteArray pdf = wholePdf();
    QTest::newRow("whole") << pdf << true;
    QTest::newRow("without the last line end") << pdf.left(pdf.size() - 1) << true;
    QTest::newRow("cut in the middle") << pdf.left(pdf.size() / 2) << false;
    QTest::newRow("cut inside %%EOF") << pdf.left(pdf.size() - 3) << false;
    QTest::newRow("cut before startxref") << pdf.left(pdf.indexOf("startxref")) + "%%EOF\n" << false;
    QTest::newRow("a byte lost before the table") << QByteArray(pdf).remove(20, 1) << false;
    QTest::newRow("not a PDF") << QByteArray(pdf).replace("%PDF", "%PDX") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestPdfFileWrite::completeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QCOMPARE(MPdfFileWrite::isComplete(write(QStringLiteral("plik.pdf"), bytes)), complete);
}

void TestPdfFileWrite::commitPutsTheFileInPlace_data()
{
    QTest::addColumn<bool>("older");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing an older file") << true;
}

void TestPdfFileWrite::commitPutsTheFileInPlace()
{
    QFETCH(bool, older);

    const QString target = m_dir->filePath(QStringLiteral("faktura.pdf"));
    if (older)
        QVERIFY(!write(QStringLiteral("faktura.pdf"), "%PDF-1.4 starsza").isEmpty());
    MPdfFileWrite file(target);
    QVERIFY(file.open());
    QCOMPARE(QFileInfo(file.temporaryName()).absolutePath(), m_dir->path());
    QVERIFY(file.temporaryName() != target);
    QFile temporary(file.temporaryName());
    QVERIFY(temporary.open(QIODevice::WriteOnly));
    temporary.write(wholePdf());
    temporary.close();

    QVERIFY(file.commit());
    QCOMPARE(folderFiles(), QStringList{QStringLiteral("faktura.pdf")});
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), wholePdf());
    // An ordinary file that others may read, not a private temporary one.
    QVERIFY(written.permissions().testFlag(QFile::ReadOther));
}

void TestPdfFileWrite::incompleteFileKeepsTheOlderOne()
{
    const QString target = m_dir->filePath(QStringLiteral("faktura.pdf"));
    QVERIFY(!write(QStringLiteral("faktura.pdf"), "%PDF-1.4 starsza").isEmpty());
    MPdfFileWrite file(target);
    QVERIFY(file.open());
    QFile temporary(file.temporaryName());
    QVERIFY(temporary.open(QIODevice::WriteOnly));
    temporary.write(wholePdf().left(100));
    temporary.close();

    QVERIFY(!file.commit());
    QVERIFY2(file.errorText().startsWith(QStringLiteral("Nie można zapisać pliku %1: ").arg(target)),
             qPrintable(file.errorText()));
    QCOMPARE(folderFiles(), QStringList{QStringLiteral("faktura.pdf")});
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4 starsza"));
}

void TestPdfFileWrite::targetThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder of that name") << "katalog.pdf" << "pod tą nazwą istnieje katalog";
    QTest::newRow("no such folder") << "brak/plik.pdf" << "nie ma katalogu %1/brak";
    QTest::newRow("read-only file") << "tylko.pdf" << "plik jest tylko do odczytu";
}

void TestPdfFileWrite::targetThatCannotBeWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("katalog.pdf")));
    if (name == QLatin1String("tylko.pdf")) {
        const QString readOnly = write(name, "%PDF-1.4 stara");
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser));
        if (QFile::permissions(readOnly) & QFile::WriteOwner)
            QSKIP("The file system keeps no permissions.");
    }
    const QStringList before = folderFiles();

    const QString target = m_dir->filePath(name);
    MPdfFileWrite file(target);
    QVERIFY(!file.open());
    const QString expectedReason = reason.contains(QLatin1String("%1")) ? reason.arg(m_dir->path()) : reason;
    QCOMPARE(file.errorText(), QStringLiteral("Nie można zapisać pliku %1: %2.").arg(target, expectedReason));
    QCOMPARE(folderFiles(), before);
}

void TestPdfFileWrite::staleTemporaryFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ofEarlierRun");
    QTest::addColumn<bool>("removed");

    const QByteArray cut = wholePdf().left(100);
    QTest::newRow("PDF cut short by a killed run") << "Faktura 1_2024.pdf.a1B2c3.tmp" << cut << true << true;
    QTest::newRow("empty file of a killed run") << "zestawienie.pdf.Zz09yY.tmp" << QByteArray() << true << true;
    QTest::newRow("upper-case suffix") << "FAKTURA.PDF.a1B2c3.tmp" << cut << true << true;
    QTest::newRow("being written by this run") << "inna.pdf.a1B2c3.tmp" << cut << false << false;
    QTest::newRow("user's file of that name, not a PDF") << "notatki.pdf.a1B2c3.tmp" << QByteArray("moje notatki")
                                                         << true << false;
    QTest::newRow("not the name of a PDF") << "dane.db3.a1B2c3.tmp" << QByteArray() << true << false;
    QTest::newRow("no six letters") << "faktura.pdf.tmp" << cut << true << false;
}

void TestPdfFileWrite::staleTemporaryFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ofEarlierRun);
    QFETCH(bool, removed);

    // This run has written before: what it makes from now on is its own.
    MPdfFileWrite earlier(m_dir->filePath(QStringLiteral("wcześniejszy.pdf")));
    QVERIFY(earlier.open());
    earlier.abandon(QStringLiteral("test"));

    const QString left = write(name, bytes);
    QVERIFY(!left.isEmpty());
    if (ofEarlierRun) {
        QFile file(left);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    MPdfFileWrite file(m_dir->filePath(QStringLiteral("nowa.pdf")));
    QVERIFY(file.open());
    QCOMPARE(QFile::exists(left), !removed);
    QVERIFY(QFile::exists(file.temporaryName()));
    file.abandon(QStringLiteral("test"));
}

void TestPdfFileWrite::staleNameOfWhatIsNoFileOfTheUsers_data()
{
    QTest::addColumn<bool>("byColleague");
    QTest::addColumn<QString>("script");

    // $1 is the name of a temporary file of a killed run, $2 a PDF cut short of the user's.
    const QString fifo = QStringLiteral("mkfifo \"$1\"");
    const QString link = QStringLiteral("ln -s \"$2\" \"$1\"");
    QTest::newRow("a colleague's FIFO in a shared folder") << true << fifo;
    QTest::newRow("a FIFO of the user's") << false << fifo;
    QTest::newRow("a colleague's PDF cut short") << true << QStringLiteral("printf '%%PDF-1.4 cut' > \"$1\"");
    QTest::newRow("a colleague's empty file") << true << QStringLiteral(": > \"$1\"");
    QTest::newRow("a colleague's link to the user's PDF cut short") << true << link;
    QTest::newRow("a link of the user's to a PDF cut short") << false << link;
}

// Under the name of a temporary file that a killed run left, older than this
// run, another account puts a FIFO, a file of its own or a link: the next save
// into the folder neither waits on the FIFO nor removes anything of another
// account's or behind a link, and the file is saved.
void TestPdfFileWrite::staleNameOfWhatIsNoFileOfTheUsers()
{
    QFETCH(bool, byColleague);
    QFETCH(QString, script);

    MTestGroupAccount colleague;
    QString folder = m_dir->path();
    if (byColleague) {
        folder = m_dir->filePath(QStringLiteral("biuro"));
        MTEST_SHARE_FOLDER_OR_SKIP(colleague, folder,
                                   "; what the user's own account leaves is tested in the other rows");
    }
    // This run has saved before: what earlier runs left is older than that.
    MPdfFileWrite earlier(m_dir->filePath(QStringLiteral("wcześniejszy.pdf")));
    QVERIFY(earlier.open());
    earlier.abandon(QStringLiteral("test"));

    // As old as what is put beside it, so that nothing but its owner and kind keeps it.
    const QString userPdf = write(QStringLiteral("moja.pdf"), wholePdf().left(100));
    {
        QFile file(userPdf);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    const QString left = folder + QStringLiteral("/stara.pdf.Ab12Cd.tmp");
    QString output;
    QVERIFY2(colleague.runAs(byColleague, script + QStringLiteral(" && touch -h -d 2020-01-01 \"$1\""),
                             {left, userPdf}, &output),
             qPrintable(output));
    struct stat before;
    QCOMPARE(::lstat(QFile::encodeName(left).constData(), &before), 0);

    const QString target = folder + QStringLiteral("/faktura.pdf");
    std::future<QString> saved = std::async(std::launch::async, [target] {
        MPdfFileWrite file(target);
        if (!file.open())
            return file.errorText();
        QFile pages(file.writeName());
        if (!pages.open(QIODevice::WriteOnly) || pages.write(wholePdf()) != wholePdf().size())
            return pages.errorString();
        pages.close();
        return file.commit() ? QString() : file.errorText();
    });
    if (saved.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Lets the save go on, so that the test ends.
        const int writer = ::open(QFile::encodeName(left).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        saved.wait();
        QFAIL("the save waited on what was put under the name of a temporary file");
    }
    const QString error = saved.get();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(MPdfFileWrite::isComplete(target));

    struct stat after;
    QCOMPARE(::lstat(QFile::encodeName(left).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QFile kept(userPdf);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), wholePdf().left(100));
}

int TestPdfFileWrite::mode(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

void TestPdfFileWrite::modeOfTheSavedFile_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("earlierMode");
    QTest::addColumn<int>("expected");

    // A new file takes what the umask leaves of 0666, as the CSV and JPK files do.
    QTest::newRow("new file under 077") << 077 << -1 << 0600;
    QTest::newRow("new file under 022") << 022 << -1 << 0644;
    QTest::newRow("new file under 002") << 002 << -1 << 0664;
    QTest::newRow("new file under 027") << 027 << -1 << 0640;
    // A replaced file keeps its own mode, whatever the umask.
    QTest::newRow("replacing a 0640 file under 077") << 077 << 0640 << 0640;
    QTest::newRow("replacing a 0600 file under 022") << 022 << 0600 << 0600;
}

// The umask is read as the program starts, so each file is saved by a program
// started under the umask of its row.
void TestPdfFileWrite::modeOfTheSavedFile()
{
    QFETCH(int, umask);
    QFETCH(int, earlierMode);
    QFETCH(int, expected);

    const QString target = m_dir->filePath(QStringLiteral("faktura.pdf"));
    if (earlierMode >= 0) {
        QVERIFY(!write(QStringLiteral("faktura.pdf"), "%PDF-1.4 starsza").isEmpty());
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(earlierMode)), 0);
    }
    MTestUmaskProcess program{mode_t(umask)};
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.start(QStringLiteral(SAVE_CHOSEN_FILE), {QStringLiteral("pdf"), target});
    QVERIFY2(program.waitForFinished(60000), "the program saving the PDF did not end");
    QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
             program.readAllStandardError().constData());

    QVERIFY(MPdfFileWrite::isComplete(target));
    QCOMPARE(QString::number(mode(target), 8), QString::number(expected, 8));
    QCOMPARE(folderFiles(), QStringList{QStringLiteral("faktura.pdf")});
}

void TestPdfFileWrite::temporaryFileTakenAway_data()
{
    QTest::addColumn<bool>("beforeThePages");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("byAnotherAccount");

    QTest::newRow("a link put in its place as the pages are begun") << true << true << false;
    QTest::newRow("a link put in its place once the pages are written") << false << true << false;
    QTest::newRow("a file put in its place as the pages are begun") << true << false << false;
    QTest::newRow("a link put by a colleague in a shared folder") << true << true << true;
    QTest::newRow("a file put by a colleague in a shared folder") << false << false << true;
}

// Another account that may change the folder (an office's shared folder)
// moves the temporary file away and puts a link to a private file of the
// user's, or a file of its own, under its name: the pages go into the file
// that was made, whatever its name has become, the file of the user's is not
// written, the name is left to whoever took it, and the save fails, saying why.
void TestPdfFileWrite::temporaryFileTakenAway()
{
    QFETCH(bool, beforeThePages);
    QFETCH(bool, link);
    QFETCH(bool, byAnotherAccount);

    MTestGroupAccount colleague;
    QString folder = m_dir->path();
    if (byAnotherAccount) {
        folder = m_dir->filePath(QStringLiteral("biuro"));
        MTEST_SHARE_FOLDER_OR_SKIP(colleague, folder, "; the same change by this account is tested in the other rows");
    }
    const QString victim = write(QStringLiteral("prywatny.txt"), "tylko moje dane\n");
    QVERIFY(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner));
    const QString target = folder + QStringLiteral("/faktura.pdf");
    const QString moved = folder + QStringLiteral("/odsunięty");

    MPdfFileWrite file(target);
    QVERIFY(file.open());
    const QString temporary = file.temporaryName();
    const auto takeAway = [&] {
        const QString script = link ? MTestGroupAccount::moveAwayAndLink()
                                    : QStringLiteral("mv \"$1\" \"$2\" && echo cudzy > \"$1\"");
        QString output;
        QVERIFY2(colleague.runAs(byAnotherAccount, script, {temporary, moved, victim}, &output), qPrintable(output));
    };
    if (beforeThePages)
        takeAway();
    {
        // As Qt's PDF writer opens its file.
        QFile pages(file.writeName());
        QVERIFY(pages.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(pages.write(wholePdf()), qint64(wholePdf().size()));
    }
    if (!beforeThePages)
        takeAway();
    const QByteArray putThere = link ? QByteArray() : QByteArray("cudzy\n");

    QVERIFY(!file.commit());
    QVERIFY2(file.errorText().startsWith(QStringLiteral("Nie można zapisać pliku %1: plik tymczasowy %2 ")
                                             .arg(target, temporary)),
             qPrintable(file.errorText()));

    QFile kept(victim);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("tylko moje dane\n"));
    QCOMPARE(QString::number(mode(victim), 8), QStringLiteral("600"));
    QVERIFY(!QFileInfo::exists(target));
    // What was put under the temporary name stays as it was put.
    if (link) {
        QCOMPARE(QFileInfo(temporary).symLinkTarget(), victim);
    } else {
        QFile other(temporary);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), putThere);
    }
    // The pages are not left to whoever moved the file away.
    QCOMPARE(QFileInfo(moved).size(), qint64(0));
}

INVOICE_TEST_MAIN(TestPdfFileWrite)
#include "tst_pdffilewrite.moc"
