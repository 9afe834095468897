#include "core/MSqlImport.h"

#include "core/MImportProgress.h"
#include "views/MMessageBox.h"

#include <QCoreApplication>

MSqlImport::Report MSqlImport::importFile(const QString& path, const QString& tempPath, QWidget* parent)
{
    MImportProgress progress(parent, path);
    MImportWatch::Control control;
    control.keepGoing = [&progress](double done) { return progress.keepGoing(done); };
    control.confirm = [&progress, parent](const QString& question) {
        progress.finish();
        return MMessageBox::question(parent, QCoreApplication::translate("MSqlImport", "Importuj do bazy"), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    const Report report = MSqlImporter::importFile(path, tempPath, control);
    progress.finish();
    return report;
}

void MSqlImport::showReport(QWidget* parent, const Report& report)
{
    MMessageBox::show(parent, report.box());
}
