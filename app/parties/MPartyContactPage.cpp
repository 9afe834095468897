/*
 * Builds a page of four line edits for phone, fax, e-mail and web address, and moves their text
 * between a database row and a query's bindings. Each edit is named after its column. columns()
 * gives the same four names, so a dialog can add them to its column list and the placeholders then
 * match bindValues.
 */
#include "MPartyContactPage.h"

#include "records/MFormPage.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

MPartyContactPage::MPartyContactPage(QWidget* parent)
    : QWidget(parent)
{
    MFormPage form(this);
    // Each edit takes its column name as object name and is added to the form 500 pixels wide.
    const auto addLine = [this, &form](const QString& label, const char* column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(column));
        form.addField(label, edit, 500);
        return edit;
    };
    m_phone = addLine(tr("Telefon"), "phone");
    m_fax = addLine(tr("Fax"), "fax");
    m_email = addLine(tr("E-mail"), "email");
    m_www = addLine(tr("WWW"), "www");
    form.finish();
}

MPartyContactPage::~MPartyContactPage() = default;

QStringList MPartyContactPage::columns()
{
    return {QStringLiteral("phone"), QStringLiteral("fax"), QStringLiteral("email"), QStringLiteral("www")};
}

// A column missing from the row gives an invalid QVariant, so its field is cleared.
void MPartyContactPage::load(const QSqlRecord& row)
{
    m_phone->setText(row.value(QStringLiteral("phone")).toString());
    m_fax->setText(row.value(QStringLiteral("fax")).toString());
    m_email->setText(row.value(QStringLiteral("email")).toString());
    m_www->setText(row.value(QStringLiteral("www")).toString());
}

void MPartyContactPage::bindValues(QSqlQuery& query) const
{
    // Placeholder names are the column names with a leading colon, so they match columns().
    query.bindValue(QStringLiteral(":phone"), m_phone->text());
    query.bindValue(QStringLiteral(":fax"), m_fax->text());
    query.bindValue(QStringLiteral(":email"), m_email->text());
    query.bindValue(QStringLiteral(":www"), m_www->text());
}
