#pragma once

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QVariantMap>

#include <memory>

#include "Platform/AppMetadata.h"

// A host that answers what the test set: at once, late, never, or with a failure.
class TestAppMetadata : public AppMetadata
{
public:
    enum class Mode { Answer, Late, Never, Fail };

    QFuture<QVariantMap> getAppInfo() override;

    QVariantMap answer;
    Mode mode = Mode::Answer;
    int delayMs = 0;
    int calls = 0;
    // Late answers delivered so far (shared: a late answer may outlive its host).
    int lateAnswers() const { return *_lateAnswers; }

    // The usual answer of a host.
    static QVariantMap info(const QVariant &packageName, const QVariant &buildNumber);

    // Installs a host (owned by the host slot) and returns it. The next TestApp window keeps it.
    static TestAppMetadata *install(QVariantMap answer, Mode mode = Mode::Answer, int delayMs = 0);

    // For TestApp: unless the test installed a host for this window, installs one that answers
    // an empty map, so the update gate switches itself off at once and sends nothing.
    static void prepareForWindow();

private:
    QList<std::shared_ptr<QPromise<QVariantMap>>> _pending;
    std::shared_ptr<int> _lateAnswers = std::make_shared<int>(0);
};
