#pragma once

#include <QSignalSpy>
#include <QStringList>

#include <memory>

#include "MemoryStores.h"
#include "Message/ToastHost.h"
#include "Activity/FirstPages.h"
#include "MyApp.h"
#include "Platform/Navigator.h"
#include "RoadIdle.h"

// The whole window as the user gets it, offscreen, over in-memory stores. Construct one per
// test; it records every toast that was shown.
class TestApp
{
public:
    explicit TestApp(QSize size = {1000, 700});
    ~TestApp();

    MyApp *window() const { return _window.get(); }
    Navigator *navigator() const { return _window->navigator(); }
    MemoryPreferences &preferences() const { return *_stores.preferences; }
    MemoryCredentialStore &credentials() const { return *_stores.credentials; }

    // Every toast shown since the start, in order, and the one on screen now.
    QStringList toasts() const { return _toasts; }
    QStringList errorToasts() const { return _errors; }
    QStringList successToasts() const { return _successes; }
    QString visibleToast() const;

    // Replaces the splash page with `page` as the only page.
    void setPage(QWidget *page);
    // Closes and deletes the window, as the user closing it would, then settles the roads
    // (RoadIdle.h): the test fails when a request of its pages is still in flight.
    void close();

private:
    InstalledStores _stores;
    std::unique_ptr<MyApp> _window;
    QStringList _toasts;
    QStringList _errors;
    QStringList _successes;
};

// The name of the page on top of the stack ("" when none).
QString topPageName(Navigator *navigator);
