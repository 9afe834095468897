/*
 * A print dialog built like the preview dialog, with an extra row for fitting the address to an
 * envelope window. setPdfMode() and setSendMailMode() change the title, drop one view and hide the
 * envelope row. A chosen view stores its options and starts either the PDF job or the print job on
 * the parent widget. The dialog then closes with 1, while Cancel closes with 0.
 */
#include "MDocPrintDlg.h"

#include "MDocViewList.h"
#include "data/program/MOptions.h"
#include "views/MEnterKeyFilter.h"
#include "views/MTabOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

MDocPrintDlg::MDocPrintDlg(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , m_cancelButton(new QPushButton(this))
    , m_okButton(new QPushButton(this))
    , m_envelopeList(new QComboBox(this))
    , m_personBox(new QCheckBox(this))
    , m_model(new QStandardItemModel(this))
{
    setWindowTitle(tr("Drukuj..."));
    // View 5 comes first with 0; views 1 to 4 come only when offersOriginalCopy() is true.
    QList<int> docViews{0, 5};
    if (MDocViewList::offersOriginalCopy())
        docViews << 1 << 2 << 3 << 4;
    m_markingList = MDocViewList::create(this, m_model, docViews);
    connect(m_markingList, &QListView::doubleClicked, this, &MDocPrintDlg::loadListItem);
    connect(MEnterKeyFilter::install(m_markingList), &MEnterKeyFilter::enterPressed, this, &MDocPrintDlg::loadListItem);
    connect(m_markingList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MDocPrintDlg::doSelectionChangedList);
    connect(m_markingList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { doSelectionChangedList(QItemSelection(), QItemSelection()); });

    m_envelopeList->addItems({tr("brak"), tr("prawa strona"), tr("prawa strona duplex")});
    // The stored option is taken as a row index into the three entries added above.
    m_envelopeList->setCurrentIndex(MOptions::option(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT")).toInt());
    m_envelopeRow = MDocViewList::optionRow(this, tr("Dopasowanie adresu do koperty z okienkiem"), m_envelopeList);
    m_personBox->setChecked(MOptions::option(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT")).toInt() > 0);
    m_personRow =
        MDocViewList::optionRow(this, tr("Pokaż dane osoby upoważnionej do wystawienia dokumentu"), m_personBox);
    QWidget* buttons = MDocViewList::buttonRow(this, m_okButton, m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &MDocPrintDlg::clickOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &MDocPrintDlg::clickCancel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(0);
    grid->addWidget(m_markingList, 0, 0);
    grid->addWidget(m_envelopeRow, 1, 0);
    grid->addWidget(m_personRow, 2, 0);
    grid->setRowMinimumHeight(3, 10);
    grid->addWidget(buttons, 4, 0, Qt::AlignRight | Qt::AlignBottom);
    MTabOrder::chain({m_markingList, m_envelopeList, m_personBox, m_okButton, m_cancelButton});
    MDocViewList::focusFirst(m_markingList);
}

MDocPrintDlg::~MDocPrintDlg()
{
    m_markingList->setModel(nullptr);
    m_model->setParent(nullptr);
    m_model->deleteLater();
}

// Switching the mode off only clears the flag; the title, the removed view 5 and the hidden row
// are not brought back.
void MDocPrintDlg::setPdfMode(bool on)
{
    m_pdfMode = on;
    if (on) {
        setWindowTitle(tr("Generuj PDF"));
        MDocViewList::removeFirst(m_model, 5);
        m_envelopeRow->hide();
    }
}

// As in PDF mode, but view 3 is removed instead. loadListItem() does not read this flag.
void MDocPrintDlg::setSendMailMode(bool on)
{
    m_sendMailMode = on;
    if (on) {
        setWindowTitle(tr("Wyślij PDF e-mailem"));
        MDocViewList::removeFirst(m_model, 3);
        m_envelopeRow->hide();
    }
}

void MDocPrintDlg::clickOk(bool)
{
    const QModelIndex index = MDocViewList::chosen(m_markingList);
    if (!index.isValid()) {
        // Unlike the preview dialog, OK without a chosen view closes with 1, the same result as
        // after a started job.
        done(1);
        return;
    }
    loadListItem(index);
}

void MDocPrintDlg::clickCancel(bool)
{
    done(0);
}

void MDocPrintDlg::doSelectionChangedList(QItemSelection, QItemSelection)
{
    m_okButton->setEnabled(MDocViewList::chosen(m_markingList).isValid());
}

void MDocPrintDlg::loadListItem(QModelIndex index)
{
    const int docView = index.data(Qt::UserRole + 1).toInt();
    MOptions::setOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT_PRINT"),
                        m_personBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // In PDF mode the envelope choice is neither stored nor used. For printing, its index is
    // stored as text under the _PRINT key before the job starts.
    if (m_pdfMode) {
        MDocViewList::startJob(parentWidget(), "startDocPrintPdf", docView);
    } else {
        MOptions::setOption(QStringLiteral("FIT_TO_ENVELOPE_WINDOW_RIGHT_PRINT"),
                            QString::number(m_envelopeList->currentIndex()));
        MDocViewList::startJob(parentWidget(), "startDocPrint", docView);
    }
    // Reached after either job has been started, so the caller sees 1 in both modes.
    done(1);
}
