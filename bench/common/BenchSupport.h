#pragma once

// What the benches share: this process's memory, a wall and CPU clock, and waiting for the event
// loop to paint or to come to rest. Linux's (/proc, thread CPU clocks).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace Bench {

// Resident and peak resident memory in KiB; the peak can be reset.
inline long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The peak a stretch of work adds to what was resident at its start.
struct Memory {
    long start = 0;
    void begin()
    {
        resetPeak();
        start = statusKiB("VmRSS:");
    }
    double peakMiB() const { return (statusKiB("VmHWM:") - start) / 1024.0; }
};

struct Lap {
    double wall = 0;
    double cpu = 0;     // this thread's
    double allCpu = 0;  // every thread's of the process: work moved off the UI thread counts here
};

// Wall time and CPU time: on a shared machine the CPU times show the work itself.
struct Clock {
    QElapsedTimer wall;
    double cpuStart = 0;
    double allStart = 0;
    static double msOf(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }
    static double cpuMs() { return msOf(CLOCK_THREAD_CPUTIME_ID); }
    void start()
    {
        cpuStart = cpuMs();
        allStart = msOf(CLOCK_PROCESS_CPUTIME_ID);
        wall.start();
    }
    void restart() { start(); }
    Lap lap() const
    {
        return {wall.nsecsElapsed() / 1e6, cpuMs() - cpuStart, msOf(CLOCK_PROCESS_CPUTIME_ID) - allStart};
    }
};

// Laps of one kind of step.
struct Laps {
    std::vector<Lap> all;
    template <typename Pick>
    static Lap each(const std::vector<Lap> &laps, Pick pick)
    {
        return {pick(laps, &Lap::wall), pick(laps, &Lap::cpu), pick(laps, &Lap::allCpu)};
    }
    Lap mean() const
    {
        return each(all, [](const std::vector<Lap> &laps, double Lap::*member) {
            double sum = 0;
            for (const Lap &lap : laps)
                sum += lap.*member;
            return laps.empty() ? 0 : sum / double(laps.size());
        });
    }
    Lap median() const
    {
        return each(all, [](const std::vector<Lap> &laps, double Lap::*member) {
            std::vector<double> values;
            for (const Lap &lap : laps)
                values.push_back(lap.*member);
            std::sort(values.begin(), values.end());
            return values.empty() ? 0 : values[values.size() / 2];
        });
    }
    Lap worst() const
    {
        return each(all, [](const std::vector<Lap> &laps, double Lap::*member) {
            double most = 0;
            for (const Lap &lap : laps)
                most = std::max(most, lap.*member);
            return most;
        });
    }
};

// Runs the event loop until `window` has painted a frame for which `ready` holds (checked at each
// paint), and the events queued by then are handled; false when none came within `timeoutMs`.
inline bool waitForFrame(QWidget *window, const std::function<bool()> &ready = {}, int timeoutMs = 60000)
{
    class Watch : public QObject
    {
    public:
        Watch(QWidget *window, const std::function<bool()> &ready, QEventLoop &loop)
            : _window(window), _ready(ready), _loop(loop)
        {
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !painted && watched->isWidgetType() &&
                (watched == _window || _window->isAncestorOf(static_cast<QWidget *>(watched))) &&
                (!_ready || _ready())) {
                painted = true;
                // After the rest of this frame's painting.
                QTimer::singleShot(0, &_loop, [this] { _loop.quit(); });
            }
            return false;
        }
        bool painted = false;

    private:
        QPointer<QWidget> _window;
        const std::function<bool()> &_ready;
        QEventLoop &_loop;
    };
    QEventLoop loop;
    Watch watch(window, ready, loop);
    qApp->installEventFilter(&watch);
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.quit(); });
    loop.exec();
    qApp->removeEventFilter(&watch);
    return watch.painted;
}

// Runs the event loop for `ms` (0: until what is queued now is handled, deferred deletes too).
inline void runLoopFor(int ms = 0)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.quit(); });
    loop.exec();
}

} // namespace Bench
