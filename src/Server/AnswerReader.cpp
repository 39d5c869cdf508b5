#include "Server/AnswerReader.h"

#include <QDebug>
#include <QFile>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <stdexcept>

#include "Platform/Log.h"
#include "Platform/PrivateFiles.h"
#include "Platform/Tuning.h"
#include "Server/GetData.h"

namespace {


// What Qt's network thread may hold of a reply that no one has read yet. A compressed body
// comes in small steps: one step of it decodes to at most about a thousand times its size,
// and Qt decodes a whole step on the window's thread before the reader can look at it.
constexpr qint64 CompressedReadBuffer = 8 * 1024;
constexpr qint64 PlainReadBuffer = 256 * 1024;
// Each read's room past what Qt counted, and the most of Qt's count a read takes at once.
constexpr qint64 ReadPiece = 1024 * 1024;
constexpr qint64 LargestRead = 16 * 1024 * 1024;
// Qt's guard against a body that decodes far past what came (at a high ratio only) waits this
// far past the largest limit, so the reader, which counts as it reads, always refuses first.
constexpr qint64 GuardMargin = 64LL * 1024 * 1024;

bool hasGoodStatus(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

bool isEncoded(const QNetworkReply &reply)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return !encoding.isEmpty() && encoding != "identity";
}

} // namespace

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

void AnswerReader::prepare(QNetworkRequest &request)
{
    // Qt's default gives up on a compressed answer that decodes past 10 MiB at a high ratio,
    // however far below the road's limit, and then leaves the reply hanging or hands on part
    // of the body.
    const qint64 testLimit = Tuning::current().answerLimit;
    const qint64 largest = testLimit > 0 ? testLimit : std::max(JsonLimit, LargestDownload);
    request.setDecompressedSafetyCheckThreshold(largest + GuardMargin);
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
    : QObject(reply), _reply(reply), _limit(limit), _file(std::move(download.file)), _isDownload(_file != nullptr)
{
    // Without a bound Qt's network thread reads as fast as the server sends, whatever the
    // window's thread has taken; small until the headers tell the body is not compressed.
    reply->setReadBufferSize(CompressedReadBuffer);
    // Connected before the road awaits the reply, so the rest of the body is read before the
    // road resumes.
    connect(reply, &QNetworkReply::metaDataChanged, this, &AnswerReader::checkLength);
    connect(reply, &QNetworkReply::readyRead, this, &AnswerReader::readAvailable);
    // Qt's own count of the body (decoded, where it came compressed) ends it even where an
    // arrival brought no readyRead.
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > limitNow())
            stop(&_tooLarge);
        else
            readAvailable();
    });
    // A good status with a content error is a body Qt could not decode, which a road takes as
    // a broken transfer; Qt would wait on for the rest of a streamed one, so it ends here.
    connect(reply, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError error) {
        if (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError &&
            hasGoodStatus(*_reply))
            stop(nullptr);
    });
    connect(reply, &QNetworkReply::finished, this, &AnswerReader::finish);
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
    discardWaiting();
}

qint64 AnswerReader::limitNow() const
{
    if (!_isDownload)
        return _limit;
    const bool toFile = _decided ? _toFile : hasGoodStatus(*_reply);
    return toFile ? _limit : jsonLimit();
}

void AnswerReader::checkLength()
{
    // The length of an encoded body is not the length of what it decodes to.
    if (isEncoded(*_reply))
        return;
    _reply->setReadBufferSize(PlainReadBuffer);
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limitNow())
        stop(&_tooLarge);
}

void AnswerReader::readAvailable()
{
    if (_stopped)
        return;
    qint64 available = _reply->bytesAvailable();
    // At the end, Qt may still hold decoded bytes it has not counted yet.
    if (available <= 0 && !_reply->isFinished())
        return;
    if (_stall)
        _stall->start();
    if (!_decided) {
        _decided = true;
        _toFile = _file && hasGoodStatus(*_reply);
    }
    const qint64 limit = limitNow();
    // What Qt has decoded already counts before it is read.
    if (_received + available > limit) {
        stop(&_tooLarge);
        return;
    }
    // Read until nothing comes: Qt's count of a compressed body may lag behind what it holds.
    // Each read has room for more than Qt counted: Qt 6.4's brotli reader drops what its
    // decoder still holds once a read filled the room it was given.
    while (true) {
        QByteArray chunk(std::clamp(available, qint64(0), LargestRead) + ReadPiece, Qt::Uninitialized);
        const qint64 read = _reply->read(chunk.data(), chunk.size());
        if (read < 0) {
            // Qt's guard against a body that decodes far past what came stops reading without
            // an error of the reply; past its threshold the body is past every limit.
            if (_reply->error() == QNetworkReply::NoError && !_reply->isFinished())
                stop(&_tooLarge);
            return;
        }
        if (read == 0)
            break;
        chunk.truncate(read);
        _received += read;
        if (_received > limit) {
            stop(&_tooLarge);
            return;
        }
        if (!keep(chunk))
            return;
        available = _reply->bytesAvailable();
    }
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    Q_EMIT received(_received, length.isValid() ? length.toLongLong() : -1);
}

bool AnswerReader::keep(const QByteArray &chunk)
{
    if (_toFile) {
        if (write(*_file, chunk))
            return true;
        _writeFailure = _file->errorString();
        if (_writeFailure.isEmpty())
            _writeFailure = QStringLiteral("the file could not be written");
        stop(nullptr);
        return false;
    }
    if (!_waiting && !_noWaitingFile && _body.size() + chunk.size() > InMemory) {
        try {
            _waiting = PrivateFiles::createFile(QStringLiteral("answer.json"));
        } catch (const std::exception &e) {
            // The answer is still bounded by its limit, in memory.
            qCWarning(lcAnswer).noquote() << "A large answer is read into memory:" << e.what();
            _noWaitingFile = true;
        }
        if (_waiting) {
            const QByteArray held = std::exchange(_body, QByteArray());
            if (!write(*_waiting, held)) {
                stop(nullptr);
                return false;
            }
        }
    }
    if (!_waiting) {
        _body.append(chunk);
        return true;
    }
    if (write(*_waiting, chunk))
        return true;
    qCWarning(lcAnswer).noquote() << "An answer could not be kept:" << _waiting->errorString();
    stop(nullptr);
    return false;
}

bool AnswerReader::write(QFile &file, const QByteArray &chunk)
{
    return file.write(chunk) == chunk.size();
}

void AnswerReader::finish()
{
    readAvailable();
    if (_stall)
        _stall->stop();
    const bool failed = _tooLarge || _stalled || !_writeFailure.isEmpty();
    const bool broken = failed || HttpReplies::isTransportFailure(*_reply);
    if (broken || !hasGoodStatus(*_reply))
        discardFile();
    if (_tooLarge)
        _body = QByteArray();
    if (_waiting) {
        // The whole body, within its limit: read back at once for the road's decoder. One
        // that cannot be read back whole is no answer at all, never part of one.
        if (!broken) {
            const QString path = _waiting->fileName();
            const bool written = _waiting->flush();
            _waiting->close();
            QFile back(path);
            if (written && back.open(QIODevice::ReadOnly))
                _body = back.readAll();
            if (_body.size() != _received) {
                qCWarning(lcAnswer).noquote() << "An answer could not be read back:" << back.errorString();
                _body = QByteArray();
            }
        }
        discardWaiting();
    }
}

void AnswerReader::stop(bool *reason)
{
    if (reason)
        *reason = true;
    if (_stopped || _reply->isFinished())
        return;
    _stopped = true;
    // Emits finished at once: nothing of this reader is touched after it.
    _reply->abort();
}

void AnswerReader::discardFile()
{
    if (!_file)
        return;
    const QString path = _file->fileName();
    _file->close();
    _file.reset();
    QFile::remove(path);
}

void AnswerReader::discardWaiting()
{
    if (!_waiting)
        return;
    const QString path = _waiting->fileName();
    _waiting->close();
    _waiting.reset();
    QFile::remove(path);
}

std::unique_ptr<QFile> AnswerReader::takeFile() { return std::move(_file); }
