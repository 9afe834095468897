/*
 * Installs a before-work hook in MDbStartReads. The hook sleeps in 5 ms steps while the shared
 * flag is set, the worker's stop flag is unset and the time limit is not reached. The flag starts
 * true, so reads are held from construction, not only after hold().
 */
#include "MTestHeldReads.h"

#include "MTestActiveWindow.h"
#include "data/program/MDbStartReads.h"

#include <QElapsedTimer>
#include <QThread>

MTestHeldReads::MTestHeldReads()
    : m_held(std::make_shared<std::atomic<bool>>(true))
{
    // The hook captures its own copy of the shared pointer, so the flag outlives this object while
    // a worker still runs the hook.
    const std::shared_ptr<std::atomic<bool>> held = m_held;
    MDbStartReads::setBeforeWork([held](const std::atomic<bool>* stop) {
        QElapsedTimer waited;
        waited.start();
        while (held->load() && !(stop && stop->load()) && waited.elapsed() < unreachableMilliseconds)
            QThread::msleep(5);
    });
}

MTestHeldReads::~MTestHeldReads()
{
    release();
    // The workers run the hook: it is removed only once none runs.
    MDbStartReads::cancel();
    MDbStartReads::setBeforeWork(nullptr);
}

void MTestHeldReads::hold()
{
    m_held->store(true);
}

void MTestHeldReads::release()
{
    m_held->store(false);
}
