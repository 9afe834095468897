#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

class QTextEdit;
class QTimer;

// The side pane "Szybki podgląd" of the document lists: shortly after its owner's
// selection changes, or a change notice arrives, it shows a summary of the selected
// documents. A large selection is summed beside the window, on a connection of its own,
// never in the window's thread; the summary is shown when done, and one of a selection
// changed meanwhile is dropped.
class MFastView : public QWidget
{
    Q_OBJECT

public:
    explicit MFastView(QWidget* parent);
    ~MFastView() override;

    QString html() const;
    // Whether a summary is being worked out beside the window.
    bool isSumming() const;

public slots:
    void initWidget();
    // Forgets the last selection so that the summary is built anew.
    void reloadView();

private slots:
    void doTimeoutRefreshTimer();

private:
    // Refreshes the summary shortly, reading the selected ids anew.
    void restartRefreshTimer();
    // Tries a refused sum of m_ids again shortly, without reading the ids anew.
    void retrySum();
    // Follows the selection of the owner's table once it has one.
    void watchSelection();
    void sumBesideWindow(const QList<int>& ids, bool sales);
    // Shows `note`, plain text, in grey in place of a summary.
    void showNote(const QString& note);

    QTextEdit* m_pane = nullptr;
    int m_count = 0;
    // The ids of the selected documents, ascending, as last read and the time before.
    QVector<int> m_ids;
    QVector<int> m_previousIds;
    QTimer* m_refreshTimer = nullptr;
    // Whether the next refresh reads the selected ids, and whether it sums m_ids
    // again even when they are the ones read before.
    bool m_readIds = false;
    bool m_sumWaiting = false;
    QWidget* const m_owner;
    bool m_watching = false;
    // Counts the summaries asked for: a summary worked out beside the window is shown
    // only when none was asked for after it.
    int m_summary = 0;
    bool m_summing = false;
};
