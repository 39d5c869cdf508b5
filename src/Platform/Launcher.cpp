#include "Platform/Launcher.h"

#include <QDesktopServices>

namespace {
std::unique_ptr<Launcher> &installed()
{
    static std::unique_ptr<Launcher> launcher;
    return launcher;
}
} // namespace

Launcher &Launcher::instance()
{
    if (!installed())
        installed() = std::make_unique<DesktopLauncher>();
    return *installed();
}

void Launcher::install(std::unique_ptr<Launcher> launcher)
{
    installed() = std::move(launcher);
}

bool DesktopLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
