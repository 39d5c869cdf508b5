/*
 * Carries every chat operation over one request road. Each public ChatApi method fills a
 * CallOptions and awaits call. call turns it into a Transport::Request with a required token, the
 * page's own network manager and the chat deadlines, and then sorts the exchange's ending into
 * ChatFailure kinds. A missing token or a 401 status ends the session through AccountSession and
 * throws the session-expired text. Good answers come back as an Answer: JSON is parsed only when
 * the server typed it as JSON, and a download comes back as a closed private file. The State is
 * shared between the ChatApi and each running call, so dispose can take the network away from
 * calls still under way.
 */
#include "Server/ChatApi.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <variant>

#include "Platform/Log.h"
#include "Platform/PrivateFiles.h"
#include "Server/ChatSession.h"
#include "Platform/Tuning.h"
#include "Server/AnswerReader.h"
#include "Server/GetData.h"
#include "Server/RoadActivity.h"
#include "Server/Transport.h"

namespace {

// isChatPath tests both the raw path and its decoded form against this prefix.
const QString ChatPrefix = QStringLiteral("/api/chat/");

// From this size an answer is parsed on a worker thread: a page of a long conversation takes
// milliseconds, and a poll comes every few seconds.
constexpr qsizetype ParseAwayFrom = qsizetype(16) * 1024;

// Nothing when the body is not JSON: the caller then finds a list of the wrong shape.
std::optional<Json> parsed(const QByteArray &body)
{
    // Only FormatFailure is caught: any other exception from the parser reaches the caller.
    try {
        return JsonText::parse(body);
    } catch (const FormatFailure &) {
        return std::nullopt;
    }
}

// The single multipart part an upload sends; call moves its bytes into the part.
struct FilePart {
    QString fileName;
    QByteArray bytes;
};

// No body, an empty body (Content-Length: 0), a JSON object, or one file part named "file".
struct EmptyBody {
};
using Body = std::variant<std::monostate, EmptyBody, Json, FilePart>;

// What one chat operation asks of call; each public method sets only the fields it needs.
struct CallOptions {
    // The body of a 2xx answer goes into a new private file, not into memory.
    bool download = false;
    // The file's size as its message states it.
    std::optional<qint64> size;
    // monostate sets no body at all (the GETs); EmptyBody sends an empty POST through
    // Transport::EmptyPost.
    Body data;
    // Moved into the request's upload callback; only upload sets it.
    ChatApi::Progress progress;
    // When false the read has no bound (nullopt), which is what send and upload use.
    bool readDeadline = false;
    // A 2xx answer's bytes are the caller's to read, away from the window.
    bool ownReading = false;
};

// The answer of a 2xx status: JSON when the server said it is JSON, else its bytes; a
// download's file, finished and closed.
struct Answer {
    // Taken from Content-Type and always false for a download, whose error bodies errorText then
    // reads as raw bytes.
    bool jsonType = false;
    // Filled only when jsonType is set, the body is not empty, and the answer is not a success the
    // caller reads itself.
    std::optional<Json> json;
    QByteArray body;
    // The closed download's path; empty for every other call.
    QString file;
};

bool isJsonType(const QByteArray &contentType)
{
    // Media type only, parameters dropped: "Application/Problem+JSON; charset=utf-8" becomes
    // "application/problem+json", which ends with "+json" and counts. An empty header gives "" and
    // does not count.
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    return type == "application/json" || type.endsWith("+json");
}

// `asBytes`: the answer was asked for as raw bytes (a download); any other answer that is not
// typed as JSON is text, which never speaks for the server, whatever it looks like.
QString errorText(int status, const Answer &answer, bool asBytes)
{
    // Without asBytes this is whatever call parsed; a download is never parsed there, so its bytes
    // are tried below.
    std::optional<Json> body = answer.json;
    if (asBytes) {
        // Raw bytes: a JSON object inside them still speaks; text by status otherwise.
        const QString decoded = QString::fromUtf8(answer.body);
        // Only bytes that survive a UTF-8 round trip are tried as JSON, so binary error bodies go
        // straight to the status texts.
        if (!answer.body.isEmpty() && decoded.toUtf8() == answer.body) {
            try {
                body = JsonText::parse(answer.body);
            } catch (const FormatFailure &) {
            }
        }
    }
    // "message" wins over "title"; an object with neither gives FailedText. A JSON array or string
    // falls through to the status texts.
    if (body && body->is_object()) {
        for (const char *key : {"message", "title"}) {
            const Json &value = JsonText::field(*body, key);
            if (!value.is_null())
                return HttpReplies::textForm(value);
        }
        return ChatApi::FailedText;
    }
    // 413 and 403 get their own texts; every other status, 401 included, reads as data not
    // received.
    switch (status) {
    case 413:
        return ChatApi::TooLargeText;
    case 403:
        return ChatApi::ForbiddenText;
    default:
        return ChatApi::NotReceivedText;
    }
}

using Kind = RequestFailure::Kind;

// Every transport failure shows the one connection text; timeouts and stalls pass Kind::TimedOut
// so the kind still tells them apart.
[[noreturn]] void transportFailure(const char *kind, Kind failure = Kind::NoAnswer)
{
    qCDebug(lcRoadChat).noquote() << QStringLiteral("Chat network failure: ") + QString::fromLatin1(kind);
    throw ChatFailure(ChatApi::ConnectionText, failure);
}

// The detail (English, with paths) is for the console; the user reads one Persian line.
[[noreturn]] void saveFailure(const QString &why)
{
    qCDebug(lcRoadChat).noquote() << QStringLiteral("Saving the download failed: ") + why;
    throw ChatFailure(ChatApi::SaveFailedText, Kind::File);
}

// Always ends by throwing: after expire returns, the caller never resumes past its co_await, and
// an exception from expire itself propagates instead.
QCoro::Task<> endSession(QPointer<QWidget> context, AccountSession::Session session)
{
    co_await AccountSession::expire(context.data(), session);
    throw ChatFailure(ChatApi::SessionExpiredText, Kind::SessionExpired);
}

} // namespace

// Shared by the ChatApi and every call in flight, so a call that outlives its ChatApi still reads
// a valid State.
struct ChatApi::State {
    QPointer<QWidget> context;
    // Owned here, never by the page; null once disposed.
    QNetworkAccessManager *network = nullptr;
};

namespace {

// The one request road of the chat: every operation goes through here.
QCoro::Task<Answer> call(std::shared_ptr<ChatApi::State> state, QByteArray method, QString path, CallOptions options)
{
    // Held for the whole call, JSON parsing included.
    const RoadActivity::Request counted;
    Transport::Request request;
    request.method = method;
    request.url = QUrl(chatBaseUrl() + path);
    request.token = Transport::Token::Required;
    request.tokenFirst = true;
    // Read from the State each time the transport asks, so after dispose a running call finds null
    // instead of the disposed manager.
    request.network = [state] { return state->network; };
    // Made before anything is sent: a download that cannot be saved is not fetched.
    if (options.download) {
        // The target carries the attachment limit, the stall time and the size the message stated,
        // all given to the transport.
        const auto create = [] { return PrivateFiles::createFile(QStringLiteral("attachment")); };
        request.download =
            Transport::FileTarget{create, ChatApi::AttachmentLimit, Tuning::current().chatDownloadStall, options.size};
    }
    if (const Json *json = std::get_if<Json>(&options.data)) {
        request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        request.body = JsonText::dump(*json);
    } else if (FilePart *file = std::get_if<FilePart>(&options.data)) {
        // The bytes are moved out of the options, and the part's content type comes from the file
        // name's extension.
        const MultipartFileData part{QStringLiteral("file"), std::nullopt, std::move(file->bytes), file->fileName,
                                     ChatApi::uploadType(file->fileName)};
        request.body = Transport::Multipart{TextFields(), QList<MultipartFileData>{part}};
    } else if (std::holds_alternative<EmptyBody>(options.data)) {
        request.body = Transport::EmptyPost();
    }
    const Tuning &tuning = Tuning::current();
    // Connect, send and read bounds, in that order; only calls that set readDeadline bound the
    // read.
    request.deadlines = TransferDeadlines::Limits{tuning.chatConnect, tuning.chatSend,
                                                  options.readDeadline ? std::optional(tuning.chatRead) : std::nullopt};
    request.onUpload = std::move(options.progress);
    Transport::Exchange exchange = co_await Transport::exchange(std::move(request));

    using Transport::Ending;
    switch (exchange.ending) {
    case Ending::Answered:
        break;
    case Ending::NoToken:
        // endSession throws, so the break below is never reached through a normal return.
        co_await endSession(state->context, exchange.session);
        break;
    // A file that could not be created or written fails with the save text before any status is
    // looked at.
    case Ending::NotSaved:
    case Ending::WriteFailed:
        saveFailure(exchange.detail);
    case Ending::TimedOut:
        transportFailure("Timeout", Kind::TimedOut);
    case Ending::TooLarge:
        // A 2xx download over the attachment limit reads as the 20 MB file limit; any other
        // oversized answer gets the general text.
        throw ChatFailure(options.download && exchange.status >= 200 && exchange.status <= 299
                              ? ChatApi::TooLargeText
                              : AnswerReader::TooLargeText,
                          Kind::TooLarge);
    case Ending::Stalled:
        transportFailure("Stalled", Kind::TimedOut);
    default:
        // The transport's detail becomes the logged kind; the user still reads the connection
        // text.
        transportFailure(exchange.detail.toLatin1().constData());
    }
    // A 401 that arrived as an answer ends the session like a missing token.
    if (exchange.status == 401)
        co_await endSession(state->context, exchange.session);

    const bool success = exchange.succeeded();
    Answer answer;
    answer.body = exchange.body;
    if (options.download && success) {
        // Any std::exception from closing, or an empty path, becomes a save failure, so a
        // successful download always answers a non-empty path.
        try {
            answer.file = exchange.file ? PrivateFiles::closeFile(*exchange.file) : QString();
        } catch (const std::exception &e) {
            saveFailure(QString::fromUtf8(e.what()));
        }
        if (answer.file.isEmpty())
            saveFailure(QStringLiteral("no file"));
    }
    // Never true for a download: its body went to the file, not to answer.body.
    const bool jsonType = !options.download && isJsonType(exchange.header("content-type"));
    answer.jsonType = jsonType;
    // Left unread when it is not JSON: a list then has the wrong shape, an ignored answer stays
    // ignored.
    if (jsonType && !answer.body.isEmpty() && !(success && options.ownReading)) {
        const std::function<std::optional<Json>(const QByteArray &)> decoder = &parsed;
        // The threshold is handed to decodeAway along with the body and the decoder; parsed turns
        // a body that is not JSON into nothing rather than an exception.
        answer.json = co_await Transport::decodeAway(answer.body, ParseAwayFrom, decoder);
    }
    // Refused carries the HTTP status, and the text comes from the body or the status.
    if (!success)
        throw ChatFailure(errorText(exchange.status, answer, options.download), Kind::Refused, exchange.status);
    co_return answer;
}

} // namespace

namespace ChatMember {
// Empty when "name" is absent or null; a number comes back as its decimal text.
QString name(const Json &member)
{
    return HttpReplies::fieldText(member, "name");
}
QString role(const Json &member)
{
    return HttpReplies::fieldText(member, "role");
}
} // namespace ChatMember

namespace ChatValues {
// A string comes back as it is and other values as their JSON text: 12 gives "12" and true gives
// "true".
std::optional<QString> text(const Json &map, const char *key)
{
    const Json value = JsonText::field(map, key);
    if (value.is_null())
        return std::nullopt;
    return HttpReplies::textForm(value);
}

// Each JSON number kind is bounded in its own type, so no value is converted before it is known to
// fit.
std::optional<qint64> whole(const Json &map, const char *key, qint64 min, qint64 max)
{
    const Json value = JsonText::field(map, key);
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // With min at or below zero any unsigned value passes the lower bound; a negative max
        // rejects every unsigned value. For min=1, an unsigned 0 is refused.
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
        // Truncated toward zero: 3.9 gives 3 and -0.5 gives 0. With max=100, 100.7 gives 100,
        // which is below 101 and is kept.
        const double number = std::trunc(value.get<double>());
        // double(max) + 1 is exact at both ends that matter: 2^31 and 2^63.
        if (!std::isfinite(number) || number < double(min) || number >= double(max) + 1.0)
            return std::nullopt;
        return qint64(number);
    }
    return std::nullopt;
}
} // namespace ChatValues

// The manager is made with new and owned through the State; dispose hands it to Transport::close.
ChatApi::ChatApi(QWidget *context) : _state(std::make_shared<State>())
{
    _state->context = context;
    _state->network = new QNetworkAccessManager;
    // Qt then follows a redirect only when it stays on the same origin.
    _state->network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ChatApi::~ChatApi()
{
    dispose();
}

void ChatApi::dispose()
{
    // Swapping in null makes a second dispose, such as the destructor's after an explicit call, do
    // nothing.
    QNetworkAccessManager *network = std::exchange(_state->network, nullptr);
    if (!network)
        return;
    // Each running request resumes as a transport failure; its page finds itself gone.
    Transport::close(network);
}

QString ChatApi::classPath(qint64 classId)
{
    // For classId 7: "/api/chat/classes/7/messages".
    return QStringLiteral("/api/chat/classes/%1/messages").arg(classId);
}

std::optional<QString> ChatApi::directPath(const QString &recipientType, qint64 recipientId)
{
    if (recipientType.isEmpty() || recipientType == QLatin1String(".") || recipientType == QLatin1String(".."))
        return std::nullopt;
    // Every byte except the unreserved ones is encoded: "teacher" stays as it is, while "a/b"
    // becomes "a%2Fb" and cannot add a segment. For "teacher" with id 5 the path is
    // "/api/chat/direct/teacher/5/messages".
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(recipientType));
    return QStringLiteral("/api/chat/direct/") + segment + QLatin1Char('/') + QString::number(recipientId) +
           QStringLiteral("/messages");
}

bool ChatApi::isChatPath(const QString &path)
{
    // The quick test on the raw text; the encoded forms of ".." pass it and are caught after
    // decoding.
    if (!path.startsWith(ChatPrefix) || path.contains(QLatin1String("..")))
        return false;
    // What Qt puts on the wire: percent-decoded, dot segments removed. "%2e%2e" is "..".
    const QUrl url(chatBaseUrl() + path);
    if (!url.isValid())
        return false;
    // For example "/api/chat/%2e%2e/admin" has no literal "..", but its decoded path does and is
    // refused.
    const QString decoded = url.path(QUrl::FullyDecoded);
    if (decoded.contains(QLatin1String("..")) || decoded.contains(QLatin1Char('\\')))
        return false;
    // Both the cleaned and the decoded path must keep the prefix.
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
    // Only the text after the last dot counts, lowercased: "Report.PDF" gives application/pdf,
    // "a.tar.gz" looks up "gz" and falls back, and "file." looks up "" and falls back.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return "application/octet-stream";
    return types.value(fileName.mid(dot + 1).toLower(), "application/octet-stream");
}

QCoro::Task<Json> ChatApi::messages(QString path)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    options.readDeadline = true;
    Answer answer = co_await call(state, "GET", std::move(path), std::move(options));
    // A non-JSON or non-object answer, and an empty body, which is never parsed, all leave json
    // unusable here.
    if (!answer.json || !answer.json->is_object())
        throw FormatFailure("a list answer that is not a JSON object");
    const auto found = answer.json->find("items");
    // An absent or null "items" is an empty list, while any other non-array is a format failure.
    if (found == answer.json->end() || found->is_null())
        co_return Json::array();
    if (!found->is_array())
        throw FormatFailure("\"items\" is not a list");
    Json items = std::move(*found);
    co_return items;
}

QCoro::Task<QByteArray> ChatApi::messageBody(QString path)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    options.readDeadline = true;
    // The body stays unparsed on success; only its declared type is checked below.
    options.ownReading = true;
    Answer answer = co_await call(state, "GET", std::move(path), std::move(options));
    if (!answer.jsonType)
        throw FormatFailure("a list answer that is not a JSON object");
    co_return std::move(answer.body);
}

QCoro::Task<> ChatApi::markRead(qint64 classId)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    // EmptyBody makes the POST carry an empty body.
    options.data = EmptyBody();
    options.readDeadline = true;
    const QString path = QStringLiteral("/api/chat/classes/%1/read").arg(classId);
    co_await call(state, "POST", path, std::move(options));
}

QCoro::Task<> ChatApi::send(QString path, QString text)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    // The body is {"text": ...}; send sets no read deadline, so the answer may take as long as it
    // needs.
    Json body = Json::object();
    body["text"] = JsonText::toStd(text);
    options.data = std::move(body);
    co_await call(state, "POST", std::move(path), std::move(options));
}

QCoro::Task<> ChatApi::upload(QString path, QByteArray bytes, QString fileName, Progress progress)
{
    const std::shared_ptr<State> state = _state;
    CallOptions options;
    options.data = FilePart{std::move(fileName), std::move(bytes)};
    options.progress = std::move(progress);
    // Attachments go to the conversation path with "/attachment" appended.
    co_await call(state, "POST", path + QStringLiteral("/attachment"), std::move(options));
}

QCoro::Task<QString> ChatApi::download(QString downloadPath, std::optional<qint64> size)
{
    const std::shared_ptr<State> state = _state;
    // Checked before call, so a path that leaves the chat prefix sends nothing and creates no
    // file.
    if (!isChatPath(downloadPath))
        throw ChatFailure(InvalidFileAddressText);
    CallOptions options;
    options.download = true;
    options.size = size;
    const Answer answer = co_await call(state, "GET", std::move(downloadPath), std::move(options));
    co_return answer.file;
}
