#pragma once

#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "Server/Json.h"
#include "Server/VerificationRequest.h"
#include "State/ScreenState.h"

// The verification-code step of a screen that has the server send a code to a mobile: the live
// challenge, how long its code lives, when the next code may be asked for, and the tick that
// counts both down. It ticks while either countdown runs and its screen is shown; the screen
// lays the step out and redraws it on `changed` and `ticked`.
class CodeChallenge : public ScreenState
{
    Q_OBJECT

public:
    // How a countdown reads.
    struct Face {
        // "۰۵:۰۰" rather than "۵:۰۰".
        bool paddedMinutes = false;
        // The most seconds a countdown counts; none: as many as it has.
        std::optional<qint64> ceiling;
    };

    explicit CodeChallenge(Face face, QObject *parent = nullptr);

    // No tick starts on a screen that is not shown (setShown), and the first tick on one that
    // went stops the timer.

    // Whether the screen still needs ticks after both countdowns ended (a step that watches the
    // expiry to leave it).
    void setNeedsTicks(std::function<bool()> needs);

    // A new challenge from the server: its id, and its code's life and the resend wait from now.
    void issue(const VerificationChallenge &challenge);
    // The server asked for `seconds` before the next code.
    void waitBeforeResend(qint64 seconds);
    // The code is given up; the resend wait stays, as the server keeps it too.
    void dropCode();
    // The code and its wait are given up (they belong to another mobile); the tick stops.
    void clear();
    // Ticks again, if the screen is shown, until both countdowns ended.
    void startTicking();

    // POSTs one request of the step on `road`. A refusal that names a wait before the next code
    // restarts the resend countdown, if the screen is still shown, and is thrown on.
    QCoro::Task<Json> post(VerificationRoad road, QString path, Json body);
    // Asks for a code as `post` does and answers the challenge the server gave, to `issue` once
    // the screen is ready for it; an answer without one fails with `noChallengeText`.
    QCoro::Task<VerificationChallenge> requestCode(VerificationRoad road, QString path, Json body,
                                                   QString noChallengeText);

    const std::optional<QString> &challengeId() const { return _challengeId; }
    qint64 validSeconds() const { return secondsUntil(_codeExpiry, _face.ceiling); }
    qint64 resendSeconds() const { return secondsUntil(_resendTime, _face.ceiling); }
    // A countdown as the screen shows it, in Persian digits: "۵:۰۰" or "۰۵:۰۰".
    QString clock(qint64 seconds) const;
    QString validity() const { return clock(validSeconds()); }
    bool ticking() const { return _timer.isActive(); }

    // Whole seconds until a moment of the monotonic clock, rounded up, at most `ceiling`; 0 once
    // it passed or when there is none.
    static qint64 secondsUntil(std::optional<qint64> moment, std::optional<qint64> ceiling = std::nullopt);

Q_SIGNALS:
    // The challenge or the resend wait changed.
    void changed();
    // A tick: the countdowns read a second less.
    void ticked();

private:
    void tick();

    const Face _face;
    std::function<bool()> _needsTicks;
    std::optional<QString> _challengeId;
    std::optional<qint64> _codeExpiry; // monotonic milliseconds
    std::optional<qint64> _resendTime;
    QTimer _timer;
};
