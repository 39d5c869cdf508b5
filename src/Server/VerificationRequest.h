#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>

#include "Message/RequestFailure.h"
#include "Server/Json.h"

// The requests of the two pages that work before anyone is signed in: institute registration
// and password recovery. They go to the server without a token and without the main road's
// toasts and sign-out, and each page tells the road's texts and deadline as data.
struct VerificationRoad {
    std::chrono::milliseconds deadline;
    QString timeoutText;
    QString connectionText;
    QString failedText; // a failed status whose answer carries no "message"
    // Whether a failed answer without "retryAfterSeconds" gives its wait in "retry-after".
    bool readsRetryAfterHeader = false;
    // Registration writes the address before sending and the base address on an answer.
    bool logsAddresses = false;
};

// A failed request of these roads: the Persian text the user reads and, for a failed status,
// the wait the server asked for before the next code. Its text form is the message alone.
class RegistrationRequestFailure : public RequestFailure
{
public:
    explicit RegistrationRequestFailure(QString text, std::optional<qint64> wait = std::nullopt,
                                        Kind kind = Kind::Local, int status = 0)
        : RequestFailure(std::move(text), kind, status), retryAfter(wait)
    {
    }

    std::optional<qint64> retryAfter; // seconds, clamped; none when the server gave none
};

// The answer to a code request: the live challenge, how long its code lives and when the next
// code may be asked for.
struct VerificationChallenge {
    QString challengeId;
    qint64 expiresInSeconds = DefaultSeconds;
    qint64 retryAfterSeconds = DefaultSeconds;
    std::optional<QString> maskedMobile;

    static constexpr qint64 DefaultSeconds = 300;

    // Nothing when "challengeId" is missing, null or empty in its text form (each page has its
    // own text for that); a time of another type than a number throws FormatFailure.
    static std::optional<VerificationChallenge> fromJson(const Json &answer);
};

namespace Verification {

// POSTs `body` to the base address + `path` with "Content-Type: application/json" alone and
// answers the body as an object ({} when it is none). Every failure is a
// RegistrationRequestFailure carrying one of the road's texts or the server's "message".
QCoro::Task<Json> post(VerificationRoad road, QString path, Json body);

// Server seconds as the clock may take them: the integer part, kept within a year either way.
qint64 clampedSeconds(double seconds);

// Trimmed, Persian and Arabic-Indic digits as ASCII: how mobiles, national codes and codes
// are read and sent.
QString digits(const QString &text);

// A mobile as both pages take it, "09" and nine digits, and a code of six digits; each in
// ASCII digits (`digits`).
bool isMobile(const QString &digits);
bool isCode(const QString &digits);

// The rule of a new password, shared with the password change: the failure's text, or none.
std::optional<QString> newPasswordProblem(const QString &password, const QString &repeat);
inline const QString PasswordLengthText = QStringLiteral("رمز جدید باید بین ۶ تا ۲۵۶ کاراکتر باشد.");
inline const QString PasswordRepeatText = QStringLiteral("تکرار رمز جدید یکسان نیست.");

// The countdowns' tick (Tuning::verificationTick).
std::chrono::milliseconds tickInterval();

} // namespace Verification
