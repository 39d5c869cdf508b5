#include "Server/TransferDeadlines.h"

#include <QNetworkReply>
#include <QTimer>

TransferDeadlines *TransferDeadlines::watch(QNetworkReply *reply, Limits limits, bool hasBody, Progress onProgress)
{
    return new TransferDeadlines(reply, limits, hasBody, std::move(onProgress));
}

TransferDeadlines::TransferDeadlines(QNetworkReply *reply, Limits limits, bool hasBody, Progress onProgress)
    : QObject(reply), _reply(reply)
{
    auto *connectTimer = new QTimer(this);
    auto *sendTimer = new QTimer(this);
    for (QTimer *timer : {connectTimer, sendTimer}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &TransferDeadlines::expire);
    }
    // The connection is up once TLS is done or the request goes out. Qt reports the request as
    // sent once its headers are written, so a body counts as sent when its last byte went out,
    // or once the server has begun to answer.
    const auto connected = [connectTimer] { connectTimer->stop(); };
    const auto sent = [connectTimer, sendTimer] {
        connectTimer->stop();
        sendTimer->stop();
    };
    connect(reply, &QNetworkReply::encrypted, connectTimer, connected);
    connect(reply, &QNetworkReply::requestSent, sendTimer, [connected, sent, hasBody] {
        if (hasBody)
            connected();
        else
            sent();
    });
    connect(reply, &QNetworkReply::metaDataChanged, sendTimer, sent);
    QTimer *totalTimer = nullptr;
    if (limits.total) {
        totalTimer = new QTimer(this);
        totalTimer->setSingleShot(true);
        connect(totalTimer, &QTimer::timeout, this, &TransferDeadlines::expire);
        connect(reply, &QNetworkReply::finished, totalTimer, &QTimer::stop);
    }
    connect(reply, &QNetworkReply::uploadProgress, sendTimer,
            [connected, sent, onProgress, limits, sendTimer, totalTimer](qint64 bytesSent, qint64 total) {
                if (bytesSent <= 0 && total <= 0)
                    return;
                if (limits.uploadRestarts && total > 0) {
                    if (sendTimer->isActive())
                        sendTimer->start(limits.send);
                    if (totalTimer)
                        totalTimer->start(*limits.total);
                }
                if (bytesSent > 0)
                    connected();
                if (total > 0 && bytesSent >= total)
                    sent();
                if (onProgress)
                    onProgress(bytesSent, total);
            });
    connect(reply, &QNetworkReply::finished, this, [connectTimer, sendTimer] {
        connectTimer->stop();
        sendTimer->stop();
    });
    connectTimer->start(limits.connect);
    sendTimer->start(limits.send);
    if (totalTimer)
        totalTimer->start(*limits.total);
}

void TransferDeadlines::expire()
{
    if (_reply->isFinished())
        return;
    _timedOut = true;
    _reply->abort();
}
