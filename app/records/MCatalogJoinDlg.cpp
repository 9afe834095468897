/*
 * Sets which catalogs a group of records belongs to, with every table and column name taken from
 * Tables and pasted into the statements. setIds must run first: it sorts the record ids, checks
 * whether the records' memberships differ and shows the warning if so, then fills two lists from
 * one shared FROM clause. These are the checkable edit list of every catalog, ticked where any
 * record belongs, and the plain list of only those catalogs. save reads the ticks from the edit
 * model and, for each record, deletes all its join rows before inserting one row per ticked
 * catalog.
 */
#include "MCatalogJoinDlg.h"

#include "data/db/MSqlitePolish.h"
#include "views/ItemDelegateCatalogListView.h"
#include "views/MCheckKeys.h"
#include "views/MItemRoles.h"
#include "views/MSelectListModel.h"

#include <QGridLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QStandardItem>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

namespace {

// The sorted catalog ids of one record, as GROUP_CONCAT gave them.
QString membershipKey(const QString& concatenated)
{
    // Sorting makes the key independent of the order GROUP_CONCAT gives, e.g. "5,2" and "2,5" both
    // become "2,5"; a record without catalogs gives an empty key.
    QStringList ids = concatenated.split(QLatin1Char(','));
    ids.sort();
    return ids.join(QLatin1Char(','));
}

} // namespace

MCatalogJoinDlg::MCatalogJoinDlg(QWidget* parent, int viewKind, const Tables& tables, Qt::WindowFlags flags)
    : MRecordDlg(parent, viewKind, false, flags)
    , m_tables(tables)
{
    setWindowTitle(tr("Przynależność do katalogów"));

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("warning"));
    m_warning->setFixedWidth(300);
    m_warning->setWordWrap(true);
    m_warning->hide();

    m_tabWidget = new QTabWidget(this);
    // The edit tab is added first, so it is the one shown when the dialog opens.
    createTab(EditTab);
    createTab(AssignedTab);

    frameLayout()->addWidget(m_warning, 0, 0);
    frameLayout()->addWidget(m_tabWidget, 1, 0);
    frameLayout()->setRowMinimumHeight(2, 5);
    addButtonRow(3);
}

MCatalogJoinDlg::~MCatalogJoinDlg() = default;

void MCatalogJoinDlg::createTab(int tab)
{
    // The page has no parent until addTab puts it into the tab widget.
    auto* page = new QWidget();
    auto* view = new QTreeView(page);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setFixedSize(270, 300);
    view->setItemDelegate(new ItemDelegateCatalogListView(view));
    MCheckKeys::install(view);

    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->setColumnStretch(0, 1);
    layout->addWidget(view, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->setRowStretch(1, 100);

    if (tab == EditTab) {
        view->setObjectName(QStringLiteral("catalogs_edit"));
        m_editList = view;
        m_tabWidget->addTab(page, tr("Edycja"));
    } else {
        view->setObjectName(QStringLiteral("catalogs_assigned"));
        m_assignedList = view;
        m_tabWidget->addTab(page, tr("Przypisane"));
    }
}

void MCatalogJoinDlg::setIds(const QList<int>& ids)
{
    m_ids = ids;
    // The sorted ids are also the order in which save writes the records.
    std::sort(m_ids.begin(), m_ids.end());
    // Never empty, so that the statements stay valid without a record.
    QString idList = QStringLiteral("0");
    // E.g. ids {7, 3} give the list "0,3,7"; no ids give "0" alone.
    for (int id : qAsConst(m_ids))
        idList += QLatin1Char(',') + QString::number(id);

    if (membershipsDiffer(idList)) {
        m_warning->setText(tr("<font color=\"#f00000\"><b>Uwaga:</b><br>Zaznaczone wiersze nie mają tych samych "
                              "przynależności do katalogów i zostaną nadpisane.")
                           + QStringLiteral("<br></font>"));
        m_warning->show();
    }

    // The shared tail joins each catalog to the join rows of the selected records only; the WHERE
    // on cj leaves only catalogs with at least one such row, one row per catalog after GROUP BY
    // c.id.
    const QString assigned = QStringLiteral("FROM ") + m_tables.catalog + QStringLiteral(" c LEFT JOIN ")
        + m_tables.join + QStringLiteral(" cj ON cj.id_catalog = c.id WHERE cj.") + m_tables.joinColumn
        + QStringLiteral(" IN (") + idList + QStringLiteral(") GROUP BY c.id ");
    // Catalogs outside the shared set get flag 0 and those inside get 1, so every catalog appears
    // once. E.g. catalogs A, B, C with the records only in B give A 0, B 1, C 0, sorted by name
    // with the collation.
    m_editModel = loadSelectListModel(
        QStringLiteral("SELECT c.name AS _name_, c.id, 0 FROM ") + m_tables.catalog
            + QStringLiteral(" c WHERE c.id NOT IN (SELECT c.id ") + assigned
            + QStringLiteral(") UNION ALL SELECT c.name AS _name_, c.id, CASE WHEN COUNT(cj.id) > 0 THEN 1 ELSE 0 END ")
            + assigned + QStringLiteral("ORDER BY _name_ ") + MSqlitePolish::sqlCollate,
        m_editList, true);
    // Column 0 holds the check item only, so it is kept narrow.
    m_editList->setColumnWidth(0, 22);

    // Every row of the shared set has a flag of 1, so all of them are shown; the model is not
    // kept.
    loadSelectListModel(QStringLiteral("SELECT c.name, c.id, CASE WHEN COUNT(cj.id) > 0 THEN 1 ELSE 0 END ") + assigned
                            + QStringLiteral("ORDER BY c.name ") + MSqlitePolish::sqlCollate,
                        m_assignedList, false);
    m_assignedList->setColumnWidth(0, 22);
}

bool MCatalogJoinDlg::membershipsDiffer(const QString& idList) const
{
    QSqlQuery memberships;
    // A failed query reports no difference, so no warning is shown.
    if (!memberships.exec(QStringLiteral("SELECT r.id, GROUP_CONCAT(cj.id_catalog) FROM ") + m_tables.record
                          + QStringLiteral(" r LEFT JOIN ") + m_tables.join + QStringLiteral(" cj ON cj.")
                          + m_tables.joinColumn + QStringLiteral(" = r.id WHERE r.id IN (") + idList
                          + QStringLiteral(") GROUP BY r.id")))
        return false;
    bool first = true;
    QString previous;
    while (memberships.next()) {
        const QString key = membershipKey(memberships.value(1).toString());
        // Each key is compared with the one before it; one mismatch proves the records differ, and
        // a single row or none gives false.
        if (!first && key != previous)
            return true;
        previous = key;
        first = false;
    }
    return false;
}

MSelectListModel* MCatalogJoinDlg::loadSelectListModel(const QString& sql, QAbstractItemView* view,
                                                            bool checkable)
{
    // The view's old model is disconnected from clicks so that only the new one reacts to them.
    if (auto* previous = qobject_cast<MSelectListModel*>(view->model()))
        disconnect(view, &QAbstractItemView::clicked, previous, &MSelectListModel::itemClicked);

    auto* model = new MSelectListModel(this);
    if (!sql.isEmpty()) {
        QSqlQuery query;
        if (query.exec(sql)) {
            while (query.next()) {
                // Column 2 is the flag, columns 0 and 1 the name and id.
                const int assignedCount = query.value(2).toInt();
                if (checkable) {
                    auto* check = new QStandardItem();
                    check->setData(assignedCount >= 1 ? CheckItemState::Checked : CheckItemState::Unchecked,
                                   ItemRole::State);
                    check->setData(query.value(1), ItemRole::Value);
                    // Each row is the check item, which carries the id and state, followed by the
                    // name item.
                    model->appendRow({check, new QStandardItem(query.value(0).toString())});
                } else if (assignedCount > 0) {
                    auto* name = new QStandardItem(query.value(0).toString());
                    name->setData(query.value(1), ItemRole::Value);
                    model->appendRow(name);
                }
            }
        }
    }
    view->setModel(model);
    // Connected after setModel, so clicks reach the model now shown.
    connect(view, &QAbstractItemView::clicked, model, &MSelectListModel::itemClicked);
    return model;
}

QList<int> MCatalogJoinDlg::tickedCatalogs() const
{
    QList<int> catalogs;
    for (int row = 0; row < m_editModel->rowCount(); ++row) {
        const QModelIndex check = m_editModel->index(row, 0);
        const int catalog = check.data(ItemRole::Value).toInt();
        // Rows whose id reads as 0 or less are skipped even when ticked.
        if (check.data(ItemRole::State).toInt() == CheckItemState::Checked && catalog > 0)
            catalogs.append(catalog);
    }
    return catalogs;
}

bool MCatalogJoinDlg::save(int* savedId)
{
    *savedId = 0;
    // Without a loaded edit model the ticked list is empty, so save clears every record's
    // memberships.
    const QList<int> catalogs = m_editModel ? tickedCatalogs() : QList<int>();
    QSqlQuery remove;
    remove.prepare(QStringLiteral("DELETE FROM ") + m_tables.join + QStringLiteral(" WHERE ") + m_tables.joinColumn
                   + QStringLiteral(" = :id_record"));
    QSqlQuery insert;
    insert.prepare(QStringLiteral("INSERT INTO ") + m_tables.join + QStringLiteral(" (") + m_tables.joinColumn
                   + QStringLiteral(", id_catalog) VALUES (:id_record, :id_catalog)"));
    // E.g. records 3 and 7 with catalogs 2 and 5 ticked: delete 3's rows, insert (3,2) and (3,5),
    // then the same for 7. The first failing write returns false at once, and later records are
    // not touched.
    for (int record : qAsConst(m_ids)) {
        remove.bindValue(QStringLiteral(":id_record"), record);
        if (!execWrite(remove))
            return false;
        for (int catalog : catalogs) {
            insert.bindValue(QStringLiteral(":id_record"), record);
            insert.bindValue(QStringLiteral(":id_catalog"), catalog);
            if (!execWrite(insert))
                return false;
        }
    }
    return true;
}
