#pragma once

#include <QModelIndex>
#include <QObject>

class QAbstractItemView;

// Enter on a list of choices acts on the focused item, as a double click does.
// The key is taken from the list, so that the dialog's default button does not
// act on it a second time.
class MEnterKeyFilter : public QObject
{
    Q_OBJECT

public:
    // Watches `view`; the filter is the view's child.
    static MEnterKeyFilter* install(QAbstractItemView* view);
    // Gives `view` the keyboard focus on its first item, without selecting it, so
    // that Enter acts on that item before any other key was pressed.
    static void focusFirstItem(QAbstractItemView* view);

signals:
    void enterPressed(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MEnterKeyFilter(QAbstractItemView* view);

    QAbstractItemView* m_view;
};
