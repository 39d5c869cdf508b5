#include "Platform/Workers.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

Q_GLOBAL_STATIC(QThreadPool, g_workers)

// Called by ~QCoreApplication: no worker outlives the objects it may answer to.
void waitForWorkers()
{
    if (g_workers.exists())
        g_workers->waitForDone();
}

} // namespace

QThreadPool *Workers::pool()
{
    static const bool waitsAtExit = [] {
        qAddPostRoutine(waitForWorkers);
        return true;
    }();
    Q_UNUSED(waitsAtExit);
    return g_workers();
}
