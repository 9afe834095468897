#pragma once

#include <QObject>

class QAbstractItemView;

// The keys of a check list (MSelectListModel) or filter tree (MSqlQueryTreeModel), which
// the mouse ticks by a click on a row's mark: Space and Enter tick the current row the
// same way, through its model, whichever model the view shows at the time. The keys
// are taken from the view, so that Enter does not also press a dialog's default button.
class MCheckKeys : public QObject
{
    Q_OBJECT

public:
    // Watches `view`; the filter is the view's child.
    static void install(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MCheckKeys(QAbstractItemView* view);

    // Ticks the current row as a click on its mark does; false when the view shows no
    // check model or has no current row.
    bool tickCurrentRow() const;

    QAbstractItemView* m_view;
};
