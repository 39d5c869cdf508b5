// The client's start as bench_startup measures it: the client's own steps (MyApp's), linked as
// the client is (the core and Qt, nothing of the tests), timed phase by phase to the first
// paint of its first page.
//
//   bench_startup_app [t]   prints "ms cpu-ms kib" and each phase's end in ms, from the
//                           monotonic time t (ms) the parent started it at
#include "../StartupRun.h"
#include "MyApp.h"
#include "Platform/Navigator.h"

int main(int argc, char **argv)
{
    Startup::Marks marks(argc > 1 ? argv[1] : nullptr);
    QApplication application(argc, argv);
    marks.mark(Startup::Application);
    Startup::PaintWatch watcher(marks);
    MyApp::prepareApplication(application);
    marks.mark(Startup::Fonts);
    MyApp *window = MyApp::openWindow();
    window->navigator()->topPage()->installEventFilter(&watcher);
    marks.mark(Startup::Window);
    window->show();
    marks.mark(Startup::Show);
    return application.exec();
}
