/*
 * Checks how the buyer_order keys of invoice rows react when the file is changed by plain SQL
 * outside the program's functions, and that finding missing keys stays cheap. init builds a fresh
 * file, lets MBuyerOrderKeys::fill write every key and complete confirm none is missing, then
 * closes it. Each test reopens the same path, and cleanup closes and deletes it. The data-driven
 * test snapshots each key, applies one change through MTestDatabase::writeApart, and checks which
 * keys became NULL and which kept their bytes.
 */
#include "MTestDatabase.h"
#include "MTestDataEnvironment.h"
#include "MTestFullScans.h"
#include "data/db/MBuyerOrderKeys.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The documents' buyer keys as the file's triggers keep them: a change that any
// program makes by plain SQL empties the key of every document whose list row shows
// another buyer's name after it, and leaves the others' keys.
class TestBuyerOrderKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void changesEmptyTheKeysTheyTouch_data();
    void changesEmptyTheKeysTheyTouch();
    void missingKeysAreFoundWithoutReadingTheOthers();

private:
    // The file lives in the temporary folder held for the whole test object, so init, each test
    // and cleanup all reach the same file by this path.
    QString path() const { return m_dir.filePath(QStringLiteral("Invoice.db3")); }
    QTemporaryDir m_dir;
};

void TestBuyerOrderKeys::init()
{
    QVERIFY(MTestDatabase::build(path()));
    // Documents 1 and 2 with their own buyers, 3 a correction of 1, 4 a duplicate of 1,
    // 5 a duplicate of the correction 3, 6 a duplicate of 2, 7 a duplicate of 8, not
    // written yet.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice_buyer (id, firm, time_create, time_modify) VALUES (1, 'Żaba', '', ''), "
        "(2, 'Ćma', '', ''), (3, 'Lublin', '', '')")));
    // Kinds 5 and 6 carry id_buyer 0, and the data rows expect their keys to follow their parent's
    // buyer; document 7 names 8 as its parent, and only one data row ever inserts 8.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "INSERT INTO invoice (id, invoice_kind, id_parent_invoice, id_buyer, date_put, date_sell, date_pay, "
        "time_create, time_modify) VALUES (1, 3, 0, 1, '', '', '', '', ''), (2, 3, 0, 2, '', '', '', '', ''), "
        "(3, 4, 1, 1, '', '', '', '', ''), (4, 5, 1, 0, '', '', '', '', ''), (5, 6, 3, 0, '', '', '', '', ''), "
        "(6, 5, 2, 0, '', '', '', '', ''), (7, 5, 8, 0, '', '', '', '', '')")));
    // An empty string from fill means success; complete returning true here is the baseline every
    // data row is compared against.
    QCOMPARE(MBuyerOrderKeys::fill(), QString());
    QVERIFY(MBuyerOrderKeys::complete(QSqlDatabase::database()));
    MTestDatabase::close();
}

void TestBuyerOrderKeys::cleanup()
{
    MTestDatabase::close();
    QFile::remove(path());
}

void TestBuyerOrderKeys::changesEmptyTheKeysTheyTouch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("emptied"); // the documents whose key must be emptied
    QTest::addColumn<QList<int>>("kept");    // those whose key must stay as it was

    // Buyer 1 is held by documents 1 and 3, and duplicates 4 and 5 reach it through them, so all
    // four keys go.
    QTest::newRow("copy renamed") << "UPDATE invoice_buyer SET firm = 'Ąb' WHERE id = 1"
                                  << QList<int>{1, 3, 4, 5} << QList<int>{2, 6, 7};
    // Rewriting the firm with its own value while changing another column empties nothing: only a
    // different name counts.
    QTest::newRow("copy written again with its name") << "UPDATE invoice_buyer SET firm = firm, nip = '1' WHERE id = 1"
                                                      << QList<int>{} << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("copy deleted") << "DELETE FROM invoice_buyer WHERE id = 2" << QList<int>{2, 6}
                                  << QList<int>{1, 3, 4, 5, 7};
    QTest::newRow("copy replaced")
        << "INSERT OR REPLACE INTO invoice_buyer (id, firm, time_create, time_modify) VALUES (2, 'Ćmy', '', '')"
        << QList<int>{2, 6} << QList<int>{1, 3, 4, 5, 7};
    QTest::newRow("copy moved to another id") << "UPDATE invoice_buyer SET id = 9 WHERE id = 2" << QList<int>{2, 6}
                                              << QList<int>{1, 3, 4, 5, 7};
    // Documents in neither list, here the correction 3, are not checked by this row.
    QTest::newRow("document moved to another buyer") << "UPDATE invoice SET id_buyer = 3 WHERE id = 1"
                                                     << QList<int>{1, 4} << QList<int>{2, 5, 6, 7};
    QTest::newRow("correction moved to another buyer") << "UPDATE invoice SET id_buyer = 2 WHERE id = 3"
                                                       << QList<int>{3, 5} << QList<int>{1, 2, 4, 6, 7};
    QTest::newRow("duplicate given another parent") << "UPDATE invoice SET id_parent_invoice = 2 WHERE id = 4"
                                                    << QList<int>{4} << QList<int>{1, 2, 3, 5, 6, 7};
    QTest::newRow("document made a duplicate") << "UPDATE invoice SET invoice_kind = 5, id_parent_invoice = 2 "
                                                  "WHERE id = 1"
                                               << QList<int>{1} << QList<int>{2, 5, 6, 7};
    QTest::newRow("duplicated document deleted") << "DELETE FROM invoice WHERE id = 2" << QList<int>{6}
                                                 << QList<int>{1, 3, 4, 5, 7};
    // Document 7 already named 8 as its parent, so writing 8 empties 7's key, and 8 itself ends
    // with no key.
    QTest::newRow("duplicated document written after its duplicate")
        << "INSERT INTO invoice (id, invoice_kind, id_buyer, date_put, date_sell, date_pay, time_create, "
           "time_modify) VALUES (8, 3, 2, '', '', '', '', '')"
        << QList<int>{7, 8} << QList<int>{1, 2, 3, 4, 5, 6};
    // A key copied in from document 1 is not kept: the new row still ends with a NULL key.
    QTest::newRow("document written with a key of its own")
        << "INSERT INTO invoice (id, invoice_kind, id_buyer, date_put, date_sell, date_pay, time_create, "
           "time_modify, buyer_order) SELECT 9, 3, 2, '', '', '', '', '', buyer_order FROM invoice WHERE id = 1"
        << QList<int>{9} << QList<int>{1, 2, 3, 4, 5, 6, 7};
    // Amount columns and id_buyer2 touch no key.
    QTest::newRow("document's amounts changed") << "UPDATE invoice SET global_netto = 5, id_buyer2 = 3 WHERE id = 1"
                                                << QList<int>{} << QList<int>{1, 2, 3, 4, 5, 6, 7};
}

void TestBuyerOrderKeys::changesEmptyTheKeysTheyTouch()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, emptied);
    QFETCH(QList<int>, kept);

    QVERIFY(MTestDatabase::open(path()));
    const QStringList before = MTestDatabase::rows(QStringLiteral("SELECT id || ' ' || hex(buyer_order) FROM invoice"));
    // Closed after the snapshot so that writeApart works on the file while this test holds no
    // connection to it.
    MTestDatabase::close();
    // Another program, without the program's functions.
    const QString error = MTestDatabase::writeApart(path(), change);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QVERIFY(MTestDatabase::open(path()));
    // Only rows that still have a key are read, so a kept document whose key was emptied finds no
    // row here and compares an empty string against its old line.
    const QStringList after = MTestDatabase::rows(QStringLiteral("SELECT id || ' ' || hex(buyer_order) FROM invoice "
                                                                 "WHERE buyer_order IS NOT NULL"));
    for (int id : emptied)
        QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT buyer_order IS NULL FROM invoice WHERE id = %1").arg(id)),
                 QVariant(1));
    for (int id : kept) {
        // The trailing space keeps id 1 from matching a row of id 10 or more.
        const QString prefix = QString::number(id) + QLatin1Char(' ');
        const auto keyOf = [&prefix](const QStringList& rows) {
            for (const QString& row : rows)
                if (row.startsWith(prefix))
                    return row;
            return QString();
        };
        // A kept document must have had a key, or two empty strings would compare equal and pass.
        QVERIFY(!keyOf(before).isEmpty());
        QCOMPARE(keyOf(after), keyOf(before));
    }
    // complete reports true exactly when this row emptied nothing.
    QCOMPARE(MBuyerOrderKeys::complete(QSqlDatabase::database()), emptied.isEmpty());
}

// Whether a key is missing, and which, is read from the documents without a key alone: a
// list asks before every opening by buyer, a save writes its documents' keys.
void TestBuyerOrderKeys::missingKeysAreFoundWithoutReadingTheOthers()
{
    const int documents = 3000;
    const int limit = 100;
    QVERIFY(MTestDatabase::open(path()));
    // The recursive query counts i from 100 to 99 + 3000, one document each, with kind 3 or 4 by
    // parity and buyer 1 + i % 3; for example, i = 101 gives kind 4 and buyer 3.
    QVERIFY(MTestDatabase::exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO invoice (id, invoice_kind, id_buyer, date_put, date_sell, date_pay, time_create, time_modify) "
        "SELECT i, 3 + i % 2, 1 + i % 3, '', '', '', '', '' FROM n").arg(99 + documents)));
    QCOMPARE(MBuyerOrderKeys::fill(), QString());
    {
        // complete, run on keys that fill has just written, must leave scans.found() empty under
        // the limit of 100.
        MTestFullScans scans(limit);
        QVERIFY(MBuyerOrderKeys::complete(QSqlDatabase::database()));
        QVERIFY2(scans.found().isEmpty(), qPrintable(scans.found().join(QLatin1Char('\n'))));
    }
    // One document moved to another buyer, one whose key another program emptied.
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET id_buyer = 3 WHERE id = 1501")));
    QVERIFY(MTestDatabase::exec(QStringLiteral("UPDATE invoice SET buyer_order = NULL WHERE id = 2500")));
    {
        MTestFullScans scans(limit);
        QVERIFY(!MBuyerOrderKeys::complete(QSqlDatabase::database()));
        QCOMPARE(MBuyerOrderKeys::fill(), QString());
        QVERIFY(MBuyerOrderKeys::complete(QSqlDatabase::database()));
        QVERIFY2(scans.found().isEmpty(), qPrintable(scans.found().join(QLatin1Char('\n'))));
    }
    // IS NOT counts a NULL key as a mismatch too, so zero means every document from id 100 on
    // holds its buyer's polish_sort_key of firm.
    QCOMPARE(MTestDatabase::value(QStringLiteral("SELECT COUNT(*) FROM invoice i JOIN invoice_buyer b "
                                                 "ON b.id = i.id_buyer WHERE i.id >= 100 AND "
                                                 "i.buyer_order IS NOT polish_sort_key(b.firm)")),
             QVariant(0));
}

INVOICE_TEST_MAIN(TestBuyerOrderKeys)
#include "tst_buyerorderkeys.moc"
