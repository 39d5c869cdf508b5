#include "Server/VerificationRequest.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

#include "Platform/Digits.h"
#include "Platform/Log.h"
#include "Platform/Tuning.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/GetData.h"
#include "Server/JsonFields.h"
#include "Server/RoadActivity.h"
#include "Server/Transport.h"

namespace {

constexpr qint64 YearSeconds = 365LL * 24 * 60 * 60;

// A number of seconds under `key`: none when missing or null, and none for another type too:
// an error answer is shown with its message whatever else it carries.
std::optional<qint64> secondsIn(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return Verification::clampedSeconds(found->get<double>());
}

std::optional<qint64> retryAfterHeader(const Transport::Exchange &exchange)
{
    bool ok = false;
    const qint64 seconds = exchange.header("retry-after").trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return Verification::clampedSeconds(double(seconds));
}

Json objectOf(const QByteArray &body)
{
    try {
        Json decoded = JsonText::parse(body);
        if (decoded.is_object())
            return decoded;
    } catch (const FormatFailure &) {
    }
    return Json::object();
}

} // namespace

std::optional<VerificationChallenge> VerificationChallenge::fromJson(const Json &answer)
{
    if (!answer.is_object())
        return std::nullopt;
    const Json *id = JsonFields::present(answer, "challengeId");
    if (!id)
        return std::nullopt;
    VerificationChallenge challenge;
    challenge.challengeId = HttpReplies::textForm(*id);
    if (challenge.challengeId.isEmpty())
        return std::nullopt;
    if (JsonFields::present(answer, "expiresInSeconds"))
        challenge.expiresInSeconds =
            Verification::clampedSeconds(JsonFields::requiredDouble(answer, "expiresInSeconds"));
    if (JsonFields::present(answer, "retryAfterSeconds"))
        challenge.retryAfterSeconds =
            Verification::clampedSeconds(JsonFields::requiredDouble(answer, "retryAfterSeconds"));
    if (const Json *masked = JsonFields::present(answer, "maskedMobile"))
        challenge.maskedMobile = HttpReplies::textForm(*masked);
    return challenge;
}

namespace Verification {

qint64 clampedSeconds(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    return qint64(std::trunc(std::clamp(seconds, double(-YearSeconds), double(YearSeconds))));
}

QString digits(const QString &text)
{
    return Digits::english(text.trimmed());
}

bool isMobile(const QString &digits)
{
    static const QRegularExpression pattern(QStringLiteral("^09[0-9]{9}$"));
    return pattern.match(digits).hasMatch();
}

bool isCode(const QString &digits)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{6}$"));
    return pattern.match(digits).hasMatch();
}

std::optional<QString> newPasswordProblem(const QString &password, const QString &repeat)
{
    if (password.size() < 6 || password.size() > 256)
        return PasswordLengthText;
    if (repeat != password)
        return PasswordRepeatText;
    return std::nullopt;
}

std::chrono::milliseconds tickInterval()
{
    return Tuning::current().verificationTick;
}

QCoro::Task<Json> post(VerificationRoad road, QString path, Json body)
{
    const RoadActivity::Request counted;
    if (road.logsAddresses)
        qCDebug(lcRoadVerification).noquote() << QStringLiteral("Addresses.BaseUrl1 = ") + Addresses::BaseUrl + path;

    Transport::Request request;
    request.method = "POST";
    request.url = QUrl(Addresses::BaseUrl + path);
    // No token: these requests are made before anyone is signed in, and must not carry an
    // earlier account's token to a server that did not ask for it.
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    request.body = JsonText::dump(body);
    body = Json(); // the password is not kept longer than the request needs it
    const std::chrono::milliseconds deadline = Tuning::current().verificationDeadline.value_or(road.deadline);
    request.deadlines = TransferDeadlines::Limits{deadline, deadline, deadline};
    const Transport::Exchange exchange = co_await Transport::exchange(std::move(request));

    using Kind = RequestFailure::Kind;
    if (exchange.ending == Transport::Ending::TimedOut)
        throw RegistrationRequestFailure(road.timeoutText, std::nullopt, Kind::TimedOut);
    if (exchange.ending == Transport::Ending::TooLarge)
        throw RegistrationRequestFailure(AnswerReader::TooLargeText, std::nullopt, Kind::TooLarge);
    if (!exchange.answered())
        throw RegistrationRequestFailure(road.connectionText, std::nullopt, Kind::NoAnswer);

    if (road.logsAddresses)
        qCDebug(lcRoadVerification).noquote() << QStringLiteral("Addresses.BaseUrl = ") + Addresses::BaseUrl;
    Json answer = objectOf(exchange.body);
    if (exchange.succeeded())
        co_return answer;

    std::optional<qint64> wait;
    if (answer.contains("retryAfterSeconds") && !answer["retryAfterSeconds"].is_null())
        wait = secondsIn(answer, "retryAfterSeconds");
    else if (road.readsRetryAfterHeader)
        wait = retryAfterHeader(exchange);
    const auto message = answer.find("message");
    QString text = message != answer.end() && !message->is_null() ? HttpReplies::textForm(*message) : QString();
    // An empty message would be an empty toast: the road's own text says more.
    if (text.isEmpty())
        text = road.failedText;
    throw RegistrationRequestFailure(text, wait, Kind::Refused, exchange.status);
}

} // namespace Verification
