#include "Server/TransferDeadlines.h"

#include <QNetworkReply>
#include <QTimerEvent>

#include <algorithm>
#include <limits>

TransferDeadlines *TransferDeadlines::watch(QNetworkReply *reply, Limits limits, bool hasBody, Progress onProgress)
{
    return new TransferDeadlines(reply, limits, hasBody, std::move(onProgress));
}

TransferDeadlines::TransferDeadlines(QNetworkReply *reply, Limits limits, bool hasBody, Progress onProgress)
    : QObject(reply), _reply(reply), _limits(limits), _hasBody(hasBody), _onProgress(std::move(onProgress))
{
    const Clock::time_point now = Clock::now();
    if (limits.total)
        _total = now + *limits.total;
    // Connecting and sending need watching only where they may run out first: a road whose
    // deadlines all end together (and no upload moves them) is bounded by the total alone.
    const bool moves = hasBody && limits.uploadRestarts;
    const bool totalFirst = limits.total && limits.connect >= *limits.total && limits.send >= *limits.total;
    if (moves || !totalFirst) {
        _connect = now + limits.connect;
        _send = now + limits.send;
        // The connection is up once TLS is done or the request goes out. Qt reports the request
        // as sent once its headers are written, so a body counts as sent when its last byte
        // went out, or once the server has begun to answer.
        connect(reply, &QNetworkReply::encrypted, this, &TransferDeadlines::connected);
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (_hasBody)
                connected();
            else
                sent();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &TransferDeadlines::sent);
    }
    // Without a body there is no upload to follow.
    if (hasBody)
        connect(reply, &QNetworkReply::uploadProgress, this, &TransferDeadlines::uploaded);
    // A deadline that runs out after the reply finished ends nothing (expire), and the timer
    // goes with the reply: no watch of its end is needed.
    arm();
}

void TransferDeadlines::connected()
{
    if (!_connect)
        return;
    _connect.reset();
    arm();
}

void TransferDeadlines::sent()
{
    if (!_connect && !_send)
        return;
    _connect.reset();
    _send.reset();
    arm();
}

void TransferDeadlines::uploaded(qint64 bytesSent, qint64 total)
{
    if (bytesSent <= 0 && total <= 0)
        return;
    if (_limits.uploadRestarts && total > 0) {
        const Clock::time_point now = Clock::now();
        if (_send)
            _send = now + _limits.send;
        if (_total)
            _total = now + *_limits.total;
        arm();
    }
    if (bytesSent > 0)
        connected();
    if (total > 0 && bytesSent >= total)
        sent();
    if (_onProgress)
        _onProgress(bytesSent, total);
}

void TransferDeadlines::arm()
{
    Deadline nearest;
    for (const Deadline &deadline : {_connect, _send, _total})
        if (deadline && (!nearest || *deadline < *nearest))
            nearest = deadline;
    if (!nearest) {
        _timer.stop();
        return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*nearest - Clock::now()).count();
    _timer.start(int(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max())), this);
}

void TransferDeadlines::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != _timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    const Clock::time_point now = Clock::now();
    for (const Deadline &deadline : {_connect, _send, _total}) {
        if (deadline && *deadline <= now) {
            _timer.stop();
            expire();
            return;
        }
    }
    // A timer that came early runs on to the deadline.
    arm();
}

void TransferDeadlines::expire()
{
    if (_reply->isFinished())
        return;
    _timedOut = true;
    _reply->abort();
}
