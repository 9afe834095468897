#include "MAppWnd.h"

#include "core/MLegacyExport.h"
#include "core/MSqlImport.h"
#include "data/db/MMemoryRelease.h"
#include "views/MDbFileGuard.h"
#include "views/MFileDialog.h"

#include <QCoreApplication>
#include <QFileInfo>

void MAppWnd::doExportFromV1()
{
    const QString stagedData = MLegacyExport::run(this, pathTemp, QCoreApplication::applicationDirPath());
    if (!stagedData.isEmpty())
        m_importFolder = stagedData;
}

void MAppWnd::doImport()
{
    const QString folder = m_importFolder.isEmpty() ? pathDocuments : m_importFolder;
    const QString path = MFileDialog::getOpenFileName(this, tr("Otwórz plik"), folder, tr("Sql (*.sql)"));
    if (path.isEmpty())
        return;
    m_importFolder = QFileInfo(path).absolutePath();
    if (MDbFileGuard::refuses(this))
        return;
    const MSqlImport::Report report = MSqlImport::importFile(path, pathTemp, this);
    // An import that stored nothing leaves the file as it was, byte for byte.
    if (report.stored())
        doCleanDb();
    reloadOpenLists();
    MMemoryRelease::afterLargeWork();
    MSqlImport::showReport(this, report);
}
