/*
 * Checks MQrCode against independent references: its modules against the qrencode command's ASCII
 * output, its image pixels against its own modules, its saved PNG against a decoder, and its
 * display size and HTML element against fixed numbers. The data-driven slots each pair a `_data`
 * table with a body that fetches its columns. All tests that write PNGs share `m_dir`, each in its
 * own subfolder. The qrencode program must be on the PATH, or the module test fails with a
 * message.
 */
#include "MQrDecode.h"
#include "MTestEnvironment.h"
#include "data/paper/MQrCode.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The payment QR code as a picture: the symbol libqrencode makes, the image drawn from it,
// the PNG file a banking application must be able to read, and the element that shows it.
class TestQrCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void modulesMatchTheQrencodeCommand_data();
    void modulesMatchTheQrencodeCommand();
    void imageDrawsEveryModule_data();
    void imageDrawsEveryModule();
    void savedPngDecodesToTheText_data();
    void savedPngDecodesToTheText();
    void displaySize_data();
    void displaySize();
    void elementNamesTheFileByTheTextsMd5_data();
    void elementNamesTheFileByTheTextsMd5();
    void noElementWithoutAPicture_data();
    void noElementWithoutAPicture();

private:
    // One temporary directory for every PNG this test writes; it is valid only if `initTestCase`
    // passed and is removed with the test object.
    QTemporaryDir m_dir;
};

namespace {

// A payment text as documents carry it, and one with every field at its longest
// (20-character name, 32-character number, both of two-byte Polish letters), which no
// longer fits a version-5 symbol.
const QString shortPayment = QStringLiteral("5260250274|PL|61109010140000071219812874|000123456|Firma|FV 1/2026|||");
// fromUtf8 reads the literal's bytes as UTF-8, so each Polish letter is one QChar here but two
// bytes once `toUtf8` is applied, and the byte count decides the symbol size.
const QString longestPayment = QString::fromUtf8("5260250274|PL|61109010140000071219812874|999999999|"
                                                 "Łąkowa Żółć Ślęża Sp|ŻÓŁĆ-ŚĄĘ-ŹŃ-ŁÓDŹ-GĘŚLĄ-JAŹŃ-1234|||");

// The modules of `-t ASCII` output: two characters per module, "##" dark.
QStringList qrencodeRows(const QString& text)
{
    QProcess qrencode;
    // `-v 5` asks for at least version 5, error level L and no quiet zone; qrencode moves to a
    // larger version by itself when the text does not fit, which is how the longest payment comes
    // out 41 modules wide.
    qrencode.start(QStringLiteral("qrencode"), {QStringLiteral("-v"), QStringLiteral("5"), QStringLiteral("-l"),
                                                QStringLiteral("L"), QStringLiteral("-m"), QStringLiteral("0"),
                                                QStringLiteral("-t"), QStringLiteral("ASCII"), QStringLiteral("-o"),
                                                QStringLiteral("-")});
    // An empty list stands for "qrencode could not run"; the caller turns it into a failure
    // message.
    if (!qrencode.waitForStarted())
        return {};
    qrencode.write(text.toUtf8());
    // Closing stdin gives qrencode the end of its input; without it the process would wait for
    // more text until `waitForFinished` times out.
    qrencode.closeWriteChannel();
    if (!qrencode.waitForFinished() || qrencode.exitCode() != 0)
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so the row count equals the
    // symbol width.
    return QString::fromLatin1(qrencode.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool isBlack(const QImage& image, int x, int y)
{
    // A gray threshold of 128 judges a pixel the same way for the Mono image and the ARGB32 one.
    return qGray(image.pixel(x, y)) < 128;
}

}

void TestQrCode::initTestCase()
{
    // Without a usable temporary directory every later PNG would have nowhere to go.
    QVERIFY(m_dir.isValid());
}

void TestQrCode::modulesMatchTheQrencodeCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    QTest::newRow("short ascii") << QStringLiteral("abc") << 37;
    QTest::newRow("payment") << shortPayment << 37;
    QTest::newRow("mixed case stays case-sensitive") << QStringLiteral("Faktura fv/1/2026 ABC abc") << 37;
    // Width follows 17 + 4 × version: version 5 gives 37, version 6 gives 41.
    QTest::newRow("longest payment needs version 6") << longestPayment << 41;
}

void TestQrCode::modulesMatchTheQrencodeCommand()
{
    QFETCH(QString, text);
    QFETCH(int, width);

    const QStringList rows = qrencodeRows(text);
    QVERIFY2(!rows.isEmpty(), "qrencode (Debian package qrencode) did not run");

    const MQrCode code = MQrCode::encode(text);
    QVERIFY(!code.isNull());
    QCOMPARE(code.width(), width);
    QCOMPARE(rows.size(), width);
    for (int r = 0; r < width; ++r) {
        // Each qrencode row holds two characters per module, so a width of 37 means 74 characters.
        QCOMPARE(rows.at(r).size(), 2 * width);
        QString ours;
        for (int c = 0; c < width; ++c)
            ours += code.isDark(r, c) ? QStringLiteral("##") : QStringLiteral("  ");
        QCOMPARE(ours, rows.at(r));
    }
}

void TestQrCode::imageDrawsEveryModule_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("argb");
    QTest::addColumn<int>("format");

    QTest::newRow("paper, scale 8") << 8 << false << int(QImage::Format_Mono);
    QTest::newRow("preview, scale 8") << 8 << true << int(QImage::Format_ARGB32);
    QTest::newRow("paper, scale 3") << 3 << false << int(QImage::Format_Mono);
    // With scale 0 the image still uses one pixel per module, as `qMax(scale, 1)` below expects.
    QTest::newRow("scale 0 counts as 1") << 0 << true << int(QImage::Format_ARGB32);
}

void TestQrCode::imageDrawsEveryModule()
{
    QFETCH(int, scale);
    QFETCH(bool, argb);
    QFETCH(int, format);

    const MQrCode code = MQrCode::encode(shortPayment);
    QCOMPARE(code.width(), 37);
    const QImage image = code.image(scale, argb);
    // Module edge in pixels; for scale 3 the image is 37 × 3 = 111 pixels square.
    const int module = qMax(scale, 1);
    QCOMPARE(image.size(), QSize(37 * module, 37 * module));
    QCOMPARE(int(image.format()), format);

    for (int r = 0; r < 37; ++r) {
        for (int c = 0; c < 37; ++c) {
            // Both corners of the module, so that a shifted or shrunk square shows.
            QCOMPARE(isBlack(image, c * module, r * module), code.isDark(r, c));
            QCOMPARE(isBlack(image, c * module + module - 1, r * module + module - 1), code.isDark(r, c));
        }
    }
}

void TestQrCode::savedPngDecodesToTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("preview");

    QTest::newRow("payment, paper") << shortPayment << false;
    QTest::newRow("payment, preview") << shortPayment << true;
    QTest::newRow("longest payment, paper") << longestPayment << false;
    QTest::newRow("longest payment, preview") << longestPayment << true;
}

void TestQrCode::savedPngDecodesToTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, preview);

    const QString folder = m_dir.path() + QStringLiteral("/decode/");
    QVERIFY(QDir().mkpath(folder));
    // Arguments are 96 × 96 dpi, a 20 × 20 mm display size and scale 8; a non-empty element means
    // the PNG was written.
    QVERIFY(!MQrCode::htmlImage(text, folder, preview, 96, 96, 20, 20, 8).isEmpty());

    const QImage saved(folder + MQrCode::fileName(text, preview));
    QCOMPARE(saved.size(), QSize(296, 296));
    // The decoded bytes are compared with the text's UTF-8, so multibyte letters must survive
    // encoding, saving and decoding.
    QCOMPARE(decodeQrPng(folder + MQrCode::fileName(text, preview), folder + QStringLiteral("framed.png")),
             text.toUtf8());
}

void TestQrCode::displaySize_data()
{
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<int>("widthMM");
    QTest::addColumn<int>("heightMM");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("expected");

    // 20 mm at 96 dpi is 20 / 25.4 × 96 ≈ 75.59 pixels; at scale 1 this rounds to 76, while at
    // scale 8 the expected size is 75.
    QTest::newRow("96 dpi, 20 mm, scale 8") << 96 << 96 << 20 << 20 << 8 << QSize(75, 75);
    QTest::newRow("rounded at scale 1") << 96 << 96 << 20 << 20 << 1 << QSize(76, 76);
    QTest::newRow("scale 0 counts as 1") << 96 << 96 << 20 << 20 << 0 << QSize(76, 76);
    QTest::newRow("negative scale counts as 1") << 96 << 96 << 20 << 20 << -4 << QSize(76, 76);
    // Each axis on its own: 20 mm at 300 dpi ≈ 236.2 gives 236, and 30 mm at 96 dpi ≈ 113.4 gives
    // 113.
    QTest::newRow("each axis its own dpi and size") << 300 << 96 << 20 << 30 << 8 << QSize(236, 113);
}

void TestQrCode::displaySize()
{
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(int, widthMM);
    QFETCH(int, heightMM);
    QFETCH(int, scale);
    QFETCH(QSize, expected);

    QCOMPARE(MQrCode::displaySize(dpiX, dpiY, widthMM, heightMM, scale), expected);
}

void TestQrCode::elementNamesTheFileByTheTextsMd5_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("paper") << false << QStringLiteral("qrcode_");
    QTest::newRow("preview") << true << QStringLiteral("qrcode_preview_");
}

void TestQrCode::elementNamesTheFileByTheTextsMd5()
{
    QFETCH(bool, preview);
    QFETCH(QString, prefix);

    const QString folder = m_dir.path() + QStringLiteral("/names/");
    QVERIFY(QDir().mkpath(folder));
    // `toHex` gives lowercase hex of the MD5 of the text's UTF-8 bytes, the form the expected path
    // uses.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(shortPayment.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString path = folder + prefix + md5 + QStringLiteral(".png");

    const QString element = MQrCode::htmlImage(shortPayment, folder, preview, 96, 96, 20, 20, 8);
    // The 75 × 75 here matches the displaySize row for 96 dpi, 20 mm, scale 8.
    QCOMPARE(element, QStringLiteral("<img src=\"%1\" width=\"75\" height=\"75\" border=\"0\">").arg(path));
    QVERIFY(QFileInfo(path).isFile());
    // A second run of the same text writes the same file again.
    QVERIFY(QFile::remove(path));
    QCOMPARE(MQrCode::htmlImage(shortPayment, folder, preview, 96, 96, 20, 20, 8), element);
    // The rewritten file is again 296 pixels square.
    QCOMPARE(QImage(path).size(), QSize(296, 296));
}

void TestQrCode::noElementWithoutAPicture_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("folderAtThePngsPath");

    QTest::newRow("empty text") << QString() << false;
    // Eight thousand characters exceed what any QR version can hold, so no symbol can be made.
    QTest::newRow("text beyond any symbol") << QString(8000, QLatin1Char('x')) << false;
    QTest::newRow("png cannot be written") << shortPayment << true;
}

void TestQrCode::noElementWithoutAPicture()
{
    QFETCH(QString, text);
    QFETCH(bool, folderAtThePngsPath);

    const QString folder = m_dir.path() + QStringLiteral("/blocked/");
    QVERIFY(QDir().mkpath(folder));
    if (folderAtThePngsPath)
        QVERIFY(QDir().mkpath(folder + MQrCode::fileName(text, false)));

    // In all three cases the result is an empty string rather than an `<img>` element pointing at
    // a missing file.
    QCOMPARE(MQrCode::htmlImage(text, folder, false, 96, 96, 20, 20, 8), QString());
}

INVOICE_TEST_MAIN(TestQrCode)
#include "tst_qrcode.moc"
