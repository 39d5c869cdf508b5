#include "Server/AnswerReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QList>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "Platform/Log.h"
#include "Platform/PrivateFiles.h"
#include "Platform/Tuning.h"
#include "Platform/Workers.h"
#include "Server/BodyDecoder.h"
#include "Server/GetData.h"

namespace {

// What Qt's network thread may hold of a reply that no one has read yet, and the most one read
// moves out of it: the bytes as they came, since the client decodes them itself.
constexpr qint64 ReadBuffer = qint64(256) * 1024;
constexpr qint64 ReadStep = qint64(256) * 1024;
// The most one step of a decoder writes.
constexpr qsizetype DecodeStep = qsizetype(256) * 1024;
// A body is decoded and kept on the window's thread while it stays this small, at most this
// much of it an arrival; the rest goes to a worker.
constexpr qint64 InlineUpTo = qint64(1024) * 1024;
constexpr qint64 InlineStep = qint64(512) * 1024;
// Bytes that wait for the worker before the reader leaves the rest in the reply.
constexpr qint64 MostQueued = qint64(1024) * 1024;

enum News { Failed, Resume, Ended };

bool hasGoodStatus(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

void removeFile(std::unique_ptr<QFile> &file)
{
    if (!file)
        return;
    const QString path = file->fileName();
    file->close();
    file.reset();
    QFile::remove(path);
}

} // namespace

// What is decoded and kept of one body. The window's thread uses it alone until the reader
// hands it to the worker; from then on the worker does, and the window's thread only queues
// bytes, reads the atomics, and takes the outcome once the worker said it ended.
struct AnswerReader::Sink {
    enum Failure : int { None, TooLarge, Undecodable, WriteFailed, Unkept };

    std::unique_ptr<BodyDecoder> decoder;
    qint64 limit = 0;
    bool toFile = false;
    std::unique_ptr<QFile> file;
    // The private file a large JSON body waits in while it comes.
    std::unique_ptr<QFile> waiting;
    QByteArray body;
    qint64 kept = 0;
    bool anyInput = false;
    QString writeFailure;
    std::atomic<int> failure{None};
    std::atomic<qint64> counted{0};

    QMutex mutex;
    // Empty until a large body is handed over: a small answer allocates no queue.
    QList<QByteArray> queue;
    qint64 queued = 0;
    bool running = false;
    bool ending = false;
    bool abandoned = false;
    bool wantsResume = false;
    QPointer<AnswerReader> owner;

    ~Sink()
    {
        removeFile(file);
        removeFile(waiting);
    }

    bool failed() const { return failure.load() != None; }
    void fail(Failure reason)
    {
        int none = None;
        failure.compare_exchange_strong(none, reason);
    }

    // Decodes and keeps `chunk`. With `most` >= 0 it stops once about that much came out of
    // the decoder and hands back in `rest` what it did not take (`more`: the decoder still
    // holds output).
    bool take(const QByteArray &chunk, qint64 most, QByteArray *rest, bool *more)
    {
        if (!chunk.isEmpty())
            anyInput = true;
        if (!decoder)
            return chunk.isEmpty() || keep(chunk);
        const char *in = chunk.constData();
        qsizetype left = chunk.size();
        qint64 produced = 0;
        // A body that stays in memory is decoded right into its place; one that may go to a file
        // comes out step by step.
        const bool inPlace = !toFile && !waiting;
        QByteArray out;
        while (true) {
            QByteArray &target = inPlace ? body : out;
            out.resize(0);
            const qsizetype had = target.size();
            const qsizetype before = left;
            const BodyDecoder::Step step = decoder->decode(in, left, target, DecodeStep);
            if (step == BodyDecoder::Step::Failed) {
                fail(Undecodable);
                return false;
            }
            const qsizetype made = target.size() - had;
            produced += made;
            if (made > 0 && !(inPlace ? count(made) : keep(out)))
                return false;
            const bool full = made == DecodeStep;
            if (!full && left == 0)
                return true;
            if (!full && left == before) {
                // Input the decoder cannot take: never dropped in silence.
                fail(Undecodable);
                return false;
            }
            if (most >= 0 && produced >= most) {
                *rest = QByteArray(in, left);
                *more = full;
                return true;
            }
        }
    }

    // Counts `size` more bytes kept; past the limit the body fails.
    bool count(qint64 size)
    {
        const qint64 next = kept + size;
        if (next > limit) {
            fail(TooLarge);
            return false;
        }
        kept = next;
        counted.store(kept, std::memory_order_relaxed);
        return true;
    }

    bool keep(const QByteArray &piece)
    {
        if (!count(piece.size()))
            return false;
        if (toFile) {
            if (file->write(piece) == piece.size())
                return true;
            writeFailure = file->errorString();
            if (writeFailure.isEmpty())
                writeFailure = QStringLiteral("the file could not be written");
            fail(WriteFailed);
            return false;
        }
        if (waiting && !body.isNull() && body.size() + piece.size() > InMemory) {
            const QByteArray held = std::exchange(body, QByteArray());
            if (waiting->write(held) != held.size())
                return unkept();
        }
        if (!waiting || !body.isNull()) {
            body.append(piece);
            return true;
        }
        return waiting->write(piece) == piece.size() || unkept();
    }

    bool unkept()
    {
        qCWarning(lcAnswer).noquote() << "An answer could not be kept:" << waiting->errorString();
        fail(Unkept);
        return false;
    }

    // Everything came: a coded body must have come to its end, and one that waited on disk is
    // read back whole, or it is no answer at all, never part of one.
    void end()
    {
        if (failed())
            return;
        if (decoder && anyInput && !decoder->ended()) {
            fail(Undecodable);
            return;
        }
        if (!waiting)
            return;
        if (body.isNull()) {
            const QString path = waiting->fileName();
            const bool written = waiting->flush();
            waiting->close();
            QFile back(path);
            if (written && back.open(QIODevice::ReadOnly))
                body = back.readAll();
            if (body.size() != kept) {
                qCWarning(lcAnswer).noquote() << "An answer could not be read back:" << back.errorString();
                body = QByteArray();
                fail(Unkept);
            }
        }
        removeFile(waiting);
    }
};

std::optional<Json> AnswerReader::decoded(const QByteArray &body)
{
    if (body.isEmpty())
        return std::nullopt;
    try {
        return JsonText::parse(body);
    } catch (const FormatFailure &) {
        return std::nullopt;
    }
}

qint64 AnswerReader::jsonLimit()
{
    const qint64 testLimit = Tuning::current().answerLimit;
    return testLimit > 0 ? testLimit : JsonLimit;
}

AnswerReader *AnswerReader::read(QNetworkReply *reply)
{
    return new AnswerReader(reply, jsonLimit(), Download{nullptr, 0, {}});
}

AnswerReader *AnswerReader::download(QNetworkReply *reply, Download download)
{
    const qint64 testLimit = Tuning::current().answerLimit;
    const qint64 limit = testLimit > 0 ? testLimit : std::min(download.limit, LargestDownload);
    return new AnswerReader(reply, limit, std::move(download));
}

AnswerReader::AnswerReader(QNetworkReply *reply, qint64 limit, Download download)
    : QObject(reply), _reply(reply), _limit(limit), _file(std::move(download.file)), _isDownload(_file != nullptr),
      _statedSize(download.size)
{
    // Without a bound Qt's network thread reads as fast as the server sends, whatever the
    // window's thread has taken.
    reply->setReadBufferSize(ReadBuffer);
    // Connected before the road awaits the reply, so the rest of the body is read before the
    // road resumes.
    connect(reply, &QNetworkReply::metaDataChanged, this, &AnswerReader::checkLength);
    connect(reply, &QNetworkReply::readyRead, this, &AnswerReader::pump);
    // Qt's count of the bytes that came ends a plain body past the limit even where an arrival
    // brought no readyRead.
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > limitNow())
            stop(&_tooLarge);
        else
            pump();
    });
    connect(reply, &QNetworkReply::finished, this, [this] {
        _replyDone = true;
        pump();
    });
    if (_file) {
        // A real timer: Qt's transfer time-out is not restarted by every arrival.
        _stall = new QTimer(this);
        _stall->setSingleShot(true);
        _stall->setInterval(download.stall);
        connect(_stall, &QTimer::timeout, this, [this] {
            if (!_reply->isFinished())
                stop(&_stalled);
        });
        const auto restart = [this] { _stall->start(); };
        connect(reply, &QNetworkReply::requestSent, _stall, restart);
        connect(reply, &QNetworkReply::metaDataChanged, _stall, restart);
        _stall->start();
    }
}

AnswerReader::~AnswerReader()
{
    discardFile();
    if (_sink) {
        QMutexLocker lock(&_sink->mutex);
        _sink->abandoned = true;
    }
}

qint64 AnswerReader::limitNow() const
{
    if (!_isDownload)
        return _limit;
    const bool toFile = _begun ? _toFile : hasGoodStatus(*_reply);
    return toFile ? _limit : jsonLimit();
}

void AnswerReader::checkLength()
{
    // The length of an encoded body is not the length of what it decodes to.
    const QByteArray coding = _reply->rawHeader(QByteArrayLiteral("Content-Encoding")).trimmed().toLower();
    if (!coding.isEmpty() && coding != "identity")
        return;
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limitNow())
        stop(&_tooLarge);
}

// Decided once the answer's headers are known: where the body goes and how it is decoded.
void AnswerReader::begin()
{
    _begun = true;
    _toFile = _file && hasGoodStatus(*_reply);
    _sink = std::make_shared<Sink>();
    _sink->limit = limitNow();
    _sink->toFile = _toFile;
    if (_toFile)
        _sink->file = std::move(_file);
    bool known = true;
    _sink->decoder = BodyDecoder::forCoding(_reply->rawHeader(QByteArrayLiteral("Content-Encoding")), &known);
    if (!known) {
        _broken = QStringLiteral("a content coding the client does not decode");
        stop(nullptr);
    }
}

void AnswerReader::pump()
{
    if (_ending)
        return;
    const auto readable = [this] {
        return !_stopped && _reply->isOpen() && !(_sink && _sink->failed()) && _broken.isEmpty();
    };
    bool read = false;
    while (readable()) {
        if (_away) {
            QMutexLocker lock(&_sink->mutex);
            if (_sink->queued >= MostQueued) {
                // The rest stays in the reply (and so on the server's side) until the worker took more.
                _sink->wantsResume = true;
                break;
            }
        }
        const qint64 available = _reply->bytesAvailable();
        if (available <= 0)
            break;
        if (!_begun) {
            begin();
            if (!readable())
                break;
        }
        QByteArray chunk = _reply->read(std::min(available, ReadStep));
        if (chunk.isEmpty())
            break;
        read = true;
        _raw += chunk.size();
        if (_stall)
            _stall->start();
        if (_away) {
            QMutexLocker lock(&_sink->mutex);
            _sink->queued += chunk.size();
            _sink->queue.append(std::move(chunk));
            if (!_sink->running) {
                _sink->running = true;
                Workers::pool()->start([sink = _sink] { drain(sink); });
            }
            continue;
        }
        QByteArray rest;
        bool more = false;
        if (!_sink->take(chunk, InlineStep, &rest, &more)) {
            stop(_sink->failure.load() == Sink::TooLarge ? &_tooLarge : nullptr);
            break;
        }
        if (!rest.isEmpty() || more || _sink->kept > InlineUpTo) {
            // Large: the worker decodes and keeps the rest, and tells this reader how it went.
            _away = true;
            _sink->owner = this;
            if (!_toFile) {
                try {
                    _sink->waiting = PrivateFiles::createFile(QStringLiteral("answer.json"));
                } catch (const std::exception &e) {
                    // The answer is still bounded by its limit, in memory.
                    qCWarning(lcAnswer).noquote() << "A large answer is read into memory:" << e.what();
                }
            }
            if (!rest.isEmpty() || more) {
                QMutexLocker lock(&_sink->mutex);
                _sink->queued += rest.size();
                _sink->queue.append(std::move(rest));
                _sink->running = true;
                Workers::pool()->start([sink = _sink] { drain(sink); });
            }
        }
    }
    if (read)
        emitReceived();
    if (!_replyDone || _ending)
        return;
    if (readable() && _reply->bytesAvailable() > 0)
        return; // the rest once the worker took more
    // The reply has ended, and everything of it that counts is read.
    _ending = true;
    if (_stall)
        _stall->stop();
    if (!_begun)
        begin();
    const bool broken = !readable() || HttpReplies::isTransportFailure(*_reply);
    if (_away) {
        QMutexLocker lock(&_sink->mutex);
        _sink->ending = true;
        if (broken)
            _sink->abandoned = true;
        if (!_sink->running) {
            _sink->running = true;
            Workers::pool()->start([sink = _sink] { drain(sink); });
        }
        return;
    }
    if (!broken)
        _sink->end();
    settle();
}

void AnswerReader::drain(std::shared_ptr<Sink> sink)
{
    while (true) {
        QByteArray chunk;
        bool last = false;
        bool resume = false;
        bool abandoned = false;
        {
            QMutexLocker lock(&sink->mutex);
            if (sink->queue.isEmpty()) {
                if (!sink->ending) {
                    sink->running = false;
                    return;
                }
                last = true;
            } else {
                chunk = sink->queue.takeFirst();
                sink->queued -= chunk.size();
                if (sink->wantsResume && sink->queued <= MostQueued / 2) {
                    sink->wantsResume = false;
                    resume = true;
                }
            }
            abandoned = sink->abandoned;
        }
        if (last) {
            if (!abandoned)
                sink->end();
            tell(sink, Ended);
            return;
        }
        if (!abandoned && !sink->failed()) {
            QByteArray rest;
            bool more = false;
            if (!sink->take(chunk, -1, &rest, &more))
                tell(sink, Failed);
        }
        if (resume)
            tell(sink, Resume);
    }
}

void AnswerReader::tell(const std::shared_ptr<Sink> &sink, int news)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    const QPointer<AnswerReader> owner = sink->owner;
    QMetaObject::invokeMethod(
        application,
        [owner, news] {
            if (owner)
                owner->heard(news);
        },
        Qt::QueuedConnection);
}

void AnswerReader::heard(int news)
{
    switch (news) {
    case Failed:
        stop(_sink->failure.load() == Sink::TooLarge ? &_tooLarge : nullptr);
        // A reply that had ended waits no longer for the worker to take its rest.
        pump();
        break;
    case Resume:
        if (_stall)
            _stall->start();
        pump();
        break;
    case Ended:
        settle();
        break;
    }
}

void AnswerReader::settle()
{
    qint64 kept = 0;
    if (_sink) {
        switch (_sink->failure.load()) {
        case Sink::TooLarge:
            _tooLarge = true;
            break;
        case Sink::WriteFailed:
            _writeFailure = _sink->writeFailure;
            break;
        case Sink::Undecodable:
            _broken = QStringLiteral("the body is not whole in its content coding");
            break;
        case Sink::Unkept:
            _broken = QStringLiteral("the answer could not be kept");
            break;
        default:
            break;
        }
        kept = _sink->kept;
        _body = std::move(_sink->body);
        if (_sink->file)
            _file = std::move(_sink->file);
        removeFile(_sink->waiting);
    }
    const bool failed = _tooLarge || _stalled || !_writeFailure.isEmpty() || !_broken.isEmpty();
    const bool broken = failed || HttpReplies::isTransportFailure(*_reply);
    if (!broken && _toFile)
        judgeFile(kept);
    if (_file && (broken || !_broken.isEmpty() || !hasGoodStatus(*_reply)))
        discardFile();
    if (_tooLarge)
        _body = QByteArray();
    _settled = true;
    emitReceived();
    // The road goes on from here. It only deletes the reply later, so this reader outlives
    // the call even where an abort inside its own reading settled it.
    if (_road)
        std::exchange(_road, {}).resume();
}

// A 2xx download that came to its end is the file only where something proves it whole.
void AnswerReader::judgeFile(qint64 kept)
{
    const QByteArray type = _reply->rawHeader("Content-Type").trimmed().toLower();
    const bool chunked = _reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    const bool announced = _reply->hasRawHeader("Content-Length");
    const bool coded = _sink && _sink->decoder;
    if (type.startsWith("text/html")) {
        // What a captive portal sends in place of the file.
        _broken = QStringLiteral("a page came where a file was asked for");
    } else if (_statedSize) {
        if (kept != *_statedSize)
            _broken = QStringLiteral("the body is not the size its record states");
    } else if (!announced && !chunked && !coded) {
        // A body that ends with its connection: Qt tells a reset from a clean close in no way.
        _broken = QStringLiteral("nothing tells whether the body came whole");
    } else if (chunked && _raw == 0) {
        // Qt takes a chunk size it cannot read for the last chunk.
        _broken = QStringLiteral("an empty chunked body");
    }
}

void AnswerReader::emitReceived()
{
    static const QMetaMethod receivedSignal = QMetaMethod::fromSignal(&AnswerReader::received);
    if (!isSignalConnected(receivedSignal))
        return;
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    Q_EMIT received(_sink ? _sink->counted.load(std::memory_order_relaxed) : 0,
                    length.isValid() ? length.toLongLong() : -1);
}

void AnswerReader::stop(bool *reason)
{
    if (reason)
        *reason = true;
    if (_stopped || _reply->isFinished())
        return;
    _stopped = true;
    // Emits finished at once.
    _reply->abort();
}

void AnswerReader::abandon()
{
    if (_settled)
        return;
    if (_sink) {
        QMutexLocker lock(&_sink->mutex);
        _sink->abandoned = true;
    }
    if (!_reply->isFinished()) {
        // Ends as any aborted transfer.
        stop(nullptr);
        return;
    }
    // The reply had ended, its body still with the worker: what came is no answer all the same.
    if (_broken.isEmpty())
        _broken = QStringLiteral("the road was closed before the answer was read");
    pump();
}

void AnswerReader::discardFile()
{
    removeFile(_file);
}

std::unique_ptr<QFile> AnswerReader::takeFile()
{
    return std::move(_file);
}
