#pragma once

#include <QIcon>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStringList>
#include <QVariant>

// The state of a filter-tree item, in role ItemRole::State.
namespace FilterTreeItemState {
enum {
    Group = 0, // top-level row as built
    Collapsed = 1,
    Expanded = 2,
    Checked = 3,
    Unchecked = 4,
};
} // namespace FilterTreeItemState

// The filter tree built from one SQL query. Column 0 of each result row spells a path:
// levels separated by LF, each level a label and a value separated by TAB (or a label
// alone, which is its value too). Consecutive rows that share leading levels share items.
// Items below the top level can be checked and unchecked; a click passes the new state
// down to the clicked item's children.
// The groups (the top level) stand in the order of the rows; below them items stand in
// the order of their values among their siblings (see comesBefore), whatever the order
// of the rows: a tree built whole and one that had entries added show the same entries
// in the same places.
class MSqlQueryTreeModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit MSqlQueryTreeModel(QObject* parent = nullptr);
    ~MSqlQueryTreeModel() override;

    // The query must already be executed.
    void setQuery(const QSqlQuery& query);
    QSqlQuery query() const;
    // Fills the (empty) model from the query; false when the query is not active.
    bool buildTree();
    // Fills the (empty) model from the texts of column 0 of a query's rows.
    void buildTree(const QStringList& paths);
    // Adds the items of the paths (as the texts of column 0 of the query's rows) that
    // the tree does not hold yet, each at its place among its parent's items.
    void addMissing(const QStringList& paths);
    // Removes the item at the path of `values` (role ItemRole::Value, from the group down),
    // and each item above it that is left without items below it.
    void removeEntry(const QStringList& values);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void treeViewItemCollapsed(QModelIndex index);
    void treeViewItemExpanded(QModelIndex index);
    void treeViewItemClicked(QModelIndex index);

private:
    void setState(const QModelIndex& index, int state);
    // The order of siblings: by value, as numbers where both are whole numbers (group
    // numbers, kinds, years, months, ids), else as text in Polish order; numbers first.
    static bool comesBefore(const QStandardItem* item, const QStandardItem* other);
    // Puts the items under `parent`, and under each of them, in that order.
    static void sortChildren(QStandardItem* parent);

    QSqlQuery m_query;
    const QVariant m_font;
    const QIcon m_checkedIcon;
    const QIcon m_uncheckedIcon;
};
