#include "MTestPdf.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtMath>
#include <QtTest>

namespace {

// How long a poppler tool may take: well above a large rendering on a loaded machine, and
// below CTest's bound of the whole test.
const int toolMilliseconds = 240000;

// Whether `process` ended within the bound; when it did not, it is killed and the current
// test fails naming the tool and the file, as a result it never gave is never compared.
bool finished(QProcess& process, const QString& fileName)
{
    if (process.waitForFinished(toolMilliseconds))
        return true;
    const bool started = process.state() != QProcess::NotRunning;
    process.kill();
    process.waitForFinished(5000);
    const QString why = started ? QStringLiteral("did not finish within %1 s").arg(toolMilliseconds / 1000)
                                : QStringLiteral("did not run: %1").arg(process.errorString());
    QTest::qFail(qPrintable(QStringLiteral("%1 on %2 %3")
                                .arg(process.program(), QDir::toNativeSeparators(fileName), why)),
                 __FILE__, __LINE__);
    return false;
}

} // namespace

QString MTestPdf::info(const QString& fileName, const QString& field)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {fileName});
    if (!finished(process, fileName) || process.exitCode() != 0)
        return QString();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return QString();
}

QStringList MTestPdf::pageTexts(const QString& fileName, const QStringList& options)
{
    QStringList texts;
    const int pages = info(fileName, QStringLiteral("Pages")).toInt();
    for (int page = 1; page <= pages; ++page) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"),
                      options + QStringList{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                            QString::number(page), fileName, QStringLiteral("-")});
        if (!finished(process, fileName))
            return {};
        texts.append(QString::fromUtf8(process.readAllStandardOutput()).simplified());
    }
    return texts;
}

QList<MTestPdf::Words> MTestPdf::pageWords(const QString& fileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fileName, QStringLiteral("-")});
    if (!finished(process, fileName) || process.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression wordPattern(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<Words> pages;
    const QStringList parts = html.split(QStringLiteral("<page "));
    for (int i = 1; i < parts.size(); ++i) {
        Words words;
        auto it = wordPattern.globalMatch(parts.at(i));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // The words are XHTML text: markup characters printed on the page come escaped.
            QString text = match.captured(5);
            text.replace(QLatin1String("&lt;"), QLatin1String("<"))
                .replace(QLatin1String("&gt;"), QLatin1String(">"))
                .replace(QLatin1String("&quot;"), QLatin1String("\""))
                .replace(QLatin1String("&apos;"), QLatin1String("'"))
                .replace(QLatin1String("&amp;"), QLatin1String("&"));
            words.append({text, match.captured(1).toDouble(), match.captured(2).toDouble(),
                          match.captured(3).toDouble(), match.captured(4).toDouble()});
        }
        pages.append(words);
    }
    return pages;
}

namespace {

// The text of the whole file in the order it was drawn, ligatures taken apart.
QString rawText(const QString& fileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), fileName, QStringLiteral("-")});
    if (!finished(process, fileName) || process.exitCode() != 0)
        return QString();
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // All of them, as a random name in a printed path may hold any: "ff", "ffi" too.
    const QStringList letters = {QStringLiteral("ff"), QStringLiteral("fi"),  QStringLiteral("fl"),
                                 QStringLiteral("ffi"), QStringLiteral("ffl"), QStringLiteral("st"),
                                 QStringLiteral("st")};
    for (int i = 0; i < letters.size(); ++i)
        text.replace(QChar(0xfb00 + i), letters.at(i));
    return text;
}

} // namespace

QString MTestPdf::drawnText(const QString& fileName)
{
    return rawText(fileName).simplified();
}

QString MTestPdf::drawnLetters(const QString& fileName)
{
    return rawText(fileName).remove(QRegularExpression(QStringLiteral("\\s")));
}

namespace {

// Fails the current test: what cannot be read back is never compared, as two
// renderings that were never read would compare equal.
void failReading(const QString& fileName, const QString& why)
{
    QTest::qFail(qPrintable(QDir::toNativeSeparators(fileName) + QStringLiteral(": ") + why), __FILE__, __LINE__);
}

// The images that pdftoppm wrote one after another: raw PGM files ("P5", a header of
// three numbers and then the pixels) or PNG files (each ending with its IEND chunk).
// A piece cut short is kept as it is, to be found unreadable.
QList<QByteArray> splitImages(const QByteArray& data, bool gray)
{
    QList<QByteArray> pieces;
    static const QByteArray pngEnd = QByteArrayLiteral("\0\0\0\0IEND\xAE\x42\x60\x82");
    static const QRegularExpression pgmHeader(QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s"));
    for (int at = 0; at < data.size();) {
        int end = data.size();
        if (gray) {
            const QRegularExpressionMatch header = pgmHeader.match(QString::fromLatin1(data.mid(at, 64)));
            if (header.hasMatch()) {
                const qint64 bytes = header.captured(1).toLongLong() * header.captured(2).toLongLong()
                    * (header.captured(3).toInt() > 255 ? 2 : 1);
                end = int(qMin<qint64>(data.size(), at + header.capturedLength(0) + bytes));
            }
        } else {
            const int found = data.indexOf(pngEnd, at);
            if (found >= 0)
                end = found + pngEnd.size();
        }
        pieces << data.mid(at, end - at);
        at = end;
    }
    return pieces;
}

// Pages `first` to `last` rendered by pdftoppm with `options`, read from its standard
// output rather than from files, which a full disk would leave cut while pdftoppm
// ends well. Each page that cannot be read fails the current test, and then no page
// is returned.
QList<QImage> renderedPages(const QString& fileName, int first, int last, const QStringList& options, bool gray)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  QStringList{QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"), QString::number(last),
                              gray ? QStringLiteral("-gray") : QStringLiteral("-png")}
                      + options + QStringList{fileName});
    if (!finished(process, fileName))
        return {};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString told = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        failReading(fileName, QStringLiteral("pdftoppm failed: %1").arg(told.isEmpty() ? process.errorString() : told));
        return {};
    }
    const QList<QByteArray> pieces = splitImages(process.readAllStandardOutput(), gray);
    const int pages = last - first + 1;
    if (pieces.size() != pages) {
        failReading(fileName, QStringLiteral("pdftoppm gave %1 of pages %2 to %3").arg(pieces.size()).arg(first).arg(last));
        return {};
    }
    QList<QImage> images;
    for (int i = 0; i < pages; ++i) {
        const QImage image = QImage::fromData(pieces.at(i), gray ? "PGM" : "PNG");
        if (image.isNull()) {
            failReading(fileName, QStringLiteral("page %1, rendered by pdftoppm, cannot be read (%2 bytes)")
                                      .arg(first + i)
                                      .arg(pieces.at(i).size()));
            return {};
        }
        images << (gray ? image.convertToFormat(QImage::Format_Grayscale8) : image);
    }
    return images;
}

// Every page of the file rendered at dpi.
QList<QImage> everyPage(const QString& fileName, int dpi, bool gray)
{
    const int pages = MTestPdf::info(fileName, QStringLiteral("Pages")).toInt();
    if (pages <= 0) {
        failReading(fileName, QStringLiteral("pdfinfo finds no pages in it"));
        return {};
    }
    return renderedPages(fileName, 1, pages, {QStringLiteral("-r"), QString::number(dpi)}, gray);
}

} // namespace

QList<QImage> MTestPdf::pageImages(const QString& fileName, int dpi)
{
    return everyPage(fileName, dpi, false);
}

QList<QImage> MTestPdf::grayPageImages(const QString& fileName, int dpi)
{
    return everyPage(fileName, dpi, true);
}

QImage MTestPdf::grayPageArea(const QString& fileName, int page, int dpi, const QRectF& area)
{
    const auto pixels = [dpi](double points) { return QString::number(qFloor(points * dpi / 72.0)); };
    const auto size = [dpi](double points) { return QString::number(qCeil(points * dpi / 72.0)); };
    const QStringList options{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-x"), pixels(area.left()),
                              QStringLiteral("-y"), pixels(area.top()), QStringLiteral("-W"), size(area.width()),
                              QStringLiteral("-H"), size(area.height())};
    return renderedPages(fileName, page, page, options, true).value(0);
}
