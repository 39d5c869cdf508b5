#pragma once

// What the benches share: this process's memory, a wall and CPU clock, awaiting a paint or the
// event loop at rest, and running a bench as one coroutine. Linux's (/proc, thread CPU clocks).

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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
    double cpu = 0;    // this thread's
    double allCpu = 0; // every thread's of the process: work moved off the UI thread counts here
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
    template <typename Pick> static Lap each(const std::vector<Lap> &laps, Pick pick)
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

// Every bench runs as one coroutine on the application's own event loop, started by
// runScaled: it awaits a painted frame, a condition or the loop's next turn, and nothing runs
// an event loop of its own, so no page's handler ever runs inside another's.

// Ends once, with the first outcome it is given, and resumes the coroutine that awaits it right
// there: from the zero timer or the timeout that ended it, never from inside a paint. Awaited
// through `wait()`, which points at it wherever the coroutine machinery copies it to.
class Ending
{
public:
    Ending() = default;
    Q_DISABLE_COPY_MOVE(Ending)

    void end(bool met)
    {
        if (_ended)
            return;
        _ended = true;
        _met = met;
        if (_waiting)
            std::exchange(_waiting, {}).resume();
    }
    bool ended() const { return _ended; }

    struct Wait {
        Ending *ending;
        bool await_ready() const noexcept { return ending->_ended; }
        void await_suspend(std::coroutine_handle<> waiting) const noexcept { ending->_waiting = waiting; }
        bool await_resume() const noexcept { return ending->_met; }
    };
    Wait wait() { return Wait{this}; }

private:
    std::coroutine_handle<> _waiting;
    bool _ended = false;
    bool _met = false;
};

// Completes once `window` has painted a frame for which `ready` holds (asked at each paint)
// and the rest of that frame's painting is done: true; false when none came within `timeoutMs`.
inline QCoro::Task<bool> frame(QWidget *window, std::function<bool()> ready, int timeoutMs = 60000)
{
    class Watch : public QObject
    {
    public:
        Watch(QWidget *window, const std::function<bool()> &ready, Ending &ending)
            : _window(window), _ready(ready), _ending(ending)
        {
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !_painted && _window && watched->isWidgetType() &&
                (watched == _window || _window->isAncestorOf(static_cast<QWidget *>(watched))) &&
                (!_ready || _ready())) {
                _painted = true;
                // After the rest of this frame's painting.
                QTimer::singleShot(0, this, [this] { _ending.end(true); });
            }
            return false;
        }

    private:
        QPointer<QWidget> _window;
        const std::function<bool()> &_ready;
        Ending &_ending;
        bool _painted = false;
    };
    Ending ending;
    Watch watch(window, ready, ending);
    qApp->installEventFilter(&watch);
    QTimer::singleShot(timeoutMs, &watch, [&ending] { ending.end(false); });
    const Ending::Wait painting = ending.wait();
    const bool painted = co_await painting;
    qApp->removeEventFilter(&watch);
    co_return painted;
}

// Any frame `window` paints.
inline QCoro::Task<bool> frame(QWidget *window, int timeoutMs = 60000)
{
    const std::function<bool()> always;
    const bool painted = co_await frame(window, always, timeoutMs);
    co_return painted;
}

// Completes once `done` holds, asked each time the event loop has nothing left to do and is
// about to sleep: no polling timer wakes it, and nothing spins. False when `timeoutMs` passed
// first.
inline QCoro::Task<bool> until(std::function<bool()> done, int timeoutMs = 120000)
{
    if (done())
        co_return true;
    Ending ending;
    QObject context;
    bool met = false;
    // Asked as the loop is about to sleep; the bench goes on from the loop's next turn.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &context,
                     [&context, &ending, &done, &met] {
                         if (!met && done()) {
                             met = true;
                             QTimer::singleShot(0, &context, [&ending] { ending.end(true); });
                         }
                     });
    QTimer::singleShot(timeoutMs, &context, [&ending] { ending.end(false); });
    const Ending::Wait waiting = ending.wait();
    const bool ended = co_await waiting;
    co_return ended;
}

// Lets the event loop run for `ms` (0: until what is queued now is handled).
inline QCoro::Task<> turn(int ms = 0)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

// `--scale N` (or `--scale=N`) on the command line: N times today's sizes (1 when absent).
inline int scaleArgument(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            return std::max(1, std::atoi(argv[i + 1]));
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            return std::max(1, std::atoi(argv[i] + 8));
    }
    return 1;
}

// The longest time the UI thread went without coming back to its event loop, and the thread's
// CPU time within it (the work that blocked the window, against time the machine gave to
// others). The loop counts its own turns; a thread of the probe's own looks every millisecond
// whether that count moved, and reads from /proc whether the UI thread sleeps in its wait. A
// timer on the UI thread would wake it a thousand times a second instead, and on a virtual
// machine those wake-ups alone cost it more CPU than many a step it measures. Made on the UI
// thread; exits the bench when the thread's state cannot be read.
class BlockProbe
{
public:
    BlockProbe()
    {
        pthread_getcpuclockid(pthread_self(), &_uiClock);
        const std::string path = "/proc/self/task/" + std::to_string(gettid()) + "/status";
        _status = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (_status < 0 || !sleeping()) {
            std::fprintf(stderr, "bench: cannot measure UI blocks: %s cannot be read\n", path.c_str());
            std::exit(1);
        }
    }
    ~BlockProbe()
    {
        stop();
        ::close(_status);
    }
    BlockProbe(const BlockProbe &) = delete;
    BlockProbe &operator=(const BlockProbe &) = delete;

    void start()
    {
        stop();
        longestMs = 0;
        cpuInLongestMs = 0;
        _turn = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                 [this] { _turns.fetch_add(1, std::memory_order_relaxed); });
        _watching = true;
        _watcher = std::thread([this] { watch(); });
    }
    void stop()
    {
        if (!_watcher.joinable())
            return;
        _watching = false;
        _watcher.join();
        QObject::disconnect(_turn);
    }
    double longestMs = 0;
    double cpuInLongestMs = 0;

private:
    // Whether the UI thread sleeps now (waiting for events, mostly); nothing when unreadable.
    std::optional<bool> sleeping() const
    {
        char text[4096];
        const ssize_t size = ::pread(_status, text, sizeof text - 1, 0);
        if (size <= 0)
            return std::nullopt;
        text[size] = '\0';
        const char *state = std::strstr(text, "State:");
        if (!state)
            return std::nullopt;
        state += 6;
        state += std::strspn(state, " \t");
        return *state == 'S' || *state == 'D' || *state == 'I';
    }
    double uiCpuMs() const
    {
        timespec now{};
        clock_gettime(_uiClock, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }
    void watch()
    {
        QElapsedTimer wall;
        wall.start();
        double fromWall = 0;
        double fromCpu = uiCpuMs();
        unsigned long turns = _turns.load(std::memory_order_relaxed);
        const auto ended = [&](double nowWall, double nowCpu) {
            if (nowWall - fromWall > longestMs) {
                longestMs = nowWall - fromWall;
                cpuInLongestMs = nowCpu - fromCpu;
            }
            fromWall = nowWall;
            fromCpu = nowCpu;
        };
        while (_watching.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const unsigned long now = _turns.load(std::memory_order_relaxed);
            const double nowWall = wall.nsecsElapsed() / 1e6;
            const double nowCpu = uiCpuMs();
            // The loop turned since the last look, or waits now: a stretch ended, and the next
            // one starts no earlier than now.
            if (now != turns || sleeping().value_or(true))
                ended(nowWall, nowCpu);
            turns = now;
        }
        // The stretch the UI thread is in as it stops the probe.
        ended(wall.nsecsElapsed() / 1e6, uiCpuMs());
    }

    clockid_t _uiClock{};
    int _status = -1;
    std::atomic<unsigned long> _turns{0};
    QMetaObject::Connection _turn;
    std::atomic<bool> _watching{false};
    std::thread _watcher;
};

// The figures of one run at one scale, in the order they were taken.
struct Figure {
    std::string name;
    double value = 0;
    double goal = 0; // for the larger run; 0: none
    std::string unit = "ms";
};
using Figures = std::vector<Figure>;

inline void add(Figures &figures, std::string name, double value, double goal = 0, std::string unit = "ms")
{
    figures.push_back({std::move(name), value, goal, std::move(unit)});
}

inline void addLap(Figures &figures, const std::string &name, const Lap &lap, double goal = 0)
{
    add(figures, name + ", ui cpu", lap.cpu, goal);
    add(figures, name + ", all threads cpu", lap.allCpu);
    add(figures, name + ", wall", lap.wall);
}

// The longest UI block a probe saw and the UI CPU inside it, as two figures under `name`.
inline void addBlock(Figures &figures, const std::string &name, double longestMs, double cpuInLongestMs,
                     double goal = 0)
{
    add(figures, "  longest UI block " + name, longestMs, goal);
    add(figures, "  UI cpu in that block", cpuInLongestMs, goal);
}

inline void addBlock(Figures &figures, const std::string &name, const BlockProbe &probe, double goal = 0)
{
    addBlock(figures, name, probe.longestMs, probe.cpuInLongestMs, goal);
}

// Says on stderr why `bench` cannot measure and answers no figures: runScaled then exits
// non-zero. A bench never prints a figure it did not take.
inline Figures cannotMeasure(const char *bench, const std::string &why)
{
    std::fprintf(stderr, "%s: cannot measure: %s\n", bench, why.c_str());
    return {};
}

// Each figure at today's size and at `scale` times it side by side, with their ratio: the
// baseline ran in this process, so the ratio holds on a loaded machine where times do not.
inline void printSideBySide(const char *bench, int scale, const Figures &base, const Figures &scaled)
{
    std::printf("%s: 1x and %dx in one process (cpu figures are the work; wall times depend on the machine's load)\n",
                bench, scale);
    std::printf("  %-58s %12s %12s %8s %8s\n", "", "1x", (std::to_string(scale) + "x").c_str(), "ratio", "goal");
    for (size_t i = 0; i < base.size(); ++i) {
        const Figure &one = base[i];
        const Figure *many = i < scaled.size() ? &scaled[i] : nullptr;
        // The goal of the larger run, which may differ from today's.
        const double goalValue = many ? many->goal : one.goal;
        char goal[32] = "";
        if (goalValue > 0)
            std::snprintf(goal, sizeof goal, "%.0f%s", goalValue,
                          many && many->value > goalValue && one.unit == "ms" ? " over" : "");
        const double ratio = many && one.value > 0 ? many->value / one.value : 0;
        std::printf("  %-58s %9.2f %-2s %9.2f %-2s %7.1fx %8s\n", one.name.c_str(), one.value, one.unit.c_str(),
                    many ? many->value : 0.0, one.unit.c_str(), ratio, goal);
    }
}

using Run = std::function<QCoro::Task<Figures>(int scale)>;

// Today's run, then the scaled one when asked, both printed side by side; the exit code.
inline QCoro::Task<int> runBoth(const char *bench, int scale, Run run)
{
    try {
        const Figures base = co_await run(1);
        if (base.empty())
            co_return 1;
        Figures scaled = base;
        if (scale > 1)
            scaled = co_await run(scale);
        if (scaled.empty())
            co_return 1;
        bool alike = base.size() == scaled.size();
        for (size_t i = 0; alike && i < base.size(); ++i)
            alike =
                base[i].name == scaled[i].name && base[i].value == base[i].value && scaled[i].value == scaled[i].value;
        if (!alike) {
            cannotMeasure(bench, "the runs at 1x and at the scale took different figures");
            co_return 1;
        }
        printSideBySide(bench, scale, base, scaled);
        co_return 0;
    } catch (const std::exception &e) {
        cannotMeasure(bench, std::string("it threw: ") + e.what());
    }
    co_return 1;
}

// Runs the bench `run` (a coroutine) at today's size and, when asked, at `scale` times it, on
// the application's event loop, and prints both side by side. Exits non-zero (1) when either
// run answers no figures (see cannotMeasure), when the two runs took different figures, when a
// figure is not a number, or when a run threw.
inline int runScaled(const char *bench, int argc, char *argv[], Run run)
{
    const int scale = scaleArgument(argc, argv);
    // A bench ends when its runs have ended, not when the window of the first run has gone.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setQuitOnLastWindowClosed(false);
    // Started from the loop, so that a bench that never waits still ends it.
    QTimer::singleShot(
        0, [bench, scale, run] { runBoth(bench, scale, run).then([](int code) { QCoreApplication::exit(code); }); });
    return QCoreApplication::exec();
}

} // namespace Bench
