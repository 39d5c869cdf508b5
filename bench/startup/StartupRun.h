#pragma once

// One start of a window, timed from the process start to its first page painted: what the
// client's start and the bare Qt program's start share. Qt Widgets and the C library only, so
// that the bare program links nothing else.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace Startup {

// The phases of one start, in order; each is timed from the end of the one before.
enum Phase { Application, Fonts, Window, Show, FirstPaint, Painted, PhaseCount };
inline const char *const PhaseNames[PhaseCount] = {"process start to QApplication", "fonts registered",
                                                   "window and first page built",   "shown (polish, styles, layout)",
                                                   "to the first paint event",      "first page painted"};

inline double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Milliseconds since this process started, from the kernel's own record of the start.
inline double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray statText = stat.readAll();
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return (upSeconds - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// The CPU time of every thread of this process so far (user and system), and its peak memory.
inline double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

inline long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Milliseconds since the start: from the parent's monotonic clock when it passed it (the
// kernel's record counts in 10 ms ticks), else from the kernel's record.
struct Marks {
    double origin = 0; // monotonic ms at the process start
    double at[PhaseCount] = {};
    explicit Marks(const char *startedAt)
    {
        origin = startedAt ? QByteArray(startedAt).toDouble() : monotonicMs() - msSinceProcessStart();
    }
    void mark(Phase phase) { at[phase] = monotonicMs() - origin; }
};

// At the first paint of what it watches, and once that frame is done: prints one line,
// "ms cpu-ms peak-kib" and each phase's end in ms, and ends the program.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(Marks &marks) : _marks(marks) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            _marks.mark(FirstPaint);
            QTimer::singleShot(0, [this] {
                _marks.mark(Painted);
                std::printf("%.1f %.1f %ld", _marks.at[Painted], cpuMs(), peakKib());
                for (const double at : _marks.at)
                    std::printf(" %.2f", at);
                std::printf("\n");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
    bool done = false;

private:
    Marks &_marks;
};

// The fields of that line.
constexpr int LineFields = 3 + PhaseCount;

} // namespace Startup
