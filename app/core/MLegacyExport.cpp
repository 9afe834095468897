#include "core/MLegacyExport.h"

#include "core/MLegacyConversion.h"
#include "views/MFileDialog.h"
#include "views/MMessageBox.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MLegacyExport", text);
}

} // namespace

QString MLegacyExport::run(QWidget* parent, const QString& tempPath, const QString& converterDir)
{
    const QString chosen = MFileDialog::getExistingDirectory(
        parent, tr("Otwórz katalog z plikami danych z wersji 1.xx"), QString());
    if (chosen.isEmpty())
        return QString();
    const MLegacyStaging::Result staged = MLegacyStaging::stage(chosen, tempPath, converterDir);
    if (staged.stagedData.isEmpty()) {
        MMessageBox::show(parent, staged.message);
        return QString();
    }

    // The converter runs on its own while the user goes on working; a failed
    // start or a failed run is told when it happens.
    new MLegacyConversion(parent, staged.converter, staged.stagedData);
    return staged.stagedData;
}
