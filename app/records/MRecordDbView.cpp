/*
 * Base of the record list views: a filter side pane next to a table whose MSqlQueryModel runs the
 * SQL that buildSqlQuery gives, with the values bound through m_listValues. initWidget must run
 * first to create the table, model and pane, then afterInitWidget restores the filter state.
 * takeListState resets the current id, selection and bound values, then captures either the saved
 * options or the filter, search and sort on screen. A reload runs the query through setModelQuery
 * and selects rows again with selectRowOf or setIdsSelected. Selection changes restart a 300 ms
 * timer, after which the main window updates its menu actions once.
 */
#include "MRecordDbView.h"

#include "data/program/MOptions.h"
#include "data/db/MSqlitePolish.h"
#include "data/db/MSqlTransaction.h"
#include "views/MAppServices.h"
#include "views/MSidePaneArea.h"
#include "views/MFilterDbView.h"
#include "views/MListFont.h"
#include "views/MListNames.h"
#include "views/MDbFileGuard.h"
#include "views/MEnterKeyFilter.h"
#include "views/MMessageBox.h"
#include "views/MSqlListRows.h"
#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

namespace {

bool isOption(const QString& key, const char* value)
{
    // The stored text must equal value exactly.
    return MOptions::option(key) == QLatin1String(value);
}

} // namespace

MRecordDbView::MRecordDbView(MAppServices* appWnd, QWidget* parent)
    : QWidget(parent)
    , m_appWnd(appWnd)
{
    m_enabledActionsTimer = new QTimer(this);
    connect(m_enabledActionsTimer, &QTimer::timeout, this, &MRecordDbView::doTimeoutEnabledActionsTimer);
    // Closing the view deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
}

MRecordDbView::~MRecordDbView()
{
    // The timer is disconnected and stopped so that no timeout reaches setEnabledMenuActions while
    // the view is destroyed.
    m_enabledActionsTimer->disconnect();
    m_enabledActionsTimer->stop();
    if (QAbstractItemModel* model = m_tableView ? m_tableView->model() : nullptr) {
        // The model is detached from the table before it is scheduled for deletion.
        m_tableView->setModel(nullptr);
        model->deleteLater();
    }
}

void MRecordDbView::initWidget()
{
    setAccessibleName(viewName());

    m_tableView = new MTableView(this);
    m_tableView->setAccessibleName(MListNames::tableName(viewName()));
    m_tableView->setViewKind(viewKind());

    auto* model = new MSqlQueryModel(this);
    // The column kinds are given to the model before its first query runs.
    model->setColumnKinds(columnKinds());
    m_tableView->setModel(model);

    setModelQuery(buildSqlQuery(true, false));
    const QStringList titles = columnTitles();
    // The titles are set after the first query, once its columns exist.
    for (int column = 0; column < titles.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, titles.at(column), Qt::EditRole);
    m_tableView->initHeaders();

    m_tableView->setWordWrap(false);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setFocusPolicy(Qt::StrongFocus);
    m_tableView->setDropIndicatorShown(false);
    m_tableView->setDragDropMode(QAbstractItemView::DragDrop);
    m_tableView->setAcceptDrops(true);
    // Dragging needs the DRAG_AND_DROP option set to "1"; drops are accepted either way.
    m_tableView->setDragEnabled(isOption(QStringLiteral("DRAG_AND_DROP"), "1"));

    QHeaderView* header = m_tableView->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    // Sorting is done in SQL: a header click changes the indicator, which re-queries, and the
    // state read from the indicator becomes the ORDER BY.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &MRecordDbView::doSortIndicatorChanged);

    auto* layout = new QGridLayout(this);
    m_filterView = new MFilterDbView(this);
    m_filterView->initWidget();
    m_sidePane = new MSidePaneArea(createSidePane(m_filterView), this);
    // Each view keeps its own FILTER_SHOW_ option, which doShowFilter writes.
    m_sidePane->setVisible(isOption(QStringLiteral("FILTER_SHOW_") + optionSuffix(), "1"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidePane, 0, 0);
    // Column 1 is an empty 3-pixel gap between the pane and the table.
    layout->setColumnMinimumWidth(1, 3);
    layout->addWidget(m_tableView, 0, 2);

    connect(m_tableView, &QAbstractItemView::doubleClicked, this, &MRecordDbView::cellDoubleClicked);
    connect(MEnterKeyFilter::install(m_tableView), &MEnterKeyFilter::enterPressed, this, &MRecordDbView::openRow);
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MRecordDbView::doSelectionChanged);
    // Marks are renewed here so the first load is painted with them.
    renewRowMarks();
}

void MRecordDbView::afterInitWidget()
{
    // Catalog checks are restored only for views that have catalogs.
    if (hasCatalogs())
        m_filterView->restoreCatalogChecks();
    m_filterView->restoreFilterTreeState();
}

QWidget* MRecordDbView::createSidePane(MFilterDbView* filterView)
{
    return filterView;
}

MTableView* MRecordDbView::tableView()
{
    return m_tableView;
}

MAppServices* MRecordDbView::appWnd() const
{
    return m_appWnd;
}

QWidget* MRecordDbView::dialogParent() const
{
    // Dialogs open over the main window when there is one, else over this view.
    return m_appWnd ? m_appWnd->mainWidget() : const_cast<MRecordDbView*>(this);
}

MFilterDbView* MRecordDbView::filterView() const
{
    return m_filterView;
}

MSqlQueryModel* MRecordDbView::queryModel() const
{
    return qobject_cast<MSqlQueryModel*>(m_tableView->model());
}

std::shared_ptr<const MSqlListSeek> MRecordDbView::listSeek() const
{
    return nullptr;
}

int MRecordDbView::setModelQuery(const QString& sql, int atId)
{
    MSqlQueryModel* model = queryModel();
    // An atId of 0 or less passes an empty QVariant, so no record is looked for; the row the model
    // reports is returned.
    const int row = model->setQueryAt(sql, m_listValues, listSeek(), atId > 0 ? QVariant(atId) : QVariant());
    // With ACTIVE_TABLE_CACHE set to "0", every row is fetched now instead of on demand.
    if (isOption(QStringLiteral("ACTIVE_TABLE_CACHE"), "0")) {
        while (model->canFetchMore())
            model->fetchMore();
    }
    return row;
}

bool MRecordDbView::execListQuery(QSqlQuery& query, const QString& sql) const
{
    return MSqlListRows::run(query, sql, m_listValues);
}

void MRecordDbView::bindListValue(const QString& placeholder, const QVariant& value)
{
    m_listValues.insert(placeholder, value);
}

MRecordDbView::ListState MRecordDbView::takeListState(bool fromOptions)
{
    // These are cleared on every call, so values bound before it are lost and a state taken from
    // the options starts with no selection.
    m_currentId = 0;
    m_idsSelected.clear();
    m_listValues.clear();
    ListState state;
    const QString suffix = optionSuffix();
    if (fromOptions) {
        // Each saved part of the filter counts only while its switch option is "1".
        if (isOption(QStringLiteral("CATALOG_SWITCH_") + suffix, "1"))
            state.catalogUnchecked = MOptions::option(QStringLiteral("CATALOG_UNCHECKED_") + suffix);
        if (isOption(QStringLiteral("FILTER_TREE_SWITCH_") + suffix, "1"))
            state.filterTreeUnchecked = MOptions::option(QStringLiteral("FILTER_TREE_UNCHECKED_") + suffix);
        if (isOption(QStringLiteral("SEARCH_SWITCH_") + suffix, "1")) {
            state.searchColumn = MOptions::option(QStringLiteral("FILTER_SEARCH_COLUMN_") + suffix).toInt();
            // A search column below 0 means no search, and the text stays empty.
            if (state.searchColumn >= 0)
                state.searchText = MOptions::option(QStringLiteral("FILTER_SEARCH_TEXT_") + suffix);
        }
        // The option holds "column;order", e.g. "3;1" sorts by column 3 descending; any other
        // shape keeps the defaults.
        const QStringList sort = MOptions::option(QStringLiteral("COLUMN_SORT_") + suffix).split(QLatin1Char(';'));
        if (sort.size() == 2) {
            state.sortColumn = sort.at(0).toInt();
            state.sortOrder = sort.at(1).toInt();
        }
        return state;
    }

    // reloadView clears m_keepsSelection when it selects one given record, and then the current
    // selection is not remembered.
    if (m_keepsSelection) {
        m_currentId = currentId();
        m_idsSelected = selectedIds();
    }
    // The scroll saved here is put back by selectRowOf and setIdsSelected.
    m_tableView->saveHorizontalScroll();
    state.catalogUnchecked = m_filterView->catalogUnchecked();
    state.filterTreeUnchecked = m_filterView->filterTreeUnchecked();
    state.searchColumn = m_filterView->searchColumn();
    if (state.searchColumn >= 0)
        state.searchText = m_filterView->searchText();
    const QHeaderView* header = m_tableView->horizontalHeader();
    state.sortColumn = header->sortIndicatorSection();
    // The order is stored as 1 for descending and 0 for ascending, as orderByClause reads it.
    state.sortOrder = header->sortIndicatorOrder() == Qt::DescendingOrder ? 1 : 0;
    return state;
}

QString MRecordDbView::orderByClause(const ListState& state, const QStringList& sortExpressions,
                                     const QString& idExpression)
{
    // A sort column out of range gives no ORDER BY at all.
    if (state.sortColumn < 0 || state.sortColumn >= sortExpressions.size())
        return QString();
    const QString descending = state.sortOrder == 1 ? QStringLiteral(" DESC") : QString();
    if (state.sortColumn == 0)
        return QStringLiteral(" ORDER BY ") + idExpression + descending;
    // Only the text before a tab is used. E.g. column 2 with expression "b.name" and order 1 gives
    // " ORDER BY b.name" followed by the collation, then " DESC, " and the id expression with
    // DESC; the id breaks ties between equal names.
    return QStringLiteral(" ORDER BY ") + sortExpressions.at(state.sortColumn).section(QLatin1Char('\t'), 0, 0)
        + QLatin1Char(' ') + MSqlitePolish::sqlCollate + descending + QStringLiteral(", ") + idExpression + descending;
}

QMap<int, int> MRecordDbView::selectedIds() const
{
    QMap<int, int> ids;
    const QAbstractItemModel* rows = m_tableView->model();
    const int column = idColumn();
    // The id's cell of each selected row alone: the other cells of a long selection may
    // not have been read, and need not be.
    const QVector<QPair<int, int>> spans = m_tableView->selectedRowSpans();
    for (const auto& span : spans) {
        for (int row = span.first; row <= span.second; ++row)
            ids.insert(rows->index(row, column).data(Qt::EditRole).toInt(), 1);
    }
    return ids;
}

bool MRecordDbView::runDeletion(const QStringList& statements, const QString& failure)
{
    // All statements run in one transaction; the first one that returns a reason ends the loop and
    // hands that reason back.
    const MSqlCommit deleted = MSqlTransaction::run([&statements] {
        QSqlQuery query;
        for (const QString& sql : statements) {
            const QString reason = MSqlTransaction::exec(query, sql);
            if (!reason.isEmpty())
                return reason;
        }
        return QString();
    });
    QString text = failure;
    // The database's reason is added after a blank line only when it is not blank.
    if (!deleted.reason().trimmed().isEmpty())
        text += QStringLiteral("\n\n") + deleted.reason().trimmed();
    MMessageBox::showCommit(this, tr("Błąd usuwania"), deleted, text);
    return deleted.isStored();
}

QDialog* MRecordDbView::createRecordDialog(int /*id*/)
{
    // Without an override no dialog opens, so doNew, doEdit and openRow do nothing.
    return nullptr;
}

void MRecordDbView::openRecordDialog(int id, bool nestedLoop)
{
    if (QDialog* dialog = createRecordDialog(id))
        runDialog(dialog, nestedLoop);
}

void MRecordDbView::runDialog(QDialog* dialog, bool nestedLoop)
{
    dialog->setModal(true);
    // With a nested loop, exec returns only once the dialog is closed; otherwise show returns at
    // once, leaving a modal dialog open.
    if (nestedLoop)
        dialog->exec();
    else
        dialog->show();
}

void MRecordDbView::doNew()
{
    openRecordDialog(0, false);
}

void MRecordDbView::doEdit()
{
    const int id = currentId();
    // With no current row the id is 0 and nothing opens.
    if (id > 0)
        openRecordDialog(id, false);
}

void MRecordDbView::cellDoubleClicked(QModelIndex indx)
{
    // A double click opens the row only while the table reports the mouse as pressed.
    if (m_tableView->isMousePressed())
        openRow(indx);
}

void MRecordDbView::openRow(const QModelIndex& index)
{
    openRecordDialog(idOfRow(index.row()), true);
}

void MRecordDbView::deleteAfterQuestion(const QString& title, const QString& question, const QStringList& statements,
                                        const QString& failure)
{
    // The question is asked first; refusing it, or MDbFileGuard refusing, stops before any
    // statement runs.
    if (!confirmDeletion(title, question) || MDbFileGuard::refuses(this))
        return;
    runDeletion(statements, failure);
    // The list is reloaded even when the deletion failed; id 0 keeps the current selection.
    reloadView(viewKind(), 0);
}

bool MRecordDbView::confirmDeletion(const QString& title, const QString& text)
{
    return MMessageBox::showPlain(QMessageBox::Warning, this, title, text, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No)
        == QMessageBox::Yes;
}

void MRecordDbView::deleteSelectedCatalog(const QString& catalogTable, const QString& joinTable)
{
    const int id = m_filterView->selectedCatalogId();
    // An id below 1 means no catalog is selected in the filter pane.
    if (id < 1)
        return;
    const QString idText = QString::number(id);
    QSqlQuery query;
    QString name;
    if (query.exec(QStringLiteral("SELECT name FROM ") + catalogTable + QStringLiteral(" WHERE id = ") + idText)
        && query.next())
        name = query.value(0).toString();
    if (!confirmDeletion(tr("Potwierdzenie usunięcia katalogu"), tr("Na pewno usunąć katalog: %1?").arg(name)))
        return;
    // The join rows go first, then the catalog row, within one transaction.
    runDeletion({QStringLiteral("DELETE FROM ") + joinTable + QStringLiteral(" WHERE id_catalog = ") + idText,
                 QStringLiteral("DELETE FROM ") + catalogTable + QStringLiteral(" WHERE id = ") + idText},
                tr("Nie udało się usunąć katalogu: %1. Dane w bazie pozostały bez zmian.").arg(name));
    reloadView(viewKind(), 0);
}

void MRecordDbView::execContextMenu(QMenu& menu, const QContextMenuEvent* event)
{
    menu.setFont(listFont());
    // The menu opens 2 pixels right of and below the pointer.
    menu.exec(event->globalPos() + QPoint(2, 2));
}

int MRecordDbView::rowOfId(int id)
{
    QSqlQuery query;
    int row = -1;
    // The whole list query runs again and rows are counted until column 0 matches, e.g. an id in
    // the third row gives 2; an id that is not there or a failed query gives -1.
    if (execListQuery(query, buildSqlQuery(false, true))) {
        while (query.next()) {
            ++row;
            if (query.value(0).toInt() == id)
                return row;
        }
    }
    return -1;
}

int MRecordDbView::currentId() const
{
    const QModelIndex current = m_tableView->currentIndex();
    // Without a current index the id is 0.
    if (!current.isValid())
        return 0;
    return idOfRow(current.row());
}

int MRecordDbView::idOfRow(int row) const
{
    return queryModel()->index(row, idColumn()).data(Qt::EditRole).toInt();
}

int MRecordDbView::idColumn() const
{
    // The id column is found by the name "idx" in the query's record; it is -1 when that column is
    // missing.
    return queryModel()->record().indexOf(QStringLiteral("idx"));
}

int MRecordDbView::loadedRowOfId(int id) const
{
    const MSqlQueryModel* model = queryModel();
    // Only rows already loaded are searched; an id of 0 or less, or no model, gives -1.
    for (int row = 0; id > 0 && model && row < model->rowCount(); ++row) {
        if (idOfRow(row) == id)
            return row;
    }
    return -1;
}

int MRecordDbView::neighbourOfCurrent()
{
    const QModelIndex current = m_tableView->currentIndex();
    if (!current.isValid())
        return 0;
    return queryModel()->neighbourValue(current.row(), idColumn()).toInt();
}

bool MRecordDbView::hasCurrentIndex() const
{
    return m_tableView->currentIndex().isValid();
}

int MRecordDbView::selectedRowCount() const
{
    int count = 0;
    const QVector<QPair<int, int>> spans = m_tableView->selectedRowSpans();
    for (const auto& span : spans)
        count += span.second - span.first + 1;
    return count;
}

void MRecordDbView::requery()
{
    setModelQuery(buildSqlQuery(false, false));
    // The remembered selection is applied again after the new query.
    setIdsSelected();
}

void MRecordDbView::refreshFilter()
{
    requery();
}

void MRecordDbView::doSortIndicatorChanged(int /*logicalIndex*/, Qt::SortOrder /*order*/)
{
    requery();
}

void MRecordDbView::reloadView(int i, int id)
{
    if (i != viewKind())
        return;
    m_filterView->reloadView();
    // Record `id` alone is selected after it: the rows selected now, however many, are not
    // remembered. The list is read once, around the record.
    m_keepsSelection = id <= 0;
    const QString sql = buildSqlQuery(false, false);
    // Set back right after the SQL is built, so that later list states remember the selection
    // again.
    m_keepsSelection = true;
    // A selection kept of the current record alone is read at it and selected as record
    // `id` is: its row found once, not after the list's first rows and again.
    const bool currentAlone = id <= 0 && m_idsSelected.size() == 1 && m_idsSelected.value(m_currentId) == 1;
    // E.g. with record 12 the current and only selected row and id 0, the list is read at 12; with
    // several rows selected, at is 0 and setIdsSelected reselects them.
    const int at = currentAlone ? m_currentId : id;
    const int row = setModelQuery(sql, at);
    afterReloadView();
    if (at > 0)
        selectRowOf(at, row);
    else
        setIdsSelected();
}

void MRecordDbView::setIdSelected(int id)
{
    MSqlQueryModel* model = queryModel();
    // Without row location the row is -1, and selectRowOf searches for the id with rowOfId.
    selectRowOf(id, model->canLocateRows() ? model->locateRow(id) : -1);
}

void MRecordDbView::selectRowOf(int id, int row)
{
    if (m_appWnd)
        m_appWnd->loadTab(viewKind(), false);
    // The given row is used only when the model can locate rows; otherwise rowOfId runs the list
    // query again.
    m_tableView->selectRowAt(queryModel()->canLocateRows() ? row : rowOfId(id));
    renewRowMarks();
    m_tableView->restoreHorizontalScroll();
}

void MRecordDbView::setIdsSelected()
{
    // The selection is restored only when one was remembered or all rows were fetched at once; the
    // marks and scroll are restored in every case.
    if (!m_idsSelected.isEmpty() || isOption(QStringLiteral("ACTIVE_TABLE_CACHE"), "0")) {
        if (m_appWnd)
            m_appWnd->loadTab(viewKind(), false);
        m_tableView->selectIds(m_idsSelected, m_currentId);
    }
    renewRowMarks();
    m_tableView->restoreHorizontalScroll();
}

void MRecordDbView::doExportCsv()
{
    // The export runs the list's query again instead of reading the rows already loaded.
    m_tableView->exportCsv(buildSqlQuery(false, false));
}

void MRecordDbView::doShowFilter(bool show)
{
    m_sidePane->setVisible(show);
    // Stored as "1" or "0", which initWidget reads the next time the view is created.
    MOptions::setOption(QStringLiteral("FILTER_SHOW_") + optionSuffix(), show ? QStringLiteral("1")
                                                                              : QStringLiteral("0"));
}

void MRecordDbView::doSelectionChanged(QItemSelection /*selected*/, QItemSelection /*deselected*/)
{
    restartEnabledActionsTimer();
}

void MRecordDbView::restartEnabledActionsTimer()
{
    // Starting a running timer restarts it, so a burst of selection changes gives one update 300
    // ms after the last of them.
    m_enabledActionsTimer->start(300);
}

void MRecordDbView::doTimeoutEnabledActionsTimer()
{
    // Stopped on its first timeout, so the timer fires once per restart.
    m_enabledActionsTimer->stop();
    if (m_appWnd)
        m_appWnd->setEnabledMenuActions();
}
