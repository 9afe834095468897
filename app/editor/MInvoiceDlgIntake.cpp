// Records taken into the editor from the main window's tabs, by drops and by
// the add and "Zamień" actions, and their removal.
#include "MInvoiceDlg.h"

#include "data/documents/MInvoiceIntake.h"
#include "data/documents/MInvoiceWorkingCopies.h"
#include "data/program/MOptions.h"
#include "views/MAppServices.h"
#include "views/MListNames.h"
#include "views/MMessageBox.h"
#include "views/MTabWidget.h"
#include "views/MTableView.h"
#include "views/MTextEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Accessible names of the main window's catalog views. fromSource maps them through
// MListNames::tableName, and catalogTable compares them with the current tab's widget.
const QString sellerView = QStringLiteral("MSellerDbView");
const QString buyerView = QStringLiteral("MBuyerDbView");
const QString productView = QStringLiteral("MProductDbView");
const QString ratingView = QStringLiteral("MCurrencyRatingDbView");
const QString endTextView = QStringLiteral("MEndTextDbView");
const QString salesView = QStringLiteral("MInvoiceDbView_Sell");
const QString purchaseView = QStringLiteral("MInvoiceDbView_Buy");

// Column list handed to MInvoiceWorkingCopies::copy for a rating; the trailing empty literal is
// kept as a column of its own.
const QString ratingColumns = QStringLiteral(
    "id, bank_name, id_currency_from, id_currency_to, rating_date, input_kind, currency_amount_from, "
    "currency_value, table_name, time_create, time_modify, ''");

// True when the rows come from the table of one of `views` and the first id is a record's.
bool fromSource(const QWidget* source, const QList<int>& ids, const QStringList& views)
{
    // Only the first id is checked and later used; a drag of several rows counts as its first row,
    // except for products and joins, which pass the whole list on.
    if (!source || ids.isEmpty() || ids.first() <= 0)
        return false;
    // The source is the dragged-from table, so its accessible name is compared with the table name
    // of each accepted view, not with the view name itself.
    for (const QString& view : views)
        if (source->accessibleName() == MListNames::tableName(view))
            return true;
    return false;
}

// The key held in column `field` of the list's current row; 0 without one.
int currentKey(QTableView* list, const char* field)
{
    auto* model = qobject_cast<QSqlQueryModel*>(list->model());
    // Uses the current index, not the selection, so a current row that is not selected still
    // counts.
    if (!model || !list->selectionModel() || !list->selectionModel()->currentIndex().isValid())
        return 0;
    return model->record(list->selectionModel()->currentIndex().row()).value(QLatin1String(field)).toInt();
}

// The keys in column `field` of the list's selected rows, in selection order.
QList<int> selectedKeys(QTableView* list, const char* field)
{
    QList<int> keys;
    auto* model = qobject_cast<QSqlQueryModel*>(list->model());
    if (!model || !list->selectionModel())
        return keys;
    for (const QModelIndex& index : list->selectionModel()->selectedRows(0))
        keys << model->record(index.row()).value(QLatin1String(field)).toInt();
    return keys;
}

// Selects the row kept before a refill, or else the last one, and shows it at the top.
void selectAfterIntake(QTableView* list, int keptRow)
{
    if (!list->model())
        return;
    const int rows = list->model()->rowCount();
    // Example: with 5 rows, a kept row of 2 selects row 2, while a kept row of -1 or 7 selects row
    // 4. With no rows, row is -1 and nothing is selected.
    const int row = keptRow >= 0 && keptRow < rows ? keptRow : rows - 1;
    if (row < 0)
        return;
    list->selectRow(row);
    // Scrolls by column 2 of the row; only the row matters for the scroll position.
    list->scrollTo(list->model()->index(row, 2), QAbstractItemView::PositionAtTop);
}

} // namespace

void MInvoiceDlg::connectIntake()
{
    // String-based connections are resolved when connect runs, so a signature that differs from a
    // slot's is not caught at compile time. Null drop targets are skipped.
    auto connectDrops = [this](QObject* target, const char* slot) {
        if (target)
            connect(target, SIGNAL(dropIndexes(QWidget*, QList<int>)), this, slot);
    };
    connectDrops(m_sellerTable, SLOT(doDropIndexesSeller(QWidget*, QList<int>)));
    connectDrops(m_buyerTable, SLOT(doDropIndexesBuyer(QWidget*, QList<int>)));
    connectDrops(m_buyer2Table, SLOT(doDropIndexesBuyer2(QWidget*, QList<int>)));
    connectDrops(m_productList, SLOT(doDropIndexesProduct(QWidget*, QList<int>)));
    connectDrops(m_currencyRatingTable, SLOT(doDropIndexesCurrencyRating(QWidget*, QList<int>)));
    connectDrops(m_endText, SLOT(doDropIndexesEndText(QWidget*, QList<int>)));
    connectDrops(m_endText2, SLOT(doDropIndexesEndText2(QWidget*, QList<int>)));
    connectDrops(m_invoiceList, SLOT(doDropIndexesInvoice(QWidget*, QList<int>)));

    // Pairs each action key with its slot; a key missing from m_actions is skipped by the loop
    // below, so that action is simply not wired.
    const QList<QPair<const char*, const char*>> actions{
        {"SELLER_ADD", SLOT(doActionSellerAdd())},
        {"SELLER_DELETE", SLOT(doActionSellerDelete())},
        {"BUYER_ADD", SLOT(doActionBuyerAdd())},
        {"BUYER_DELETE", SLOT(doActionBuyerDelete())},
        {"BUYER2_ADD", SLOT(doActionBuyer2Add())},
        {"BUYER2_DELETE", SLOT(doActionBuyer2Delete())},
        {"PRODUCT_ADD", SLOT(doActionProductAdd())},
        {"PRODUCT_CHANGE", SLOT(doActionProductChange())},
        {"PRODUCT_DELETE", SLOT(doActionProductDelete())},
        {"CURRENCY_RATING_ADD", SLOT(doActionCurrencyRatingAdd())},
        {"CURRENCY_RATING_DELETE", SLOT(doActionCurrencyRatingDelete())},
        {"ENDTEXT_ADD", SLOT(doActionEndTextAdd())},
        {"ENDTEXT_DELETE", SLOT(doActionEndTextDelete())},
        {"ENDTEXT2_ADD", SLOT(doActionEndText2Add())},
        {"ENDTEXT2_DELETE", SLOT(doActionEndText2Delete())},
        {"INVOICE_ADD", SLOT(doActionInvoiceAdd())},
        {"INVOICE_CHANGE", SLOT(doActionInvoiceChange())},
        {"INVOICE_DELETE", SLOT(doActionInvoiceDelete())},
    };
    for (const auto& action : actions)
        if (QAction* a = m_actions.value(QLatin1String(action.first)))
            connect(a, SIGNAL(triggered()), this, action.second);
}

// Returns true for an empty error. Otherwise it shows the step and the reason joined by ": " and
// returns false, so callers can stop with one test.
bool MInvoiceDlg::stepDone(const QString& step, const QString& error)
{
    if (error.isEmpty())
        return true;
    MMessageBox::critical(this, tr("Błąd edycji dokumentu"), step + QStringLiteral(": ") + error);
    return false;
}

// Example: old key 7 and new key 9 remove working row 7 and return 9. Old key 0, or an unchanged
// key, removes nothing. A new key of 0 still drops the old row and returns 0.
int MInvoiceDlg::replaceWorkingRow(const QString& table, int oldKey, int newKey)
{
    if (oldKey > 0 && oldKey != newKey)
        removeWorkingRow(table, oldKey);
    return newKey;
}

void MInvoiceDlg::doDropIndexesSeller(QWidget* source, QList<int> indexes)
{
    if (!fromSource(source, indexes, {sellerView}))
        return;
    QString error;
    // The catalog seller row is copied into the document's working table, and its key there, not
    // the catalog id, becomes m_idSeller.
    const int key = MInvoiceWorkingCopies::copy(QStringLiteral("__invoice_seller"), QStringLiteral("seller"),
                                                indexes.first(), MInvoiceWorkingCopies::sellerColumns(), &error);
    if (!stepDone(tr("Nie można dodać sprzedawcy do dokumentu"), error))
        return;
    m_idSeller = replaceWorkingRow(QStringLiteral("__invoice_seller"), m_idSeller, key);
    // The catalog id is remembered only when a working row exists, so m_idSellerBase is 0 whenever
    // m_idSeller is.
    m_idSellerBase = m_idSeller > 0 ? indexes.first() : 0;
    setSeller();
    // The place of issue is filled from the copied seller's city only when the field is empty, so
    // a place already typed or loaded is kept.
    if (m_placePut->text().isEmpty() && m_idSeller > 0) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT city FROM __invoice_seller WHERE __id = ?"));
        query.addBindValue(m_idSeller);
        if (query.exec() && query.next())
            m_placePut->setText(query.value(0).toString());
    }
}

void MInvoiceDlg::doDropIndexesBuyer(QWidget* source, QList<int> indexes)
{
    if (!fromSource(source, indexes, {buyerView}))
        return;
    QString error;
    // Both buyer slots use the same intake and the same working table; only the member that keeps
    // the key differs.
    const int key = MInvoiceIntake::takeBuyer(indexes.first(), &error);
    if (!stepDone(tr("Nie można dodać nabywcy do dokumentu"), error))
        return;
    m_idBuyer = replaceWorkingRow(QStringLiteral("__invoice_buyer"), m_idBuyer, key);
    setBuyer();
    // A buyer's default payment terms are applied only while the document is new, so reopening a
    // saved document and changing its buyer keeps its stored terms.
    if (m_idInvoice == 0 && m_idBuyer > 0)
        applyBuyerDefaults(indexes.first());
}

void MInvoiceDlg::doDropIndexesBuyer2(QWidget* source, QList<int> indexes)
{
    if (!fromSource(source, indexes, {buyerView}))
        return;
    QString error;
    const int key = MInvoiceIntake::takeBuyer(indexes.first(), &error);
    if (!stepDone(tr("Nie można dodać nabywcy do dokumentu"), error))
        return;
    m_idBuyer2 = replaceWorkingRow(QStringLiteral("__invoice_buyer"), m_idBuyer2, key);
    setBuyer2();
}

void MInvoiceDlg::doDropIndexesCurrencyRating(QWidget* source, QList<int> indexes)
{
    // A correction keeps its rating, so drops on the rating table are refused without a message.
    if (m_isCorrection || !fromSource(source, indexes, {ratingView}))
        return;
    QString error;
    const int key = MInvoiceWorkingCopies::copy(QStringLiteral("__invoice_currency_rating"),
                                                QStringLiteral("currency_rating"), indexes.first(), ratingColumns,
                                                &error);
    if (!stepDone(tr("Nie można dodać kursu waluty do dokumentu"), error))
        return;
    m_idCurrencyRating = replaceWorkingRow(QStringLiteral("__invoice_currency_rating"), m_idCurrencyRating, key);
    setCurrencyRating();
}

void MInvoiceDlg::takeEndText(QWidget* source, const QList<int>& indexes, MTextEdit* box)
{
    // End texts are copied as plain text with no working row, so removing them needs no database
    // step.
    if (!fromSource(source, indexes, {endTextView}))
        return;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT content FROM end_text WHERE id = ?"));
    query.addBindValue(indexes.first());
    if (query.exec() && query.next())
        box->setPlainText(query.value(0).toString());
    // Run at once, not through the timer, so ENDTEXT_DELETE follows the new text right away.
    setEnabledActions();
}

void MInvoiceDlg::doDropIndexesEndText(QWidget* source, QList<int> indexes)
{
    takeEndText(source, indexes, m_endText);
}

void MInvoiceDlg::doDropIndexesEndText2(QWidget* source, QList<int> indexes)
{
    takeEndText(source, indexes, m_endText2);
}

void MInvoiceDlg::doDropIndexesProduct(QWidget* source, QList<int> indexes, int index2)
{
    if (!fromSource(source, indexes, {productView}))
        return;
    // Line defaults are taken from the document's current state at the moment of the drop.
    MInvoiceIntake::LineDefaults defaults;
    defaults.idInvoice = m_idInvoice;
    defaults.docKind = m_docKind;
    defaults.buyerReduct = m_buyerReduct;
    defaults.amountDiscount = MOptions::option(QStringLiteral("DEFAULT_PRICE_REDUCT")).toInt() != 0;
    QString error;
    const QList<int> keys = MInvoiceIntake::takeProducts(indexes, defaults, index2, &error);
    if (!stepDone(tr("Nie można dodać pozycji do dokumentu"), error))
        return;
    // With index2 above zero the call replaces that existing line, so no new key is tracked.
    // Otherwise each returned key is added to m_productIds, and a repeated key stays a single
    // entry.
    if (index2 <= 0)
        for (int key : keys)
            m_productIds.insert(key, key);
    // The current row is read before setProducts refills the list. A replacement keeps it, while a
    // plain intake passes -1 so the last, newest row is selected.
    const int keptRow = index2 > 0 ? m_productList->currentIndex().row() : -1;
    setProducts();
    selectAfterIntake(m_productList, keptRow);
    // Totals are recounted after the list is refilled.
    countSummary();
}

void MInvoiceDlg::doDropIndexesInvoice(QWidget* source, QList<int> indexes, int index2)
{
    // Rows of the purchase list pass here so that the kind check refuses them aloud.
    if (!fromSource(source, indexes, {salesView, purchaseView}))
        return;
    // Already joined keys are passed in so takeJoins can see what the document already holds.
    const MInvoiceIntake::JoinResult result =
        MInvoiceIntake::takeJoins(indexes, m_idInvoice, m_invoiceJoinIds.keys(), index2);
    if (!stepDone(tr("Nie można dołączyć dokumentu"), result.errorText))
        return;
    if (index2 <= 0)
        for (int key : result.keys)
            m_invoiceJoinIds.insert(key, key);
    const int keptRow = index2 > 0 ? m_invoiceList->currentIndex().row() : -1;
    setInvoiceJoin();
    selectAfterIntake(m_invoiceList, keptRow);
    // The warning follows the refill, so rows that were accepted are already shown when it
    // appears.
    if (result.refused > 0)
        MMessageBox::warning(this, tr("Niezgodność wprowadzonych danych"),
                             tr("Do faktur zaliczkowych i końcowych można załączać tylko faktury zaliczkowe."));
}

// Loads the tab and returns its table only when the current widget turns out to be viewName and
// holds a table named after it. Otherwise it returns null and the caller does nothing.
QTableView* MInvoiceDlg::catalogTable(int viewKind, const QString& viewName)
{
    MAppServices* wnd = appWnd();
    if (!wnd)
        return nullptr;
    wnd->loadTab(viewKind, false);
    QWidget* view = wnd->tabMain()->currentWidget();
    if (!view || view->accessibleName() != viewName)
        return nullptr;
    const QString tableName = MListNames::tableName(viewName);
    for (QTableView* table : view->findChildren<QTableView*>())
        if (table->accessibleName() == tableName)
            return table;
    return nullptr;
}

void MInvoiceDlg::doActionSellerAdd()
{
    // Passing the catalog table as source lets the shared drop slot apply the same fromSource
    // check to an add as to a drag.
    if (QTableView* table = catalogTable(2, sellerView))
        doDropIndexesSeller(table, selectedIds(table));
}

void MInvoiceDlg::doActionBuyerAdd()
{
    if (QTableView* table = catalogTable(3, buyerView))
        doDropIndexesBuyer(table, selectedIds(table));
}

void MInvoiceDlg::doActionBuyer2Add()
{
    if (QTableView* table = catalogTable(3, buyerView))
        doDropIndexesBuyer2(table, selectedIds(table));
}

void MInvoiceDlg::doActionProductAdd()
{
    if (QTableView* table = catalogTable(4, productView))
        doDropIndexesProduct(table, selectedIds(table));
}

void MInvoiceDlg::doActionCurrencyRatingAdd()
{
    if (QTableView* table = catalogTable(10, ratingView))
        doDropIndexesCurrencyRating(table, selectedIds(table));
}

void MInvoiceDlg::doActionEndTextAdd()
{
    if (QTableView* table = catalogTable(5, endTextView))
        doDropIndexesEndText(table, selectedIds(table));
}

void MInvoiceDlg::doActionEndText2Add()
{
    if (QTableView* table = catalogTable(5, endTextView))
        doDropIndexesEndText2(table, selectedIds(table));
}

void MInvoiceDlg::doActionInvoiceAdd()
{
    if (QTableView* table = catalogTable(7, salesView))
        doDropIndexesInvoice(table, selectedIds(table));
}

void MInvoiceDlg::doActionProductChange()
{
    QTableView* table = catalogTable(4, productView);
    const int id = table ? currentRowId(table) : 0;
    const int line = id > 0 ? currentKey(m_productList, "idx_misc") : 0;
    if (line > 0)
        doDropIndexesProduct(table, {id}, line);
}

void MInvoiceDlg::doActionInvoiceChange()
{
    QTableView* table = catalogTable(7, salesView);
    const int id = table ? currentRowId(table) : 0;
    // Same scheme as a line replacement, with idx_join naming the join to replace.
    const int join = id > 0 ? currentKey(m_invoiceList, "idx_join") : 0;
    if (join > 0)
        doDropIndexesInvoice(table, {id}, join);
}

// Collects every working key per table and removes them in one call. The result is not checked,
// because nothing is read from these rows afterwards.
void MInvoiceDlg::removeWorkingRows()
{
    // Closed with the main window, the connection may be gone already; the
    // next start empties the working tables then.
    if (!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen())
        return;
    QMap<QString, QList<int>> keys;
    if (m_idSeller > 0)
        keys[QStringLiteral("__invoice_seller")] << m_idSeller;
    // Both buyers live in one working table, so their keys share one list.
    for (int buyer : {m_idBuyer, m_idBuyer2})
        if (buyer > 0)
            keys[QStringLiteral("__invoice_buyer")] << buyer;
    if (m_idCurrencyRating > 0)
        keys[QStringLiteral("__invoice_currency_rating")] << m_idCurrencyRating;
    if (!m_productIds.isEmpty())
        keys[QStringLiteral("__invoice_product_misc")] = m_productIds.keys();
    if (!m_invoiceJoinIds.isEmpty())
        keys[QStringLiteral("__invoice_join")] = m_invoiceJoinIds.keys();
    if (!keys.isEmpty())
        MInvoiceWorkingCopies::remove(keys);
}

void MInvoiceDlg::doActionSellerDelete()
{
    // The state update runs even when there was no seller, so a stale enabled action still gets
    // turned off.
    if (m_idSeller > 0) {
        removeWorkingRow(QStringLiteral("__invoice_seller"), m_idSeller);
        m_idSeller = 0;
        m_idSellerBase = 0;
        setSeller();
    }
    setEnabledActions();
}

void MInvoiceDlg::doActionBuyerDelete()
{
    if (m_idBuyer > 0) {
        removeWorkingRow(QStringLiteral("__invoice_buyer"), m_idBuyer);
        m_idBuyer = 0;
        setBuyer();
    }
    setEnabledActions();
}

void MInvoiceDlg::doActionBuyer2Delete()
{
    if (m_idBuyer2 > 0) {
        removeWorkingRow(QStringLiteral("__invoice_buyer"), m_idBuyer2);
        m_idBuyer2 = 0;
        setBuyer2();
    }
    setEnabledActions();
}

void MInvoiceDlg::doActionCurrencyRatingDelete()
{
    if (m_idCurrencyRating > 0 && !m_isCorrection) {
        removeWorkingRow(QStringLiteral("__invoice_currency_rating"), m_idCurrencyRating);
        m_idCurrencyRating = 0;
        setCurrencyRating();
    }
    setEnabledActions();
}

// The result of the removal is ignored here, unlike in removeSelected.
void MInvoiceDlg::removeWorkingRow(const QString& table, int key)
{
    // A row left behind is no longer read, and the next start empties the table.
    MInvoiceWorkingCopies::remove({{table, {key}}});
}

// Keys at zero or below are dropped. The tracked map loses keys only after the removal succeeded;
// a failure shows the step and leaves the map unchanged.
void MInvoiceDlg::removeSelected(QTableView* list, const char* field, const QString& table, QMap<int, int>* keys,
                                 const QString& step)
{
    QList<int> selected;
    for (int key : selectedKeys(list, field))
        if (key > 0)
            selected << key;
    if (selected.isEmpty() || !stepDone(step, MInvoiceWorkingCopies::remove({{table, selected}})))
        return;
    for (int key : qAsConst(selected))
        keys->remove(key);
}

void MInvoiceDlg::doActionProductDelete()
{
    // Read before the removal, so any selected row leads to a refill and recount whether or not
    // the removal succeeded.
    const bool any = !selectedKeys(m_productList, "idx_misc").isEmpty();
    removeSelected(m_productList, "idx_misc", QStringLiteral("__invoice_product_misc"), &m_productIds,
                   tr("Nie można usunąć pozycji z dokumentu"));
    if (any) {
        setProducts();
        countSummary();
    }
    setEnabledActions();
}

void MInvoiceDlg::doActionInvoiceDelete()
{
    const bool any = !selectedKeys(m_invoiceList, "idx_join").isEmpty();
    removeSelected(m_invoiceList, "idx_join", QStringLiteral("__invoice_join"), &m_invoiceJoinIds,
                   tr("Nie można odłączyć dokumentu"));
    if (any)
        setInvoiceJoin();
    setEnabledActions();
}

void MInvoiceDlg::doActionEndTextDelete()
{
    // Only the text is cleared, since an end text has no working row to remove.
    m_endText->clear();
    setEnabledActions();
}

void MInvoiceDlg::doActionEndText2Delete()
{
    m_endText2->clear();
    setEnabledActions();
}
