/*
 * Edits one currency rating on a single tab. Date, amount, source currency, value and a fixed
 * target currency sit on one row, with bank and table below. createCurrencyCombo fills both
 * currency combos from table currency when the page is built. setIdRecord then loads a stored row
 * into the fields and into the member ids, and picks combo items by those ids. clickOk refuses a
 * value of 0 or less before the base dialog goes on. save binds every field into the write from
 * prepareRecordWrite and hands the resulting id back through savedId.
 */
#include "MCurrencyRatingDlg.h"

#include "views/MDateEdit.h"
#include "views/MMessageBox.h"
#include "data/program/MNumberText.h"
#include "views/MValidators.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVariant>

namespace {

// Same value as the view kind in MCurrencyRatingDbView.cpp; MRecordDlg receives it with the
// invoice mode.
const int currencyRatingViewKind = 10;

// QLabel detects the <b> tags as rich text, so the caption is shown bold.
QLabel* boldLabel(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"), parent);
}

// Blocks nest inside the page grid with no margin or spacing of their own; column 0 takes all
// spare width.
QGridLayout* blockLayout()
{
    auto* layout = new QGridLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setColumnStretch(0, 1);
    return layout;
}

} // namespace

// Row 0 holds the tabs, row 1 is a 5-pixel gap, and row 2 is given to addButtonRow.
MCurrencyRatingDlg::MCurrencyRatingDlg(QWidget* parent, bool invoiceMode, Qt::WindowFlags flags)
    : MRecordDlg(parent, currencyRatingViewKind, invoiceMode, flags)
{
    setWindowTitle(tr("Notowanie walutowe"));

    auto* tabWidget = new QTabWidget(this);
    tabWidget->addTab(createPage(), tr("Notowanie walutowe"));

    frameLayout()->addWidget(tabWidget, 0, 0);
    frameLayout()->setRowMinimumHeight(1, 5);
    addButtonRow(2);
}

MCurrencyRatingDlg::~MCurrencyRatingDlg() = default;

QWidget* MCurrencyRatingDlg::createPage()
{
    auto* page = new QWidget();

    m_date = MDateEdit::create(page, 155);
    m_date->setObjectName(QStringLiteral("rating_date"));

    m_amount = new QComboBox(page);
    m_amount->setObjectName(QStringLiteral("currency_amount_from"));
    // Each item carries its amount as data, which selectData and save use. A stored amount outside
    // these five leaves the current item unchanged.
    for (int amount : {1, 10, 100, 1000, 10000})
        m_amount->addItem(QString::number(amount), amount);
    m_amount->setFixedWidth(70);

    m_currencyFrom = createCurrencyCombo(page);
    m_currencyFrom->setObjectName(QStringLiteral("id_currency_from"));
    // m_currencyTo stays disabled, but its currentData is still read by save.
    m_currencyTo = createCurrencyCombo(page);
    m_currencyTo->setObjectName(QStringLiteral("id_currency_to"));
    // Ratings are always quoted in PLN.
    m_currencyTo->setEnabled(false);

    m_value = new QLineEdit(page);
    m_value->setObjectName(QStringLiteral("currency_value"));
    m_value->setFixedWidth(70);
    // The signed validator allows 4 decimals; clickOk rejects zero and negatives on its own.
    m_value->setValidator(signedAmountValidator(m_value, 4));

    // Odd columns are only gaps with minimum widths. "Waluta" spans columns 2–4 over amount and
    // currency; "Kurs" spans 8–10 over value and target currency.
    auto* rating = blockLayout();
    rating->setColumnMinimumWidth(1, 15);
    rating->setColumnMinimumWidth(3, 5);
    rating->setColumnMinimumWidth(5, 10);
    rating->setColumnMinimumWidth(7, 10);
    rating->setColumnMinimumWidth(9, 5);
    rating->addWidget(boldLabel(tr("Data notowania"), page), 0, 0);
    rating->addWidget(boldLabel(tr("Waluta"), page), 0, 2, 1, 3, Qt::AlignCenter);
    rating->addWidget(boldLabel(tr("Kurs"), page), 0, 8, 1, 3, Qt::AlignCenter);
    rating->setRowMinimumHeight(1, 1);
    rating->addWidget(m_date, 2, 0);
    rating->addWidget(m_amount, 2, 2);
    rating->addWidget(m_currencyFrom, 2, 4);
    // The "=" label sits alone in column 6, between the source side and the rate side.
    rating->addWidget(new QLabel(QStringLiteral("<b style=\"font-size:16px;\">=</b>"), page), 2, 6);
    rating->addWidget(m_value, 2, 8);
    rating->addWidget(m_currencyTo, 2, 10);

    m_bank = new QLineEdit(page);
    m_bank->setObjectName(QStringLiteral("bank_name"));
    m_bank->setFixedWidth(240);
    m_table = new QLineEdit(page);
    m_table->setObjectName(QStringLiteral("table_name"));
    m_table->setFixedWidth(240);

    auto* source = blockLayout();
    source->setColumnMinimumWidth(1, 10);
    source->addWidget(boldLabel(tr("Bank"), page), 0, 0);
    source->addWidget(boldLabel(tr("Tabela"), page), 0, 2);
    source->setRowMinimumHeight(1, 1);
    source->addWidget(m_bank, 2, 0);
    source->addWidget(m_table, 2, 2);

    // Row 0 holds the rating block, row 2 the bank/table block, and the stretch in row 3 pushes
    // both to the top.
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->setColumnStretch(0, 1);
    layout->setColumnMinimumWidth(1, 10);
    layout->addLayout(rating, 0, 0);
    layout->setRowMinimumHeight(1, 10);
    layout->addLayout(source, 2, 0);
    layout->setRowStretch(3, 1);
    return page;
}

// Items show the symbol and carry the id as data. If the query fails, the combo stays empty, and
// save falls back to the member ids.
QComboBox* MCurrencyRatingDlg::createCurrencyCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setFixedWidth(70);
    // A default-constructed QSqlQuery runs on the application's default database connection.
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT symbol, id FROM currency ORDER BY symbol"))) {
        while (query.next())
            combo->addItem(query.value(0).toString(), query.value(1).toInt());
    }
    return combo;
}

void MCurrencyRatingDlg::selectData(QComboBox* combo, int data)
{
    // findData returns -1 for an id or amount not in the combo, and the current item is then kept.
    const int index = combo->findData(data);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void MCurrencyRatingDlg::setIdRecord(int id)
{
    // m_idRecord is stored first, so save writes to this id even when the read below fails.
    m_idRecord = id;
    QSqlRecord row;
    // The read runs only for ids above 0. tableName chooses between currency_rating and the
    // invoice working copy by mode, and the seven selected columns are read by index 0–6 below.
    if (id > 0
        && readRecord(QStringLiteral("IFNULL(strftime('%Y-%m-%d', rating_date), ''), bank_name, "
                                     "currency_amount_from, id_currency_from, id_currency_to, currency_value, "
                                     "table_name"),
                      tableName(QStringLiteral("currency_rating"), QStringLiteral("__invoice_currency_rating")), id,
                      &row)) {
        // "2011-03-05" parses to a valid date. A NULL date reads as "", which gives an invalid
        // QDate, so the date edit keeps its current date.
        const QDate date = QDate::fromString(row.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            m_date->setDate(date);
        m_bank->setText(row.value(1).toString());
        // Amount and currency ids go into members rather than straight into the combos. The
        // selectData calls below then serve both the loaded and the new case.
        m_amountFrom = row.value(2).toInt();
        m_idCurrencyFrom = row.value(3).toInt();
        m_idCurrencyTo = row.value(4).toInt();
        // Four decimals, the same as the validator allows.
        m_value->setText(numberText(row.value(5).toDouble(), 4));
        m_table->setText(row.value(6).toString());
    } else {
        // A new rating starts at a value of 1 with 4 decimals; amount and currencies come from the
        // member defaults.
        m_value->setText(numberText(1, 4));
    }
    // For a new rating these apply the defaults set in the header: amount 1 and currency ids 1 and
    // 0.
    selectData(m_amount, m_amountFrom);
    selectData(m_currencyFrom, m_idCurrencyFrom);
    selectData(m_currencyTo, m_idCurrencyTo);
}

// The comma is replaced on a copy, so the field keeps what was typed. For example, "4,1234" reads
// as 4.1234, while "" or "-" reads as 0.
double MCurrencyRatingDlg::value() const
{
    // The validator lets either decimal separator through; text that is no number reads as 0.
    return QString(m_value->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Zero or less stops here without calling the base; otherwise the same b is passed on to
// MRecordDlg::clickOk.
void MCurrencyRatingDlg::clickOk(bool b)
{
    // A rating of 0 or less would zero or negate every amount converted by it.
    if (value() <= 0) {
        MMessageBox::warning(this, tr("Niezgodność wprowadzonych danych"), tr("Kurs waluty musi być większy od zera."));
        return;
    }
    MRecordDlg::clickOk(b);
}

// Returns false, leaving savedId untouched, when execRecordWrite fails; otherwise savedId gets the
// written id.
bool MCurrencyRatingDlg::save(int* savedId)
{
    // Without any currency listed the rating keeps its own.
    const QVariant from = m_currencyFrom->currentData();
    // currentData is an invalid QVariant when the combo has no items, and that is what triggers
    // the fallback below.
    const QVariant to = m_currencyTo->currentData();

    QSqlQuery query;
    // Each column name is bound below as ":" plus the name, so this list and the bindValue calls
    // must match.
    prepareRecordWrite(query, tableName(QStringLiteral("currency_rating"), QStringLiteral("__invoice_currency_rating")),
                       {QStringLiteral("rating_date"), QStringLiteral("bank_name"), QStringLiteral("currency_amount_from"),
                        QStringLiteral("id_currency_from"), QStringLiteral("id_currency_to"),
                        QStringLiteral("currency_value"), QStringLiteral("table_name")},
                       m_idRecord);
    // Stored as yyyy-MM-dd, the same form setIdRecord parses and the list's strftime produces.
    query.bindValue(QStringLiteral(":rating_date"), m_date->date().toString(QStringLiteral("yyyy-MM-dd")));
    query.bindValue(QStringLiteral(":bank_name"), m_bank->text());
    // The amount comes from the item data, so it is always one of the five listed amounts.
    query.bindValue(QStringLiteral(":currency_amount_from"), m_amount->currentData().toInt());
    query.bindValue(QStringLiteral(":id_currency_from"), from.isValid() ? from.toInt() : m_idCurrencyFrom);
    query.bindValue(QStringLiteral(":id_currency_to"), to.isValid() ? to.toInt() : m_idCurrencyTo);
    // value() parses the field the same way clickOk checked it, so the stored value is above 0.
    query.bindValue(QStringLiteral(":currency_value"), value());
    query.bindValue(QStringLiteral(":table_name"), m_table->text());
    // id starts at the record's own id and is passed to execRecordWrite, whose message names
    // m_idRecord when that row no longer exists.
    int id = m_idRecord;
    if (!execRecordWrite(query, &id,
                         tr("Notowanie walutowe o identyfikatorze %1 nie istnieje już w bazie danych.").arg(m_idRecord)))
        return false;
    *savedId = id;
    return true;
}
