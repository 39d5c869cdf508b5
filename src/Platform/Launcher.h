#pragma once

#include <QUrl>

#include <memory>

// Opens an address outside the client: a file in its default application, a web page in the
// browser, a mail address in the mail client. Answers whether something opened it.
class Launcher
{
public:
    virtual ~Launcher() = default;

    virtual bool openUrl(const QUrl &url) = 0;

    // The system's launcher unless a test installed another.
    static Launcher &instance();
    static void install(std::unique_ptr<Launcher> launcher);
};

// QDesktopServices.
class DesktopLauncher : public Launcher
{
public:
    bool openUrl(const QUrl &url) override;
};
