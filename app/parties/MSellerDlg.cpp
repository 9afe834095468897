/*
 * Builds the four pages of the seller dialog on top of MPartyDlg and keeps several linked fields
 * in step while the user types. In invoice mode the firm page shows two plain bank fields;
 * otherwise it shows a toolbar and a list of accounts. Choosing a numbering period fills in the
 * pattern. The tax office code and the office list follow each other, and the street, house and
 * flat fields make up the address placeholder. Red asterisks mark the fields that the JPK files
 * need, and the constructor names every widget it built after its column.
 */
#include "MSellerDlg.h"

#include "data/db/MPartyAddress.h"
#include "records/MFormPage.h"
#include "records/MReferenceComboBox.h"
#include "views/MHelpButton.h"
#include "views/MListFont.h"
#include "views/MTableView.h"
#include "views/MTextBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QSqlQueryModel>
#include <QTimer>
#include <QToolBar>

namespace {

// Marks the fields that the tax control files need.
QString requiredStar()
{
    // The star is set in Courier, 3 points larger than the list font, so a list font of 9 gives a
    // 12pt star.
    return QStringLiteral("<span style=\"color: #f00000; font: normal ") + QString::number(listFontSize() + 3)
        + QStringLiteral("pt Courier;\">*</span>");
}

QString requiredLabel(const QString& text)
{
    return text + QLatin1Char(' ') + requiredStar();
}

QString numberFormatHelp()
{
    return QCoreApplication::translate(
        "MSellerDlg",
        "<b><u>Formaty numeracji dokumentów:</u></b><br><b>[nr]</b> Numer dokumentu.<br><b>[nr|szerokość]</b> Numer "
        "dokumentu. Szerokość musi być liczbą dodatnią i wskazuje do jakiej szerokości numeru ma on być "
        "uzupełniony zerami. Przykład: dla [nr|4] kolejne numery to 0001, 0002, ...<br><b>[m]</b> Numer "
        "miesiąca.<br><b>[mm]</b> 2-cyfrowy numer miesiąca.<br><b>[r]</b> Ostatnia cyfra roku.<br><b>[rr]</b> 2 "
        "ostatnie cyfry roku.<br><b>[rrr]</b> 3 ostatnie cyfry roku.<br><b>[rrrr]</b> Pełny numer roku.");
}

} // namespace

MSellerDlg::MSellerDlg(QWidget* parent, bool invoiceMode, Qt::WindowFlags flags)
    : MPartyDlg(parent, 2, invoiceMode, flags)
{
    setWindowTitle(tr("Sprzedawca"));
    // The timer exists before the pages are built, so any bank slot that restarts it finds it in
    // place.
    m_enabledActionsTimer = new QTimer(this);
    connect(m_enabledActionsTimer, &QTimer::timeout, this, &MSellerDlg::doTimeoutEnabledActionsTimer);

    createPages();
    // This must run after createPages, because until then every field pointer is still null.
    nameFields();
}

MSellerDlg::~MSellerDlg() = default;

void MSellerDlg::nameFields()
{
    // Named after the columns they edit, as the shared pages name theirs.
    const QList<QPair<QWidget*, const char*>> fields = {
        {m_firm, "firm"}, {m_firmShort, "firm_short"}, {m_nip, "nip"}, {m_regon, "regon"}, {m_bank, "bank"},
        {m_bankAccount, "bank_account"}, {m_bankList, "seller_bank"}, {m_address, "address"},
        {m_street, "street"}, {m_addressNumber1, "address_number1"}, {m_addressNumber2, "address_number2"},
        {m_city, "city"}, {m_zipcode, "zipcode"}, {m_cityPost, "city_post"}, {m_province, "id_province"},
        {m_province2, "province2"}, {m_province3, "province3"}, {m_country, "id_country"},
        {m_numberPeriod, "id_invoice_index_format"}, {m_numberFormat, "invoice_index_format_text"},
        {m_logoPreview, "logo_preview"}, {m_logoControls, "logo_controls"}, {m_financialOfficeCode, "financial_office_code"},
        {m_financialOffice, "financial_office_static"}, {m_additional, "additional"},
    };
    for (const auto& field : fields) {
        // A null entry is a widget that this mode does not build. For example, m_bank and
        // m_bankAccount exist only in invoice mode, and m_bankList only outside it.
        if (field.first)
            field.first->setObjectName(QLatin1String(field.second));
    }
}

QWidget* MSellerDlg::createFirmPage()
{
    auto* page = new QWidget();
    MFormPage form(page);
    m_firm = new QLineEdit(page);
    m_firmShort = new QLineEdit(page);
    // The short name is limited to 20 characters.
    m_firmShort->setMaxLength(20);
    form.addFieldPair(tr("Nazwa firmy"), m_firm, 350, tr("Skrót nazwy firmy"), m_firmShort, 140);
    m_nip = new QLineEdit(page);
    m_regon = new QLineEdit(page);
    form.addFieldPair(tr("NIP"), m_nip, 245, tr("Regon"), m_regon, 245);
    // In invoice mode the bank is two plain text fields. Otherwise createBankWidgets builds the
    // toolbar and list, and the list sits a 1-pixel gap below the toolbar.
    if (isInvoiceMode()) {
        m_bank = new QLineEdit(page);
        m_bankAccount = new QLineEdit(page);
        form.addFieldPair(tr("Bank"), m_bank, 245, tr("Numer konta"), m_bankAccount, 245);
    } else {
        createBankWidgets(page);
        form.addField(tr("Banki"), m_bankToolBar);
        form.setNextGap(1);
        form.addWidget(m_bankList);
    }
    form.finish();
    return page;
}

QWidget* MSellerDlg::createAddressPage()
{
    auto* page = new QWidget();
    MFormPage form(page);
    m_address = new QLineEdit(page);
    // Free-form address line. Its placeholder is kept up to date by doTextChangedStreet.
    form.addField(tr("Adres (ulica i numery)"), m_address, 500);

    m_street = new QLineEdit(page);
    m_addressNumber1 = new QLineEdit(page);
    m_addressNumber2 = new QLineEdit(page);
    form.addFields({{requiredLabel(tr("Ulica")), m_street, 280},
                    {requiredLabel(tr("Numer domu")), m_addressNumber1, 100},
                    {tr("Numer lokalu"), m_addressNumber2, 100}});
    // An empty address is printed as made from the street and numbers: the field shows what.
    for (QLineEdit* part : {m_street, m_addressNumber1, m_addressNumber2})
        connect(part, &QLineEdit::textChanged, this, &MSellerDlg::doTextChangedStreet);

    m_city = new QLineEdit(page);
    m_zipcode = new QLineEdit(page);
    m_cityPost = new QLineEdit(page);
    form.addFields({{requiredLabel(tr("Miejscowość")), m_city, 190},
                    {requiredLabel(tr("Kod pocztowy")), m_zipcode, 100},
                    {requiredLabel(tr("Poczta")), m_cityPost, 190}});

    // Province and country are reference lists created by the MReferenceComboBox factories, not
    // typed text.
    m_province = MReferenceComboBox::createProvinceBox(page);
    m_province2 = new QLineEdit(page);
    m_province3 = new QLineEdit(page);
    form.addFields({{requiredLabel(tr("Województwo")), m_province, 160},
                    {requiredLabel(tr("Powiat")), m_province2, 160},
                    {requiredLabel(tr("Gmina")), m_province3, 160}});

    m_country = MReferenceComboBox::createCountryBox(page);
    form.addField(requiredLabel(tr("Kraj")), m_country, 500);

    // The legend for the asterisks sits below the required fields.
    form.addWidget(new QLabel(QStringLiteral("<b>") + requiredStar() + QStringLiteral("</b> <span style=\"color: #808080;\">")
                                  + tr("Pola z gwiazdką są wymagane w dokumentach JPK.") + QStringLiteral("</span>"),
                              page));
    form.finish();
    return page;
}

QWidget* MSellerDlg::createInvoicesPage()
{
    auto* page = new QWidget();
    MFormPage form(page);
    // The leading row ('', '', 0) is the empty choice. ORDER BY id sorts the whole union, so the
    // empty row stays at row 0 as long as the stored ids are above 0.
    m_numberPeriod = new MReferenceComboBox(QStringLiteral("invoice_index_format"), QStringLiteral("period"), page);
    m_numberPeriod->loadList(
        QStringLiteral("SELECT '', '', 0 UNION ALL SELECT period, name, id FROM invoice_index_format ORDER BY id"));
    form.addField(tr("Automatyczna numeracja faktur względem okresu"), m_numberPeriod, 500);

    // The bold caption and the help button share one row, 10 pixels apart, and the pattern field
    // follows right under it.
    auto* formatLabel = new QWidget(page);
    auto* formatLabelLayout = new QHBoxLayout(formatLabel);
    formatLabelLayout->setContentsMargins(0, 0, 0, 0);
    formatLabelLayout->setSpacing(0);
    formatLabelLayout->addWidget(MFormPage::boldLabel(tr("Format numeru faktur"), formatLabel));
    formatLabelLayout->addSpacing(10);
    auto* help = new MHelpButton(formatLabel);
    help->setHelpText(numberFormatHelp());
    formatLabelLayout->addWidget(help);
    form.addWidget(formatLabel);
    form.setNextGap(1);
    m_numberFormat = new QLineEdit(page);
    form.addWidget(m_numberFormat, 500);

    // The logo controls are appended here whatever the mode.
    form.addWidget(createLogoWidgets(page));
    form.finish();

    // This is connected only after loadList has filled the list, so loading the choices does not
    // overwrite the pattern.
    connect(m_numberPeriod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MSellerDlg::doCurrentIndexChangedNumberPeriod);
    return page;
}

QWidget* MSellerDlg::createAdditionalPage()
{
    auto* page = new QWidget();
    MFormPage form(page);

    // The prompt spans the code and the list of offices.
    auto* office = new QWidget(page);
    // Row 0 holds the prompt across three columns, and row 1 is a 1-pixel gap. Row 2 holds the
    // code in column 0, a 10-pixel spacer in column 1 and the office list in column 2.
    auto* officeLayout = new QGridLayout(office);
    officeLayout->setContentsMargins(0, 0, 0, 0);
    officeLayout->setSpacing(0);
    officeLayout->addWidget(MFormPage::boldLabel(tr("Wpisz kod urzędu skarbowego lub wybierz urząd z listy"), office),
                            0, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    officeLayout->setRowMinimumHeight(1, 1);
    m_financialOfficeCode = new QLineEdit(office);
    m_financialOfficeCode->setFixedWidth(100);
    officeLayout->addWidget(m_financialOfficeCode, 2, 0, Qt::AlignLeft | Qt::AlignTop);
    officeLayout->setColumnMinimumWidth(1, 10);
    m_financialOffice = new QComboBox(office);
    m_financialOffice->setFixedWidth(390);
    // The combo box owns the model. UNION drops duplicate rows. The blank row has an empty city
    // and code, so sorting by city and code puts it ahead of offices whose city is not empty, and
    // the code search skips it by starting at row 1.
    auto* offices = new QSqlQueryModel(m_financialOffice);
    offices->setQuery(QStringLiteral("SELECT '' AS name, '', '' UNION SELECT name, code, city "
                                     "FROM financial_office_static ORDER BY city, code"));
    // Every office is fetched so that match() in doEditingFinishedFinancialOfficeCode sees them
    // all, not only the first batch.
    while (offices->canFetchMore())
        offices->fetchMore();
    m_financialOffice->setModel(offices);
    // The list starts on the blank row, so no office is chosen.
    m_financialOffice->setCurrentIndex(0);
    officeLayout->addWidget(m_financialOffice, 2, 2, Qt::AlignLeft | Qt::AlignTop);
    form.addWidget(office);

    m_additional = MTextBox::create<QPlainTextEdit>(page);
    m_additional->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_additional->setFixedSize(500, 200);
    form.addField(tr("Uwagi"), m_additional);
    form.finish();

    // Both the end of editing and each typed change run the same search.
    connect(m_financialOfficeCode, &QLineEdit::editingFinished, this,
            &MSellerDlg::doEditingFinishedFinancialOfficeCode);
    // The office follows the code as it is typed.
    connect(m_financialOfficeCode, &QLineEdit::textEdited, this, &MSellerDlg::doEditingFinishedFinancialOfficeCode);
    connect(m_financialOffice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MSellerDlg::doCurrentIndexChangedFinancialOfficeStatic);
    return page;
}

// Row 0 is the empty choice and never touches the pattern. A period whose column-1 text is empty
// also leaves the current pattern as it is.
void MSellerDlg::doCurrentIndexChangedNumberPeriod(int index)
{
    // Column 1 of the period list is the period's default pattern.
    const QString pattern = m_numberPeriod->model()->index(index, 1).data().toString();
    if (index > 0 && !pattern.isEmpty())
        m_numberFormat->setText(pattern);
}

// Choosing the blank row, or the index -1 set by the code search, yields an empty code and keeps
// whatever code was typed. setText emits textChanged rather than textEdited, so it does not start
// the search again.
void MSellerDlg::doCurrentIndexChangedFinancialOfficeStatic(int index)
{
    // Column 1 of the office list is the office's code.
    const QString code = m_financialOffice->model()->index(index, 1).data().toString();
    // The code being typed stays as it is, with its cursor.
    if (!code.isEmpty() && code != m_financialOfficeCode->text())
        m_financialOfficeCode->setText(code);
}

// The search looks for an exact, case-sensitive match in column 1 (the code), starting at row 1,
// and takes the first hit. If the field is empty or nothing matches, the index becomes -1 and the
// list shows no office. So while a code is typed one character at a time, the list stays blank
// until the whole code matches.
void MSellerDlg::doEditingFinishedFinancialOfficeCode()
{
    const QString code = m_financialOfficeCode->text();
    int row = -1;
    if (!code.isEmpty()) {
        const QAbstractItemModel* offices = m_financialOffice->model();
        const QModelIndexList found = offices->match(offices->index(1, 1), Qt::DisplayRole, code, 1,
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty())
            row = found.first().row();
    }
    m_financialOffice->setCurrentIndex(row);
}

QString MSellerDlg::sellerTable() const
{
    // Both names are passed, the seller table and the invoice-mode working copy
    // `__invoice_seller`, and tableName returns the one to use.
    return tableName(QStringLiteral("seller"), QStringLiteral("__invoice_seller"));
}

void MSellerDlg::doTextChangedStreet()
{
    // The first argument is empty, so the placeholder shows only the street and numbers. Any
    // change in one of the three fields rebuilds it.
    m_address->setPlaceholderText(MPartyAddress::text(QString(), m_street->text(), m_addressNumber1->text(),
                                                      m_addressNumber2->text()));
}
