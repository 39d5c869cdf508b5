#include "FakeServer.h"

#include <QCoreApplication>

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <httplib.h>
#include <zlib.h>

#include "RoadIdle.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <algorithm>
#include <limits>
#include <thread>

namespace {

// A self-signed certificate for 127.0.0.1 and localhost, valid 2000..2100. Loopback fixture
// only: the key is public and nothing outside the tests trusts it.
const char *const FixtureCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBjDCCATOgAwIBAgICEAAwCgYIKoZIzj0EAwIwFDESMBAGA1UEAwwJMTI3LjAu
MC4xMCAXDTAwMDEwMTAwMDAwMFoYDzIxMDAwMTAxMDAwMDAwWjAUMRIwEAYDVQQD
DAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAAQb+m/4nH32tgx9
hsRuA5rJ7jZb+HWDvGz417RwuTE8OJB2U9wiXd4nSk4dduWmqrXHXUGiE9mn40ns
8/RV39KUo3MwcTAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwDwYDVR0TAQH/
BAUwAwEB/zAOBgNVHQ8BAf8EBAMCAoQwEwYDVR0lBAwwCgYIKwYBBQUHAwEwHQYD
VR0OBBYEFM6+fXDyGCnJhaTdqqXDuKnmDwg0MAoGCCqGSM49BAMCA0cAMEQCIC2/
qZPzsBVPMafHfh2jdnlVsBk0MxTkOZamTJr0LRvOAiAwlD1tYvbE+c420RwoVIwE
9cNf7nDCgxrcok3HxsP7xg==
-----END CERTIFICATE-----
)";
const char *const FixtureKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgxcBnAWjnxOtDEHGf
2wyDflz8VKCOF+4gtl6g82fBuYKhRANCAAQb+m/4nH32tgx9hsRuA5rJ7jZb+HWD
vGz417RwuTE8OJB2U9wiXd4nSk4dduWmqrXHXUGiE9mn40ns8/RV39KU
-----END PRIVATE KEY-----
)";

// httplib reads multipart bodies into its own structures and drops the raw bytes; the
// content type is parked under this name so the raw body reaches us, then put back.
const char *const ParkedContentType = "X-FakeServer-Content-Type";

QString formDecoded(QByteArray text)
{
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

QList<std::pair<QString, QString>> parseQuery(const QByteArray &raw)
{
    QList<std::pair<QString, QString>> items;
    for (const QByteArray &pair : raw.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            items.append({formDecoded(pair), QString()});
        else
            items.append({formDecoded(pair.left(eq)), formDecoded(pair.mid(eq + 1))});
    }
    return items;
}

// A parameter of a Content-Disposition value, quoted-string escapes undone.
std::optional<QString> dispositionParameter(const QByteArray &value, const QByteArray &name)
{
    qsizetype at = 0;
    while (at < value.size()) {
        const qsizetype semicolon = value.indexOf(';', at);
        if (semicolon < 0)
            return std::nullopt;
        qsizetype start = semicolon + 1;
        while (start < value.size() && value[start] == ' ')
            ++start;
        const qsizetype eq = value.indexOf('=', start);
        if (eq < 0)
            return std::nullopt;
        const QByteArray key = value.mid(start, eq - start).trimmed().toLower();
        qsizetype cursor = eq + 1;
        QByteArray text;
        if (cursor < value.size() && value[cursor] == '"') {
            ++cursor;
            while (cursor < value.size() && value[cursor] != '"') {
                if (value[cursor] == '\\' && cursor + 1 < value.size())
                    ++cursor;
                text += value[cursor++];
            }
            ++cursor;
        } else {
            while (cursor < value.size() && value[cursor] != ';')
                text += value[cursor++];
            text = text.trimmed();
        }
        if (key == name)
            return QString::fromUtf8(text);
        at = cursor;
    }
    return std::nullopt;
}

QList<FakeServer *> &liveServers()
{
    static QList<FakeServer *> servers;
    return servers;
}

// httplib's pool, counting the connections it serves until each is closed.
class CountingPool : public httplib::TaskQueue
{
public:
    explicit CountingPool(std::atomic<int> &open) : _open(open) {}
    void enqueue(std::function<void()> task) override
    {
        ++_open;
        _pool.enqueue([this, task = std::move(task)] {
            task();
            --_open;
        });
    }
    void shutdown() override { _pool.shutdown(); }

private:
    std::atomic<int> &_open;
    httplib::ThreadPool _pool{16};
};

// The pieces of a gzip stream of zero bytes, one MiB of them at a time: a deflate stream reset
// after each block (a full flush) makes the same bytes for the same input, so one block stands
// for every MiB. The stream ends with an empty final block and the trailer of all it held.
struct ZeroBlocks {
    QByteArray head;  // the gzip header and the first block
    QByteArray block; // every later block
    quint32 crc = 0;  // of one block's input
    static constexpr qint64 Decoded = 1024 * 1024;

    ZeroBlocks()
    {
        const QByteArray zeros(Decoded, '\0');
        crc = quint32(::crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size())));
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        const auto flushed = [&stream, &zeros] {
            QByteArray out;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            stream.avail_in = uInt(zeros.size());
            char buffer[16384];
            do {
                stream.next_out = reinterpret_cast<Bytef *>(buffer);
                stream.avail_out = sizeof buffer;
                deflate(&stream, Z_FULL_FLUSH);
                out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
            } while (stream.avail_out == 0);
            return out;
        };
        head = flushed();
        block = flushed();
        deflateEnd(&stream);
    }

    // The final empty block, then the checksum and length of `blocks` blocks of zeros.
    QByteArray tail(qint64 blocks) const
    {
        uLong total = ::crc32(0, nullptr, 0);
        for (qint64 i = 0; i < blocks; ++i)
            total = crc32_combine(total, crc, Decoded);
        const quint64 size = quint64(blocks) * quint64(Decoded);
        QByteArray out("\x03\x00", 2);
        for (const quint32 word : {quint32(total), quint32(size & 0xffffffffu)}) {
            for (int shift = 0; shift < 32; shift += 8)
                out.append(char((word >> shift) & 0xff));
        }
        return out;
    }

    static const ZeroBlocks &get()
    {
        static const ZeroBlocks blocks;
        return blocks;
    }
};

} // namespace

QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<FakePart> parts;
    const qsizetype b = contentType.indexOf("boundary=");
    if (!contentType.toLower().startsWith("multipart/") || b < 0)
        return parts;
    QByteArray boundary = contentType.mid(b + 9);
    if (const qsizetype semicolon = boundary.indexOf(';'); semicolon >= 0)
        boundary = boundary.left(semicolon);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;

    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            break;
        if (body.mid(at, 2) == "\r\n")
            at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            break;
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        FakePart part;
        for (const QByteArray &line : body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            part.headers.append({name, value});
            if (name.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                part.name = dispositionParameter(value, "name").value_or(QString());
                part.fileName = dispositionParameter(value, "filename");
            } else if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = value;
            }
        }
        part.content = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        at = next + 2;
    }
    return parts;
}

QByteArray FakeRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList FakeRequest::queryValues(const QString &key) const
{
    QStringList values;
    for (const auto &[name, value] : query) {
        if (name == key)
            values.append(value);
    }
    return values;
}

QString FakeRequest::queryValue(const QString &key) const
{
    const QStringList values = queryValues(key);
    return values.isEmpty() ? QString() : values.first();
}

bool FakeRequest::hasQuery(const QString &key) const
{
    return !queryValues(key).isEmpty();
}

const FakePart *FakeRequest::part(const QString &name) const
{
    for (const FakePart &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

Json FakeRequest::json() const
{
    return JsonText::parse(body);
}

bool FakeRequest::isUnreadPoll() const
{
    return method == QLatin1String("GET") && path.endsWith(QLatin1String("/api/chat/classes")) &&
           !header("Accept").contains("application/json");
}

FakeResponse FakeResponse::json(const Json &value, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = JsonText::dump(value);
    return response;
}

FakeResponse FakeResponse::bytes(QByteArray body, int status, QByteArray contentType)
{
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    return response;
}

FakeResponse FakeResponse::text(QByteArray body, int status, QByteArray contentType)
{
    return bytes(std::move(body), status, std::move(contentType));
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse response;
    response.status = status;
    response.contentType.clear();
    return response;
}

FakeResponse FakeResponse::redirect(const QString &location, int status)
{
    FakeResponse response = empty(status);
    response.headers.append({"Location", location.toUtf8()});
    return response;
}

FakeResponse FakeResponse::never()
{
    FakeResponse response;
    response.neverAnswer = true;
    return response;
}

FakeResponse FakeResponse::cutOff(QByteArray fullBody)
{
    FakeResponse response;
    response.body = std::move(fullBody);
    response.closeMidAnswer = true;
    return response;
}

FakeResponse FakeResponse::held(QByteArray body, qsizetype sentFirst, bool announceLength, QByteArray contentType)
{
    FakeResponse response = bytes(std::move(body), 200, std::move(contentType));
    response.holdAt = {std::clamp<qsizetype>(sentFirst, 0, response.body.size())};
    response.announceLength = announceLength;
    return response;
}

FakeResponse FakeResponse::streamed(FakePieces pieces, qint64 length, QByteArray contentType)
{
    FakeResponse response = bytes({}, 200, std::move(contentType));
    response.pieces = std::move(pieces);
    response.piecesLength = length;
    return response;
}

FakeResponse FakeResponse::large(qint64 size, QByteArray contentType)
{
    constexpr qint64 pieceSize = 1024 * 1024;
    const QByteArray piece(pieceSize, 'd');
    return streamed(
        [size, piece](qint64 index) {
            const qint64 left = size - index * pieceSize;
            return left <= 0 ? QByteArray() : left >= pieceSize ? piece : piece.left(left);
        },
        size, std::move(contentType));
}

FakeResponse FakeResponse::endlessList(const Json &record, QByteArray contentType)
{
    const QByteArray one = JsonText::dump(record);
    QByteArray piece;
    while (piece.size() < 64 * 1024)
        piece += one + ',';
    return streamed([piece](qint64 index) { return index == 0 ? '[' + piece : piece; }, -1, std::move(contentType));
}

FakeResponse FakeResponse::gzipBomb(qint64 decodedSize, QByteArray contentType)
{
    const qint64 blocks =
        decodedSize < 0 ? -1 : std::max<qint64>(1, (decodedSize + ZeroBlocks::Decoded - 1) / ZeroBlocks::Decoded);
    return streamed(
               [blocks](qint64 index) {
                   const ZeroBlocks &zero = ZeroBlocks::get();
                   if (index == 0)
                       return zero.head;
                   if (blocks < 0 || index < blocks)
                       return zero.block;
                   return index == blocks ? zero.tail(blocks) : QByteArray();
               },
               -1, std::move(contentType))
        .withHeader("Content-Encoding", "gzip");
}

FakeResponse &&FakeResponse::thenHoldAt(qsizetype offset) &&
{
    holdAt.append(std::clamp<qsizetype>(offset, holdAt.isEmpty() ? 0 : holdAt.last(), body.size()));
    return std::move(*this);
}

FakeResponse &&FakeResponse::withDelay(int ms) &&
{
    delayMs = ms;
    return std::move(*this);
}

FakeResponse &&FakeResponse::withHeader(QByteArray name, QByteArray value) &&
{
    headers.append({std::move(name), std::move(value)});
    return std::move(*this);
}

struct FakeServer::Impl {
    Transport transport = Transport::Http;
    std::unique_ptr<QTemporaryDir> tlsDir;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = -1;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    bool draining = false;
    std::atomic<int> open{0};
    int released = 0; // how many stops every held answer may pass
    QHash<QString, FakeHandler> routes;
    QList<std::tuple<QString, QRegularExpression, FakeHandler>> patterns;
    FakeHandler fallback;
    QList<FakeRequest> recorded;

    static QString key(const QString &method, const QString &path) { return method + QLatin1Char(' ') + path; }

    // Waits up to `ms` (forever when negative) unless the server is stopping or draining.
    void pause(int ms)
    {
        std::unique_lock lock(mutex);
        const auto over = [this] { return stopping || draining; };
        if (ms < 0)
            stopped.wait(lock, over);
        else
            stopped.wait_for(lock, std::chrono::milliseconds(ms), over);
    }

    // Waits until held answers may pass their stop number `stop`; false when the server stops first.
    bool waitForRelease(int stop)
    {
        std::unique_lock lock(mutex);
        stopped.wait(lock, [this, stop] { return stopping || draining || released > stop; });
        return !stopping;
    }

    // The answer's compression is the server's work, not the client's: gzip at most (brotli at
    // its default quality takes a minute over a list of a hundred thousand records), and none
    // from CompressUpTo on, so that what the client does is what a bench measures. Below it,
    // every size the roads' bounds are tried at comes compressed.
    static constexpr qsizetype CompressUpTo = 64 * 1024 * 1024;
    static void offerFastEncodingOnly(const httplib::Request &req, qsizetype bodySize)
    {
        // Not const in fact: httplib hands over its own request object, and reads the encodings
        // the client accepts from it once the handler has answered.
        auto &request = const_cast<httplib::Request &>(req);
        const auto accepted = request.headers.find("Accept-Encoding");
        if (accepted == request.headers.end())
            return;
        const bool gzip = QByteArray::fromStdString(accepted->second).toLower().contains("gzip");
        request.headers.erase(accepted);
        if (gzip && bodySize < CompressUpTo)
            request.headers.emplace("Accept-Encoding", "gzip");
    }

    void handle(const httplib::Request &req, httplib::Response &res)
    {
        FakeRequest request;
        request.method = QString::fromStdString(req.method);
        request.path = QString::fromStdString(req.path);
        const QByteArray target = QByteArray::fromStdString(req.target);
        const qsizetype q = target.indexOf('?');
        request.rawPath = QString::fromLatin1(q >= 0 ? target.left(q) : target);
        if (q >= 0)
            request.rawQuery = QString::fromLatin1(target.mid(q + 1));
        request.query = parseQuery(request.rawQuery.toLatin1());
        for (const auto &[name, value] : req.headers) {
            const QByteArray headerName = QByteArray::fromStdString(name);
            if (headerName.compare(ParkedContentType, Qt::CaseInsensitive) == 0)
                request.headers.append({"Content-Type", QByteArray::fromStdString(value)});
            else
                request.headers.append({headerName, QByteArray::fromStdString(value)});
        }
        request.body = QByteArray::fromStdString(req.body);
        request.parts = parseMultipart(request.header("Content-Type"), request.body);

        FakeHandler handler;
        {
            std::lock_guard lock(mutex);
            handler = routes.value(key(request.method, request.path));
            if (!handler) {
                for (const auto &[method, pattern, patternHandler] : patterns) {
                    if (method != request.method)
                        continue;
                    const QRegularExpressionMatch match = pattern.match(request.path);
                    if (match.hasMatch() && match.capturedLength() == request.path.size()) {
                        request.captures = match.capturedTexts().mid(1);
                        handler = patternHandler;
                        break;
                    }
                }
            }
            if (!handler)
                handler = fallback;
            recorded.append(request);
        }

        FakeResponse response;
        try {
            if (handler)
                response = handler(request);
            else if (request.isUnreadPoll())
                response = FakeResponse::json({{"items", Json::array()}});
            else
                response = FakeResponse::json({{"message", "no route"}}, 404);
        } catch (const std::exception &e) {
            response = FakeResponse::json({{"message", std::string("handler failed: ") + e.what()}}, 500);
        }

        if (response.neverAnswer) {
            pause(-1);
            res.status = 503;
            return;
        }
        if (response.delayMs > 0)
            pause(response.delayMs);

        // An answer that names its own encoding is sent as it always was.
        bool ownEncoding = false;
        for (const auto &[name, value] : response.headers)
            ownEncoding = ownEncoding || QByteArray(name).toLower() == "content-encoding";
        if (!ownEncoding)
            offerFastEncodingOnly(req, response.body.size());
        res.status = response.status;
        for (const auto &[name, value] : response.headers)
            res.set_header(name.toStdString(), value.toStdString());
        if (response.pieces) {
            // The piece being sent and how far into it, shared by the provider's calls.
            struct Progress {
                qint64 index = 0;
                QByteArray piece;
                qsizetype at = 0;
            };
            auto progress = std::make_shared<Progress>();
            const FakePieces pieces = response.pieces;
            const auto next = [this, pieces, progress](httplib::DataSink &sink, qint64 left) {
                {
                    std::lock_guard lock(mutex);
                    if (stopping || draining)
                        return false;
                }
                if (progress->at >= progress->piece.size()) {
                    progress->piece = pieces(progress->index++);
                    progress->at = 0;
                    if (progress->piece.isEmpty()) {
                        sink.done();
                        return true;
                    }
                }
                const qsizetype size = qsizetype(std::min<qint64>(progress->piece.size() - progress->at, left));
                const bool written = sink.write(progress->piece.constData() + progress->at, size_t(size));
                progress->at += size;
                return written;
            };
            const std::string type = response.contentType.toStdString();
            if (response.piecesLength >= 0) {
                res.set_content_provider(
                    size_t(response.piecesLength), type,
                    [next](size_t, size_t length, httplib::DataSink &sink) { return next(sink, qint64(length)); });
            } else {
                res.set_chunked_content_provider(type, [next](size_t, httplib::DataSink &sink) {
                    return next(sink, std::numeric_limits<qint64>::max());
                });
            }
            return;
        }
        if (!response.holdAt.isEmpty()) {
            auto body = std::make_shared<const std::string>(response.body.toStdString());
            const QList<qsizetype> stops = response.holdAt;
            // Sends up to the next stop; at a stop, waits for its release first.
            const auto provide = [this, body, stops](size_t offset, httplib::DataSink &sink) {
                size_t end = body->size();
                for (int i = 0; i < stops.size(); ++i) {
                    const size_t stop = size_t(stops[i]);
                    if (offset < stop) {
                        end = stop;
                        break;
                    }
                    if (offset == stop && !waitForRelease(i))
                        return false;
                }
                return sink.write(body->data() + offset, end - offset);
            };
            const std::string type = response.contentType.toStdString();
            if (response.announceLength) {
                res.set_content_provider(body->size(), type, [provide](size_t offset, size_t, httplib::DataSink &sink) {
                    return provide(offset, sink);
                });
            } else {
                res.set_chunked_content_provider(type, [body, provide](size_t offset, httplib::DataSink &sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    return provide(offset, sink);
                });
            }
            return;
        }
        if (response.closeMidAnswer) {
            const std::string body = response.body.toStdString();
            res.set_content_provider(body.size(), response.contentType.toStdString(),
                                     [body](size_t, size_t, httplib::DataSink &sink) {
                                         sink.write(body.data(), body.size() / 2);
                                         return false;
                                     });
            return;
        }
        if (!response.body.isEmpty() || !response.contentType.isEmpty())
            res.set_content(response.body.toStdString(), response.contentType.toStdString());
    }
};

FakeServer::FakeServer(Transport transport, quint16 port) : _d(std::make_unique<Impl>())
{
    _d->transport = transport;
    // Without OpenSSL a TLS server listens nowhere: its test skips (FAKESERVER_SKIP_WITHOUT_TLS).
    const bool canListen = transport == Transport::Http || tlsAvailable();
    if (!canListen)
        qWarning("FakeServer: no TLS server, this cpp-httplib was built without OpenSSL");
    if (transport == Transport::Tls && canListen) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        _d->tlsDir = std::make_unique<QTemporaryDir>();
        const QString certPath = _d->tlsDir->filePath(QStringLiteral("cert.pem"));
        const QString keyPath = _d->tlsDir->filePath(QStringLiteral("key.pem"));
        for (const auto &[path, text] : {std::pair{certPath, FixtureCertificate}, std::pair{keyPath, FixtureKey}}) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(text);
        }
        _d->server =
            std::make_unique<httplib::SSLServer>(certPath.toLocal8Bit().constData(), keyPath.toLocal8Bit().constData());
#endif
    } else {
        _d->server = std::make_unique<httplib::Server>();
    }
    httplib::Server &server = *_d->server;
    server.new_task_queue = [impl = _d.get()] { return new CountingPool(impl->open); };
    // One request per connection: an idle kept-alive connection would hold the server's
    // shutdown for the whole keep-alive time-out.
    server.set_keep_alive_max_count(1);
    server.set_tcp_nodelay(true); // small answers go out at once, not after a delayed ACK
    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        // Not const in fact: httplib hands over its own request object.
        auto &request = const_cast<httplib::Request &>(req);
        const auto contentType = request.headers.find("Content-Type");
        if (contentType != request.headers.end() &&
            QByteArray::fromStdString(contentType->second).toLower().startsWith("multipart/")) {
            const std::string value = contentType->second;
            request.headers.erase(contentType);
            request.headers.emplace(ParkedContentType, value);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto handler = [impl = _d.get()](const httplib::Request &req, httplib::Response &res) {
        impl->handle(req, res);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);

    if (canListen)
        _d->port =
            port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (_d->port > 0) {
        _d->thread = std::thread([&server] { server.listen_after_bind(); });
        // stop() is ignored until the loop runs, so a server destroyed at once must wait for it.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    liveServers().append(this);
}

bool FakeServer::tlsAvailable()
{
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    return true;
#else
    return false;
#endif
}

int FakeServer::connectionsOpen() const
{
    return _d->open;
}

void FakeServer::setDraining(bool on)
{
    {
        std::lock_guard lock(_d->mutex);
        _d->draining = on;
    }
    _d->stopped.notify_all();
}

QList<FakeServer *> FakeServer::live()
{
    return liveServers();
}

void FakeServer::releaseHeld()
{
    {
        std::lock_guard lock(_d->mutex);
        ++_d->released;
    }
    _d->stopped.notify_all();
}

FakeServer::~FakeServer()
{
    // Whatever it still holds is answered and read before it goes, so no request of this test
    // ends during the next one.
    if (QCoreApplication::instance() && !settleRoads())
        qWarning("FakeServer: requests still in flight as the server goes");
    liveServers().removeOne(this);
    {
        std::lock_guard lock(_d->mutex);
        _d->stopping = true;
    }
    _d->stopped.notify_all();
    _d->server->stop();
    if (_d->thread.joinable())
        _d->thread.join();
}

bool FakeServer::isListening() const
{
    return _d->port > 0;
}
quint16 FakeServer::port() const
{
    return _d->port > 0 ? quint16(_d->port) : 0;
}

QString FakeServer::baseUrl() const
{
    const QString scheme = _d->transport == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http");
    return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(port());
}

QString FakeServer::url(const QString &path) const
{
    return baseUrl() + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
}

void FakeServer::on(const QString &method, const QString &path, FakeHandler handler)
{
    std::lock_guard lock(_d->mutex);
    _d->routes.insert(Impl::key(method, path), std::move(handler));
}

void FakeServer::on(const QString &method, const QString &path, FakeResponse response)
{
    on(method, path, [response](const FakeRequest &) { return response; });
}

void FakeServer::onMatch(const QString &method, const QRegularExpression &pattern, FakeHandler handler)
{
    std::lock_guard lock(_d->mutex);
    _d->patterns.append({method, pattern, std::move(handler)});
}

void FakeServer::setFallback(FakeHandler handler)
{
    std::lock_guard lock(_d->mutex);
    _d->fallback = std::move(handler);
}

QList<FakeRequest> FakeServer::allRequests() const
{
    std::lock_guard lock(_d->mutex);
    return _d->recorded;
}

QList<FakeRequest> FakeServer::requests() const
{
    QList<FakeRequest> checked = allRequests();
    checked.removeIf([](const FakeRequest &request) { return request.isUnreadPoll(); });
    return checked;
}

FakeRequest FakeServer::lastRequest() const
{
    const QList<FakeRequest> checked = requests();
    return checked.isEmpty() ? FakeRequest() : checked.last();
}

qsizetype FakeServer::requestCount() const
{
    return requests().size();
}

void FakeServer::clearRequests()
{
    std::lock_guard lock(_d->mutex);
    _d->recorded.clear();
}

bool FakeServer::waitForRequests(qsizetype count, int timeoutMs) const
{
    return QTest::qWaitFor([this, count] { return requestCount() >= count; }, timeoutMs);
}

QList<FakeRequest> requestsTo(const FakeServer &server, const QString &method, const QString &path)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : server.requests())
        if ((method.isNull() || request.method == method) && request.path == path)
            found << request;
    return found;
}

QList<FakeRequest> requestsTo(const FakeServer &server, const QString &path)
{
    return requestsTo(server, QString(), path);
}

QSslCertificate FakeServer::certificate()
{
    return QSslCertificate(QByteArray(FixtureCertificate), QSsl::Pem);
}

void FakeServer::trustCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (!configuration.caCertificates().contains(certificate())) {
        configuration.addCaCertificate(certificate());
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
}
