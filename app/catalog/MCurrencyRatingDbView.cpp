/*
 * Builds the tab that lists currency ratings: the grid's SQL, its column titles and kinds, the
 * record dialog, deletion and the context menu. buildSqlQuery joins currency_rating twice to
 * currency, one join per side of the rating. It then adds the search condition from
 * searchExpressions and the month conditions of MCurrencyRatingFilter, followed by the order
 * clause. When idsOnly is set, only cr.id is selected, so every aliased column is written out as
 * its full expression. Edit and delete work on one rating at a time, and the dialog is opened
 * outside invoice mode.
 */
#include "MCurrencyRatingDbView.h"

#include "catalog/MCurrencyRatingDlg.h"
#include "data/lists/MCurrencyRatingFilter.h"
#include "views/MFilterConditions.h"
#include "views/MSqlQueryModel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

// Same value as currencyRatingViewKind in MCurrencyRatingDlg.cpp, which passes it to MRecordDlg;
// the list and its dialog share this kind.
const int currencyRatingViewKind = 10;

// The last column, named by its alias, stays hidden: the tree's month filter reads it.
const QString selectList = QStringLiteral(
    "cr.id AS idx, IFNULL(strftime('%Y-%m-%d', cr.rating_date), '') AS _rating_date_, cr.bank_name, "
    "cr.currency_amount_from || ' ' || c1.symbol AS _symbol_from_, "
    "cr.currency_value || ' ' || c2.symbol AS _symbol_to_, cr.table_name, "
    "CASE WHEN cr.input_kind = 0 THEN 'ręcznie' ELSE '' END, "
    "datetime(cr.time_create, 'localtime') AS _time_create_, datetime(cr.time_modify, 'localtime') AS _time_modify_, "
    "strftime('%Y,%m', cr.rating_date) AS _rating_date_month_ ");

// LEFT JOINs keep a rating whose currency id matches no currency row; its symbol is then NULL, and
// SQLite's || with NULL turns the whole shown amount into NULL.
const QString sources = QStringLiteral(
    " FROM currency_rating cr LEFT JOIN currency c1 ON cr.id_currency_from = c1.id "
    "LEFT JOIN currency c2 ON cr.id_currency_to = c2.id");

// The search and sort expression of each visible column; the aliases exist only when the
// whole select list is there.
QStringList searchExpressions(bool idsOnly)
{
    // Nine entries in the order of columnTitles and columnKinds; the hidden month column has none.
    // The input-kind column is searched by the raw cr.input_kind number, not by its shown text.
    return {
        QStringLiteral("cr.id"),
        idsOnly ? QStringLiteral("IFNULL(strftime('%Y-%m-%d', cr.rating_date), '')") : QStringLiteral("_rating_date_"),
        QStringLiteral("cr.bank_name"),
        idsOnly ? QStringLiteral("cr.currency_amount_from || ' ' || c1.symbol") : QStringLiteral("_symbol_from_"),
        idsOnly ? QStringLiteral("cr.currency_value || ' ' || c2.symbol") : QStringLiteral("_symbol_to_"),
        QStringLiteral("cr.table_name"),
        QStringLiteral("cr.input_kind"),
        idsOnly ? QStringLiteral("datetime(cr.time_create, 'localtime')") : QStringLiteral("_time_create_"),
        idsOnly ? QStringLiteral("datetime(cr.time_modify, 'localtime')") : QStringLiteral("_time_modify_"),
    };
}

} // namespace

MCurrencyRatingDbView::MCurrencyRatingDbView(MAppServices* appWnd, QWidget* parent)
    : MRecordDbView(appWnd, parent)
{
}

MCurrencyRatingDbView::~MCurrencyRatingDbView() = default;

QString MCurrencyRatingDbView::viewName() const
{
    return QStringLiteral("MCurrencyRatingDbView");
}

int MCurrencyRatingDbView::viewKind() const
{
    return currencyRatingViewKind;
}

QString MCurrencyRatingDbView::optionSuffix() const
{
    return QStringLiteral("CURRENCY_RATING_DB_VIEW");
}

QStringList MCurrencyRatingDbView::columnTitles() const
{
    // Nine titles for the first nine select columns; _rating_date_month_ gets none, which keeps it
    // out of view.
    return {tr("Id"),     tr("Data notowania"), tr("Bank"),           tr("Waluta"),          tr("Kurs"),
            tr("Tabela"), tr("Utworzone"),      tr("Czas utworzenia"), tr("Czas modyfikacji")};
}

QList<int> MCurrencyRatingDbView::columnKinds() const
{
    // Index i describes column i for both display and searchCondition, so the three lists must
    // change together.
    return {ColumnKind::Integer, ColumnKind::Text, ColumnKind::Text,
            ColumnKind::RightText, ColumnKind::CurrencyAmount4, ColumnKind::Text,
            ColumnKind::Text, ColumnKind::Text, ColumnKind::Text};
}

bool MCurrencyRatingDbView::hasCatalogs() const
{
    return false;
}

QString MCurrencyRatingDbView::buildSqlQuery(bool fromOptions, bool idsOnly)
{
    // Search, tree filter and order below all read this one state, taken from the options or from
    // the panel depending on fromOptions.
    const ListState state = takeListState(fromOptions);
    const QStringList expressions = searchExpressions(idsOnly);

    // Both shapes share the same FROM and joins, so an ids-only query filters and orders exactly
    // like the full list.
    QString sql = QStringLiteral("SELECT ") + (idsOnly ? QStringLiteral("cr.id") : selectList) + sources;
    QStringList conditions;
    // An empty string means there is no search, and nothing is added.
    const QString search = searchCondition(state.searchText, state.searchColumn, expressions, columnKinds());
    if (!search.isEmpty())
        conditions.append(search);
    // The month expression must match the select shape: the alias exists only in the full select
    // list, and the ids-only query needs the raw strftime.
    const MCurrencyRatingFilter tree(state.filterTreeUnchecked);
    conditions += tree.conditions(idsOnly ? QStringLiteral("strftime('%Y,%m', cr.rating_date)")
                                          : QStringLiteral("_rating_date_month_"));
    // Each key/value the tree reports is handed to bindListValue; the loop does nothing when the
    // tree has no values.
    const QVariantMap values = tree.values();
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        bindListValue(value.key(), value.value());
    // Conditions are joined with AND, so a row must pass the search and every tree condition; with
    // none, no WHERE is written.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql + orderByClause(state, expressions, QStringLiteral("cr.id"));
}

QDialog* MCurrencyRatingDbView::createRecordDialog(int id)
{
    // The second argument is invoiceMode; false makes the dialog read and write currency_rating
    // itself rather than a document's working copy.
    auto* dialog = new MCurrencyRatingDlg(dialogParent(), false);
    dialog->setIdRecord(id);
    return dialog;
}

void MCurrencyRatingDbView::doDelete()
{
    const int id = currentId();
    // Zero or a negative id means there is no current rating, so no question is asked.
    if (id <= 0)
        return;
    // Documents keep their own copy of their rating.
    deleteAfterQuestion(tr("Potwierdzenie usunięcia notowania walutowego"),
                        tr("Na pewno usunąć notowanie walutowe o identyfikatorze %1?").arg(id),
                        {QStringLiteral("DELETE FROM currency_rating WHERE id = ") + QString::number(id)},
                        tr("Nie udało się usunąć notowania walutowego o identyfikatorze %1. Dane w bazie pozostały "
                           "bez zmian.")
                            .arg(id));
}

void MCurrencyRatingDbView::contextMenuEvent(QContextMenuEvent* event)
{
    // Edit and Delete need a current rating and at most one selected row; New is always enabled.
    const bool oneRating = currentId() != 0 && selectedRowCount() <= 1;

    QMenu menu(this);
    addMenuEntry(menu, tr("Nowy"), tr("Nowe notowanie walutowe"), &MCurrencyRatingDbView::doNew);
    QAction* edit = addMenuEntry(menu, tr("Edytuj"), tr("Edytuj notowanie walutowe"), &MCurrencyRatingDbView::doEdit);
    QAction* remove =
        addMenuEntry(menu, tr("Usuń"), tr("Usuń notowanie walutowe"), &MCurrencyRatingDbView::doDelete);
    for (QAction* action : {edit, remove})
        action->setEnabled(oneRating);

    execContextMenu(menu, event);
}
