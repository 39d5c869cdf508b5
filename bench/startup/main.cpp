// Start-up cost: from process start to the first page painted, the CPU time of the whole
// process by then and its peak memory, for the client (bench_startup_app: the client's own
// start, linked as the client is) and for a bare Qt program (a window with one label, linked to
// Qt Widgets alone: bench_startup_bare), both beside this program, and where the client's
// extra time goes. The two start in turn, in child processes, on the same platform.
// Exits non-zero when a start cannot be measured (no display, a child that fails).
// Goal: the client's start at most 1.2 times the bare program's, by CPU.
//
//   bench_startup [pairs] [--scale N]   20 pairs unless told; a start has no data to scale, so
//                                       --scale only notes that the figures are the same
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "StartupRun.h"

namespace {

using Startup::PhaseCount;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Run {
    double ms = 0;
    double cpu = 0;
    double kib = 0;
    double at[PhaseCount] = {};
};

// One start; nothing, with why on stderr, when it printed no whole line.
std::optional<Run> runChild(const QString &program, QStringList arguments)
{
    QProcess child;
    arguments.append(QString::number(Startup::monotonicMs(), 'f', 3));
    child.start(program, arguments);
    const bool ended = child.waitForFinished(60000);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        parts.size() != Startup::LineFields) {
        if (!ended)
            child.kill();
        std::fprintf(stderr, "bench_startup: %s did not start as it should (%s, exit %d):\n%s\n", qPrintable(program),
                     ended ? "ended" : "no end within 60 s", child.exitCode(),
                     child.readAllStandardError().left(2000).constData());
        return std::nullopt;
    }
    Run run{parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), {}};
    for (int phase = 0; phase < PhaseCount; ++phase)
        run.at[phase] = parts[3 + phase].toDouble();
    if (run.ms <= 0 || run.cpu <= 0)
        return std::nullopt;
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
    QCoreApplication core(argc, argv);
    int pairs = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0)
            ++i;
        else if (std::strncmp(argv[i], "--scale=", 8) != 0)
            pairs = std::max(1, QByteArray(argv[i]).toInt());
    }
    const int scale = Bench::scaleArgument(argc, argv);
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        Bench::cannotMeasure("bench_startup", "no display: start it under X or Wayland, or with QT_QPA_PLATFORM set");
        return 1;
    }
    const QDir here = QFileInfo(QCoreApplication::applicationFilePath()).dir();
    const QString bare = here.filePath(QStringLiteral("bench_startup_bare"));
    const QString app = here.filePath(QStringLiteral("bench_startup_app"));
    for (const QString &program : {bare, app}) {
        if (!QFileInfo(program).isExecutable()) {
            Bench::cannotMeasure("bench_startup", "a program it starts is not beside it: " + program.toStdString());
            return 1;
        }
    }
    std::vector<Run> bareRuns, appRuns;
    std::vector<double> ratios, cpuRatios;
    // In turn, so that a busy spell on a shared machine weighs on both kinds alike.
    for (int i = 0; i < pairs; ++i) {
        const std::optional<Run> b = runChild(bare, {});
        const std::optional<Run> a = runChild(app, {});
        if (!b || !a) {
            Bench::cannotMeasure("bench_startup", "a start printed no figures");
            return 1;
        }
        bareRuns.push_back(*b);
        appRuns.push_back(*a);
        ratios.push_back(a->ms / b->ms);
        cpuRatios.push_back(a->cpu / b->cpu);
    }
    const auto column = [](const std::vector<Run> &runs, double Run::*member) {
        std::vector<double> values;
        for (const Run &run : runs)
            values.push_back(run.*member);
        return median(values);
    };
    std::printf("bench_startup: %d pairs on %s, medians%s\n", pairs,
                platform.isEmpty() ? "the display" : qPrintable(platform),
                scale > 1 ? " (a start has no data to scale: the same at every --scale)" : "");
    std::printf("%-6s %12s %12s %14s\n", "window", "ms to paint", "cpu ms", "peak RSS KiB");
    std::printf("%-6s %12.1f %12.1f %14.0f\n", "bare", column(bareRuns, &Run::ms), column(bareRuns, &Run::cpu),
                column(bareRuns, &Run::kib));
    std::printf("%-6s %12.1f %12.1f %14.0f\n", "app", column(appRuns, &Run::ms), column(appRuns, &Run::cpu),
                column(appRuns, &Run::kib));
    const double cpuRatio = median(cpuRatios);
    std::printf("ratio app/bare by CPU, median of the pairs: %.2f (goal 1.20%s)\n", cpuRatio,
                cpuRatio > 1.2 ? ", over" : "");
    std::printf("ratio app/bare by wall, median of the pairs: %.2f\n", median(ratios));
    const std::vector<double> barePhases = phaseMedians(bareRuns);
    const std::vector<double> appPhases = phaseMedians(appRuns);
    std::printf("%-34s %8s %8s %8s\n", "phase (median ms)", "bare", "app", "extra");
    for (int phase = 0; phase < PhaseCount; ++phase)
        std::printf("%-34s %8.1f %8.1f %8.1f\n", Startup::PhaseNames[phase], barePhases[phase], appPhases[phase],
                    appPhases[phase] - barePhases[phase]);
    return 0;
}
