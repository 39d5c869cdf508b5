#include "Platform/Launcher.h"

#include <QDesktopServices>

namespace {
std::unique_ptr<Launcher> &installedLauncher()
{
    static std::unique_ptr<Launcher> launcher;
    return launcher;
}
} // namespace

Launcher &Launcher::instance()
{
    if (!installedLauncher())
        installedLauncher() = std::make_unique<DesktopLauncher>();
    return *installedLauncher();
}

void Launcher::install(std::unique_ptr<Launcher> launcher)
{
    installedLauncher() = std::move(launcher);
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
