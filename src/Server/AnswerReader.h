#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "Server/Json.h"

class QFile;
class QNetworkReply;
class QNetworkRequest;
class QTimer;

// Reads one reply as its bytes come, so no answer takes more than its limit, on disk or in
// memory: the body goes into memory, or, for a download's 2xx answer, straight into its file.
// A JSON body past InMemory bytes waits in a private file while it comes and is read back
// only once it is complete and within its limit, so an endless or hostile answer never sits
// in memory. Qt's network thread holds at most a small read buffer of the reply, and a
// compressed body is decoded in small steps as it is read, so a body that decodes to far more
// than came is refused at the limit without holding the window for long.
// A Content-Length past the limit ends the reply before the body comes, and so does the first
// byte past it (of the decoded body, where it came compressed); a body of exactly the limit
// is read. A download also ends when no byte came for its stall time. Whatever ends the reply
// aborts it and is remembered, so the road tells it from other failures; a good status whose
// body Qt could not decode ends as a broken transfer. The reader is a child of the reply; a
// download's file is removed as soon as the reply fails, and with the reader unless the road
// took it; a waiting JSON body's file never outlives the reader.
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
    };

    // Lets the reader's limit be the one that bounds a compressed answer: Qt's own guard
    // against a body that decodes far past what came stays, above every limit of a road, so
    // it never refuses an answer the reader would take. Call on every request before it is sent.
    static void prepare(QNetworkRequest &request);
    // A body as the roads read a refusal: its JSON value, or nothing when it is empty or not JSON.
    static std::optional<Json> decoded(const QByteArray &body);
    // Starts reading at once; call right after the request was sent.
    static AnswerReader *read(QNetworkReply *reply);
    static AnswerReader *download(QNetworkReply *reply, Download download);
    ~AnswerReader() override;

    // The JSON limit, or Tuning::answerLimit over every answer, JSON or file, when a test set it.
    static qint64 jsonLimit();

    bool tooLarge() const { return _tooLarge; }
    bool stalled() const { return _stalled; }
    // Why the file could not be written; empty while it could.
    const QString &writeFailure() const { return _writeFailure; }
    // What was read: the answer, or a download's answer of a status other than 2xx; empty once
    // the answer was refused as too large.
    const QByteArray &body() const { return _body; }
    // A download's complete 2xx body, still open; null once the download failed. The caller
    // owns the file from now on.
    std::unique_ptr<QFile> takeFile();

Q_SIGNALS:
    // Bytes read so far, and the announced length (-1 when none).
    void received(qint64 bytes, qint64 total);

private:
    AnswerReader(QNetworkReply *reply, qint64 limit, Download download);
    void readAvailable();
    bool keep(const QByteArray &chunk);
    bool write(QFile &file, const QByteArray &chunk);
    void checkLength();
    void finish();
    void stop(bool *reason);
    void discardFile();
    void discardWaiting();
    qint64 limitNow() const;

    QNetworkReply *_reply;
    qint64 _limit;
    std::unique_ptr<QFile> _file;
    // The private file a large JSON body waits in while it comes.
    std::unique_ptr<QFile> _waiting;
    const bool _isDownload;
    QTimer *_stall = nullptr;
    QByteArray _body;
    qint64 _received = 0;
    bool _toFile = false;
    bool _decided = false;
    bool _tooLarge = false;
    bool _stalled = false;
    bool _stopped = false;
    bool _noWaitingFile = false;
    QString _writeFailure;
};
