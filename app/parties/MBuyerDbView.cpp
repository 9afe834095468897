/*
 * Lists buyers for the buyers tab. Each column has a title, a kind and a search-and-sort
 * expression, and buildSqlQuery combines them with the list state into one SQLite query. The
 * record, catalog and delete actions open dialogs or run statements through the MRecordDbView
 * helpers. doShowDocsSell writes options for the sales list and then asks the window to load that
 * tab. The four per-column lists (the select list, columnTitles, columnKinds and
 * searchExpressions) match by position, with 19 entries each, so a new column must go into all
 * four at the same place.
 */
#include "MBuyerDbView.h"

#include "data/program/MOptions.h"
#include "data/db/MSqlValue.h"
#include "parties/MBuyerCatalogDlg.h"
#include "parties/MBuyerCatalogJoinDlg.h"
#include "parties/MBuyerDlg.h"
#include "views/MAppServices.h"
#include "views/MFilterConditions.h"
#include "views/MFilterDbView.h"
#include "views/MSqlQueryModel.h"
#include "data/db/MSqlValue.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

const int buyerViewKind = 3;
const int salesViewKind = 7;
// The sales list's search entry of the NIP or PESEL of a document's buyers.
const int salesBuyerNumberColumn = 19;

// The positions match columnTitles. Column 2 shows the NIP when it is not empty, and otherwise the
// authorised person's PESEL. In SQLite, || with NULL gives NULL, so the contact-address cell is
// empty when the buyer has no buyer_address row, or when its address, zipcode or city is NULL.
// Only the province and country are wrapped in IFNULL.
const QString selectList = QStringLiteral(
    "b.id AS idx, b.firm, CASE WHEN b.nip <> '' THEN b.nip ELSE b.permit_person_pesel END, b.regon, b.bank, "
    "b.bank_account, b.address, b.city, b.zipcode, p.name, c.name, "
    "ba.address || ' ' || ba.zipcode || ' ' || ba.city || ' ' || IFNULL(p2.name, '') || ' ' || IFNULL(c2.name, ''), "
    "b.phone, b.fax, b.email, b.www, b.permit_person_firstname || ' ' || b.permit_person_secondname, "
    "datetime(b.time_create, 'localtime') AS _time_create_, datetime(b.time_modify, 'localtime') AS _time_modify_ ");

// The LEFT JOINs keep buyers that have no province, country or contact address in the list.
const QString sources = QStringLiteral(
    " FROM buyer b LEFT JOIN province p ON p.id = b.id_province LEFT JOIN country c ON c.id = b.id_country"
    " LEFT JOIN buyer_address ba ON ba.id = b.id_address_contact LEFT JOIN province p2 ON p2.id = ba.id_province"
    " LEFT JOIN country c2 ON c2.id = ba.id_country");

// buildSqlQuery adds this only while some catalog is unchecked, and the catalog conditions then
// refer to its alias bcj.
const QString catalogJoin = QStringLiteral(" LEFT JOIN buyer_catalog_join bcj ON bcj.id_buyer = b.id");

// The search and sort expression of each column; the time columns are named by their
// aliases, which only exist when the whole select list is there.
QStringList searchExpressions(bool idsOnly)
{
    // The NIP expression drops dashes and blanks, and the PESEL expression drops blanks. A NIP
    // stored as 123-456-78-90 is therefore compared and sorted as 1234567890.
    return {
        QStringLiteral("b.id"),
        QStringLiteral("b.firm"),
        QStringLiteral("CASE WHEN b.nip <> '' THEN replace(replace(b.nip, '-', ''), ' ', '') "
                       "ELSE replace(b.permit_person_pesel, ' ', '') END"),
        QStringLiteral("b.regon"),
        QStringLiteral("b.bank"),
        QStringLiteral("b.bank_account"),
        QStringLiteral("b.address"),
        QStringLiteral("b.city"),
        QStringLiteral("b.zipcode"),
        QStringLiteral("p.name"),
        QStringLiteral("c.name"),
        QStringLiteral("ba.address || ' ' || ba.zipcode || ' ' || ba.city || ' ' || IFNULL(p2.name, '') || ' ' "
                       "|| IFNULL(c2.name, '')"),
        QStringLiteral("b.phone"),
        QStringLiteral("b.fax"),
        QStringLiteral("b.email"),
        QStringLiteral("b.www"),
        QStringLiteral("b.permit_person_firstname || ' ' || b.permit_person_secondname"),
        idsOnly ? QStringLiteral("datetime(b.time_create, 'localtime')") : QStringLiteral("_time_create_"),
        idsOnly ? QStringLiteral("datetime(b.time_modify, 'localtime')") : QStringLiteral("_time_modify_"),
    };
}

} // namespace

MBuyerDbView::MBuyerDbView(MAppServices* appWnd, QWidget* parent)
    : MRecordDbView(appWnd, parent)
{
}

MBuyerDbView::~MBuyerDbView() = default;

QString MBuyerDbView::viewName() const
{
    return QStringLiteral("MBuyerDbView");
}

int MBuyerDbView::viewKind() const
{
    return buyerViewKind;
}

QString MBuyerDbView::optionSuffix() const
{
    return QStringLiteral("BUYER_DB_VIEW");
}

QStringList MBuyerDbView::columnTitles() const
{
    return {tr("Id"), tr("Firma / Osoba"), tr("NIP / PESEL"), tr("Regon"), tr("Bank"), tr("Numer konta"),
            tr("Adres"), tr("Miejscowość"), tr("Kod pocztowy"), tr("Województwo"), tr("Kraj"),
            tr("Adres korespondencyjny"), tr("Telefon"), tr("Fax"), tr("E-mail"), tr("WWW"),
            tr("Osoba upoważniona"), tr("Czas utworzenia"), tr("Czas modyfikacji")};
}

QList<int> MBuyerDbView::columnKinds() const
{
    // Columns 0 to 2 get their own kinds; the loop pads the remaining 16 with Text, up to the 19
    // columns of columnTitles.
    QList<int> kinds = {ColumnKind::Integer, ColumnKind::Text, ColumnKind::TaxIdentifier};
    while (kinds.size() < 19)
        kinds.append(ColumnKind::Text);
    return kinds;
}

bool MBuyerDbView::hasCatalogs() const
{
    return true;
}

QString MBuyerDbView::buildSqlQuery(bool fromOptions, bool idsOnly)
{
    const ListState state = takeListState(fromOptions);
    const QStringList expressions = searchExpressions(idsOnly);

    // With idsOnly only b.id is selected, so the time aliases do not exist; this is why
    // searchExpressions then spells the time columns out.
    QString sql = QStringLiteral("SELECT ") + (idsOnly ? QStringLiteral("b.id") : selectList) + sources;
    if (!state.catalogUnchecked.isEmpty())
        sql += catalogJoin;

    QStringList conditions;
    const QString search = searchCondition(state.searchText, state.searchColumn, expressions, columnKinds());
    if (!search.isEmpty())
        conditions.append(search);
    if (!state.catalogUnchecked.isEmpty())
        conditions += catalogConditions(state.catalogUnchecked, QStringLiteral("bcj"));
    // The unchecked nodes of the filter tree become a NOT IN list on the buyer's province; an
    // empty result adds no condition.
    const QString provinces = uncheckedTreeIds(state.filterTreeUnchecked, QStringLiteral("1"));
    if (!provinces.isEmpty())
        conditions.append(QStringLiteral("(b.id_province NOT IN (") + provinces + QStringLiteral("))"));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    // A buyer in several catalogs comes once per catalog through the join.
    if (!state.catalogUnchecked.isEmpty())
        sql += QStringLiteral(" GROUP BY b.id");
    // Sorting receives the same per-column expressions as the search, so the NIP / PESEL column
    // sorts by the stripped number.
    return sql + orderByClause(state, expressions, QStringLiteral("b.id"));
}

QDialog* MBuyerDbView::createRecordDialog(int id)
{
    // false is passed as invoiceMode, so the dialog is opened on the buyer list rather than in
    // invoice mode.
    auto* dialog = new MBuyerDlg(dialogParent(), false);
    dialog->setIdRecord(id);
    return dialog;
}

void MBuyerDbView::doDelete()
{
    const int id = currentId();
    // An id below 1 means there is no current buyer, so nothing is asked or deleted.
    if (id < 1)
        return;
    // Documents keep their own copies of their buyers; the contact address stays.
    const QString idText = QString::number(id);
    // The rows in buyer_catalog_join and buyer_defaults that point at the buyer are deleted before
    // the buyer row, so none is left referring to a missing buyer.
    deleteAfterQuestion(tr("Potwierdzenie usunięcia kontrahenta"),
                        tr("Na pewno usunąć kontrahenta o identyfikatorze %1?").arg(id),
                        {QStringLiteral("DELETE FROM buyer_catalog_join WHERE id_buyer = ") + idText,
                         QStringLiteral("DELETE FROM buyer_defaults WHERE id_buyer = ") + idText,
                         QStringLiteral("DELETE FROM buyer WHERE id = ") + idText},
                        tr("Nie udało się usunąć kontrahenta o identyfikatorze %1. Dane w bazie pozostały bez zmian.")
                            .arg(id));
}

void MBuyerDbView::doShowDocsSell()
{
    const int id = currentId();
    if (id < 1)
        return;
    // Picks the raw NIP, or the PESEL when the NIP is empty, the same choice as the list's NIP /
    // PESEL column.
    const QString numberSql = QStringLiteral("SELECT CASE WHEN nip <> '' THEN nip ELSE permit_person_pesel END "
                                             "FROM buyer WHERE id = ")
        + QString::number(id);
    const QString number = sqlValue(numberSql).toString().trimmed();

    // These options hold the sales list's search state: search on, filter tree off, and the
    // buyer-number column searched for this buyer's number. They are written before loadTab, so
    // the tab is loaded with them already in place.
    MOptions::setOption(QStringLiteral("SEARCH_SWITCH_INVOICE_SELL_DB_VIEW"), QStringLiteral("1"));
    MOptions::setOption(QStringLiteral("FILTER_TREE_SWITCH_INVOICE_SELL_DB_VIEW"), QStringLiteral("0"));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_COLUMN_INVOICE_SELL_DB_VIEW"),
                        QString::number(salesBuyerNumberColumn));
    MOptions::setOption(QStringLiteral("FILTER_SEARCH_TEXT_INVOICE_SELL_DB_VIEW"), number);
    if (appWnd())
        appWnd()->loadTab(salesViewKind, true);
}

void MBuyerDbView::doCatalogAdd()
{
    auto* dialog = new MBuyerCatalogDlg(dialogParent());
    dialog->setModal(true);
    dialog->exec();
}

void MBuyerDbView::doCatalogEdit()
{
    const int id = filterView()->selectedCatalogId();
    if (id < 1)
        return;
    auto* dialog = new MBuyerCatalogDlg(dialogParent());
    dialog->setIdRecord(id);
    dialog->setModal(true);
    dialog->exec();
}

void MBuyerDbView::doCatalogDelete()
{
    deleteSelectedCatalog(QStringLiteral("buyer_catalog"), QStringLiteral("buyer_catalog_join"));
}

void MBuyerDbView::doCatalogCheckAll()
{
    filterView()->checkAllCatalogs();
}

void MBuyerDbView::doCatalogUncheckAll()
{
    filterView()->uncheckAllCatalogs();
}

void MBuyerDbView::doCatalogJoin()
{
    auto* dialog = new MBuyerCatalogJoinDlg(dialogParent());
    // Unlike the catalog dialogs, which are run with exec, this one is shown without blocking and
    // deletes itself on close, since no code after show releases it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // selectedIds supplies the selected buyers' ids as the map keys that setIdsBuyer reads.
    dialog->setIdsBuyer(selectedIds());
    dialog->show();
}

void MBuyerDbView::contextMenuEvent(QContextMenuEvent* event)
{
    const int id = currentId();
    const int selected = selectedRowCount();

    QMenu menu(this);
    addMenuEntry(menu, tr("Nowy"), tr("Nowy kontrahent"), &MBuyerDbView::doNew);
    QAction* edit = addMenuEntry(menu, tr("Edytuj"), tr("Edytuj kontrahenta"), &MBuyerDbView::doEdit);
    QAction* remove = addMenuEntry(menu, tr("Usuń"), tr("Usuń kontrahenta"), &MBuyerDbView::doDelete);
    menu.addSeparator();
    QAction* join = addMenuEntry(menu, tr("Przypisz do katalogów"), tr("Przynależność do katalogów"),
                                 &MBuyerDbView::doCatalogJoin);
    menu.addSeparator();
    QAction* docs = addMenuEntry(menu, tr("Pokaż faktury sprzedaży"), tr("Pokaż faktury sprzedaży"),
                                 &MBuyerDbView::doShowDocsSell);

    // With no current buyer, every entry except New is disabled.
    if (id == 0) {
        for (QAction* action : {edit, remove, join, docs})
            action->setEnabled(false);
    }
    // Catalogs can be set for several buyers at once; the rest is for one buyer.
    if (selected > 1) {
        // For example, with three rows selected and a current buyer, only New and the catalog
        // assignment stay enabled.
        for (QAction* action : {edit, remove, docs})
            action->setEnabled(false);
    }
    execContextMenu(menu, event);
}
