#pragma once

#include <QObject>
#include <QProgressDialog>

// The progress of an import in a modal dialog with "Anuluj", kept alive
// also while SQLite runs one long line: then the connection must run
// nothing else, so the timers of every other object wait until the line is
// done (a timer left waiting fires again later).
class MImportProgress : public QObject
{
    Q_OBJECT

public:
    MImportProgress(QWidget* parent, const QString& fileName);
    ~MImportProgress() override;

    // Shows `done` (0 to 1) and lets the dialog answer; false once the user cancelled.
    bool keepGoing(double done);
    // Takes the dialog away before a question or the report; it stays away until
    // the next keepGoing().
    void finish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void holdTimers(bool hold);

    QProgressDialog m_dialog;
    bool m_holdingTimers = false;
};
