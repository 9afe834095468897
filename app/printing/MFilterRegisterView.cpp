/*
 * Side panel that filters the invoice register. It offers a header seller, a checkable list of
 * document sellers, a date range, a print date and a "Pokaż" button that asks the owner to reload.
 * The date range and both seller choices are stored as program options. They are restored in
 * initWidget and written back only in buildRegisterData, while the print date lives only in
 * memory. Slots mirror the widgets into members that the getters read. initWidget must run before
 * any save, check or build call, since those use the widget pointers it creates.
 */
#include "printing/MFilterRegisterView.h"

#include "data/program/MOptions.h"
#include "data/tax/MRegisterData.h"
#include "printing/MInvoiceRegisterView.h"
#include "views/MCheckKeys.h"
#include "views/MDateEdit.h"
#include "views/MItemRoles.h"
#include "views/MSelectListModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

// Option keys: dates are stored as yyyy-MM-dd, the header seller as an integer, and the document
// sellers as a comma-separated list of ids.
const char* const optionDateFromKey = "FILTER_INVOICE_REGISTER_DATE_FROM";
const char* const optionDateToKey = "FILTER_INVOICE_REGISTER_DATE_TO";
const char* const optionSellerBaseKey = "FILTER_INVOICE_REGISTER_ID_SELLER_BASE";
const char* const optionSellerBaseDocKey = "FILTER_INVOICE_REGISTER_ID_SELLER_BASE_DOC";
const int panelWidth = 250;

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    return new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"), parent);
}

QDateEdit* dateEdit(QWidget* parent)
{
    return MDateEdit::create(parent, panelWidth);
}

} // namespace

// All three dates start as today until initWidget reads the stored options.
MFilterRegisterView::MFilterRegisterView(MInvoiceRegisterView* owner)
    : QWidget(owner)
    , m_owner(owner)
    , m_dateFrom(QDate::currentDate())
    , m_datePrint(QDate::currentDate())
    , m_dateTo(QDate::currentDate())
{
}

QDate MFilterRegisterView::storedDate(const QString& key) const
{
    const QDate date = QDate::fromString(MOptions::option(key), QStringLiteral("yyyy-MM-dd"));
    // A missing or unparsable stored date falls back to today.
    return date.isValid() ? date : QDate::currentDate();
}

QDate MFilterRegisterView::optionDateFrom() const
{
    return storedDate(QLatin1String(optionDateFromKey));
}

QDate MFilterRegisterView::optionDateTo() const
{
    return storedDate(QLatin1String(optionDateToKey));
}

int MFilterRegisterView::optionIdSellerBase() const
{
    // An empty or non-numeric option gives 0, the id of the combo's blank entry.
    return MOptions::option(QLatin1String(optionSellerBaseKey)).toInt();
}

QStringList MFilterRegisterView::optionIdSellerBaseDoc() const
{
    const QString text = MOptions::option(QLatin1String(optionSellerBaseDocKey));
    // An empty option gives an empty list rather than one empty id. KeepEmptyParts keeps empty ids
    // between commas, so "1,,3" gives "1", "", "3".
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

void MFilterRegisterView::saveDateFrom()
{
    MOptions::setOption(QLatin1String(optionDateFromKey),
                        m_dateFromEdit->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void MFilterRegisterView::saveDateTo()
{
    MOptions::setOption(QLatin1String(optionDateToKey),
                        m_dateToEdit->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void MFilterRegisterView::saveIdSellerBase()
{
    // Stores the id of the current combo row; the blank first row stores 0.
    MOptions::setOption(QLatin1String(optionSellerBaseKey),
                        QString::number(comboSellerId(m_sellerBaseCombo->currentIndex())));
}

void MFilterRegisterView::saveIdSellerBaseDoc()
{
    // The member is updated as well, so buildRegisterData passes exactly the list that was saved.
    m_idSellerBaseDoc = checkedSellerIds();
    MOptions::setOption(QLatin1String(optionSellerBaseDocKey), m_idSellerBaseDoc.join(QLatin1Char(',')));
}

QStringList MFilterRegisterView::checkedSellerIds() const
{
    QStringList checked;
    const QAbstractItemModel* model = m_sellerDocList->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // ItemRole::Value holds the seller id set in initWidget.
        if (index.data(ItemRole::State).toInt() == CheckItemState::Checked)
            checked << index.data(ItemRole::Value).toString();
    }
    return checked;
}

int MFilterRegisterView::comboSellerId(int row) const
{
    const QAbstractItemModel* model = m_sellerBaseCombo->model();
    // Column 1 of the query model holds the id. An invalid row such as -1 gives an invalid index,
    // whose data converts to 0.
    return model->index(row, 1).data().toInt();
}

void MFilterRegisterView::initWidget()
{
    auto* sellerBaseLabel = boldLabel(tr("Sprzedawca (dane do nagłówka)"), this);
    auto* sellerDocLabel = boldLabel(tr("Sprzedawcy (dane dokumentów)"), this);
    auto* dateFromLabel = boldLabel(tr("Data początkowa"), this);
    auto* dateToLabel = boldLabel(tr("Data końcowa"), this);
    auto* datePrintLabel = boldLabel(tr("Data wydruku"), this);
    auto* currencyNote = new QLabel(tr("Faktury walutowe są liczone w PLN według kursu zapisanego w dokumencie."), this);
    currencyNote->setWordWrap(true);
    currencyNote->setFixedWidth(panelWidth);

    m_sellerBaseCombo = new QComboBox(this);
    m_sellerBaseCombo->setFixedWidth(panelWidth);
    auto* sellerBaseModel = new QSqlQueryModel(m_sellerBaseCombo);
    sellerBaseModel->setQuery(QStringLiteral(
        "SELECT '' AS firm, 0 AS id UNION SELECT id || '. ' || firm, id FROM seller ORDER BY id"));
    // A query model counts only fetched rows, so all rows are fetched for the restoring search
    // below to see every seller.
    while (sellerBaseModel->canFetchMore())
        sellerBaseModel->fetchMore();
    m_sellerBaseCombo->setModel(sellerBaseModel);
    m_sellerBaseCombo->setModelColumn(0);
    m_sellerBaseCombo->setCurrentIndex(0);

    // The stored list is read before the list is built, so each item starts with its saved checked
    // state.
    m_idSellerBaseDoc = optionIdSellerBaseDoc();

    m_sellerDocList = new QListView(this);
    m_sellerDocList->setFixedSize(panelWidth, 110);
    m_sellerDocList->setSpacing(3);
    auto* sellerDocModel = new MSelectListModel(m_sellerDocList);
    QSqlQuery sellers;
    sellers.exec(QStringLiteral("SELECT firm, id FROM seller ORDER BY id"));
    while (sellers.next()) {
        const QString id = sellers.value(1).toString();
        auto* item = new QStandardItem(id + QStringLiteral(". ") + sellers.value(0).toString());
        // Ids are compared as text, so a stored id matches only its exact string.
        item->setData(m_idSellerBaseDoc.contains(id) ? CheckItemState::Checked : CheckItemState::Unchecked,
                      ItemRole::State);
        item->setData(sellers.value(1), ItemRole::Value);
        sellerDocModel->appendRow(item);
    }
    m_sellerDocList->setModel(sellerDocModel);
    // A click on an item goes to the model's itemClicked.
    connect(m_sellerDocList, &QListView::clicked, sellerDocModel, &MSelectListModel::itemClicked);
    MCheckKeys::install(m_sellerDocList);

    m_dateFromEdit = dateEdit(this);
    m_dateToEdit = dateEdit(this);
    m_datePrintEdit = dateEdit(this);
    connect(m_dateFromEdit, &QDateEdit::dateChanged, this, &MFilterRegisterView::doDateChangedDateFrom);
    connect(m_dateToEdit, &QDateEdit::dateChanged, this, &MFilterRegisterView::doDateChangedDateTo);
    connect(m_datePrintEdit, &QDateEdit::dateChanged, this, &MFilterRegisterView::doDateChangedDatePrint);

    m_showButton = new QPushButton(QIcon(QStringLiteral(":/resource/refresh_btn_16_16.png")), tr("Pokaż"), this);
    m_showButton->setFixedSize(100, 25);
    connect(m_showButton, &QPushButton::clicked, this, &MFilterRegisterView::doClickedRefresh);

    m_idSellerBase = optionIdSellerBase();
    // The slot for index changes is connected only at the end, so this restore does not go through
    // it; m_idSellerBase already holds the stored id.
    if (m_idSellerBase > 0) {
        for (int row = 0; row < sellerBaseModel->rowCount(); ++row) {
            if (comboSellerId(row) == m_idSellerBase) {
                m_sellerBaseCombo->setCurrentIndex(row);
                break;
            }
        }
    }

    m_dateFrom = optionDateFrom();
    // dateChanged is already connected, so setDate also passes the date through
    // doDateChangedDateFrom.
    m_dateFromEdit->setDate(m_dateFrom);
    m_dateTo = optionDateTo();
    m_dateToEdit->setDate(m_dateTo);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    QWidget* const rows[] = {sellerBaseLabel, m_sellerBaseCombo, sellerDocLabel, m_sellerDocList,
                             dateFromLabel, m_dateFromEdit, dateToLabel, m_dateToEdit,
                             datePrintLabel, m_datePrintEdit, currencyNote, m_showButton};
    // Each widget follows a gap row: 1 pixel below a label, 5 between groups,
    // 10 around the note.
    const int gapsAfter[] = {1, 5, 1, 5, 1, 5, 1, 5, 1, 10, 10};
    // Widgets go on even grid rows 0 to 22 and the 11 gaps on odd rows 1 to 21, so row ends at 23.
    int row = 0;
    for (int i = 0; i < 12; ++i) {
        layout->addWidget(rows[i], row++, 0, topLeft);
        if (i < 11)
            layout->setRowMinimumHeight(row++, gapsAfter[i]);
    }
    // The stretching last row keeps every widget packed at the top.
    layout->setRowStretch(row, 100);

    connect(m_sellerBaseCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MFilterRegisterView::doCurrentIndexChangedSellerBase);
}

void MFilterRegisterView::doClickedRefresh(bool)
{
    // Only asks the owner to reload; nothing is saved here.
    m_owner->reloadView();
}

void MFilterRegisterView::doCurrentIndexChangedSellerBase(int)
{
    // Reads the id from the combo model's column 1 of the newly current row.
    m_idSellerBase = comboSellerId(m_sellerBaseCombo->currentIndex());
}

void MFilterRegisterView::doDateChangedDateFrom(const QDate& date)
{
    m_dateFrom = date;
}

void MFilterRegisterView::doDateChangedDateTo(const QDate& date)
{
    m_dateTo = date;
}

void MFilterRegisterView::doDateChangedDatePrint(const QDate& date)
{
    // The print date is kept only here and is never written to the options.
    m_datePrint = date;
}

QDate MFilterRegisterView::dateFrom() const
{
    return m_dateFrom;
}

QDate MFilterRegisterView::dateTo() const
{
    return m_dateTo;
}

QDate MFilterRegisterView::datePrint() const
{
    return m_datePrint;
}

int MFilterRegisterView::idSellerBase() const
{
    return m_idSellerBase;
}

int MFilterRegisterView::buildRegisterData()
{
    // All four filters are saved before the build, so the next initWidget restores what was used.
    // The header seller is saved but not passed to the build.
    saveIdSellerBase();
    saveIdSellerBaseDoc();
    saveDateFrom();
    saveDateTo();
    // The dates come straight from the edits, and the seller ids are the list just saved.
    return MRegisterData::build(m_dateFromEdit->date(), m_dateToEdit->date(), m_idSellerBaseDoc);
}
