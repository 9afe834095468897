/*
 * Splash screen that draws its own frame, version line and message. It watches the Show and Hide
 * events of the whole application to step aside for modal windows. The filter is installed in the
 * constructor and removed in the destructor, and it never consumes an event.
 */
#include "MSplash.h"

#include "data/program/MProgramVersion.h"
#include "views/MListFont.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

MSplash::MSplash(const QPixmap& pixmap, Qt::WindowFlags f)
    : QSplashScreen(pixmap, f)
{
    QCoreApplication::instance()->installEventFilter(this);
}

MSplash::~MSplash()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void MSplash::drawContents(QPainter* painter)
{
    painter->setPen(Qt::black);
    // The rectangle is shrunk by one pixel on the right and bottom so that the frame's pen stays
    // inside the contents rectangle.
    painter->drawRect(contentsRect().adjusted(0, 0, -1, -1));

    painter->setPen(Qt::white);

    // Both sizes follow the list font: with a list size of 10, the version is drawn at 13 points
    // and the message at 8.
    QFont versionFont(QStringLiteral("Arial"), listFontSize() + 3, QFont::Bold);
    versionFont.setStyleStrategy(QFont::PreferAntialias);
    painter->setFont(versionFont);
    painter->drawText(QPoint(10, 135), tr("Wersja") + QLatin1Char(' ') + MProgramVersion::versionText());

    QFont messageFont(QStringLiteral("Arial"), listFontSize() - 2, QFont::Normal);
    messageFont.setStyleStrategy(QFont::PreferAntialias);
    painter->setFont(messageFont);
    painter->drawText(QRect(10, 220, 200, 50), Qt::TextWordWrap, message());
}

void MSplash::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, and its handler would hide the splash on a click.
    event->ignore();
}

bool MSplash::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (type == QEvent::Show) {
        if (widget && widget != this && widget->isWindow() && widget->windowModality() != Qt::NonModal) {
            // Hidden before the window itself shows, so that it comes up clear of the splash.
            m_modalWindows.insert(watched);
            hide();
        }
    } else if (m_modalWindows.remove(watched) && m_modalWindows.isEmpty()) {
        show();
    }
    return false;
}
