#pragma once

#include <QString>

#include <functional>

// SQLite's file layer `over` (null: SQLite's own) with a test's hook run once
// at a chosen step, the moment another account would act: after SQLite has
// turned a path into the name it is to open, before it opens it; or when it
// asks whether a file exists, as a read of a database begins (SQLite looks
// for a journal left behind).
class MTestHookedVfs
{
public:
    enum class Step
    {
        NameFound,
        ExistenceAsked,
    };

    // Registers the layer, in place of the one installed before, and gives its
    // name for sqlite3_open_v2(); `hook` runs once, at `step`, with the name
    // SQLite found or asked about. Null when SQLite refused it.
    static const char* install(const char* over, Step step, const std::function<void(const QString&)>& hook);
};
