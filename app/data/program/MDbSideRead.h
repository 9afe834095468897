#pragma once

#include <QVariant>

#include <functional>

class QObject;
class QSqlDatabase;

// A read of the program's database on a worker beside the window, through a Qt connection
// of its own: read-only, with the Polish collation and round_cents as the window's
// connection has them, and temporary tables of its own. It runs as a read that yields
// (MDbStartReads): a write of the window stops it, and its caller then reads again.
namespace MDbSideRead {

// Runs on the worker with the read's connection, inside one read transaction.
using Work = std::function<QVariant(const QSqlDatabase& db)>;
// Runs in the window's thread unless the context is gone: `read` false when the work was
// stopped or its connection could not be made ready, and `result` is then to be dropped.
using Done = std::function<void(bool read, const QVariant& result)>;

// False when no read can start beside the window now: while the window's connection is
// inside a transaction, or for good when it has no file (hasFile()).
bool start(QObject* context, const Work& work, const Done& done);

// Whether the window's connection is open on a file that a read beside it can open; a
// database in memory or in a temporary file has none.
bool hasFile();

} // namespace MDbSideRead
