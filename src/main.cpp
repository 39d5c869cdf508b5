#include <QApplication>

#include "MyApp.h"
#include "Platform/FirstPaint.h"
#include "Platform/Navigator.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MyApp::prepareApplication(application);
    MyApp *window = MyApp::openWindow();
    // For checking an installed tree: the client quits once its first page is on screen.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-first-paint")))
        afterFirstPaint(window->navigator()->topPage(), [] { QCoreApplication::quit(); });
    window->show();
    return application.exec();
}
