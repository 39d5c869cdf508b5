#pragma once

#include <QList>
#include <QUrl>

#include "Platform/Launcher.h"

// Records every address it is asked to open and answers what the test set (true at first).
class TestLauncher : public Launcher
{
public:
    // Installs a fresh one as the launcher and returns it (owned by the launcher slot).
    static TestLauncher *install();

    bool openUrl(const QUrl &url) override;

    void setAnswer(bool opens) { _opens = opens; }
    QList<QUrl> launches() const { return _launches; }

private:
    bool _opens = true;
    QList<QUrl> _launches;
};
