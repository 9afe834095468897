/*
 * A dialog that lists document views for a preview. Choosing a view by double-click, Enter or OK
 * stores the person checkbox as an option, starts the preview job on the parent widget and closes
 * with 0. OK is enabled only while MDocViewList::chosen() finds an item.
 */
#include "MDocPreviewDlg.h"

#include "MDocViewList.h"
#include "data/program/MOptions.h"
#include "views/MEnterKeyFilter.h"
#include "views/MTabOrder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

MDocPreviewDlg::MDocPreviewDlg(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f)
    , m_cancelButton(new QPushButton(this))
    , m_okButton(new QPushButton(this))
    , m_personBox(new QCheckBox(this))
    , m_model(new QStandardItemModel(this))
{
    setWindowTitle(tr("Podgląd..."));
    // The view ids handed to MDocViewList::create; ids 1, 2 and 4 are added only when
    // offersOriginalCopy() is true.
    QList<int> docViews{0};
    if (MDocViewList::offersOriginalCopy())
        docViews << 1 << 2 << 4;
    m_markingList = MDocViewList::create(this, m_model, docViews);
    connect(m_markingList, &QListView::doubleClicked, this, &MDocPreviewDlg::loadListItem);
    connect(MEnterKeyFilter::install(m_markingList), &MEnterKeyFilter::enterPressed, this, &MDocPreviewDlg::loadListItem);
    connect(m_markingList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MDocPreviewDlg::doSelectionChangedList);
    // The handler ignores its arguments and reads the chosen item itself, so empty selections are
    // enough here.
    connect(m_markingList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { doSelectionChangedList(QItemSelection(), QItemSelection()); });

    // The checkbox starts from SELLER_SHOW_PERSON_ON_DOCUMENT, but the choice is stored under the
    // _PRINT key, so the default option stays unchanged.
    m_personBox->setChecked(MOptions::option(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT")).toInt() > 0);
    m_personRow =
        MDocViewList::optionRow(this, tr("Pokaż dane osoby upoważnionej do wystawienia dokumentu"), m_personBox);
    QWidget* buttons = MDocViewList::buttonRow(this, m_okButton, m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &MDocPreviewDlg::clickOk);
    connect(m_cancelButton, &QPushButton::clicked, this, &MDocPreviewDlg::clickCancel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(0);
    grid->addWidget(m_markingList, 0, 0);
    grid->addWidget(m_personRow, 1, 0);
    grid->setRowMinimumHeight(2, 10);
    grid->addWidget(buttons, 3, 0, Qt::AlignRight | Qt::AlignBottom);
    MTabOrder::chain({m_markingList, m_personBox, m_okButton, m_cancelButton});
    MDocViewList::focusFirst(m_markingList);
}

MDocPreviewDlg::~MDocPreviewDlg()
{
    // The view lets go of the model before the model is unparented and handed to deleteLater.
    m_markingList->setModel(nullptr);
    m_model->setParent(nullptr);
    m_model->deleteLater();
}

void MDocPreviewDlg::clickOk(bool)
{
    const QModelIndex index = MDocViewList::chosen(m_markingList);
    if (!index.isValid()) {
        // OK without a chosen view closes the dialog just as Cancel does.
        done(0);
        return;
    }
    loadListItem(index);
}

void MDocPreviewDlg::clickCancel(bool)
{
    done(0);
}

void MDocPreviewDlg::doSelectionChangedList(QItemSelection, QItemSelection)
{
    m_okButton->setEnabled(MDocViewList::chosen(m_markingList).isValid());
}

void MDocPreviewDlg::loadListItem(QModelIndex index)
{
    const int docView = index.data(Qt::UserRole + 1).toInt();
    MOptions::setOption(QStringLiteral("SELLER_SHOW_PERSON_ON_DOCUMENT_PRINT"),
                        m_personBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // The job is started on the parent widget by the name given. The dialog then closes with 0,
    // whatever the job does.
    MDocViewList::startJob(parentWidget(), "startDocPreview", docView);
    done(0);
}
