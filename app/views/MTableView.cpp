#include "MTableView.h"

#include "data/db/MMemoryRelease.h"
#include "data/program/MNumberText.h"
#include "data/program/MOptions.h"
#include "views/MDroppedRows.h"
#include "views/MFileCsvWriter.h"
#include "views/MFileDialog.h"
#include "views/MHeaderTableView.h"
#include "views/MHeaderVerticalTableView.h"
#include "views/MListCsvExport.h"
#include "views/MListFont.h"
#include "views/MListNames.h"
#include "views/MMessageBox.h"
#include "views/MSqlQueryModel.h"
#include "views/MToolTipText.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelection>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>
#include <QSet>

namespace {

const int fixedRowHeight = 22;
// Finding one record's row by its keys runs a count of the rows before it and reads
// the rows around it; at 10 000 documents the one pass over the list's ids costs
// about what one or two of them cost, at 100 000 what three or four cost. Beyond two
// records the pass is taken.
const int locatedOneByOne = 2;

} // namespace

MTableView::MTableView(QWidget* parent)
    : QTableView(parent)
{
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fixedRowHeight);
    setMouseTracking(true);
    setCornerButtonEnabled(false);
    // Tab leaves the list for the next control, as it leaves any field; the arrows move
    // between the cells.
    setTabKeyNavigation(false);
}

MTableView::~MTableView() = default;

void MTableView::setViewKind(int viewKind)
{
    m_viewKind = viewKind;
}

int MTableView::viewKind() const
{
    return m_viewKind;
}

void MTableView::initHeaders()
{
    auto* header = new MHeaderTableView(Qt::Horizontal, this);
    header->setViewKind(m_viewKind);
    header->setSectionResizeMode(QHeaderView::Interactive);
    setHorizontalHeader(header);
    header->restoreColumns();

    auto* rowHeader = new MHeaderVerticalTableView(Qt::Vertical, this);
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowHeader->setDefaultSectionSize(fixedRowHeight);
    rowHeader->setSectionsClickable(false);
    rowHeader->setDefaultAlignment(Qt::AlignRight | Qt::AlignTop);
    rowHeader->setStyleSheet(QStringLiteral("QHeaderView::section { font: normal ") + QString::number(listFontSize())
                             + QStringLiteral("pt Arial; padding-left: 5px; padding-right: 5px; padding-top: 3px; }\n"));
    setVerticalHeader(rowHeader);
}

bool MTableView::isMousePressed() const
{
    return m_mousePressed;
}

void MTableView::saveHorizontalScroll()
{
    m_horizontalScroll = horizontalScrollBar()->value();
}

void MTableView::restoreHorizontalScroll()
{
    horizontalScrollBar()->setValue(m_horizontalScroll);
}

void MTableView::selectRowAt(int row)
{
    QAbstractItemModel* rows = model();
    if (row < 0 || !rows)
        return;

    const bool loadAll = loadsAllRows();
    while (rows->canFetchMore(QModelIndex())) {
        if (!loadAll && rows->rowCount() > row)
            break;
        rows->fetchMore(QModelIndex());
    }
    if (rows->rowCount() <= row)
        return;

    // The scroll bar learns of the fetched rows only at the next layout; scrolled
    // to a row past its old end it would stand at its maximum and make the view
    // fetch every remaining row.
    updateGeometries();
    selectRow(row);
    scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void MTableView::selectIds(QMap<int, int> ids, int currentId)
{
    QAbstractItemModel* rows = model();
    if (!rows)
        return;
    const bool loadAll = loadsAllRows();
    if (ids.isEmpty() && !loadAll)
        return;

    QSet<qint64> selected;
    for (auto id = ids.cbegin(); id != ids.cend(); ++id) {
        if (id.value() == 1)
            selected.insert(id.key());
    }
    QItemSelection selection;
    int currentRow = -1;
    MSqlQueryModel* located = queryModel();
    if (!loadAll && located && located->canLocateRows() && selected.size() <= locatedOneByOne) {
        // Each record's row is found by its keys, and only the rows around it are read.
        for (const qint64 id : qAsConst(selected)) {
            const int row = located->locateRow(id);
            if (row < 0)
                continue;
            const QModelIndex index = rows->index(row, 0);
            selection.select(index, index);
            if (id == currentId)
                currentRow = row;
        }
        showSelection(selection, currentRow);
        return;
    }

    // Beyond a few records the rows of all are found in one pass over the list's ids,
    // without reading the rows up to the last of them.
    QVector<int> found;
    if (located) {
        if (loadAll)
            located->showAllRows();
        found = located->locateRows(selected);
    } else {
        while (rows->canFetchMore(QModelIndex()))
            rows->fetchMore(QModelIndex());
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (selected.contains(rows->index(row, 0).data(Qt::EditRole).toLongLong()))
                found.append(row);
        }
    }
    // Neighbouring rows go in as one range.
    for (int first = 0; first < found.size();) {
        int last = first;
        while (last + 1 < found.size() && found.at(last + 1) == found.at(last) + 1)
            ++last;
        selection.select(rows->index(found.at(first), 0), rows->index(found.at(last), 0));
        first = last + 1;
    }
    if (currentId > 0 && selected.contains(currentId)) {
        for (const int row : qAsConst(found)) {
            if (rows->index(row, 0).data(Qt::EditRole).toInt() == currentId) {
                currentRow = row;
                break;
            }
        }
    }

    showSelection(selection, currentRow);
}

QVector<QPair<int, int>> MTableView::selectedRowSpans() const
{
    QVector<QPair<int, int>> ranges;
    if (!selectionModel())
        return ranges;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        // Rows are selected whole; a range that leaves out the first column selects no row.
        if (range.left() == 0)
            ranges.append({range.top(), range.bottom()});
    }
    std::sort(ranges.begin(), ranges.end());
    QVector<QPair<int, int>> spans;
    for (const auto& range : qAsConst(ranges)) {
        if (!spans.isEmpty() && range.first <= spans.last().second + 1)
            spans.last().second = qMax(spans.last().second, range.second);
        else
            spans.append(range);
    }
    return spans;
}

void MTableView::selectAll()
{
    // Every record of the list under its filter, not only the rows shown so far.
    if (MSqlQueryModel* rows = queryModel())
        rows->showAllRows();
    QTableView::selectAll();
    // The commands act on the current record: a list without one gets its first row.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void MTableView::showSelection(const QItemSelection& selection, int currentRow)
{
    QAbstractItemModel* rows = model();
    if (rows->rowCount() == 0)
        return;
    // See selectRowAt: the scroll bar must know of the rows just made known.
    updateGeometries();
    if (currentRow >= 0)
        selectionModel()->setCurrentIndex(rows->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollTo(currentRow >= 0 ? currentIndex() : rows->index(0, 0), QAbstractItemView::PositionAtCenter);
}

void MTableView::exportCsv(QString sql)
{
    if (!model())
        return;
    QString folder = MOptions::option(QStringLiteral("EXPORT_CSV_PATH"));
    if (!QFileInfo(folder).isDir())
        folder = QFileInfo(QStringLiteral("export")).isDir() ? QStringLiteral("export") : QString();

    QString fileName = MFileDialog::getSaveFileName(this, tr("Eksport CSV"), folder, QStringLiteral("*.csv"));
    if (fileName.isEmpty())
        return;
    MOptions::setOption(QStringLiteral("EXPORT_CSV_PATH"), QFileInfo(fileName).absolutePath());
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");

    const QList<int> columns = exportedColumns();
    MFileCsvWriter writer;
    // The rows go to the file as they are read; the file is replaced only at the end.
    if (!writer.open(fileName)) {
        MMessageBox::critical(this, tr("Eksport CSV"), writer.errorText());
        return;
    }
    for (const int column : columns)
        writer.addField(model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    writer.endLine();

    const QList<int> kinds = queryModel() ? queryModel()->columnKinds() : QList<int>();
    QString error;
    if (!MListCsvExport::writeRows(sql, columns, kinds, writer, &error)) {
        // A file with the titles alone, or with some rows, would pass for the list.
        MMessageBox::critical(this, tr("Eksport CSV"), tr("Nie udało się odczytać danych listy:\n%1").arg(error));
        return;
    }

    if (!writer.commit())
        MMessageBox::critical(this, tr("Eksport CSV"), writer.errorText());
    MMemoryRelease::afterLargeWork();
}

void MTableView::mousePressEvent(QMouseEvent* event)
{
    m_mousePressed = true;
    QTableView::mousePressEvent(event);
}

void MTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = model() ? indexAt(event->pos()) : QModelIndex();
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    setToolTip(toolTipText(text));
    QTableView::mouseMoveEvent(event);
}

void MTableView::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first row current and selected when a table without a current
    // row gets the focus; after a deletion that would offer another record to the
    // next "Usuń". A list with no current row keeps none.
    if (!selectionModel() || !selectionModel()->currentIndex().isValid()) {
        QAbstractScrollArea::focusInEvent(event);
        viewport()->update();
        return;
    }
    QTableView::focusInEvent(event);
    // The current row shows selected whenever the table has the focus.
    selectionModel()->setCurrentIndex(selectionModel()->currentIndex(),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void MTableView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab turns the page the list stands on; the table would move its cell.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void MTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The focus mark is drawn on the current cell; a list without one, an empty list
    // above all, shows it round its whole area instead.
    if (!hasFocus() || currentIndex().isValid())
        return;
    QStylePainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = viewport()->rect().adjusted(1, 1, -2, -2);
    option.backgroundColor = palette().color(QPalette::Base);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void MTableView::contextMenuEvent(QContextMenuEvent* event)
{
    m_mousePressed = false;
    QTableView::contextMenuEvent(event);
}

void MTableView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag shows as allowed; the drop decides what it takes.
    event->acceptProposedAction();
}

void MTableView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void MTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void MTableView::dropEvent(QDropEvent* event)
{
    if (!event->mimeData())
        return;
    static const QStringList acceptedSources = {
        MListNames::tableName(QStringLiteral("MBuyerDbView")),
        MListNames::tableName(QStringLiteral("MCurrencyRatingDbView")),
        MListNames::tableName(QStringLiteral("MInvoiceDbView_Sell")),
        MListNames::tableName(QStringLiteral("MInvoiceDbView_Buy")),
        MListNames::tableName(QStringLiteral("MProductDbView")),
        MListNames::tableName(QStringLiteral("MSellerDbView")),
    };
    const QList<int> ids = droppedRecordIds(event, acceptedSources);
    if (!ids.isEmpty())
        emit dropIndexes(qobject_cast<QWidget*>(event->source()), ids);
    // The rows are the receiver's to copy: the model is never asked to insert them.
    event->acceptProposedAction();
}

MSqlQueryModel* MTableView::queryModel() const
{
    return qobject_cast<MSqlQueryModel*>(model());
}

bool MTableView::loadsAllRows() const
{
    return MOptions::option(QStringLiteral("ACTIVE_TABLE_CACHE")) == QLatin1String("0");
}

QList<int> MTableView::exportedColumns() const
{
    QList<int> columns;
    const QHeaderView* header = horizontalHeader();
    for (int position = 0; position < header->count(); ++position) {
        const int column = header->logicalIndex(position);
        if (header->isSectionHidden(column)
            || model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().startsWith(QLatin1Char('_')))
            continue;
        columns << column;
    }
    return columns;
}
