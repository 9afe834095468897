#include "MAppWnd.h"

#include "data/db/MDbFileIdentity.h"
#include "data/program/MDbStartReads.h"
#include "data/program/MProgramPaths.h"
#include "data/db/MSqliteHandle.h"
#include "views/MMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSqlDatabase>

void MAppWnd::startDailyCheck()
{
    const QString source = pathDbFile;
    const QString target = MProgramPaths::dailyBackupFile();
    m_dailyCheckRunning = MDbStartReads::start(this, [this, source, target](sqlite3* db) {
        const MDbDailyCheck::Result result = MDbDailyCheck::run(db, source, target);
        return std::function<void()>([this, result] { showDailyCheck(result); });
    });
    // No read of its own could begin: checked and copied through the window's connection.
    if (!m_dailyCheckRunning)
        showDailyCheck(MDbDailyCheck::run(MSqliteHandle::of(QSqlDatabase::database()), source, target));
}

void MAppWnd::showDailyCheck(const MDbDailyCheck::Result& result)
{
    m_dailyCheckRunning = false;
    // A failed copy is not told, as the day's copy never was.
    if (result.damage.isEmpty())
        return;
    MDbFileIdentity::refuseDamaged();
    m_dbFileLostTold = true;
    setEnabledMenuActions();
    MMessageBox::show(this, MDbDailyCheck::damaged(pathDbFile, result.damage));
}

// The note goes on the menu bar's row, right of its last menu: there it covers neither
// the lists nor the tips panel at the window's foot. A window too narrow for the whole
// note gets it cut at the right, still clear of the menus. A menu bar outside the
// window (the desktop's own) leaves the window's top right corner, beside the tool bar.
void MAppWnd::placeStartReadsNote()
{
    QMenuBar* bar = menuBar();
    if (bar->isNativeMenuBar() || !bar->isVisible()) {
        m_startReadsNote->adjustSize();
        m_startReadsNote->move(width() - m_startReadsNote->width(), 0);
        return;
    }
    int menusEnd = 0;
    for (QAction* action : bar->actions())
        menusEnd = qMax(menusEnd, bar->actionGeometry(action).right() + 1);
    m_startReadsNote->adjustSize();
    const QPoint barTopLeft = bar->mapTo(this, QPoint(0, 0));
    const int left = qMax(barTopLeft.x() + menusEnd + 10, barTopLeft.x() + bar->width() - m_startReadsNote->width());
    m_startReadsNote->setGeometry(left, barTopLeft.y(), qMax(0, barTopLeft.x() + bar->width() - left), bar->height());
}

void MAppWnd::showStartReadsNote(bool waiting)
{
    if (!waiting) {
        m_startReadsNote->hide();
        QApplication::restoreOverrideCursor();
        return;
    }
    m_startReadsNote->setText(m_dailyCheckRunning ? tr("Trwa sprawdzanie i kopia zapasowa bazy danych…")
                                                  : tr("Trwa odczyt bazy danych…"));
    placeStartReadsNote();
    m_startReadsNote->raise();
    m_startReadsNote->show();
    // The window's thread waits inside the write: painted now or never.
    m_startReadsNote->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
