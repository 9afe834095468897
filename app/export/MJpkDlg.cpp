/*
 * Builds the shared JPK export form and keeps its required-data check current. createForm lays
 * every widget into one grid and wires the fields, so each change of seller, tax office code,
 * office or date ends in checkRequiredData. That check asks the derived dialog for its variant and
 * schema dates, shows red lines for whatever is missing and enables OK. setIdsSelected comes after
 * construction: it reads the selected documents to fill the seller list and the period, then runs
 * the check. OK asks for a file name, remembers its folder and hands the name to the derived
 * writeFiles.
 */
#include "export/MJpkDlg.h"

#include "data/tax/MJpkSeller.h"
#include "data/db/MMemoryRelease.h"
#include "data/program/MOptions.h"
#include "views/MFileDialog.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVariant>
#include <QSqlQueryModel>
#include <QStringList>

#include <algorithm>

namespace {

// Every cell of the form is aligned this way, so each widget keeps its own size instead of
// stretching to fill its cell.
const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
// The grid row between the period fields and the note.
const int noteGapRow = 14;

// Each red-list line starts hidden, and checkRequiredData shows only those that apply. The fixed
// width with word wrap lets a long line break instead of widening the dialog.
QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(500);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Both period fields use this day-first display and a popup calendar with grid lines.
QDateEdit* dateEdit(QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setFixedWidth(155);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edit->setCalendarPopup(true);
    edit->calendarWidget()->setGridVisible(true);
    return edit;
}

} // namespace

MJpkDlg::MJpkDlg(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    createForm();
}

QLabel* MJpkDlg::boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void MJpkDlg::createForm()
{
    // Spacing is zero, so the gaps between rows come only from the minimum heights given to the
    // empty rows 6, 8, 10, 12, 14 and 16.
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(5, 5, 5, 5);
    m_grid->setSpacing(0);

    // Rows 0 to 4 hold the red list: the header, the full and short seller-data lines, the holder
    // of the office and period lines, and a spacer. Row 5 is never filled here.
    m_redHeader = wrappedLabel(tr("Uzupełnij wymagane dane:"), this);
    QFont bold = m_redHeader->font();
    bold.setBold(true);
    m_redHeader->setFont(bold);
    m_redHeader->setStyleSheet(QStringLiteral("color: #f00000;"));
    m_fullSellerLine = wrappedLabel(QStringLiteral("- ") + MJpkSeller::fullDataText(), this);
    m_shortSellerLine = wrappedLabel(QStringLiteral("- ") + MJpkSeller::shortDataText(), this);
    m_officeLine = wrappedLabel(QStringLiteral("- ") + MJpkSeller::officeCodeText(), this);
    m_spacer = wrappedLabel(QStringLiteral(" "), this);
    m_grid->addWidget(m_redHeader, 0, 0, leftTop);
    m_grid->addWidget(m_fullSellerLine, 1, 0, leftTop);
    m_grid->addWidget(m_shortSellerLine, 2, 0, leftTop);
    // The period line gets its text in each check, because the bounds it names come from the
    // schema dates the derived dialog returns at that moment.
    m_periodLine = wrappedLabel(QString(), this);
    m_lastLines = new QWidget(this);
    auto* lastLinesLayout = new QVBoxLayout(m_lastLines);
    lastLinesLayout->setContentsMargins(0, 0, 0, 0);
    lastLinesLayout->setSpacing(0);
    lastLinesLayout->addWidget(m_officeLine);
    lastLinesLayout->addWidget(m_periodLine);
    m_grid->addWidget(m_lastLines, 3, 0, leftTop);
    m_grid->addWidget(m_spacer, 4, 0, leftTop);

    m_grid->setRowMinimumHeight(6, 5);
    m_grid->addWidget(boldLabel(tr("Dane sprzedawcy"), this), 7, 0, leftTop);
    m_grid->setRowMinimumHeight(8, 1);
    // Each item carries the seller id as its data. idSellerBase reads that id back, and gets 0
    // when the list is empty, since an invalid QVariant converts to 0.
    m_sellerList = new QComboBox(this);
    m_sellerList->setObjectName(QStringLiteral("seller"));
    m_sellerList->setFixedWidth(500);
    m_grid->addWidget(m_sellerList, 9, 0, leftTop);
    m_grid->setRowMinimumHeight(10, 5);

    m_officeGroup = new QWidget(this);
    auto* office = new QGridLayout(m_officeGroup);
    office->setContentsMargins(0, 0, 0, 0);
    office->setSpacing(0);
    office->addWidget(boldLabel(tr("Wpisz kod urzędu skarbowego lub wybierz urząd z listy"), m_officeGroup), 0, 0, 1, 3,
                      leftTop);
    office->setRowMinimumHeight(1, 1);
    m_financialOfficeCode = new QLineEdit(m_officeGroup);
    m_financialOfficeCode->setObjectName(QStringLiteral("financial_office_code"));
    m_financialOfficeCode->setFixedWidth(100);
    office->addWidget(m_financialOfficeCode, 2, 0, leftTop);
    office->setColumnMinimumWidth(1, 10);
    m_financialOffice = new QComboBox(m_officeGroup);
    m_financialOffice->setObjectName(QStringLiteral("financial_office_static"));
    m_financialOffice->setFixedWidth(390);
    // The query's first row is a blank one, so the list can show no office. The combo owns the
    // model.
    auto* offices = new QSqlQueryModel(m_financialOffice);
    offices->setQuery(QStringLiteral("SELECT '' AS name, '', '' UNION SELECT name, code, city "
                                     "FROM financial_office_static ORDER BY city, code"));
    // QSqlQueryModel loads rows in batches as they come into view. Fetching all of them here lets
    // the findText in doEditingFinishedFinancialOfficeCode match any office, not only those in the
    // first batch.
    while (offices->canFetchMore())
        offices->fetchMore();
    m_financialOffice->setModel(offices);
    office->addWidget(m_financialOffice, 2, 2, leftTop);
    m_grid->addWidget(m_officeGroup, 11, 0, leftTop);
    m_grid->setRowMinimumHeight(12, 5);

    auto* period = new QWidget(this);
    auto* periodLayout = new QGridLayout(period);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->setSpacing(0);
    periodLayout->addWidget(boldLabel(tr("Data od"), period), 0, 0, leftTop);
    periodLayout->setColumnMinimumWidth(1, 10);
    periodLayout->addWidget(boldLabel(tr("Data do"), period), 0, 2, leftTop);
    periodLayout->setRowMinimumHeight(1, 1);
    m_dateFrom = dateEdit(period);
    m_dateFrom->setObjectName(QStringLiteral("date_from"));
    m_dateTo = dateEdit(period);
    m_dateTo->setObjectName(QStringLiteral("date_to"));
    periodLayout->addWidget(m_dateFrom, 2, 0, leftTop);
    periodLayout->addWidget(m_dateTo, 2, 2, leftTop);
    m_grid->addWidget(period, 13, 0, leftTop);
    m_grid->setRowMinimumHeight(noteGapRow, 5);

    // The note uses rich text because the derived dialogs pass bold and coloured markup.
    m_note = new QLabel(this);
    m_note->setFixedWidth(500);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::RichText);
    m_grid->addWidget(m_note, 15, 0, leftTop);
    m_grid->setRowMinimumHeight(16, 10);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(5);
    m_ok = new QPushButton(QIcon(QStringLiteral(":/resource/ok_btn_16_16.png")), tr("OK"), this);
    m_cancel = new QPushButton(QIcon(QStringLiteral(":/resource/cancel_btn_16_16.png")), tr("Anuluj"), this);
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setFixedSize(70, 25);
        buttons->addWidget(button);
    }
    m_grid->addLayout(buttons, 17, 0, Qt::AlignRight | Qt::AlignBottom);

    connect(m_ok, &QPushButton::clicked, this, &MJpkDlg::clickOk);
    connect(m_cancel, &QPushButton::clicked, this, &MJpkDlg::clickCancel);
    connect(m_sellerList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MJpkDlg::doCurrentIndexChangedSellerBase);
    connect(m_financialOffice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MJpkDlg::doCurrentIndexChangedFinancialOfficeStatic);
    connect(m_financialOfficeCode, &QLineEdit::editingFinished, this, &MJpkDlg::doEditingFinishedFinancialOfficeCode);
    // The code is taken as it is typed: the office follows it, and OK without leaving the field.
    connect(m_financialOfficeCode, &QLineEdit::textEdited, this, &MJpkDlg::doEditingFinishedFinancialOfficeCode);
    // Any change to either date re-runs the check, because the period must fall within the dates
    // the schema accepts.
    for (QDateEdit* edit : {m_dateFrom, m_dateTo})
        connect(edit, &QDateEdit::dateChanged, this, &MJpkDlg::checkRequiredData);
}

QGridLayout* MJpkDlg::gridLayout() const
{
    return m_grid;
}

void MJpkDlg::setNoteGap(int pixels)
{
    // Only the minimum height of the empty row 14 changes; nothing is placed in that row.
    m_grid->setRowMinimumHeight(noteGapRow, pixels);
}

void MJpkDlg::setNoteText(const QString& html)
{
    m_note->setText(html);
    // The grid gives an aligned label the height of its unwrapped text; at large font
    // sizes the wrapped note's last line would be cut off.
    m_note->setMinimumHeight(m_note->heightForWidth(m_note->width()));
}

const QList<int>& MJpkDlg::idsSelected() const
{
    return m_ids;
}

int MJpkDlg::idSellerBase() const
{
    // This is the seller id stored with the current item, or 0 when no seller is listed.
    return m_sellerList->currentData().toInt();
}

QDate MJpkDlg::dateFrom() const
{
    return m_dateFrom->date();
}

QDate MJpkDlg::dateTo() const
{
    return m_dateTo->date();
}

QString MJpkDlg::financialOfficeCode() const
{
    return m_financialOfficeCode->text();
}

QDate MJpkDlg::lastIssueDate() const
{
    return m_lastDate;
}

MTaxPoint::Rule MJpkDlg::periodRule() const
{
    return MTaxPoint::Rule::IssueDay;
}

void MJpkDlg::setIdsSelected(const QList<int>& ids)
{
    // With an empty list nothing is queried, the fields keep their defaults and only the check
    // runs.
    if (!ids.isEmpty()) {
        m_ids = ids;
        QStringList idTexts;
        for (int id : ids)
            idTexts << QString::number(id);
        // A VAT-MP invoice paid in two shares may have a tax point for each.
        const QString i = QStringLiteral("i");
        QSqlQuery query;
        // The ids are integers, so they are joined straight into the IN list. Column 2 is each
        // document's day under periodRule. Column 3 is the second tax-point day under the TaxPoint
        // rule, and NULL otherwise. periodRule is virtual and this runs after construction, so a
        // derived dialog's rule applies here.
        query.exec(QStringLiteral("SELECT i.id, i.id_seller_base, %1, %2 FROM invoice i WHERE i.id IN (")
                       .arg(MTaxPoint::daySql(periodRule(), i),
                            periodRule() == MTaxPoint::Rule::TaxPoint ? MTaxPoint::partDaySql(i) : QStringLiteral("NULL"))
                   + idTexts.join(QLatin1Char(',')) + QStringLiteral(")"));
        while (query.next()) {
            // The map works as a set of distinct seller ids, and its keys come back in ascending
            // order.
            m_sellers.insert(query.value(1).toInt(), true);
            for (const int column : {2, 3}) {
                // Only the first ten characters are parsed, so a value that carries a time after
                // the day still reads. NULL or unparsable values give an invalid date and are
                // skipped.
                const QDate date =
                    QDate::fromString(query.value(column).toString().left(10), QStringLiteral("yyyy-MM-dd"));
                if (!date.isValid())
                    continue;
                // Over both columns of every row, m_firstDate ends as the earliest day and
                // m_lastDate as the latest. For two documents with days on the 3rd and the 20th of
                // one month, the period offered runs from the 3rd to the 20th.
                if (m_firstDate.isNull() || date < m_firstDate)
                    m_firstDate = date;
                if (m_lastDate.isNull() || date > m_lastDate)
                    m_lastDate = date;
            }
        }

        QStringList sellerTexts;
        for (int id : m_sellers.keys())
            sellerTexts << QString::number(id);
        QSqlQuery sellers;
        // Each item reads as the id, a dot and the firm name, and keeps the bare id as its data.
        sellers.exec(QStringLiteral("SELECT id || '. ' || firm, id FROM seller WHERE id IN (")
                     + sellerTexts.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY id"));
        while (sellers.next())
            m_sellerList->addItem(sellers.value(0).toString(), sellers.value(1));
        // Adding the first item to the empty combo already makes it current and emits
        // currentIndexChanged, which loads that seller's office code. This call keeps the first
        // seller selected.
        if (m_sellerList->count() > 0)
            m_sellerList->setCurrentIndex(0);

        // An invalid day leaves its date edit at the default.
        if (m_firstDate.isValid())
            m_dateFrom->setDate(m_firstDate);
        if (m_lastDate.isValid())
            m_dateTo->setDate(m_lastDate);
    }
    // The check also runs for an empty selection, so OK starts disabled whenever no seller is
    // listed.
    checkRequiredData();
}

void MJpkDlg::checkRequiredData()
{
    const int idSeller = idSellerBase();
    bool fullSeller = true;
    bool shortSeller = true;
    bool officeCode = true;
    // With no seller, every data flag stays true, so the red seller and office lines stay hidden.
    // OK is still held back by the seller test further down.
    if (idSeller > 0) {
        const MJpkSeller seller = MJpkSeller::load(idSeller);
        // A seller id with no matching record keeps both seller flags true.
        if (seller.found) {
            shortSeller = seller.hasShortData();
            fullSeller = seller.hasFullData();
        }
        // Only emptiness is tested here; the code does not have to match a listed office.
        officeCode = !m_financialOfficeCode->text().isEmpty();
    }
    const bool variant2 = checkedVariant() == 2;
    const MJpkDates dates = schemaDates();
    const bool period = dates.acceptsPeriod(dateFrom(), dateTo());
    // Variant 2 needs the full seller data and an office code, any other variant needs the short
    // data, and every variant needs a period the schema accepts. Example: variant 3 with the short
    // data present but a start day before the schema's first day gives complete as false. The red
    // header and the period line then show, and OK is disabled.
    const bool complete = (variant2 ? fullSeller && officeCode : shortSeller) && period;

    // Without a seller the file would have no taxpayer.
    m_ok->setEnabled(complete && idSeller > 0);
    m_redHeader->setVisible(!complete);
    m_spacer->setVisible(!complete);
    m_fullSellerLine->setVisible(variant2 && !fullSeller);
    m_shortSellerLine->setVisible(!variant2 && !shortSeller);
    m_officeLine->setVisible(variant2 && !officeCode);
    // The text is refreshed in every check, because the bounds come from the current variant's
    // schema dates.
    m_periodLine->setText(tr("- okres %1 (innych dat schemat pliku nie przyjmuje)").arg(dates.periodBoundsText()));
    m_periodLine->setVisible(!period);
    // Shown empty, the holder would keep a blank band above the form until the next relayout.
    m_lastLines->setVisible(!m_officeLine->isHidden() || !m_periodLine->isHidden());
    // The tax office group appears only for variant 2, the only variant whose check reads the
    // code.
    m_officeGroup->setVisible(variant2);
    // afterCheck runs after the visibility changes above, so a derived dialog can react to the
    // final layout.
    afterCheck();
}

void MJpkDlg::afterCheck()
{
    // Grows or shrinks the dialog to fit the lines just shown or hidden.
    adjustSize();
}

void MJpkDlg::doCurrentIndexChangedSellerBase(int /*index*/)
{
    const int idSeller = idSellerBase();
    // A missing seller row or a failed query leaves the typed code as it is.
    if (idSeller > 0) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT financial_office_code FROM seller WHERE id = :id"));
        query.bindValue(QStringLiteral(":id"), idSeller);
        if (query.exec() && query.next())
            m_financialOfficeCode->setText(query.value(0).toString());
    }
    // QLineEdit::setText emits neither textEdited nor editingFinished, so the office list has to
    // be synced with the loaded code by this direct call.
    doEditingFinishedFinancialOfficeCode();
    checkRequiredData();
}

void MJpkDlg::doCurrentIndexChangedFinancialOfficeStatic(int /*index*/)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT code FROM financial_office_static WHERE name = :name"));
    // The lookup goes by the office name the combo shows, so picking the blank row changes
    // nothing.
    query.bindValue(QStringLiteral(":name"), m_financialOffice->currentText());
    // The code being typed stays as it is, with its cursor.
    if (!m_financialOffice->currentText().isEmpty() && query.exec() && query.next()
        && query.value(0).toString() != m_financialOfficeCode->text())
        m_financialOfficeCode->setText(query.value(0).toString());
    checkRequiredData();
}

void MJpkDlg::doEditingFinishedFinancialOfficeCode()
{
    const QString code = m_financialOfficeCode->text();
    // An index of -1 leaves the office list with no current row when the code is empty or not
    // found.
    int index = -1;
    if (!code.isEmpty()) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT name FROM financial_office_static WHERE code = :code"));
        query.bindValue(QStringLiteral(":code"), code);
        // The name found is matched exactly, case included, against the rows the combo has loaded.
        if (query.exec() && query.next())
            index = m_financialOffice->findText(query.value(0).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    // Changing the index emits currentIndexChanged, and that handler looks the code up again by
    // name. The code it finds equals the typed one, so neither the text nor the cursor is touched.
    m_financialOffice->setCurrentIndex(index);
    checkRequiredData();
}

QString MJpkDlg::startFolder() const
{
    const QString stored = MOptions::option(QStringLiteral("EXPORT_JPK_PATH"));
    // A remembered folder is used only while it still exists. Otherwise an "export" folder
    // relative to the working directory is used, and failing that an empty start is left to the
    // file dialog.
    if (!stored.isEmpty() && QDir(stored).exists())
        return stored;
    if (QDir(QStringLiteral("export")).exists())
        return QStringLiteral("export");
    return QString();
}

void MJpkDlg::clickOk(bool /*checked*/)
{
    QString fileName = MFileDialog::getSaveFileName(this, fileCaption(), startFolder(), QStringLiteral("*.xml"));
    // Cancelling the file choice closes the whole export dialog, not only the file dialog.
    if (fileName.isEmpty()) {
        done(0);
        return;
    }
    // The folder is stored before the suffix is added, since adding the suffix does not change it.
    MOptions::setOption(QStringLiteral("EXPORT_JPK_PATH"), QFileInfo(fileName).absolutePath());
    // Only a name with no suffix gets ".xml"; a name with another suffix keeps it.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xml");
    // The value returned by beforeWork is handed to afterWork once writing is done.
    const qint64 resident = MMemoryRelease::beforeWork();
    writeFiles(fileName);
    MMemoryRelease::afterWork(resident);
    // The dialog closes after writing, whatever writeFiles reported.
    done(0);
}

void MJpkDlg::clickCancel(bool /*checked*/)
{
    done(0);
}
