#include "Server/AnswerReader.h"

#include <QFile>
#include <QNetworkReply>
#include <QTimer>

#include "Server/GetData.h"

namespace {

qint64 g_answerTestLimit = 0;

bool hasGoodStatus(const QNetworkReply &reply)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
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
    // Qt gives up on a compressed answer that decodes past 10 MiB at a high ratio, however far
    // below the road's limit, and then leaves the reply hanging or hands on part of the body.
    request.setDecompressedSafetyCheckThreshold(-1);
}

void AnswerReader::setLimitForTests(qint64 bytes) { g_answerTestLimit = bytes; }
qint64 AnswerReader::jsonLimit() { return g_answerTestLimit > 0 ? g_answerTestLimit : JsonLimit; }

AnswerReader *AnswerReader::read(QNetworkReply *reply)
{
    return new AnswerReader(reply, jsonLimit(), Download{nullptr, 0, {}});
}

AnswerReader *AnswerReader::download(QNetworkReply *reply, Download download)
{
    const qint64 limit = g_answerTestLimit > 0 ? g_answerTestLimit : download.limit;
    return new AnswerReader(reply, limit, std::move(download));
}

AnswerReader::AnswerReader(QNetworkReply *reply, qint64 limit, Download download)
    : QObject(reply), _reply(reply), _limit(limit), _file(std::move(download.file)), _isDownload(_file != nullptr)
{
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

AnswerReader::~AnswerReader() { discardFile(); }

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
    const QByteArray encoding = _reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return;
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limitNow())
        stop(&_tooLarge);
}

void AnswerReader::readAvailable()
{
    const qint64 available = _reply->bytesAvailable();
    if (available <= 0)
        return;
    if (_stall)
        _stall->start();
    if (!_decided) {
        _decided = true;
        _toFile = _file && hasGoodStatus(*_reply);
    }
    if (_received + available > limitNow()) {
        stop(&_tooLarge);
        return;
    }
    const QByteArray chunk = _reply->read(available);
    _received += chunk.size();
    if (_toFile) {
        if (_file->write(chunk) != chunk.size()) {
            _writeFailure = _file->errorString();
            if (_writeFailure.isEmpty())
                _writeFailure = QStringLiteral("the file could not be written");
            stop(nullptr);
            return;
        }
    } else {
        _body.append(chunk);
    }
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    Q_EMIT received(_received, length.isValid() ? length.toLongLong() : -1);
}

void AnswerReader::finish()
{
    readAvailable();
    if (_stall)
        _stall->stop();
    const bool failed = _tooLarge || _stalled || !_writeFailure.isEmpty();
    if (failed || !hasGoodStatus(*_reply) || HttpReplies::isTransportFailure(*_reply))
        discardFile();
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

std::unique_ptr<QFile> AnswerReader::takeFile() { return std::move(_file); }
