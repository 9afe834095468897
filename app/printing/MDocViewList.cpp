/*
 * Builds the widgets shared by the document-view choosers. These are an icon list whose items
 * carry their marking number under Qt::UserRole + 1, a labelled option row and an OK/cancel row.
 * The marking chosen in the list is handed to the opening list's slot by name. create fills the
 * model before showing it, focusFirst is meant to follow, and chosen and removeFirst read the same
 * data role that create writes.
 */
#include "MDocViewList.h"

#include "data/program/MOptions.h"
#include "views/MEnterKeyFilter.h"
#include "views/MListFont.h"

#include <QFont>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

namespace MDocViewList {

QString itemText(int docView)
{
    // Markings 1 to 5 have their own text; any other number, including 0, gets "Bez opisu".
    switch (docView) {
    case 1:
        return QObject::tr("Oryginał");
    case 2:
        return QObject::tr("Kopia");
    case 3:
        return QObject::tr("Oryginał i Kopia");
    case 4:
        return QObject::tr("Oryginał / Kopia");
    case 5:
        return QObject::tr("Bez opisu x2");
    default:
        return QObject::tr("Bez opisu");
    }
}

bool offersOriginalCopy()
{
    // An empty or non-numeric option converts to 0, which turns the offer off.
    return MOptions::option(QStringLiteral("SHOW_VIEW_ORIGINAL_COPY")).toInt() != 0;
}

QListView* create(QWidget* parent, QStandardItemModel* model, const QList<int>& docViews)
{
    for (int docView : docViews) {
        auto* item = new QStandardItem(QIcon(QStringLiteral(":/resource/invoice_32_32.png")), itemText(docView));
        // removeFirst reads this same role. Items are appended after any rows the model already
        // holds.
        item->setData(docView, Qt::UserRole + 1);
        model->appendRow(item);
    }
    auto* list = new QListView(parent);
    list->setViewMode(QListView::IconMode);
    list->setWordWrap(true);
    list->setWrapping(true);
    // The 110-pixel cell matches the stylesheet's item: 100 pixels plus a 5-pixel margin on each
    // side.
    list->setGridSize(QSize(110, 110));
    list->setDragEnabled(false);
    list->setFont(QFont(QStringLiteral("Arial"), listFontSize(), QFont::Normal));
    list->setFixedSize(465, 225);
    list->setStyleSheet(QStringLiteral(
        "QListView::item { width: 100px; height: 100px; background-color: qlineargradient(x1: 0, y1: 0, x2: 0, "
        "y2: 1, stop: 0 #ffffff, stop: 1 #f0f0f0); color: #000000; border-color: #c0c0c0; border-width: 1px; "
        "border-radius: 3px; border-style: solid; padding: 5px 2px 5px 2px; margin: 5px; }\n"
        "QListView::item:selected { background-color: #2080e0; color: #ffffff; }\n"
        "QListView::item:hover { background-color: #3399ff; color: #ffffff; }\n"));
    list->setModel(model);
    return list;
}

void focusFirst(QListView* list)
{
    MEnterKeyFilter::focusFirstItem(list);
    // The current index alone is not a selection; selecting it lets chosen() find it through the
    // selection model too.
    list->selectionModel()->select(list->currentIndex(), QItemSelectionModel::ClearAndSelect);
}

QModelIndex chosen(const QListView* list)
{
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    // Prefers the first selected row and falls back to the current index.
    return selected.isEmpty() ? list->currentIndex() : selected.first();
}

void removeFirst(QStandardItemModel* model, int docView)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->item(row)->data(Qt::UserRole + 1).toInt() == docView) {
            // The return stops after the first match, so the rows that shift up after the removal
            // are never visited.
            model->removeRow(row);
            return;
        }
    }
}

QWidget* optionRow(QWidget* parent, const QString& label, QWidget* box)
{
    auto* row = new QWidget(parent);
    auto* text = new QLabel(QStringLiteral("<b>") + label + QStringLiteral("</b>"), row);
    text->setTextFormat(Qt::RichText);
    text->setFixedWidth(250);
    text->setWordWrap(true);
    // The grid would give the label the height of its text on one line; wrapped, it ran
    // into the row above at larger font sizes.
    text->setMinimumHeight(text->heightForWidth(text->width()));
    box->setParent(row);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(text, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(box, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    // Empty column 1 serves as a 15-pixel gap. Column 2 takes the spare width, and row 0 adds 5
    // pixels above.
    grid->setColumnMinimumWidth(1, 15);
    grid->setColumnStretch(2, 1);
    grid->setRowMinimumHeight(0, 5);
    return row;
}

QWidget* buttonRow(QWidget* parent, QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QWidget(parent);
    ok->setParent(row);
    cancel->setParent(row);
    ok->setText(QObject::tr("OK"));
    ok->setIcon(QIcon(QStringLiteral(":/resource/ok_btn_16_16.png")));
    cancel->setText(QObject::tr("Anuluj"));
    cancel->setIcon(QIcon(QStringLiteral(":/resource/cancel_btn_16_16.png")));
    ok->setFixedSize(70, 25);
    cancel->setFixedSize(70, 25);
    // OK starts disabled; enabling it is left to the chooser.
    ok->setEnabled(false);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The stretching empty row 0 pushes the buttons to the bottom.
    grid->setRowStretch(0, 1);
    grid->setColumnMinimumWidth(1, 5);
    grid->addWidget(ok, 1, 0, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(cancel, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    return row;
}

void startJob(QWidget* list, const char* job, int docView)
{
    // invokeMethod looks the slot up by name with one int argument and returns false when there is
    // none. A null list is logged the same way.
    if (!list || !QMetaObject::invokeMethod(list, job, Q_ARG(int, docView)))
        qWarning("The document chooser's list has no slot %s(int)", job);
}

} // namespace MDocViewList
