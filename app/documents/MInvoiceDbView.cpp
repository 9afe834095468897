/*
 * Builds the sales list (kind 7) and the purchase list (kind 8). It fixes the titles and kinds of
 * their columns, turns the panel's search and the tree's unchecked entries into an
 * MInvoiceListQuery, and sets up the side tab whose quick view is reloaded after each reload of
 * the list. buildSqlQuery first sets the view's accessible name, which MFastView reads to decide
 * whether to sum and whether the list is sales. A full-list build also replaces the seek object
 * for the list's order. rowOfId and collectSelectedIds map between rows and ids, and the JPK
 * actions hand the selected ids to the export dialogs.
 */
#include "MInvoiceDbView.h"

#include "documents/MFastView.h"
#include "documents/MInvoiceListSeek.h"
#include "data/lists/MInvoiceListQuery.h"
#include "data/lists/MIssueDateRanges.h"
#include "export/MJpkFaDlg.h"
#include "export/MJpkVatDlg.h"
#include "printing/MGenerateDlg.h"
#include "views/MFilterConditions.h"
#include "views/MFilterDbView.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

namespace {

// Search columns that are not searched by the list's column name: the buyer goes through
// searchBuyers, and 19 and 20 lie past the list's 19 columns (0 to 18).
const int buyerColumn = 5;
const int taxNumberColumn = 19;
const int productNameColumn = 20;

// The tree's groups and the inner columns their unchecked values hide; the unchecked
// years and months of list `viewKind` leave ranges of its issue dates.
QStringList treeConditions(const QString& unchecked, int viewKind)
{
    // Each entry of `unchecked` is "group,value", or "3,year,month" for a month. Entries with
    // fewer than two parts, or whose second part does not parse as an integer, are skipped. For
    // example, "1,3;4,0;x" gives (_id_seller_base_ NOT IN (3)) and (_is_payed_ NOT IN (0)), and
    // "x" is dropped.
    QStringList sellers;
    QStringList kinds;
    MIssueDateRanges dates;
    QStringList states;
    const QStringList entries = unchecked.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() < 2)
            continue;
        bool isNumber = false;
        parts.at(1).toInt(&isNumber);
        if (!isNumber)
            continue;
        const QString& group = parts.at(0);
        if (group == QLatin1String("1"))
            sellers << parts.at(1);
        else if (group == QLatin1String("2"))
            kinds << parts.at(1);
        else if (group == QLatin1String("4"))
            states << parts.at(1);
        else if (group == QLatin1String("3") && parts.size() == 2)
            dates.uncheckYear(parts.at(1).toInt());
        else if (group == QLatin1String("3") && parts.size() == 3)
            dates.uncheckMonth(parts.at(1).toInt(), parts.at(2).toInt());
    }
    QStringList conditions;
    // A group with no unchecked values adds nothing, so an empty NOT IN list is never written.
    const auto add = [&conditions](const QString& column, const QStringList& values) {
        if (!values.isEmpty())
            conditions << QStringLiteral("(") + column + QStringLiteral(" NOT IN (") + values.join(QLatin1Char(','))
                    + QStringLiteral("))");
    };
    add(QStringLiteral("_id_seller_base_"), sellers);
    add(QStringLiteral("_id_doc_kind_"), kinds);
    if (!dates.isEmpty())
        conditions << dates.condition(viewKind);
    add(QStringLiteral("_is_payed_"), states);
    // The conditions come in the order seller, kind, dates, payment state; the caller joins them
    // with AND.
    return conditions;
}

} // namespace

// Any kind other than 8 becomes 7, so the view is a sales list unless 8 is asked for.
MInvoiceDbView::MInvoiceDbView(MAppServices* appWnd, QWidget* parent, int viewKind)
    : MRecordDbView(appWnd, parent)
    , m_viewKind(viewKind == 8 ? 8 : 7)
    , m_generateDlg(new MGenerateDlg(this))
    , m_jobTimer(new QTimer(this))
{
    m_jobTimer->setObjectName(QStringLiteral("jobTimer"));
}

MInvoiceDbView::~MInvoiceDbView() = default;

QString MInvoiceDbView::viewName() const
{
    return m_viewKind == 8 ? QStringLiteral("MInvoiceDbView_Buy") : QStringLiteral("MInvoiceDbView_Sell");
}

int MInvoiceDbView::viewKind() const
{
    return m_viewKind;
}

QString MInvoiceDbView::optionSuffix() const
{
    return m_viewKind == 8 ? QStringLiteral("INVOICE_BUY_DB_VIEW") : QStringLiteral("INVOICE_SELL_DB_VIEW");
}

QStringList MInvoiceDbView::columnTitles() const
{
    const bool sales = m_viewKind == 7;
    // The 19 titles line up with the 19 entries of columnKinds.
    return {tr("Id"),
            tr("Numer"),
            tr("Rodzaj dokumentu"),
            sales ? tr("Sprzedawca bazowy") : tr("Kontrahent bazowy"),
            sales ? tr("Sprzedawca") : tr("Kontrahent"),
            sales ? tr("Kontrahent") : tr("Sprzedawca"),
            // A title that is the column's alias keeps the column hidden.
            sales ? tr("Kontrahent dodatkowy") : QStringLiteral("_buyer2_firm_"),
            tr("Miejsce wystawienia"),
            tr("Data wystawienia"),
            sales ? tr("Data sprzedaży") : tr("Data zakupu"),
            tr("Forma płatności"),
            tr("Termin płatności"),
            tr("Data zapłaty"),
            tr("Podstawa cenowa"),
            tr("Netto ogółem"),
            tr("Brutto ogółem"),
            tr("Id odnośnika"),
            tr("Czas utworzenia"),
            tr("Czas modyfikacji")};
}

QList<int> MInvoiceDbView::columnKinds() const
{
    // Column 0 is an integer, columns 1 to 13 are text (the dates included), 14 and 15 are
    // amounts, 16 is an integer, and 17 and 18 are text.
    QList<int> kinds{ColumnKind::Integer};
    for (int column = 1; column <= 13; ++column)
        kinds << ColumnKind::Text;
    kinds << ColumnKind::CurrencyAmount2 << ColumnKind::CurrencyAmount2 << ColumnKind::Integer << ColumnKind::Text
          << ColumnKind::Text;
    return kinds;
}

bool MInvoiceDbView::hasCatalogs() const
{
    return false;
}

QWidget* MInvoiceDbView::createSidePane(MFilterDbView* filterView)
{
    m_sideTab = new QTabWidget(this);
    m_sideTab->setFixedWidth(282);
    m_sideTab->addTab(filterView, tr("Filtracja"));
    // reloadView also tries to follow the table's selection; while the table has no model it
    // returns quietly, and the call from afterReloadView tries again.
    m_fastView = new MFastView(this);
    m_fastView->initWidget();
    m_sideTab->addTab(m_fastView, tr("Szybki podgląd"));
    m_fastView->reloadView();
    return m_sideTab;
}

void MInvoiceDbView::afterReloadView()
{
    // Clearing the quick view's ids makes the refreshed rows be summed anew, even when the same
    // ids stay selected.
    if (m_fastView)
        m_fastView->reloadView();
}

MFastView* MInvoiceDbView::fastView() const
{
    return m_fastView;
}

QString MInvoiceDbView::buildSqlQuery(bool fromOptions, bool idsOnly)
{
    return buildSqlQuery(fromOptions, false, idsOnly);
}

QString MInvoiceDbView::buildSqlQuery(bool fromOptions, bool countOnly, bool idsOnly)
{
    // Set on every build, so MFastView finds "MInvoiceDbView_Sell" or "MInvoiceDbView_Buy" by the
    // time its timer fires.
    setAccessibleName(viewName());
    const ListState state = takeListState(fromOptions);

    MInvoiceListQuery sql;
    sql.viewKind = m_viewKind;
    sql.sortColumn = state.sortColumn;
    sql.descending = state.sortOrder == 1;

    QString main;
    // Column 5 searches the buyers' firms; other columns from 0 to 18 search by their own column
    // name. The tax number compares NIP or PESEL with dashes and spaces removed, and 20 searches
    // product names. Any other column adds no search.
    if (!state.searchText.isEmpty()) {
        if (state.searchColumn == buyerColumn) {
            sql.searchBuyers(searchLikeTerm(QStringLiteral("firm"), searchLikeText(state.searchText)), true);
        } else if (state.searchColumn >= 0 && state.searchColumn < taxNumberColumn) {
            main = QStringLiteral("(")
                + searchLikeTerm(MInvoiceListQuery::columnName(state.searchColumn), searchLikeText(state.searchText))
                + QStringLiteral(")");
        } else if (state.searchColumn == taxNumberColumn) {
            const QString text = searchLikeText(state.searchText, true);
            sql.searchBuyers(searchLikeTerm(QStringLiteral("replace(replace(nip, '-', ''), ' ', '')"), text)
                                 + QStringLiteral(" OR ")
                                 + searchLikeTerm(QStringLiteral("replace(permit_person_pesel, ' ', '')"), text),
                             false);
        } else if (state.searchColumn == productNameColumn) {
            sql.productTerm = searchLikeTerm(QStringLiteral("p.name"), searchLikeText(state.searchText));
        }
    }

    const QStringList tree = treeConditions(state.filterTreeUnchecked, m_viewKind);
    if (!tree.isEmpty()) {
        const QString treeCondition = tree.join(QStringLiteral(" AND "));
        // The column search and the tree conditions must both hold.
        main = main.isEmpty() ? treeCondition : main + QStringLiteral(" AND ") + treeCondition;
    }
    sql.mainCondition = main;

    // The count and ids-only statements return before the seek object is touched, so rowOfId and
    // counting leave the full list's seek in place.
    if (countOnly)
        return sql.statement(MInvoiceListQuery::CountOnly);
    if (idsOnly)
        return sql.statement(MInvoiceListQuery::IdsOnly);
    // A full list drops the old seek and builds a new one only when the order has terms.
    m_listSeek.reset();
    if (!sql.orderTerms().isEmpty())
        m_listSeek = std::make_shared<MInvoiceListSeek>(sql);
    return sql.statement(MInvoiceListQuery::FullList);
}

std::shared_ptr<const MSqlListSeek> MInvoiceDbView::listSeek() const
{
    return m_listSeek;
}

int MInvoiceDbView::rowOfId(int id, bool fromOptions)
{
    QSqlQuery query;
    int row = -1;
    // Walks the ids-only statement in list order. For example, ids 12, 5, 9 and a search for 9
    // give row 2. A failed statement, or an id that is not listed, gives -1.
    if (query.exec(buildSqlQuery(fromOptions, false, true))) {
        while (query.next()) {
            ++row;
            if (query.value(0).toInt() == id)
                return row;
        }
    }
    return -1;
}

QList<int> MInvoiceDbView::collectSelectedIds() const
{
    // Keyed by row, so the ids come out in row order whatever order the rows were selected in.
    // Selecting row 4 and then row 1 gives the ids of rows 1 and 4.
    QMap<int, int> byRow;
    // tableView() is not const, hence the cast.
    MTableView* table = const_cast<MInvoiceDbView*>(this)->tableView();
    const QModelIndexList rows = table->selectionModel()->selectedRows(0);
    for (const QModelIndex& row : rows)
        byRow.insert(row.row(), idOfRow(row.row()));
    return byRow.values();
}

namespace {

// The JPK dialogs stay hidden children of the list after closing.
void showJpkDialog(MJpkDlg* dialog, const QList<int>& ids)
{
    // A new dialog, a child of the list, is made for each export; it is shown modal without exec,
    // so the action returns at once.
    dialog->setIdsSelected(ids);
    dialog->setModal(true);
    dialog->show();
}

} // namespace

void MInvoiceDbView::doExportJpkFa()
{
    showJpkDialog(new MJpkFaDlg(this), collectSelectedIds());
}

void MInvoiceDbView::doExportJpkVat()
{
    showJpkDialog(new MJpkVatDlg(this), collectSelectedIds());
}
