/*
 * Each override lets the Fusion base draw first and then paints an outline over the result, only
 * for a focused non-flat push button or the frame of a focused item view.
 */
#include "MFocusStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

MFocusStyle::MFocusStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void MFocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button || !(button->state & State_HasFocus)
        || (button->features & QStyleOptionButton::Flat))
        return;
    painter->save();
    painter->setPen(QPen(button->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past a rect's right and bottom, so those
    // sides shrink by one more than the others to keep the frame even.
    painter->drawRect(button->rect.adjusted(3, 3, -4, -4));
    painter->restore();
}

void MFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_Frame || !(option->state & State_HasFocus) || !qobject_cast<const QAbstractItemView*>(widget))
        return;
    painter->save();
    painter->setPen(option->palette.color(QPalette::Highlight));
    painter->setBrush(Qt::NoBrush);
    // Shrinking the right and bottom by one keeps this outline on the frame's own outer pixels.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
