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

// Reads one reply as its bytes come, so no answer takes more than its limit: the body goes
// into memory, or, for a download's 2xx answer, straight into its file. A Content-Length past
// the limit ends the reply before the body comes, and so does the first byte past it (of the
// decoded body, where it came compressed); a body of exactly the limit is read. A download
// also ends when no byte came for its stall time. Whatever ends the reply aborts it and is
// remembered, so the road tells it from other failures; a good status whose body Qt could not
// decode ends as a broken transfer. The reader is a child of the reply; a download's file is
// removed as soon as the reply fails, and with the reader unless the road took it.
class AnswerReader : public QObject
{
    Q_OBJECT

public:
    // A JSON answer: far above the largest list the server sends (20,000 records are 7 MB).
    static constexpr qint64 JsonLimit = 32LL * 1024 * 1024;
    static inline const QString TooLargeText = QStringLiteral("پاسخ سرور بیش از حد بزرگ است.");

    struct Download {
        std::unique_ptr<QFile> file; // new, open for writing
        qint64 limit;                // of the file; an answer of another status has JsonLimit
        std::chrono::milliseconds stall;
    };

    // Lets the reader's limit be the one that bounds a compressed answer; call on every
    // request before it is sent.
    static void prepare(QNetworkRequest &request);
    // A body as the roads read a refusal: its JSON value, or nothing when it is empty or not JSON.
    static std::optional<Json> decoded(const QByteArray &body);
    // Starts reading at once; call right after the request was sent.
    static AnswerReader *read(QNetworkReply *reply);
    static AnswerReader *download(QNetworkReply *reply, Download download);
    ~AnswerReader() override;

    // Tests bound every answer, JSON or file, by `bytes`; 0 restores the limits of the roads.
    static void setLimitForTests(qint64 bytes);
    static qint64 jsonLimit();

    bool tooLarge() const { return _tooLarge; }
    bool stalled() const { return _stalled; }
    // Why the file could not be written; empty while it could.
    const QString &writeFailure() const { return _writeFailure; }
    // What was read into memory: the answer, or a download's answer of a status other than 2xx.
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
    void checkLength();
    void finish();
    void stop(bool *reason);
    void discardFile();
    qint64 limitNow() const;

    QNetworkReply *_reply;
    qint64 _limit;
    std::unique_ptr<QFile> _file;
    const bool _isDownload;
    QTimer *_stall = nullptr;
    QByteArray _body;
    qint64 _received = 0;
    bool _toFile = false;
    bool _decided = false;
    bool _tooLarge = false;
    bool _stalled = false;
    bool _stopped = false;
    QString _writeFailure;
};
