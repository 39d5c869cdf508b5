/*
 * Talks to the chat server. Every operation builds its request through the one coroutine `call`,
 * which reads the stored token and sends it as a bearer header. The body is a JSON object, a
 * single multipart file part, an empty POST body or nothing; `call` then waits under the transfer
 * deadlines and the answer reader. Failures come back as ChatFailure carrying one Persian line for
 * the user, with a console line first for transport and save failures. A missing token or a 401
 * expires the chat session before throwing. The shared State holds the network manager; dispose()
 * clears it and aborts running replies, so a coroutine still holding the State finds the network
 * gone.
 */
#include "Chat/ChatApi.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QWidget>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <cmath>
#include <variant>

#include "Chat/ChatSession.h"
#include "Chat/MediaPlatformNative.h"
#include "Server/AnswerReader.h"
#include "Server/GetData.h"
#include "Server/RoadActivity.h"
#include "Server/TransferDeadlines.h"

namespace {

// Read only when a request builds its limits, so a test setter reaches every request that gets
// that far afterwards, not those already waiting on the network.
std::chrono::milliseconds g_connect = ChatApi::ConnectTimeout;
std::chrono::milliseconds g_send = ChatApi::SendTimeout;
std::chrono::milliseconds g_read = ChatApi::ReadDeadline;
std::chrono::milliseconds g_chatDownloadStall = ChatApi::DownloadStall;

const QString ChatPrefix = QStringLiteral("/api/chat/");

// Looks a key up without throwing: a map that is not an object, or a missing key, both yield the
// one static null value, which every caller treats as absent.
const Json &chatValue(const Json &map, const char *key)
{
    static const Json absent;
    if (!map.is_object())
        return absent;
    const auto found = map.find(key);
    return found == map.end() ? absent : *found;
}

// The value's text form; absent and null read as empty.
QString chatText(const Json &map, const char *key)
{
    const Json &value = chatValue(map, key);
    return value.is_null() ? QString() : HttpReplies::textForm(value);
}

// From this size an answer is parsed on a worker thread: a page of a long conversation takes
// milliseconds, and a poll comes every few seconds.
constexpr qsizetype ParseAwayFrom = 16 * 1024;

// Nothing when the body is not JSON: the caller then finds a list of the wrong shape.
std::optional<Json> parsed(const QByteArray &body)
{
    // Only FormatFailure is turned into nothing; any other exception from the parser still
    // propagates to the caller.
    try {
        return JsonText::parse(body);
    } catch (const FormatFailure &) {
        return std::nullopt;
    }
}

struct FilePart {
    QString fileName;
    QByteArray bytes;
};

// No body, an empty body (Content-Length: 0), a JSON object, or one file part named "file".
struct EmptyBody {};
using Body = std::variant<std::monostate, EmptyBody, Json, FilePart>;

// `readDeadline` adds a limit on reading the answer; without it only the connect and send limits
// apply. `progress` is handed to TransferDeadlines::watch together with whether a body is sent.
struct CallOptions {
    // The body of a 2xx answer goes into a new private file, not into memory.
    bool download = false;
    Body data;
    ChatApi::Progress progress;
    bool readDeadline = false;
};

// The answer of a 2xx status: JSON when the server said it is JSON, else its bytes; a
// download's file, finished and closed.
struct Answer {
    std::optional<Json> json;
    QByteArray body;
    QString file;
};

// Compares only the media type before any parameters, case-insensitively: "Application/JSON;
// charset=utf-8" and "application/problem+json" both count, "text/json" does not.
bool isJsonType(const QByteArray &contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

// `asBytes`: the answer was asked for as raw bytes (a download); any other answer that is not
// typed as JSON is text, which never speaks for the server, whatever it looks like.
QString errorText(int status, const Answer &answer, bool asBytes)
{
    std::optional<Json> body = answer.json;
    if (asBytes) {
        // Raw bytes: a JSON object inside them still speaks; text by status otherwise.
        const QString decoded = QString::fromUtf8(answer.body);
        // A download's body was never parsed, so it is tried here, but only when it round-trips
        // through UTF-8 unchanged: bytes that are not valid UTF-8 are never read as JSON.
        if (!answer.body.isEmpty() && decoded.toUtf8() == answer.body) {
            try {
                body = JsonText::parse(answer.body);
            } catch (const FormatFailure &) {
            }
        }
    }
    // A JSON object is shown by its "message", else its "title", in that order; an object with
    // neither gets the generic failure text rather than a text by status.
    if (body && body->is_object()) {
        for (const char *key : {"message", "title"}) {
            const Json &value = chatValue(*body, key);
            if (!value.is_null())
                return HttpReplies::textForm(value);
        }
        return ChatApi::FailedText;
    }
    // Anything else, a JSON array or no body included, is named by status: 413 and 403 have their
    // own texts, every other status, 0 included, the not-received text.
    switch (status) {
    case 413:
        return ChatApi::TooLargeText;
    case 403:
        return ChatApi::ForbiddenText;
    default:
        return ChatApi::NotReceivedText;
    }
}

// Logs the error kind to the console and throws the single connection text, so callers never get
// past it.
[[noreturn]] void transportFailure(const char *kind)
{
    qDebug().noquote() << QStringLiteral("Chat network failure: ") + QString::fromLatin1(kind);
    throw ChatFailure(ChatApi::ConnectionText);
}

// The detail (English, with paths) is for the console; the user reads one Persian line.
[[noreturn]] void saveFailure(const QString &why)
{
    qDebug().noquote() << QStringLiteral("Saving the download failed: ") + why;
    throw ChatFailure(ChatApi::SaveFailedText);
}

// The task never completes normally: once the session has been expired it throws the
// session-expired text, so a caller's co_await stops there.
QCoro::Task<> endSession(QPointer<QWidget> context, AccountSession::Session session)
{
    co_await expireChatSession(context.data(), session);
    throw ChatFailure(ChatApi::SessionExpiredText);
}

} // namespace

// Shared between the ChatApi and each running call, so a call whose ChatApi is gone still reads a
// live State and sees the cleared network.
struct ChatApi::State {
    QPointer<QWidget> context;
    // Owned here, never by the page; null once disposed.
    QNetworkAccessManager *network = nullptr;
};

namespace {

// The one request road of the chat: every operation goes through here.
QCoro::Task<Answer> call(std::shared_ptr<ChatApi::State> state, QByteArray method, QString path, CallOptions options)
{
    // A scoped object held until this coroutine ends, whether it returns or throws.
    const RoadActivity::Request counted;
    const AccountSession::Credential credential = co_await AccountSession::readToken();
    const std::optional<QString> &token = credential.token;
    // endSession always throws, so the token is dereferenced below only when it is present and not
    // empty.
    if (!token || token->isEmpty()) {
        co_await endSession(state->context, credential.session);
    }
    // Checked after the token wait, since dispose() may have run meanwhile.
    if (!state->network)
        transportFailure("closed before sending");

    QNetworkRequest request(QUrl(chatBaseUrl() + path));
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    // Redirects are followed only within the same scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    AnswerReader::prepare(request);

    // Made before anything is sent: a download that cannot be saved is not fetched.
    std::unique_ptr<QFile> target;
    if (options.download) {
        try {
            // A failed file creation becomes the save text before any byte goes out.
            target = MediaPlatformNative::createFile(QStringLiteral("attachment"));
        } catch (const std::exception &e) {
            saveFailure(QString::fromUtf8(e.what()));
        }
    }

    QNetworkReply *reply = nullptr;
    bool hasBody = false;
    // Exactly one of four bodies is sent. JSON gets its own Content-Type and is sent with the
    // given method.
    if (const Json *json = std::get_if<Json>(&options.data)) {
        request.setRawHeader("Content-Type", "application/json");
        const QByteArray body = JsonText::dump(*json);
        hasBody = true;
        reply = state->network->sendCustomRequest(request, method, body);
    } else if (const FilePart *file = std::get_if<FilePart>(&options.data)) {
        const MultipartFileData part{QStringLiteral("file"), std::nullopt, file->bytes, file->fileName,
                                     ChatApi::uploadType(file->fileName)};
        const QList<MultipartFileData> parts{part};
        std::unique_ptr<QHttpMultiPart> multipart = HttpReplies::buildMultipart({}, parts);
        hasBody = true;
        // The multipart must outlive the send: released from the unique_ptr and parented to the
        // reply, it is deleted with it.
        reply = state->network->sendCustomRequest(request, method, multipart.get());
        multipart.release()->setParent(reply);
    } else if (std::holds_alternative<EmptyBody>(options.data)) {
        // post() of an empty body sends "Content-Length: 0"; a bodyless custom POST sends no
        // length at all, which servers may refuse.
        reply = state->network->post(request, QByteArray());
    } else {
        // No body at all, as the GET calls use.
        reply = state->network->sendCustomRequest(request, method);
    }

    const TransferDeadlines::Limits limits{g_connect, g_send,
                                           options.readDeadline ? std::optional(g_read) : std::nullopt};
    // The watch and the reader are attached before the wait and read after it. A download reader
    // streams into the target under the attachment size limit and the stall time.
    const TransferDeadlines *deadlines = TransferDeadlines::watch(reply, limits, hasBody, options.progress);
    AnswerReader *reader = target
        ? AnswerReader::download(reply, AnswerReader::Download{std::move(target), ChatApi::AttachmentLimit, g_chatDownloadStall})
        : AnswerReader::read(reply);
    co_await qCoro(reply).waitForFinished();
    // deleteLater, not delete: the reply is still read below, and deletion waits for the event
    // loop.
    reply->deleteLater();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    const bool success = status >= 200 && status <= 299;
    // The order decides which text the user sees when several things went wrong: timeout, then
    // size overrun, stall, write failure and network error. Only after these does a 401 end the
    // session, and only then is the body read.
    if (deadlines->timedOut())
        transportFailure("Timeout");
    if (reader->tooLarge())
        throw ChatFailure(options.download && success ? ChatApi::TooLargeText : AnswerReader::TooLargeText);
    if (reader->stalled())
        transportFailure("Stalled");
    if (!reader->writeFailure().isEmpty())
        saveFailure(reader->writeFailure());
    if (HttpReplies::isTransportFailure(*reply)) {
        const char *kind = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        transportFailure(kind ? kind : "UnknownNetworkError");
    }

    // A 401 ends the session even when its body says more; endSession throws, so nothing below
    // runs.
    if (status == 401)
        co_await endSession(state->context, credential.session);

    Answer answer;
    answer.body = reader->body();
    // Only a successful download is closed into a file; an empty path after closing counts as a
    // failed save.
    if (options.download && success) {
        const std::unique_ptr<QFile> file = reader->takeFile();
        try {
            answer.file = file ? MediaPlatformNative::closeFile(*file) : QString();
        } catch (const std::exception &e) {
            saveFailure(QString::fromUtf8(e.what()));
        }
        if (answer.file.isEmpty())
            saveFailure(QStringLiteral("no file"));
    }
    // A download's body is never parsed here, whatever its type; errorText reads it itself.
    const bool jsonType = !options.download && isJsonType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // Left unread when it is not JSON: a list then has the wrong shape, an ignored answer stays
    // ignored.
    if (jsonType && answer.body.size() >= ParseAwayFrom) {
        // Shared, so that the wait hands the value over without a copy.
        QFuture<std::shared_ptr<std::optional<Json>>> parsing =
            QtConcurrent::run([body = answer.body] { return std::make_shared<std::optional<Json>>(parsed(body)); });
        const std::shared_ptr<std::optional<Json>> read = co_await parsing;
        // A body that fails to parse becomes an empty optional, just as on the direct path below.
        answer.json = std::move(*read);
    } else if (jsonType && !answer.body.isEmpty()) {
        answer.json = parsed(answer.body);
    }
    // Thrown only after parsing, so errorText can read the message of a JSON error body.
    if (!success)
        throw ChatFailure(errorText(status, answer, options.download));
    co_return answer;
}

} // namespace

namespace ChatMember {
QString name(const Json &member) { return chatText(member, "name"); }
QString role(const Json &member) { return chatText(member, "role"); }
} // namespace ChatMember

namespace ChatValues {
// Unlike chatText, a null or missing value gives nothing rather than an empty string, so callers
// can tell absent from empty.
std::optional<QString> text(const Json &map, const char *key)
{
    const Json value = chatValue(map, key);
    if (value.is_null())
        return std::nullopt;
    return HttpReplies::textForm(value);
}

// Accepts a whole number within [min, max] from any JSON number kind. A float is truncated toward
// zero first, so 3.9 gives 3 and -0.5 gives 0. A non-number, or a value out of range, gives
// nothing.
std::optional<qint64> whole(const Json &map, const char *key, qint64 min, qint64 max)
{
    const Json value = chatValue(map, key);
    // Unsigned values are compared as unsigned, so one past the signed range never wraps. A
    // negative max refuses them all, and min binds only when positive.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (max < 0 || number > std::uint64_t(max) || (min > 0 && number < std::uint64_t(min)))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < min || number > max)
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // double(max) + 1 is exact at both ends that matter: 2^31 and 2^63.
        if (!std::isfinite(number) || number < double(min) || number >= double(max) + 1.0)
            return std::nullopt;
        return qint64(number);
    }
    return std::nullopt;
}
} // namespace ChatValues

// Created without a parent; only dispose() frees it.
ChatApi::ChatApi(QWidget *context) : _state(std::make_shared<State>())
{
    _state->context = context;
    _state->network = new QNetworkAccessManager;
    _state->network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ChatApi::~ChatApi() { dispose(); }

void ChatApi::dispose()
{
    // exchange makes dispose idempotent: a second call, the destructor's included, finds null and
    // returns.
    QNetworkAccessManager *network = std::exchange(_state->network, nullptr);
    if (!network)
        return;
    // Each running request resumes as a transport failure; its page finds itself gone.
    const auto replies = network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        if (!reply->isFinished())
            reply->abort();
    }
    network->deleteLater();
}

// Used by tests; resetTimeouts puts back all four defaults, the download stall included.
void ChatApi::setTimeoutsForTests(std::chrono::milliseconds connect, std::chrono::milliseconds send,
                                  std::chrono::milliseconds read)
{
    g_connect = connect;
    g_send = send;
    g_read = read;
}

void ChatApi::setDownloadStallForTests(std::chrono::milliseconds stall) { g_chatDownloadStall = stall; }

void ChatApi::resetTimeouts()
{
    g_connect = ConnectTimeout;
    g_send = SendTimeout;
    g_read = ReadDeadline;
    g_chatDownloadStall = DownloadStall;
}

// The class id is inserted as a decimal number, so the path needs no escaping.
QString ChatApi::classPath(qint64 classId) { return QStringLiteral("/api/chat/classes/%1/messages").arg(classId); }

std::optional<QString> ChatApi::directPath(const QString &recipientType, qint64 recipientId)
{
    // An empty type, "." or ".." would change or drop the segment once dot segments are removed,
    // so these give nothing.
    if (recipientType.isEmpty() || recipientType == QLatin1String(".") || recipientType == QLatin1String(".."))
        return std::nullopt;
    // Any other type is percent-encoded into one segment: "a/b" becomes "a%2Fb".
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(recipientType));
    return QStringLiteral("/api/chat/direct/") + segment + QLatin1Char('/') + QString::number(recipientId) +
           QStringLiteral("/messages");
}

bool ChatApi::isChatPath(const QString &path)
{
    // The path is checked both as given and as it will be sent. A literal ".." is refused at once;
    // "/api/chat/%2e%2e/x" passes that test and fails on the decoded path. Both the decoded and
    // the cleaned forms must keep the chat prefix.
    if (!path.startsWith(ChatPrefix) || path.contains(QLatin1String("..")))
        return false;
    // What Qt puts on the wire: percent-decoded, dot segments removed. "%2e%2e" is "..".
    const QUrl url(chatBaseUrl() + path);
    if (!url.isValid())
        return false;
    const QString decoded = url.path(QUrl::FullyDecoded);
    if (decoded.contains(QLatin1String("..")) || decoded.contains(QLatin1Char('\\')))
        return false;
    return QDir::cleanPath(decoded).startsWith(ChatPrefix) && decoded.startsWith(ChatPrefix);
}

QByteArray ChatApi::uploadType(const QString &fileName)
{
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("doc"), "application/msword"},
        {QStringLiteral("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {QStringLiteral("xls"), "application/vnd.ms-excel"},
        {QStringLiteral("xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {QStringLiteral("ppt"), "application/vnd.ms-powerpoint"},
        {QStringLiteral("pptx"), "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {QStringLiteral("txt"), "text/plain"},
        {QStringLiteral("csv"), "text/csv"},
        {QStringLiteral("zip"), "application/zip"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("m4a"), "audio/mp4"},
        {QStringLiteral("wav"), "audio/wav"},
        {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("webm"), "video/webm"},
        {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("aac"), "audio/aac"},
    };
    // Only the text after the last dot is looked up, lowercased: "Report.PDF" gives
    // application/pdf, "a.tar.gz" looks up "gz". A name with no dot or an unknown extension gives
    // application/octet-stream.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return "application/octet-stream";
    return types.value(fileName.mid(dot + 1).toLower(), "application/octet-stream");
}

QCoro::Task<Json> ChatApi::messages(QString path)
{
    // Copied before the first await, so the request keeps the State even if this ChatApi is
    // destroyed while it runs.
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    options.readDeadline = true;
    Answer answer = co_await call(state, "GET", std::move(path), std::move(options));
    // The answer must be a JSON object. A missing or null "items" is an empty list; any other
    // non-list value throws FormatFailure.
    if (!answer.json || !answer.json->is_object())
        throw FormatFailure("a list answer that is not a JSON object");
    const auto found = answer.json->find("items");
    if (found == answer.json->end() || found->is_null())
        co_return Json::array();
    if (!found->is_array())
        throw FormatFailure("\"items\" is not a list");
    Json items = std::move(*found);
    co_return items;
}

QCoro::Task<> ChatApi::markRead(qint64 classId)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    // An empty body makes the POST carry Content-Length: 0; the answer is ignored.
    options.data = EmptyBody();
    options.readDeadline = true;
    const QString path = QStringLiteral("/api/chat/classes/%1/read").arg(classId);
    co_await call(state, "POST", path, std::move(options));
}

QCoro::Task<> ChatApi::send(QString path, QString text)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    Json body = Json::object();
    // The text goes in the "text" field of a JSON object.
    body["text"] = JsonText::toStd(text);
    options.data = std::move(body);
    co_await call(state, "POST", std::move(path), std::move(options));
}

QCoro::Task<> ChatApi::upload(QString path, QByteArray bytes, QString fileName, Progress progress)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    // One multipart part named "file", typed from the file name by uploadType.
    options.data = FilePart{std::move(fileName), std::move(bytes)};
    options.progress = std::move(progress);
    // The attachment goes to the conversation's path with "/attachment" appended.
    co_await call(state, "POST", path + QStringLiteral("/attachment"), std::move(options));
}

QCoro::Task<QString> ChatApi::download(QString downloadPath)
{
    const std::shared_ptr<State> state = _state;
    // A path outside the chat prefix is refused before the token is read or anything is sent.
    if (!isChatPath(downloadPath))
        throw ChatFailure(InvalidFileAddressText);
    CallOptions options;
    options.download = true;
    const Answer answer = co_await call(state, "GET", std::move(downloadPath), std::move(options));
    // The path of the private file that call wrote and closed.
    co_return answer.file;
}
