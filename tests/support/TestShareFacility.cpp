/*
 * Share facility for tests. shareText records the text and anchor. It then waits for release() or
 * for one zero-time timer, and throws ShareUnavailable after the wait when set to fail.
 */
#include "TestShareFacility.h"

#include <QTimer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

TestShareFacility *TestShareFacility::install()
{
    auto facility = std::make_unique<TestShareFacility>();
    TestShareFacility *raw = facility.get();
    ShareFacility::install(std::move(facility));
    return raw;
}

void TestShareFacility::release()
{
    // Once released, the future stays finished, so later held shares return at once. The check
    // keeps repeated calls from finishing the promise again.
    if (!_released.isFinished())
        _release.finish();
}

QCoro::Task<> TestShareFacility::shareText(QString text, std::optional<QRect> anchor)
{
    _texts.append(text);
    _anchors.append(anchor);
    const Answer answer = _answer;
    if (answer == Answer::Holds) {
        const QFuture<void> released = _released;
        co_await released;
    } else {
        QTimer turn;
        turn.setSingleShot(true);
        turn.start(0);
        co_await turn;
    }
    if (answer == Answer::Fails)
        throw ShareUnavailable("test share fails");
}
