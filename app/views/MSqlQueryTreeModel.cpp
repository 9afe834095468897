/*
 * Builds a filter tree from path strings. Each path holds levels separated by newlines, and each
 * level is "text" or "text\tvalue". Top-level items are groups; deeper items start Checked and
 * show a checked or unchecked icon by their state. buildTree reads the paths from an executed
 * query's first column, merges levels shared with the path before, then sorts below every group.
 * addMissing inserts absent paths in sorted place, and removeEntry takes out a path and any items
 * it leaves empty.
 */
#include "MSqlQueryTreeModel.h"

#include "views/MItemRoles.h"
#include "views/MListFont.h"
#include "views/MToolTipText.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <QVector>

#include <algorithm>

MSqlQueryTreeModel::MSqlQueryTreeModel(QObject* parent)
    : QStandardItemModel(parent)
    , m_font(listFont())
    , m_checkedIcon(QStringLiteral(":/resource/filter_2_16_16.png"))
    , m_uncheckedIcon(QStringLiteral(":/resource/filter_3_16_16.png"))
{
}

MSqlQueryTreeModel::~MSqlQueryTreeModel() = default;

void MSqlQueryTreeModel::setQuery(const QSqlQuery& query)
{
    m_query = query;
}

QSqlQuery MSqlQueryTreeModel::query() const
{
    return m_query;
}

bool MSqlQueryTreeModel::buildTree()
{
    // An inactive query leaves the tree untouched.
    if (!m_query.isActive())
        return false;
    QStringList paths;
    // Reads the query forward to its end; only the first column is used.
    while (m_query.next())
        paths.append(m_query.value(0).toString());
    buildTree(paths);
    return true;
}

void MSqlQueryTreeModel::buildTree(const QStringList& paths)
{
    // Per level, the text and the item of the last level that produced an item. They are
    // kept when a higher level changes, so a deeper level equal to the previous path's
    // joins that path's item.
    QVector<QString> lastText;
    QVector<QStandardItem*> lastItem;

    for (const QString& row : paths) {
        const QStringList path = row.split(QLatin1Char('\n'));
        for (int level = 0; level < path.size(); ++level) {
            const QString& levelText = path.at(level);
            const bool leaf = level == path.size() - 1;
            // Paths "A\nx" then "A\ny": for the second, A matches lastText[0], so y joins the
            // earlier A item. A leaf is never merged, so a repeated path adds its leaf twice, and
            // a single-level path always makes a new group.
            if (!leaf && level < lastText.size() && lastText.at(level) == levelText)
                continue;

            const QStringList parts = levelText.split(QLatin1Char('\t'));
            auto* item = new QStandardItem(parts.at(0));
            // The value is the text after the tab, or the shown text when there is none; parts
            // past the second are ignored.
            item->setData(parts.size() > 1 ? parts.at(1) : parts.at(0), ItemRole::Value);
            item->setToolTip(toolTipText(parts.at(0)));

            if (lastText.size() <= level) {
                lastText.resize(level + 1);
                lastItem.resize(level + 1);
            }
            lastText[level] = levelText;
            lastItem[level] = item;

            if (level == 0) {
                item->setData(FilterTreeItemState::Group, ItemRole::State);
                appendRow(item);
            } else {
                item->setData(FilterTreeItemState::Checked, ItemRole::State);
                // lastItem[level - 1] was set by this path or, when that level was merged, by an
                // earlier one.
                lastItem.at(level - 1)->appendRow(item);
            }
        }
    }
    // Only the items below each group are sorted; the groups keep the order of the paths.
    for (int row = 0; row < rowCount(); ++row)
        sortChildren(item(row));
}

bool MSqlQueryTreeModel::comesBefore(const QStandardItem* item, const QStandardItem* other)
{
    const QString value = item->data(ItemRole::Value).toString();
    const QString otherValue = other->data(ItemRole::Value).toString();
    bool isNumber = false;
    bool otherIsNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    const qlonglong otherNumber = otherValue.toLongLong(&otherIsNumber);
    // "9" comes before "10", and any number before any text; two texts compare by Polish
    // collation.
    if (isNumber && otherIsNumber)
        return number < otherNumber;
    if (isNumber != otherIsNumber)
        return isNumber;
    static const QCollator polish(QLocale(QLocale::Polish, QLocale::Poland));
    return polish.compare(value, otherValue) < 0;
}

void MSqlQueryTreeModel::sortChildren(QStandardItem* parent)
{
    QList<QList<QStandardItem*>> rows;
    // Every row is taken out, sorted and appended back, then each child's own rows are sorted the
    // same way.
    while (parent->rowCount() > 0)
        rows.append(parent->takeRow(0));
    const auto before = [](const QList<QStandardItem*>& row, const QList<QStandardItem*>& other) {
        return comesBefore(row.first(), other.first());
    };
    // stable_sort keeps equal values in their order of arrival.
    std::stable_sort(rows.begin(), rows.end(), before);
    for (const QList<QStandardItem*>& row : qAsConst(rows)) {
        parent->appendRow(row);
        sortChildren(row.first());
    }
}

void MSqlQueryTreeModel::addMissing(const QStringList& paths)
{
    for (const QString& text : paths) {
        QStandardItem* parent = invisibleRootItem();
        const QStringList path = text.split(QLatin1Char('\n'));
        for (int level = 0; level < path.size(); ++level) {
            const QStringList parts = path.at(level).split(QLatin1Char('\t'));
            const QString value = parts.size() > 1 ? parts.at(1) : parts.at(0);
            QStandardItem* found = nullptr;
            for (int row = 0; !found && row < parent->rowCount(); ++row) {
                QStandardItem* child = parent->child(row, 0);
                // An existing item matches only when both its shown text and its value are the
                // same.
                if (child->text() == parts.at(0) && child->data(ItemRole::Value).toString() == value)
                    found = child;
            }
            if (!found) {
                found = new QStandardItem(parts.at(0));
                found->setData(value, ItemRole::Value);
                found->setToolTip(toolTipText(parts.at(0)));
                found->setData(level == 0 ? FilterTreeItemState::Group : FilterTreeItemState::Checked, ItemRole::State);
                // A new group goes after the others, as the query lists the groups.
                int row = level == 0 ? parent->rowCount() : 0;
                // For children with values 1, 5, 9, a new 7 passes 1 and 5 and stops before 9, at
                // row 2; an equal value goes after the existing ones.
                while (row < parent->rowCount() && !comesBefore(found, parent->child(row, 0)))
                    ++row;
                parent->insertRow(row, found);
            }
            parent = found;
        }
    }
}

void MSqlQueryTreeModel::removeEntry(const QStringList& values)
{
    QList<QStandardItem*> path;
    QStandardItem* parent = invisibleRootItem();
    for (const QString& value : values) {
        QStandardItem* found = nullptr;
        for (int row = 0; !found && row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row, 0);
            // Matched by value alone, taking the first match at each level; if any level is
            // missing, nothing is removed.
            if (child->data(ItemRole::Value).toString() == value)
                found = child;
        }
        if (!found)
            return;
        path.append(found);
        parent = found;
    }
    // The entry itself, then each item above it that it leaves empty.
    while (!path.isEmpty()) {
        QStandardItem* item = path.takeLast();
        QStandardItem* above = item->parent() ? item->parent() : invisibleRootItem();
        above->removeRow(item->row());
        // Removing [G, x] where x is G's only child removes x, then G; it stops at the first
        // parent that still has rows.
        if (above->rowCount() > 0)
            return;
    }
}

QVariant MSqlQueryTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DecorationRole:
        // Group, Expanded and Collapsed items show no icon.
        switch (QStandardItemModel::data(index, ItemRole::State).toInt()) {
        case FilterTreeItemState::Checked:
            return m_checkedIcon;
        case FilterTreeItemState::Unchecked:
            return m_uncheckedIcon;
        default:
            return QVariant();
        }
    case Qt::FontRole:
        return m_font;
    default:
        return QStandardItemModel::data(index, role);
    }
}

Qt::ItemFlags MSqlQueryTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void MSqlQueryTreeModel::treeViewItemCollapsed(QModelIndex index)
{
    // Expanding or collapsing replaces whatever state the item had.
    setState(index, FilterTreeItemState::Collapsed);
}

void MSqlQueryTreeModel::treeViewItemExpanded(QModelIndex index)
{
    setState(index, FilterTreeItemState::Expanded);
}

void MSqlQueryTreeModel::treeViewItemClicked(QModelIndex index)
{
    if (!index.isValid() || index.model() != this)
        return;
    QStandardItem* item = itemFromIndex(index);
    if (!item)
        return;

    int state = item->data(ItemRole::State).toInt();
    // Only Checked and Unchecked items toggle; groups and items in any other state ignore clicks.
    if (state == FilterTreeItemState::Checked)
        state = FilterTreeItemState::Unchecked;
    else if (state == FilterTreeItemState::Unchecked)
        state = FilterTreeItemState::Checked;
    else
        return;

    item->setData(state, ItemRole::State);
    // Gives the new state to the direct children in the clicked column, stopping at the first
    // missing child.
    for (int row = 0; QStandardItem* child = item->child(row, index.column()); ++row)
        child->setData(state, ItemRole::State);
}

void MSqlQueryTreeModel::setState(const QModelIndex& index, int state)
{
    // Indexes of another model are ignored.
    if (QStandardItem* item = index.model() == this ? itemFromIndex(index) : nullptr)
        item->setData(state, ItemRole::State);
}
