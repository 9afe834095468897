#pragma once

#include "data/import/MSqlImporter.h"

#include <QString>

class QWidget;

// "Importuj do bazy" for the main window: MSqlImporter's run under a
// progress dialog that can cancel it, the question before it changes rows
// that were there, and its report in a message box.
class MSqlImport
{
public:
    using Report = MSqlImporter::Report;

    static Report importFile(const QString& path, const QString& tempPath, QWidget* parent = nullptr);

    static void showReport(QWidget* parent, const Report& report);
};
