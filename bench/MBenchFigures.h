#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QPrinter;
class QTextEdit;

// Small helpers that every benchmark program shares.
namespace MBenchFigures {

// The median of the measured values; machines are noisy, so figures are medians.
double median(QVector<double> values);

// "median [smallest .. largest]" of the measured values.
QString spread(const QVector<double>& values, int decimals = 1);

// Points HOME and the XDG data and configuration folders at `folder`, so that the
// program's folders are made there; before the application object is made.
void useHome(const QString& folder);

// The first `rows` rows of `sql` (all with -1) stepped through the SQLite API on the
// default connection, every column read as text: the floor of any list of them.
void bareRows(const QString& sql, int rows);

// How long `work` took, in milliseconds.
double milliseconds(const std::function<void()>& work);

// How long `work` took, in seconds.
double seconds(const std::function<void()>& work);

// Shows the windows of a benchmark off-screen unless QT_QPA_PLATFORM says otherwise;
// before the application object is made.
void useOffscreen();

// Prints numbers with a decimal point whatever the desktop's locale: the application
// object sets the C library's locale from the environment, and printf() follows it.
// After the application object is made.
void useDecimalPoint();

// The value after `name` among the arguments ("--runs 3"), or `fallback`.
QString optionValue(const QStringList& args, const QString& name, const QString& fallback = QString());

// Closes and removes the default connection between two timed runs.
void closeConnection();

// The start of a benchmark called as `usage` says, with a database file and an
// output folder as its first two arguments: makes the folder and opens the
// database as the default connection. 0 when both are ready, else the exit
// code (2 for wrong arguments, 1 otherwise) after a message on stderr.
int openDatabaseAndOutput(const QStringList& args, const char* usage);

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
qint64 statusKib(const char* field);

// Starts a new peak: the kernel's high-water mark ("VmHWM") falls back to the present size.
void resetPeak();

// The page count pdfinfo gives for a PDF file; 0 when it cannot be read.
int pdfPages(const QString& file);

// Processor seconds of the whole process so far, user and system.
double cpuSeconds();

struct Figure
{
    double wall = 0.0;
    double cpu = 0.0;
};

// Qt alone: each page's HTML, as nextPage gives it until it gives false, imported
// into a text document set up as textEdit's, laid out in pages of its size on its
// device and drawn onto printer at 600 dpi, as the program prints; one page after
// another, on this thread. Returns the figure and the pages drawn.
Figure qtFloor(const std::function<bool(QString*)>& nextPage, QTextEdit* textEdit, QPrinter* printer, int* pages);

} // namespace MBenchFigures
