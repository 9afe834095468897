// The editor's action rights, which follow the main window's current tab,
// and the actions that open other windows.
#include "MInvoiceDlg.h"

#include "catalog/MCurrencyRatingDlg.h"
#include "catalog/MProductDlg.h"
#include "data/documents/MDocKinds.h"
#include "parties/MBuyerDlg.h"
#include "parties/MSellerDlg.h"
#include "views/MAppServices.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"
#include "views/MViewCall.h"

#include <QAction>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTimer>

namespace {

const char* const dbKeys[] = {"SELLER_DB", "BUYER_DB", "BUYER2_DB", "PRODUCT_DB",
                              "CURRENCY_RATING_DB", "ENDTEXT_DB", "ENDTEXT2_DB", "INVOICE_DB"};

} // namespace

// Applies the state worked out in m_enabledMap to one action. A null action or a key with no entry
// leaves the action as it is, and setEnabled is called only when the state actually differs.
void MInvoiceDlg::setActionEnabled(QAction* action, const QString& key)
{
    if (action && m_enabledMap.contains(key) && action->isEnabled() != m_enabledMap.value(key))
        action->setEnabled(m_enabledMap.value(key));
}

void MInvoiceDlg::setEnabledActions()
{
    // Every known action starts disabled and each catalog-opening key starts enabled. Only the
    // branches below, which depend on the current tab and on the document's own records, turn
    // anything else on.
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
        m_enabledMap[it.key()] = false;
    for (const char* key : dbKeys)
        m_enabledMap[QLatin1String(key)] = true;

    // The current main tab is told apart by its widget's accessible name. With no main window the
    // name is empty and no tab branch matches, so every add and change action stays off.
    QWidget* view = appWnd() ? appWnd()->tabMain()->currentWidget() : nullptr;
    const QString name = view ? view->accessibleName() : QString();
    // Evaluated anew at each call, so each branch reads whether the tab's view has a current row
    // at that moment.
    auto current = [view]() { return MViewCall::boolResult(view, "hasCurrentIndex"); };
    auto set = [this](const char* key, bool value) { m_enabledMap[QLatin1String(key)] = value; };
    // On a catalog tab, the button that would open that same tab is turned off, and the add action
    // follows whether that tab has a current row.
    if (name == QLatin1String("MBuyerDbView")) {
        set("BUYER_DB", false);
        set("BUYER2_DB", false);
        set("BUYER_ADD", current());
        set("BUYER2_ADD", current());
    } else if (name == QLatin1String("MCurrencyRatingDbView")) {
        set("CURRENCY_RATING_DB", false);
        set("CURRENCY_RATING_ADD", current() && !m_isCorrection);
    } else if (name == QLatin1String("MEndTextDbView")) {
        set("ENDTEXT_DB", false);
        set("ENDTEXT2_DB", false);
        set("ENDTEXT_ADD", current());
        set("ENDTEXT2_ADD", current());
    } else if (name == QLatin1String("MInvoiceDbView_Sell")) {
        set("INVOICE_DB", false);
        set("INVOICE_ADD", current());
        set("INVOICE_CHANGE", current() && !m_invoiceJoinIds.isEmpty() && currentRowId(m_invoiceList) > 0);
    } else if (name == QLatin1String("MProductDbView")) {
        set("PRODUCT_DB", false);
        set("PRODUCT_ADD", current());
        set("PRODUCT_CHANGE", current() && !m_productIds.isEmpty() && currentRowId(m_productList) > 0);
    } else if (name == QLatin1String("MSellerDbView")) {
        set("SELLER_DB", false);
        set("SELLER_ADD", current());
    }

    // Both need a tracked working key and a current row with an id above zero in the editor's own
    // list. They gate actions on the editor's lines, whatever tab is current.
    const bool hasLine = !m_productIds.isEmpty() && currentRowId(m_productList) > 0;
    const bool hasJoined = !m_invoiceJoinIds.isEmpty() && currentRowId(m_invoiceList) > 0;
    set("BUYER_EDIT", m_idBuyer > 0);
    set("BUYER_DELETE", m_idBuyer > 0);
    set("BUYER2_EDIT", m_idBuyer2 > 0);
    set("BUYER2_DELETE", m_idBuyer2 > 0);
    // A correction keeps the rating of the invoice it corrects, as it keeps its currency.
    set("CURRENCY_RATING_EDIT", m_idCurrencyRating > 0 && !m_isCorrection);
    set("CURRENCY_RATING_DELETE", m_idCurrencyRating > 0 && !m_isCorrection);
    set("ENDTEXT_DELETE", !m_endText->toPlainText().isEmpty());
    set("ENDTEXT2_DELETE", !m_endText2->toPlainText().isEmpty());
    set("INVOICE_DELETE", hasJoined);
    set("PRODUCT_EDIT", hasLine);
    set("PRODUCT_DELETE", hasLine);
    set("SELLER_EDIT", m_idSeller > 0);
    set("SELLER_DELETE", m_idSeller > 0);

    // For purchase kinds the BUYER2_ actions are skipped rather than disabled, so they keep
    // whatever state they already had.
    const bool purchase = MDocKinds::isPurchase(m_docKind);
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        if (purchase && it.key().startsWith(QLatin1String("BUYER2_")))
            continue;
        setActionEnabled(it.value(), it.key());
    }
}

// Debounces state updates. Each call drops the pending timeout and starts a fresh 300 ms wait, so
// a burst of selection changes leads to one setEnabledActions run after the last change.
// Disconnecting before connecting keeps a single connection from this method, so one timeout runs
// the slot once.
void MInvoiceDlg::restartEnabledActionsTimer()
{
    disconnect(m_enabledActionsTimer, &QTimer::timeout, this, &MInvoiceDlg::doTimeoutEnabledActionsTimer);
    m_enabledActionsTimer->stop();
    connect(m_enabledActionsTimer, &QTimer::timeout, this, &MInvoiceDlg::doTimeoutEnabledActionsTimer);
    m_enabledActionsTimer->start(300);
}

void MInvoiceDlg::doTimeoutEnabledActionsTimer()
{
    setEnabledActions();
}

// Selection changes in either list only restart the timer, so the action states follow the
// selection once it settles.
void MInvoiceDlg::doSelectionChangedProduct(QItemSelection /*selected*/, QItemSelection /*deselected*/)
{
    restartEnabledActionsTimer();
}

void MInvoiceDlg::doSelectionChangedInvoice(QItemSelection /*selected*/, QItemSelection /*deselected*/)
{
    restartEnabledActionsTimer();
}

void MInvoiceDlg::doActionSellerDb()
{
    // Opens the same tab index that doActionSellerAdd asks catalogTable for, with the same false
    // argument.
    appWnd()->loadTab(2, false);
}

void MInvoiceDlg::doActionBuyerDb()
{
    appWnd()->loadTab(3, false);
}

void MInvoiceDlg::doActionBuyer2Db()
{
    // Both buyers share one catalog tab, as doActionBuyer2Add does. Likewise both end texts use
    // tab 5.
    appWnd()->loadTab(3, false);
}

void MInvoiceDlg::doActionProductDb()
{
    appWnd()->loadTab(4, false);
}

void MInvoiceDlg::doActionEndTextDb()
{
    appWnd()->loadTab(5, false);
}

void MInvoiceDlg::doActionEndText2Db()
{
    appWnd()->loadTab(5, false);
}

void MInvoiceDlg::doActionInvoiceDb()
{
    appWnd()->loadTab(7, false);
}

void MInvoiceDlg::doActionCurrencyRatingDb()
{
    appWnd()->loadTab(10, false);
}

// exec runs a local event loop, so each edit action returns only after the record dialog is
// closed.
void MInvoiceDlg::openRecordDialog(QDialog* dialog)
{
    dialog->setModal(true);
    dialog->exec();
}

void MInvoiceDlg::doActionSellerEdit()
{
    if (m_idSeller < 1)
        return;
    // The guard mirrors SELLER_EDIT, which is enabled only for a positive m_idSeller. The id
    // passed is the key of the document's working copy, not of the catalog record.
    auto* dialog = new MSellerDlg(this, true);
    dialog->setIdRecord(m_idSeller);
    openRecordDialog(dialog);
}

void MInvoiceDlg::doActionBuyerEdit()
{
    if (m_idBuyer < 1)
        return;
    auto* dialog = new MBuyerDlg(this, true);
    dialog->setIdRecord(m_idBuyer);
    openRecordDialog(dialog);
}

void MInvoiceDlg::doActionBuyer2Edit()
{
    if (m_idBuyer2 < 1)
        return;
    auto* dialog = new MBuyerDlg(this, true);
    dialog->setIdRecord(m_idBuyer2);
    openRecordDialog(dialog);
}

void MInvoiceDlg::doActionCurrencyRatingEdit()
{
    // Checked again here, as in setEnabledActions, so calling the slot directly on a correction
    // still edits nothing.
    if (m_idCurrencyRating < 1 || m_isCorrection)
        return;
    auto* dialog = new MCurrencyRatingDlg(this, true);
    dialog->setIdRecord(m_idCurrencyRating);
    openRecordDialog(dialog);
}

void MInvoiceDlg::doActionProductEdit()
{
    // Only the first selected row is edited. A row whose idx or idx_misc reads as 0, for instance
    // a null value, opens nothing.
    auto* model = qobject_cast<QSqlQueryModel*>(m_productList->model());
    if (!model || !m_productList->selectionModel())
        return;
    const QModelIndexList rows = m_productList->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return;
    const QSqlRecord record = model->record(rows.first().row());
    const int idx = record.value(QStringLiteral("idx")).toInt();
    const int idxMisc = record.value(QStringLiteral("idx_misc")).toInt();
    if (idx <= 0 || idxMisc <= 0)
        return;
    auto* dialog = new MProductDlg(this, true);
    dialog->setIdRecord(idx, idxMisc, m_docKind);
    openRecordDialog(dialog);
}

void MInvoiceDlg::cellDoubleClickedProduct(QModelIndex /*indx*/)
{
    // The clicked index is ignored: a double click edits the first selected line.
    doActionProductEdit();
}
