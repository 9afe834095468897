/*
 * Edits one product on three tabs. The product tab holds name, code, symbol and unit; the price
 * tab comes next; the third tab is options in invoice mode and remarks otherwise. In invoice mode
 * the price tab adds reduced and total prices, discount kind and value, and quantity, and the
 * dialog opens on prices. Defaults for the VAT id, price base and discount kind come from
 * MOptions. The price-field signals are made in setPriceSignalsConnected and kept in
 * m_priceConnections, so they can be dropped as a group and made again.
 */
#include "MProductDlg.h"

#include "data/program/MOptions.h"
#include "data/db/MSqlitePolish.h"
#include "records/MFormPage.h"
#include "views/MComboBox.h"
#include "views/MRateComboBox.h"
#include "views/MTabOrder.h"
#include "views/MTextBox.h"
#include "views/MValidators.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Same value as productViewKind in MProductDbView.cpp; MRecordDlg receives it with the mode.
const int productViewKind = 4;
// '22%' and '23%' in table vat: the standard rate before and from 2011.
const int vatId22 = 23;
const int vatId23 = 24;

// The validator is signed and takes the given number of decimals; the object name is copied from
// the C string.
QLineEdit* createPriceField(QWidget* parent, const char* name, int decimals)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setValidator(signedAmountValidator(field, decimals));
    return field;
}

// Read-only and disabled: these fields only show values and take no input or focus.
QLineEdit* createLineTotalField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setEnabled(false);
    return field;
}

// The margin applies to all four sides, with no spacing between cells.
QGridLayout* createGrid(int margin)
{
    auto* grid = new QGridLayout();
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(0);
    return grid;
}

// Top-left alignment keeps fixed-width widgets at their size in the cell's corner.
void addTopLeft(QGridLayout* grid, QWidget* widget, int row, int column)
{
    grid->addWidget(widget, row, column, Qt::AlignLeft | Qt::AlignTop);
}

} // namespace

MProductDlg::MProductDlg(QWidget* parent, bool invoiceMode, Qt::WindowFlags flags)
    : MRecordDlg(parent, productViewKind, invoiceMode, flags)
{
    // A zero result means no default rate is set, so the rate is chosen by today's date: vatId23
    // on or after the date in the code, otherwise vatId22.
    m_idVat = MOptions::option(QStringLiteral("ID_DEFAULT_VAT")).toInt();
    if (m_idVat == 0)
        m_idVat = QDate::currentDate() >= QDate(2011, 1, 1) ? vatId23 : vatId22;

    setWindowTitle(tr("Produkt"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    // The price tab is always index 1, which is the tab setCurrentIndex opens in invoice mode.
    createTab(ProductTab);
    createTab(PriceTab);
    createTab(invoiceMode ? OptionTab : AdditionalTab);
    if (invoiceMode)
        m_tabs->setCurrentIndex(1);

    frameLayout()->addWidget(m_tabs, 0, 0);
    frameLayout()->setRowMinimumHeight(1, 5);
    addButtonRow(2);
}

MProductDlg::~MProductDlg() = default;

// Values outside the four cases add no tab.
void MProductDlg::createTab(int tab)
{
    switch (tab) {
    case ProductTab:
        m_tabs->addTab(createProductPage(), tr("Produkt"));
        break;
    case PriceTab:
        m_tabs->addTab(createPricePage(), tr("Ceny"));
        break;
    case OptionTab:
        m_tabs->addTab(createOptionPage(), tr("Opcje"));
        break;
    case AdditionalTab:
        m_tabs->addTab(createAdditionalPage(), tr("Dodatkowe"));
        break;
    default:
        break;
    }
}

QWidget* MProductDlg::createProductPage()
{
    auto* page = new QWidget();
    MFormPage form(page);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("name"));
    form.addField(tr("Nazwa"), m_name, 500);
    m_code = new QLineEdit(page);
    m_code->setObjectName(QStringLiteral("code"));
    form.addField(tr("PKWiU/PKOB lub oznaczenie klasy/jakości"), m_code, 500);
    m_symbol = new QLineEdit(page);
    m_symbol->setObjectName(QStringLiteral("symbol"));
    form.addField(tr("Symbol"), m_symbol, 500);

    m_unit = new MComboBox(page);
    m_unit->setObjectName(QStringLiteral("unit"));
    m_unit->setEditable(true);
    auto* units = new QSqlQueryModel(m_unit);
    // The UNION prepends an empty unit with id 0 and drops duplicate rows. The combo is editable,
    // so a unit outside the list can be typed.
    units->setQuery(QStringLiteral("SELECT '' AS name, 0 AS id UNION SELECT name, id FROM product_unit ORDER BY name ")
                    + MSqlitePolish::sqlCollate);
    // QSqlQueryModel fetches rows lazily, so the loop loads every unit before the combo shows
    // them.
    while (units->canFetchMore())
        units->fetchMore();
    m_unit->setModel(units);
    // Index 0 is the first row of the ordered UNION result.
    m_unit->setCurrentIndex(0);
    form.addField(tr("Jednostka"), m_unit, 500);
    form.finish();
    return page;
}

QWidget* MProductDlg::createPricePage()
{
    auto* page = new QWidget();

    m_baseNetto = new QRadioButton(tr("netto"), page);
    m_baseNetto->setObjectName(QStringLiteral("base_netto"));
    m_baseBrutto = new QRadioButton(tr("brutto"), page);
    m_baseBrutto->setObjectName(QStringLiteral("base_brutto"));
    auto* baseGroup = new QButtonGroup(page);
    baseGroup->addButton(m_baseNetto);
    baseGroup->addButton(m_baseBrutto);
    // 0 starts with the netto base; any other value starts with brutto.
    if (MOptions::option(QStringLiteral("DEFAULT_PRICE_BASE")).toInt() == 0)
        m_baseNetto->setChecked(true);
    else
        m_baseBrutto->setChecked(true);

    m_vat = new MRateComboBox(page);
    m_vat->setObjectName(QStringLiteral("vat"));
    loadVat(QString());
    m_currency = new QComboBox(page);
    m_currency->setObjectName(QStringLiteral("id_currency"));
    auto* currencies = new QSqlQueryModel(m_currency);
    currencies->setQuery(QStringLiteral("SELECT symbol, id FROM currency ORDER BY symbol"));
    while (currencies->canFetchMore())
        currencies->fetchMore();
    m_currency->setModel(currencies);

    m_nettoPrice = createPriceField(page, "netto_price", 2);
    m_bruttoPrice = createPriceField(page, "brutto_price", 2);
    m_profitBrutto = createPriceField(page, "profit_brutto", 2);
    // These two connections are not kept in m_priceConnections, so setPriceSignalsConnected(false)
    // leaves them in place.
    connect(m_profitBrutto, &QLineEdit::textChanged, this, &MProductDlg::doTextChangedProfitBrutto);
    connect(m_profitBrutto, &QLineEdit::editingFinished, this, &MProductDlg::doEditingFinishedProfitBrutto);

    // Outside invoice mode the line fields are not created, and setPriceSignalsConnected returns
    // before connecting them.
    if (isInvoiceMode()) {
        m_nettoReduced = createLineTotalField(page, "netto_reduced");
        m_bruttoReduced = createLineTotalField(page, "brutto_reduced");
        m_nettoTotal = createLineTotalField(page, "netto_total");
        m_bruttoTotal = createLineTotalField(page, "brutto_total");

        m_reductPercent = new QRadioButton(tr("procentowy"), page);
        m_reductPercent->setObjectName(QStringLiteral("reduct_percent"));
        m_reductSum = new QRadioButton(tr("kwotowy"), page);
        m_reductSum->setObjectName(QStringLiteral("reduct_sum"));
        auto* reductGroup = new QButtonGroup(page);
        reductGroup->addButton(m_reductPercent);
        reductGroup->addButton(m_reductSum);
        // 0 starts a percentage discount; any other value starts an amount discount.
        if (MOptions::option(QStringLiteral("DEFAULT_PRICE_REDUCT")).toInt() == 0)
            m_reductPercent->setChecked(true);
        else
            m_reductSum->setChecked(true);

        m_reduct = createPriceField(page, "reduct", 2);
        // Quantity takes 4 decimals; prices and discount take 2.
        m_amount = createPriceField(page, "amount", 4);
        layOutLinePricePage(page);
    } else {
        layOutPricePage(page);
    }
    // Connected only after every field on the page exists.
    setPriceSignalsConnected(true);
    return page;
}

// Each pair of fields takes four grid rows: labels, a 1-pixel gap, the fields and a 5-pixel gap.
// The three pairs fill rows 2–13, the loop ends with row 14, and row 13 receives the stretch.
void MProductDlg::layOutPricePage(QWidget* page)
{
    auto* grid = createGrid(5);
    page->setLayout(grid);
    grid->setColumnStretch(0, 1);
    grid->setColumnMinimumWidth(1, 10);

    auto* base = new QHBoxLayout();
    base->setContentsMargins(0, 0, 0, 0);
    base->setSpacing(0);
    base->addWidget(MFormPage::boldLabel(tr("Podstawa cenowa"), page));
    base->addSpacing(15);
    base->addWidget(m_baseNetto);
    base->addSpacing(5);
    base->addWidget(m_baseBrutto);
    base->addStretch();
    grid->addLayout(base, 0, 0, 1, 3);
    grid->setRowMinimumHeight(1, 10);

    const QList<QPair<QPair<QString, QWidget*>, QPair<QString, QWidget*>>> rows = {
        {{tr("Netto"), m_nettoPrice}, {tr("Brutto"), m_bruttoPrice}},
        {{tr("VAT"), m_vat}, {tr("Waluta"), m_currency}},
        {{tr("Kwota marży brutto"), m_profitBrutto}, {QString(), nullptr}},
    };
    int row = 2;
    for (const auto& pair : rows) {
        addTopLeft(grid, MFormPage::boldLabel(pair.first.first, page), row, 0);
        // The profit row has an empty partner, so it gets no second label or field.
        if (pair.second.second)
            addTopLeft(grid, MFormPage::boldLabel(pair.second.first, page), row, 2);
        grid->setRowMinimumHeight(row + 1, 1);
        pair.first.second->setFixedWidth(245);
        addTopLeft(grid, pair.first.second, row + 2, 0);
        if (pair.second.second) {
            pair.second.second->setFixedWidth(245);
            addTopLeft(grid, pair.second.second, row + 2, 2);
        }
        grid->setRowMinimumHeight(row + 3, 5);
        row += 4;
    }
    grid->setRowStretch(row - 1, 100);
    // Sets Tab to move from the base radios through prices, VAT and currency to profit.
    MTabOrder::chain({m_baseNetto, m_baseBrutto, m_nettoPrice, m_bruttoPrice, m_vat, m_currency, m_profitBrutto});
}

void MProductDlg::layOutLinePricePage(QWidget* page)
{
    auto* grid = createGrid(5);
    page->setLayout(grid);
    grid->setColumnStretch(0, 1);

    // In each block, column 0 holds labels (at least 220 wide, stretching), columns 1 and 3 are
    // gaps, and columns 2 and 4 hold the fields.
    const auto createBlock = [] {
        auto* block = createGrid(0);
        block->setColumnStretch(0, 1);
        block->setColumnMinimumWidth(0, 220);
        block->setColumnMinimumWidth(1, 10);
        block->setColumnMinimumWidth(3, 10);
        return block;
    };
    // The casts give the initializer list a single element type, QWidget*.
    for (QWidget* field : {static_cast<QWidget*>(m_nettoPrice), static_cast<QWidget*>(m_bruttoPrice),
                           static_cast<QWidget*>(m_nettoReduced), static_cast<QWidget*>(m_bruttoReduced),
                           static_cast<QWidget*>(m_nettoTotal), static_cast<QWidget*>(m_bruttoTotal),
                           static_cast<QWidget*>(m_vat), static_cast<QWidget*>(m_currency),
                           static_cast<QWidget*>(m_amount), static_cast<QWidget*>(m_reduct),
                           static_cast<QWidget*>(m_profitBrutto)})
        field->setFixedWidth(130);

    QGridLayout* prices = createBlock();
    addTopLeft(prices, MFormPage::boldLabel(tr("Podstawa cenowa"), page), 0, 0);
    addTopLeft(prices, m_baseNetto, 0, 2);
    addTopLeft(prices, m_baseBrutto, 0, 4);
    prices->setRowMinimumHeight(1, 15);
    addTopLeft(prices, MFormPage::boldLabel(tr("Cena jednostkowa"), page), 2, 0);
    addTopLeft(prices, m_nettoPrice, 2, 2);
    addTopLeft(prices, m_bruttoPrice, 2, 4);
    prices->setRowMinimumHeight(3, 5);
    addTopLeft(prices, MFormPage::boldLabel(tr("Cena jednostkowa z rabatem"), page), 4, 0);
    addTopLeft(prices, m_nettoReduced, 4, 2);
    addTopLeft(prices, m_bruttoReduced, 4, 4);
    prices->setRowMinimumHeight(5, 5);
    addTopLeft(prices, MFormPage::boldLabel(tr("Cena sumaryczna"), page), 6, 0);
    addTopLeft(prices, m_nettoTotal, 6, 2);
    addTopLeft(prices, m_bruttoTotal, 6, 4);

    QGridLayout* line = createBlock();
    addTopLeft(line, MFormPage::boldLabel(tr("VAT"), page), 0, 0);
    addTopLeft(line, m_vat, 0, 2);
    addTopLeft(line, m_currency, 0, 4);
    line->setRowMinimumHeight(1, 5);
    addTopLeft(line, MFormPage::boldLabel(tr("Ilość"), page), 2, 0);
    addTopLeft(line, m_amount, 2, 2);
    line->setRowMinimumHeight(3, 5);
    auto* reductKind = new QHBoxLayout();
    reductKind->setContentsMargins(0, 0, 0, 0);
    reductKind->setSpacing(0);
    reductKind->addWidget(MFormPage::boldLabel(tr("Rabat"), page));
    reductKind->addSpacing(10);
    reductKind->addWidget(m_reductPercent);
    reductKind->addSpacing(5);
    reductKind->addWidget(m_reductSum);
    reductKind->addStretch();
    // The discount label and its two radios share column 0 of row 4, next to the discount field.
    line->addLayout(reductKind, 4, 0);
    addTopLeft(line, m_reduct, 4, 2);
    line->setRowMinimumHeight(5, 5);
    addTopLeft(line, MFormPage::boldLabel(tr("Kwota marży brutto"), page), 6, 0);
    addTopLeft(line, m_profitBrutto, 6, 2);

    grid->addLayout(prices, 0, 0);
    grid->setRowMinimumHeight(1, 15);
    grid->addLayout(line, 2, 0);
    grid->setRowStretch(3, 100);
    // Tab visits the read-only totals in this list too, though disabled widgets take no focus.
    MTabOrder::chain({m_baseNetto, m_baseBrutto, m_nettoPrice, m_bruttoPrice, m_nettoReduced, m_bruttoReduced, m_nettoTotal,
                 m_bruttoTotal, m_vat, m_currency, m_amount, m_reductPercent, m_reductSum, m_reduct, m_profitBrutto});
}

// Built only in invoice mode, in place of the remarks page.
QWidget* MProductDlg::createOptionPage()
{
    auto* page = new QWidget();
    auto* grid = createGrid(5);
    page->setLayout(grid);
    grid->setColumnStretch(0, 1);
    m_positionHide = new QCheckBox(tr("Pomiń numer pozycji na wydruku"), page);
    m_positionHide->setObjectName(QStringLiteral("position_hide"));
    m_positionHide->setStyleSheet(QStringLiteral("font-weight: bold;"));
    addTopLeft(grid, m_positionHide, 0, 0);
    grid->setRowStretch(1, 100);
    return page;
}

// Built only outside invoice mode.
QWidget* MProductDlg::createAdditionalPage()
{
    auto* page = new QWidget();
    auto* grid = createGrid(5);
    page->setLayout(grid);
    grid->setColumnStretch(0, 1);
    addTopLeft(grid, MFormPage::boldLabel(tr("Uwagi"), page), 0, 0);
    grid->setRowMinimumHeight(1, 1);
    m_additional = MTextBox::create<QTextEdit>(page);
    m_additional->setObjectName(QStringLiteral("additional"));
    m_additional->setAcceptRichText(false);
    m_additional->setLineWrapMode(QTextEdit::NoWrap);
    m_additional->setFixedSize(500, 200);
    addTopLeft(grid, m_additional, 2, 0);
    grid->setRowStretch(3, 100);
    return page;
}

// Every stored connection is dropped first, so calling with true twice never doubles a slot; false
// just leaves the price fields disconnected.
void MProductDlg::setPriceSignalsConnected(bool connected)
{
    for (const QMetaObject::Connection& connection : qAsConst(m_priceConnections))
        disconnect(connection);
    m_priceConnections.clear();
    if (!connected)
        return;

    m_priceConnections << connect(m_baseNetto, &QRadioButton::toggled, this, &MProductDlg::doToggledPriceBaseNetto)
                       << connect(m_baseBrutto, &QRadioButton::toggled, this, &MProductDlg::doToggledPriceBaseBrutto)
                       << connect(m_nettoPrice, &QLineEdit::textChanged, this, &MProductDlg::doTextChangedPriceNetto)
                       << connect(m_nettoPrice, &QLineEdit::editingFinished, this,
                                  &MProductDlg::doEditingFinishedPriceNetto)
                       << connect(m_bruttoPrice, &QLineEdit::textChanged, this, &MProductDlg::doTextChangedPriceBrutto)
                       << connect(m_bruttoPrice, &QLineEdit::editingFinished, this,
                                  &MProductDlg::doEditingFinishedPriceBrutto);
    // The discount and quantity fields exist only in invoice mode.
    if (!isInvoiceMode())
        return;
    m_priceConnections << connect(m_reductPercent, &QRadioButton::toggled, this,
                                  &MProductDlg::doToggledPriceReductPercent)
                       << connect(m_reductSum, &QRadioButton::toggled, this, &MProductDlg::doToggledPriceReductSum)
                       << connect(m_reduct, &QLineEdit::textChanged, this, &MProductDlg::doTextChangedReduct)
                       << connect(m_reduct, &QLineEdit::editingFinished, this, &MProductDlg::doEditingFinishedReduct)
                       << connect(m_amount, &QLineEdit::textChanged, this, &MProductDlg::doTextChangedAmount)
                       << connect(m_amount, &QLineEdit::editingFinished, this, &MProductDlg::doEditingFinishedAmount);
}
