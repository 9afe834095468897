/*
 * Tests the archive reader with hand-built byte streams: texts in their length forms and code
 * conversions, counts, numbers and times, object and class references, maps with a repeated key,
 * the record store, malformed archives and the wording of load errors. Streams are built from
 * little-endian helpers or with `CArchiveWriter`, and read from a QBuffer. Records read back are
 * checked by rendering them through `CWritten::statement`. Errors must arrive as `CLoadError` with
 * a kind and a cause, and `readMap` also reports how many map elements were kept before the
 * failure.
 */
#include "CArchiveReader.h"
#include "CArchiveWriter.h"
#include "CLoadError.h"
#include "CRecord.h"
#include "CRecordClass.h"
#include "CRecordMap.h"
#include "CRecordStore.h"
#include "CWritten.h"
#include "MTestEnvironment.h"

#include <QApplication>
#include <QBuffer>
#include <QTextCodec>
#include <QtEndian>
#include <QtTest>

#include <optional>

class TestArchiveReader : public QObject
{
    Q_OBJECT

private slots:
    void readsTexts_data();
    void readsTexts();
    void readsWideTextsAsTheCodecConvertsThem();
    void readsCountsNumbersAndTimes();
    void readsObjectReferences();
    void laterElementReplacesTheSameKey();
    void storeKeepsEveryPieceWhole();
    void failsOnMalformedArchives_data();
    void failsOnMalformedArchives();
    void failingDeviceIsAFileError();
    void messagesNameKindPathAndCause_data();
    void messagesNameKindPathAndCause();
};

namespace {

// Little-endian bytes of the value; le16(255), for example, gives the bytes ff 00.
QByteArray le16(quint16 value)
{
    uchar bytes[2];
    qToLittleEndian(value, bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), 2);
}

QByteArray le32(quint32 value)
{
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), 4);
}

// Writes each UTF-16 code unit of the QString in turn with no byte-order mark, so a character
// outside the BMP becomes its two surrogates.
QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes += le16(c.unicode());
    return bytes;
}

// A device whose every read fails, as a disk that cannot be read.
class BrokenDevice : public QIODevice
{
protected:
    // Returning -1 makes QIODevice::read report an error rather than an end of data.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// The error, if one was thrown, and the number of map elements present after reading stopped.
struct Failure
{
    std::optional<CLoadError> error;
    int elementsKept = 0;
};

// The bytes are taken by value because the QBuffer needs an array it can point at. `className`
// must be a class `CRecordClass::find` knows, since its result is dereferenced unchecked.
Failure readMap(QByteArray bytes, const QByteArray& className)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchiveReader ar(&buffer);
    CRecordStore store;
    CRecordMap map(*CRecordClass::find(className), store);
    Failure failure;
    try {
        map.Serialize(ar);
    } catch (const CLoadError& error) {
        failure.error = error;
    }
    // Counted after the catch as well, so a failing row shows which elements were kept before the
    // error.
    failure.elementsKept = int(map.elements().size());
    return failure;
}

} // namespace

void TestArchiveReader::readsTexts_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("text");

    // The sizes sit at the edges of the length forms: 254 still fits a length byte, 255 needs the
    // 0xFF escape and a 16-bit length, and 65534 needs the 32-bit form. 0xFFFF escapes to 32 bits
    // and 0xFFFE marks wide text, so 65533 is the largest 16-bit length.
    const QByteArray b254(254, 'a');
    const QByteArray b255(255, 'b');
    const QByteArray b65533(65533, 'c');
    const QByteArray b65534(65534, 'd');
    const QByteArray b70000(70000, 'e');
    const QString w300(300, QChar(0x0119)); // ę

    // An empty text is a single zero length byte.
    QTest::newRow("empty") << QByteArray(1, '\0') << QByteArray();
    QTest::newRow("254 bytes with an 8-bit length") << char(254) + b254 << b254;
    QTest::newRow("255 bytes with a 16-bit length") << "\xff" + le16(255) + b255 << b255;
    QTest::newRow("65533 bytes with a 16-bit length") << "\xff" + le16(65533) + b65533 << b65533;
    QTest::newRow("65534 bytes with a 32-bit length") << "\xff" + le16(0xFFFF) + le32(65534) + b65534 << b65534;
    QTest::newRow("70000 bytes with a 32-bit length") << "\xff" + le16(0xFFFF) + le32(70000) + b70000 << b70000;
    // 8-bit texts come back as their stored bytes, with no conversion.
    QTest::newRow("Windows-1250 bytes unchanged") << QByteArray("\x04\xa3\xf3\x64\x9f") << QByteArray("\xa3\xf3\x64\x9f");
    // The explicit size keeps the NUL and "def" in the stored bytes. The reader still has to
    // consume all seven bytes, which the int that `readsTexts` appends checks.
    QTest::newRow("NUL cuts an 8-bit text") << QByteArray("\x07" "abc\0def", 8) << QByteArray("abc");
    // A wide text is 0xFF, the mark 0xFFFE, then its character count in the same byte-or-escape
    // form, and the reader returns it as Windows-1250 bytes.
    QTest::newRow("Polish letters in 16-bit characters")
        << "\xff" + le16(0xFFFE) + char(9) + utf16(QStringLiteral("Zażółć ĘŚ")) << QByteArray("Za\xbf\xf3\xb3\xe6 \xca\x8c");
    QTest::newRow("300 16-bit characters")
        << "\xff" + le16(0xFFFE) + "\xff" + le16(300) + utf16(w300) << QByteArray(300, '\xea');
    QTest::newRow("NUL cuts a 16-bit text")
        << "\xff" + le16(0xFFFE) + char(5) + utf16(QStringLiteral("ab")) + le16(0) + utf16(QStringLiteral("cd"))
        << QByteArray("ab");
    // After the mark, 0xFFFE is read as a plain count of 65534 rather than as another mark.
    QTest::newRow("65534 16-bit characters, the length after the mark")
        << "\xff" + le16(0xFFFE) + "\xff" + le16(0xFFFE) + utf16(QString(65534, QChar(0x0105))) << QByteArray(65534, '\xb9');
    // A character the code page lacks becomes '?'.
    QTest::newRow("character outside the code page")
        << "\xff" + le16(0xFFFE) + char(3) + utf16(QStringLiteral("a日b")) << QByteArray("a?b");
}

void TestArchiveReader::readsTexts()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, text);

    // An int after the text shows that exactly the text's bytes were taken.
    QByteArray bytes = stored + le32(0x12345678);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchiveReader ar(&buffer);
    QCOMPARE(ar.readString(), text);
    QCOMPARE(ar.readInt(), 0x12345678);
    QVERIFY(buffer.atEnd());
}

// Every character of 16-bit texts, in blocks of 256, and texts with
// surrogates, come out as Qt's Windows-1250 codec converts them.
void TestArchiveReader::readsWideTextsAsTheCodecConvertsThem()
{
    QTextCodec* codec = QTextCodec::codecForName("Windows-1250");
    QStringList texts = {QStringLiteral("a\U0001F600b"), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
                         QStringLiteral("\u00ADmiękki\u200Bpodział\uFEFF")};
    // The blocks D8 to DF are skipped, so no text holds lone or broken surrogates; those are
    // covered by the first entries of `texts`.
    for (int block = 0; block < 0x100; ++block) {
        if (block >= 0xD8 && block <= 0xDF)
            continue;
        QString text;
        for (int low = 0; low < 0x100; ++low) {
            // Code point 0 is left out, since a NUL would cut the text short.
            if (block + low > 0)
                text += QChar(block * 0x100 + low);
        }
        texts << text;
    }
    for (const QString& text : texts) {
        // Every text is written with the 16-bit count form; a block holds at most 256 units, so
        // the count fits.
        QByteArray bytes = "\xff" + le16(0xFFFE) + "\xff" + le16(quint16(text.size())) + utf16(text);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchiveReader ar(&buffer);
        const QByteArray read = ar.readString();
        // On a mismatch the message gives the first code unit in hex, which names the failing
        // block.
        QVERIFY2(read == codec->fromUnicode(text), qPrintable(QString::number(text.at(0).unicode(), 16)));
    }
}

void TestArchiveReader::readsCountsNumbersAndTimes()
{
    // The counts read as 7 from a 16-bit word and as 100000 from the 0xFFFF escape with a 32-bit
    // value. Times follow: a plain 32-bit time, then the word 0x8000000A followed by two 32-bit
    // halves, low half first. The halves 1 and 2 give 0x0000000200000001, and two all-ones halves
    // give -1.
    QByteArray bytes = le16(7) + le16(0xFFFF) + le32(100000) + le32(quint32(-3))
        + QByteArray::fromHex("000000000000f83f") // 1.5
        + le32(1262347384) + le32(quint32(-86400)) + le32(0x8000000A) + le32(0x00000001) + le32(0x00000002)
        + le32(0x8000000A) + le32(0xFFFFFFFF) + le32(0xFFFFFFFF);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchiveReader ar(&buffer);
    QCOMPARE(ar.readCount(), 7u);
    QCOMPARE(ar.readCount(), 100000u);
    QCOMPARE(ar.readInt(), -3);
    QCOMPARE(ar.readDouble(), 1.5);
    QCOMPARE(ar.readTime().seconds, Q_INT64_C(1262347384));
    QCOMPARE(ar.readTime().seconds, Q_INT64_C(-86400));
    QCOMPARE(ar.readTime().seconds, Q_INT64_C(0x0000000200000001));
    QCOMPARE(ar.readTime().seconds, Q_INT64_C(-1));
    QVERIFY(buffer.atEnd());
}

void TestArchiveReader::readsObjectReferences()
{
    const CRecordClass& country = *CRecordClass::find("CCountry");
    // Index 1 is the class, 2 and 3 its first objects, 4 one behind a 32-bit class tag.
    QByteArray bytes = le16(0xFFFF) + le16(1) + le16(8) + "CCountry" + le32(10) + char(1) + "a" // object 2
        + le16(0x8001) + le32(11) + char(1) + "b" // object 3
        + le16(2) // back to object 2
        + le16(0) // null
        + le16(0x7FFF) + le32(0x80000001) + le32(12) + char(1) + "c" // object 4
        + le16(0x7FFF) + le32(3) // back to object 3 with a 32-bit tag
        + le16(0x7FFF) + le32(0); // null with a 32-bit tag
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchiveReader ar(&buffer);
    CRecordStore store;

    // The seven reads match the seven objects of the stream in order. Each one builds a new record
    // in `store`, returns a record already read, or returns null.
    const char* first = ar.readObject(country, store);
    const char* second = ar.readObject(country, store);
    const char* again = ar.readObject(country, store);
    const char* none = ar.readObject(country, store);
    const char* big = ar.readObject(country, store);
    const char* bigBack = ar.readObject(country, store);
    const char* bigNone = ar.readObject(country, store);
    QVERIFY(buffer.atEnd());

    QVERIFY(first && second && big);
    QCOMPARE(CWritten::statement(CRecord(country, first), "country"),
             QByteArray("INSERT INTO country(id, name) VALUES (10,'a');"));
    QCOMPARE(CWritten::statement(CRecord(country, second), "country"),
             QByteArray("INSERT INTO country(id, name) VALUES (11,'b');"));
    QCOMPARE(CWritten::statement(CRecord(country, big), "country"),
             QByteArray("INSERT INTO country(id, name) VALUES (12,'c');"));
    // Records are numbered in the order they were read.
    QCOMPARE(CRecord(country, big).number(), 2u);
    // A back reference yields the very pointer of the earlier read, not a copy.
    QVERIFY(again == first);
    QVERIFY(none == nullptr);
    QVERIFY(bigBack == second);
    QVERIFY(bigNone == nullptr);
}

void TestArchiveReader::laterElementReplacesTheSameKey()
{
    // Three elements whose first and third share the key "1".
    CArchiveWriter w;
    w.count(3);
    quint32 countryClass = 0;
    w.text("1");
    w.newClass("CCountry", 1, &countryClass);
    w.int32(1).text("first");
    w.text("2");
    w.knownClass(countryClass);
    w.int32(2).text("second");
    w.text("1");
    w.knownClass(countryClass);
    w.int32(3).text("third");

    QByteArray bytes = w.bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchiveReader ar(&buffer);
    CRecordStore store;
    CRecordMap map(*CRecordClass::find("CCountry"), store);
    map.Serialize(ar);
    // The repeated key keeps the first element's place but takes the third element's record, so
    // two elements remain.
    QCOMPARE(map.elements().size(), size_t(2));
    QCOMPARE(map.elements()[0].keyText(), QByteArray("1"));
    QCOMPARE(map.elements()[1].keyText(), QByteArray("2"));
    QCOMPARE(CWritten::statement(CRecord(map.recordClass(), map.elements()[0].record), "country"),
             QByteArray("INSERT INTO country(id, name) VALUES (3,'third');"));
    QCOMPARE(CWritten::statement(CRecord(map.recordClass(), map.elements()[1].record), "country"),
             QByteArray("INSERT INTO country(id, name) VALUES (2,'second');"));
}

// Records and keys of every size, from a byte to more than a block, stay
// whole and where they were put while more are kept.
void TestArchiveReader::storeKeepsEveryPieceWhole()
{
    // The sizes mix small pieces with ones past 4096 bytes and several megabytes; 40 pieces run
    // through the list about three times.
    const QVector<int> sizes = {1, 100, 4095, 4096, 4097, 70000, 1, 600000, 3 * 1024 * 1024, 5, 2 * 1024 * 1024, 300000, 7};
    CRecordStore store;
    QVector<const char*> kept;
    QVector<QByteArray> pieces;
    for (int i = 0; i < 40; ++i) {
        const int size = sizes.at(i % sizes.size());
        QByteArray piece(size, Qt::Uninitialized);
        for (int at = 0; at < size; ++at)
            piece[at] = char(i * 31 + at % 251);
        kept << store.keep(piece.constData(), size_t(size));
        pieces << piece;
    }
    // Checked only after all the pieces are kept, so later keeps must neither move nor overwrite
    // earlier pieces.
    for (int i = 0; i < pieces.size(); ++i)
        QVERIFY2(QByteArray::fromRawData(kept.at(i), pieces.at(i).size()) == pieces.at(i), qPrintable(QString::number(i)));
}

void TestArchiveReader::failsOnMalformedArchives_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<int>("cause");
    QTest::addColumn<int>("elementsKept");

    // A class header for CCountry at schema 1, and maps of one, two or three elements with the key
    // "k"; the counts are larger than the elements some rows hold.
    const QByteArray countryClass = le16(0xFFFF) + le16(1) + le16(8) + "CCountry";
    const QByteArray one = le16(1) + char(1) + "k";
    const QByteArray two = le16(2) + char(1) + "k";
    const QByteArray three = le16(3) + char(1) + "k";

    // One byte cannot make a 16-bit count, so this fails with cause 3, the cause the message test
    // words as end of file.
    QTest::newRow("no element count") << QByteArray("\x01") << QByteArray("CCountry") << 3 << 0;
    QTest::newRow("int cut short") << one + countryClass + "\x01\x00" << QByteArray("CCountry") << 3 << 0;
    QTest::newRow("text longer than the file")
        << one + countryClass + le32(1) + "\xff" + le16(0xFFFF) + le32(0x7FFFFFFF) + "abc" << QByteArray("CCountry") << 3 << 0;
    QTest::newRow("16-bit text longer than the file")
        << one + countryClass + le32(1) + "\xff" + le16(0xFFFE) + "\xff" + le16(0xFFFF) + le32(0xFFFFFFFF)
        << QByteArray("CCountry") << 3 << 0;
    QTest::newRow("class name cut short") << one + le16(0xFFFF) + le16(1) + le16(20) + "CCountry" << QByteArray("CCountry") << 3 << 0;
    // The first element is complete, so it stays kept when the second runs out of bytes.
    QTest::newRow("second element cut short")
        << two + countryClass + le32(1) + char(1) + "a" + char(1) + "l" + le16(0x8001) + le32(2) << QByteArray("CCountry") << 3 << 1;
    // Cause 6 is a wrong class, cause 7 a wrong schema and cause 5 a wrong format, as the message
    // rows below word them.
    QTest::newRow("unknown class") << one + le16(0xFFFF) + le16(1) + le16(4) + "CFoo" + le32(1) << QByteArray("CCountry") << 6 << 0;
    QTest::newRow("record of another class")
        << two + countryClass + le32(1) + char(1) + "a" + char(1) + "l" + le16(0xFFFF) + le16(1) + le16(9) + "CProvince" + le32(2)
               + char(1) + "b"
        << QByteArray("CCountry") << 6 << 1;
    // CCountry is fixed, so its schema must be exactly 1.
    QTest::newRow("fixed class of another schema")
        << one + le16(0xFFFF) + le16(2) + le16(8) + "CCountry" + le32(1) + char(1) + "a" << QByteArray("CCountry") << 7 << 0;
    // CBuyer is current at 2, so 3 is rejected, and schema 0 is rejected for the versionable
    // CPayForm too.
    QTest::newRow("versionable class above its schema")
        << one + le16(0xFFFF) + le16(0x8003) + le16(6) + "CBuyer" + le32(1) << QByteArray("CBuyer") << 7 << 0;
    QTest::newRow("versionable class of schema 0")
        << one + le16(0xFFFF) + le16(0x8000) + le16(8) + "CPayForm" + le32(1) << QByteArray("CPayForm") << 7 << 0;
    // Index 9 has not been assigned yet, and index 1 is the class rather than an object.
    QTest::newRow("reference to an object not yet read")
        << two + countryClass + le32(1) + char(1) + "a" + char(1) + "l" + le16(9) << QByteArray("CCountry") << 5 << 1;
    QTest::newRow("object reference to a class")
        << two + countryClass + le32(1) + char(1) + "a" + char(1) + "l" + le16(1) << QByteArray("CCountry") << 5 << 1;
    // 0x8002 uses the class form for index 2, which is an object.
    QTest::newRow("class reference to an object")
        << three + countryClass + le32(1) + char(1) + "a" + char(1) + "l" + le16(0x8001) + le32(2) + char(1) + "b" + char(1)
               + "m" + le16(0x8002)
        << QByteArray("CCountry") << 5 << 2;
    QTest::newRow("class reference before any class") << one + le16(0x8001) << QByteArray("CCountry") << 5 << 0;
    // The 32-bit tag names class index 5, and no object or class has been read yet.
    QTest::newRow("32-bit class reference to nothing")
        << one + le16(0x7FFF) + le32(0x80000005) << QByteArray("CCountry") << 5 << 0;
    // The count asks for 65534 characters and only two follow.
    QTest::newRow("16-bit text of 65534 characters cut short")
        << one + countryClass + le32(1) + "\xff" + le16(0xFFFE) + "\xff" + le16(0xFFFE) + utf16(QStringLiteral("ab"))
        << QByteArray("CCountry") << 3 << 0;
}

void TestArchiveReader::failsOnMalformedArchives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, className);
    QFETCH(int, cause);
    QFETCH(int, elementsKept);

    const Failure failure = readMap(bytes, className);
    QVERIFY(failure.error);
    QCOMPARE(failure.error->kind(), CLoadError::Archive);
    QCOMPARE(failure.error->cause(), cause);
    QCOMPARE(failure.elementsKept, elementsKept);
}

void TestArchiveReader::failingDeviceIsAFileError()
{
    // Opening succeeds; only reading fails, so the error must come from the first read that
    // `readCount` makes.
    BrokenDevice device;
    device.open(QIODevice::ReadOnly);
    CArchiveReader ar(&device);
    try {
        ar.readCount();
        QFAIL("a failing device must fail the reading");
    } catch (const CLoadError& error) {
        QCOMPARE(error.kind(), CLoadError::File);
        // The path is given when the message is built, not stored in the error.
        QCOMPARE(error.message(QStringLiteral("C:\\p\\data\\Buyer.dat")),
                 QStringLiteral("Wyjątek CFileException.\nBłąd pliku danych: C:\\p\\data\\Buyer.dat.\n"
                                "An unspecified error occurred."));
    }
}

void TestArchiveReader::messagesNameKindPathAndCause_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cause");
    QTest::addColumn<QString>("message");

    const QString archive = QStringLiteral("Wyjątek CArchiveException.\nBłąd pliku danych: /d/data/Invoice.dat.\n");
    const QString file = QStringLiteral("Wyjątek CFileException.\nBłąd pliku danych: /d/data/Invoice.dat.\n");
    QTest::newRow("archive end of file") << int(CLoadError::Archive) << 3
                                         << archive + QStringLiteral("Osiągnięty koniec pliku podczas odczytu obiektu.");
    QTest::newRow("archive wrong format") << int(CLoadError::Archive) << 5 << archive + QStringLiteral("Zły format pliku.");
    QTest::newRow("archive wrong class") << int(CLoadError::Archive) << 6
                                         << archive + QStringLiteral("Próba odczytu obiektu do obiektu złego typu.");
    QTest::newRow("archive wrong schema") << int(CLoadError::Archive) << 7
                                          << archive + QStringLiteral("Próba odczytu obiektu z inna wersją klasy.");
    // Causes this table does not name, 8 for archives and 15 for files, get the unknown-error
    // wording.
    QTest::newRow("archive unknown cause") << int(CLoadError::Archive) << 8 << archive + QStringLiteral("Błąd nieznany.");
    QTest::newRow("file disk full") << int(CLoadError::File) << 13 << file + QStringLiteral("The disk is full.");
    QTest::newRow("file unknown cause") << int(CLoadError::File) << 15 << file + QStringLiteral("Błąd nieznany.");
    QTest::newRow("memory") << int(CLoadError::Memory) << 0
                            << QStringLiteral("Wyjątek CMemoryException.\nBłąd pliku danych: /d/data/Invoice.dat.\n"
                                              "Out of memory.");
}

void TestArchiveReader::messagesNameKindPathAndCause()
{
    QFETCH(int, kind);
    QFETCH(int, cause);
    QFETCH(QString, message);
    // The kind is cast back from the int column, and every row uses the same path.
    QCOMPARE(CLoadError(CLoadError::Kind(kind), cause).message(QStringLiteral("/d/data/Invoice.dat")), message);
}

INVOICE_TEST_MAIN(TestArchiveReader)
#include "tst_archivereader.moc"
