#include "MTestDataEnvironment.h"
#include "MTestDatabase.h"
#include "data/db/MDbFileIdentity.h"
#include "data/program/MDbOpening.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// The database file taken from under an open connection: a folder removed, a
// file replaced or moved. The connection must notice and refuse every write
// from then on, instead of writing into a file nobody will open again.
class TestDbFileIdentity : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void fileTakenAway_data();
    void fileTakenAway();
};

void TestDbFileIdentity::cleanup()
{
    MTestDatabase::close();
}

void TestDbFileIdentity::fileTakenAway_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("same");

    QTest::newRow("file in place") << "none" << true;
    QTest::newRow("folder removed") << "remove folder" << false;
    QTest::newRow("folder renamed") << "rename folder" << false;
    QTest::newRow("file moved away") << "move file" << false;
    QTest::newRow("file replaced by a copy of itself") << "replace file" << false;
}

void TestDbFileIdentity::fileTakenAway()
{
    QFETCH(QString, change);
    QFETCH(bool, same);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("pendrive"));
    const QString path = folder + QStringLiteral("/Invoice.db3");
    const QString copy = dir.filePath(QStringLiteral("kopia.db3"));
    const QString spare = dir.filePath(QStringLiteral("zapasowa.db3"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(MTestDatabase::build(path));
    MTestDatabase::close();
    QVERIFY(QFile::copy(path, copy));
    QVERIFY(QFile::copy(path, spare));
    MDataMessage failure;
    QVERIFY2(MDbOpening::createConnection(path, &failure), qPrintable(failure.text));
    // A first write: SQLite then keeps its files open for the whole session.
    QVERIFY(MTestDatabase::exec(QStringLiteral("INSERT INTO _options (id, content) VALUES ('PIERWSZA', '1')")));
    QVERIFY(MDbFileIdentity::isSame());

    if (change == QLatin1String("remove folder"))
        QVERIFY(QDir(folder).removeRecursively());
    else if (change == QLatin1String("rename folder"))
        QVERIFY(QDir().rename(folder, folder + QStringLiteral("-stary")));
    else if (change == QLatin1String("move file"))
        QVERIFY(QFile::rename(path, folder + QStringLiteral("/Invoice-stary.db3")));
    else if (change == QLatin1String("replace file"))
        QVERIFY(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);

    QCOMPARE(MDbFileIdentity::isSame(), same);
    QCOMPARE(MDbFileIdentity::path(), path);
    QSqlQuery write;
    QCOMPARE(write.exec(QStringLiteral("INSERT INTO _options (id, content) VALUES ('DRUGA', '2')")), same);
    if (same)
        return;

    // Whatever appears at the path later is not the file the connection writes into.
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(path);
    QVERIFY(QFile::copy(spare, path));
    QVERIFY(!MDbFileIdentity::isSame());
    QVERIFY(!write.exec(QStringLiteral("INSERT INTO _options (id, content) VALUES ('TRZECIA', '3')")));
}

INVOICE_TEST_MAIN(TestDbFileIdentity)
#include "tst_dbfileidentity.moc"
