#include "MAppWnd.h"

#include "core/MChangedDocuments.h"
#include "data/documents/MDataRepair.h"
#include "data/db/MMemoryRelease.h"
#include "views/MMessageBox.h"

QString MAppWnd::doRepairDb(int numLastDb)
{
    const MDataRepair::Result result = MDataRepair::run(numLastDb, pathTemp);
    return result.undone ? result.firstError : QString();
}

void MAppWnd::doRepairDb()
{
    doRepairDb(0);
}

void MAppWnd::doRepairDb2()
{
    const MDataRepair::Result result = MDataRepair::run(dbNumMajor() * 1000 + dbNumMinor(), pathTemp);
    reloadOpenLists();
    MMemoryRelease::afterLargeWork();
    MMessageBox::showCommit(this, tr("Napraw bazę"), result.commit,
                            tr("Naprawa bazy danych nie została zapisana; baza danych pozostała bez zmian.<br>"
                               "Błąd: %1")
                                .arg(result.firstError.toHtmlEscaped()),
                            Qt::AutoText);
    if (result.undone)
        return;
    if (!result.ok())
        MMessageBox::warning(this, tr("Napraw bazę"),
                             tr("Nie wszystkie zmiany naprawy bazy danych powiodły się (%1).<br>"
                                "Pierwszy błąd: %2")
                                 .arg(result.failed)
                                 .arg(result.firstError.toHtmlEscaped()));
    if (result.changed.isEmpty())
        return;
    MMessageBox::information(this, tr("Napraw bazę"),
                             tr("Naprawa przeliczyła kwoty zapisanych dokumentów, które nabywcy mogą już mieć. "
                                "Sprawdź, czy te dokumenty wymagają korekty:<br><br>%1")
                                 .arg(MChangedDocuments::lines(result.changed)));
}
