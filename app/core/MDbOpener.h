#pragma once

#include "data/program/MDbOpening.h"

#include <QString>

class QWidget;

// MDbOpening for the main window: the same work, with what it has to tell
// shown in a message box over `parent`.
class MDbOpener
{
public:
    using Outcome = MDbOpening::Outcome;
    using Steps = MDbOpening::Steps;

    // MDbOpening::createConnection, a failure shown in a critical box; while
    // another program holds the file, the box asks to try again or to close.
    // `closed` (when given) tells that the user chose to close.
    static bool createConnection(const QString& path, bool* closed = nullptr);

    static int dbNumMajor() { return MDbOpening::dbNumMajor(); }
    static int dbNumMinor() { return MDbOpening::dbNumMinor(); }
    static int dbCheckNumMajor() { return MDbOpening::dbCheckNumMajor(); }
    static int dbCheckNumMinor() { return MDbOpening::dbCheckNumMinor(); }
    static QString cleanDb() { return MDbOpening::cleanDb(); }
    static QStringList writeSellerLogos(const QString& pathTemp) { return MDbOpening::writeSellerLogos(pathTemp); }

    MDbOpener(QWidget* parent, const QString& pathTemp, const Steps& steps);

    // MDbOpening::open; while another program holds the file the user is
    // asked to try again (the opening runs anew) or to close (Busy).
    Outcome open();

private:
    QWidget* m_parent;
    MDbOpening m_opening;
};
