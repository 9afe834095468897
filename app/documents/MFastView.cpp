#include "MFastView.h"

#include "data/program/MDbSideRead.h"
#include "data/paper/MQuickViewHtml.h"
#include "records/MRecordDbView.h"
#include "views/MTableView.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

namespace {

// The time after the last change of the selection before the summary follows it.
const int refreshDelayMilliseconds = 300;
// Up to this many documents the summary is made at once; beyond them it is worked out
// beside the window (about 0.1 ms a document), which it would hold too long.
const int summedAtOnceAtMost = 200;

} // namespace

MFastView::MFastView(QWidget* parent)
    : QWidget(parent)
    , m_owner(parent)
{
}

MFastView::~MFastView()
{
    if (m_refreshTimer) {
        m_refreshTimer->disconnect();
        m_refreshTimer->stop();
    }
}

void MFastView::initWidget()
{
    m_pane = new QTextEdit(this);
    m_pane->setReadOnly(true);
    m_pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pane->setUndoRedoEnabled(false);
    m_pane->setFixedWidth(270);
    m_refreshTimer = new QTimer(m_pane);
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &MFastView::doTimeoutRefreshTimer);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_pane, 0, 0);
}

QString MFastView::html() const
{
    return m_pane ? m_pane->toHtml() : QString();
}

bool MFastView::isSumming() const
{
    return m_summing;
}

void MFastView::reloadView()
{
    m_ids.clear();
    m_previousIds.clear();
    m_count = 0;
    ++m_summary;
    watchSelection();
    restartRefreshTimer();
}

void MFastView::watchSelection()
{
    if (m_watching)
        return;
    auto* view = qobject_cast<MRecordDbView*>(m_owner);
    MTableView* table = view ? view->tableView() : nullptr;
    if (!table || !table->selectionModel() || !table->model())
        return;
    m_watching = true;
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MFastView::restartRefreshTimer);
    // A new statement empties the selection without telling it as a change.
    connect(table->model(), &QAbstractItemModel::modelReset, this, &MFastView::restartRefreshTimer);
}

void MFastView::restartRefreshTimer()
{
    m_readIds = true;
    if (m_refreshTimer)
        m_refreshTimer->start(refreshDelayMilliseconds);
}

void MFastView::retrySum()
{
    m_sumWaiting = true;
    if (m_refreshTimer)
        m_refreshTimer->start(refreshDelayMilliseconds);
}

void MFastView::doTimeoutRefreshTimer()
{
    const QString ownerName = m_owner ? m_owner->accessibleName() : QString();
    MTableView* table = nullptr;
    if (ownerName == QLatin1String("MInvoiceDbView_Sell") || ownerName == QLatin1String("MInvoiceDbView_Buy"))
        if (auto* view = qobject_cast<MRecordDbView*>(m_owner))
            table = view->tableView();
    if (!table || !table->model() || !table->selectionModel())
        return;

    if (m_readIds) {
        m_readIds = false;
        // The id's cell of each selected row alone.
        QVector<int> ids;
        const QAbstractItemModel* rows = table->model();
        const QVector<QPair<int, int>> spans = table->selectedRowSpans();
        for (const auto& span : spans) {
            for (int row = span.first; row <= span.second; ++row)
                ids.append(rows->index(row, 0).data(Qt::EditRole).toInt());
        }
        std::sort(ids.begin(), ids.end());
        m_previousIds = m_ids;
        m_ids = ids;
        m_count = ids.size();
        if (m_ids == m_previousIds && m_count > 0 && !m_sumWaiting)
            return;
    }

    m_sumWaiting = false;
    ++m_summary;
    m_summing = false;
    const bool sales = ownerName == QLatin1String("MInvoiceDbView_Sell");
    if (m_count == 0)
        m_pane->clear();
    else if (m_count == 1)
        m_pane->setHtml(MQuickViewHtml::oneDocument(m_ids.first()));
    else if (m_count <= summedAtOnceAtMost)
        m_pane->setHtml(MQuickViewHtml::severalDocuments(m_ids.toList(), sales));
    else
        sumBesideWindow(m_ids.toList(), sales);
}

void MFastView::sumBesideWindow(const QList<int>& ids, bool sales)
{
    const int summary = m_summary;
    const QPointer<MFastView> pane(this);
    const bool started = MDbSideRead::start(
        this,
        [ids, sales](const QSqlDatabase& db) { return QVariant(MQuickViewHtml::severalDocumentsOn(ids, sales, db)); },
        [pane, summary](bool read, const QVariant& html) {
            if (!pane || summary != pane->m_summary)
                return;
            pane->m_summing = false;
            if (read) {
                pane->m_pane->setHtml(html.toString());
                return;
            }
            // A write stopped the sum: it is worked out again once the write is done.
            pane->retrySum();
        });
    // Never summed in place: so many documents would hold the window.
    if (!started && !MDbSideRead::hasFile()) {
        showNote(tr("Nie można podsumować %1 zaznaczonych dokumentów: baza danych nie ma pliku.").arg(ids.size()));
        return;
    }
    if (!started) {
        // The window's connection is inside a transaction, or the read could not begin: tried
        // again at each refresh until it starts.
        retrySum();
        showNote(tr("Podsumowanie %1 zaznaczonych dokumentów czeka na koniec zapisu…").arg(ids.size()));
        return;
    }
    m_summing = true;
    showNote(tr("Trwa podsumowanie %1 zaznaczonych dokumentów…").arg(ids.size()));
}

void MFastView::showNote(const QString& note)
{
    m_pane->setHtml(QStringLiteral("<small><span style=\"color:#808080;\">") + note.toHtmlEscaped()
                    + QStringLiteral("</span></small>"));
}
