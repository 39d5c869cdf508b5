/*
 * Launcher's instance is kept by Seam, with DesktopLauncher as its default; the desktop launcher
 * hands each address to QDesktopServices.
 */
#include "Platform/Launcher.h"

#include <QDesktopServices>

#include "Platform/Seam.h"

Launcher &Launcher::instance()
{
    return Seam::instance<Launcher, DesktopLauncher>();
}

void Launcher::install(std::unique_ptr<Launcher> launcher)
{
    Seam::install(std::move(launcher));
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
