#pragma once

#include <QSet>
#include <QSplashScreen>

// The start-up picture with the version and a message drawn over it; a click
// does not close it. It stays on top of every window, so it steps aside while a
// modal window of the start (a question, a message, a dialog) is open, and comes
// back when the last of them closes.
class MSplash : public QSplashScreen
{
    Q_OBJECT

public:
    explicit MSplash(const QPixmap& pixmap = QPixmap(), Qt::WindowFlags f = Qt::WindowFlags());
    ~MSplash() override;

protected:
    void drawContents(QPainter* painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The modal windows open now, which the splash must not cover.
    QSet<QObject*> m_modalWindows;
};
