#include "Server/BranchAdminApi.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <memory>

#include "Message/RequestFailure.h"
#include "Server/Addresses.h"
#include "Server/AnswerReader.h"

namespace BranchAdminApi {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// The transport's and the store's own texts are English and technical: the user reads one
// Persian line for both.
RequestFailure noAnswer() { return RequestFailure(JsonHttpClient::ConnectionText); }

QCoro::Task<Answer> send(QByteArray method, QString path, std::optional<Json> body)
{
    AccountSession::Credential credential;
    bool storeFailed = false;
    try {
        credential = co_await AccountSession::readToken();
    } catch (const std::exception &) {
        storeFailed = true;
    }
    if (storeFailed) {
        qDebug().noquote() << QStringLiteral("Request failed: the token could not be read");
        throw noAnswer();
    }

    const QUrl address(Addresses::BaseUrl + path);
    QNetworkRequest request(address);
    for (const auto &[name, value] : headers(credential.token))
        request.setRawHeader(name, value);
    // The token goes to the server it was issued for, nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    AnswerReader::prepare(request);

    QNetworkAccessManager &network = JsonHttpClient::network();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        body ? network.sendCustomRequest(request, method, JsonText::dump(*body)) : network.get(request));
    const AnswerReader *reader = AnswerReader::read(reply.get());
    co_await qCoro(reply.get()).waitForFinished();

    if (reader->tooLarge()) {
        qDebug().noquote() << QStringLiteral("Request failed: %1 %2: the answer is too large")
                                  .arg(QString::fromLatin1(method), address.path());
        throw RequestFailure(AnswerReader::TooLargeText);
    }
    if (HttpReplies::isTransportFailure(*reply)) {
        qDebug().noquote() << QStringLiteral("Request failed: %1 %2: network error %3")
                                  .arg(QString::fromLatin1(method), address.path())
                                  .arg(int(reply->error()));
        throw noAnswer();
    }
    Answer answer;
    answer.session = credential.session;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reader->body();
    // Never the body: a creation's holds a password.
    qDebug().noquote() << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(method), address.path()).arg(answer.status);
    co_return answer;
}

} // namespace

RawHeaders headers(const std::optional<QString> &token)
{
    RawHeaders result;
    result.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    if (token && !token->isEmpty())
        result.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer " + token->toUtf8()));
    return result;
}

QCoro::Task<Answer> get(QString path)
{
    const QByteArray method = "GET";
    const std::optional<Json> none;
    Answer answer = co_await send(method, std::move(path), none);
    co_return answer;
}

QCoro::Task<Answer> post(QString path, Json body)
{
    const QByteArray method = "POST";
    const std::optional<Json> sent = std::move(body);
    Answer answer = co_await send(method, std::move(path), sent);
    co_return answer;
}

QString refusalText(const Answer &answer, const QString &fallback)
{
    const std::optional<Json> json = AnswerReader::decoded(answer.body);
    return json ? ResultEnvelope::fromJson(*json).messageOr(fallback) : fallback;
}

} // namespace BranchAdminApi
