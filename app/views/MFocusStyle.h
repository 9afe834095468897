#pragma once

#include <QProxyStyle>

// The program's style: Fusion, with a focus mark where Fusion shows none. Fusion draws a
// default push button as it draws a focused one, so a dialog's only button looked the same
// whether Tab had reached it or not; and a list shows the focus only on its current row, so
// a list without rows showed none at all. Here a push button with the focus draws a frame
// inside its edge, and a list with the focus draws its own frame in the highlight colour,
// as Fusion does for a line edit.
class MFocusStyle : public QProxyStyle
{
public:
    MFocusStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
