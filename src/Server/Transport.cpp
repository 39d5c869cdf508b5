/*
 * Runs each request of the client, from a Request description to an Exchange result. exchange
 * reads the token, picks the manager, and builds the multipart body or makes the download file. It
 * then sets the headers and sends through send, with TransferDeadlines and AnswerReader attached
 * to the reply. After the reader settles, the reply's status and the reader's flags decide the
 * Ending. close, failureKind, network and apiBaseUrl serve the roads around it, and
 * quotedParameter and buildMultipart build the form bodies.
 */
#include "Server/Transport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include "Server/Addresses.h"
#include "Server/AnswerReader.h"
#include "Server/BodyDecoder.h"

namespace Transport {

namespace {

QNetworkReply *send(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                    Body &body, std::unique_ptr<QHttpMultiPart> &multipart)
{
    if (multipart) {
        QNetworkReply *reply = network.sendCustomRequest(request, method, multipart.get());
        // The multipart becomes the reply's child, so it is freed with the reply rather than by
        // the unique_ptr.
        multipart.release()->setParent(reply);
        return reply;
    }
    if (const QByteArray *bytes = std::get_if<QByteArray>(&body))
        return network.sendCustomRequest(request, method, *bytes);
    // post() of an empty body sends "Content-Length: 0"; a bodyless custom POST sends no
    // length at all, which servers may refuse.
    if (std::holds_alternative<EmptyPost>(body))
        return network.post(request, QByteArray());
    // A bodyless GET uses get(); other bodyless methods go out as custom requests with no body.
    if (method == "GET")
        return network.get(request);
    return network.sendCustomRequest(request, method);
}

QString errorName(QNetworkReply::NetworkError error)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    // valueToKey gives null for a value the enum does not name, hence the fallback.
    return QString::fromLatin1(name ? name : "UnknownNetworkError");
}

} // namespace

QByteArray Exchange::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        // The first header whose name matches, ignoring case, wins; an absent header and an empty
        // one both give an empty array.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QCoro::Task<Exchange> exchange(Request order)
{
    Exchange result;
    std::optional<QString> token;
    if (order.token != Token::None) {
        AccountSession::Credential credential;
        bool unreadable = false;
        try {
            credential = co_await AccountSession::readToken();
        } catch (const std::exception &) {
            unreadable = true;
        }
        // A token that cannot be read ends the exchange unsent, with the default Broken ending and
        // this detail.
        if (unreadable) [[unlikely]] {
            result.detail = QStringLiteral("the token could not be read");
            co_return result;
        }
        token = credential.token;
        result.session = credential.session;
        // Only Required stops here; WhenStored goes on without an Authorization header when no
        // token is stored.
        if (order.token == Token::Required && (!token || token->isEmpty())) {
            result.ending = Ending::NoToken;
            co_return result;
        }
    }

    // The manager is asked for only after the token's await, since the road may have closed in the
    // meantime.
    QNetworkAccessManager *manager = order.network ? order.network() : &network();
    if (!manager) [[unlikely]] {
        result.detail = QStringLiteral("closed before sending");
        co_return result;
    }
    std::unique_ptr<QHttpMultiPart> multipart;
    if (const Multipart *form = std::get_if<Multipart>(&order.body)) {
        multipart = buildMultipart(form->fields, form->files);
        // Null means a file part could not be opened.
        if (!multipart) [[unlikely]] {
            result.ending = Ending::Unreadable;
            co_return result;
        }
    }
    std::unique_ptr<QFile> target;
    if (order.download) {
        try {
            // The file is made after the token and manager are settled and before sending, so a
            // failure here costs no request.
            target = order.download->create();
        } catch (const std::exception &e) {
            result.ending = Ending::NotSaved;
            result.detail = QString::fromUtf8(e.what());
            co_return result;
        }
    }

    QNetworkRequest request(order.url);
    const bool withToken = token && !token->isEmpty();
    const QByteArray authorization = withToken ? QByteArrayLiteral("Bearer ") + token->toUtf8() : QByteArray();
    // setRawHeader replaces an earlier header of the same name, so with tokenFirst a road's own
    // Authorization overrides the token, and without it the token overrides the road's.
    if (withToken && order.tokenFirst)
        request.setRawHeader(QByteArrayLiteral("Authorization"), authorization);
    for (const auto &[name, value] : order.headers)
        request.setRawHeader(name, value);
    if (withToken && !order.tokenFirst)
        request.setRawHeader(QByteArrayLiteral("Authorization"), authorization);
    // The client decodes what it offers itself, so Qt decodes nothing: every byte arrives
    // whatever coding the server picks, and a large body is decoded away from the window.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), BodyDecoder::offer());
    // The token goes to the server it was issued for, nowhere else.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    // EmptyPost counts as no body: there is nothing to upload, so the deadlines treat it like a
    // bodyless request.
    const bool hasBody = multipart || std::holds_alternative<QByteArray>(order.body);
    QNetworkReply *reply = send(*manager, request, order.method, order.body, multipart);
    if (order.abortWith)
        QObject::connect(order.abortWith, &QObject::destroyed, reply, &QNetworkReply::abort);
    // The body is on its way: no copy of it (a password, a file) stays here longer.
    order.body = NoBody();

    const TransferDeadlines *deadlines =
        order.deadlines ? TransferDeadlines::watch(reply, *order.deadlines, hasBody, order.onUpload) : nullptr;
    AnswerReader *reader =
        target ? AnswerReader::download(reply, AnswerReader::Download{std::move(target), order.download->limit,
                                                                      order.download->stall, order.download->size})
               : AnswerReader::read(reply);
    // The reader is the context object, so the callback stops when the reader goes.
    if (order.onReceived)
        QObject::connect(reader, &AnswerReader::received, reader, order.onReceived);
    // Once the reply has finished and everything of it is decoded and kept (a large body on the
    // reader's worker).
    co_await reader->settling();
    // Deletion is deferred, so the status and headers read below are still there.
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    // The order matters. An abort by a deadline also leaves a reply error that would otherwise
    // read as Broken, so the deadline's and the reader's own causes are checked before the generic
    // failure.
    if (deadlines && deadlines->timedOut()) [[unlikely]] {
        result.ending = Ending::TimedOut;
    } else if (reader->tooLarge()) {
        result.ending = Ending::TooLarge;
    } else if (reader->stalled()) {
        result.ending = Ending::Stalled;
    } else if (!reader->writeFailure().isEmpty()) {
        result.ending = Ending::WriteFailed;
        result.detail = reader->writeFailure();
    } else if (!reader->broken().isEmpty()) {
        result.ending = Ending::Broken;
        result.detail = reader->broken();
    } else if (isTransportFailure(*reply) || !status.isValid()) {
        result.ending = Ending::Broken;
        result.detail = errorName(reply->error());
    } else {
        result.ending = Ending::Answered;
        result.headers = reply->rawHeaderPairs();
        result.body = reader->body();
        // The file is handed over only when the download succeeded.
        if (order.download && result.succeeded())
            result.file = reader->takeFile();
    }
    co_return result;
}

void close(QNetworkAccessManager *network)
{
    const auto replies = network->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly);
    // A manager with no replies left is deleted at once.
    if (replies.isEmpty()) {
        network->deleteLater();
        return;
    }
    // Each road deletes its reply once it has resumed.
    auto open = std::make_shared<qsizetype>(replies.size());
    for (QNetworkReply *reply : replies) {
        QObject::connect(reply, &QObject::destroyed, network, [network, open] {
            if (--*open == 0)
                network->deleteLater();
        });
        // A reply that has a reader is left to the reader to end; only a reply without one is
        // aborted here, and one that has already finished is left alone.
        if (AnswerReader *reader = reply->findChild<AnswerReader *>(QString(), Qt::FindDirectChildrenOnly))
            reader->abandon();
        else if (!reply->isFinished())
            reply->abort();
    }
}

RequestFailure::Kind failureKind(Ending ending)
{
    using Kind = RequestFailure::Kind;
    switch (ending) {
    case Ending::Answered:
        // A complete answer that still counts as a failure is the server's refusal.
        return Kind::Refused;
    case Ending::NoToken:
        return Kind::SessionExpired;
    case Ending::Unreadable:
    case Ending::NotSaved:
    case Ending::WriteFailed:
        return Kind::File;
    case Ending::TimedOut:
    case Ending::Stalled:
        return Kind::TimedOut;
    case Ending::TooLarge:
        return Kind::TooLarge;
    case Ending::Broken:
        break;
    }
    return Kind::NoAnswer;
}

QNetworkAccessManager &network()
{
    // Lives as long as the application, so a reply outlives whichever page asked for it.
    static QPointer<QNetworkAccessManager> manager;
    // The QPointer turns null if the manager is ever deleted, and the next call then makes a new
    // one.
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *manager;
}

QString apiBaseUrl()
{
    // Example: a base ending in "//" loses both slashes, and one with no trailing slash is
    // unchanged.
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    return QString(Addresses::BaseUrl).remove(trailingSlashes);
}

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
    // In Qt's numbering, codes below 100 are connection and TLS errors and 101–199 are proxy
    // errors; content and server errors, which carry a status, are answers.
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
        // Bytes win over a path; an entry with neither is skipped and gets no part.
        if (entry.bytes) {
            fileName = entry.fileName.value_or(QStringLiteral("file"));
            part.setBody(*entry.bytes);
        } else if (entry.file) {
            // The file is parented to the multipart, so returning nullptr also frees the files
            // opened so far.
            auto *file = new QFile(*entry.file, multipart.get());
            if (!file->open(QIODevice::ReadOnly))
                return nullptr;
            fileName = entry.fileName.value_or(QFileInfo(*entry.file).fileName());
            part.setBodyDevice(file);
        } else {
            continue;
        }
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + quotedParameter(entry.fieldName) +
                                                     "\"; filename=\"" + quotedParameter(fileName) + '"');
        part.setRawHeader("Content-Type", entry.contentType.value_or("application/octet-stream"));
        multipart->append(part);
    }
    return multipart;
}

} // namespace Transport
