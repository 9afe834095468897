#include "MTestDataEnvironment.h"
#include "MTestFifo.h"
#include "MTestFullDisk.h"
#include "data/db/MChosenFile.h"
#include "data/db/MFileWriteError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Opening a file the user picked, or one of a folder someone handed over,
// whatever another account left under its name: a regular file is read whole,
// anything else is not opened at all and is told by what it is.
class TestChosenFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void onlyARegularFileIsOpened_data();
    void onlyARegularFileIsOpened();
    void copyIsWholeOrLeavesTheTargetAsItWas_data();
    void copyIsWholeOrLeavesTheTargetAsItWas();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

namespace {

const QByteArray content = "INSERT INTO buyer (id) VALUES (1);\n";

// A socket that a program listens on, as a local server leaves it in a folder.
// Bound by its name in the current folder, which a socket's address always holds,
// however long the temporary folder's path is.
bool makeSocket(const QString& path)
{
    const QString current = QDir::currentPath();
    if (!QDir::setCurrent(QFileInfo(path).path()))
        return false;
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return QDir::setCurrent(current) && bound;
}

} // namespace

void TestChosenFile::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestChosenFile::onlyARegularFileIsOpened_data()
{
    QTest::addColumn<QString>("kind");  // what stands under the chosen name
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("what"); // what the user is told it is

    QTest::newRow("regular file") << "file" << true << "";
    QTest::newRow("link to a regular file") << "link to a file" << true << "";
    QTest::newRow("FIFO") << "fifo" << false << "to nie jest zwykły plik, lecz potok nazwany (FIFO)";
    QTest::newRow("link to a FIFO") << "link to a fifo" << false
                                    << "to dowiązanie do potoku nazwanego (FIFO), nie do zwykłego pliku";
    QTest::newRow("folder") << "folder" << false << "to nie jest zwykły plik, lecz katalog";
    QTest::newRow("link to a device that never ends") << "link to /dev/zero" << false
                                                      << "to dowiązanie do urządzenia znakowego, nie do zwykłego pliku";
    QTest::newRow("socket") << "socket" << false << "to nie jest zwykły plik, lecz gniazdo (socket)";
    // Failures of every file, which the caller tells in its own words.
    QTest::newRow("no such name") << "missing" << false << "";
    QTest::newRow("link that leads nowhere") << "dangling link" << false << "";
}

void TestChosenFile::onlyARegularFileIsOpened()
{
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    QFETCH(QString, what);

    const QString chosen = m_dir->filePath(QStringLiteral("dane.sql"));
    const QString target = m_dir->filePath(QStringLiteral("cel"));
    QScopedPointer<MTestFifo> fifo;
    if (kind.endsWith(QLatin1String("file"))) {
        QFile file(kind == QLatin1String("file") ? chosen : target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    } else if (kind.endsWith(QLatin1String("fifo"))) {
        fifo.reset(new MTestFifo(kind == QLatin1String("fifo") ? chosen : target));
        QVERIFY(fifo->isValid());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(chosen));
    } else if (kind == QLatin1String("socket")) {
        QVERIFY(makeSocket(chosen));
    } else if (kind.startsWith(QLatin1String("link to /"))) {
        QVERIFY(QFile::link(kind.mid(8), chosen));
    } else if (kind == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(target, chosen));
    }
    if (kind.startsWith(QLatin1String("link to a ")))
        QVERIFY(QFile::link(target, chosen));

    QCOMPARE(MChosenFile::notRegular(chosen), what);
    QFile file;
    QString told = QStringLiteral("nothing yet");
    QCOMPARE(MChosenFile::open(chosen, &file, &told), opened);
    QCOMPARE(told, what);
    QCOMPARE(file.isOpen(), opened);
    if (opened) {
        QCOMPARE(file.size(), qint64(content.size()));
        QCOMPARE(file.readAll(), content);
        // Read to its end, it can be read again from its start, as the import does.
        QVERIFY(file.seek(0));
        QCOMPARE(file.readLine(), content);
    }
    if (fifo)
        QVERIFY(!fifo->wasOpened());
}

// A database of an earlier installation, or a data file handed over, copied
// into the program's folder: a copy that runs out of space leaves nothing under
// the target's name that the next start would take for the whole file, and an
// older file of that name stays as it was.
void TestChosenFile::copyIsWholeOrLeavesTheTargetAsItWas_data()
{
    QTest::addColumn<int>("sourceKilobytes");
    QTest::addColumn<bool>("olderFile");
    QTest::addColumn<bool>("copied");

    QTest::newRow("fits") << 16 << false << true;
    QTest::newRow("fits over an older file") << 16 << true << true;
    QTest::newRow("more than the disk holds") << 400 << false << false;
    QTest::newRow("more than the disk holds, over an older file") << 400 << true << false;
}

void TestChosenFile::copyIsWholeOrLeavesTheTargetAsItWas()
{
    QFETCH(int, sourceKilobytes);
    QFETCH(bool, olderFile);
    QFETCH(bool, copied);

    const QString folder = m_dir->filePath(QStringLiteral("disk"));
    MTestFullDisk disk(folder, 256);
    if (!disk.isMounted())
        QSKIP("this machine does not let the test mount a small file system");
    const QString name = QStringLiteral("Invoice.db3");
    if (olderFile)
        QVERIFY(disk.holdOlderFile(name));
    const QMap<QString, QByteArray> before = disk.files();

    const QString source = m_dir->filePath(QStringLiteral("source.db3"));
    QByteArray bytes;
    for (int i = 0; bytes.size() < sourceKilobytes * 1024; ++i)
        bytes += QByteArray::number(i) + ' ';
    bytes.truncate(sourceKilobytes * 1024);
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();

    const QString target = folder + QLatin1Char('/') + name;
    const QString reason = MChosenFile::copy(source, target);
    if (copied) {
        QCOMPARE(reason, QString());
        QMap<QString, QByteArray> after = before;
        after.insert(name, bytes);
        QCOMPARE(disk.files(), after);
    } else {
        QCOMPARE(MFileWriteError::message(target, reason), MTestFullDisk::message(target));
        QCOMPARE(disk.files(), before);
    }
}

INVOICE_TEST_MAIN(TestChosenFile)
#include "tst_chosenfile.moc"
