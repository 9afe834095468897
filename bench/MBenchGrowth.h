#pragma once

#include "MBenchFigures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class MInvoiceDbView;

// What the benchmarks share that tell how a piece of everyday work grows with the
// database: generated databases of a small and a large number of documents (a
// tenth as many buyers, a twentieth as many products), each with the same hundred
// documents of March 2027 added after its ten generated years, so that the work on
// that month is the same work at both sizes; the two timed in alternating pairs,
// wall and the thread's processor time, and their ratio.
//
// The databases are kept in a folder for later runs: generating 300 000 documents
// takes minutes.
namespace MBenchGrowth {

// The month whose documents are added.
QDate addedMonth();

// The ids of the added documents, on the default connection.
QList<int> addedIds();

// The folder of the kept databases: the value of --folder, else "morva-bench" in
// the temporary folder.
QString folder(const QStringList& args);

// The sizes compared: --documents SMALL,LARGE, else 10 000 and 300 000.
QList<int> sizes(const QStringList& args);

// The database of `documents` with the added month in `folder`, made there when it
// is missing from the generated one, itself generated when missing; empty text,
// after a message on stderr, when it cannot be. The default connection is left
// closed.
QString database(const QString& folder, int documents);

// The small and the large database of the arguments (each as `database` gives it):
// empty when one cannot be made.
QStringList databases(const QStringList& args);

struct Samples
{
    QVector<double> wall; // ms
    QVector<double> cpu;  // ms of the thread that did the work
};

// `runs` pairs of `work` on the small (0) and the large (1) database, the small one
// first in even pairs and the large one first in odd ones, after one pair that is
// not counted; `work` returns its figure in seconds, which fill `samples` [0] and [1].
void alternate(int runs, const std::function<MBenchFigures::Figure(int)>& work, Samples samples[2]);

// One line of figures: the medians [smallest .. largest] at both sizes, wall and
// processor, and the large / small ratios of the medians.
void print(const char* what, const QList<int>& sizes, const Samples samples[2]);

// Processor seconds of the calling thread so far.
double threadCpuSeconds();

// The figure of `work`, wall and the calling thread's processor time.
MBenchFigures::Figure measure(const std::function<void()>& work);

// The pairs that "--runs N" asks for (3 unless told); 0 when "--help" asked for the usage
// of `benchmark`, which is then printed.
int pairsAsked(const QStringList& args, const char* benchmark);

// The order of the two sizes in pair `pair`: small first in even pairs, large first in odd.
QList<int> pairOrder(int pair);

// Opens `database` as the default connection, as the program opens its file, with its
// options loaded. False after a message on stderr.
bool open(const QString& database);

// The sales list of the default connection shown off-screen, 1200 by 800, in its default
// order with its filter panel and its rows read as they are shown, after `options` (key,
// value) are set; its filter tree counted beside it, as after the first seconds of work.
// The start's reads beside the window are to be cancelled once the list is gone.
std::unique_ptr<MInvoiceDbView> showSalesList(const QList<QPair<QString, QString>>& options);

// Runs `work` once and adds its wall and thread processor time to `samples`, in ms.
void measure(Samples* samples, const std::function<void()>& work);
// "median [smallest .. largest]" of wall and processor time.
QString medians(const Samples& samples);
// The large size's medians divided by the small size's: "wall x / cpu x".
QString ratios(const Samples& large, const Samples& small);

} // namespace MBenchGrowth
