// Start-up cost: from process start to the first page painted, and peak memory, for the
// client's window and for a bare Qt window built with the same flags. Prints, never asserts.
//
//   bench_startup            runs both kinds 7 times each in child processes and prints medians
//   bench_startup app|bare   one run, printing "ms kib"
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !done) {
            done = true;
            QTimer::singleShot(0, [] {
                std::printf("%.1f %ld\n", msSinceProcessStart(), peakKib());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
    bool done = false;
};

int runOnce(int argc, char **argv, bool app)
{
    QApplication application(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    FirstPaint watcher;
    std::unique_ptr<QWidget> window;
    if (app) {
        installMemoryStores();
        AppFonts::registerFonts();
        auto *myApp = new MyApp;
        window.reset(myApp);
        myApp->navigator()->topPage()->installEventFilter(&watcher);
    } else {
        auto *bare = new QWidget;
        auto *label = new QLabel(QStringLiteral("bare"), bare);
        label->installEventFilter(&watcher);
        window.reset(bare);
    }
    window->resize(1280, 800);
    window->show();
    return application.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        return runOnce(argc, argv, QByteArray(argv[1]) == "app");

    QCoreApplication core(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("%-6s %12s %14s\n", "window", "ms to paint", "peak RSS KiB");
    for (const char *kind : {"bare", "app"}) {
        std::vector<double> ms, kib;
        for (int i = 0; i < 7; ++i) {
            QProcess child;
            child.start(self, {QString::fromLatin1(kind)});
            child.waitForFinished(30000);
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() == 2) {
                ms.push_back(parts[0].toDouble());
                kib.push_back(parts[1].toDouble());
            }
        }
        std::printf("%-6s %12.1f %14.0f\n", kind, median(ms), median(kib));
    }
    return 0;
}
