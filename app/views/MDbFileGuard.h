#pragma once

#include <QCoreApplication>
#include <QString>

class QWidget;

// The windows' side of MDbFileIdentity: a write into a database file that is
// no longer at its path, or was found damaged, is refused with a message that
// names the path and the reason, and the main window stops offering what writes.
class MDbFileGuard
{
    Q_DECLARE_TR_FUNCTIONS(MDbFileGuard)

public:
    // False while the open database accepts writes. Else tells
    // the user over `parent`, has the main window among its parents take back
    // the operations that write, and returns true: the caller writes nothing
    // and keeps what was typed.
    static bool refuses(QWidget* parent);

    static QString title();
    // Names the path and the reason, and says that nothing is written any more.
    static QString message();
};
