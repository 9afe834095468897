/*
 * Parses a CSV file in a separate python3 process and turns the JSON it prints back into rows of
 * strings. A test can then check the program's CSV output against a reader other than the
 * program's own.
 */
#include "MTestCsvReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

QList<QStringList> readCsvWithPython(const QString& fileName)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import csv, io, json, sys\n"
                                  "data = open(sys.argv[1], 'rb').read()\n"
                                  "if not data.startswith(b'\\xef\\xbb\\xbf'):\n"
                                  "    sys.exit('no byte-order mark')\n"
                                  "text = io.StringIO(data[3:].decode('utf-8'), newline='')\n"
                                  "print(json.dumps(list(csv.reader(text, strict=True))))\n"),
                   fileName });
    QList<QStringList> rows;
    // No rows come back in any of these cases: python3 cannot start, the run exceeds thirty
    // seconds, the process crashes, or the script exits nonzero. It exits nonzero when the mark is
    // missing, and also when strict csv rejects malformed quoting.
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}
