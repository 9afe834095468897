#pragma once

#include "data/lists/MDocumentChanges.h"

#include <QDate>
#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class MSelectListModel;
class MSqlQueryTreeModel;
class MTableView;
class QAction;
class QCheckBox;
class QColor;
class QComboBox;
class QContextMenuEvent;
class QLineEdit;
class QPushButton;
class QStandardItem;
class QTimer;
class QToolBar;
class QTreeView;

// The filter panel at the left edge of a record view: a search (text and column), a check
// list of catalogs (buyers and products) and a tree of checkable values, each switchable,
// and a refresh button. It keeps the user's choices in options named after its owner,
// hands them to the owner through the getters and asks the owner to re-run its query; the
// owner turns them into SQL (see MFilterConditions.h).
//
// The owner is the widget given as parent, recognised by its accessible name at every use.
// The record views live in subsystems built on this one, so the panel reaches them through
// their slots by name: tableView(), refreshFilter() and, for buyers and products,
// doCatalogAdd(), doCatalogEdit(), doCatalogDelete(), doCatalogCheckAll() and
// doCatalogUncheckAll().
class MFilterDbView : public QWidget
{
    Q_OBJECT

public:
    explicit MFilterDbView(QWidget* parent);
    ~MFilterDbView() override;

    // The search field's text while the search is switched on, else empty.
    QString searchText() const;
    // The column number of the chosen search entry.
    int searchColumn() const;
    // The ";"-joined ids of the unchecked catalogs ("0": no catalog), as stored at the last
    // refresh; empty while the catalogs are switched off.
    QString catalogUnchecked() const;
    // The ";"-joined keys of the unchecked tree items, as stored at the last refresh; empty
    // while the filter tree is switched off.
    QString filterTreeUnchecked() const;
    // The id of the selected catalog row (0 for "[bez katalogu]"); -1 when none is selected.
    int selectedCatalogId() const;

    // Only the marks in the list change; the records follow at the next refresh.
    void checkAllCatalogs();
    void uncheckAllCatalogs();

    // Apply the stored state to the list and the tree once the owner's tab is shown; the
    // owner is not asked to re-run its query.
    void restoreCatalogChecks();
    void restoreFilterTreeState();

public slots:
    void initWidget();
    // Reloads the catalog list and the filter tree from the database and restores the
    // panel from the options; clicks not yet stored by a refresh are lost. Where the
    // journal of the documents (MDocumentChanges) names the few documents changed since
    // the tree was counted, only the entries they were in or are in now are checked again;
    // otherwise the tree is counted again beside the window where it can be
    // (MDbStartReads), showing the entries it had meanwhile.
    void reloadView();
    void setEnabledActions();

protected:
    // A right click on the panel opens no menu and does not reach the owner's.
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void changedFilter(bool bEmit = true);
    void doClickedRefresh(bool b);
    void doCurrentIndexChangedFilterColumn(int index);
    void doReturnPressedFilterString();
    void doSelectionChangedCatalog(QItemSelection selected, QItemSelection deselected);
    void doStateChangedCatalogSwitch(int state);
    void doStateChangedFilterSwitch(int state);
    void doStateChangedSearchSwitch(int state);
    void doTimeoutEnabledActionsTimer();

private:
    // The keys of the filter tree's items, each list ";"-joined in walk order.
    struct TreeState
    {
        QString unchecked;
        QString expanded;
        // Every item's key; not stored.
        QString all;
    };

    // What the owner's accessible name gives (MFilterDbView.cpp).
    QString optionSuffix() const;
    bool hasCatalogs() const;
    bool hasFilterTree() const;
    bool isSalesList() const;
    bool isPurchaseList() const;
    QString storedOption(const QString& family) const;
    void storeOption(const QString& family, const QString& value) const;
    MTableView* ownerTableView() const;

    // The SQL of the catalog list and of the filter tree (MFilterDbViewQueries.cpp).
    QString catalogQuery() const;
    QString filterTreeQuery() const;
    // The document lists' tree rows of documents `ids` as they are now and of the rows that
    // changes since `mark` left behind: the entries that those changes may have touched.
    QString changedDocumentsTreeQuery(const QVariantList& ids, const MDocumentChanges::Mark& mark) const;
    // The reads, one after the other until one gives a row, that give the row of the entry
    // at the path of `values` when any document is in it, each from an index; none for an
    // entry that cannot be read so.
    QStringList entryReads(const QStringList& values) const;
    // The reads whose first columns, one after the other, give the tree query's rows:
    // the document lists' trees a SELECT and a range of documents at a time, so that a
    // read stopped by a write costs only itself; other trees the query whole.
    QStringList treeCountReads() const;

    void buildColumnEntries();
    void createCatalogActions();
    void buildLayout(QWidget* searchHeader, QWidget* catalogHeader, QWidget* filterHeader);
    void restorePanelState();
    void setSearchFieldBase(const QColor& color);
    void loadCatalogList(const QString& sql);
    void restartEnabledActionsTimer();
    void setActionEnabled(QAction* action, const QString& key);

    // The filter tree and the stored state (MFilterDbViewState.cpp).
    void loadFilterTree(const QString& sql);
    // A new panel's tree is counted off the window's thread (MDbStartReads) where it can
    // be, and stays empty until the counts come; else as loadFilterTree().
    void loadFilterTreeAtStart();
    // Starts the tree's counts on a worker; false when they cannot be read there.
    bool countFilterTreeBeside();
    // Starts the read of the counts that comes next on a worker; false when it cannot be read there.
    bool readCountPart();
    // A read of the counts of count `read` came; `stopped` when a write stopped it.
    void takeCountedPart(const QStringList& rows, bool stopped, int read);
    // The tree read again; the tree shown stays, with the stored state, until the counts come.
    void recountFilterTree();
    // Brings the tree shown up to the documents changed since it was counted (MFilterDbViewChanges.cpp);
    // false when they are not known (a change of all, too many documents, another day, by
    // which documents fall due) and the tree must be counted again.
    bool followDocumentChanges();
    // Each entry of the rows of `sql` is added or removed as documents are in it or not.
    bool checkEntriesAgain(const QString& sql);
    // Where the documents stand now, for the document lists; unknown for other lists.
    MDocumentChanges::Mark documentsMark() const;
    // Every unchecked item checked again and every item collapsed.
    void resetTreeState();
    // The counts came: `rows` when all of them were read beside the window, else they are
    // read here.
    void showFilterTreeCounts(const QStringList& rows, bool whole);
    void installTreeModel(MSqlQueryTreeModel* model);
    // The tree's keys; with `apply` the stored state is put on the tree on the way.
    TreeState treeState(bool apply);
    TreeState subtreeState(QStandardItem* parent, const QString& prefix, bool apply);
    // The unchecked keys of treeState() that a refresh stores.
    QString uncheckedKeysToStore(const TreeState& state) const;
    void walkItem(QStandardItem* item, const QString& key, bool apply, TreeState& state);
    // The unchecked and expanded keys stored at the last refresh.
    TreeState storedTreeState() const;
    void setStoredTreeState(const TreeState& state);
    void setStoredCatalogIds(const QString& ids);
    QString uncheckedCatalogIds(bool apply);

    QWidget* const m_owner;

    QCheckBox* m_searchSwitch = nullptr;
    QLineEdit* m_searchField = nullptr;
    QComboBox* m_columnList = nullptr;
    QPushButton* m_searchButton = nullptr;

    QCheckBox* m_catalogSwitch = nullptr;
    QToolBar* m_catalogToolBar = nullptr;
    QTreeView* m_catalogList = nullptr;
    MSelectListModel* m_catalogModel = nullptr;
    QString m_catalogQuery;

    QCheckBox* m_filterSwitch = nullptr;
    QTreeView* m_filterTree = nullptr;
    MSqlQueryTreeModel* m_treeModel = nullptr;
    QString m_treeQuery;
    // While a new panel's first counts are read the tree holds none of the stored state,
    // which must not be stored from it.
    bool m_treeCounting = false;
    // Counts read beside the window are to come; the documents changed meanwhile are
    // followed once they came.
    bool m_countsDue = false;
    int m_treeReads = 0;
    // The reads of the counts under way, the next of them, and the rows read so far, each once.
    QStringList m_countReads;
    int m_countNext = 0;
    QStringList m_countedRows;
    QSet<QString> m_countedSeen;
    // Where the documents stood, and the day, when the counts under way and those of the
    // tree shown began.
    MDocumentChanges::Mark m_countingMark;
    QDate m_countingDay;
    MDocumentChanges::Mark m_countedMark;
    QDate m_countedDay;

    QPushButton* m_refreshButton = nullptr;

    int m_searchColumn = 0;
    QString m_catalogUnchecked;
    QString m_filterTreeUnchecked;
    QMap<QString, bool> m_storedCatalogIds;
    QMap<QString, bool> m_storedUncheckedKeys;
    QMap<QString, bool> m_storedExpandedKeys;

    // The catalog actions in tool-bar order, by action key, and their wanted enabled state.
    QList<QPair<QString, QAction*>> m_catalogActions;
    QMap<QString, bool> m_actionMap;
    QTimer* const m_enabledActionsTimer;
};
