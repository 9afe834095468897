/*
 * Turns the JPK frame into the JPK_FA export. Its check asks for variant 2 seller data, it keeps
 * its size between checks, and it writes one file for each currency in the selection. The writer's
 * messages are gathered into one box at the end.
 */
#include "export/MJpkFaDlg.h"

#include "data/tax/MJpkFaWriter.h"
#include "views/MMessageBox.h"

#include <QStringList>

MJpkFaDlg::MJpkFaDlg(QWidget* parent, Qt::WindowFlags flags)
    : MJpkDlg(parent, flags)
{
    setWindowTitle(tr("Eksport do JPK_FA"));
    setNoteText(tr("<b>Uwaga:</b><br>Jeśli wybrane faktury mają różne waluty to są generowane w osobnych plikach z "
                   "nazwami walut."));
    setNoteGap(10);
}

// Variant 2 means the check asks for the full seller data and a tax office code.
int MJpkFaDlg::checkedVariant() const
{
    return 2;
}

void MJpkFaDlg::afterCheck()
{
    // The dialog keeps its size.
}

MJpkDates MJpkFaDlg::schemaDates() const
{
    return MJpkDates::fa();
}

QString MJpkFaDlg::fileCaption() const
{
    return tr("Eksport JPK_FA");
}

void MJpkFaDlg::writeFiles(const QString& fileName)
{
    QStringList notWritten;
    QStringList leftOut;
    QString error;
    // A read error stops the export before any file is written.
    const QVector<MJpkFaWriter::CurrencyFile> files = MJpkFaWriter::currencyFiles(idsSelected(), fileName, &error);
    if (!error.isEmpty()) {
        MMessageBox::critical(this, windowTitle(),
                              tr("Pliki JPK_FA nie zostały zapisane: nie można odczytać dokumentów: %1.").arg(error));
        return;
    }
    for (const MJpkFaWriter::CurrencyFile& file : files) {
        MJpkFaRequest request;
        request.ids = idsSelected();
        request.idCurrency = file.idCurrency;
        request.currencySymbol = file.symbol;
        request.dateFrom = dateFrom();
        request.dateTo = dateTo();
        request.officeCode = financialOfficeCode();
        request.idSeller = idSellerBase();
        const MJpkFaWriter::Result result = MJpkFaWriter::write(file.fileName, request);
        // A failed file goes to the warning list. A written file that still returns a message goes
        // to the information list.
        if (result.outcome != MJpkFaWriter::Outcome::Written)
            notWritten << result.message;
        else if (!result.message.isEmpty())
            leftOut << result.message;
    }
    // If any file failed, every message is shown as a warning. Otherwise any left-out notes are
    // shown as information, and a run with no messages shows nothing.
    if (!notWritten.isEmpty())
        MMessageBox::warning(this, windowTitle(), QStringList(notWritten + leftOut).join(QLatin1Char('\n')));
    else if (!leftOut.isEmpty())
        MMessageBox::information(this, windowTitle(), leftOut.join(QLatin1Char('\n')));
}
