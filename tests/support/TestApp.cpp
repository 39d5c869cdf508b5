/*
 * Opens the application window for a test over fresh in-memory stores, with proxies, progress
 * animations and earlier toast-error state turned off or reset first. Each toast shown is recorded
 * in order and also filed as an error or a success. close() destroys the window and then requires
 * every road to settle.
 */
#include "TestApp.h"

#include <QNetworkProxy>
#include <QtTest>

#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Platform/AppFonts.h"
#include "TestAppMetadata.h"

TestApp::TestApp(QSize size) : _stores(installMemoryStores())
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    CircularProgress::setAnimationsEnabled(false);
    AppFonts::registerFonts();
    ShowToastError::resetForTests();
    TestAppMetadata::prepareForWindow();
    _window = std::make_unique<MyApp>();
    _window->resize(size);
    _window->show();
    // The window is the connection's context, so the recording stops once the window is gone.
    QObject::connect(_window->toastHost(), &ToastHost::toastShown, _window.get(),
                     [this](const QString &text, ToastHost::Kind kind) {
                         _toasts.append(text);
                         (kind == ToastHost::Kind::Error ? _errors : _successes).append(text);
                     });
}

TestApp::~TestApp()
{
    close();
}

QString TestApp::visibleToast() const
{
    return _window && _window->toastHost() ? _window->toastHost()->currentText() : QString();
}

void TestApp::setPage(QWidget *page)
{
    navigator()->pushAndRemoveUntil(page);
}

void TestApp::close()
{
    // A second close, or the destructor after close, does nothing.
    if (!_window)
        return;
    _window.reset();
    // The pages are gone; what they asked for is answered and read before the test ends.
    QVERIFY2(settleRoads(), qPrintable(QStringLiteral("still in flight: ") + roadsInFlight()));
}

QString topPageName(Navigator *navigator)
{
    // "" when there is no navigator or no page on it.
    if (!navigator || !navigator->topPage())
        return {};
    return navigator->topPage()->objectName();
}
