/*
 * Sizes a scroll area around one pane: its width is the pane's widest size hint, capped by the
 * pane's maximum width, plus the vertical bar's width while that bar is shown. The filter on the
 * bar asks the layout to recompute geometry each time the bar shows or hides, so the width follows
 * it.
 */
#include "MSidePaneArea.h"

#include <QEvent>
#include <QScrollBar>

MSidePaneArea::MSidePaneArea(QWidget* pane, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed horizontal policy makes the layout give exactly the width from areaWidth().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setWidgetResizable(true);
    setWidget(pane);
    verticalScrollBar()->installEventFilter(this);
}

QSize MSidePaneArea::sizeHint() const
{
    return QSize(areaWidth(), widget()->sizeHint().height());
}

QSize MSidePaneArea::minimumSizeHint() const
{
    return QSize(areaWidth(), QScrollArea::minimumSizeHint().height());
}

bool MSidePaneArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

int MSidePaneArea::areaWidth() const
{
    const QWidget* pane = widget();
    const int wanted = qMax(pane->sizeHint().width(), qMax(pane->minimumSizeHint().width(), pane->minimumWidth()));
    // isVisibleTo(this) counts the bar even while the area itself is still hidden.
    const int bar = verticalScrollBar()->isVisibleTo(this) ? verticalScrollBar()->sizeHint().width() : 0;
    return qMin(wanted, pane->maximumWidth()) + bar;
}
