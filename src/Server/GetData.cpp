#include "Server/GetData.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroFuture>

#include <exception>

#include "Message/RequestFailure.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Server/AccountSession.h"
#include "Server/AnswerReader.h"
#include "Server/RoadActivity.h"

namespace {

std::chrono::milliseconds g_deadline = JsonHttpClient::Deadline;

// Failures that never reached an answer; turned into the road's Persian texts in one place.
struct DeadlinePassed : std::runtime_error {
    DeadlinePassed() : std::runtime_error("no complete answer before the deadline") {}
};
struct TransportFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct GetReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

QByteArray percentEncoded(const QString &text) { return QUrl::toPercentEncoding(text); }

// A query already in the address, read the way a form-reading server reads it.
QList<std::pair<QString, QString>> existingQuery(const QUrl &url)
{
    QList<std::pair<QString, QString>> items;
    const QString query = url.query(QUrl::FullyEncoded);
    if (query.isEmpty())
        return items;
    const auto decode = [](QString part) {
        part.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(part.toUtf8());
    };
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            items.append({decode(pair), QString()});
        else
            items.append({decode(pair.left(eq)), decode(pair.mid(eq + 1))});
    }
    return items;
}

QString textOfFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RequestFailure &e) {
        return e.message;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

RequestFailure toRequestFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RequestFailure &e) {
        return e;
    } catch (const DeadlinePassed &) {
        return RequestFailure(JsonHttpClient::TimeoutText);
    } catch (...) {
        return RequestFailure(JsonHttpClient::ConnectionText);
    }
}

QNetworkReply *send(QNetworkAccessManager &network, JsonHttpClient::PreparedRequest &prepared)
{
    if (prepared.multipart) {
        QHttpMultiPart *multipart = prepared.multipart.release();
        QNetworkReply *reply = network.sendCustomRequest(prepared.request, prepared.method, multipart);
        multipart->setParent(reply);
        return reply;
    }
    if (prepared.method == "GET")
        return network.get(prepared.request);
    return network.sendCustomRequest(prepared.request, prepared.method, prepared.body);
}

// A request of method to address; the caller adds its body.
JsonHttpClient::PreparedRequest preparedRequestFor(const QByteArray &method, const QUrl &address)
{
    JsonHttpClient::PreparedRequest prepared;
    prepared.method = method;
    prepared.request = QNetworkRequest(address);
    return prepared;
}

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

void JsonHttpClient::setDeadlineForTests(std::chrono::milliseconds deadline) { g_deadline = deadline; }
std::chrono::milliseconds JsonHttpClient::deadline() { return g_deadline; }

QNetworkAccessManager &JsonHttpClient::network()
{
    // Lives as long as the application, so a reply outlives whichever page asked for it.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *manager;
}

void JsonHttpClient::_setLoading(bool on) const
{
    if (onLoading)
        onLoading(on);
}

RawHeaders JsonHttpClient::_headers(const std::optional<QString> &token)
{
    RawHeaders headers;
    headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/json"));
    if (token && !token->isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer " + token->toUtf8()));
    return headers;
}

QCoro::Task<HttpAnswer> JsonHttpClient::_perform(RequestFactory factory, QWidget *rawContext, bool showLoading)
{
    const RoadActivity::Request counted;
    const QPointer<QWidget> context(rawContext);
    if (showLoading)
        _setLoading(true);

    std::exception_ptr failure;
    HttpAnswer answer;
    bool sessionEnded = false;
    try {
        PreparedRequest prepared = factory();
        const AccountSession::Credential credential = co_await AccountSession::readToken();
        const RawHeaders headers = _headers(credential.token);
        for (const auto &[name, value] : headers)
            prepared.request.setRawHeader(name, value);
        prepared.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                      QNetworkRequest::SameOriginRedirectPolicy);
        AnswerReader::prepare(prepared.request);

        const bool isMultipart = prepared.multipart != nullptr;
        std::unique_ptr<QNetworkReply, GetReplyDeleter> reply(send(network(), prepared));
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QNetworkReply *watched = reply.get();
        QObject::connect(&deadline, &QTimer::timeout, watched, [watched, &timedOut] {
            timedOut = true;
            watched->abort();
        });
        if (isMultipart) {
            // An upload that still moves is not cut; after its last byte the answer gets the
            // whole deadline.
            const UploadProgress progress = onUploadProgress;
            QObject::connect(watched, &QNetworkReply::uploadProgress, &deadline,
                             [&deadline, progress](qint64 sent, qint64 total) {
                                 // Qt reports (0, 0) as the reply ends: no progress of the upload.
                                 if (total <= 0)
                                     return;
                                 deadline.start(g_deadline);
                                 if (progress)
                                     progress(sent, total);
                             });
        }
        const AnswerReader *reader = AnswerReader::read(watched);
        deadline.start(g_deadline);
        co_await qCoro(watched).waitForFinished();
        deadline.stop();

        if (timedOut)
            throw DeadlinePassed();
        if (reader->tooLarge())
            throw RequestFailure(AnswerReader::TooLargeText);
        if (HttpReplies::isTransportFailure(*reply))
            throw TransportFailure(QStringLiteral("network error %1: %2")
                                       .arg(int(reply->error()))
                                       .arg(reply->errorString())
                                       .toStdString());

        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        for (const auto &pair : reply->rawHeaderPairs())
            answer.headers.append({pair.first, pair.second});
        answer.body = reader->body();

        const QUrl address(url);
        qDebug().noquote() << QStringLiteral("%1 %2: %3")
                                  .arg(QString::fromLatin1(prepared.method), address.path())
                                  .arg(answer.status);

        if (answer.status < 200 || answer.status > 299) {
            const bool signIn = address.path().toLower().endsWith(QLatin1String("/login"));
            if (answer.status == 401 && !signIn) {
                sessionEnded = AccountSession::ends(context.data(), credential.session);
                co_await handleUnauthorized(context.data(), credential.session);
                throw RequestFailure(SessionExpiredText);
            }
            throw RequestFailure(_message(answer.status, answer.body));
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        if (showLoading)
            _setLoading(false);
        co_return answer;
    }

    RequestFailure reported = toRequestFailure(failure);
    qDebug().noquote() << QStringLiteral("Request failed: ") + textOfFailure(failure);
    // The failure belongs to the page that asked and is shown only while that page is; the end
    // of the session is told on the sign-in page that replaced it.
    QWidget *toastContext = sessionEnded && navigatorKey() ? navigatorKey() : context.data();
    ShowToastError::showError(reported, toastContext);
    if (showLoading)
        _setLoading(false);
    throw reported;
}

QCoro::Task<> JsonHttpClient::handleUnauthorized(QWidget *context, AccountSession::Session session)
{
    // AccountSession::logout is the process-wide single flight: every caller shares one future.
    co_await AccountSession::expire(context, session);
}

QString JsonHttpClient::_message(int status, const QByteArray &body)
{
    try {
        const Json decoded = body.isEmpty() ? Json() : JsonText::parse(body);
        if (decoded.is_object()) {
            Json taken;
            const auto value = decoded.find("value");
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
    QList<std::pair<QString, QString>> items = existingQuery(address);
    if (query.is_object()) {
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
    if (encoded.isEmpty())
        address.setQuery(QString());
    return address;
}

namespace {
// From this size a list answer is parsed off the UI thread.
constexpr qsizetype ParseListAwayFrom = 256 * 1024;
} // namespace

Json JsonHttpClient::_decode(const QByteArray &body)
{
    if (body.isEmpty())
        return Json::object();
    return JsonText::parse(body);
}

QCoro::Task<Json> JsonHttpClient::sendJsonRequestGet(JsonQuery query, QWidget *context, bool showLoading)
{
    const QUrl address = mergedQueryUrl(url, query);
    const RequestFactory factory = [address] {
        return preparedRequestFor("GET", address);
    };
    const HttpAnswer answer = co_await _perform(factory, context, showLoading);
    if (answer.body.size() < ParseListAwayFrom)
        co_return _decode(answer.body);
    // A large list (a large institute's students) is parsed on a worker: the window stays live.
    struct Parsed {
        Json json;
        std::exception_ptr failure;
    };
    QFuture<std::shared_ptr<Parsed>> parsing = QtConcurrent::run([body = answer.body] {
        auto parsed = std::make_shared<Parsed>();
        try {
            parsed->json = _decode(body);
        } catch (...) {
            parsed->failure = std::current_exception();
        }
        return parsed;
    });
    const std::shared_ptr<Parsed> parsed = co_await parsing;
    if (parsed->failure)
        std::rethrow_exception(parsed->failure);
    co_return std::move(parsed->json);
}

QCoro::Task<Json> JsonHttpClient::_json(QByteArray method, Json body, QWidget *context, bool showLoading)
{
    const QUrl address(url);
    const RequestFactory factory = [address, method, body] {
        PreparedRequest prepared = preparedRequestFor(method, address);
        prepared.request.setRawHeader("Content-Type", "application/json");
        prepared.body = JsonText::dump(body);
        return prepared;
    };
    const HttpAnswer answer = co_await _perform(factory, context, showLoading);
    co_return objectAnswerOf(_decode(answer.body));
}

QCoro::Task<Json> JsonHttpClient::sendJsonRequest(Json body, QWidget *context, bool showLoading)
{
    const QByteArray method = "POST";
    Json answer = co_await _json(method, std::move(body), context, showLoading);
    co_return answer;
}

QCoro::Task<Json> JsonHttpClient::sendJsonRequestEdit(Json body, QWidget *context, bool showLoading)
{
    const QByteArray method = "PUT";
    Json answer = co_await _json(method, std::move(body), context, showLoading);
    co_return answer;
}

QCoro::Task<Json> JsonHttpClient::sendJsonRequestDelete(Json body, QWidget *context, bool showLoading)
{
    const QByteArray method = "DELETE";
    Json answer = co_await _json(method, std::move(body), context, showLoading);
    co_return answer;
}

QCoro::Task<Json> JsonHttpClient::sendMultipart(QByteArray method, QWidget *context, TextFields fields,
                                             QList<MultipartFileData> files, bool showLoading)
{
    const QUrl address(url);
    const RequestFactory factory = [address, method, fields, files] {
        PreparedRequest prepared = preparedRequestFor(method, address);
        prepared.multipart = HttpReplies::buildMultipart(fields, files);
        return prepared;
    };
    const HttpAnswer answer = co_await _perform(factory, context, showLoading);
    co_return objectAnswerOf(_decode(answer.body));
}

QCoro::Task<Json> JsonHttpClient::sendMultipartRequest(QWidget *context, TextFields fields,
                                                       QList<MultipartFileData> files, bool showLoading)
{
    const QByteArray method = "POST";
    Json answer = co_await sendMultipart(method, context, std::move(fields), std::move(files), showLoading);
    co_return answer;
}

QCoro::Task<Json> JsonHttpClient::sendMultipartRequestPut(QWidget *context, TextFields fields,
                                                          std::optional<QString> file,
                                                          std::optional<QString> fieldName,
                                                          std::optional<QString> fileName)
{
    QList<MultipartFileData> files;
    if (fieldName)
        files.append(MultipartFileData{*fieldName, file, std::nullopt, fileName});
    const QByteArray method = "PUT";
    Json answer = co_await sendMultipart(method, context, std::move(fields), std::move(files), true);
    co_return answer;
}

namespace HttpReplies {

bool isTransportFailure(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true;
    // Qt gives a good status no error of its own: one there is a body it could not read whole
    // (a compressed body it could not decode, a transfer cut or aborted).
    if (status.toInt() >= 200 && status.toInt() <= 299)
        return true;
    // With a status: a refused redirect still answered (its 3xx); anything that broke the
    // transfer itself means the body is not the whole answer.
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError)
        return false;
    if (error < 100 || (error >= 101 && error < 200))
        return true;
    return error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError;
}

QByteArray quotedParameter(const QString &value)
{
    QString text = value;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return text.toUtf8();
}

std::unique_ptr<QHttpMultiPart> buildMultipart(const TextFields &fields, const QList<MultipartFileData> &files)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedParameter(name) + '"');
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    for (const MultipartFileData &entry : files) {
        QHttpPart part;
        QString fileName;
        if (entry.bytes) {
            fileName = entry.fileName.value_or(QStringLiteral("file"));
            part.setBody(*entry.bytes);
        } else if (entry.file) {
            auto *file = new QFile(*entry.file, multipart.get());
            if (!file->open(QIODevice::ReadOnly))
                throw RequestFailure(JsonHttpClient::FileUnreadableText);
            fileName = entry.fileName.value_or(QFileInfo(*entry.file).fileName());
            part.setBodyDevice(file);
        } else {
            continue;
        }
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedParameter(entry.fieldName)
                                                     + "\"; filename=\"" + quotedParameter(fileName) + '"');
        part.setRawHeader("Content-Type", entry.contentType.value_or("application/octet-stream"));
        multipart->append(part);
    }
    return multipart;
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return JsonText::fromStd(value.get<std::string>());
    return QString::fromUtf8(JsonText::dump(value));
}

} // namespace HttpReplies

namespace ItemsEnvelope {
Json of(Json record)
{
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
    body[JsonText::toStd(key)] = Json::array({id});
    return body;
}
} // namespace DeleteIdsBody

ResultEnvelope ResultEnvelope::fromJson(const Json &answer)
{
    ResultEnvelope result;
    if (!answer.is_object())
        return result;
    const auto success = answer.find("isSuccess");
    result.isSuccess = success != answer.end() && success->is_boolean() && success->get<bool>();
    const auto message = answer.find("message");
    if (message != answer.end() && !message->is_null()) {
        const QString text = HttpReplies::textForm(*message);
        if (!text.isEmpty())
            result.message = text;
    }
    if (const auto data = answer.find("data"); data != answer.end())
        result.data = *data;
    if (const auto value = answer.find("value"); value != answer.end())
        result.value = *value;
    return result;
}
