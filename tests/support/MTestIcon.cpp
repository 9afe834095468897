/*
 * Finds icons that draw little or nothing. drawnPixels() renders an icon at a size and counts the
 * pixels with any alpha, and draws() turns that count into a tenth-of-the-area test. blankIcons()
 * walks a widget's actions, buttons and list or tree views and collects a label, prefixed with
 * `where`, for each icon that fails the test.
 */
#include "MTestIcon.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QSet>
#include <QStyle>
#include <QTreeView>
#include <QWidget>

#include <functional>

int drawnPixels(const QIcon& icon, const QSize& size)
{
    const QPixmap pixmap = icon.pixmap(size);
    // An icon with no pixmap for the size counts as drawing nothing.
    if (pixmap.isNull())
        return 0;
    // The conversion to ARGB32 lets qAlpha read a real alpha channel, whatever format the pixmap
    // had.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++drawn;
        }
    }
    return drawn;
}

namespace {

// Less than a tenth of the square counts as no picture: the sparest of the program's
// own pictures covers a sixth of its own.
bool draws(const QIcon& icon, const QSize& size)
{
    // Multiplying avoids rounding. At 16×16 an icon needs at least 26 visible pixels, since 26×10
    // = 260 ≥ 256 while 25×10 = 250 is not.
    return drawnPixels(icon, size) * 10 >= size.width() * size.height();
}

} // namespace

QStringList blankIcons(QWidget* widget, const QString& where)
{
    QStringList blank;
    const auto note = [&blank, &where](const QString& text) {
        const QString entry = where + QStringLiteral(": ") + text;
        // Duplicate entries are dropped, so items that share a label are listed once.
        if (!blank.contains(entry))
            blank << entry;
    };

    // Actions belong to the widgets that show them (menus, toolbars) or are children.
    QSet<QAction*> actions;
    // The widget itself is included, so actions added to it directly count as well as those of its
    // descendants. The set keeps an action shared by several widgets only once.
    const QList<QWidget*> widgets = QList<QWidget*>{widget} + widget->findChildren<QWidget*>();
    for (QWidget* shown : widgets) {
        for (QAction* action : shown->actions())
            actions.insert(action);
    }
    for (QAction* action : widget->findChildren<QAction*>())
        actions.insert(action);
    for (QAction* action : qAsConst(actions)) {
        // An action's icon must draw at both 16 and 24 pixels; a null icon is skipped.
        if (!action->icon().isNull()
            && (!draws(action->icon(), QSize(16, 16)) || !draws(action->icon(), QSize(24, 24))))
            note(action->text());
    }

    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        // Buttons are checked at their own icon size, and a button with no text is named by its
        // tooltip.
        if (!button->icon().isNull() && !draws(button->icon(), button->iconSize()))
            note(button->text().trimmed().isEmpty() ? button->toolTip() : button->text().trimmed());
    }

    // The tiles of the choosers and the entries of the filter trees; the record lists' rows
    // carry no pictures.
    for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
        const auto* list = qobject_cast<QListView*>(view);
        // Only list and tree views that have a model are checked; other item views are skipped.
        if (!view->model() || (!list && !qobject_cast<QTreeView*>(view)))
            continue;
        QSize size = view->iconSize();
        // With no icon size set, the style's metric supplies one: the icon-view size for a list in
        // icon mode, the small icon size otherwise.
        if (!size.isValid()) {
            const bool tiles = list && list->viewMode() == QListView::IconMode;
            const int side = view->style()->pixelMetric(tiles ? QStyle::PM_IconViewIconSize : QStyle::PM_SmallIconSize,
                                                        nullptr, view);
            size = QSize(side, side);
        }
        // Walks every row depth-first, in column 0 only, and recurses into each row's children, so
        // nested tree entries are checked too.
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < view->model()->rowCount(parent); ++row) {
                const QModelIndex index = view->model()->index(row, 0, parent);
                const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
                if (!icon.isNull() && !draws(icon, size))
                    note(index.data().toString());
                walk(index);
            }
        };
        walk(QModelIndex());
    }
    return blank;
}
