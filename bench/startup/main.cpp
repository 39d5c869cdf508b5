// Start-up cost: from process start to the first page painted, and peak memory, for the
// client's window and for a bare Qt window built with the same flags, and where the client's
// extra time goes. Prints, never asserts.
//
//   bench_startup [pairs]    runs bare and app in turn in child processes (20 pairs unless told)
//                            and prints medians, the median of the pairs' ratios and the phases
//   bench_startup app|bare [t] one run, printing "ms kib" and then each phase's end in ms, from the
//                            monotonic time t (ms) the parent started it at, else the kernel's record
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <cstdio>
#include <vector>

#include "MemoryStores.h"
#include "MyApp.h"
#include "Platform/AppFonts.h"
#include "Platform/Navigator.h"

namespace {
// Milliseconds since this process started, from the kernel's own record of the start.
double msSinceProcessStart()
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

long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The phases of one start, in order; each is timed from the end of the one before.
enum Phase { Application, Fonts, Window, Show, FirstPaint, Painted, PhaseCount };
const char *const PhaseNames[PhaseCount] = {
    "process start to QApplication", "fonts registered", "window and first page built",
    "shown (polish, styles, layout)", "to the first paint event", "first page painted"};

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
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
                std::printf("%.1f %ld", _marks.at[Painted], peakKib());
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

int runOnce(int argc, char **argv, bool app)
{
    Marks marks(argc > 2 ? argv[2] : nullptr);
    QApplication application(argc, argv);
    marks.mark(Application);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    PaintWatch watcher(marks);
    std::unique_ptr<QWidget> window;
    if (app) {
        installMemoryStores();
        AppFonts::registerFonts();
        marks.mark(Fonts);
        auto *myApp = new MyApp;
        window.reset(myApp);
        myApp->navigator()->topPage()->installEventFilter(&watcher);
    } else {
        marks.mark(Fonts);
        auto *bare = new QWidget;
        auto *label = new QLabel(QStringLiteral("bare"), bare);
        label->installEventFilter(&watcher);
        window.reset(bare);
    }
    marks.mark(Window);
    window->resize(1280, 800);
    window->show();
    marks.mark(Show);
    return application.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Run {
    double ms = 0;
    double kib = 0;
    double at[PhaseCount] = {};
};

std::optional<Run> runChild(const QString &self, const char *kind)
{
    QProcess child;
    child.start(self, {QString::fromLatin1(kind), QString::number(monotonicMs(), 'f', 3)});
    child.waitForFinished(30000);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2 + PhaseCount)
        return std::nullopt;
    Run run{parts[0].toDouble(), parts[1].toDouble(), {}};
    for (int phase = 0; phase < PhaseCount; ++phase)
        run.at[phase] = parts[2 + phase].toDouble();
    return run;
}

// Each phase's own length (from the end of the one before), median over the runs.
std::vector<double> phaseMedians(const std::vector<Run> &runs)
{
    std::vector<double> result;
    for (int phase = 0; phase < PhaseCount; ++phase) {
        std::vector<double> lengths;
        for (const Run &run : runs)
            lengths.push_back(run.at[phase] - (phase == 0 ? 0 : run.at[phase - 1]));
        result.push_back(median(lengths));
    }
    return result;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (QByteArray(argv[1]) == "app" || QByteArray(argv[1]) == "bare"))
        return runOnce(argc, argv, QByteArray(argv[1]) == "app");

    QCoreApplication core(argc, argv);
    const int pairs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<Run> bare, app;
    std::vector<double> ratios;
    // In turn, so that a busy spell on a shared machine weighs on both kinds alike.
    for (int i = 0; i < pairs; ++i) {
        const std::optional<Run> b = runChild(self, "bare");
        const std::optional<Run> a = runChild(self, "app");
        if (!b || !a)
            continue;
        bare.push_back(*b);
        app.push_back(*a);
        ratios.push_back(a->ms / b->ms);
    }
    const auto column = [](const std::vector<Run> &runs, double Run::*member) {
        std::vector<double> values;
        for (const Run &run : runs)
            values.push_back(run.*member);
        return median(values);
    };
    std::printf("bench_startup: %d pairs, medians\n", int(ratios.size()));
    std::printf("%-6s %12s %14s\n", "window", "ms to paint", "peak RSS KiB");
    std::printf("%-6s %12.1f %14.0f\n", "bare", column(bare, &Run::ms), column(bare, &Run::kib));
    std::printf("%-6s %12.1f %14.0f\n", "app", column(app, &Run::ms), column(app, &Run::kib));
    std::printf("ratio app/bare, median of the pairs: %.2f (goal 1.50)\n", median(ratios));
    const std::vector<double> barePhases = phaseMedians(bare);
    const std::vector<double> appPhases = phaseMedians(app);
    std::printf("%-34s %8s %8s %8s\n", "phase (median ms)", "bare", "app", "extra");
    for (int phase = 0; phase < PhaseCount; ++phase)
        std::printf("%-34s %8.1f %8.1f %8.1f\n", PhaseNames[phase], barePhases[phase], appPhases[phase],
                    appPhases[phase] - barePhases[phase]);
    return 0;
}
