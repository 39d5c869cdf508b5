#include "Server/LearningApi.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <memory>

#include "Chat/ChatSession.h"
#include "Message/RequestFailure.h"
#include "Server/AnswerReader.h"
#include "Server/RoadActivity.h"
#include "Server/TransferDeadlines.h"

namespace {

std::chrono::milliseconds g_connectTimeout = LearningApi::ConnectTimeout;
std::chrono::milliseconds g_sendTimeout = LearningApi::SendTimeout;

// From this size an answer is parsed on a worker thread.
constexpr qsizetype OffThreadFrom = 256 * 1024;

struct ClientFailure : std::runtime_error {
    ClientFailure() : std::runtime_error("the request did not complete") {}
};

// The answer as the road reads it: a JSON value when the body is JSON, else nothing.
std::optional<Json> decoded(const QByteArray &body)
{
    if (body.isEmpty())
        return std::nullopt;
    try {
        return JsonText::parse(body);
    } catch (const FormatFailure &) {
        return std::nullopt;
    }
}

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

void LearningApi::setTimeoutsForTests(std::chrono::milliseconds connect, std::chrono::milliseconds send)
{
    g_connectTimeout = connect;
    g_sendTimeout = send;
}

void LearningApi::resetTimeouts()
{
    g_connectTimeout = ConnectTimeout;
    g_sendTimeout = SendTimeout;
}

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
    co_await exchange(context, std::move(method), std::move(path), noData, noProgress, &body);
    co_return body;
}

QCoro::Task<Json> LearningApi::exchange(QWidget *rawContext, QString method, QString path, LearningData data,
                                        UploadProgress onProgress, QByteArray *goodBody)
{
    const RoadActivity::Request counted;
    const QPointer<QWidget> context(rawContext);

    const AccountSession::Credential credential = co_await AccountSession::readToken();
    const std::optional<QString> &token = credential.token;
    if (!token || token->isEmpty()) {
        co_await expireChatSession(context.data(), credential.session);
        throw LearningFormatError(SessionExpiredText);
    }

    QNetworkRequest request(QUrl(chatBaseUrl() + path));
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    AnswerReader::prepare(request);

    std::unique_ptr<QHttpMultiPart> multipart;
    QByteArray body;
    if (const Json *json = std::get_if<Json>(&data)) {
        request.setRawHeader("Content-Type", "application/json");
        body = JsonText::dump(*json);
    } else if (const MultipartForm *form = std::get_if<MultipartForm>(&data)) {
        try {
            multipart = HttpReplies::buildMultipart(form->fields, form->files);
        } catch (const RequestFailure &e) {
            throw LearningFormatError(e.message);
        }
    }

    const bool hasBody = multipart || !body.isEmpty();
    // A client of this call alone, closed with it.
    auto network = std::make_unique<QNetworkAccessManager>();
    QNetworkReply *reply = multipart
        ? network->sendCustomRequest(request, method.toLatin1(), multipart.get())
        : network->sendCustomRequest(request, method.toLatin1(), body);
    if (multipart)
        multipart.release()->setParent(reply);

    const TransferDeadlines::Limits limits{g_connectTimeout, g_sendTimeout, std::nullopt};
    const TransferDeadlines *deadlines = TransferDeadlines::watch(reply, limits, hasBody, onProgress);
    const AnswerReader *reader = AnswerReader::read(reply);

    co_await qCoro(reply).waitForFinished();
    const bool timedOut = deadlines->timedOut();
    const bool tooLarge = reader->tooLarge();

    const bool clientFailed = timedOut || tooLarge || HttpReplies::isTransportFailure(*reply);
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray answerBody = clientFailed ? QByteArray() : reader->body();
    // Resumed from the reply's own signal: the client goes once that has returned.
    network.release()->deleteLater();

    if (tooLarge)
        throw LearningFormatError(AnswerReader::TooLargeText);
    if (clientFailed)
        throw LearningFormatError(ConnectionText);

    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 500;
    const bool handOver = goodBody && status < 400;
    std::optional<Json> answer;
    if (handOver) {
        // Read by the caller.
    } else if (answerBody.size() < OffThreadFrom) {
        answer = decoded(answerBody);
    } else {
        // A large answer is read away from the window (20,000 records take longer than a frame);
        // shared, so that the wait hands it over without a copy.
        QFuture<std::shared_ptr<std::optional<Json>>> decoding = QtConcurrent::run(
            [body = answerBody] { return std::make_shared<std::optional<Json>>(decoded(body)); });
        const std::shared_ptr<std::optional<Json>> read = co_await decoding;
        answer = std::move(*read);
    }
    if (status == 401) {
        co_await expireChatSession(context.data(), credential.session);
        throw LearningFormatError(SessionExpiredText);
    }
    if (status >= 400)
        throw LearningFormatError(errorText(answer));
    if (handOver) {
        *goodBody = answerBody;
        co_return Json();
    }
    if (!answer || !answer->is_object())
        throw FormatFailure("the answer is not a JSON object");
    co_return std::move(*answer);
}
