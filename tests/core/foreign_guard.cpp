// Plays another account's program on the machine: it makes the folder of the
// server named by its first argument, listens there and holds a shared-memory
// segment of the key named by its second, prints "ready" and keeps both until
// its standard input closes.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QSharedMemory>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: foreign_guard SERVER SEGMENT_KEY\n");
        return 2;
    }
    const QString server = args.at(1);
    QDir().mkpath(QFileInfo(server).path());
    QLocalServer listener;
    if (!listener.listen(server)) {
        std::fprintf(stderr, "cannot listen on %s: %s\n", qPrintable(server), qPrintable(listener.errorString()));
        return 1;
    }
    QSharedMemory segment(args.at(2));
    if (!segment.create(1)) {
        std::fprintf(stderr, "cannot make the segment %s: %s\n", qPrintable(args.at(2)),
                     qPrintable(segment.errorString()));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    char c = 0;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}
