/*
 * Loads and saves the product the dialog edits and, in invoice mode, the document line it belongs
 * to. setIdRecord fills the fields, with the price slots disconnected, from product or
 * __invoice_product; for a bill it then forces the exempt rate and the gross base, and a final
 * countPrice brings the derived prices and the m_last* fallbacks in line with what was loaded.
 * save writes the product row, rounds its prices, writes the line through saveLine and records the
 * unit name; the first write that fails stops it with false. clickOk recomputes before handing
 * over to MRecordDlg::clickOk.
 */
#include "MProductDlg.h"

#include "views/MComboBox.h"
#include "data/program/MNumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTextEdit>
#include <QVariant>

namespace {

// The bill ("Rachunek") and the exempt rate 'zw.' that its lines always carry.
const int billDocKind = 9;
const int exemptVatId = 102;

// The same columns are read from both tables; additional is read in invoice mode too but is shown
// only outside it.
const QString recordColumns = QStringLiteral("name, code, symbol, unit, vat, vat_kind, id_currency, netto_price, "
                                             "brutto_price, count_from_netto, additional, profit_brutto");

// Returns an empty string when the query fails or no rate has that id.
QString vatNameOfId(int id)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT name FROM vat WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

} // namespace

void MProductDlg::loadVat(const QString& name)
{
    // Without this, each reload would add one more connection, and the model swap could recompute
    // prices against a rate that is only passing through.
    if (m_vatConnection)
        disconnect(m_vatConnection);

    QSqlQuery query;
    // Hidden rates stay out unless one is the name passed in, so a product that still carries a
    // hidden rate keeps showing it.
    query.prepare(QStringLiteral("SELECT name, id FROM vat WHERE hidden = 0 OR name = :name ORDER BY val, name"));
    query.bindValue(QStringLiteral(":name"), name);
    query.exec();
    // The combo box deletes the model it replaces, as that is its child.
    auto* model = new QSqlQueryModel(m_vat);
    model->setQuery(query);
    // The model fetches rows lazily; loading all of them lets findText reach a rate that lies
    // beyond the first batch.
    while (model->canFetchMore())
        model->fetchMore();
    m_vat->setModel(model);

    m_vatConnection = connect(m_vat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                              &MProductDlg::doCurrentIndexChangedPriceVat);
}

void MProductDlg::setCurrentVat(const QString& name)
{
    // An unknown name makes findText return -1, which leaves no rate selected; the comparison
    // ignores letter case.
    m_vat->setCurrentIndex(m_vat->findText(name, Qt::MatchFixedString));
}

void MProductDlg::setCurrentCurrency(int idCurrency)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT symbol FROM currency WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), idCurrency);
    // An id with no currency row leaves the combo box as it was.
    if (query.exec() && query.next())
        m_currency->setCurrentIndex(m_currency->findText(query.value(0).toString(), Qt::MatchFixedString));
}

void MProductDlg::setIdRecord(int id, int idMisc, int idDocKind)
{
    m_idRecord = id;
    m_idMisc = idMisc;

    QSqlRecord row;
    if (id > 0) {
        const QString table = tableName(QStringLiteral("product"), QStringLiteral("__invoice_product"));
        if (readRecord(recordColumns, table, id, &row)) {
            // Disconnecting the price slots keeps each setText below from starting a computation
            // on a half-filled form; countPrice runs once at the end instead.
            setPriceSignalsConnected(false);
            m_name->setText(row.value(QStringLiteral("name")).toString());
            m_code->setText(row.value(QStringLiteral("code")).toString());
            m_symbol->setText(row.value(QStringLiteral("symbol")).toString());
            m_unit->lineEdit()->setText(row.value(QStringLiteral("unit")).toString());
            // A bill line skips the lookup by value and kind, because its rate is forced below.
            if (idDocKind != billDocKind) {
                QSqlQuery vat;
                vat.prepare(QStringLiteral("SELECT name FROM vat WHERE val = :val AND kind = :kind"));
                vat.bindValue(QStringLiteral(":val"), row.value(QStringLiteral("vat")).toInt());
                vat.bindValue(QStringLiteral(":kind"), row.value(QStringLiteral("vat_kind")).toInt());
                // If no rate matches the stored value and kind, the rate list is not reloaded and
                // keeps its earlier entries.
                if (vat.exec() && vat.next()) {
                    const QString name = vat.value(0).toString();
                    loadVat(name);
                    setCurrentVat(name);
                }
            }
            setCurrentCurrency(row.value(QStringLiteral("id_currency")).toInt());
            m_nettoPrice->setText(numberText(row.value(QStringLiteral("netto_price")).toDouble(), 2));
            m_bruttoPrice->setText(numberText(row.value(QStringLiteral("brutto_price")).toDouble(), 2));
            // A stored 0 means the gross base; any other value means the net base.
            if (row.value(QStringLiteral("count_from_netto")).toInt() == 0)
                m_baseBrutto->setChecked(true);
            else
                m_baseNetto->setChecked(true);
            m_profitBrutto->setText(numberText(row.value(QStringLiteral("profit_brutto")).toDouble(), 2));
            // In invoice mode the line's discount, amount and hide flag are loaded in place of the
            // free text.
            if (isInvoiceMode())
                loadLine();
            else
                m_additional->setPlainText(row.value(QStringLiteral("additional")).toString());
            setPriceSignalsConnected(true);
        }
    } else {
        // A new record starts from the rate m_idVat and the currency m_idCurrency, with zero
        // prices, and in invoice mode a zero discount and a zero amount shown to four decimals.
        const QString vatName = vatNameOfId(m_idVat);
        loadVat(vatName);
        setCurrentVat(vatName);
        setCurrentCurrency(m_idCurrency);
        m_nettoPrice->setText(numberText(0.0, 2));
        m_bruttoPrice->setText(numberText(0.0, 2));
        if (isInvoiceMode()) {
            m_reduct->setText(numberText(0.0, 2));
            m_amount->setText(numberText(0.0, 4));
        }
    }

    // This runs after both branches, so it overrides any rate that was loaded; with the rate and
    // the net base disabled, only a gross price can be entered.
    if (idDocKind == billDocKind) {
        m_idVat = exemptVatId;
        const QString vatName = vatNameOfId(m_idVat);
        loadVat(vatName);
        setCurrentVat(vatName);
        m_baseBrutto->setChecked(true);
        m_vat->setEnabled(false);
        m_baseNetto->setEnabled(false);
    }
    // Validates the loaded values and sets the derived prices and the m_last* fallbacks to match
    // them.
    countPrice();
}

void MProductDlg::loadLine()
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT reduct, amount, reduct_percent, position_hide FROM __invoice_product_misc "
                                 "WHERE __id = :id"));
    query.bindValue(QStringLiteral(":id"), m_idMisc);
    // Without a line row the discount, amount and hide fields keep their current contents.
    if (!query.exec() || !query.next())
        return;
    // A stored 0 means a discount given as a sum; any other value means a percentage.
    if (query.value(2).toInt() == 0)
        m_reductSum->setChecked(true);
    else
        m_reductPercent->setChecked(true);
    m_reduct->setText(numberText(query.value(0).toDouble(), 2));
    m_amount->setText(numberText(query.value(1).toDouble(), 4));
    m_positionHide->setChecked(query.value(3).toInt() != 0);
}

void MProductDlg::clickOk(bool b)
{
    // What is typed in a price field counts even while its editing has not ended.
    countPrice();
    MRecordDlg::clickOk(b);
}

bool MProductDlg::save(int* savedId)
{
    const QString unit = m_unit->text();

    QString vatText;
    int vat = 0;
    int vatKind = 0;
    // An empty rate, or a name not found, saves the rate as value 0, kind 0 and an empty text.
    if (!m_vat->currentText().isEmpty()) {
        QSqlQuery rate;
        rate.prepare(QStringLiteral("SELECT name, val, kind FROM vat WHERE name = :name"));
        rate.bindValue(QStringLiteral(":name"), m_vat->currentText());
        if (rate.exec() && rate.next()) {
            vatText = rate.value(0).toString();
            vat = rate.value(1).toInt();
            vatKind = rate.value(2).toInt();
        }
    }
    // An empty or unknown currency symbol falls back to m_idCurrency.
    int idCurrency = m_idCurrency;
    if (!m_currency->currentText().isEmpty()) {
        QSqlQuery currency;
        currency.prepare(QStringLiteral("SELECT id FROM currency WHERE symbol = :symbol"));
        currency.bindValue(QStringLiteral(":symbol"), m_currency->currentText());
        if (currency.exec() && currency.next())
            idCurrency = currency.value(0).toInt();
    }

    QStringList columns = {QStringLiteral("name"),         QStringLiteral("code"),
                           QStringLiteral("symbol"),       QStringLiteral("unit"),
                           QStringLiteral("netto_price"),  QStringLiteral("brutto_price"),
                           QStringLiteral("vat"),          QStringLiteral("vat_kind"),
                           QStringLiteral("vat_text"),     QStringLiteral("id_currency"),
                           QStringLiteral("count_from_netto"), QStringLiteral("profit_brutto")};
    // Only the catalog product has free text; the line's product copy has no additional column
    // written.
    if (!isInvoiceMode())
        columns << QStringLiteral("additional");
    const QString table = tableName(QStringLiteral("product"), QStringLiteral("__invoice_product"));
    QSqlQuery write;
    prepareRecordWrite(write, table, columns, m_idRecord);
    write.bindValue(QStringLiteral(":name"), m_name->text());
    write.bindValue(QStringLiteral(":code"), m_code->text());
    write.bindValue(QStringLiteral(":symbol"), m_symbol->text());
    write.bindValue(QStringLiteral(":unit"), unit);
    write.bindValue(QStringLiteral(":netto_price"), fieldNumber(m_nettoPrice));
    write.bindValue(QStringLiteral(":brutto_price"), fieldNumber(m_bruttoPrice));
    write.bindValue(QStringLiteral(":vat"), vat);
    write.bindValue(QStringLiteral(":vat_kind"), vatKind);
    write.bindValue(QStringLiteral(":vat_text"), vatText);
    write.bindValue(QStringLiteral(":id_currency"), idCurrency);
    // Saved as 0 for the gross base and 1 otherwise, matching how setIdRecord reads the flag.
    write.bindValue(QStringLiteral(":count_from_netto"), m_baseBrutto->isChecked() ? 0 : 1);
    write.bindValue(QStringLiteral(":profit_brutto"), fieldNumber(m_profitBrutto));
    if (!isInvoiceMode())
        write.bindValue(QStringLiteral(":additional"), m_additional->toPlainText());
    int recordId = m_idRecord;
    // recordId receives the key of the written row; the message refers to a record that no longer
    // exists in the database.
    if (!execRecordWrite(write, &recordId, tr("Produkt o identyfikatorze %1 nie istnieje już w bazie danych.").arg(m_idRecord)))
        return false;

    // The prices are rounded in SQL only after the write, because only then is the key of a new
    // row known.
    QSqlQuery round;
    round.prepare(QStringLiteral("UPDATE ") + table
                  + QStringLiteral(" SET netto_price = round_cents(netto_price), brutto_price = round_cents(brutto_price) "
                                   "WHERE ")
                  + keyName() + QStringLiteral(" = :id"));
    round.bindValue(QStringLiteral(":id"), recordId);
    if (!execWrite(round))
        return false;

    // The line is written only in invoice mode and only when a line id was given.
    if (isInvoiceMode() && m_idMisc > 0 && !saveLine())
        return false;

    // An empty unit is not recorded; OR IGNORE lets the insert be skipped without failing when the
    // row conflicts with an existing one.
    if (!unit.isEmpty()) {
        QSqlQuery unitWrite;
        unitWrite.prepare(QStringLiteral("INSERT OR IGNORE INTO product_unit (name) VALUES (:name)"));
        unitWrite.bindValue(QStringLiteral(":name"), unit);
        if (!execWrite(unitWrite))
            return false;
    }

    *savedId = isInvoiceMode() ? m_idMisc : recordId;
    return true;
}

bool MProductDlg::saveLine()
{
    QSqlQuery line;
    line.prepare(QStringLiteral("UPDATE __invoice_product_misc SET reduct = :reduct, amount = :amount, "
                                "reduct_percent = :reduct_percent, netto_price = :netto_price, "
                                "brutto_price = :brutto_price, vat_price = :vat_brutto - :vat_netto, position_hide = :position_hide "
                                "WHERE __id = :id"));
    line.bindValue(QStringLiteral(":reduct"), fieldNumber(m_reduct));
    line.bindValue(QStringLiteral(":amount"), fieldNumber(m_amount));
    // A sum discount is stored as 0 and a percentage as 1, as loadLine reads it.
    line.bindValue(QStringLiteral(":reduct_percent"), m_reductSum->isChecked() ? 0 : 1);
    // The line's VAT is the difference of its totals as the fields show them.
    for (const QString& side : {QStringLiteral("netto"), QStringLiteral("brutto")}) {
        // Each total is bound both as the price and as a VAT operand: totals of 100.00 net and
        // 123.00 gross give vat_price 23.00.
        const double total = fieldNumber(side == QLatin1String("netto") ? m_nettoTotal : m_bruttoTotal);
        line.bindValue(QLatin1Char(':') + side + QStringLiteral("_price"), total);
        line.bindValue(QStringLiteral(":vat_") + side, total);
    }
    line.bindValue(QStringLiteral(":position_hide"), m_positionHide->isChecked() ? 1 : 0);
    line.bindValue(QStringLiteral(":id"), m_idMisc);
    if (!execWrite(line))
        return false;

    // The VAT is rounded from the unrounded difference of the totals rather than from the two
    // rounded prices.
    QSqlQuery round;
    round.prepare(QStringLiteral("UPDATE __invoice_product_misc SET netto_price = round_cents(netto_price), "
                                 "brutto_price = round_cents(brutto_price), vat_price = round_cents(vat_price) "
                                 "WHERE __id = :id"));
    round.bindValue(QStringLiteral(":id"), m_idMisc);
    return execWrite(round);
}
