/*
 * Lists the enabled, non-separator entries of the context menu a widget opens for a mouse request
 * at its point (5, 5). The entries are read while the menu's own loop runs, and then the menu is
 * closed.
 */
#include "MTestContextMenu.h"

#include "MTestModalWork.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

QStringList enabledContextMenuEntries(QWidget* widget)
{
    QStringList seen;
    // The menu runs its own event loop: it is read and closed from within it.
    const MTestModalWork read(
        QStringLiteral("the context menu"), [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
        [&seen](QWidget* menu) {
            for (QAction* action : menu->actions()) {
                // Separators are actions of the menu too, but they carry no text that a user could
                // pick.
                if (action->isEnabled() && !action->isSeparator())
                    seen.append(action->text());
            }
            menu->close();
        });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &event);
    return seen;
}
