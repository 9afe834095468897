#pragma once

#include <QScrollArea>

// A list's side pane (its filter panel) in a scroll area of its own: on a screen
// too low for the whole pane it scrolls, instead of holding the main window taller
// than the screen. The area is as wide as the pane wants, and wider by the scroll
// bar while the bar shows; it takes no focus of its own.
class MSidePaneArea : public QScrollArea
{
    Q_OBJECT

public:
    MSidePaneArea(QWidget* pane, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int areaWidth() const;
};
