#pragma once

#include <QList>
#include <QStringList>

// Reads a CSV file with an independent reader (Python's csv module, strict, UTF-8 after
// the byte-order mark the file must start with) and gives its rows; empty when the file
// has no byte-order mark, is not valid CSV or cannot be read.
QList<QStringList> readCsvWithPython(const QString& fileName);
