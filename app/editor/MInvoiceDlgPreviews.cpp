// Previews of the working copies (seller, buyers, currency rating, joined
// documents) and the notices of the record dialogs that changed a copy.
#include "MInvoiceDlg.h"

#include "views/MSqlQueryModel.h"
#include "views/MTableView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>

namespace {

// Name of the dynamic property under which a preview model keeps its statement; rerunPreview runs
// a model again only when this property is set, so models not built by fillPreview are left alone.
const char* const previewSql = "previewSql";

// One label and value line of a preview. The value and the join use the alias "x.", which
// labelValueSql replaces with the alias of the copy's table.
struct PreviewRow
{
    const char* label;
    const char* value; // with the alias "x." for the copy's table
    const char* join;  // joined table, or nullptr
};

// Rows 4 to 16 are the same for the seller and both buyers.
const PreviewRow commonRows[] = {
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Regon"), "x.regon", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Bank"), "x.bank", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Numer konta"), "x.bank_account", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Adres"), "x.address", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Miejscowość"), "x.city", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Kod pocztowy"), "x.zipcode", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Województwo"), "p.name", "LEFT JOIN province p ON p.id = x.id_province"},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Kraj"), "c.name", "LEFT JOIN country c ON c.id = x.id_country"},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Telefon"), "x.phone", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Fax"), "x.fax", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "E-mail"), "x.email", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "WWW"), "x.www", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Osoba"), "x.permit_person_firstname || ' ' || x.permit_person_secondname",
     nullptr},
};

// The seller and the second buyer head their previews alike.
const PreviewRow companyHead[] = {
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Nazwa firmy"), "x.firm", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Skrót nazwy"), "x.firm_short", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "NIP"), "x.nip", nullptr},
};

// Heads the first buyer's preview. The number shows the NIP when it is not empty and the PESEL
// otherwise, so one line serves both companies and persons.
const PreviewRow buyerHead[] = {
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Nazwa firmy / Osoba"), "x.firm", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "Skrót nazwy"), "x.firm_short", nullptr},
    {QT_TRANSLATE_NOOP("MInvoiceDlg", "NIP / PESEL"),
     "CASE WHEN x.nip <> '' THEN x.nip ELSE x.permit_person_pesel END", nullptr},
};

// In place of the common "Adres" for the seller, whose address may be typed as street and numbers.
const PreviewRow sellerAddress = {QT_TRANSLATE_NOOP("MInvoiceDlg", "Adres"),
                                  "party_address(x.address, x.street, x.address_number1, x.address_number2)", nullptr};

// Added only when withReduct is set. The percent sign is appended in SQL, so a reduct of 5 shows
// as "5%".
const PreviewRow buyerReduct = {QT_TRANSLATE_NOOP("MInvoiceDlg", "Rabat"), "x.reduct || '%'", nullptr};

// One SELECT per row, so that a row whose look-up finds nothing keeps its label.
QString labelValueSql(const PreviewRow (&head)[3], bool withReduct, const QString& table, const QString& alias,
                      int key)
{
    // Rows are collected in a fixed order: the three head rows, then the thirteen common rows,
    // then the optional reduct. That gives 16 rows, or 17 with the reduct.
    QList<const PreviewRow*> rows;
    for (const PreviewRow& row : head)
        rows << &row;
    // Only the seller's copy keeps the street and numbers apart.
    const bool seller = table == QLatin1String("__invoice_seller");
    // The swap is decided by comparing the value text, so the seller's address stays in the same
    // position as the common "Adres".
    for (const PreviewRow& row : commonRows)
        rows << (seller && qstrcmp(row.value, "x.address") == 0 ? &sellerAddress : &row);
    if (withReduct)
        rows << &buyerReduct;

    // For the alias "s" the prefix is "s.", so "x.regon" becomes "s.regon". The join text is
    // rewritten the same way, e.g. "p.id = s.id_province".
    const QString prefix = alias + QLatin1Char('.');
    QStringList selects;
    for (const PreviewRow* row : rows) {
        // The label is translated at run time and then put inside a SQL string literal. Each
        // single quote is doubled so that a translation containing a quote still gives a valid
        // literal.
        QString label = MInvoiceDlg::tr(row->label);
        label.replace(QLatin1Char('\''), QStringLiteral("''"));
        // Each part yields two columns, the label and the value. For example: SELECT 'Regon',
        // s.regon FROM __invoice_seller s WHERE s.__id = 7.
        QString select = QStringLiteral("SELECT '") + label + QStringLiteral("', ")
                         + QString::fromUtf8(row->value).replace(QStringLiteral("x."), prefix) + QStringLiteral(" FROM ")
                         + table + QLatin1Char(' ') + alias + QLatin1Char(' ');
        // Only the province and country rows carry a join. It is a LEFT JOIN, so a copy with no
        // matching province or country still gives its row, with an empty value.
        if (row->join)
            select += QString::fromUtf8(row->join).replace(QStringLiteral("x."), prefix) + QLatin1Char(' ');
        select += QStringLiteral("WHERE ") + prefix + QStringLiteral("__id = ") + QString::number(key)
                  + QLatin1Char(' ');
        selects << select;
    }
    // Each part already ends with a space, so joining with "UNION ALL " keeps the words apart.
    // UNION ALL does not merge parts whose label and value happen to be equal.
    return selects.join(QStringLiteral("UNION ALL "));
}

// The previews are small; the executed statement is handed to the model as it
// is, which also keeps UNION ALL statements away from the paged list reader.
void runPreview(MSqlQueryModel* model, const QString& sql)
{
    // The query runs on the default database connection. The model receives the query only after
    // it has been executed.
    QSqlQuery query;
    query.exec(sql);
    model->setQuery(query);
}

// Every row is fetched at once, so rowCount is final and the whole preview shows without further
// fetching.
void fetchAll(QSqlQueryModel* model)
{
    while (model->canFetchMore())
        model->fetchMore();
}

// The label column is fixed at 100 pixels and the value column takes the remaining width.
void stretchLabelValue(QTableView* table)
{
    table->setColumnWidth(0, 100);
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace

// A new model is built on each call, parented to the table so that it is freed with the table. The
// statement is stored on the model for rerunPreview.
void MInvoiceDlg::fillPreview(QTableView* table, const QString& sql)
{
    auto* model = new MSqlQueryModel(table);
    model->setProperty(previewSql, sql);
    runPreview(model, sql);
    fetchAll(model);
    QAbstractItemModel* old = table->model();
    // The old selection model must be taken before setModel, because setModel installs a new one
    // and the old one would otherwise stay alive with no owner.
    QItemSelectionModel* oldSelection = table->selectionModel();
    table->setModel(model);
    if (oldSelection)
        oldSelection->deleteLater();
    // The old model is deleted only when the table owns it. A model owned by some other object is
    // kept.
    if (old && old->parent() == table)
        old->deleteLater();
}

// Runs the stored statement again on the same model, so the table keeps its model, selection model
// and column setup. It does nothing when the table is null or its model did not come from
// fillPreview.
void MInvoiceDlg::rerunPreview(QTableView* table)
{
    auto* model = table ? qobject_cast<MSqlQueryModel*>(table->model()) : nullptr;
    if (!model || !model->property(previewSql).isValid())
        return;
    runPreview(model, model->property(previewSql).toString());
    fetchAll(model);
}

void MInvoiceDlg::setSeller()
{
    fillPreview(m_sellerTable,
                labelValueSql(companyHead, false, QStringLiteral("__invoice_seller"), QStringLiteral("s"), m_idSeller));
    stretchLabelValue(m_sellerTable);

    // Filling the combo must not write into the seller copy.
    disconnect(m_sellerBank, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &MInvoiceDlg::doCurrentIndexChangedSellerBank);
    // The first entry of the combo is empty, so index 0 means that no bank is chosen. The "account
    // | bank" text must match the text built in loadSellerBanks and
    // doCurrentIndexChangedSellerBank.
    auto* banks = new MSqlQueryModel(m_sellerBank);
    banks->setQuery(QStringLiteral("SELECT '' UNION ALL SELECT sb.bank_account || ' | ' || sb.bank FROM seller_bank "
                                   "sb WHERE sb.id_seller = ")
                    + QString::number(m_idSellerBase) + QLatin1Char(' '));
    fetchAll(banks);
    // The combo deletes the model it replaces when the model is its child.
    m_sellerBank->setModel(banks);
    // Index 0 is set first so that the combo shows the empty entry when loadSellerBanks finds no
    // copy row. The signal is connected again only after loadSellerBanks has chosen an entry.
    m_sellerBank->setCurrentIndex(0);
    loadSellerBanks();
    connect(m_sellerBank, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MInvoiceDlg::doCurrentIndexChangedSellerBank);

    updateInvoiceIndex(true);
    setEnabledActions();
}

void MInvoiceDlg::setBuyer()
{
    // The reduct is read before the preview is built, so m_buyerReduct matches what the preview
    // shows.
    readBuyerReduct();
    fillPreview(m_buyerTable,
                labelValueSql(buyerHead, true, QStringLiteral("__invoice_buyer"), QStringLiteral("b"), m_idBuyer));
    stretchLabelValue(m_buyerTable);
    setEnabledActions();
}

void MInvoiceDlg::setBuyer2()
{
    // Purchase documents have no second buyer page.
    if (!m_buyer2Table)
        return;
    // The second buyer uses the company head, not the buyer head. It reads the same
    // __invoice_buyer table as the first buyer, keyed by m_idBuyer2, and includes the reduct row.
    fillPreview(m_buyer2Table,
                labelValueSql(companyHead, true, QStringLiteral("__invoice_buyer"), QStringLiteral("b"), m_idBuyer2));
    stretchLabelValue(m_buyer2Table);
    setEnabledActions();
}

void MInvoiceDlg::setCurrencyRating()
{
    // The statement gives a single row with five columns. A NULL rating date shows as an empty
    // text through IFNULL.
    fillPreview(m_currencyRatingTable,
                QStringLiteral("SELECT IFNULL(strftime('%Y-%m-%d', cr.rating_date), ''), cr.bank_name, "
                               "cr.currency_amount_from || ' ' || c1.symbol AS _symbol_from_, cr.currency_value || "
                               "' ' || c2.symbol AS _symbol_to_, cr.table_name FROM __invoice_currency_rating cr "
                               "LEFT JOIN currency c1 ON c1.id = cr.id_currency_from LEFT JOIN currency c2 ON c2.id "
                               "= cr.id_currency_to WHERE cr.__id = ")
                    + QString::number(m_idCurrencyRating));
    // This is the MSqlQueryModel that fillPreview has just set on the table. The five headers and
    // column kinds follow the order of the five selected columns.
    auto* model = static_cast<MSqlQueryModel*>(m_currencyRatingTable->model());
    const QStringList headers {tr("Data notowania"), tr("Bank"), tr("Waluta"), tr("Kurs"), tr("Tabela")};
    for (int column = 0; column < headers.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
    model->setColumnKinds({ColumnKind::Text, ColumnKind::Text, ColumnKind::RightText, ColumnKind::CurrencyAmount4,
                           ColumnKind::Text});
    QHeaderView* header = m_currencyRatingTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Only the first four columns get a fixed width; the "Tabela" column stretches to fill the
    // rest.
    const int widths[] = {100, 100, 80, 100};
    for (int column = 0; column < 4; ++column)
        m_currencyRatingTable->setColumnWidth(column, widths[column]);
    header->setStretchLastSection(true);
    m_currencyRatingTable->verticalHeader()->setStretchLastSection(true);
    // The rating the document counts at is read whole: its one row stands
    // under the header and above a horizontal scroll bar, whatever the font.
    const int textMargin = m_currencyRatingTable->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr,
                                                                      m_currencyRatingTable) + 1;
    // The row height is the larger of the header's default section size and the font height plus
    // the margins. For example, with a font height of 16 and a margin of 3, the text needs 22
    // pixels; a default size of 30 wins.
    const int rowHeight = qMax(m_currencyRatingTable->verticalHeader()->defaultSectionSize(),
                               m_currencyRatingTable->fontMetrics().height() + 2 * textMargin);
    m_currencyRatingTable->setFixedHeight(2 * m_currencyRatingTable->frameWidth() + header->sizeHint().height()
                                          + rowHeight
                                          + m_currencyRatingTable->horizontalScrollBar()->sizeHint().height());
    setEnabledActions();
}

void MInvoiceDlg::setInvoiceJoin()
{
    // The handler is taken off the selection model that fillPreview is about to replace. It is
    // connected to the new selection model below; without that, selections in the rebuilt list
    // would not reach doSelectionChangedInvoice.
    if (m_invoiceList->selectionModel())
        disconnect(m_invoiceList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &MInvoiceDlg::doSelectionChangedInvoice);
    // The list starts with "0" so that the IN list is never empty. For example, the keys 5 and 9
    // give "0,5,9".
    QString ids = QStringLiteral("0");
    for (int key : m_invoiceJoinIds)
        ids += QLatin1Char(',') + QString::number(key);
    fillPreview(m_invoiceList,
                QStringLiteral("SELECT ij.__id AS idx_join, i.id AS idx, i.invoice_index_string, strftime('%Y-%m-%d', "
                               "i.date_put), i.brutto_part, i.global_brutto, c.symbol FROM __invoice_join ij LEFT "
                               "JOIN invoice i ON i.id = ij.id_invoice_join LEFT JOIN currency c ON c.id = "
                               "i.id_currency WHERE ij.__id IN (")
                    + ids + QStringLiteral(") ORDER BY ij.__id"));
    auto* model = static_cast<MSqlQueryModel*>(m_invoiceList->model());
    const QStringList headers {tr("IdJoin"),           tr("Id"),
                               tr("Numer"),            tr("Data wystawienia"),
                               tr("Zaliczka brutto"), tr("Wartość brutto"),
                               tr("Waluta")};
    for (int column = 0; column < headers.size(); ++column)
        model->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
    model->setColumnKinds({ColumnKind::Integer, ColumnKind::Integer, ColumnKind::Text, ColumnKind::Text,
                           ColumnKind::Amount, ColumnKind::Amount, ColumnKind::Text});
    // Only the number column stays visible. The hidden columns stay in the model and can still be
    // read from it.
    for (int column : {0, 1, 3, 4, 5, 6})
        m_invoiceList->hideColumn(column);
    m_invoiceList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_invoiceList->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(m_invoiceList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MInvoiceDlg::doSelectionChangedInvoice);
    setEnabledActions();
    updateRemainingToPay();
}

// The value of i chooses what is refreshed: 2 refreshes the seller, 3 a buyer, 4 the products and
// 10 the currency rating. Any other value is ignored.
void MInvoiceDlg::doChangeDbObject(int i, int id)
{
    switch (i) {
    case 2:
        rerunPreview(m_sellerTable);
        loadSellerBanks();
        updateInvoiceIndex(true);
        break;
    case 3:
        // Both buyers live in the same table, so id decides which preview to rerun. The first
        // buyer's reduct is read again before its preview is rerun.
        if (id == m_idBuyer2) {
            rerunPreview(m_buyer2Table);
        } else {
            readBuyerReduct();
            rerunPreview(m_buyerTable);
        }
        break;
    case 4: {
        setProducts();
        auto* model = qobject_cast<QSqlQueryModel*>(m_productList->model());
        // Selects the first product row whose idx_misc equals id and scrolls it to the top. An id
        // of zero or less skips the search.
        if (id > 0 && model) {
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->record(row).value(QStringLiteral("idx_misc")).toInt() == id) {
                    m_productList->selectRow(row);
                    m_productList->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtTop);
                    break;
                }
            }
        }
        // The summary is counted whether or not a row was found.
        countSummary();
        break;
    }
    case 10:
        rerunPreview(m_currencyRatingTable);
        break;
    default:
        break;
    }
}

void MInvoiceDlg::loadSellerBanks()
{
    QSqlQuery query;
    // When the copy has no row, or the query fails, the combo keeps its current entry.
    if (!query.exec(QStringLiteral("SELECT bank, bank_account FROM __invoice_seller WHERE __id = ")
                    + QString::number(m_idSeller))
        || !query.next())
        return;
    const int index = m_sellerBank->findText(query.value(1).toString() + QStringLiteral(" | ")
                                                 + query.value(0).toString(),
                                             Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText returns -1 when no entry matches. Index 0 is the empty entry, so only a positive
    // index is used and any other result falls back to 0.
    m_sellerBank->setCurrentIndex(index > 0 ? index : 0);
}

void MInvoiceDlg::doCurrentIndexChangedSellerBank(int /*index*/)
{
    const QString text = m_sellerBank->currentText();
    // Choosing the empty entry, or having an unset seller id, writes nothing, so the bank already
    // in the copy stays as it is.
    if (m_idSeller <= 0 || m_idSellerBase <= 0 || text.isEmpty())
        return;
    QSqlQuery bank;
    // The combo text is matched back to seller_bank through the same "account | bank"
    // concatenation, as a bound value. Only the first matching row is used.
    bank.prepare(QStringLiteral("SELECT bank, bank_account FROM seller_bank WHERE id_seller = :id_seller AND "
                                "bank_account || ' | ' || bank = :text"));
    bank.bindValue(QStringLiteral(":id_seller"), m_idSellerBase);
    bank.bindValue(QStringLiteral(":text"), text);
    if (!bank.exec() || !bank.next())
        return;
    // The chosen bank is written into the seller copy. doChangeDbObject(2) then reruns the preview
    // and calls loadSellerBanks, which selects the same entry again.
    QSqlQuery update;
    update.prepare(QStringLiteral("UPDATE __invoice_seller SET bank = :bank, bank_account = :bank_account WHERE "
                                  "__id = :id__"));
    update.bindValue(QStringLiteral(":bank"), bank.value(0));
    update.bindValue(QStringLiteral(":bank_account"), bank.value(1));
    update.bindValue(QStringLiteral(":id__"), m_idSeller);
    if (update.exec())
        doChangeDbObject(2, m_idSeller);
}

void MInvoiceDlg::readBuyerReduct()
{
    // The reduct is reset first, so a missing buyer row or a failed query leaves it at 0.
    m_buyerReduct = 0.0;
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT b.reduct FROM __invoice_buyer b WHERE b.__id = ")
                   + QString::number(m_idBuyer))
        && query.next())
        m_buyerReduct = query.value(0).toDouble();
}
