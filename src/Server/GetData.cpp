/*
 * Carries the main road's JSON requests. Each sending call builds a Transport::Request and hands
 * it straight to _perform. _perform adds the stored token, an Accept header, the road deadline and
 * upload progress, then awaits the exchange. Any transport failure or non-2xx status becomes a
 * RequestFailure that is reported to WindowReports and thrown, and a 401 outside sign-in first
 * expires the session. On success an empty body decodes as {}: calls that send a body require a
 * JSON object, and large GET lists are parsed on a worker. Query merging and the small JSON
 * helpers for replies and request bodies sit alongside.
 */
#include "Server/GetData.h"

#include <QDebug>
#include <QHttpMultiPart>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "Message/RequestFailure.h"
#include "Platform/Log.h"
#include "Platform/Tuning.h"
#include "Server/AccountSession.h"
#include "Server/AnswerReader.h"
#include "Server/RoadActivity.h"
#include "Server/WindowReports.h"

namespace {

QByteArray percentEncoded(const QString &text)
{
    // Everything but the unreserved characters is encoded, so "&", "=" or "+" inside a name or
    // value cannot split a pair.
    return QUrl::toPercentEncoding(text);
}

// A query already in the address, read the way a form-reading server reads it.
QList<std::pair<QString, QString>> existingQuery(const QUrl &url)
{
    QList<std::pair<QString, QString>> items;
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return items;
    // "+" is turned into a space before percent-decoding, as form readers do: "c=x%2By+z" reads as
    // c = "x+y z".
    const auto decode = [](QString part) {
        part.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(part.toUtf8());
    };
    // Empty pairs are skipped ("a=1&&b=2" gives two items); a pair with no "=" keeps its name with
    // an empty value.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            items.append({decode(pair), QString()});
        else
            items.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return items;
}

// The main road's reading of an exchange that brought no good answer; none for a 2xx.
std::optional<QString> failureOf(const Transport::Exchange &exchange, QString *logged)
{
    // Unreadable and deadline have their own texts; every other way of getting no answer reads
    // as a connection failure.
    using Transport::Ending;
    // Answered gives nothing whatever its status, because _perform judges the status itself;
    // `logged` is written only for the other endings.
    switch (exchange.ending) {
    case Ending::Answered:
        return std::nullopt;
    case Ending::TimedOut:
        *logged = QStringLiteral("no complete answer before the deadline");
        return JsonHttpClient::TimeoutText;
    case Ending::TooLarge:
        *logged = AnswerReader::TooLargeText;
        return AnswerReader::TooLargeText;
    case Ending::Unreadable:
        *logged = JsonHttpClient::FileUnreadableText;
        return JsonHttpClient::FileUnreadableText;
    default:
        *logged = QStringLiteral("network error: ") + exchange.detail;
        return JsonHttpClient::ConnectionText;
    }
}

// From this size a list answer is parsed off the UI thread.
constexpr qsizetype ParseListAwayFrom = 256LL * 1024;

// What a sending call answers: the server's JSON object; any other answer fails the call.
Json objectAnswerOf(Json decoded)
{
    if (!decoded.is_object())
        throw FormatFailure("the answer is not a JSON object");
    return decoded;
}

} // namespace

JsonHttpClient::JsonHttpClient(QString url, std::function<void(bool)> onLoading, UploadProgress onUploadProgress)
    : onLoading(std::move(onLoading)), url(std::move(url)), onUploadProgress(std::move(onUploadProgress))
{
}

QNetworkAccessManager &JsonHttpClient::network()
{
    return Transport::network();
}

void JsonHttpClient::_setLoading(bool on) const
{
    if (onLoading)
        onLoading(on);
}

QCoro::Task<Json> JsonHttpClient::_perform(Transport::Request request, QWidget *rawContext, bool showLoading,
                                           Answer wanted)
{
    // Held until the answer is here; its decoding is no request.
    std::optional<RoadActivity::Request> counted;
    // In an optional so that success can end it before decoding, while a failure keeps it until
    // the throw.
    counted.emplace();
    // A QPointer, so a page destroyed during the await is seen as null afterwards rather than
    // dangling.
    const QPointer<QWidget> context(rawContext);
    if (showLoading)
        _setLoading(true);

    request.token = Transport::Token::WhenStored;
    request.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    // An upload that still moves is not cut; after its last byte the answer gets the whole
    // deadline.
    const std::chrono::milliseconds deadline = Tuning::current().roadDeadline;
    request.deadlines = TransferDeadlines::Limits{deadline, deadline, deadline, true};
    // The callback is copied into the lambda, so the request keeps it even if the client's member
    // changes.
    if (const UploadProgress progress = onUploadProgress) {
        request.onUpload = [progress](qint64 sent, qint64 total) {
            // Qt reports (0, 0) as the reply ends: no progress of the upload.
            if (total > 0)
                progress(sent, total);
        };
    }
    // Method and address are copied out because the request is moved into the transport below.
    const QByteArray method = request.method;
    // Its path is read only for the log and a refusal.
    const QUrl address = request.url;
    const Transport::Exchange exchange = co_await Transport::exchange(std::move(request));

    QString logged;
    std::optional<QString> failure = failureOf(exchange, &logged);
    bool sessionEnded = false;
    bool expired = false;
    std::exception_ptr signOutFailure;
    if (exchange.answered()) {
        qCDebug(lcRoadMain).noquote()
            << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(method), address.path()).arg(exchange.status);
        if (exchange.status < 200 || exchange.status > 299) {
            // Case-insensitive, so ".../Account/Login" counts. A 401 there is a refused sign-in
            // that _message words as wrong credentials, not an ended session.
            const bool signIn = address.path().toLower().endsWith(QLatin1String("/login"));
            if (exchange.status == 401 && !signIn) {
                // Whether this 401 ends the session is read before expire is awaited.
                sessionEnded = AccountSession::ends(context.data(), exchange.session);
                try {
                    co_await AccountSession::expire(context.data(), exchange.session);
                    failure = SessionExpiredText;
                    expired = true;
                } catch (...) {
                    signOutFailure = std::current_exception();
                }
            } else {
                failure = _message(exchange.status, exchange.body);
            }
            logged = failure.value_or(QString());
        }
    }
    if (signOutFailure) {
        logged = QStringLiteral("the sign-out failed");
        failure = ConnectionText;
    }

    // Loading is switched off before decoding, so a parse failure thrown from here leaves no
    // spinner running.
    if (!failure) [[likely]] {
        counted.reset();
        if (showLoading)
            _setLoading(false);
        // An empty body decodes as {} and passes; an array or a scalar is a format failure.
        if (wanted == Answer::Object)
            co_return objectAnswerOf(_decode(exchange.body));
        // Below 256 KiB the list is parsed on the calling thread.
        if (exchange.body.size() < ParseListAwayFrom)
            co_return _decode(exchange.body);
        // A large list (a large institute's students) is parsed on a worker: the window stays live.
        const std::function<Json(const QByteArray &)> decode = [](const QByteArray &body) { return _decode(body); };
        Json json = co_await Transport::decodeAway<Json>(exchange.body, ParseListAwayFrom, decode);
        co_return json;
    }

    // The kind starts from the transport ending. A sign-out failure overrides it, and an answered
    // status becomes SessionExpired or Refused. A request that got no answer reports status 0.
    RequestFailure::Kind kind = Transport::failureKind(exchange.ending);
    if (signOutFailure)
        kind = RequestFailure::Kind::NoAnswer;
    else if (exchange.answered())
        kind = expired ? RequestFailure::Kind::SessionExpired : RequestFailure::Kind::Refused;
    RequestFailure reported(*failure, kind, exchange.answered() ? exchange.status : 0);
    qCDebug(lcRoadMain).noquote() << QStringLiteral("Request failed: ") + logged;
    // The failure belongs to the page that asked and is shown only while that page is; the end
    // of the session is told on the sign-in page that replaced it.
    WindowReports::failed(reported, context.data(), sessionEnded);
    // Loading ends only after the report, so the page still shows it while the failure is
    // delivered.
    if (showLoading)
        _setLoading(false);
    throw reported;
}

QString JsonHttpClient::_message(int status, const QByteArray &body)
{
    try {
        // An empty body becomes a null Json and goes straight to the status texts; a body that is
        // not JSON is caught below and does the same.
        const Json decoded = body.isEmpty() ? Json() : JsonText::parse(body);
        if (decoded.is_object()) {
            Json taken;
            const auto value = decoded.find("value");
            // A nested value.message wins: {"value":{"message":"X"},"message":"Y"} gives "X". A
            // null nested message leaves `taken` null and moves on.
            if (value != decoded.end() && value->is_object()) {
                const auto nested = value->find("message");
                if (nested != value->end())
                    taken = *nested;
            }
            if (taken.is_null()) {
                const auto message = decoded.find("message");
                if (message != decoded.end() && !message->is_null())
                    taken = *message;
                else if (const auto title = decoded.find("title"); title != decoded.end())
                    taken = *title;
            }
            if (!taken.is_null())
                return HttpReplies::textForm(taken);
        }
    } catch (const FormatFailure &) {
    }
    switch (status) {
    // Reached for a 401 only on a sign-in path, since any other 401 expires the session instead.
    case 401:
        return WrongCredentialsText;
    case 403:
        return ForbiddenText;
    case 413:
        return TooLargeText;
    default:
        return FailedText;
    }
}

QUrl JsonHttpClient::mergedQueryUrl(const QString &urlText, const Json &query)
{
    QUrl address(urlText);
    // Nothing to merge: the address as it is.
    if (!address.hasQuery() && (!query.is_object() || query.empty()))
        return address;
    QList<std::pair<QString, QString>> items = existingQuery(address);
    if (query.is_object()) {
        // A null value leaves any existing key alone; any other value replaces every existing pair
        // with that name, and an array adds one pair per element. "?page=1&q=a" with
        // {"page":2,"tags":["x","y"]} gives "q=a&page=2&tags=x&tags=y".
        for (const auto &[key, value] : query.items()) {
            if (value.is_null())
                continue;
            const QString name = JsonText::fromStd(key);
            items.removeIf([&name](const auto &item) { return item.first == name; });
            if (value.is_array()) {
                for (const Json &element : value)
                    items.append({name, HttpReplies::textForm(element)});
            } else {
                items.append({name, HttpReplies::textForm(value)});
            }
        }
    }
    QByteArray encoded;
    for (const auto &[name, value] : items) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += percentEncoded(name) + '=' + percentEncoded(value);
    }
    address.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    // For example "?tags=a" with {"tags":[]} removes the only pair; the query is then cleared
    // instead of leaving an empty "?".
    if (encoded.isEmpty())
        address.setQuery(QString());
    return address;
}

Json JsonHttpClient::_decode(const QByteArray &body)
{
    // An empty 2xx body reads as an empty object; a body that is not JSON fails inside the parser.
    if (body.isEmpty())
        return Json::object();
    return JsonText::parse(body);
}

// The sending calls hand over _perform's task: no coroutine of their own stands between.
QCoro::Task<Json> JsonHttpClient::sendJsonRequestGet(JsonQuery query, QWidget *context, bool showLoading)
{
    Transport::Request request;
    // Answer::Any lets a GET return an array or any other JSON value.
    request.url = mergedQueryUrl(url, query);
    return _perform(std::move(request), context, showLoading, Answer::Any);
}

QCoro::Task<Json> JsonHttpClient::_json(QByteArray method, Json body, QWidget *context, bool showLoading)
{
    Transport::Request request;
    request.method = std::move(method);
    request.url = QUrl(url);
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    // The same JSON body and Object answer serve POST, PUT and DELETE alike.
    request.body = JsonText::dump(body);
    return _perform(std::move(request), context, showLoading, Answer::Object);
}

QCoro::Task<Json> JsonHttpClient::sendJsonRequest(Json body, QWidget *context, bool showLoading)
{
    return _json(QByteArrayLiteral("POST"), std::move(body), context, showLoading);
}

QCoro::Task<Json> JsonHttpClient::sendJsonRequestEdit(Json body, QWidget *context, bool showLoading)
{
    return _json(QByteArrayLiteral("PUT"), std::move(body), context, showLoading);
}

QCoro::Task<Json> JsonHttpClient::sendJsonRequestDelete(Json body, QWidget *context, bool showLoading)
{
    return _json(QByteArrayLiteral("DELETE"), std::move(body), context, showLoading);
}

QCoro::Task<Json> JsonHttpClient::sendMultipart(QByteArray method, QWidget *context, TextFields fields,
                                                QList<MultipartFileData> files, bool showLoading)
{
    Transport::Request request;
    request.method = std::move(method);
    request.url = QUrl(url);
    // No Content-Type is added here; the body is carried as Transport::Multipart.
    request.body = Transport::Multipart{std::move(fields), std::move(files)};
    return _perform(std::move(request), context, showLoading, Answer::Object);
}

QCoro::Task<Json> JsonHttpClient::sendMultipartRequest(QWidget *context, TextFields fields,
                                                       QList<MultipartFileData> files, bool showLoading)
{
    return sendMultipart(QByteArrayLiteral("POST"), context, std::move(fields), std::move(files), showLoading);
}

QCoro::Task<Json> JsonHttpClient::sendMultipartRequestPut(QWidget *context, TextFields fields,
                                                          std::optional<QString> file, std::optional<QString> fieldName,
                                                          std::optional<QString> fileName)
{
    QList<MultipartFileData> files;
    // A file part is added only when a field name is given; `file` may itself be absent. This call
    // always shows loading.
    if (fieldName)
        files.append(MultipartFileData{*fieldName, file, std::nullopt, fileName});
    return sendMultipart(QByteArrayLiteral("PUT"), context, std::move(fields), std::move(files), true);
}

namespace HttpReplies {

std::unique_ptr<QHttpMultiPart> buildMultipart(const TextFields &fields, const QList<MultipartFileData> &files)
{
    std::unique_ptr<QHttpMultiPart> multipart = Transport::buildMultipart(fields, files);
    // A null multipart from the transport becomes the unreadable-file failure.
    if (!multipart)
        throw RequestFailure(JsonHttpClient::FileUnreadableText);
    return multipart;
}

QString textForm(const Json &value)
{
    // Strings come back unquoted and everything else as its JSON text: "a" gives a, 3 gives 3, and
    // {"x":1} gives {"x":1}.
    if (value.is_string())
        return JsonText::fromStd(value.get_ref<const std::string &>());
    return QString::fromUtf8(JsonText::dump(value));
}

QString fieldText(const Json &map, const char *key)
{
    const Json &value = JsonText::field(map, key);
    // An absent key and a null value both give an empty string.
    return value.is_null() ? QString() : textForm(value);
}

} // namespace HttpReplies

namespace ItemsEnvelope {
Json of(Json record)
{
    // A single record as {"items":[record]}.
    Json items = Json::array();
    items.push_back(std::move(record));
    return ofList(std::move(items));
}
Json ofList(Json records)
{
    Json body = Json::object();
    body["items"] = std::move(records);
    return body;
}
} // namespace ItemsEnvelope

namespace DeleteIdsBody {
Json of(const QString &key, qint64 id)
{
    Json body = Json::object();
    // DeleteIdsBody::of("ids", 9) gives {"ids":[9]}.
    body[JsonText::toStd(key)] = Json::array({id});
    return body;
}
} // namespace DeleteIdsBody

ResultEnvelope ResultEnvelope::fromJson(const Json &answer)
{
    ResultEnvelope result;
    // Anything other than an object gives the default envelope unchanged.
    if (!answer.is_object())
        return result;
    const auto success = answer.find("isSuccess");
    // Only a JSON boolean true counts; the string "true" or the number 1 reads as false.
    result.isSuccess = success != answer.end() && success->is_boolean() && success->get<bool>();
    const auto message = answer.find("message");
    if (message != answer.end() && !message->is_null()) {
        const QString text = HttpReplies::textForm(*message);
        // A message whose text form is empty is dropped, so callers fall back to their own text.
        if (!text.isEmpty())
            result.message = text;
    }
    // data and value are copied whenever their keys exist, null values included.
    if (const auto data = answer.find("data"); data != answer.end())
        result.data = *data;
    if (const auto value = answer.find("value"); value != answer.end())
        result.value = *value;
    return result;
}
