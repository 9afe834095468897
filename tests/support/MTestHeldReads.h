#pragma once

#include <atomic>
#include <memory>

// Holds every read beside the window back on its worker, before its work, until released
// (through MDbStartReads' hook), so that a test sees the window while a read is under way.
// Going, it releases the reads, waits for them (MDbStartReads::cancel()) and removes the
// hook: a check that fails between leaves no worker held and no hook behind. A read is held
// at most as long as a test waits for anything, and no longer once a write asks it to stop.
class MTestHeldReads
{
public:
    MTestHeldReads();
    ~MTestHeldReads();
    MTestHeldReads(const MTestHeldReads&) = delete;
    MTestHeldReads& operator=(const MTestHeldReads&) = delete;

    // Reads that reach their work from now on wait for release().
    void hold();
    // Lets the held reads and those to come go on.
    void release();

private:
    // Shared with the hook, which a worker may still run while this object goes.
    std::shared_ptr<std::atomic<bool>> m_held;
};
