/*
 * Keeps a filter panel's tree and catalog list in step with the stored choices and with the
 * documents. The tree is filled in one of two ways: at once, by a synchronous query, or beside the
 * window, by a chain of count reads that run one part after another and whose rows are merged and
 * shown together. m_treeReads numbers each chain, so answers from an older chain are dropped. Tree
 * items are known by keys built from their own Value and their ancestors' Values. Walking the tree
 * collects the unchecked and expanded keys as ';' lists and, when asked, applies the stored keys
 * back.
 */
#include "MFilterDbView.h"

#include "data/program/MDbStartReads.h"
#include "views/MItemRoles.h"
#include "views/MSelectListModel.h"
#include "views/MSqlQueryTreeModel.h"

#include <QCheckBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeView>

#include <functional>

namespace {

// Joins entries with ';' and no leading separator: appending "A" and then "B" to an empty list
// gives "A;B".
void appendEntry(QString& list, const QString& entry)
{
    if (!list.isEmpty())
        list += QLatin1Char(';');
    list += entry;
}

// Appends a list of entries unless it is empty.
void appendEntries(QString& list, const QString& entries)
{
    if (!entries.isEmpty())
        appendEntry(list, entries);
}

// Splits a stored list at ";"; empty parts are kept, so an empty text gives the one
// member "", which matches no item.
QMap<QString, bool> storedSet(const QString& text)
{
    QMap<QString, bool> set;
    for (const QString& part : text.split(QLatin1Char(';')))
        set.insert(part, true);
    return set;
}

// Every catalog row in state `from` goes to state `to`.
void replaceCatalogStates(QStandardItemModel* catalogs, int from, int to)
{
    if (!catalogs)
        return;
    for (int row = 0; row < catalogs->rowCount(); ++row) {
        QStandardItem* item = catalogs->item(row, 0);
        if (item->data(ItemRole::State).toInt() == from)
            item->setData(to, ItemRole::State);
    }
}

} // namespace

// Always installs a new model; with an empty sql it stays empty, which is the placeholder shown
// while the counts are read. A non-empty sql runs synchronously, and the mark and day are taken
// just before it, so they describe the documents this tree was built from.
void MFilterDbView::loadFilterTree(const QString& sql)
{
    auto* model = new MSqlQueryTreeModel(this);
    if (!sql.isEmpty()) {
        m_countedMark = documentsMark();
        m_countedDay = QDate::currentDate();
        QSqlQuery query;
        query.exec(sql);
        model->setQuery(query);
        model->buildTree();
        query.finish();
    }
    installTreeModel(model);
}

void MFilterDbView::loadFilterTreeAtStart()
{
    // When the count reads start, an empty tree is shown and m_treeCounting marks it as the
    // placeholder; when they cannot start, the tree is read at once with m_treeQuery.
    m_countsDue = countFilterTreeBeside();
    m_treeCounting = m_countsDue;
    loadFilterTree(m_countsDue ? QString() : m_treeQuery);
}

bool MFilterDbView::countFilterTreeBeside()
{
    // A new chain gets a new number, so parts still arriving from an earlier chain fail the check
    // in takeCountedPart. The mark and day are taken as the reads begin and become the counted
    // ones only if the whole chain is shown.
    ++m_treeReads;
    m_countingMark = documentsMark();
    m_countingDay = QDate::currentDate();
    m_countReads = treeCountReads();
    m_countNext = 0;
    m_countedRows.clear();
    m_countedSeen.clear();
    // Returns whether the first part could be started; on false the callers read the tree
    // synchronously.
    return readCountPart();
}

bool MFilterDbView::readCountPart()
{
    const QString sql = m_countReads.at(m_countNext);
    const int read = m_treeReads;
    // The outer lambda runs the part's SQL on the handle startYielding passes and turns the
    // outcome into a callback. Only Outcome::Stopped counts as stopped, so any other outcome, the
    // Failed default included, is taken as a finished part with the rows firstColumn returned.
    return MDbStartReads::startYielding(this, [this, sql, read](sqlite3* db) {
        MDbStartReads::Outcome outcome = MDbStartReads::Outcome::Failed;
        const QStringList rows = MDbStartReads::firstColumn(db, sql, &outcome);
        const bool stopped = outcome == MDbStartReads::Outcome::Stopped;
        return std::function<void()>([this, rows, stopped, read] { takeCountedPart(rows, stopped, read); });
    });
}

void MFilterDbView::takeCountedPart(const QStringList& rows, bool stopped, int read)
{
    // A reload meanwhile has begun the counts again.
    if (!m_countsDue || read != m_treeReads)
        return;
    // A write of the window stopped the read: it alone is read again after the write, the
    // reads before it stay read.
    if (stopped && readCountPart())
        return;
    // Rows are merged in first-seen order without duplicates: parts returning A,B and then B,C
    // leave A,B,C.
    if (!stopped) {
        for (const QString& row : rows) {
            if (!m_countedSeen.contains(row)) {
                m_countedSeen.insert(row);
                m_countedRows.append(row);
            }
        }
        // The next part starts only after this one came back; if it cannot start, the rows
        // gathered so far go on to be shown.
        if (++m_countNext < m_countReads.size() && readCountPart())
            return;
    }
    // whole is true only when every part was read. With three reads, a third part that fails to
    // start leaves m_countNext at 2, so the tree is read by query instead. A stopped part that
    // could not restart also arrives here short of the end.
    showFilterTreeCounts(m_countedRows, m_countNext == m_countReads.size());
}

MDocumentChanges::Mark MFilterDbView::documentsMark() const
{
    // Only sales and purchase lists take a mark of the document changes; other lists get a default
    // Mark.
    return isSalesList() || isPurchaseList() ? MDocumentChanges::mark(QSqlDatabase::database())
                                             : MDocumentChanges::Mark();
}

void MFilterDbView::recountFilterTree()
{
    // When the counts cannot start, the tree is read at once and the stored state is applied. When
    // they start while a read tree is shown, m_treeCounting stays false, so the counted tree later
    // carries that tree's state.
    m_countsDue = countFilterTreeBeside();
    if (!m_countsDue) {
        m_treeCounting = false;
        loadFilterTree(m_treeQuery);
        restoreFilterTreeState();
    } else if (!m_treeCounting) {
        // As a tree read again: the clicks not stored by a refresh are lost.
        resetTreeState();
        restoreFilterTreeState();
    }
}

void MFilterDbView::resetTreeState()
{
    // Recursively turns every Unchecked item back to Checked, and items in other states keep
    // theirs; with collapseAll this leaves the tree as a fresh read shows it, ready for
    // restoreFilterTreeState.
    std::function<void(QStandardItem*)> check = [&check](QStandardItem* parent) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row, 0);
            if (child->data(ItemRole::State).toInt() == FilterTreeItemState::Unchecked)
                child->setData(FilterTreeItemState::Checked, ItemRole::State);
            check(child);
        }
    };
    if (m_treeModel)
        check(m_treeModel->invisibleRootItem());
    m_filterTree->collapseAll();
}

void MFilterDbView::showFilterTreeCounts(const QStringList& rows, bool whole)
{
    // The tree shown until now holds the stored state and the clicks since; an empty one, at
    // the start, holds nothing.
    const bool carried = !m_treeCounting;
    TreeState carriedState;
    if (carried) {
        // Taken while m_countsDue is still true, so uncheckedKeysToStore keeps the stored keys of
        // entries that only the counted tree will show.
        const TreeState shown = treeState(false);
        carriedState.unchecked = uncheckedKeysToStore(shown);
        carriedState.expanded = shown.expanded;
    }
    m_countsDue = false;
    m_treeCounting = false;
    // Only a complete chain replaces the tree, and only then do the mark and day taken at its
    // start become the counted ones.
    if (whole) {
        auto* model = new MSqlQueryTreeModel(this);
        model->buildTree(rows);
        installTreeModel(model);
        m_countedMark = m_countingMark;
        m_countedDay = m_countingDay;
    }
    // Documents changed after the counts' read began may be counted as they were before.
    if (!whole || !followDocumentChanges())
        loadFilterTree(m_treeQuery);
    if (!carried) {
        restoreFilterTreeState();
        return;
    }
    // The carried keys are applied as if they were stored. The sets then go back to the stored
    // option values, so later walks use those.
    setStoredTreeState(carriedState);
    treeState(true);
    setStoredTreeState(storedTreeState());
}

void MFilterDbView::installTreeModel(MSqlQueryTreeModel* model)
{
    // The click connection moves from the old model to the new one. setModel gives the view a new
    // selection model and leaves the old one, so that one is removed here. Both old objects go by
    // deleteLater, after the view has switched away from them.
    MSqlQueryTreeModel* previous = m_treeModel;
    if (previous)
        disconnect(m_filterTree, &QTreeView::clicked, previous, &MSqlQueryTreeModel::treeViewItemClicked);

    m_treeModel = model;
    QItemSelectionModel* previousSelection = m_filterTree->selectionModel();
    m_filterTree->setModel(m_treeModel);
    connect(m_filterTree, &QTreeView::clicked, m_treeModel, &MSqlQueryTreeModel::treeViewItemClicked);
    if (previousSelection)
        previousSelection->deleteLater();
    if (previous)
        previous->deleteLater();
}

// The item's state is recorded before anything is applied, so the lists show the tree as it was.
// Applying only unchecks Checked items and only expands collapsed ones; it never checks or
// collapses anything.
void MFilterDbView::walkItem(QStandardItem* item, const QString& key, bool apply, TreeState& state)
{
    const QModelIndex index = item->index();
    const int itemState = item->data(ItemRole::State).toInt();
    const bool expanded = m_filterTree->isExpanded(index);
    if (itemState == FilterTreeItemState::Unchecked)
        appendEntry(state.unchecked, key);
    if (expanded)
        appendEntry(state.expanded, key);
    // all holds every key walked, whatever its state.
    appendEntry(state.all, key);

    if (apply) {
        if (itemState == FilterTreeItemState::Checked && m_storedUncheckedKeys.contains(key))
            item->setData(FilterTreeItemState::Unchecked, ItemRole::State);
        if (!expanded && m_storedExpandedKeys.contains(key))
            m_filterTree->expand(index);
    }

    // Children's keys extend this one; their lists are appended only if non-empty, so no empty
    // entry appears between separators.
    const TreeState children = subtreeState(item, key, apply);
    appendEntries(state.unchecked, children.unchecked);
    appendEntries(state.expanded, children.expanded);
    appendEntries(state.all, children.all);
}

MFilterDbView::TreeState MFilterDbView::treeState(bool apply)
{
    TreeState state;
    if (!m_treeModel)
        return state;
    for (int row = 0; row < m_treeModel->rowCount(); ++row) {
        QStandardItem* item = m_treeModel->item(row, 0);
        // A top-level key is the item's Value alone.
        walkItem(item, item->data(ItemRole::Value).toString(), apply, state);
    }
    return state;
}

MFilterDbView::TreeState MFilterDbView::subtreeState(QStandardItem* parent, const QString& prefix, bool apply)
{
    TreeState state;
    // An item without a valid index, such as the invisible root, yields nothing.
    if (!parent || !parent->index().isValid() || !parent->hasChildren())
        return state;
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row, parent->column());
        if (!child)
            continue;
        // Keys join ancestor Values with ',': child B under top-level A has the key "A,B", and its
        // child C has "A,B,C".
        QString key = prefix;
        if (!key.isEmpty())
            key += QLatin1Char(',');
        walkItem(child, key + child->data(ItemRole::Value).toString(), apply, state);
    }
    return state;
}

QString MFilterDbView::uncheckedKeysToStore(const TreeState& state) const
{
    QString unchecked = state.unchecked;
    // With no counts pending, the shown tree is complete and its unchecked keys are all that is
    // kept.
    if (!m_countsDue)
        return unchecked;
    // The tree shown lacks the entries that the counts to come bring back: their stored
    // keys stay until the counted tree is shown.
    const QMap<QString, bool> shown = storedSet(state.all);
    for (const QString& key : storedTreeState().unchecked.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!shown.contains(key))
            appendEntry(unchecked, key);
    }
    return unchecked;
}

MFilterDbView::TreeState MFilterDbView::storedTreeState() const
{
    TreeState state;
    state.unchecked = storedOption(QStringLiteral("FILTER_TREE_UNCHECKED_"));
    state.expanded = storedOption(QStringLiteral("FILTER_TREE_EXPANDED_"));
    return state;
}

void MFilterDbView::setStoredTreeState(const TreeState& state)
{
    m_storedUncheckedKeys = storedSet(state.unchecked);
    m_storedExpandedKeys = storedSet(state.expanded);
}

void MFilterDbView::setStoredCatalogIds(const QString& ids)
{
    m_storedCatalogIds = storedSet(ids);
}

// Returns the ids that were unchecked before applying. With apply, a Checked catalog whose id is
// stored becomes Unchecked; applying never rechecks a catalog.
QString MFilterDbView::uncheckedCatalogIds(bool apply)
{
    QString unchecked;
    if (!m_catalogModel)
        return unchecked;
    for (int row = 0; row < m_catalogModel->rowCount(); ++row) {
        QStandardItem* item = m_catalogModel->item(row, 0);
        const QString id = item->data(ItemRole::Value).toString();
        const int state = item->data(ItemRole::State).toInt();
        if (state == CheckItemState::Unchecked)
            appendEntry(unchecked, id);
        if (apply && state == CheckItemState::Checked && m_storedCatalogIds.contains(id))
            item->setData(CheckItemState::Unchecked, ItemRole::State);
    }
    return unchecked;
}

void MFilterDbView::checkAllCatalogs()
{
    replaceCatalogStates(m_catalogModel, CheckItemState::Unchecked, CheckItemState::Checked);
}

void MFilterDbView::uncheckAllCatalogs()
{
    replaceCatalogStates(m_catalogModel, CheckItemState::Checked, CheckItemState::Unchecked);
}

void MFilterDbView::restoreCatalogChecks()
{
    setStoredCatalogIds(storedOption(QStringLiteral("CATALOG_UNCHECKED_")));
    uncheckedCatalogIds(true);
    // false refreshes the cached unchecked lists without asking the owner to refresh.
    changedFilter(false);
}

void MFilterDbView::restoreFilterTreeState()
{
    setStoredTreeState(storedTreeState());
    treeState(true);
    changedFilter(false);
}

void MFilterDbView::changedFilter(bool bEmit)
{
    // The cached lists come from the stored options, not from the current ticks. They stay empty
    // when a feature is absent or its switch is off or missing.
    m_catalogUnchecked.clear();
    m_filterTreeUnchecked.clear();
    if (hasCatalogs() && m_catalogSwitch && m_catalogSwitch->isChecked())
        m_catalogUnchecked = storedOption(QStringLiteral("CATALOG_UNCHECKED_"));
    if (hasFilterTree() && m_filterSwitch && m_filterSwitch->isChecked())
        m_filterTreeUnchecked = storedTreeState().unchecked;

    // Every owner the panel knows has refreshFilter(); another widget is not asked.
    if (bEmit && !optionSuffix().isEmpty())
        QMetaObject::invokeMethod(m_owner, "refreshFilter", Qt::DirectConnection);
}

void MFilterDbView::reloadView()
{
    if (hasFilterTree() && !m_treeQuery.isEmpty() && !m_treeCounting) {
        // A new panel's tree, still counted, follows the changes once its counts came.
        if (followDocumentChanges()) {
            // As a tree read again, it loses the clicks not stored by a refresh.
            resetTreeState();
            restoreFilterTreeState();
        } else {
            // Otherwise the tree is counted again, or read at once if the counts cannot start.
            recountFilterTree();
        }
    }
    if (hasCatalogs() && !m_catalogQuery.isEmpty()) {
        loadCatalogList(m_catalogQuery);
        // Applies the stored unchecked ids to the freshly loaded list.
        restoreCatalogChecks();
    }
    restorePanelState();
}
