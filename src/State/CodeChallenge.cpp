/*
 * Keeps a verification challenge's id and two monotonic deadlines, the code's expiry and the
 * earliest next resend, and drives a QTimer that emits ticked while the screen is shown. issue and
 * waitBeforeResend set deadlines and restart the ticking, dropCode and clear reset them, and tick
 * stops the timer once both countdowns read zero and no needs-ticks callback asks for more. post
 * wraps Verification::post so that a refusal naming a positive retryAfter moves the resend
 * deadline before it is rethrown, and requestCode builds on post to turn the answer into a
 * challenge.
 */
#include "State/CodeChallenge.h"

#include <QPointer>

#include <exception>

#include "Platform/Clock.h"
#include "Platform/Digits.h"

CodeChallenge::CodeChallenge(Face face, QObject *parent) : ScreenState(parent), _face(face)
{
    // The interval is set only when startTicking starts the timer, so nothing ticks before the
    // first issue or waitBeforeResend.
    connect(&_timer, &QTimer::timeout, this, &CodeChallenge::tick);
}

void CodeChallenge::setNeedsTicks(std::function<bool()> needs)
{
    _needsTicks = std::move(needs);
}

void CodeChallenge::issue(const VerificationChallenge &challenge)
{
    const qint64 now = Clock::monotonicMs();
    _challengeId = challenge.challengeId;
    // Seconds become milliseconds on the monotonic clock: expiresInSeconds 300 at now 10000 gives
    // a deadline of 310000.
    _codeExpiry = now + challenge.expiresInSeconds * 1000;
    _resendTime = now + challenge.retryAfterSeconds * 1000;
    startTicking();
    Q_EMIT changed();
}

void CodeChallenge::waitBeforeResend(qint64 seconds)
{
    _resendTime = Clock::monotonicMs() + seconds * 1000;
    startTicking();
    Q_EMIT changed();
}

void CodeChallenge::dropCode()
{
    _challengeId.reset();
    _codeExpiry.reset();
    Q_EMIT changed();
}

void CodeChallenge::clear()
{
    _challengeId.reset();
    _codeExpiry.reset();
    _resendTime.reset();
    _timer.stop();
    Q_EMIT changed();
}

void CodeChallenge::startTicking()
{
    // Stopping first restarts the interval's phase; on a hidden screen the timer stays stopped
    // until startTicking runs again.
    _timer.stop();
    if (shown())
        _timer.start(Verification::tickInterval());
}

QCoro::Task<Json> CodeChallenge::post(VerificationRoad road, QString path, Json body)
{
    // The request may finish after this object is destroyed, so the failure is kept and handled
    // after the try block, and state is touched only while self still points somewhere.
    const QPointer<CodeChallenge> self(this);
    std::optional<qint64> wait;
    std::exception_ptr failure;
    Json answer;
    try {
        answer = co_await Verification::post(std::move(road), std::move(path), std::move(body));
    } catch (const RegistrationRequestFailure &e) {
        wait = e.retryAfter;
        failure = std::current_exception();
    }
    if (failure) {
        // Only a positive wait moves the resend deadline; a zero or absent retryAfter leaves it as
        // it was.
        if (self && shown() && wait && *wait > 0)
            waitBeforeResend(*wait);
        std::rethrow_exception(failure);
    }
    co_return answer;
}

QCoro::Task<VerificationChallenge> CodeChallenge::requestCode(VerificationRoad road, QString path, Json body,
                                                              QString noChallengeText)
{
    const Json answer = co_await post(std::move(road), std::move(path), std::move(body));
    std::optional<VerificationChallenge> challenge = VerificationChallenge::fromJson(answer);
    // A missing challenge is raised as the same RegistrationRequestFailure type as a server
    // refusal, carrying the caller's text.
    if (!challenge)
        throw RegistrationRequestFailure(std::move(noChallengeText));
    co_return *std::move(challenge);
}

void CodeChallenge::tick()
{
    // A screen hidden since the timer started stops it here without emitting ticked.
    if (!shown()) {
        _timer.stop();
        return;
    }
    Q_EMIT ticked();
    // The timer keeps running after both countdowns end only while a needs-ticks callback is set
    // and returns true.
    if (validSeconds() == 0 && resendSeconds() == 0 && !(_needsTicks && _needsTicks()))
        _timer.stop();
}

QString CodeChallenge::clock(qint64 seconds) const
{
    // Width 0 pads nothing: 300 seconds reads "5:00", or "05:00" with paddedMinutes, before the
    // digits turn Persian.
    const int minuteWidth = _face.paddedMinutes ? 2 : 0;
    return Digits::persian(QStringLiteral("%1:%2")
                               .arg(seconds / 60, minuteWidth, 10, QLatin1Char('0'))
                               .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

qint64 CodeChallenge::secondsUntil(std::optional<qint64> moment, std::optional<qint64> ceiling)
{
    if (!moment)
        return 0;
    const qint64 left = *moment - Clock::monotonicMs();
    if (left <= 0)
        return 0;
    // Rounds up: 1 ms left gives 1, 1000 gives 1, 1001 gives 2; a ceiling of 300 turns 400 into
    // 300.
    const qint64 seconds = (left + 999) / 1000;
    return ceiling ? qMin(seconds, *ceiling) : seconds;
}
