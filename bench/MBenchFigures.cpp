/*
 * Shared measuring helpers for the benchmark programs. They cover timers for wall and processor
 * time, the median and spread of samples, and environment and locale setup before or after the
 * application object. They also parse arguments and read the process's memory figures under /proc.
 * pdfPages counts pages through the external pdfinfo tool, and bareRows runs a bare SQLite row
 * loop as a lower bound for list reads. qtFloor prints HTML pages with Qt alone as a lower bound
 * for the program's own printing. The functions share no state beyond the default database
 * connection and the process environment.
 */
#include "MBenchFigures.h"

#include "core/MDbOpener.h"
#include "data/db/MSqliteHandle.h"
#include "printing/MTextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPainter>
#include <QPrinter>
#include <QSqlDatabase>
#include <QTextDocument>
#include <QTextEdit>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <clocale>
#include <cstdio>

namespace MBenchFigures {

void bareRows(const QString& sql, int rows)
{
    // The raw sqlite3 handle is taken from the default Qt connection, so the loop bypasses Qt's
    // result layer entirely.
    sqlite3* db = MSqliteHandle::of(QSqlDatabase::database());
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // A statement that fails to prepare is silently skipped, so nothing is stepped for it.
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK)
        return;
    const int columns = sqlite3_column_count(statement);
    // With rows = -1 the counter never equals rows, so stepping stops only when SQLite runs out of
    // rows.
    for (int row = 0; row != rows && sqlite3_step(statement) == SQLITE_ROW; ++row) {
        for (int column = 0; column < columns; ++column)
            sqlite3_column_text(statement, column);
    }
    sqlite3_finalize(statement);
}

double milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

double seconds(const std::function<void()>& work)
{
    return milliseconds(work) / 1e3;
}

QString spread(const QVector<double>& values, int decimals)
{
    // Needs at least one value, as median does.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // The median is padded to eight characters so the columns line up across lines.
    return QStringLiteral("%1 [%2 .. %3]")
        .arg(median(values), 8, 'f', decimals)
        .arg(*low, 0, 'f', decimals)
        .arg(*high, 0, 'f', decimals);
}

void useHome(const QString& folder)
{
    qputenv("HOME", folder.toUtf8());
    qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder + QStringLiteral("/config")).toUtf8());
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    // An odd count picks the middle value and an even one averages the two middle ones, e.g. 4, 1,
    // 3, 2 sorts to 1, 2, 3, 4 and gives 2.5.
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

void closeConnection()
{
    // The temporary QSqlDatabase handle is gone before removeDatabase runs, which Qt needs to drop
    // the connection while nothing still uses it.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void useDecimalPoint()
{
    std::setlocale(LC_NUMERIC, "C");
}

QString optionValue(const QStringList& args, const QString& name, const QString& fallback)
{
    const int at = args.indexOf(name);
    // Only the first occurrence of name counts, and a name given as the last argument gives the
    // fallback.
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

int openDatabaseAndOutput(const QStringList& args, const char* usage)
{
    // args.at(0) is the program; the database must already exist as a file.
    if (args.size() < 3 || !QFileInfo(args.at(1)).isFile()) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    if (!QDir().mkpath(args.at(2)) || !MDbOpener::createConnection(args.at(1))) {
        std::fprintf(stderr, "cannot open %s or create %s\n", qPrintable(args.at(1)), qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}

qint64 statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon in the prefix keeps one field name from matching a longer one that starts with it.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int pdfPages(const QString& file)
{
    QProcess process;
    // If pdfinfo cannot be started or prints no Pages line, the result falls to 0.
    process.start(QStringLiteral("pdfinfo"), {file});
    process.waitForFinished();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return 0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system times are summed, their seconds and microseconds separately.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Figure qtFloor(const std::function<bool(QString*)>& nextPage, QTextEdit* textEdit, QPrinter* printer, int* pages)
{
    QElapsedTimer clock;
    // Both clocks start before the printer setup, so opening the painter counts in the figure.
    clock.start();
    const double cpuStart = cpuSeconds();

    QTextDocument* model = textEdit->document();
    QPaintDevice* device = model->documentLayout()->paintDevice();
    const QSizeF pageSize = model->pageSize();
    printer->setResolution(600);
    QPainter painter(printer);
    const QRect pageRect = printer->pageLayout().paintRectPixels(printer->resolution());
    // The first scale maps the editor device's dots to the printer's, e.g. 96 to 600 dpi gives
    // 6.25; the second then stretches the page size to fill the paint rectangle.
    const qreal scaleX = printer->logicalDpiX() / qreal(device->logicalDpiX());
    const qreal scaleY = printer->logicalDpiY() / qreal(device->logicalDpiY());
    painter.scale(scaleX, scaleY);
    painter.scale(pageRect.width() / (pageSize.width() * scaleX), pageRect.height() / (pageSize.height() * scaleY));
    const QRectF body(QPointF(0, 0), pageSize);

    bool first = true;
    *pages = 0;
    // pages counts the HTML pieces that nextPage delivered, not the printed pages, which can be
    // more when a piece spills over.
    for (QString html; nextPage(&html); ++*pages) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        document.setDefaultFont(model->defaultFont());
        document.setDefaultTextOption(model->defaultTextOption());
        document.setDocumentMargin(model->documentMargin());
        // Each piece gets a fresh document laid out on the editor's paint device with its font,
        // options, margin and page size, so it paginates as the editor would.
        document.documentLayout()->setPaintDevice(device);
        document.setPageSize(pageSize);
        document.setHtml(html);
        // The HTML text is dropped once imported, so only the document holds the page.
        html.clear();
        for (int page = 1; page <= document.pageCount(); ++page) {
            // newPage is called between pages only, across all pieces, never before the first.
            if (!first)
                printer->newPage();
            first = false;
            MTextPrinter::printPage(page, &painter, &document, body);
        }
    }
    // Ending the painter before reading the clocks makes finishing the output part of the figure.
    painter.end();
    return {clock.nsecsElapsed() / 1e9, cpuSeconds() - cpuStart};
}

} // namespace MBenchFigures
