#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads PDF files back with the poppler tools, to check what was printed.
class MTestPdf
{
public:
    // A word as pdftotext places it, in points from the page's top left corner.
    struct Word
    {
        QString text;
        double left = 0.0;
        double top = 0.0;
        double right = 0.0;
        double bottom = 0.0;
    };
    using Words = QVector<Word>;

    // A field of pdfinfo ("Pages", "Title"); empty when the file cannot be read.
    static QString info(const QString& fileName, const QString& field);
    // The text of each page as pdftotext gives it with `options`, white space simplified.
    static QStringList pageTexts(const QString& fileName, const QStringList& options = {});
    // The words of each page with their boxes (pdftotext -bbox); empty when the file cannot be read.
    static QList<Words> pageWords(const QString& fileName);
    // The text of the whole file in the order it was drawn (pdftotext -raw), white space
    // simplified, so that a table's rows read cell by cell; ligatures are taken apart.
    static QString drawnText(const QString& fileName);
    // The characters of the whole file in the order they were drawn (pdftotext -raw), without
    // blanks and line ends, so that a text wrapped in a table cell reads whole; ligatures are
    // taken apart.
    static QString drawnLetters(const QString& fileName);
    // Each page rendered at dpi (pdftoppm). A file or a page that cannot be read fails the
    // current test, saying why, and gives no pages: nothing unread is ever compared.
    static QList<QImage> pageImages(const QString& fileName, int dpi);
    // Each page rendered at dpi in shades of grey (Format_Grayscale8); read as pageImages().
    static QList<QImage> grayPageImages(const QString& fileName, int dpi);
    // Only `area` of page `page` (from 1) rendered at dpi in shades of grey, `area` in points
    // from the page's top left corner, a width of 0 reaching to the page's right edge: what a
    // test measures of a large rendering. The image's top left pixel is the page's at
    // floor(area.topLeft() * dpi / 72). Read as pageImages(); a null image when it cannot be.
    static QImage grayPageArea(const QString& fileName, int page, int dpi, const QRectF& area);
};
