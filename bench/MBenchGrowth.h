#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class MInvoiceDbView;

// What the benchmarks of everyday work that must not grow with the database share: two
// databases made by the generator (MBenchDatabase), 10 000 and 300 000 documents, each
// with a tenth as many buyers and a twentieth as many products, and each with the same
// hundred documents of March 2027 added as the invoice editor saves them; the figures are
// taken in pairs, one at each size in alternating order, and the large size's median
// divided by the small one's.
namespace MBenchGrowth {

const int smallDocuments = 10000;
const int largeDocuments = 300000;

struct Database
{
    QString file;
    int documents = 0;
};

// The usage of the arguments that databases() reads.
extern const char* const usage;

// The two databases named by "--small FILE" and "--large FILE", "--documents N" giving
// the large size; without a file, one in `folder`. Each is ready for use: generated when
// its file does not exist (and kept, so that later runs reuse it), the hundred documents
// of March 2027 added when it does not hold them. Empty, after a message on stderr, when
// one cannot be made ready. Uses and then removes the default connection.
QList<Database> databases(const QStringList& args, const QString& folder);

// Opens `database` as the default connection, as the program opens its file, with its
// options loaded. False after a message on stderr.
bool open(const Database& database);

// The hundred documents of March 2027 saved into the database of the default connection
// as the invoice editor saves them: VAT invoices of the first seller, five each to the
// first twenty buyers, of 1 to 10 lines of the products, issued from the 1st to the 31st.
// The same at every size of the generated database. False, after a message on stderr,
// when one is not saved; none is then kept.
bool addMarch2027();
// How many documents of March 2027 the default connection's database holds.
int march2027Documents();

// The pairs that "--runs N" asks for (3 unless told); 0 when "--help" asked for the usage
// of `benchmark`, which is then printed.
int pairsAsked(const QStringList& args, const char* benchmark);

// The sales list of the default connection shown off-screen, 1200 by 800, in its default
// order with its filter panel and its rows read as they are shown, after `options` (key,
// value) are set; its filter tree counted beside it, as after the first seconds of work.
// The start's reads beside the window are to be cancelled once the list is gone.
std::unique_ptr<MInvoiceDbView> showSalesList(const QList<QPair<QString, QString>>& options);

// The order of the two sizes in pair `pair`: small first in even pairs, large first in odd.
QList<int> pairOrder(int pair);

// Wall and processor time (of the calling thread) of the measured runs, in ms.
struct Figures
{
    QVector<double> wall;
    QVector<double> cpu;
};
// Runs `work` once and adds its wall and thread processor time to `figures`.
void measure(Figures* figures, const std::function<void()>& work);
// "median [smallest .. largest]" of wall and processor time.
QString medians(const Figures& figures);
// The large size's medians divided by the small size's: "wall x / cpu x".
QString ratios(const Figures& large, const Figures& small);

} // namespace MBenchGrowth
