/*
 * Turns the JPK frame into the JPK_VAT export. A version combo in the frame's free row 5 sets the
 * schema variant, which drives both the required-data check and the schema dates. Documents fall
 * into the period by their tax point. One file is written through MJpkVatWriter, and its outcome
 * is shown in a message box.
 */
#include "export/MJpkVatDlg.h"

#include "data/tax/MJpkVatWriter.h"
#include "views/MMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

MJpkVatDlg::MJpkVatDlg(QWidget* parent, Qt::WindowFlags flags)
    : MJpkDlg(parent, flags)
{
    setWindowTitle(tr("Eksport do JPK_VAT"));

    auto* group = new QWidget(this);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(boldLabel(tr("Wersja"), group), 0, Qt::AlignLeft | Qt::AlignTop);
    m_version = new QComboBox(group);
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setFixedWidth(500);
    m_version->addItem(tr("Wersja 2"));
    m_version->addItem(tr("Wersja 3"));
    layout->addWidget(m_version, 0, Qt::AlignLeft | Qt::AlignTop);
    // Row 5 is the row the frame leaves free for this group.
    gridLayout()->addWidget(group, 5, 0, Qt::AlignLeft | Qt::AlignTop);

    setNoteText(tr("<b>Uwaga:</b><br><b><span style=\"color:#f00000;\">JPK_VAT wygenerowany tutaj może nie posiadać "
                   "wszystkich potrzebnych informacji.</span></b><br>W szczególności nie ma tu faktur zakupowych."
                   "<br>Faktury walutowe są liczone w PLN według kursu zapisanego w dokumencie."));

    // The signal is connected before index 1 is chosen. The move from index 0 emits it, so the
    // handler sets variant 3 and runs the first check.
    connect(m_version, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MJpkVatDlg::doCurrentIndexChangedJpkVersion);
    m_version->setCurrentIndex(1);
}

void MJpkVatDlg::setIdsSelected(const QList<int>& ids)
{
    // The base call fills the period by tax point, because periodRule is overridden here. The
    // version test below reads that period.
    MJpkDlg::setIdsSelected(ids);
    // Only variant 2 takes a period that begins before the first day variant 3 knows.
    if ((lastIssueDate().isValid() && lastIssueDate() < QDate(2018, 1, 1))
        || dateFrom() < MJpkDates::vat(3).firstPeriodDay)
        m_version->setCurrentIndex(0);
}

int MJpkVatDlg::schemaVersion() const
{
    return m_schemaVersion;
}

int MJpkVatDlg::checkedVariant() const
{
    return m_schemaVersion;
}

MJpkDates MJpkVatDlg::schemaDates() const
{
    return MJpkDates::vat(m_schemaVersion);
}

MTaxPoint::Rule MJpkVatDlg::periodRule() const
{
    return MTaxPoint::Rule::TaxPoint;
}

QString MJpkVatDlg::fileCaption() const
{
    return tr("Eksport JPK_VAT");
}

void MJpkVatDlg::doCurrentIndexChangedJpkVersion(int index)
{
    // Index 0 gives variant 2 and index 1 gives variant 3; any other index keeps the current
    // variant.
    if (index == 0)
        m_schemaVersion = 2;
    else if (index == 1)
        m_schemaVersion = 3;
    checkRequiredData();
}

void MJpkVatDlg::writeFiles(const QString& fileName)
{
    MJpkVatRequest request;
    request.version = m_schemaVersion;
    request.ids = idsSelected();
    request.idSeller = idSellerBase();
    request.dateFrom = dateFrom();
    request.dateTo = dateTo();
    request.officeCode = financialOfficeCode();
    const MJpkVatWriter::Result result = MJpkVatWriter::write(fileName, request);
    // Nothing to export gives a warning, a failed write a critical box, and a written file shows
    // its message only when there is one.
    if (result.outcome == MJpkVatWriter::Outcome::NothingToExport)
        MMessageBox::warning(this, windowTitle(), result.message);
    else if (result.outcome == MJpkVatWriter::Outcome::NotWritten)
        MMessageBox::critical(this, windowTitle(), result.message);
    else if (!result.message.isEmpty())
        MMessageBox::information(this, windowTitle(), result.message);
}
