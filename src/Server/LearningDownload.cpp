/*
 * Downloads a learning file by a GET under apiBaseUrl with the bearer token, streaming the body
 * into a private file that the order creates. The Transport ending is then turned into an Outcome.
 * Every failure becomes a text to show. A missing token or a 401 signs the session out and returns
 * an Outcome with neither a file nor a failure, and a failed sign-out is only logged.
 */
#include "Server/LearningDownload.h"

#include <QDebug>
#include <QFile>
#include <QUrl>
#include <QWidget>

#include "Platform/Log.h"
#include "Platform/PrivateFiles.h"
#include "Server/AnswerReader.h"
#include "Server/GetData.h"

namespace LearningDownload {

namespace {

// The text of a refused download: the answer's "message", else the fixed text.
QString refusalText(const QByteArray &body)
{
    // Unlike the request road, a missing or null message falls back to DownloadFailedText.
    const std::optional<Json> answer = AnswerReader::decoded(body);
    if (answer && answer->is_object()) {
        const auto message = answer->find("message");
        if (message != answer->end() && !message->is_null())
            return HttpReplies::textForm(*message);
    }
    return DownloadFailedText;
}

QCoro::Task<> expire(QWidget *context, AccountSession::Session session)
{
    // Swallowed so that a failed sign-out still lets fetch return its empty Outcome.
    try {
        co_await AccountSession::expire(context, session);
    } catch (const std::exception &e) {
        qCDebug(lcRoadLearning).noquote() << "Sign-out failed:" << e.what();
    }
}

} // namespace

QCoro::Task<Outcome> fetch(QWidget *context, Order order)
{
    const QPointer<QWidget> guard(context);
    Transport::Request request;
    request.url = QUrl(Transport::apiBaseUrl() + order.path);
    request.token = Transport::Token::Required;
    // The connect bound serves as both the connecting and the sending deadline.
    request.deadlines = TransferDeadlines::Limits{order.connect, order.connect, order.total};
    request.download = Transport::FileTarget{std::move(order.createFile), order.limit, order.stall, std::nullopt};
    request.onReceived = std::move(order.onReceived);
    request.abortWith = order.abortWith;
    Transport::Exchange exchange = co_await Transport::exchange(std::move(request));

    Outcome outcome;
    using Transport::Ending;
    // Only an answered exchange goes on to the status checks; every other ending returns here.
    switch (exchange.ending) {
    case Ending::Answered:
        break;
    case Ending::NoToken:
        co_await expire(guard.data(), exchange.session);
        co_return outcome;
    case Ending::TooLarge:
        // A file's own limit where it went to the file, the answer's otherwise.
        outcome.failure =
            exchange.status >= 200 && exchange.status <= 299 ? order.tooLargeText : AnswerReader::TooLargeText;
        co_return outcome;
    case Ending::NotSaved:
        // The private file's own text: it could not be made.
        outcome.failure = exchange.detail;
        co_return outcome;
    case Ending::WriteFailed:
        qCWarning(lcRoadLearning).noquote() << "The download could not be written:" << exchange.detail;
        outcome.failure = QString::fromUtf8(PrivateFiles::WriteFailedText);
        co_return outcome;
    default:
        outcome.failure = IncompleteText;
        co_return outcome;
    }
    if (exchange.status == 401) {
        co_await expire(guard.data(), exchange.session);
        co_return outcome;
    }
    // Any status other than 200, including other 2xx statuses, is a refusal.
    if (exchange.status != 200) {
        outcome.failure = refusalText(exchange.body);
        co_return outcome;
    }
    outcome.file = std::move(exchange.file);
    // A 200 without a file still fails, with the fixed text.
    if (!outcome.file)
        outcome.failure = DownloadFailedText;
    co_return outcome;
}

} // namespace LearningDownload
