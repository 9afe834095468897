// The bank accounts of MSellerDlg: a toolbar and a list over the dialog's working rows.
#include "MSellerDlg.h"

#include "parties/MBankDlg.h"
#include "views/MActionKeys.h"
#include "views/MEnterKeyFilter.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QTimer>
#include <QToolBar>

void MSellerDlg::createBankWidgets(QWidget* parent)
{
    // Each action is owned by the dialog, carries a resource icon and runs the given member slot
    // when triggered.
    const auto createAction = [this](const QString& text, const char* icon, void (MSellerDlg::*slot)()) {
        auto* action = new QAction(QIcon(QLatin1String(icon)), text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_actionBankDefault = createAction(tr("Domyślny"), ":/resource/record_default_tb_16_16.png",
                                       &MSellerDlg::doActionBankDefault);
    // The action is checkable so that enableBankActions can show whether the single selected row
    // is already the default.
    m_actionBankDefault->setCheckable(true);
    m_actionBankAdd = createAction(tr("Dodaj"), ":/resource/record_add_tb_16_16.png", &MSellerDlg::doActionBankAdd);
    m_actionBankEdit = createAction(tr("Edytuj"), ":/resource/record_edit_tb_16_16.png",
                                    &MSellerDlg::doActionBankEdit);
    m_actionBankDelete = createAction(tr("Usuń"), ":/resource/record_delete_tb_16_16.png",
                                      &MSellerDlg::doActionBankDelete);

    m_bankToolBar = new QToolBar(parent);
    m_bankToolBar->setMovable(false);
    m_bankToolBar->setIconSize(QSize(16, 16));
    m_bankToolBar->addAction(m_actionBankDefault);
    m_bankToolBar->addAction(m_actionBankAdd);
    m_bankToolBar->addAction(m_actionBankEdit);
    m_bankToolBar->addAction(m_actionBankDelete);

    m_bankList = new MTableView(parent);
    m_bankList->verticalHeader()->setDefaultSectionSize(25);
    m_bankList->horizontalHeader()->setDefaultSectionSize(240);
    m_bankList->horizontalHeader()->setStretchLastSection(true);
    m_bankList->setWordWrap(false);
    m_bankList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets Delete remove several accounts at once. Edit and Default need
    // exactly one selected row.
    m_bankList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_bankList->setFocusPolicy(Qt::StrongFocus);
    // Rows can be dragged out of the list, but a drop on it changes nothing.
    m_bankList->setDragDropMode(QAbstractItemView::DragDrop);
    m_bankList->setDropIndicatorShown(false);
    m_bankList->setFixedSize(500, 130);
    connect(m_bankList, &QAbstractItemView::doubleClicked, this, &MSellerDlg::cellDoubleClickedBank);

    // The keys act on the list alone; Enter edits the account there instead of storing the seller.
    MActionKeys::bind(m_actionBankDefault, MActionKeys::Default, m_bankList);
    MActionKeys::bind(m_actionBankAdd, MActionKeys::Add, m_bankList);
    MActionKeys::bind(m_actionBankEdit, MActionKeys::Edit, m_bankList);
    MActionKeys::bind(m_actionBankDelete, MActionKeys::Delete, m_bankList);
    // Enter in the list takes the same path as a double click and edits the first selected
    // account.
    connect(MEnterKeyFilter::install(m_bankList), &MEnterKeyFilter::enterPressed, this,
            &MSellerDlg::cellDoubleClickedBank);
}

void MSellerDlg::copyBankRows()
{
    QString error;
    // This copies the seller's accounts into working rows for m_idRecord. If it fails, the message
    // warns that saving will leave the stored accounts unchanged.
    if (!m_bankRows.copyIn(m_idRecord, &error)) {
        MMessageBox::critical(this, tr("Błąd odczytu"),
                              tr("Nie udało się wczytać kont bankowych sprzedawcy. Zapisanie sprzedawcy nie zmieni "
                                 "jego kont.")
                                  + QStringLiteral("\n\n") + error);
    }
}

void MSellerDlg::reloadBankList()
{
    QAbstractItemModel* oldModel = m_bankList->model();
    if (oldModel) {
        // setModel replaces the selection model, so the old one is disconnected first to stop
        // stale selection signals.
        disconnect(m_bankList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &MSellerDlg::doSelectionChangedBank);
    }

    auto* model = new MSqlQueryModel(this);
    // Only working rows whose __id is listed in m_bankRows are shown, in the order they were
    // created. The hidden column 0 carries the id, which is read back through Qt::UserRole.
    model->setQuery(QStringLiteral("SELECT sb.__id AS idx, sb.bank, sb.bank_account FROM __seller_bank sb "
                                   "WHERE sb.__id IN (")
                    + m_bankRows.idText() + QStringLiteral(") ORDER BY sb.__id"));
    model->setHeaderData(0, Qt::Horizontal, tr("Id"));
    model->setHeaderData(1, Qt::Horizontal, tr("Bank"));
    model->setHeaderData(2, Qt::Horizontal, tr("Numer konta"));
    // Every row is fetched so that bankRowOfId can scan the whole list.
    while (model->canFetchMore())
        model->fetchMore();
    model->setColumnKinds({1, 0, 0});
    m_bankList->setModel(model);
    m_bankList->hideColumn(0);
    // The old model is freed later rather than at once, because the view may still refer to it
    // during the current event.
    if (oldModel)
        oldModel->deleteLater();

    // The default is marked only after the new model is set, on that model's row. The actions are
    // then refreshed because the new model starts with no selection.
    setIdBankDefault(m_bankRows.defaultId());
    connect(m_bankList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MSellerDlg::doSelectionChangedBank);
    enableBankActions();
}

void MSellerDlg::setIdBankDefault(int id)
{
    // If the model is not an MSqlQueryModel, nothing is marked. An id that is not listed passes
    // row -1.
    if (auto* model = qobject_cast<MSqlQueryModel*>(m_bankList->model()))
        model->setRowDefault(bankRowOfId(id));
}

int MSellerDlg::bankRowOfId(int id) const
{
    const QAbstractItemModel* model = m_bankList->model();
    // An id of 0 or below skips the scan and returns -1.
    for (int row = 0; id > 0 && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::UserRole).toInt() == id)
            return row;
    }
    return -1;
}

QList<int> MSellerDlg::selectedBankIds() const
{
    QList<int> ids;
    // Before the first reloadBankList there is no selection model, so the list of ids is empty.
    if (!m_bankList->selectionModel())
        return ids;
    const QModelIndexList rows = m_bankList->selectionModel()->selectedRows(0);
    for (const QModelIndex& row : rows)
        ids.append(row.data(Qt::UserRole).toInt());
    return ids;
}

void MSellerDlg::restartEnabledActionsTimer()
{
    // Each selection change restarts the 300 ms wait, so a quick run of changes updates the
    // actions only once, after the last one.
    m_enabledActionsTimer->start(300);
}

void MSellerDlg::doTimeoutEnabledActionsTimer()
{
    m_enabledActionsTimer->stop();
    enableBankActions();
}

void MSellerDlg::doSelectionChangedBank(QItemSelection /*selected*/, QItemSelection /*deselected*/)
{
    restartEnabledActionsTimer();
}

void MSellerDlg::enableBankActions()
{
    const QList<int> selected = selectedBankIds();
    const bool any = !m_bankRows.isEmpty() && !selected.isEmpty();
    const bool one = any && selected.size() == 1;
    // For example, selecting only the default row disables Default but shows it checked. Selecting
    // two rows disables Default and Edit and leaves Delete enabled.
    const bool isDefault = one && selected.first() == m_bankRows.defaultId();

    m_actionBankDefault->setEnabled(one && !isDefault);
    m_actionBankDefault->setChecked(isDefault);
    m_actionBankAdd->setEnabled(true);
    m_actionBankEdit->setEnabled(one);
    m_actionBankDelete->setEnabled(any);
}

void MSellerDlg::openBankDialog(int id)
{
    // The dialog is modal. This method does not reload the list itself.
    MBankDlg dialog(this, MBankDlg::ModeSellerBank);
    dialog.setIdRecord(id);
    dialog.setModal(true);
    dialog.exec();
}

void MSellerDlg::doActionBankAdd()
{
    // Id 0 asks the bank dialog for a new account.
    openBankDialog(0);
}

void MSellerDlg::doActionBankEdit()
{
    const QList<int> selected = selectedBankIds();
    // Only the first selected row is edited, and only if it has a real id.
    if (!selected.isEmpty() && selected.first() > 0)
        openBankDialog(selected.first());
}

void MSellerDlg::cellDoubleClickedBank(QModelIndex /*indx*/)
{
    doActionBankEdit();
}

void MSellerDlg::doActionBankDefault()
{
    const QList<int> selected = selectedBankIds();
    if (selected.size() != 1 || selected.first() < 1)
        return;
    QString error;
    // Setting a row that is already the default does nothing. The list is reloaded even after an
    // error, so it shows the rows as they actually are.
    if (selected.first() != m_bankRows.defaultId() && !m_bankRows.setDefault(selected.first(), &error))
        showBankError(error);
    reloadBankList();
}

void MSellerDlg::doActionBankDelete()
{
    const QList<int> selected = selectedBankIds();
    // With nothing selected, the actions are only brought up to date.
    if (selected.isEmpty()) {
        enableBankActions();
        return;
    }
    QString error;
    if (!m_bankRows.remove(selected, &error))
        showBankError(error);
    reloadBankList();
}

void MSellerDlg::doChangeDbObject(int i, int id)
{
    // Only kind 9 is handled here, and the saved id joins the working rows.
    if (i != 9)
        return;
    m_bankRows.add(id);
    reloadBankList();
    // An id below 1 only refreshes the list.
    if (id < 1)
        return;
    const int row = bankRowOfId(id);
    // The saved row is added to the selection and made current, and the list scrolls it to the
    // top.
    if (row >= 0) {
        const QModelIndex index = m_bankList->model()->index(row, 1);
        m_bankList->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_bankList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    m_bankList->scrollTo(m_bankList->currentIndex(), QAbstractItemView::PositionAtTop);
}

void MSellerDlg::showBankError(const QString& detail)
{
    MMessageBox::critical(this, tr("Błąd zapisu"),
                          tr("Nie udało się zmienić kont bankowych. Konta pozostały bez zmian.")
                              + QStringLiteral("\n\n") + detail);
}
