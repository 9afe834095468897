// Saves a small file of the kind asked for as the program saves the files the
// user names (a PDF page through MPdfFileWrite, a CSV list through
// MFileCsvWriter, a JPK file through MJpkXmlFile), in a process of its own: a
// test starts it under the umask it chooses, which the program reads as it
// starts. Ends with 1, telling why, when the file was not saved.

#include "data/paper/MPdfFileWrite.h"
#include "data/tax/MJpkXmlFile.h"
#include "views/MFileCsvWriter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

namespace {

QString savePdf(const QString& target)
{
    MPdfFileWrite file(target);
    if (file.open()) {
        {
            QPdfWriter writer(file.writeName());
            QPainter painter(&writer);
            painter.drawRect(QRect(100, 100, 1000, 1000));
        }
        if (file.commit())
            return QString();
    }
    return file.errorText();
}

QString saveCsv(const QString& target)
{
    MFileCsvWriter writer;
    writer.addTextField(QStringLiteral("Firma"));
    writer.endLine();
    return writer.save(target) ? QString() : writer.errorText();
}

QString saveJpk(const QString& target)
{
    MJpkXmlFile file(target);
    if (!file.open())
        return file.errorText();
    file.startRoot(QStringLiteral("http://jpk.mf.gov.pl/wzor/2017/11/13/1113/"));
    file.xml().writeEndElement();
    return file.commit() ? QString() : file.errorText();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString kind = args.value(1);
    const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("csv"), QStringLiteral("jpk")};
    if (args.size() != 3 || !kinds.contains(kind)) {
        std::fprintf(stderr, "usage: save_chosen_file pdf|csv|jpk TARGET\n");
        return 2;
    }
    const QString target = args.at(2);
    const QString error = kind == QLatin1String("pdf") ? savePdf(target)
        : kind == QLatin1String("csv")                 ? saveCsv(target)
                                                       : saveJpk(target);
    if (error.isEmpty())
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}
