#pragma once

#include <QBasicTimer>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkReply;

// Bounds one reply the way the roads with upload progress need it: connecting (TLS included)
// and sending the request each have a time, and reading may have a total time. Whatever runs
// out aborts the reply and is remembered, so the road tells a deadline from other failures.
// It is a child of the reply and lives as long as the reply does. One timer stands for the
// deadlines: it runs to the nearest one still running. Connecting and sending are not watched
// where the total ends no later and no upload moves it.
class TransferDeadlines : public QObject
{
    Q_OBJECT

public:
    struct Limits {
        std::chrono::milliseconds connect;
        std::chrono::milliseconds send;
        // From the start to the last byte of the answer; nothing leaves reading unbounded.
        std::optional<std::chrono::milliseconds> total;
        // Each progress of the upload gives sending and the total their whole time again, so a
        // large body is never cut while it still moves.
        bool uploadRestarts = false;
    };
    // Bytes of the body sent so far and in total.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    // Starts the timers at once. `hasBody` tells whether the request sends a body after its
    // headers; `onProgress` hears the upload progress.
    static TransferDeadlines *watch(QNetworkReply *reply, Limits limits, bool hasBody, Progress onProgress = {});

    bool timedOut() const { return _timedOut; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    using Clock = std::chrono::steady_clock;
    // A deadline that runs, or none.
    using Deadline = std::optional<Clock::time_point>;

    TransferDeadlines(QNetworkReply *reply, Limits limits, bool hasBody, Progress onProgress);
    void connected();
    void sent();
    void uploaded(qint64 bytesSent, qint64 total);
    // Runs the timer to the nearest deadline, or stops it when none runs.
    void arm();
    void expire();

    QNetworkReply *_reply;
    const Limits _limits;
    const bool _hasBody;
    const Progress _onProgress;
    Deadline _connect;
    Deadline _send;
    Deadline _total;
    QBasicTimer _timer;
    bool _timedOut = false;
};
