#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Server/Json.h"

using FakeHeaders = QList<std::pair<QByteArray, QByteArray>>;

// A body made piece by piece as it goes out, for answers too large to hold: the n-th piece
// (from 0); an empty piece ends the body.
using FakePieces = std::function<QByteArray(qint64 index)>;

// One part of a multipart/form-data body, as the server's own parser read it.
struct FakePart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType; // "" when the part had none
    FakeHeaders headers;
    QByteArray content;
};

// A request as it arrived.
struct FakeRequest {
    QString method;
    QString path;                             // decoded, without the query
    QString rawPath;                          // as sent, still encoded, without the query
    QString rawQuery;                         // as sent, still encoded
    QList<std::pair<QString, QString>> query; // decoded as a form server reads it, in order
    FakeHeaders headers;
    QByteArray body;
    QList<FakePart> parts; // filled for multipart/form-data bodies
    QStringList captures;  // the groups of a pattern route

    QByteArray header(const QByteArray &name) const; // case-insensitive; "" when absent
    bool hasHeader(const QByteArray &name) const;
    QStringList queryValues(const QString &key) const;
    QString queryValue(const QString &key) const; // the first value, "" when absent
    bool hasQuery(const QString &key) const;
    const FakePart *part(const QString &name) const;
    Json json() const; // the body as JSON; throws FormatFailure
    // The app bar's periodic unread-count poll, which request checks leave out. It asks for
    // the class conversations without "Accept: application/json", which the main road sends.
    bool isUnreadPoll() const;
};

// An answer: any status, headers and bytes, optionally late, never, or cut off mid-body.
struct FakeResponse {
    int status = 200;
    FakeHeaders headers;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool neverAnswer = false;
    // Headers announce the full length, part of the body goes out, then the connection closes.
    bool closeMidAnswer = false;
    // The body stops at each of these offsets (ascending) until FakeServer::releaseHeld().
    QList<qsizetype> holdAt;
    bool announceLength = true; // with a Content-Length, else chunked (held answers only)
    // When set, the body is made as it goes out (see streamed()), and `body` is not sent.
    FakePieces pieces;
    qint64 piecesLength = -1; // the Content-Length of a made body; -1: chunked

    static FakeResponse json(const Json &value, int status = 200);
    static FakeResponse bytes(QByteArray body, int status = 200, QByteArray contentType = "application/octet-stream");
    static FakeResponse text(QByteArray body, int status = 200, QByteArray contentType = "text/plain; charset=utf-8");
    static FakeResponse empty(int status);
    static FakeResponse redirect(const QString &location, int status = 302);
    static FakeResponse never();
    static FakeResponse cutOff(QByteArray fullBody = R"([{"levelId": 1, "name": "cut off in the middle"}])");
    // Sends the first `sentFirst` bytes, then holds the rest until releaseHeld() or the end.
    static FakeResponse held(QByteArray body, qsizetype sentFirst, bool announceLength = true,
                             QByteArray contentType = "application/octet-stream");

    // A body made as it goes out, of `length` bytes announced, or chunked when -1. The server
    // never compresses it on its own (give a type it leaves as it is, or a Content-Encoding).
    static FakeResponse streamed(FakePieces pieces, qint64 length = -1,
                                 QByteArray contentType = "application/octet-stream");
    // `size` bytes, announced, made as they go out (a large download).
    static FakeResponse large(qint64 size, QByteArray contentType = "application/octet-stream");
    // A JSON list that never ends: "[" and then `record` again and again, chunked.
    static FakeResponse endlessList(const Json &record, QByteArray contentType = "application/hal+json");
    // A gzip body (Content-Encoding: gzip) that decodes to `decodedSize` zero bytes (rounded
    // up to whole MiB), or never ends when -1: about a thousandth of that goes on the wire.
    static FakeResponse gzipBomb(qint64 decodedSize, QByteArray contentType = "application/hal+json");

    FakeResponse &&withDelay(int ms) &&;
    FakeResponse &&withHeader(QByteArray name, QByteArray value) &&;
    // A held answer stops once more, at `offset`, after the stops before it were released.
    FakeResponse &&thenHoldAt(qsizetype offset) &&;
};

using FakeHandler = std::function<FakeResponse(const FakeRequest &)>;

// A real HTTP/1.1 (or TLS) server on 127.0.0.1 for tests and the demo server. It runs in its
// own threads: handlers are called there, so they must only touch thread-safe state; the
// recorded requests may be read from any thread. Routes match method and path exactly.
class FakeServer
{
public:
    enum class Transport { Http, Tls };

    explicit FakeServer(Transport transport = Transport::Http, quint16 port = 0);
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const;                // "http://127.0.0.1:<port>/" (https for Tls), ending in "/"
    QString url(const QString &path) const; // baseUrl() + path without its leading "/"

    void on(const QString &method, const QString &path, FakeHandler handler);
    void on(const QString &method, const QString &path, FakeResponse response);
    // Paths matched in full by `pattern`; its groups arrive as FakeRequest::captures.
    void onMatch(const QString &method, const QRegularExpression &pattern, FakeHandler handler);
    // What answers when no route matches (default: 404 with a JSON "message").
    void setFallback(FakeHandler handler);

    // Recorded requests, oldest first. requests() leaves out the unread-count poll.
    QList<FakeRequest> requests() const;
    QList<FakeRequest> allRequests() const;
    FakeRequest lastRequest() const; // of requests(); an empty request when none
    qsizetype requestCount() const;  // of requests()
    void clearRequests();
    // Lets every held answer, now and later, go on past its next stop.
    void releaseHeld();
    // Waits (processing events) until requests() holds at least `count`.
    bool waitForRequests(qsizetype count, int timeoutMs = 5000) const;

    // Connections open now: a request on its way in, being answered, or its answer going out.
    int connectionsOpen() const;
    // While draining, every held, delayed or unanswered answer goes at once (an unanswered one
    // as a 503), so nothing a test left waiting outlives it. See settleRoads().
    void setDraining(bool on);
    // The servers alive now, oldest first.
    static QList<FakeServer *> live();

    // The fixture certificate of the TLS variant (127.0.0.1, long validity). Tests trust it
    // through the client's TLS configuration; nothing ever ignores TLS errors.
    static QSslCertificate certificate();
    static void trustCertificate();
    // Whether a TLS server can run: cpp-httplib built without OpenSSL (as for Windows) has none.
    static bool tlsAvailable();

private:
    struct Impl;
    std::unique_ptr<Impl> _d;
};

// In a test function that needs a TLS server: skips it, saying why, where none can run.
#define FAKESERVER_SKIP_WITHOUT_TLS()                                                                                  \
    do {                                                                                                               \
        if (!FakeServer::tlsAvailable())                                                                               \
            QSKIP("needs a TLS server: this cpp-httplib was built without OpenSSL");                                   \
    } while (false)

// The recorded requests (the unread poll left out) of one method and path, or of one path in
// any method, oldest first.
QList<FakeRequest> requestsTo(const FakeServer &server, const QString &method, const QString &path);
QList<FakeRequest> requestsTo(const FakeServer &server, const QString &path);

// The server's own multipart/form-data parser (independent of the client's writer).
QList<FakePart> parseMultipart(const QByteArray &contentType, const QByteArray &body);

// A loopback port that refuses every connection for as long as this lives: bound and never
// listening, and bound exclusively, so that no other program (a test running beside this one)
// can take the port and answer meanwhile, as it could a port that was merely free a moment ago.
class RefusingPort
{
public:
    RefusingPort() { _socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
    bool isBound() const { return _socket.state() == QAbstractSocket::BoundState; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_socket.localPort()); }

private:
    QTcpSocket _socket;
};
