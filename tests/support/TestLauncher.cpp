/*
 * Installs a recording launcher; openUrl keeps each address and returns the answer the test set.
 */
#include "TestLauncher.h"

TestLauncher *TestLauncher::install()
{
    auto launcher = std::make_unique<TestLauncher>();
    TestLauncher *raw = launcher.get();
    Launcher::install(std::move(launcher));
    return raw;
}

bool TestLauncher::openUrl(const QUrl &url)
{
    _launches.append(url);
    return _opens;
}
