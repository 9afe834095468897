/*
 * Tests MSellerLogo against a test database and a temporary logo directory: the arithmetic of
 * reduced(), reading a stored seller_logo row into working files, loading an image file, changing
 * the zoom, removing the logo, rejecting files that are not images, and the preview size limit.
 * initTestCase points MProgramPaths::pathTemp at the database's folder and creates template/logo
 * under it. init then empties the seller_logo table and that directory before every test, so each
 * test starts with no row and no files. storeLogo builds a stored logo directly, without going
 * through MSellerLogo::store. The tests drive the order load or loadImage, setZoom, store,
 * publish, removeWorking.
 */
#include "MTestDatabase.h"
#include "MTestEnvironment.h"
#include "data/program/MProgramPaths.h"
#include "parties/MSellerLogo.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSqlQuery>
#include <QtTest>

// The seller's logo files and its seller_logo row: the preview reduced by the zoom,
// working copies that become the saved files only when the seller is stored.
class TestSellerLogo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void reducedDropsRemaindersAndBoundsTheZoom_data();
    void reducedDropsRemaindersAndBoundsTheZoom();
    void storedLogoBecomesWorkingCopiesWithItsZoom_data();
    void storedLogoBecomesWorkingCopiesWithItsZoom();
    void loadedImageIsStoredWholeAndPublishedReduced();
    void zoomRewritesTheWorkingPreview();
    void zoomWithoutLogoOnlyChangesTheDivisor();
    void removedLogoDeletesRowAndSavedFiles();
    void fileThatIsNoImageKeepsTheLogo();
    void sizeLimitAppliesToTheReducedImage_data();
    void sizeLimitAppliesToTheReducedImage();

private:
    QString writeImage(const QString& name, int width, int height);
    void storeLogo(int idSeller, int width, int height, int zoom);

    MTestDatabase m_db;
};

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads as empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestSellerLogo::initTestCase()
{
    QVERIFY2(m_db.isOpen(), qPrintable(m_db.errorText()));
    // Set once for the whole run, before any MSellerLogo is created; init clears the template/logo
    // directory created below this path.
    MProgramPaths::pathTemp = m_db.path(QStringLiteral("temp/"));
    QVERIFY(QDir().mkpath(MProgramPaths::pathTemp + QStringLiteral("template/logo")));
}

void TestSellerLogo::init()
{
    QSqlQuery query;
    // Every test needs an empty table, so a row left by an earlier test cannot be read back.
    QVERIFY(query.exec(QStringLiteral("DELETE FROM seller_logo")));
    for (const QString& name : QDir(MProgramPaths::pathTemp + QStringLiteral("template/logo")).entryList(QDir::Files))
        QVERIFY(QFile::remove(MProgramPaths::pathTemp + QStringLiteral("template/logo/") + name));
}

// Returns an empty string when saving fails. QImage::save picks the format from the suffix, which
// is how the test writes a .bmp as well as .png files.
QString TestSellerLogo::writeImage(const QString& name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString fileName = m_db.path(name);
    if (!image.save(fileName))
        return QString();
    return fileName;
}

// The state a start of the program leaves: the row and both saved files.
void TestSellerLogo::storeLogo(int idSeller, int width, int height, int zoom)
{
    // The row's data is the PNG encoding of the whole image, written byte for byte like the saved
    // file. The saved preview is that image reduced by the given zoom.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    QVERIFY(image.save(MSellerLogo::savedPath(idSeller)));
    QVERIFY(MSellerLogo::reduced(image, zoom).save(MSellerLogo::savedPreviewPath(idSeller)));

    MTestDatabase::insert(QStringLiteral("seller_logo"), {{QStringLiteral("id_seller"), idSeller},
                                                          {QStringLiteral("zoom"), zoom},
                                                          {QStringLiteral("width"), width},
                                                          {QStringLiteral("height"), height},
                                                          {QStringLiteral("data"), data}});
}

void TestSellerLogo::reducedDropsRemaindersAndBoundsTheZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("expected");

    // Each side is divided by the zoom with integer division: 1201 / 3 is 400 remainder 1, and 502
    // / 3 is 167 remainder 1.
    QTest::newRow("x1 keeps the size") << 1 << QSize(1201, 502);
    QTest::newRow("x3 drops the remainders") << 3 << QSize(400, 167);
    QTest::newRow("x4") << 4 << QSize(300, 125);
    // Zoom is clamped to 1..4, so 0 and -2 keep the full size, and 9 gives 1201 / 4 = 300 and 502
    // / 4 = 125.
    QTest::newRow("zoom 0 counts as x1") << 0 << QSize(1201, 502);
    QTest::newRow("negative zoom counts as x1") << -2 << QSize(1201, 502);
    QTest::newRow("zoom 9 counts as x4") << 9 << QSize(300, 125);
}

void TestSellerLogo::reducedDropsRemaindersAndBoundsTheZoom()
{
    QFETCH(int, zoom);
    QFETCH(QSize, expected);
    QImage image(1201, 502, QImage::Format_RGB32);
    image.fill(Qt::red);
    QCOMPARE(MSellerLogo::reduced(image, zoom).size(), expected);
}

void TestSellerLogo::storedLogoBecomesWorkingCopiesWithItsZoom_data()
{
    QTest::addColumn<int>("storedZoom");
    QTest::addColumn<int>("zoom");

    QTest::newRow("x2") << 2 << 2;
    QTest::newRow("x4") << 4 << 4;
    QTest::newRow("zoom 0 read as x1") << 0 << 1;
    QTest::newRow("zoom 7 read as x4") << 7 << 4;
}

void TestSellerLogo::storedLogoBecomesWorkingCopiesWithItsZoom()
{
    QFETCH(int, storedZoom);
    QFETCH(int, zoom);
    // The saved preview is made with a valid zoom. The row is then rewritten with the raw value,
    // which checks how load reads 0 (as 1) and 7 (as 4).
    storeLogo(5, 800, 400, qBound(1, storedZoom, 4));
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("UPDATE seller_logo SET zoom = %1 WHERE id_seller = 5").arg(storedZoom)));
    // A working file left behind by a dialog closed with its window button.
    QVERIFY(!writeImage(QStringLiteral("stale.png"), 10, 10).isEmpty());
    // A 10 x 10 working file is already present. The 800 x 400 check below shows that load
    // overwrites it from the row instead of keeping it.
    QVERIFY(QFile::copy(m_db.path(QStringLiteral("stale.png")), MSellerLogo::workingPath(5)));

    MSellerLogo logo(5);
    logo.load();

    QCOMPARE(logo.zoom(), zoom);
    QCOMPARE(QImageReader(MSellerLogo::workingPath(5)).size(), QSize(800, 400));
    QVERIFY(logo.hasWorkingPreview());
    // Setting the same zoom still rewrites the working preview. With zoom 4 it becomes 800 / 4 by
    // 400 / 4, that is 200 x 100.
    logo.setZoom(logo.zoom());
    QCOMPARE(logo.workingPreviewSize(), QSize(800 / zoom, 400 / zoom));
}

void TestSellerLogo::loadedImageIsStoredWholeAndPublishedReduced()
{
    // A 1200 x 500 BMP at zoom 3 previews as 400 x 166, because 500 / 3 leaves remainder 2. That
    // is within the 400 x 200 limit.
    const QString fileName = writeImage(QStringLiteral("logo.bmp"), 1200, 500);
    MSellerLogo logo(3);
    logo.setZoom(3);
    QVERIFY(logo.loadImage(fileName));
    QCOMPARE(logo.workingPreviewSize(), QSize(400, 166));
    QVERIFY(!logo.isPreviewTooLarge());

    QString error;
    // store writes the row; publish makes the saved files. Although the source was BMP, the row
    // holds PNG bytes equal to the saved file, so store re-encodes the image.
    QVERIFY2(logo.store(&error), qPrintable(error));
    logo.publish();

    QSqlQuery query(QStringLiteral("SELECT zoom, width, height, data FROM seller_logo WHERE id_seller = 3"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 3);
    QCOMPARE(query.value(1).toInt(), 1200);
    QCOMPARE(query.value(2).toInt(), 500);
    const QByteArray data = query.value(3).toByteArray();
    QVERIFY(data.startsWith("\x89PNG"));
    QCOMPARE(QImage::fromData(data).size(), QSize(1200, 500));

    QFile saved(MSellerLogo::savedPath(3));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), data);
    QCOMPARE(QImageReader(MSellerLogo::savedPreviewPath(3)).size(), QSize(400, 166));
    // removeWorking deletes only the working pair; the saved logo published above stays.
    logo.removeWorking();
    QVERIFY(!QFile::exists(MSellerLogo::workingPath(3)));
    QVERIFY(!QFile::exists(MSellerLogo::workingPreviewPath(3)));
    QVERIFY(QFile::exists(MSellerLogo::savedPath(3)));
}

void TestSellerLogo::zoomRewritesTheWorkingPreview()
{
    MSellerLogo logo(4);
    QVERIFY(logo.loadImage(writeImage(QStringLiteral("wide.png"), 1000, 300)));
    // With no setZoom the divisor is 1, so the preview is the full 1000 x 300, wider and higher
    // than 400 x 200.
    QCOMPARE(logo.workingPreviewSize(), QSize(1000, 300));
    QVERIFY(logo.isPreviewTooLarge());
    logo.setZoom(2);
    QCOMPARE(logo.workingPreviewSize(), QSize(500, 150));
    logo.setZoom(4);
    QCOMPARE(logo.workingPreviewSize(), QSize(250, 75));
    // Zoom changes touch only the preview; the full working image keeps its size.
    QCOMPARE(QImageReader(MSellerLogo::workingPath(4)).size(), QSize(1000, 300));
}

void TestSellerLogo::zoomWithoutLogoOnlyChangesTheDivisor()
{
    // Without a logo, setZoom creates no files. The divisor still applies to a later load: 100 x
    // 60 at zoom 2 gives 50 x 30.
    MSellerLogo logo(6);
    logo.setZoom(2);
    QCOMPARE(logo.zoom(), 2);
    QVERIFY(!logo.hasWorkingLogo());
    QVERIFY(!logo.hasWorkingPreview());

    QVERIFY(logo.loadImage(writeImage(QStringLiteral("later.png"), 100, 60)));
    QCOMPARE(logo.workingPreviewSize(), QSize(50, 30));
}

void TestSellerLogo::removedLogoDeletesRowAndSavedFiles()
{
    // removeWorking before store makes store delete the row, and publish deletes the saved files;
    // no working file is left either.
    storeLogo(7, 300, 100, 1);
    MSellerLogo logo(7);
    logo.load();
    logo.removeWorking();

    QString error;
    QVERIFY2(logo.store(&error), qPrintable(error));
    logo.publish();

    QCOMPARE(MTestDatabase::count(QStringLiteral("seller_logo WHERE id_seller = 7")), 0);
    for (const QString& path : {MSellerLogo::savedPath(7), MSellerLogo::savedPreviewPath(7),
                                MSellerLogo::workingPath(7), MSellerLogo::workingPreviewPath(7)})
        QVERIFY2(!QFile::exists(path), qPrintable(path));
}

void TestSellerLogo::fileThatIsNoImageKeepsTheLogo()
{
    MSellerLogo logo(8);
    QVERIFY(logo.loadImage(writeImage(QStringLiteral("first.png"), 40, 40)));

    QFile text(m_db.path(QStringLiteral("notes.png")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    // Content that is not an image, saved under an image suffix.
    text.write("to nie jest obrazek");
    text.close();

    // The preview bytes are kept so the check below can prove the failed loads neither rewrote nor
    // deleted it.
    const QByteArray preview = readAll(MSellerLogo::workingPreviewPath(8));
    QVERIFY(!preview.isEmpty());
    QVERIFY(!logo.loadImage(text.fileName()));
    // A path that does not exist is rejected in the same way.
    QVERIFY(!logo.loadImage(m_db.path(QStringLiteral("missing.png"))));
    QVERIFY(logo.hasWorkingLogo());
    QCOMPARE(readAll(MSellerLogo::workingPreviewPath(8)), preview);
}

void TestSellerLogo::sizeLimitAppliesToTheReducedImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("tooLarge");

    // The limit is 400 x 200 inclusive, checked on the reduced image. 1200 x 500 at zoom 2 gives
    // 600 x 250 (too large); at zoom 3 it gives 400 x 166 (fits).
    QTest::newRow("400 x 200 fits") << QSize(400, 200) << 1 << false;
    QTest::newRow("401 wide is too wide") << QSize(401, 100) << 1 << true;
    QTest::newRow("201 high is too high") << QSize(100, 201) << 1 << true;
    QTest::newRow("1200 x 500 with x2 is too large") << QSize(1200, 500) << 2 << true;
    QTest::newRow("1200 x 500 with x3 fits") << QSize(1200, 500) << 3 << false;
}

void TestSellerLogo::sizeLimitAppliesToTheReducedImage()
{
    QFETCH(QSize, size);
    QFETCH(int, zoom);
    QFETCH(bool, tooLarge);
    MSellerLogo logo(9);
    logo.setZoom(zoom);
    QVERIFY(logo.loadImage(writeImage(QStringLiteral("limit.png"), size.width(), size.height())));
    QCOMPARE(logo.isPreviewTooLarge(), tooLarge);
}

INVOICE_TEST_MAIN(TestSellerLogo)
#include "tst_sellerlogo.moc"
