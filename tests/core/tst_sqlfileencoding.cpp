/*
 * Checks, one row at a time, how a single line of bytes from an imported SQL file is read. Each
 * row of `lines_data` gives the bytes, their expected kind, and the text SQLite would get when the
 * file is read as legacy and when it is read as UTF-8. `lines` runs the classification, the
 * unreadability check and both conversions on those bytes.
 */
#include "MTestDataEnvironment.h"
#include "data/db/MSqlFileEncoding.h"

#include <QCoreApplication>
#include <QtTest>

// How a line of an imported SQL file is read: the kind of its bytes, and the
// statement SQLite gets from it in either reading of the file.
class TestSqlFileEncoding : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

// Lets `Kind` be a test column, so that `QFETCH` and `QCOMPARE` can carry it.
Q_DECLARE_METATYPE(MSqlFileEncoding::Kind)

void TestSqlFileEncoding::lines_data()
{
    using Kind = MSqlFileEncoding::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("asLegacy");
    QTest::addColumn<QString>("asUtf8"); // a null string: the line is unreadable in UTF-8

    QTest::newRow("ASCII") << QByteArray("VALUES ('a', 1)") << Kind::Ascii << "VALUES ('a', 1)" << "VALUES ('a', 1)";
    QTest::newRow("Polish letters in UTF-8")
        << QByteArray("'\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87'") << Kind::Utf8 << "'ĹĽĂłĹ‚Ä‡'" << "'żółć'";
    QTest::newRow("Polish letters in Windows-1250")
        << QByteArray("'\xA3\xF3\x64\x9F'") << Kind::Legacy << "'Łódź'" << QString();
    // Bytes valid in both readings leave `classify` unable to choose, so the kind is `Unsure` and
    // both texts are checked.
    QTest::newRow("Windows-1250 capitals that are UTF-8 too")
        << QByteArray("'CZ\xD3\xA3NO'") << Kind::Unsure << "'CZÓŁNO'" << "'CZ\u04E3NO'";
    QTest::newRow("a character cut short at the end") << QByteArray("'a\xC5") << Kind::Legacy << "'aĹ" << QString();
    QTest::newRow("a slash written too long") << QByteArray("'\xC0\xAF'") << Kind::Legacy << "'ŔŻ'" << QString();
    QTest::newRow("a surrogate") << QByteArray("'\xED\xA0\x80'") << Kind::Legacy << "'í\u00A0€'" << QString();
    QTest::newRow("a byte no character begins with")
        << QByteArray("'\xF5\x80\x80\x80'") << Kind::Legacy << "'ő€€€'" << QString();
    QTest::newRow("a character Polish text never has")
        << QByteArray("'\xE4\xB8\xAD'") << Kind::Unsure << "'ä¸\u00AD'" << "'\u4E2D'";
    QTest::newRow("a control character beside a Polish letter")
        << QByteArray("'\x01\xC5\x82'") << Kind::Unsure << "'\u0001Ĺ‚'" << "'\u0001ł'";
    QTest::newRow("no-break spaces at the ends are trimmed")
        << QByteArray("\xA0'a'\xA0") << Kind::Legacy << "'a'" << QString();
    // Read as legacy, each `C2 A0` pair becomes "Â" plus a no-break space. Only the outermost
    // no-break space is trimmed, so an "Â" stays at each end.
    QTest::newRow("no-break spaces in UTF-8 at the ends are trimmed")
        << QByteArray("\xC2\xA0'a'\xC2\xA0") << Kind::Utf8 << "Â\u00A0'a'Â" << "'a'";
    QTest::newRow("a byte order mark")
        << QByteArray("\xEF\xBB\xBFVALUES (1)") << Kind::Utf8 << "ď»żVALUES (1)" << "VALUES (1)";
}

void TestSqlFileEncoding::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(MSqlFileEncoding::Kind, kind);
    QFETCH(QString, asLegacy);
    QFETCH(QString, asUtf8);

    QCOMPARE(MSqlFileEncoding::classify(bytes), kind);
    // A line is unreadable as UTF-8 exactly when the row's `asUtf8` is a null string.
    QCOMPARE(MSqlFileEncoding::isUnreadable(kind, MSqlFileEncoding::Kind::Utf8), asUtf8.isNull());
    QCOMPARE(QString::fromUtf8(MSqlFileEncoding::utf8(bytes, MSqlFileEncoding::Kind::Legacy)), asLegacy);
    // The UTF-8 conversion is compared only for lines that the row marks as readable in UTF-8.
    if (!asUtf8.isNull())
        QCOMPARE(QString::fromUtf8(MSqlFileEncoding::utf8(bytes, MSqlFileEncoding::Kind::Utf8)), asUtf8);
}

INVOICE_TEST_MAIN(TestSqlFileEncoding)
#include "tst_sqlfileencoding.moc"
