#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

#include "Server/Json.h"

class QFile;
class QNetworkReply;
class QTimer;

// Reads one reply as its bytes come, so no answer takes more than its limit, on disk or in
// memory: the body goes into memory, or, for a download's 2xx answer, straight into its file.
// The client decodes a compressed body itself (it offers only the codings it decodes, see
// BodyDecoder), so every byte arrives whatever coding the server picks, and a coded body is
// complete only when its stream ends.
// The window's thread only moves bytes out of the reply in pieces of a bounded size: a small
// body is decoded and kept right there, while a large one is decoded and kept by a worker,
// which the reader feeds no faster than it goes (Qt's network thread holds at most a small read
// buffer, so the server waits too). A JSON body past InMemory bytes waits in a private file while
// it comes and is read back by that worker only once it is complete and within its limit, so an
// endless or hostile answer never sits in memory.
// A Content-Length past the limit ends the reply before the body comes, and so does the first
// byte past it (of the decoded body, where it came compressed); a body of exactly the limit
// is read. A download also ends when no byte came for its stall time. Whatever ends the reply
// aborts it and is remembered, so the road tells it from other failures. A body that is not
// whole (undecodable, cut inside its coding, of another size than the record states, a page
// where a file was asked for, or a download whose end nothing proves) is `broken`. The reader
// is a child of the reply and settled once everything it read is decoded and kept (the road
// awaits `settling()`); a download's file is removed as soon as the reply fails, and with the
// reader unless the road took it; a waiting JSON body's file never outlives the reader.
class AnswerReader : public QObject
{
    Q_OBJECT

public:
    // A JSON answer: a list of about 450,000 records of today's shape (a student is about 280
    // bytes), over three times a large institute's 125,000, while a body that would take the
    // client gigabytes to decode is refused.
    static constexpr qint64 JsonLimit = 128LL * 1024 * 1024;
    // How much of a JSON body is held in memory as it comes.
    static constexpr qint64 InMemory = 4LL * 1024 * 1024;
    // The largest limit of a download any road reads (a class file's).
    static constexpr qint64 LargestDownload = 1024LL * 1024 * 1024;
    static inline const QString TooLargeText = QStringLiteral("پاسخ سرور بیش از حد بزرگ است.");

    struct Download {
        std::unique_ptr<QFile> file; // new, open for writing
        qint64 limit;                // of the file, at most LargestDownload; an answer of another status has JsonLimit
        std::chrono::milliseconds stall;
        // The file's size where its record states it: a body of another size is not the file.
        std::optional<qint64> size = std::nullopt;
    };

    // A body as the roads read a refusal: its JSON value, or nothing when it is empty or not JSON.
    static std::optional<Json> decoded(const QByteArray &body);
    // Starts reading at once; call right after the request was sent.
    static AnswerReader *read(QNetworkReply *reply);
    static AnswerReader *download(QNetworkReply *reply, Download download);
    ~AnswerReader() override;

    // The JSON limit, or Tuning::answerLimit over every answer, JSON or file, when a test set it.
    static qint64 jsonLimit();

    // Awaits the reader's settling (everything read is decoded and kept: the reads below hold
    // from then on). The awaiting coroutine resumes inside it, or at once when it has settled.
    // One coroutine awaits a reader; one whose reply is deleted first never resumes.
    struct Settling {
        AnswerReader *reader;
        bool await_ready() const noexcept { return reader->_settled; }
        void await_suspend(std::coroutine_handle<> road) noexcept { reader->_road = road; }
        void await_resume() const noexcept {}
    };
    Settling settling() { return Settling{this}; }
    bool tooLarge() const { return _tooLarge; }
    bool stalled() const { return _stalled; }
    // Why the file could not be written; empty while it could.
    const QString &writeFailure() const { return _writeFailure; }
    // Why the body that came is not the answer (for the log); empty while it is.
    const QString &broken() const { return _broken; }
    // What was read: the answer, or a download's answer of a status other than 2xx; empty once
    // the answer was refused as too large.
    const QByteArray &body() const { return _body; }
    // A download's complete 2xx body, still open; null once the download failed. The caller
    // owns the file from now on.
    std::unique_ptr<QFile> takeFile();
    // The road that reads this answer is closed: a reply still running is aborted, one that has
    // ended is `broken`, a body still with the worker is dropped there, and the reader settles
    // as on any broken answer once the worker has let go of it.
    void abandon();

    struct Sink;

Q_SIGNALS:
    // Bytes read so far (decoded), and the announced length (-1 when none).
    void received(qint64 bytes, qint64 total);

private:
    AnswerReader(QNetworkReply *reply, qint64 limit, Download download);
    void begin();
    void pump();
    void checkLength();
    void heard(int news);
    void settle();
    void judgeFile(qint64 kept);
    static void drain(std::shared_ptr<Sink> sink);
    static void tell(const std::shared_ptr<Sink> &sink, int news);
    void stop(bool *reason);
    void discardFile();
    qint64 limitNow() const;
    void emitReceived();

    QNetworkReply *_reply;
    qint64 _limit;
    std::unique_ptr<QFile> _file;
    const bool _isDownload;
    const std::optional<qint64> _statedSize;
    QTimer *_stall = nullptr;
    std::shared_ptr<Sink> _sink;
    QByteArray _body;
    qint64 _raw = 0;
    bool _begun = false;
    bool _toFile = false;
    bool _away = false;
    bool _replyDone = false;
    bool _ending = false;
    bool _settled = false;
    bool _tooLarge = false;
    bool _stalled = false;
    bool _stopped = false;
    QString _writeFailure;
    QString _broken;
    std::coroutine_handle<> _road;
};
