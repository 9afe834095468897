/*
 * Runs MSqlImporter's import under a progress dialog and shows the report it returns. importFile
 * gives the importer two callbacks. keepGoing moves the dialog and tells whether to go on, and
 * confirm takes the dialog away before asking a yes-or-no question. showReport adds the list of
 * changed documents to the report's box.
 */
#include "core/MSqlImport.h"

#include "core/MChangedDocuments.h"
#include "core/MImportProgress.h"
#include "views/MMessageBox.h"

#include <QCoreApplication>

MSqlImport::Report MSqlImport::importFile(const QString& path, const QString& tempPath, QWidget* parent)
{
    MImportProgress progress(parent, path);
    MImportWatch::Control control;
    // The callbacks capture the stack-held dialog by reference, so they are valid only during this
    // call.
    control.keepGoing = [&progress](double done) { return progress.keepGoing(done); };
    control.confirm = [&progress, parent](const QString& question) {
        // The dialog goes away first so it does not cover the question; the next keepGoing()
        // brings it back.
        progress.finish();
        // Only Yes returns true; the default button is No.
        return MMessageBox::question(parent, QCoreApplication::translate("MSqlImport", "Importuj do bazy"), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    const Report report = MSqlImporter::importFile(path, tempPath, control);
    // Called again after the run so that no dialog is left showing under the report.
    progress.finish();
    return report;
}

void MSqlImport::showReport(QWidget* parent, const Report& report)
{
    MDataMessage box = report.box();
    // An import never changes a document of the user's without saying so.
    if (!report.changedDocuments.isEmpty()) {
        // An information box becomes a warning; a warning or an error keeps its kind.
        if (box.kind == MDataMessage::Kind::Information)
            box.kind = MDataMessage::Kind::Warning;
        box.text += QStringLiteral("<br><br>")
                    + QCoreApplication::translate("MSqlImport",
                                                  "Naprawa danych po imporcie przeliczyła kwoty dokumentów, które "
                                                  "były w bazie przed importem i które nabywcy mogą już mieć. "
                                                  "Sprawdź, czy te dokumenty wymagają korekty:")
                    + QStringLiteral("<br>") + MChangedDocuments::lines(report.changedDocuments);
    }
    MMessageBox::show(parent, box);
}
