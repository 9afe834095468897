// Saves one page as a PDF file as the program saves its PDF files (through
// MPdfFileWrite, the pages written to the name it gives), in a process of its
// own: a test starts it under the umask it chooses, which the program reads
// as it starts. Ends with 1, telling why, when the file was not saved.

#include "data/paper/MPdfFileWrite.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: write_pdf TARGET\n");
        return 2;
    }
    MPdfFileWrite file(args.at(1));
    if (file.open()) {
        {
            QPdfWriter writer(file.writeName());
            QPainter painter(&writer);
            painter.drawRect(QRect(100, 100, 1000, 1000));
        }
        if (file.commit())
            return 0;
    }
    std::fprintf(stderr, "%s\n", qPrintable(file.errorText()));
    return 1;
}
