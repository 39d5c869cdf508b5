#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QScreen>

#include "MyApp.h"
#include "Platform/AppFonts.h"
#include "Platform/FirstPaint.h"
#include "Platform/Log.h"
#include "Platform/Navigator.h"
#include "Platform/PrivateFiles.h"
#include "Platform/QtTranslations.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("vesk"));
    QApplication::setApplicationName(QStringLiteral("institute"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PrivateFiles::removeLeftovers();
    if (!AppFonts::registerFonts())
        qCDebug(lcApp) << "The embedded Persian font is missing; using the system's fonts.";
    if (!QtTranslations::install(&application))
        qCDebug(lcApp) << "Qt's Persian translations are missing; Qt's own texts stay English.";

    auto *window = new MyApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (const QScreen *screen = window->screen())
        window->openWithin(screen->availableGeometry());
    else
        window->resize(MyApp::OpenSize);
    // For checking an installed tree: the client quits once its first page is on screen.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-first-paint")))
        afterFirstPaint(window->navigator()->topPage(), [] { QCoreApplication::quit(); });
    window->show();
    return application.exec();
}
