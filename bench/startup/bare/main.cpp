// The bare Qt program bench_startup measures the client's start against: a window with one
// label, linked to Qt Widgets alone, started and timed as the client's window is, and as large
// as the client opens on the same screen.
//
//   bench_startup_bare [t]   prints "ms cpu-ms kib" and each phase's end in ms, from the
//                            monotonic time t (ms) the parent started it at
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <memory>

#include "../StartupRun.h"

int main(int argc, char **argv)
{
    Startup::Marks marks(argc > 1 ? argv[1] : nullptr);
    QApplication application(argc, argv);
    marks.mark(Startup::Application);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Startup::PaintWatch watcher(marks);
    marks.mark(Startup::Fonts);
    auto window = std::make_unique<QWidget>();
    auto *label = new QLabel(QStringLiteral("bare"), window.get());
    label->installEventFilter(&watcher);
    marks.mark(Startup::Window);
    // The client's size: 1280 by 800 where the screen holds it with a frame around.
    const QSize room = window->screen()->availableSize() - QSize(16, 40);
    window->resize(QSize(1280, 800).boundedTo(room));
    window->show();
    marks.mark(Startup::Show);
    return application.exec();
}
