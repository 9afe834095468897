/*
 * Maps a document marking to the markings of its template runs and names the file each PDF run
 * writes.
 */
#include "MDocViewRuns.h"

#include "MPrintedText.h"
#include "data/db/MFileNameText.h"

#include <QFileInfo>

namespace MDocViewRuns {

QList<int> runs(int docView, bool pdf)
{
    if (docView == 3)
        return {1, 2};
    // For a PDF, marking 5 falls through to a single run of 5.
    if (docView == 5 && !pdf)
        return {0, 0};
    return {docView};
}

QString pdfFileName(const QString& chosen, bool twoFiles, int idDocument, const QString& documentNumber,
                    int runDocView)
{
    const QString name = QFileInfo(chosen).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString folderPart = chosen.left(chosen.size() - name.size());
    const QString stem = dot < 0 ? name : name.left(dot);
    // Without a dot "/tmp/f" becomes "/tmp/f.pdf"; with two files, run 2 of document 7 gives
    // "/tmp/f-7-<number>-kopia.pdf".
    const QString suffix = dot < 0 ? QStringLiteral("pdf") : name.mid(dot + 1);
    QString inserted;
    if (twoFiles) {
        inserted = QStringLiteral("-") + QString::number(idDocument) + QStringLiteral("-")
                   + fileNameText(documentNumber) + QStringLiteral("-") + docViewName(runDocView, true);
    }
    return folderPart + stem + inserted + QStringLiteral(".") + suffix;
}

} // namespace MDocViewRuns
