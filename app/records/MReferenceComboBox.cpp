/*
 * Builds combo boxes over reference tables. Each list's query gives a name in column 0 and an id
 * in column 1, and a blank row with id 0 is added by a UNION. The factory functions create a box,
 * fill it with loadList and, for countries, preselect one name. selectId turns a stored id into a
 * name with nameOfId, then into a row with findText. id() turns the shown text back into an id
 * with a query on m_table. m_keptId carries an id whose name the list lacks, and loadList clears
 * it.
 */
#include "MReferenceComboBox.h"

#include "data/db/MSqlitePolish.h"

#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlQueryModel>

MReferenceComboBox::MReferenceComboBox(const QString& table, const QString& nameColumn, QWidget* parent)
    : QComboBox(parent)
    , m_table(table)
    , m_nameColumn(nameColumn)
{
}

MReferenceComboBox* MReferenceComboBox::createProvinceBox(QWidget* parent)
{
    auto* box = new MReferenceComboBox(QStringLiteral("province"), QStringLiteral("name"), parent);
    // The ORDER BY with the collation suffix sorts the whole union, so the blank row takes its
    // place in that order together with the names.
    box->loadList(QStringLiteral("SELECT '' AS name, 0 AS id UNION SELECT name, id FROM province ORDER BY name ")
                  + MSqlitePolish::sqlCollate);
    return box;
}

MReferenceComboBox* MReferenceComboBox::createCountryBox(QWidget* parent)
{
    auto* box = new MReferenceComboBox(QStringLiteral("country"), QStringLiteral("name"), parent);
    box->loadList(QStringLiteral("SELECT '' AS name, 0 AS id UNION SELECT name, id FROM country WHERE hidden = 0 "
                                 "ORDER BY name ")
                  + MSqlitePolish::sqlCollate);
    box->selectText(QStringLiteral("Polska"));
    return box;
}

MReferenceComboBox* MReferenceComboBox::createDocumentKindBox(QWidget* parent)
{
    auto* box = new MReferenceComboBox(QStringLiteral("person_document_kind"), QStringLiteral("name"), parent);
    // UNION ALL keeps the blank row as it is, and this list sorts without the collation suffix
    // that the other two lists add.
    box->loadList(QStringLiteral("SELECT '', 0 UNION ALL SELECT name, id FROM person_document_kind ORDER BY name"));
    return box;
}

void MReferenceComboBox::loadList(const QString& sql)
{
    // Blocking signals stops the model swap and the reset to row 0 from reaching listeners as
    // index changes.
    const QSignalBlocker blocker(this);
    // setModel deletes the list it replaces, since that list is the combo box's child.
    auto* listModel = new QSqlQueryModel(this);
    listModel->setQuery(sql);
    // QSqlQueryModel otherwise loads rows in batches, so findText would miss names past the first
    // batch.
    while (listModel->canFetchMore())
        listModel->fetchMore();
    setModel(listModel);
    setModelColumn(0);
    // A new list drops any kept id, so id() then reports only what the new list shows.
    m_keptId = 0;
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void MReferenceComboBox::selectId(int id)
{
    if (id < 1)
        return;
    const QString name = nameOfId(id);
    if (name.isNull())
        return;
    // The match is exact and case-sensitive, so names differing only in case are different rows.
    const int index = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    // For example, a hidden country with id 7 is not in the list. findText gives -1, so the box
    // shows no row and id() returns 7 until a row is chosen. When the name is found, the kept id
    // is cleared.
    m_keptId = index < 0 ? id : 0;
}

bool MReferenceComboBox::selectText(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

int MReferenceComboBox::id() const
{
    // When no row is shown, this returns the id kept by selectId, or 0 if none was kept.
    if (currentIndex() < 0)
        return m_keptId;
    const QString text = currentText();
    if (text.isEmpty())
        return 0;
    QSqlQuery query;
    // Table and column are spliced into the text because placeholders cannot stand for
    // identifiers; only the name is bound.
    query.prepare(QStringLiteral("SELECT id FROM ") + m_table + QStringLiteral(" WHERE ") + m_nameColumn
                  + QStringLiteral(" = :name"));
    query.bindValue(QStringLiteral(":name"), text);
    // If several rows share the name, the first one returned wins. A failed query gives 0, the
    // same as an unknown name.
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

QString MReferenceComboBox::nameOfId(int id) const
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT ") + m_nameColumn + QStringLiteral(" FROM ") + m_table
                  + QStringLiteral(" WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (query.exec() && query.next())
        return query.value(0).toString();
    // A null QString tells selectId that no row has this id.
    return QString();
}
