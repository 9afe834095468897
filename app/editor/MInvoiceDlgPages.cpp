// The six pages of the editor: widgets, captions, limits, option defaults,
// the 31 actions and the eight drop targets. No document data is put in here.
#include "MInvoiceDlg.h"

#include "MInvoiceJoinItemDelegate.h"
#include "MInvoiceProductItemDelegate.h"
#include "data/documents/MDocKinds.h"
#include "data/program/MNumberText.h"
#include "data/program/MOptions.h"
#include "views/MActionKeys.h"
#include "views/MDateEdit.h"
#include "views/MEnterKeyFilter.h"
#include "views/MHelpButton.h"
#include "views/MTableView.h"
#include "views/MTextBox.h"
#include "views/MTextEdit.h"
#include "views/MValidators.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The editor's tables select whole rows and take the records dragged onto them.
void takeRowsAndDrops(MTableView* table)
{
    // Selecting whole rows makes a click or an arrow key pick a complete record, not a single
    // cell.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // StrongFocus lets both Tab and a click focus the table, which is the target that bindKeys
    // passes to MActionKeys::bind for the page's actions.
    table->setFocusPolicy(Qt::StrongFocus);
    // DragDrop together with setAcceptDrops lets the table both start drags and take them. The
    // indicator is hidden, so no insertion line is drawn between rows while something is dragged
    // over it.
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setDropIndicatorShown(false);
    table->setAcceptDrops(true);
}

// The ":/" prefix makes these Qt resource paths. The toolbars on every page share these five
// icons.
const QString iconDb = QStringLiteral(":/resource/open_tb_16_16.png");
const QString iconAdd = QStringLiteral(":/resource/record_add_tb_16_16.png");
const QString iconChange = QStringLiteral(":/resource/record_change_tb_16_16.png");
const QString iconEdit = QStringLiteral(":/resource/record_edit_tb_16_16.png");
const QString iconDelete = QStringLiteral(":/resource/record_delete_tb_16_16.png");

// Builds every page's grid with 5-pixel margins and no spacing between cells. The gaps between
// rows therefore come from empty rows given a minimum height in the page builders, such as rows 1
// and 3 of the seller page at 1 and 5 pixels. An empty row with no minimum takes no height at all.
QGridLayout* pageLayout(QWidget* page)
{
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    return layout;
}

// Two radio buttons side by side, one of them checked at a time.
QHBoxLayout* exclusivePair(QRadioButton* first, QRadioButton* second)
{
    // All the radio buttons of the prices page share one parent, so Qt's automatic exclusivity
    // would make all four a single set. Giving each pair its own group keeps two separate choices,
    // and parenting the group to the buttons' parent frees it with the page.
    auto* group = new QButtonGroup(first->parent());
    group->addButton(first);
    group->addButton(second);
    // Tab enters the pair at its checked button, from which an arrow checks the other one.
    // Qt moves the pair's Tab stop only when a button gets the focus, so a button checked
    // by the program (the options, a document, a kind) would leave it on the unchecked one,
    // from which an arrow moves the focus without checking.
    QObject::connect(group, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), group,
                     [group](QAbstractButton* checked, bool on) {
                         // Each toggle reports both buttons: the one switched off and the one
                         // switched on. Only the button that was turned on rearranges the pair.
                         if (!on)
                             return;
                         // Suppose the program checks netto. Netto keeps its TabFocus bit and
                         // brutto loses it. Because StrongFocus is TabFocus with ClickFocus,
                         // clearing only the Tab bit leaves brutto reachable by mouse.
                         for (QAbstractButton* button : group->buttons()) {
                             const int policy = button->focusPolicy();
                             button->setFocusPolicy(Qt::FocusPolicy(button == checked ? policy | Qt::TabFocus
                                                                                      : policy & ~Qt::TabFocus));
                         }
                     });
    // With zero margins, the pair sits in its grid cell level with the caption beside it, and the
    // two buttons stand 5 pixels apart.
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(5);
    box->addWidget(first);
    box->addWidget(second);
    return box;
}

// QSqlQueryModel fetches rows lazily in batches. The loop loads every row so that a combo box fed
// by it lists them all. The query runs on the default database connection, and if it fails the
// model simply has no rows, leaving the combo box empty.
QSqlQueryModel* readAll(const QString& sql, QObject* parent)
{
    auto* model = new QSqlQueryModel(parent);
    model->setQuery(sql);
    while (model->canFetchMore())
        model->fetchMore();
    return model;
}

// The width matches the terms page, where three 155-pixel columns with 10 pixels of spacing give
// 155 + 10 + 155 + 10 + 155 = 485.
QLabel* rule(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<hr>"), parent);
    label->setFixedWidth(485);
    return label;
}

} // namespace

// Each call appends its page with addTab, so a page's index in m_tabMain follows the order of the
// calls, not this number. A number outside 1 to 6 adds nothing, and page 6 may hide itself instead
// of becoming a tab.
void MInvoiceDlg::createTab(int tab)
{
    switch (tab) {
    case 1: createSellerPage(); break;
    case 2: createBuyerPage(); break;
    case 3: createProductsPage(); break;
    case 4: createTermsPage(); break;
    case 5: createTextsPage(); break;
    case 6: createInvoicesPage(); break;
    default: break;
    }
}

// Both shortcuts belong to the dialog with Qt's default window context, so they act wherever the
// focus is inside it.
void MInvoiceDlg::bindPageKeys()
{
    // A shortcut comes before the key reaches the focused widget, so an inner tab widget
    // round the focus does not take the key for its own pages.
    auto* forward = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(forward, &QShortcut::activated, this, [this] { turnMainPage(1); });
    auto* back = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    connect(back, &QShortcut::activated, this, [this] { turnMainPage(-1); });
}

// Steps round the main tabs in either direction, wrapping at the ends and skipping disabled tabs.
// It tries at most count - 1 other pages, so if none of them is enabled the current page stays.
// With count 0 or 1 the loop never runs.
void MInvoiceDlg::turnMainPage(int step)
{
    const int count = m_tabMain->count();
    int page = m_tabMain->currentIndex();
    for (int tried = 1; tried < count; ++tried) {
        // Adding count keeps the left operand from going negative, since a negative operand to %
        // would give a negative index in C++. With 6 tabs, stepping -1 from page 0 gives (0 - 1 +
        // 6) % 6 = 5, and stepping +1 from page 5 gives 0.
        page = (page + step + count) % count;
        if (m_tabMain->isTabEnabled(page)) {
            m_tabMain->setCurrentIndex(page);
            return;
        }
    }
}

// QLabel detects the b tags as rich text, so markup in a caption takes effect; the purchase
// captions rely on this to break their line with br.
QLabel* MInvoiceDlg::createCaption(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"), parent);
}

// A QCheckBox shows its text only as plain text, so the bold face comes from a style sheet rather
// than tags as in createCaption.
QCheckBox* MInvoiceDlg::createCheckBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return box;
}

QDateEdit* MInvoiceDlg::createDateEdit(QWidget* parent, int width)
{
    return MDateEdit::create(parent, width);
}

QToolBar* MInvoiceDlg::createToolBar(QWidget* parent)
{
    auto* toolBar = new QToolBar(parent);
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(16, 16));
    return toolBar;
}

// The action is parented to the dialog rather than the toolbar, and m_actions keeps it under its
// key for bindKeys. The string-based connect checks the slot only at run time, so a misspelt slot
// name fails silently apart from a runtime warning. With a null slot, the action is created and
// stored but not connected here.
QAction* MInvoiceDlg::addAction(QToolBar* toolBar, const QString& key, const QString& icon, const QString& text,
                                const char* slot)
{
    auto* action = new QAction(QIcon(icon), text, this);
    if (slot)
        connect(action, SIGNAL(triggered()), this, slot);
    toolBar->addAction(action);
    m_actions.insert(key, action);
    return action;
}

// Builds each key from the prefix and a suffix, so "SELLER" and "_DB" give "SELLER_DB". A missing
// key makes value() return a null pointer and the role is skipped. For example, ENDTEXT binds only
// _DB, _ADD and _DELETE, and SELLER has no _CHANGE.
void MInvoiceDlg::bindKeys(const QString& prefix, QWidget* target)
{
    const QList<QPair<const char*, MActionKeys::Role>> roles{{"_DB", MActionKeys::ShowBase},
                                                               {"_ADD", MActionKeys::Add},
                                                               {"_CHANGE", MActionKeys::Change},
                                                               {"_EDIT", MActionKeys::Edit},
                                                               {"_DELETE", MActionKeys::Delete}};
    for (const auto& role : roles)
        if (QAction* action = m_actions.value(prefix + QLatin1String(role.first)))
            MActionKeys::bind(action, role.second, target);
}

// Shows a single chosen record: the fixed 250-pixel height with both headers hidden and word wrap
// on lets long fields run over several lines. The seller page passes a width of 500, the buyer
// pages 485.
MTableView* MInvoiceDlg::createPreviewTable(QWidget* parent, int width)
{
    auto* table = new MTableView(parent);
    table->setFixedSize(width, 250);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setWordWrap(true);
    takeRowsAndDrops(table);
    return table;
}

// Unlike the preview table, the list keeps its row header, aligned to the top right and not
// clickable, so a click there does not select the row. Word wrap is off, so each entry stays on
// one line.
MTableView* MInvoiceDlg::createListTable(QWidget* parent)
{
    auto* table = new MTableView(parent);
    table->setFixedSize(500, 217);
    table->horizontalHeader()->hide();
    table->verticalHeader()->show();
    table->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignTop);
    table->verticalHeader()->setSectionsClickable(false);
    table->verticalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section { font: normal 10pt Arial; padding-left: 5px; padding-right: 5px; padding-top: 3px; }\n"));
    table->setWordWrap(false);
    takeRowsAndDrops(table);
    return table;
}

// Accepts plain text only and never wraps, so long lines scroll sideways. The box also takes
// drops, like the tables.
MTextEdit* MInvoiceDlg::createTextBox(QWidget* parent)
{
    auto* box = MTextBox::create<MTextEdit>(parent);
    box->setFixedSize(485, 120);
    box->setAcceptRichText(false);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setAcceptDrops(true);
    return box;
}

// When the document is a purchase, both the caption and the tab title change, since the seller is
// then chosen from the sellers as the counterparty. The grid puts caption and toolbar in row 0,
// the table in row 2, the bank caption in row 4 and the combo in row 6, and row 7 stretches to
// push them up.
void MInvoiceDlg::createSellerPage()
{
    const bool purchase = MDocKinds::isPurchase(m_docKind);
    auto* page = new QWidget(m_tabMain);
    QGridLayout* layout = pageLayout(page);
    layout->addWidget(createCaption(purchase ? tr("Kontrahent<br>(dla faktur zakupowych wybierany ze sprzedawców)")
                                             : tr("Sprzedawca"),
                                    page),
                      0, 0);
    QToolBar* toolBar = createToolBar(page);
    addAction(toolBar, QStringLiteral("SELLER_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionSellerDb()));
    addAction(toolBar, QStringLiteral("SELLER_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(toolBar, QStringLiteral("SELLER_EDIT"), iconEdit, tr("Edytuj"), SLOT(doActionSellerEdit()));
    addAction(toolBar, QStringLiteral("SELLER_DELETE"), iconDelete, tr("Usuń"), nullptr);
    layout->addWidget(toolBar, 0, 1);
    layout->setRowMinimumHeight(1, 1);
    m_sellerTable = createPreviewTable(page, 500);
    // The seller toolbar has no CHANGE action, so bindKeys binds only the database, add, edit and
    // delete keys to the table.
    bindKeys(QStringLiteral("SELLER"), m_sellerTable);
    layout->addWidget(m_sellerTable, 2, 0, 1, 3);
    layout->setRowMinimumHeight(3, 5);
    layout->addWidget(createCaption(tr("Konto bankowe"), page), 4, 0);
    layout->setRowMinimumHeight(5, 1);
    // The bank accounts are not loaded here; the combo box stays empty until another method fills
    // it.
    m_sellerBank = new QComboBox(page);
    m_sellerBank->setFixedWidth(500);
    layout->addWidget(m_sellerBank, 6, 0, 1, 3);
    layout->setRowStretch(7, 1);
    m_tabMain->addTab(page, purchase ? tr("Kontrahent") : tr("Sprzedawca"));
}

// Builds one of two layouts depending on the document kind. Both create m_buyerTable and the BUYER
// actions.
void MInvoiceDlg::createBuyerPage()
{
    auto* page = new QWidget(m_tabMain);
    QGridLayout* layout = pageLayout(page);
    // This purchase branch creates neither m_buyerTabs, m_buyer2Page, m_buyer2Table nor
    // m_buyerKind. Rows 1 and 3 are left empty, and with no minimum height they add no space
    // between toolbar and table.
    if (MDocKinds::isPurchase(m_docKind)) {
        layout->addWidget(createCaption(tr("Sprzedawca<br>(dla faktur zakupowych wybierany z kontrahentów)"), page),
                          0, 0);
        QToolBar* toolBar = createToolBar(page);
        addAction(toolBar, QStringLiteral("BUYER_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionBuyerDb()));
        addAction(toolBar, QStringLiteral("BUYER_ADD"), iconAdd, tr("Dodaj"), nullptr);
        addAction(toolBar, QStringLiteral("BUYER_EDIT"), iconEdit, tr("Edytuj"), SLOT(doActionBuyerEdit()));
        addAction(toolBar, QStringLiteral("BUYER_DELETE"), iconDelete, tr("Usuń"), nullptr);
        layout->addWidget(toolBar, 2, 0);
        m_buyerTable = createPreviewTable(page, 485);
        bindKeys(QStringLiteral("BUYER"), m_buyerTable);
        layout->addWidget(m_buyerTable, 4, 0);
        layout->setRowStretch(5, 1);
        m_tabMain->addTab(page, tr("Sprzedawca"));
        return;
    }

    // For a sale, the buyers sit in an inner tab widget. Ctrl+Tab still turns the main pages
    // because bindPageKeys uses shortcuts.
    m_buyerTabs = new QTabWidget(page);
    auto* buyerPage = new QWidget(m_buyerTabs);
    QGridLayout* buyerLayout = pageLayout(buyerPage);
    QToolBar* toolBar = createToolBar(buyerPage);
    addAction(toolBar, QStringLiteral("BUYER_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionBuyerDb()));
    addAction(toolBar, QStringLiteral("BUYER_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(toolBar, QStringLiteral("BUYER_EDIT"), iconEdit, tr("Edytuj"), SLOT(doActionBuyerEdit()));
    addAction(toolBar, QStringLiteral("BUYER_DELETE"), iconDelete, tr("Usuń"), nullptr);
    buyerLayout->addWidget(toolBar, 0, 0);
    m_buyerTable = createPreviewTable(buyerPage, 485);
    bindKeys(QStringLiteral("BUYER"), m_buyerTable);
    buyerLayout->addWidget(m_buyerTable, 1, 0);
    m_buyerTabs->addTab(buyerPage, tr("Nabywca"));

    // The second buyer page is built in full but is neither added to m_buyerTabs nor shown here,
    // so until other code adds it the only inner tab is "Nabywca".
    m_buyer2Page = new QWidget(m_buyerTabs);
    QGridLayout* buyer2Layout = pageLayout(m_buyer2Page);
    QToolBar* toolBar2 = createToolBar(m_buyer2Page);
    addAction(toolBar2, QStringLiteral("BUYER2_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionBuyer2Db()));
    addAction(toolBar2, QStringLiteral("BUYER2_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(toolBar2, QStringLiteral("BUYER2_EDIT"), iconEdit, tr("Edytuj"), SLOT(doActionBuyer2Edit()));
    addAction(toolBar2, QStringLiteral("BUYER2_DELETE"), iconDelete, tr("Usuń"), nullptr);
    buyer2Layout->addWidget(toolBar2, 0, 0);
    m_buyer2Table = createPreviewTable(m_buyer2Page, 485);
    bindKeys(QStringLiteral("BUYER2"), m_buyer2Table);
    buyer2Layout->addWidget(m_buyer2Table, 1, 0);
    m_buyer2Page->hide();

    layout->addWidget(m_buyerTabs, 0, 0);
    layout->addWidget(createCaption(tr("Pokaż kontrahenta(ów) jako:"), page), 1, 0);
    m_buyerKind = new QComboBox(page);
    m_buyerKind->setFixedWidth(500);
    // The model has two columns. The combo box shows column 0, the name, while the id in column 1
    // stays readable through the model.
    m_buyerKind->setModel(readAll(QStringLiteral("SELECT name, id FROM invoice_buyer_kind ORDER BY id"), m_buyerKind));
    m_buyerKind->setCurrentIndex(0);
    m_buyerKind->setToolTip(tr("Powoduje pokazanie się 1 lub 2 zakładek do wybrania kontrahentów.") + QStringLiteral("<br>")
                            + tr("Na dokumentach będą pokazywały się wpisy 1 lub 2 kontrahentów z odpowiednio "
                                 "dobranymi tytułami i ich danymi."));
    // Connected only after the model and the first index are set, so building the page does not
    // run the handler.
    connect(m_buyerKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MInvoiceDlg::doCurrentIndexChangedBuyerKind);
    layout->addWidget(m_buyerKind, 2, 0);
    layout->setRowStretch(3, 1);
    m_tabMain->addTab(page, tr("Kontrahent"));
}

// Builds the product list with its toolbar and help, and under it an inner tab widget holding
// prices, currencies and, except for a bill, options.
void MInvoiceDlg::createProductsPage()
{
    auto* page = new QWidget(m_tabMain);
    QGridLayout* layout = pageLayout(page);
    layout->addWidget(createCaption(tr("Produkty"), page), 0, 0);
    QToolBar* toolBar = createToolBar(page);
    addAction(toolBar, QStringLiteral("PRODUCT_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionProductDb()));
    addAction(toolBar, QStringLiteral("PRODUCT_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(toolBar, QStringLiteral("PRODUCT_CHANGE"), iconChange, tr("Zamień"), nullptr);
    addAction(toolBar, QStringLiteral("PRODUCT_EDIT"), iconEdit, tr("Edytuj"), SLOT(doActionProductEdit()));
    addAction(toolBar, QStringLiteral("PRODUCT_DELETE"), iconDelete, tr("Usuń"), nullptr);
    layout->addWidget(toolBar, 0, 1);
    auto* help = new MHelpButton(page);
    // Each help row is white over a grey table with a cell spacing of 1, so the grey shows through
    // as grid lines. The first row spans 7 columns for the name; the second joins exactly seven
    // captions with "</td><td>" to fill those 7 cells.
    const QString row = QStringLiteral("<tr style=\"background-color: #ffffff;\">");
    help->setHelpText(
        QStringLiteral("<b><u>") + tr("Opis danych produktów na liście:") + QStringLiteral("</u></b>")
        + QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#c0c0c0\">") + row
        + QStringLiteral("<td colspan=\"7\">") + tr("Nazwa") + QStringLiteral("</td></tr>") + row + QStringLiteral("<td>")
        + QStringList{tr("Ilość"), tr("Jednostka"), tr("Podstawa<br>cenowa"), tr("Waluta"), tr("VAT"),
                      tr("Wartość<br>netto"), tr("Wartość<br>brutto")}
              .join(QStringLiteral("</td><td>"))
        + QStringLiteral("</td></tr></table><br><br><b>")
        + tr("Szczegółowe dane produktów dostępne są po najechaniu kursorem na listę.") + QStringLiteral("</b>"));
    // The help button takes column 4, aligned right, and the list below spans columns 0 to 4 so
    // both end at the same edge.
    layout->addWidget(help, 0, 4, Qt::AlignRight);
    m_productList = createListTable(page);
    // The delegate is parented to the list and draws column 2 only.
    m_productDelegate = new MInvoiceProductItemDelegate(m_productList);
    m_productList->setItemDelegateForColumn(2, m_productDelegate);
    bindKeys(QStringLiteral("PRODUCT"), m_productList);
    // Enter opens the line, as F2 does; taken here, it does not reach "OK" and save the document.
    connect(MEnterKeyFilter::install(m_productList), &MEnterKeyFilter::enterPressed, this,
            &MInvoiceDlg::cellDoubleClickedProduct);
    layout->addWidget(m_productList, 2, 0, 1, 5);
    // Tab goes to the list first, where the work is; the help of its columns comes after it.
    QWidget::setTabOrder(m_productList, help);

    m_productTabs = new QTabWidget(page);
    m_productTabs->setFixedWidth(500);

    auto* prices = new QWidget(m_productTabs);
    QGridLayout* pricesLayout = pageLayout(prices);
    // The default choices are checked after both pairs exist, so the groups' toggle handlers
    // already move each pair's Tab stop to the checked button.
    m_priceNetto = new QRadioButton(tr("netto"), prices);
    m_priceBrutto = new QRadioButton(tr("brutto"), prices);
    pricesLayout->addWidget(createCaption(tr("Podstawa cenowa"), prices), 0, 0);
    pricesLayout->addLayout(exclusivePair(m_priceNetto, m_priceBrutto), 0, 1);
    m_reductPercent = new QRadioButton(tr("procentowy"), prices);
    m_reductAmount = new QRadioButton(tr("kwotowy"), prices);
    pricesLayout->addWidget(createCaption(tr("Rabat"), prices), 1, 0);
    pricesLayout->addLayout(exclusivePair(m_reductPercent, m_reductAmount), 1, 1);
    (MOptions::option(QStringLiteral("DEFAULT_PRICE_BASE")).toInt() == 0 ? m_priceNetto : m_priceBrutto)->setChecked(true);
    (MOptions::option(QStringLiteral("DEFAULT_PRICE_REDUCT")).toInt() == 0 ? m_reductPercent : m_reductAmount)
        ->setChecked(true);
    m_productTabs->addTab(prices, tr("Ceny"));

    auto* currencies = new QWidget(m_productTabs);
    QGridLayout* currenciesLayout = pageLayout(currencies);
    m_currencyLabel = createCaption(tr("Waluta"), currencies);
    // The combo box shows the currency symbol from column 0, with the id in column 1, and the list
    // is sorted by symbol.
    m_currency = new QComboBox(currencies);
    m_currency->setFixedWidth(80);
    m_currency->setModel(readAll(QStringLiteral("SELECT symbol, id FROM currency ORDER BY symbol"),
                                 m_currency));
    // The delegate receives the combo box itself rather than a value, and the viewport update
    // connected below repaints the list whenever the choice changes.
    m_productDelegate->setDocumentCurrency(m_currency);
    // The lines priced in another currency are marked against the one chosen.
    connect(m_currency, QOverload<int>::of(&QComboBox::currentIndexChanged), m_productList->viewport(),
            QOverload<>::of(&QWidget::update));
    currenciesLayout->addWidget(m_currencyLabel, 0, 0);
    currenciesLayout->addWidget(m_currency, 0, 1);
    m_currencyRatingLabel = createCaption(tr("Notowanie waluty"), currencies);
    m_currencyRatingToolBar = createToolBar(currencies);
    addAction(m_currencyRatingToolBar, QStringLiteral("CURRENCY_RATING_DB"), iconDb, tr("Pokaż bazę"),
              SLOT(doActionCurrencyRatingDb()));
    addAction(m_currencyRatingToolBar, QStringLiteral("CURRENCY_RATING_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(m_currencyRatingToolBar, QStringLiteral("CURRENCY_RATING_EDIT"), iconEdit, tr("Edytuj"),
              SLOT(doActionCurrencyRatingEdit()));
    addAction(m_currencyRatingToolBar, QStringLiteral("CURRENCY_RATING_DELETE"), iconDelete, tr("Usuń"), nullptr);
    currenciesLayout->addWidget(m_currencyRatingLabel, 1, 0);
    currenciesLayout->addWidget(m_currencyRatingToolBar, 1, 1);
    // Unlike the other tables, this one keeps its column header, selects nothing and sets no drag
    // mode, yet it still takes drops. At 45 pixels high, little more than the header and one row
    // fit.
    m_currencyRatingTable = new MTableView(currencies);
    m_currencyRatingTable->setFixedSize(485, 45);
    m_currencyRatingTable->verticalHeader()->hide();
    m_currencyRatingTable->setWordWrap(false);
    m_currencyRatingTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_currencyRatingTable->setDropIndicatorShown(false);
    m_currencyRatingTable->setAcceptDrops(true);
    bindKeys(QStringLiteral("CURRENCY_RATING"), m_currencyRatingTable);
    currenciesLayout->addWidget(m_currencyRatingTable, 2, 0, 1, 3);
    m_productTabs->addTab(currencies, tr("Waluty"));

    // A bill has no "Opcje": its widgets exist but are placed nowhere.
    const bool bill = m_docKind == 9;
    // For a bill, the option widgets are parented to the page itself. A bill always starts on the
    // first summary item, while other kinds take the stored option as the index directly, with 0
    // for the first item and 1 for the second.
    QWidget* options = bill ? nullptr : new QWidget(m_productTabs);
    m_summaryCountLabel = createCaption(tr("Podsumowanie cen"), options ? options : page);
    m_summaryCount = new QComboBox(options ? options : page);
    m_summaryCount->addItems({tr("sumując wiersze"), tr("wyliczając na końcu")});
    m_summaryCount->setCurrentIndex(bill ? 0 : MOptions::option(QStringLiteral("DEFAULT_SUMMARY_COUNT")).toInt());
    m_hideVat = createCheckBox(tr("Nie wykazuj VAT"), options ? options : page);
    // Both the summary caption and combo box are hidden for every kind here. On the "Opcje" page
    // only m_hideVat is left visible.
    m_summaryCountLabel->hide();
    m_summaryCount->hide();
    if (options) {
        QGridLayout* optionsLayout = pageLayout(options);
        optionsLayout->addWidget(m_summaryCountLabel, 0, 0);
        optionsLayout->addWidget(m_summaryCount, 0, 1);
        optionsLayout->addWidget(m_hideVat, 0, 2);
        m_productTabs->addTab(options, tr("Opcje"));
    } else {
        m_hideVat->hide();
    }
    // The inner tabs sit in row 4 below the list, row 3 stays empty, and row 5 stretches to hold
    // everything at the top.
    layout->addWidget(m_productTabs, 4, 0, 1, 5);
    layout->setRowStretch(5, 1);
    m_tabMain->addTab(page, tr("Produkty"));
}

// The word in x goes into two captions, "Data " + x and the date-in-months check box, so they read
// as a purchase or a sale date to match the kind.
void MInvoiceDlg::createTermsPage()
{
    const QString x = MDocKinds::isPurchase(m_docKind) ? tr("zakupu") : tr("sprzedaży");
    auto* page = new QWidget(m_tabMain);
    QGridLayout* pageGrid = pageLayout(page);
    auto* tabs = new QTabWidget(page);
    pageGrid->addWidget(tabs, 0, 0);

    auto* terms = new QWidget(tabs);
    QGridLayout* layout = pageLayout(terms);
    // A correction's longer captions ("Data wystawienia korekty") widen their column up to the next one.
    layout->setHorizontalSpacing(10);
    // The kind row is its own box layout spanning all three columns, so its 240-pixel combo box
    // does not widen column 0 of the grid.
    auto* kindRow = new QHBoxLayout;
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->addWidget(createCaption(tr("Rodzaj dokumentu"), terms));
    kindRow->addSpacing(10);
    m_docKindCombo = new QComboBox(terms);
    m_docKindCombo->setFixedWidth(240);
    kindRow->addWidget(m_docKindCombo);
    kindRow->addStretch(1);
    layout->addLayout(kindRow, 0, 0, 1, 3);
    layout->addWidget(rule(terms), 2, 0, 1, 3);

    // Row 4 holds the captions and row 5 the fields under them, one 155-pixel column each for
    // place, issue date and sale date.
    m_placePut = new QLineEdit(terms);
    m_placePut->setFixedWidth(155);
    m_datePutLabel = createCaption(tr("Data wystawienia"), terms);
    m_datePut = createDateEdit(terms, 155);
    m_dateSellLabel = createCaption(tr("Data ") + x, terms);
    m_dateSell = createDateEdit(terms, 155);
    layout->addWidget(createCaption(tr("Miejsce wystawienia"), terms), 4, 0);
    layout->addWidget(m_datePutLabel, 4, 1);
    layout->addWidget(m_dateSellLabel, 4, 2);
    layout->addWidget(m_placePut, 5, 0);
    layout->addWidget(m_datePut, 5, 1);
    layout->addWidget(m_dateSell, 5, 2);

    // The due-date label and the days label share cell (6,1), and m_datePay and m_dayPeriod share
    // cell (7,1). Which one of each pair is visible is not set here.
    m_payForm = new QComboBox(terms);
    m_payForm->setFixedWidth(155);
    m_datePayLabel = createCaption(tr("Termin płatności"), terms);
    m_dayPeriodLabel = createCaption(tr("Termin płatności (dni)"), terms);
    m_datePay = createDateEdit(terms, 155);
    m_dayPeriod = new QSpinBox(terms);
    m_dayPeriod->setFixedWidth(155);
    m_dayPeriod->setRange(0, 1000000000);
    // The show-payment-date check box and its date start disabled; nothing in this method enables
    // them.
    m_showDatePayedAll = createCheckBox(tr("Pokaż datę zapłaty"), terms);
    m_showDatePayedAll->setEnabled(false);
    m_datePayedAll = createDateEdit(terms, 160);
    m_datePayedAll->setEnabled(false);
    // The captions in row 6 are aligned to the bottom so each stays right above its field when the
    // check box in column 2 makes the row taller.
    layout->addWidget(createCaption(tr("Forma płatności"), terms), 6, 0, Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(m_datePayLabel, 6, 1, Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(m_dayPeriodLabel, 6, 1, Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(m_showDatePayedAll, 6, 2, Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(m_payForm, 7, 0);
    layout->addWidget(m_datePay, 7, 1);
    layout->addWidget(m_dayPeriod, 7, 1);
    layout->addWidget(m_datePayedAll, 7, 2);

    m_payFormText = new QLineEdit(terms);
    m_payFormText->setFixedWidth(155);
    m_payTextLabel = createCaption(tr("Tekst terminu płatności"), terms);
    m_payText = new QLineEdit(terms);
    m_payText->setFixedWidth(155);
    layout->addWidget(createCaption(tr("Tekst formy płatności"), terms), 8, 0);
    layout->addWidget(m_payTextLabel, 8, 1);
    layout->addWidget(m_payFormText, 9, 0);
    layout->addWidget(m_payText, 9, 1);

    m_payInDays = createCheckBox(tr("Termin płatności w dniach"), terms);
    m_payed = createCheckBox(tr("Tekst \"zapłacono\""), terms);
    m_dateSellInMonths = createCheckBox(tr("Data ") + x + tr(" w miesiącach"), terms);
    m_contractTextLabel = createCaption(tr("Do umowy/zlecenia"), terms);
    m_contractTextHelp = new MHelpButton(terms);
    m_contractTextHelp->setHelpText(tr("<p>Tekst zamieszczany pod nagłówkiem faktury zaliczkowej lub końcowej dotyczący "
                                       "dokumentu, na którego podstawie wystawiona jest faktura.</p>"));
    m_contractText = new QLineEdit(terms);
    m_contractText->setFixedWidth(240);
    layout->addWidget(m_payInDays, 10, 0);
    layout->addWidget(m_payed, 11, 0);
    // The label and its help button share a box layout, so the button sits right after the caption
    // text instead of at a column edge.
    auto* contractRow = new QHBoxLayout;
    contractRow->setContentsMargins(0, 0, 0, 0);
    contractRow->addWidget(m_contractTextLabel);
    contractRow->addWidget(m_contractTextHelp);
    contractRow->addStretch(1);
    layout->addLayout(contractRow, 11, 1, 1, 2);
    layout->addWidget(m_dateSellInMonths, 12, 0);
    layout->addWidget(m_contractText, 12, 1, 2, 3);
    layout->addWidget(rule(terms), 14, 0, 1, 3);

    // The field only displays the formatted number: updateInvoiceIndex writes into it from
    // m_firstInvoiceNumber, the seller and the month and year of m_datePut.
    m_invoiceIndexText = new QLineEdit(terms);
    m_invoiceIndexText->setFixedWidth(235);
    m_invoiceIndexText->setEnabled(false);
    m_firstInvoiceNumber = new QSpinBox(terms);
    m_firstInvoiceNumber->setFixedWidth(240);
    // The spin box minimum is 1, and updateInvoiceIndex sets a looked-up number only when it is
    // above 0, so a failed lookup leaves the value the box already held.
    m_firstInvoiceNumber->setRange(1, 1000000000);
    layout->addWidget(createCaption(tr("Numer dokumentu"), terms), 16, 0, 1, 2);
    layout->addWidget(createCaption(tr("Początkowy numer dokumentu"), terms), 16, 2);
    layout->addWidget(m_invoiceIndexText, 17, 0, 1, 2);
    layout->addWidget(m_firstInvoiceNumber, 17, 2);
    layout->setRowStretch(18, 1);
    tabs->addTab(terms, tr("Terminy i numeracja"));
    // The payment page is created without a parent, and addTab reparents it into the inner tab
    // widget.
    tabs->addTab(createPaymentControlPage(), tr("Kontrola płatności"));
    m_tabMain->addTab(page, tr("Terminy"));
}

// Returns a page without a parent, so the caller must place it. createTermsPage hands it straight
// to a QTabWidget, which then owns it.
QWidget* MInvoiceDlg::createPaymentControlPage()
{
    auto* page = new QWidget;
    QGridLayout* layout = pageLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("<b>") + tr("Kontrola płatności") + QStringLiteral("</b> (")
                                     + tr("dokumentuje wpływy płatności") + QStringLiteral(")"),
                                 page),
                      0, 0, 1, 3);
    // Rows 1, 3, 5, 7, 9 and 11 are empty spacer rows; their minimum heights make the only gaps,
    // because the grid has no spacing of its own.
    layout->setRowMinimumHeight(1, 10);
    // Choosing and showing a payment date start disabled, so only "Zapłacone" is usable when the
    // page first appears.
    m_isPayed = createCheckBox(tr("Zapłacone"), page);
    m_showDatePayed = createCheckBox(tr("Wybierz datę zapłaty"), page);
    m_showDatePayed->setEnabled(false);
    m_datePayed = createDateEdit(page, 160);
    m_datePayed->setEnabled(false);
    auto* payedBox = new QVBoxLayout;
    payedBox->setContentsMargins(0, 0, 0, 0);
    payedBox->addWidget(m_isPayed);
    payedBox->addWidget(m_showDatePayed);
    payedBox->addWidget(m_datePayed);
    layout->addLayout(payedBox, 2, 0, 1, 3);
    layout->setRowMinimumHeight(3, 2);
    layout->addWidget(rule(page), 4, 0, 1, 3);
    layout->setRowMinimumHeight(5, 2);
    m_isCancelled = createCheckBox(tr("Anulowane"), page);
    layout->addWidget(m_isCancelled, 6, 0, 1, 3);
    layout->setRowMinimumHeight(7, 2);
    layout->addWidget(rule(page), 8, 0, 1, 3);
    layout->setRowMinimumHeight(9, 2);
    layout->addWidget(new QLabel(QStringLiteral("<b>") + tr("Częściowa zapłata/zaliczka") + QStringLiteral("</b> (")
                                     + tr("widoczna na dokumencie") + QStringLiteral(")"),
                                 page),
                      10, 0, 1, 3);
    layout->setRowMinimumHeight(11, 10);

    m_payFormPart = new QComboBox(page);
    m_payFormPart->setFixedWidth(155);
    // The paid amount starts as zero formatted with two decimals, and its validator takes amounts
    // with 2 decimals. The remaining amount is disabled, so the user cannot edit it.
    m_bruttoPart = new QLineEdit(numberText(0.0, 2), page);
    m_bruttoPart->setFixedWidth(155);
    m_bruttoPart->setValidator(amountValidator(m_bruttoPart, 2));
    m_bruttoRest = new QLineEdit(numberText(0.0, 2), page);
    m_bruttoRest->setFixedWidth(155);
    m_bruttoRest->setEnabled(false);
    // The part-payment date starts disabled, while its check box stays enabled.
    m_showDatePayedPart = createCheckBox(tr("Pokaż datę zapłaty"), page);
    m_datePayedPart = createDateEdit(page, 160);
    m_datePayedPart->setEnabled(false);
    layout->addWidget(createCaption(tr("Forma płatności"), page), 12, 0);
    layout->addWidget(createCaption(tr("Kwota wpłaty"), page), 12, 1);
    layout->addWidget(createCaption(tr("Pozostało do zapłaty"), page), 12, 2);
    layout->addWidget(m_payFormPart, 13, 0);
    layout->addWidget(m_bruttoPart, 13, 1);
    layout->addWidget(m_bruttoRest, 13, 2);
    layout->addWidget(m_showDatePayedPart, 14, 0, 1, 3);
    layout->addWidget(m_datePayedPart, 15, 0, 1, 3);
    layout->setRowStretch(16, 1);
    return page;
}

// Builds two text tabs above the correction reason and the notes, using the same layout pattern as
// the other pages.
void MInvoiceDlg::createTextsPage()
{
    auto* page = new QWidget(m_tabMain);
    QGridLayout* layout = pageLayout(page);
    m_textTabs = new QTabWidget(page);

    auto* endTextPage = new QWidget(m_textTabs);
    QGridLayout* endTextLayout = pageLayout(endTextPage);
    QToolBar* toolBar = createToolBar(endTextPage);
    addAction(toolBar, QStringLiteral("ENDTEXT_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionEndTextDb()));
    addAction(toolBar, QStringLiteral("ENDTEXT_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(toolBar, QStringLiteral("ENDTEXT_DELETE"), iconDelete, tr("Usuń"), nullptr);
    // Insert and Delete type in the text box: the keys act on the toolbar, a Tab stop of its own.
    MActionKeys::takeFocus(toolBar);
    bindKeys(QStringLiteral("ENDTEXT"), toolBar);
    endTextLayout->addWidget(toolBar, 0, 0);
    m_endText = createTextBox(endTextPage);
    endTextLayout->addWidget(m_endText, 1, 0);
    m_textTabs->addTab(endTextPage, tr("Tekst końcowy"));

    auto* endText2Page = new QWidget(m_textTabs);
    QGridLayout* endText2Layout = pageLayout(endText2Page);
    QToolBar* toolBar2 = createToolBar(endText2Page);
    addAction(toolBar2, QStringLiteral("ENDTEXT2_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionEndText2Db()));
    addAction(toolBar2, QStringLiteral("ENDTEXT2_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(toolBar2, QStringLiteral("ENDTEXT2_DELETE"), iconDelete, tr("Usuń"), nullptr);
    // This second toolbar also takes focus for the same reason as the first: so that Insert and
    // Delete reach the actions, not the text.
    MActionKeys::takeFocus(toolBar2);
    bindKeys(QStringLiteral("ENDTEXT2"), toolBar2);
    endText2Layout->addWidget(toolBar2, 0, 0);
    m_profitProcedure = new QComboBox(endText2Page);
    m_profitProcedure->setFixedWidth(350);
    // Each item stores its position as data, 0 to 4. The first item is a prompt and carries 0.
    const QStringList procedures = {tr("Wybierz procedurę marży do tekstu dodatkowego."),
                                    tr("Procedura marży dla biur podróży."), tr("Procedura marży - towary używane."),
                                    tr("Procedura marży - dzieła sztuki."),
                                    tr("Procedura marży - przedmioty kolekcjonerskie i antyki.")};
    for (int i = 0; i < procedures.size(); ++i)
        m_profitProcedure->addItem(procedures.at(i), i);
    endText2Layout->addWidget(m_profitProcedure, 0, 2, Qt::AlignRight);
    m_endText2 = createTextBox(endText2Page);
    endText2Layout->addWidget(m_endText2, 1, 0, 1, 3);
    m_textTabs->addTab(endText2Page, tr("Tekst dodatkowy"));
    layout->addWidget(m_textTabs, 0, 0);

    // The correction reason sits in its own section widget so one hide or show covers both the
    // caption and the box. It starts hidden in row 1, between the text tabs and the notes.
    m_correctReasonSection = new QWidget(page);
    auto* reasonBox = new QVBoxLayout(m_correctReasonSection);
    reasonBox->setContentsMargins(0, 0, 0, 0);
    reasonBox->setSpacing(0);
    reasonBox->addWidget(createCaption(tr("Powód korekty"), m_correctReasonSection));
    reasonBox->addSpacing(1);
    m_correctReason = MTextBox::create<QTextEdit>(m_correctReasonSection);
    m_correctReason->setFixedSize(500, 75);
    m_correctReason->setAcceptRichText(false);
    m_correctReason->setLineWrapMode(QTextEdit::NoWrap);
    reasonBox->addWidget(m_correctReason);
    reasonBox->addSpacing(5);
    m_correctReasonSection->hide();
    layout->addWidget(m_correctReasonSection, 1, 0);

    // The notes box has the same plain-text, no-wrap setup as the other text boxes but is 500
    // pixels wide to match the correction reason.
    layout->addWidget(createCaption(tr("Uwagi (nie zamieszczane na wydruku)"), page), 2, 0);
    m_additional = MTextBox::create<QTextEdit>(page);
    m_additional->setFixedSize(500, 120);
    m_additional->setAcceptRichText(false);
    m_additional->setLineWrapMode(QTextEdit::NoWrap);
    layout->addWidget(m_additional, 3, 0);
    layout->setRowStretch(4, 1);
    m_tabMain->addTab(page, tr("Teksty"));
}

// The page and m_invoiceList are always created. The page becomes a tab only for kinds with joined
// documents; otherwise it stays a hidden child of m_tabMain, and the main tab count is one lower.
void MInvoiceDlg::createInvoicesPage()
{
    m_invoicesPage = new QWidget(m_tabMain);
    QGridLayout* layout = pageLayout(m_invoicesPage);
    layout->addWidget(createCaption(tr("Poprzednie faktury"), m_invoicesPage), 0, 0);
    QToolBar* toolBar = createToolBar(m_invoicesPage);
    addAction(toolBar, QStringLiteral("INVOICE_DB"), iconDb, tr("Pokaż bazę"), SLOT(doActionInvoiceDb()));
    addAction(toolBar, QStringLiteral("INVOICE_ADD"), iconAdd, tr("Dodaj"), nullptr);
    addAction(toolBar, QStringLiteral("INVOICE_CHANGE"), iconChange, tr("Zamień"), nullptr);
    addAction(toolBar, QStringLiteral("INVOICE_DELETE"), iconDelete, tr("Usuń"), nullptr);
    layout->addWidget(toolBar, 0, 1);
    auto* help = new MHelpButton(m_invoicesPage);
    const QString row = QStringLiteral("<tr style=\"background-color: #ffffff;\"><td>");
    help->setHelpText(QStringLiteral("<b><u>") + tr("Opis danych faktur na liście:") + QStringLiteral("</u></b>")
                      + QStringLiteral("<table border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#c0c0c0\">")
                      + row
                      + QStringList{tr("Numer"), tr("Data wystawienia"), tr("Kwota brutto"), tr("Waluta")}.join(
                          QStringLiteral("</td><td>"))
                      + QStringLiteral("</td></tr></table><br><br><b>")
                      + tr("Szczegółowe dane faktur dostępne są po najechaniu kursorem na listę.")
                      + QStringLiteral("</b>"));
    layout->addWidget(help, 0, 4, Qt::AlignRight);
    m_invoiceList = createListTable(m_invoicesPage);
    // The join delegate is parented to the list and draws column 2 only.
    m_invoiceList->setItemDelegateForColumn(2, new MInvoiceJoinItemDelegate(m_invoiceList));
    bindKeys(QStringLiteral("INVOICE"), m_invoiceList);
    layout->addWidget(m_invoiceList, 2, 0, 1, 5);
    // As on the products page, Tab reaches the list before its help button.
    QWidget::setTabOrder(m_invoiceList, help);
    layout->setRowStretch(3, 1);
    if (MDocKinds::hasJoinedDocuments(m_docKind))
        m_tabMain->addTab(m_invoicesPage, tr("Faktury"));
    else
        m_invoicesPage->hide();
}
