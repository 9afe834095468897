/*
 * Checks the reader MSqlInsertLine on SQL INSERT lines with three pairs of Qt data-driven tests.
 * In each pair, the _data slot fills a table whose columns hold one line and the result each
 * accessor is expected to give. The matching test fetches those columns, builds one MSqlInsertLine
 * from the line and compares each accessor with them. The rows cover complete lines, lines cut at
 * each stage and lines in forms the reader must not take as plain.
 */
#include "MTestEnvironment.h"
#include "data/db/MSqlInsertLine.h"

#include <QtTest>

// What the reading of an INSERT line finds without SQLite: the table, the
// ids its rows give, and whether it is one row of plain values. A line cut
// short or written otherwise than the reading expects must never name an
// id that is not sure: the import sets rows aside by them.
class TestSqlInsertLine : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls each _data slot before the slot of the same name and runs that test once per
    // row, so every pair must keep one spelling.
    void reading_data();
    void reading();
    void values_data();
    void values();
    void tableName_data();
    void tableName();
};

// Each newRow must stream exactly nine values, in the order of the addColumn calls below, or
// QFETCH reads the wrong column.
void TestSqlInsertLine::reading_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("inserts");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QByteArray>("table");
    // Expected true when the line stops before the table's name can be taken as whole, even when
    // the name shown is complete (see "cut after the table's name").
    QTest::addColumn<bool>("tableCut");
    QTest::addColumn<bool>("inMain");
    // A row may still expect a non-empty ids with idsKnown false ("cut before a second row"
    // expects {5}), so a caller must check idsKnown before relying on ids.
    QTest::addColumn<bool>("idsKnown");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<bool>("valueRow");

    // One row of plain literals, so plain, the id and valueRow all hold at once.
    QTest::newRow("a row of the converter")
        << QByteArray("INSERT INTO invoice(id, place_put, global_netto) VALUES (5,'Radom',12.500000);") << true << true
        << QByteArray("invoice") << false << true << true << QList<qint64>{5} << true;
    // The comma and parentheses inside 'a, (b)' and the doubled quote in 'c''d' must not end a
    // value; ids come in row order, and two rows make valueRow false.
    QTest::newRow("two rows") << QByteArray("insert into buyer (firm, id) values ('a, (b)', 7), ('c''d', 8)") << true
                              << true << QByteArray("buyer") << false << true << true << QList<qint64>{7, 8} << false;
    // A conflict clause makes plain false but leaves the ids readable.
    QTest::newRow("a conflict clause") << QByteArray("INSERT OR REPLACE INTO buyer (id) VALUES (3)") << true << false
                                       << QByteArray("buyer") << false << true << true << QList<qint64>{3} << true;
    QTest::newRow("replace") << QByteArray("REPLACE INTO buyer (id) VALUES (3)") << true << false << QByteArray("buyer")
                             << false << true << true << QList<qint64>{3} << true;
    QTest::newRow("the main schema, quoted") << QByteArray("INSERT INTO main.\"invoice\" (\"id\") VALUES (-4)") << true
                                             << true << QByteArray("invoice") << false << true << true
                                             << QList<qint64>{-4} << true;
    // A schema other than main clears inMain, while table() still gives the name without the
    // schema.
    QTest::newRow("another schema") << QByteArray("INSERT INTO temp.buyer (id) VALUES (3)") << true << true
                                    << QByteArray("buyer") << false << false << true << QList<qint64>{3} << true;
    // rowid counts as the id column just as id does.
    QTest::newRow("the row id by another name") << QByteArray("INSERT INTO buyer (firm, rowid) VALUES ('a', 9)")
                                                << true << true << QByteArray("buyer") << false << true << true
                                                << QList<qint64>{9} << true;
    // Without an id column no id can be known, yet the row of plain values is still a value row.
    QTest::newRow("no id column") << QByteArray("INSERT INTO buyer (firm) VALUES ('a')") << true << true
                                  << QByteArray("buyer") << false << true << false << QList<qint64>{} << true;
    QTest::newRow("no column list") << QByteArray("INSERT INTO buyer VALUES (1, 'a')") << true << true
                                    << QByteArray("buyer") << false << true << false << QList<qint64>{} << true;
    // An expression in the id's place makes both the id and the value row unknown.
    QTest::newRow("an id computed") << QByteArray("INSERT INTO buyer (id, firm) VALUES (5 + 1, 'a')") << true << true
                                    << QByteArray("buyer") << false << true << false << QList<qint64>{} << false;
    // A quoted '5' is text, not an integer, so no id is taken from it, though the row is still
    // plain.
    QTest::newRow("an id as text") << QByteArray("INSERT INTO buyer (id, firm) VALUES ('5', 'a')") << true << true
                                   << QByteArray("buyer") << false << true << false << QList<qint64>{} << true;
    // Twenty digits exceed the largest qint64 (nineteen digits), so the id is dropped instead of
    // wrapping.
    QTest::newRow("an id of more digits than 64 bits hold")
        << QByteArray("INSERT INTO buyer (id) VALUES (12345678901234567890)") << true << true << QByteArray("buyer")
        << false << true << false << QList<qint64>{} << false;
    // SQLite reads a comment as a blank.
    QTest::newRow("a comment between values")
        << QByteArray("INSERT INTO buyer (id, firm) VALUES (5 /* ) */, 6)") << true << true << QByteArray("buyer")
        << false << true << true << QList<qint64>{5} << true;
    // The line comment runs to the end of the line and hides ", 6)", so the row never closes and
    // no id is sure.
    QTest::newRow("a line comment hides where a value ends")
        << QByteArray("INSERT INTO buyer (id, firm) VALUES (5 -- ), 6)") << true << true << QByteArray("buyer")
        << false << true << false << QList<qint64>{} << false;
    QTest::newRow("a comment before the verb")
        << QByteArray("/* stary */ INSERT INTO invoice (id) VALUES (5);") << true << true << QByteArray("invoice")
        << false << true << true << QList<qint64>{5} << true;
    // The "(x)" inside the comment must not be taken as the column list.
    QTest::newRow("a comment after the table's name")
        << QByteArray("INSERT INTO invoice /* (x) */ (id) VALUES (5);") << true << true << QByteArray("invoice")
        << false << true << true << QList<qint64>{5} << true;
    QTest::newRow("a table's name in single quotes")
        << QByteArray("INSERT INTO 'invoice' (id) VALUES (5);") << true << true << QByteArray("invoice") << false
        << true << true << QList<qint64>{5} << true;
    // The schema, a comment, spaces and a bracketed name still give table "invoice" without
    // brackets.
    QTest::newRow("the schema apart from the name")
        << QByteArray("INSERT INTO main /* s */ . [invoice](id) VALUES (5);") << true << true
        << QByteArray("invoice") << false << true << true << QList<qint64>{5} << true;
    // An upsert after the rows makes plain and valueRow false while the id stays known.
    QTest::newRow("a conflict clause after the rows")
        << QByteArray("INSERT INTO invoice (id) VALUES (5) ON CONFLICT(id) DO NOTHING;") << true << false
        << QByteArray("invoice") << false << true << true << QList<qint64>{5} << false;
    // A comment still open at the end leaves no name at all: table empty and tableCut true.
    QTest::newRow("a comment cut before its end") << QByteArray("INSERT INTO /* invoice") << true << true
                                                  << QByteArray() << true << true << false << QList<qint64>{}
                                                  << false;
    QTest::newRow("rows from a select") << QByteArray("INSERT INTO buyer (id) SELECT id FROM seller") << true << true
                                        << QByteArray("buyer") << false << true << false << QList<qint64>{} << false;
    // The id 5 has ended at its comma, so it is sure even though the text after it is cut.
    QTest::newRow("cut after the id") << QByteArray("INSERT INTO invoice (id, place_put) VALUES (5, 'Rad") << true
                                      << true << QByteArray("invoice") << false << true << true << QList<qint64>{5}
                                      << false;
    // The line ends on the id's digits, which could still continue, so the id is not known.
    QTest::newRow("cut inside the id") << QByteArray("INSERT INTO invoice (id, place_put) VALUES (5") << true << true
                                       << QByteArray("invoice") << false << true << false << QList<qint64>{} << false;
    // A second row may follow the comma, so the ids read so far are kept but not marked known.
    QTest::newRow("cut before a second row") << QByteArray("INSERT INTO invoice (id) VALUES (5), ") << true << true
                                             << QByteArray("invoice") << false << true << false << QList<qint64>{5}
                                             << false;
    QTest::newRow("cut inside the column list") << QByteArray("INSERT INTO invoice (id, id_sel") << true << true
                                                << QByteArray("invoice") << false << true << false << QList<qint64>{}
                                                << false;
    // The line ends right on the name, so table() gives it but tableCut is set.
    QTest::newRow("cut after the table's name") << QByteArray("INSERT INTO invoice") << true << true
                                                << QByteArray("invoice") << true << true << false << QList<qint64>{}
                                                << false;
    QTest::newRow("cut inside the table's name") << QByteArray("INSERT INTO invo") << true << true
                                                 << QByteArray("invo") << true << true << false << QList<qint64>{}
                                                 << false;
    QTest::newRow("cut before the table") << QByteArray("INSERT INTO ") << true << true << QByteArray() << true << true
                                          << false << QList<qint64>{} << false;
    // A prefix of the verb already counts as an insert, but one that is not plain.
    QTest::newRow("cut inside the verb") << QByteArray("INS") << true << false << QByteArray() << true << true << false
                                         << QList<qint64>{} << false;
    // Another statement is no insert; inMain stays true with no schema named.
    QTest::newRow("an update") << QByteArray("UPDATE buyer SET id = 5") << false << false << QByteArray() << false
                               << true << false << QList<qint64>{} << false;
    // The verb must end at a word boundary: "INSERTED" is not read as INSERT.
    QTest::newRow("a word that begins like insert") << QByteArray("INSERTED INTO buyer (id) VALUES (1)") << false
                                                    << false << QByteArray() << false << true << false
                                                    << QList<qint64>{} << false;
}

void TestSqlInsertLine::reading()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, inserts);
    QFETCH(bool, plain);
    QFETCH(QByteArray, table);
    QFETCH(bool, tableCut);
    QFETCH(bool, inMain);
    QFETCH(bool, idsKnown);
    QFETCH(QList<qint64>, ids);
    QFETCH(bool, valueRow);

    // One reader per row; all the checks below use this same object.
    const MSqlInsertLine read(line);

    QCOMPARE(read.inserts(), inserts);
    QCOMPARE(read.isPlain(), plain);
    QCOMPARE(read.table(), table);
    QCOMPARE(read.tableCut(), tableCut);
    QCOMPARE(read.inMain(), inMain);
    QCOMPARE(read.idsKnown(), idsKnown);
    // ids() is copied through its iterators into a QList so that it compares with the expected
    // list whatever container ids() returns.
    QCOMPARE(QList<qint64>(read.ids().cbegin(), read.ids().cend()), ids);
    QCOMPARE(read.isValueRow(), valueRow);
}

// kind is the one-letter code of the expected value kind, with "-" for a value that is not plain;
// text is the expected decoded form, compared in a way that depends on the kind.
void TestSqlInsertLine::values_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("text");

    // "-007" reads as the integer -7: QByteArray::number of the value drops the leading zeros.
    QTest::newRow("an integer") << QByteArray("-007") << "i" << QByteArray("-7");
    // A real is compared by its source slice, so "4.500000" must keep its trailing zeros.
    QTest::newRow("a real") << QByteArray("4.500000") << "r" << QByteArray("4.500000");
    QTest::newRow("a real with an exponent") << QByteArray("-1e3") << "r" << QByteArray("-1e3");
    QTest::newRow("null") << QByteArray("null") << "n" << QByteArray();
    // Doubled quotes become one quote, and the UTF-8 bytes of non-ASCII letters pass through as
    // they are.
    QTest::newRow("a text with a quote") << QByteArray("'Zakład ''B'''") << "t" << QByteArray("Zakład 'B'");
    // Quoted parts joined by || with char() calls decode to one text; char(13,10) gives CR LF, and
    // spaces inside the parentheses are allowed.
    QTest::newRow("a text with line breaks")
        << QByteArray("'ul. Długa 5' || char(13,10) || 'lok. 6'||char( 9 )") << "t"
        << QByteArray("ul. Długa 5\r\nlok. 6\t");
    QTest::newRow("a tab alone") << QByteArray("char(9)") << "t" << QByteArray("\t");
    // char(260) is beyond ASCII, so the value is not read as plain.
    QTest::newRow("a character beyond ASCII") << QByteArray("'a' || char(260)") << "-" << QByteArray();
    // Joining a number with || is not plain, although joining quoted text and char() is.
    QTest::newRow("a number joined") << QByteArray("'a' || 5") << "-" << QByteArray();
    QTest::newRow("a sum") << QByteArray("2 + 3") << "-" << QByteArray();
    QTest::newRow("a word") << QByteArray("current_timestamp") << "-" << QByteArray();
    QTest::newRow("a blob") << QByteArray("X'00ff'") << "-" << QByteArray();
    // Digits followed by letters make no number, so the value is not plain.
    QTest::newRow("a number followed by letters") << QByteArray("12abc") << "-" << QByteArray();
}

// A value is plain (and the line one row of them) when its reading gives
// exactly what SQLite's would; anything else is left to SQLite.
void TestSqlInsertLine::values()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, kind);
    QFETCH(QByteArray, text);

    // The value under test is the second column after id 1, so the id is plain in every row.
    const MSqlInsertLine read("INSERT INTO t (id, v) VALUES (1, " + value + ");");

    // A value row is expected exactly when the kind is not "-".
    QCOMPARE(read.isValueRow(), kind != QLatin1String("-"));
    // Holds even for values that are not plain: reading the id does not depend on the values after
    // it.
    QVERIFY(read.idsKnown());
    if (kind == QLatin1String("-"))
        return;
    QCOMPARE(read.values().size(), 2);
    const MSqlInsertLine::Value& read2 = read.values().at(1);
    // The cast to char relies on each Kind enumerator having its letter code ('i', 'r', 'n' or
    // 't') as its value.
    QCOMPARE(QString(QChar::fromLatin1(char(read2.kind))), kind);
    if (read2.kind == MSqlInsertLine::Kind::Text)
        QCOMPARE(read.text(read2), text);
    else if (read2.kind == MSqlInsertLine::Kind::Integer)
        QCOMPARE(QByteArray::number(read2.integer), text);
    else if (read2.kind == MSqlInsertLine::Kind::Real)
        QCOMPARE(read.line().mid(read2.start, read2.size), text);
}

// name is the raw slice of the line, quotes, schema and inner comments included, unlike table();
// skips tells whether a row of a taken id may be skipped; rows counts the VALUES rows.
void TestSqlInsertLine::tableName_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("skips");
    QTest::addColumn<int>("rows");

    QTest::newRow("bare") << QByteArray("INSERT INTO invoice (id) VALUES (5), (6);") << QByteArray("invoice") << true
                          << false << 2;
    QTest::newRow("double quotes") << QByteArray("INSERT INTO \"invoice\"(id) VALUES (5)")
                                   << QByteArray("\"invoice\"") << true << false << 1;
    QTest::newRow("brackets") << QByteArray("INSERT INTO [invoice] VALUES (5)") << QByteArray("[invoice]") << true
                              << false << 1;
    // A doubled back quote stays in the raw slice as written.
    QTest::newRow("back quotes") << QByteArray("INSERT INTO `in``voice` (id) VALUES (5)")
                                 << QByteArray("`in``voice`") << true << false << 1;
    QTest::newRow("single quotes and a comment after")
        << QByteArray("INSERT INTO 'invoice'/* x */ (id) VALUES (5)") << QByteArray("'invoice'") << true << false << 1;
    // The slice starts at the schema and ends at the closing quote, so the comments before and
    // after it stay outside.
    QTest::newRow("the schema, comments inside")
        << QByteArray("/* a */ INSERT INTO main /* b */ . \"invoice\" /* c */ (id) VALUES (5)")
        << QByteArray("main /* b */ . \"invoice\"") << true << false << 1;
    // OR IGNORE and OR FAIL let rows be skipped; OR REPLACE and OR ROLLBACK below do not.
    QTest::newRow("or ignore") << QByteArray("INSERT OR IGNORE INTO invoice (id) VALUES (5)")
                               << QByteArray("invoice") << false << true << 1;
    QTest::newRow("or fail") << QByteArray("insert or fail into invoice (id) VALUES (5), (6)")
                             << QByteArray("invoice") << false << true << 2;
    QTest::newRow("or replace") << QByteArray("INSERT OR REPLACE INTO invoice (id) VALUES (5)")
                                << QByteArray("invoice") << false << false << 1;
    QTest::newRow("or rollback") << QByteArray("INSERT OR ROLLBACK INTO invoice (id) VALUES (5)")
                                 << QByteArray("invoice") << false << false << 1;
    // "on conflict do nothing" inside a string must not count as a clause: the line stays plain,
    // nothing is skipped, and a select gives no rows to count.
    QTest::newRow("rows of a select")
        << QByteArray("INSERT INTO invoice SELECT * FROM buyer WHERE firm = 'on conflict do nothing'")
        << QByteArray("invoice") << true << false << 0;
    // ON and CONFLICT split by comments are still read as one upsert clause.
    QTest::newRow("rows of a select, an upsert")
        << QByteArray("INSERT INTO invoice SELECT * FROM buyer WHERE true /* x */ ON /* y */ CONFLICT DO NOTHING")
        << QByteArray("invoice") << false << true << 0;
    QTest::newRow("an upsert") << QByteArray("INSERT INTO invoice (id) VALUES (5) ON CONFLICT(id) DO NOTHING;")
                               << QByteArray("invoice") << false << true << 1;
    // DO UPDATE gives no skip, even with the words "do nothing" inside the SET string.
    QTest::newRow("an upsert that updates")
        << QByteArray("INSERT INTO invoice (id, firm) VALUES (5, 'a') ON CONFLICT(id) DO UPDATE SET firm = 'do nothing'")
        << QByteArray("invoice") << false << false << 1;
    // A VALUES row joined to a select counts no rows.
    QTest::newRow("a compound of rows") << QByteArray("INSERT OR IGNORE INTO invoice (id) VALUES (5) UNION SELECT 6")
                                        << QByteArray("invoice") << false << true << 0;
    // A row that never closes counts no rows, while the line is still plain.
    QTest::newRow("a row cut short") << QByteArray("INSERT INTO invoice (id) VALUES (5, 'a")
                                     << QByteArray("invoice") << true << false << 0;
}

// Where the table's name begins and ends, for a line that runs again into
// another table; whether a row of a taken id fails the line, or may be
// skipped without a failure, and how many rows it gives.
void TestSqlInsertLine::tableName()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, name);
    QFETCH(bool, plain);
    QFETCH(bool, skips);
    QFETCH(int, rows);

    const MSqlInsertLine read(line);

    // tableStart and tableEnd are byte offsets into the line, with the end exclusive.
    QCOMPARE(line.mid(read.tableStart(), read.tableEnd() - read.tableStart()), name);
    QCOMPARE(read.isPlain(), plain);
    QCOMPARE(read.skipsTakenRows(), skips);
    QCOMPARE(read.rows(), rows);
}

INVOICE_TEST_MAIN(TestSqlInsertLine)
#include "tst_sqlinsertline.moc"
