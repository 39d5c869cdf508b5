#pragma once

// The way of every request of this client, and the one place that builds a QNetworkRequest.
//
// A road (JsonHttpClient, LearningApi, ChatApi, BranchAdminApi, Verification, the update check,
// the unread poll, the learning-file download) describes its request as a Transport::Request:
// method, address, its own headers, body, deadlines, whether it carries the token, and for a
// download the file the body goes to. Transport::exchange then
//   1. reads the token once (when the road carries one) with the sign-in it belongs to,
//   2. builds the request: the road's headers with "Authorization" where the road puts it, the
//      content codings the client decodes itself, the same-origin redirect policy,
//   3. sends it on the road's network manager (the shared one unless the road has its own),
//   4. bounds it with TransferDeadlines (connecting, sending, the total) and AnswerReader (the
//      size limit; for a download the stall time and the file),
// and answers an Exchange: how the transfer ended, the status, headers and body (or file), and
// the session whose token it carried. It throws nothing, logs nothing and shows nothing: the
// road turns an Exchange into its own texts, throws one RequestFailure, and hands a 401 to
// AccountSession::expire with the exchange's session, so a late answer speaks only for its own
// sign-in. Transport::decodeAway reads a body with any decoder, off the UI thread from a size
// on. Transport::close ends a road's own manager and every request on it.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "Message/RequestFailure.h"
#include "Platform/Workers.h"
#include "Server/AccountSession.h"
#include "Server/Json.h"
#include "Server/TransferDeadlines.h"

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

using RawHeaders = QList<std::pair<QByteArray, QByteArray>>;
// Text fields of a multipart form, in the order they are sent.
using TextFields = QList<std::pair<QString, QString>>;

// One file part of a multipart request: the bytes when given, else the file at `file`; typed
// "application/octet-stream" unless a content type is given.
struct MultipartFileData {
    QString fieldName;
    std::optional<QString> file;
    std::optional<QByteArray> bytes;
    std::optional<QString> fileName;
    std::optional<QByteArray> contentType = std::nullopt;
};

namespace Transport {

// Whether a request carries the stored token: not at all (nothing is read), when one is stored,
// or only with one (without one nothing is sent).
enum class Token { None, WhenStored, Required };

// No body; an empty POST body sent with "Content-Length: 0"; bytes; a multipart form.
struct NoBody {
};
struct EmptyPost {
};
struct Multipart {
    TextFields fields;
    QList<MultipartFileData> files;
};
using Body = std::variant<NoBody, EmptyPost, QByteArray, Multipart>;

// Where a 2xx body goes instead of memory. `create` makes the new private file, after the token
// was read and before anything is sent; what it throws ends the exchange unsent.
struct FileTarget {
    std::function<std::unique_ptr<QFile>()> create;
    qint64 limit;
    std::chrono::milliseconds stall;
    // The file's size where its record states it: a body of another size is broken.
    std::optional<qint64> size = std::nullopt;
};

using Progress = std::function<void(qint64 done, qint64 total)>;

struct Request {
    QByteArray method = "GET";
    QUrl url;
    Token token = Token::None;
    // The road's own headers; "Authorization" goes before them or after them.
    RawHeaders headers;
    bool tokenFirst = false;
    Body body;
    std::optional<TransferDeadlines::Limits> deadlines;
    std::optional<FileTarget> download;
    Progress onUpload;
    // Bytes of the answer as they come, and the announced length (-1 when none).
    Progress onReceived;
    // The road's own manager, asked for once the token is read: nothing is sent when it answers
    // null (the road was closed meanwhile). The application's shared one when not given.
    std::function<QNetworkAccessManager *()> network;
    // The transfer is aborted when this object is destroyed (a download no one waits for).
    QPointer<QObject> abortWith;
};

enum class Ending {
    Answered,    // a status and the whole body (or file)
    NoToken,     // Token::Required and none stored: nothing sent
    Unreadable,  // a file part could not be opened: nothing sent
    NotSaved,    // the download's file could not be made: nothing sent (`detail` says why)
    TimedOut,    // a deadline ran out
    TooLarge,    // past the size limit: the file's for a 2xx download, the answer's otherwise
    Stalled,     // a download got no byte for its stall time
    WriteFailed, // the download's file could not be written (`detail` says why)
    Broken,      // no complete answer: refused, reset, cut, aborted, or the token unreadable (`detail`)
};

struct Exchange {
    Ending ending = Ending::Broken;
    QString detail;
    int status = 0; // 0 when the reply has none
    RawHeaders headers;
    QByteArray body;
    // A 2xx download's complete body, still open; the caller owns it.
    std::unique_ptr<QFile> file;
    // The sign-in the carried token belongs to (NoSession when none was carried).
    AccountSession::Session session = AccountSession::NoSession;

    bool answered() const { return ending == Ending::Answered; }
    bool succeeded() const { return answered() && status >= 200 && status <= 299; }
    QByteArray header(const QByteArray &name) const;
};

QCoro::Task<Exchange> exchange(Request request);

// Closes a road's own manager: every request still on it ends without its answer (a running
// transfer is aborted, an answer a worker still decodes is dropped there and Ending::Broken),
// and the manager is deleted once the last of its replies is gone, so every road resumes
// before it goes.
void close(QNetworkAccessManager *network);

// The kind of failure an ending other than an answer is.
RequestFailure::Kind failureKind(Ending ending);

// The application's network manager: replies belong to it, never to a page.
QNetworkAccessManager &network();

// Addresses::BaseUrl without its trailing slashes, for the absolute "/api/..." paths.
QString apiBaseUrl();

// Whether the reply ended without a complete answer (no connection, dropped, aborted, TLS):
// a reply that carries a status is an answer even when Qt flags 4xx/5xx as errors.
bool isTransportFailure(const QNetworkReply &reply);

// A standard multipart/form-data body: the text fields, then one part per file. Every file is
// opened here, before anything is sent; nothing when one cannot be opened.
std::unique_ptr<QHttpMultiPart> buildMultipart(const TextFields &fields, const QList<MultipartFileData> &files);

// A name as it may stand inside a quoted header parameter: quotes and backslashes escaped,
// CR and LF dropped.
QByteArray quotedParameter(const QString &value);

// `decode(body)` on a worker thread when the body has `awayFrom` bytes or more, else here: a
// large answer is read away from the window. What the decoder throws is thrown here.
template <typename T>
QCoro::Task<T> decodeAway(QByteArray body, qsizetype awayFrom, std::function<T(const QByteArray &)> decode)
{
    if (body.size() < awayFrom)
        co_return decode(body);
    struct Result {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    // Shared, so that the wait hands the value over without a copy.
    QFuture<std::shared_ptr<Result>> decoding = QtConcurrent::run(Workers::pool(), [body, decode] {
        auto result = std::make_shared<Result>();
        try {
            result->value.emplace(decode(body));
        } catch (...) {
            result->failure = std::current_exception();
        }
        return result;
    });
    const std::shared_ptr<Result> read = co_await decoding;
    if (read->failure)
        std::rethrow_exception(read->failure);
    co_return std::move(*read->value);
}

} // namespace Transport
