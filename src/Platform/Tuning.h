#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Every duration and limit of the client in one place, with the values it runs with. Code reads
// Tuning::current().x at the moment it needs x; a test installs a copy with its own values
// (tests/support/TuningScope) and the previous one comes back when the test's scope ends.
struct Tuning {
    using ms = std::chrono::milliseconds;

    // The main road: connect, send and read each bounded by this.
    ms roadDeadline{60000};
    // The verification road's own bound (none: each request's own) and the count-down's tick.
    std::optional<ms> verificationDeadline;
    ms verificationTick{1000};
    // The bound of each request of the password recovery and of the institute registration.
    ms recoveryDeadline{30000};
    ms registrationDeadline{40000};
    // The learning road: connect, send, and the whole request, which an upload that still
    // moves starts again.
    ms learningConnect{20000};
    ms learningSend{90000};
    ms learningTotal{120000};
    // The chat road, and the stall bound of an attachment's download.
    ms chatConnect{20000};
    ms chatSend{90000};
    ms chatRead{30000};
    ms chatDownloadStall{30000};
    // A learning file's download: connecting, the longest wait for a byte, and the whole of it
    // (a class file of 1 GiB at about 1 MB/s).
    ms fileConnect{20000};
    ms fileStall{30000};
    ms fileTotal{1800000};
    // The largest answer any road accepts; 0 keeps each road's own limit.
    qint64 answerLimit = 0;
    // The app bar's unread badge: how often it asks, and how long one question may take (below the
    // interval, so a hanging server never holds more than one request of a window).
    ms unreadPollInterval{25000};
    ms unreadPollTimeout{20000};
    // The open conversation's poll, and the tick of the recording's seconds.
    ms chatPollInterval{8000};
    ms chatRecordTick{1000};
    // What building a conversation's bubbles beyond the view may take of one turn of the event
    // loop (one bubble at least); the rest is built in the turns after it.
    ms chatBuildSlice{6};
    // How long a voice message may take to start playing.
    ms playbackTimeout{15000};
    // The update gate: how long it waits for the host's answer and for the check, and after how
    // long a return to the application checks again.
    ms updateHostWait{5000};
    ms updateCheckWait{10000};
    ms updateRecheckAfter{30000};
    // The factor the platform applies to text of size 1 (Platform/TextScale.h).
    qreal textScale = 1.0;
    // How long a snack bar stays.
    ms snackBarDuration{4000};
    // The clocks (Platform/Clock.h); empty: the system's.
    std::function<qint64()> monotonicClock;
    std::function<QDateTime()> wallClock;

    static const Tuning &current();
    // Makes `tuning` the current one and hands back the one it replaces.
    static std::unique_ptr<Tuning> install(std::unique_ptr<Tuning> tuning);
};
