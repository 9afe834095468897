#include "MOptionsWidget.h"

#include "settings/MOptionsItem.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

MOptionsWidget::MOptionsWidget(QWidget* parent)
    : QWidget(parent)
    , m_titleGroup(new QButtonGroup)
{
    m_titleGroup->setExclusive(true);

    // The 1-pixel gaps between the title buttons show the grey background as lines.
    m_titleList = new QWidget;
    m_titleList->setStyleSheet(QStringLiteral("QWidget { background-color: #c0c0c0; }\n"));
    m_titleLayout = new QVBoxLayout(m_titleList);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->setSpacing(1);

    // Made first, so that Tab reaches the titles before the page beside them.
    m_scrollArea = new QScrollArea(this);
    // The titles take the focus; the area round them has nothing of its own to act on.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(m_titleList);

    m_pageArea = new QWidget(this);
    m_pageLayout = new QVBoxLayout(m_pageArea);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->setColumnMinimumWidth(1, 10);
    layout->addWidget(m_scrollArea, 0, 0);
    layout->addWidget(m_pageArea, 0, 2);
}

MOptionsWidget::~MOptionsWidget()
{
    // The page area owns the pages; the items and the group own nothing.
    qDeleteAll(m_items);
    delete m_titleGroup;
}

QSize MOptionsWidget::titlesSize() const
{
    // The buttons' style sheet (bold text, padding) counts only once they are polished.
    m_scrollArea->ensurePolished();
    for (MOptionsItem* item : m_items)
        item->button()->ensurePolished();
    m_titleLayout->invalidate();
    const QSize titles = m_titleList->sizeHint();
    const int frame = 2 * m_scrollArea->frameWidth();
    const QMargins margins = layout()->contentsMargins();
    return QSize(titles.width() + frame, titles.height() + frame + margins.top() + margins.bottom());
}

QSize MOptionsWidget::pagesSize() const
{
    QSize size;
    for (MOptionsItem* item : m_items)
        size = size.expandedTo(item->widget()->minimumSizeHint());
    return size;
}

void MOptionsWidget::setListWidth(int width)
{
    m_scrollArea->setFixedWidth(width);
}

void MOptionsWidget::addItem(const QString& title, QWidget* page)
{
    auto* item = new MOptionsItem(title, page);
    connect(item, &MOptionsItem::selectedWidget, this, &MOptionsWidget::selectedItemWidget);

    // The stretch at the end keeps the titles packed at the top.
    if (m_titleLayout->count() > 1)
        delete m_titleLayout->takeAt(m_titleLayout->count() - 1);
    m_titleLayout->addWidget(item->button());
    m_titleLayout->addStretch(100);
    m_titleGroup->addButton(item->button());
    // As in a radio group, the titles are one Tab stop, the checked title, and the arrows go
    // from title to title; Qt takes the other titles out of the round only once one of them
    // had the focus, so they start out of it. The titles come in their order, ahead of the
    // pages, each joining the round after the one before it.
    if (!m_items.isEmpty()) {
        item->button()->setFocusPolicy(Qt::FocusPolicy(item->button()->focusPolicy() & ~Qt::TabFocus));
        QWidget::setTabOrder(m_items.last()->button(), item->button());
    }
    m_items.append(item);

    // Adopted now, every page takes its place in the Tab round in the order of the titles; a
    // page adopted only when first shown would come after the dialog's buttons.
    page->setParent(m_pageArea);
    page->hide();
    if (m_pageLayout->count() == 0) {
        m_pageLayout->addWidget(page);
        page->show();
        item->button()->setChecked(true);
    }
}

const QList<MOptionsItem*>& MOptionsWidget::items() const
{
    return m_items;
}

void MOptionsWidget::selectedItemWidget(QWidget* widget)
{
    if (m_pageLayout->count() > 0) {
        QLayoutItem* shown = m_pageLayout->takeAt(m_pageLayout->count() - 1);
        if (shown->widget())
            shown->widget()->hide();
        delete shown;
    }
    m_pageLayout->addWidget(widget);
    widget->show();
}
