/*
 * Fake app-metadata host for tests. getAppInfo counts each call and, by mode, fulfils a promise at
 * once, after delayMs from a timer, never, or with an exception. install puts a set-up host into
 * the AppMetadata slot and marks it for the next window; prepareForWindow installs an empty-answer
 * host unless such a mark exists, then clears it.
 */
#include "TestAppMetadata.h"

#include <QTimer>

#include <stdexcept>

namespace {
// Set by install and cleared by prepareForWindow, so a host installed by the test serves only the
// next window.
bool g_installedForNextWindow = false;
}

QFuture<QVariantMap> TestAppMetadata::getAppInfo()
{
    ++calls;
    auto promise = std::make_shared<QPromise<QVariantMap>>();
    promise->start();
    QFuture<QVariantMap> future = promise->future();
    switch (mode) {
    case Mode::Answer:
        promise->addResult(answer);
        promise->finish();
        break;
    case Mode::Late:
        // The lambda holds the promise, a copy of the answer and the shared counter, not this, so
        // it can still run after the host is gone.
        QTimer::singleShot(delayMs, [promise, value = answer, delivered = _lateAnswers] {
            promise->addResult(value);
            promise->finish();
            ++*delivered;
        });
        break;
    case Mode::Never:
        // Kept unfinished for the life of the host: a dropped promise would cancel the future.
        _pending.append(promise);
        break;
    case Mode::Fail:
        promise->setException(std::make_exception_ptr(std::runtime_error("no handler for ir.vesk/app_metadata")));
        promise->finish();
        break;
    }
    return future;
}

QVariantMap TestAppMetadata::info(const QVariant &packageName, const QVariant &buildNumber)
{
    return {{PackageNameKey, packageName}, {BuildNumberKey, buildNumber}};
}

TestAppMetadata *TestAppMetadata::install(QVariantMap answer, Mode mode, int delayMs)
{
    auto metadata = std::make_unique<TestAppMetadata>();
    metadata->answer = std::move(answer);
    metadata->mode = mode;
    metadata->delayMs = delayMs;
    TestAppMetadata *raw = metadata.get();
    AppMetadata::install(std::move(metadata));
    g_installedForNextWindow = true;
    return raw;
}

void TestAppMetadata::prepareForWindow()
{
    if (!g_installedForNextWindow)
        install({});
    g_installedForNextWindow = false;
}
