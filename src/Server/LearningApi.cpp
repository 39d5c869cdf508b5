/*
 * Sends every learning-road request through one coroutine, exchange. It builds a Transport request
 * with the bearer token and the learning deadlines, awaits it on a network client of its own, and
 * turns each way the exchange can end into an answer object, a LearningFormatError, an expired
 * session or a FormatFailure. The request overloads only add an empty body and no progress
 * callback, while requestBody asks exchange to hand a good answer's body back unparsed. The
 * LearningPath functions build addresses under a class's base path and percent-encode the one
 * free-text segment.
 */
#include "Server/LearningApi.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "Server/ChatSession.h"
#include "Message/RequestFailure.h"
#include "Server/AnswerReader.h"
#include "Server/RoadActivity.h"
#include "Server/Transport.h"
#include "Platform/Tuning.h"

namespace {

// From this size an answer is parsed on a worker thread.
constexpr qsizetype OffThreadFrom = 256LL * 1024;

using Kind = RequestFailure::Kind;

// The refusal's text: no answer, or one that is not an object, gives FailedText; an object whose
// "message" is missing or null gives ForbiddenText; any other message gives its text form.
QString errorText(const std::optional<Json> &answer)
{
    if (!answer || !answer->is_object())
        return LearningApi::FailedText;
    const auto message = answer->find("message");
    if (message == answer->end() || message->is_null())
        return LearningApi::ForbiddenText;
    return HttpReplies::textForm(*message);
}

} // namespace

QCoro::Task<Json> LearningApi::request(QWidget *context, QString method, QString path)
{
    return request(context, std::move(method), std::move(path), LearningData(), UploadProgress());
}

QCoro::Task<Json> LearningApi::request(QWidget *context, QString method, QString path, LearningData data)
{
    return request(context, std::move(method), std::move(path), std::move(data), UploadProgress());
}

QCoro::Task<Json> LearningApi::request(QWidget *context, QString method, QString path, LearningData data,
                                       UploadProgress onProgress)
{
    return exchange(context, std::move(method), std::move(path), std::move(data), std::move(onProgress), nullptr);
}

QCoro::Task<QByteArray> LearningApi::requestBody(QWidget *context, QString method, QString path)
{
    QByteArray body;
    const LearningData noData;
    const UploadProgress noProgress;
    // The Json result is dropped: body is filled only for an answer below 400, and every other
    // ending throws first, so a returned body is never a refusal's.
    co_await exchange(context, std::move(method), std::move(path), noData, noProgress, &body);
    co_return body;
}

QCoro::Task<Json> LearningApi::exchange(QWidget *rawContext, QString method, QString path, LearningData data,
                                        UploadProgress onProgress, QByteArray *goodBody)
{
    const RoadActivity::Request counted;
    // The widget may be destroyed while the exchange is awaited; context.data() then hands null to
    // AccountSession::expire instead of a dangling pointer.
    const QPointer<QWidget> context(rawContext);

    Transport::Request request;
    request.method = method.toLatin1();
    request.url = QUrl(chatBaseUrl() + path);
    request.token = Transport::Token::Required;
    request.tokenFirst = true;
    // The body follows the variant's alternative: a monostate leaves the request without a body or
    // Content-Type. A form's fields and files are moved out of data, which this coroutine owns.
    if (const Json *json = std::get_if<Json>(&data)) {
        request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        request.body = JsonText::dump(*json);
    } else if (MultipartForm *form = std::get_if<MultipartForm>(&data)) {
        request.body = Transport::Multipart{std::move(form->fields), std::move(form->files)};
    }
    const Tuning &tuning = Tuning::current();
    request.deadlines =
        TransferDeadlines::Limits{tuning.learningConnect, tuning.learningSend, tuning.learningTotal, true};
    request.onUpload = std::move(onProgress);
    // A client of this call alone, closed with it.
    auto network = std::make_unique<QNetworkAccessManager>();
    request.network = [manager = network.get()] { return manager; };
    const Transport::Exchange exchange = co_await Transport::exchange(std::move(request));
    // Resumed from the reply's own signal: the client goes once that has returned.
    network.release()->deleteLater();

    using Transport::Ending;
    // The checks run in order: unreadable file, too large, then any unanswered ending except
    // NoToken as a connection failure. NoToken skips that check so that it reaches the session
    // expiry below with the 401s.
    if (exchange.ending == Ending::Unreadable)
        throw LearningFormatError(JsonHttpClient::FileUnreadableText, Kind::File);
    if (exchange.ending == Ending::TooLarge)
        throw LearningFormatError(AnswerReader::TooLargeText, Kind::TooLarge);
    if (exchange.ending != Ending::NoToken && !exchange.answered())
        throw LearningFormatError(ConnectionText, Transport::failureKind(exchange.ending));
    if (exchange.ending == Ending::NoToken || exchange.status == 401) {
        co_await AccountSession::expire(context.data(), exchange.session);
        throw LearningFormatError(SessionExpiredText, Kind::SessionExpired, exchange.status);
    }

    // Only answers below 400 are handed over unread; a refusal is still decoded below so that its
    // message can be shown.
    if (goodBody && exchange.status < 400) {
        // Read by the caller.
        *goodBody = exchange.body;
        co_return Json();
    }
    const std::function<std::optional<Json>(const QByteArray &)> decoder = &AnswerReader::decoded;
    // Decoded on a worker thread once the body reaches OffThreadFrom, 262144 bytes.
    std::optional<Json> answer = co_await Transport::decodeAway(exchange.body, OffThreadFrom, decoder);
    // The status is checked after decoding so that errorText can read the message: a 403 with
    // {"message": null} throws ForbiddenText.
    if (exchange.status >= 400)
        throw LearningFormatError(errorText(answer), Kind::Refused, exchange.status);
    // A good status with an answer that is not an object throws the plain FormatFailure, not the
    // road's error.
    if (!answer || !answer->is_object())
        throw FormatFailure("the answer is not a JSON object");
    co_return std::move(*answer);
}

QString learningBasePath(qint64 classId)
{
    // For example, 42 gives "/api/learning/classes/42".
    return QStringLiteral("/api/learning/classes/") + QString::number(classId);
}

namespace LearningPath {

QString segment(const QString &text)
{
    // Characters such as '/' are percent-encoded, so "a/b" becomes "a%2Fb" and cannot add a path
    // segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString sessions(const QString &base)
{
    return base + QStringLiteral("/sessions");
}

QString session(const QString &base, const QString &date)
{
    // For example, the date "x y" gives base + "/sessions/x%20y".
    return sessions(base) + QLatin1Char('/') + segment(date);
}

QString sessionTasks(const QString &base, const QString &date)
{
    return session(base, date) + QStringLiteral("/tasks");
}

QString task(const QString &base, qint64 taskId)
{
    // For example, task 7 gives base + "/tasks/7".
    return base + QStringLiteral("/tasks/") + QString::number(taskId);
}

QString taskGrades(const QString &base, qint64 taskId)
{
    return task(base, taskId) + QStringLiteral("/grades");
}

QString homeworkFinal(const QString &base)
{
    return base + QStringLiteral("/homework-final");
}

} // namespace LearningPath
