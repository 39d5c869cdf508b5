#pragma once

#include <QSize>

#include <memory>

#include "FakeServer.h"
#include "TestApp.h"

// A window over a loopback FakeServer, as most page tests use one. The roads are pointed at the
// server at once; the window is opened by the fixture built on this, after its own set-up. At
// the end the window goes first, then the server, with nothing left in flight between them.
struct ServerApp {
    std::unique_ptr<FakeServer> server = std::make_unique<FakeServer>();
    std::unique_ptr<TestApp> app;

    ServerApp();
    ~ServerApp() { stop(); }
    ServerApp(const ServerApp &) = delete;
    ServerApp &operator=(const ServerApp &) = delete;

    void openWindow(QSize size);
    // Closes the window, settles the roads and stops the server; again, it does nothing.
    void stop();
};
