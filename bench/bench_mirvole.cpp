// The converter mirvole on generated old data folders of 1 000, 10 000 and
// 100 000 documents, side by side with the floor of its work: reading its
// input files and writing as many bytes as its output, committed to the disk
// as the converter commits its file. Prints per size the medians of the wall
// times and their ratio (taken run by run), the converter's peak resident
// memory beyond what a start on an empty folder takes, against the size of
// its input, and the growth from the smallest size to the largest.
//
// With --reference, another build of the converter (an earlier version, say)
// runs on a copy of the same folder in the same rounds, and its output must
// be the same byte for byte.
//
// Usage: bench_mirvole [runs] [--invoices 1000,10000,100000] [--mirvole PATH]
//                      [--reference PATH] [--folder DIR]

#include "CLegacyDataGenerator.h"
#include "MBenchFigures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

// Declared here so posix_spawn can hand this process's own environment to each converter it
// starts.
extern char** environ;

using MBenchFigures::median;
using MBenchFigures::optionValue;
using MBenchFigures::spread;

namespace {

// Each read and write of floorRun moves this many bytes; the one buffer of this size serves both
// the reading and the writing.
constexpr qint64 chunk = 64 * 1024;

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// Figures of one run: wall time, processor time in user and system mode together, and peak
// resident memory; floorRun leaves peakMegabytes at 0.
struct ChildRun
{
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    double peakMegabytes = 0;
};

// Runs a program without arguments and waits for it, with the system's own
// account of its peak resident memory; stderr goes to `errors`.
ChildRun runChild(const QString& program, const QString& errors)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray errorPath = QFile::encodeName(errors);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The converter's stdout is discarded so it cannot mix with the report; stderr is created or
    // truncated at each start, so the file holds the last run's errors only.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv holds only the program's path as argv[0]; posix_spawn does not search PATH, so
    // `program` must be a path to the file.
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
    // The clock starts before the spawn, so the wall time includes creating and loading the
    // process.
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; any nonzero value means no
    // child exists to wait for.
    const int started = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        fail(QStringLiteral("cannot start %1").arg(program));
    int status = 0;
    rusage usage{};
    // wait4 blocks until this one child ends and fills `usage` with that child's resources alone,
    // not with those of the earlier children.
    if (wait4(pid, &status, 0, &usage) != pid)
        fail(QStringLiteral("lost %1").arg(program));
    ChildRun run;
    run.milliseconds = timer.nsecsElapsed() / 1e6;
    // A child that was killed, or that exits with a nonzero code, ends the whole benchmark; the
    // raw wait status is printed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 ended with status %2").arg(program).arg(status));
    // On Linux ru_maxrss is in kilobytes, e.g. 51200 becomes 50.0 MB.
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    // Example: user 1 s 250000 µs and system 0 s 500000 µs give 1000 + 750 = 1750 ms.
    run.cpuMilliseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}

QStringList inputFiles(const QString& dataPath)
{
    // Only regular files matching *.dat, sorted by name, so mirvole.sql and floor.out in the same
    // folder are never read, counted or copied as input.
    return QDir(dataPath).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
}

qint64 inputBytes(const QString& dataPath)
{
    qint64 bytes = 0;
    for (const QString& name : inputFiles(dataPath))
        bytes += QFileInfo(QDir(dataPath).filePath(name)).size();
    return bytes;
}

// What any converter must do at least: read every input file and write as
// many bytes as the output, committed as the converter commits it.
ChildRun floorRun(const QString& dataPath, qint64 outputBytes)
{
    // The floor runs inside this process, so its processor time is the difference of this
    // process's own count; its peak is not taken.
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = MBenchFigures::cpuSeconds();
    QByteArray buffer(int(chunk), Qt::Uninitialized);
    for (const QString& name : inputFiles(dataPath)) {
        QFile input(QDir(dataPath).filePath(name));
        if (!input.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(input.fileName()));
        // The bytes are read and dropped; the loop stops at end of file (0) or on a read error
        // (-1).
        while (input.read(buffer.data(), chunk) > 0) {
        }
    }
    // QSaveFile writes to a temporary file and puts it under floor.out only on commit, so an
    // earlier floor.out is replaced as a whole.
    QSaveFile output(QDir(dataPath).filePath(QStringLiteral("floor.out")));
    if (!output.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the floor's file"));
    // Example: 150 KiB of output is written as 64, 64 and 22 KiB; `left` may end below zero, which
    // ends the loop.
    for (qint64 left = outputBytes; left > 0; left -= chunk) {
        const qint64 size = qMin(left, chunk);
        if (output.write(buffer.constData(), size) != size)
            fail(QStringLiteral("cannot write the floor's file"));
    }
    // If commit fails the temporary file is discarded and the run ends the benchmark.
    if (!output.flush() || !output.commit())
        fail(QStringLiteral("cannot write the floor's file"));
    ChildRun run;
    run.milliseconds = timer.nsecsElapsed() / 1e6;
    run.cpuMilliseconds = (MBenchFigures::cpuSeconds() - cpuBefore) * 1e3;
    return run;
}

// A folder with a copy of the converter and a "data" folder beside it.
QString stage(const QString& folder, const QString& converter)
{
    // An existing copy is removed first because QFile::copy does not overwrite; the permissions
    // are copied so the executable bit survives.
    const QString program = folder + QStringLiteral("/mirvole");
    if (!QDir().mkpath(folder + QStringLiteral("/data")) || (QFile::exists(program) && !QFile::remove(program))
        || !QFile::copy(converter, program) || !QFile::setPermissions(program, QFile::permissions(converter)))
        fail(QStringLiteral("cannot stage the converter in %1").arg(folder));
    return program;
}

void copyData(const QString& from, const QString& to)
{
    // The reference gets the same .dat files; QFile::copy fails if a file of that name is already
    // there, which ends the run.
    for (const QString& name : inputFiles(from)) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            fail(QStringLiteral("cannot copy %1").arg(name));
    }
}

QByteArray digest(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file to its end; it returns false on a read error.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        fail(QStringLiteral("cannot read %1").arg(path));
    return hash.result();
}

// One row of the report: floor, converter and peak are medians of the runs, output is the size of
// mirvole.sql after the last run.
struct Size
{
    int invoices = 0;
    qint64 records = 0;
    qint64 input = 0;
    qint64 output = 0;
    double floor = 0;
    double converter = 0;
    double peak = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    MBenchFigures::useDecimalPoint();
    const QStringList args = app.arguments();
    // If the first argument is an option the count is 3; a non-numeric count gives 0, raised to 1.
    const int runs = qMax(1, args.value(1).startsWith(QLatin1String("--")) ? 3 : args.value(1, QStringLiteral("3")).toInt());
    const QString converter = optionValue(args, QStringLiteral("--mirvole"), QStringLiteral(MIRVOLE_PATH));
    const QString reference = optionValue(args, QStringLiteral("--reference"));
    QList<int> sizes;
    // Empty parts are skipped, so "1000,,10000," gives two sizes; a non-numeric part gives 0
    // invoices.
    for (const QString& size : optionValue(args, QStringLiteral("--invoices"), QStringLiteral("1000,10000,100000"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes << size.toInt();

    QTemporaryDir temporary;
    // With --folder the staged folders stay after the run; without it they live in the temporary
    // folder, removed when `temporary` is destroyed.
    const QString root = optionValue(args, QStringLiteral("--folder"), temporary.path());

    // What a start costs: the converter on an empty folder.
    const QString emptyFolder = root + QStringLiteral("/empty");
    const QString emptyProgram = stage(emptyFolder, converter);
    QVector<double> startTimes;
    QVector<double> startCpu;
    QVector<double> startPeaks;
    for (int run = 0; run < runs; ++run) {
        const ChildRun start = runChild(emptyProgram, emptyFolder + QStringLiteral("/errors.txt"));
        startTimes << start.milliseconds;
        startCpu << start.cpuMilliseconds;
        startPeaks << start.peakMegabytes;
    }
    // This median is subtracted from every size's peak, leaving the memory the input itself costs.
    const double startPeak = median(startPeaks);
    const double startTime = median(startTimes);
    std::printf("start on an empty folder: %s ms (processor %s ms), peak %.1f MB\n", qPrintable(spread(startTimes)),
                qPrintable(spread(startCpu)), startPeak);

    QList<Size> figures;
    for (const int invoices : sizes) {
        const QString folder = root + QStringLiteral("/invoices_%1").arg(invoices);
        const QString dataPath = folder + QStringLiteral("/data");
        CLegacyDataGenerator::Figures generated;
        QString error;
        if (!CLegacyDataGenerator::write(dataPath, invoices, &generated, &error))
            fail(error);
        const QString program = stage(folder, converter);
        QString referenceProgram;
        if (!reference.isEmpty()) {
            referenceProgram = stage(folder + QStringLiteral("_reference"), reference);
            copyData(dataPath, folder + QStringLiteral("_reference/data"));
        }

        Size size;
        size.invoices = invoices;
        size.records = generated.records;
        size.input = inputBytes(dataPath);
        QVector<double> floors;
        QVector<double> times;
        QVector<double> ratios;
        QVector<double> floorCpu;
        QVector<double> cpu;
        QVector<double> cpuRatios;
        QVector<double> peaks;
        QVector<double> referenceTimes;
        QVector<double> referencePeaks;
        for (int run = 0; run < runs; ++run) {
            const ChildRun converted = runChild(program, folder + QStringLiteral("/errors.txt"));
            // Read after each converter run, so the floor of the same round writes exactly as many
            // bytes as that output.
            size.output = QFileInfo(dataPath + QStringLiteral("/mirvole.sql")).size();
            const ChildRun floor = floorRun(dataPath, size.output);
            floors << floor.milliseconds;
            times << converted.milliseconds;
            // Ratios are taken run by run, so a slow round of the machine slows both sides of a
            // ratio; their median can differ from the ratio of the medians.
            ratios << converted.milliseconds / floor.milliseconds;
            floorCpu << floor.cpuMilliseconds;
            cpu << converted.cpuMilliseconds;
            // qMax keeps the divisor at 0.1 ms or more when the floor's processor time rounds to
            // zero.
            cpuRatios << converted.cpuMilliseconds / qMax(0.1, floor.cpuMilliseconds);
            peaks << converted.peakMegabytes;
            if (!referenceProgram.isEmpty()) {
                const ChildRun old = runChild(referenceProgram, folder + QStringLiteral("_reference/errors.txt"));
                referenceTimes << old.milliseconds;
                referencePeaks << old.peakMegabytes;
            }
        }
        size.floor = median(floors);
        size.converter = median(times);
        size.peak = median(peaks);
        figures << size;

        std::printf("\n%d invoices: %lld records, input %.1f MB, output %.1f MB\n", invoices, size.records,
                    size.input / 1e6, size.output / 1e6);
        std::printf("  floor (read input, write output)  %s ms\n", qPrintable(spread(floors)));
        std::printf("  mirvole                           %s ms\n", qPrintable(spread(times)));
        std::printf("  mirvole / floor                   %s\n", qPrintable(spread(ratios, 2)));
        // Example: converter 500 ms, start 20 ms, floor 160 ms give (500 - 20) / 160 = 3.00.
        std::printf("  mirvole less a start / floor      %.2f\n", (size.converter - startTime) / size.floor);
        std::printf("  processor time: floor %s ms, mirvole %s ms, ratio %s\n", qPrintable(spread(floorCpu)),
                    qPrintable(spread(cpu)), qPrintable(spread(cpuRatios, 2)));
        // Example: peak 80 MB, start 30 MB, input 26 214 400 bytes give 50 × 1 048 576 / 26 214
        // 400 = 2.00 × the input.
        std::printf("  peak memory %.1f MB, beyond a start %.1f MB = %.2f x its input\n", size.peak,
                    size.peak - startPeak, (size.peak - startPeak) * 1024 * 1024 / size.input);
        if (!referenceProgram.isEmpty()) {
            std::printf("  reference                         %s ms, peak %.1f MB\n", qPrintable(spread(referenceTimes)),
                        median(referencePeaks));
            std::printf("  mirvole / reference               %.2f\n", size.converter / median(referenceTimes));
            // Only the outputs of the last round are compared; a difference ends with exit code 1
            // before any later size runs.
            const bool same = digest(dataPath + QStringLiteral("/mirvole.sql"))
                == digest(folder + QStringLiteral("_reference/data/mirvole.sql"));
            std::printf("  output %s the reference's\n", same ? "identical to" : "DIFFERENT from");
            if (!same)
                return 1;
        }
        // Folders are removed only inside the temporary folder, so with --folder each size's data
        // stays for inspection.
        if (root == temporary.path()) {
            QDir(folder).removeRecursively();
            QDir(folder + QStringLiteral("_reference")).removeRecursively();
        }
    }

    if (figures.size() > 1) {
        const Size& small = figures.first();
        const Size& large = figures.last();
        // The growth is taken between the first and last sizes in the order given; e.g. records 5
        // 000 and 500 000 give x100.0.
        const double records = double(large.records) / small.records;
        std::printf("\ngrowth from %d to %d invoices: records x%.1f, mirvole x%.1f, floor x%.1f, "
                    "peak beyond a start x%.1f\n",
                    small.invoices, large.invoices, records, large.converter / small.converter, large.floor / small.floor,
                    (large.peak - startPeak) / qMax(0.1, small.peak - startPeak));
    }
    return 0;
}
