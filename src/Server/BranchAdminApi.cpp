/*
 * Sends the branch-administrator requests and hands the page each answer's status, body and
 * sign-in session as they came. get and post both go through send. send builds a request with the
 * stored token when there is one, a JSON content type, and the main road's deadline for
 * connecting, sending and reading alike. Any ending other than Answered throws a RequestFailure
 * with a user-facing text, and the English detail goes only to the debug log. refusalText later
 * turns a refused body into the message the user reads.
 */
#include "Server/BranchAdminApi.h"

#include <QDebug>
#include <QUrl>

#include "Message/RequestFailure.h"
#include "Platform/Log.h"
#include "Platform/Tuning.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/Transport.h"

namespace BranchAdminApi {

namespace {

// The transport's and the store's own texts are English and technical: the user reads one
// Persian line for both.
RequestFailure noAnswer()
{
    return RequestFailure(JsonHttpClient::ConnectionText, RequestFailure::Kind::NoAnswer);
}

// The body is taken by value so that send owns the one copy it serializes and can reset it.
QCoro::Task<Answer> send(QByteArray method, QString path, std::optional<Json> body)
{
    Transport::Request request;
    request.method = method;
    request.url = QUrl(Addresses::BaseUrl + path);
    request.token = Transport::Token::WhenStored;
    // Set on every request, a GET without a body included.
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    if (body)
        request.body = JsonText::dump(*body);
    body.reset(); // a creation's holds a password
    const std::chrono::milliseconds deadline = Tuning::current().roadDeadline;
    request.deadlines = TransferDeadlines::Limits{deadline, deadline, deadline};
    // Read before the request is moved into the transport, since the moved-from request can no
    // longer be read.
    const QString logPath = request.url.path();
    const Transport::Exchange exchange = co_await Transport::exchange(std::move(request));

    // The log label, the method and the address's path joined by a space, as in "POST" followed by
    // the create path.
    const QString what = QString::fromLatin1(method) + QLatin1Char(' ') + logPath;
    switch (exchange.ending) {
    case Transport::Ending::Answered:
        break;
    case Transport::Ending::TooLarge:
        qCDebug(lcRoadStaff).noquote() << QStringLiteral("Request failed: %1: the answer is too large").arg(what);
        throw RequestFailure(AnswerReader::TooLargeText, RequestFailure::Kind::TooLarge);
    case Transport::Ending::TimedOut:
        qCDebug(lcRoadStaff).noquote() << QStringLiteral("Request failed: %1: no answer before the deadline").arg(what);
        throw RequestFailure(JsonHttpClient::TimeoutText, RequestFailure::Kind::TimedOut);
    // NoToken and every other ending read as a connection failure; only the log keeps the
    // transport's detail.
    default:
        qCDebug(lcRoadStaff).noquote() << QStringLiteral("Request failed: %1: %2").arg(what, exchange.detail);
        throw noAnswer();
    }
    Answer answer;
    answer.session = exchange.session;
    answer.status = exchange.status;
    answer.body = exchange.body;
    // Never the body: a creation's holds a password.
    qCDebug(lcRoadStaff).noquote() << QStringLiteral("%1: %2").arg(what).arg(answer.status);
    co_return answer;
}

} // namespace

QCoro::Task<Answer> get(QString path)
{
    const QByteArray method = "GET";
    const std::optional<Json> none;
    // An empty optional: send adds no body.
    Answer answer = co_await send(method, std::move(path), none);
    co_return answer;
}

QCoro::Task<Answer> post(QString path, Json body)
{
    const QByteArray method = "POST";
    // The JSON is wrapped so that send sees a present body and dumps it as the request's text.
    const std::optional<Json> sent = std::move(body);
    Answer answer = co_await send(method, std::move(path), sent);
    co_return answer;
}

QString refusalText(const Answer &answer, const QString &fallback)
{
    // Any body that AnswerReader cannot decode, an empty one included, gives the fallback;
    // otherwise the envelope's message decides, and the fallback is passed on for when there is
    // none.
    const std::optional<Json> json = AnswerReader::decoded(answer.body);
    return json ? ResultEnvelope::fromJson(*json).messageOr(fallback) : fallback;
}

} // namespace BranchAdminApi
