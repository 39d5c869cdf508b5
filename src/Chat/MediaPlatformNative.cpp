/*
 * Opens chat media in the default application and plays it on an AudioPlayer through private
 * files. Playback waits on a future that playbackStarted ends at the first of four events:
 * playing, failure, the player being destroyed, or a timeout. A non-empty reason pauses the
 * player, removes the file, and throws its text.
 */
#include "Chat/MediaPlatformNative.h"

#include <QFile>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroFuture>

#include <memory>
#include <stdexcept>

#include "Platform/AudioPlayer.h"
#include "Platform/Launcher.h"
#include "Platform/PrivateFiles.h"
#include "Platform/Tuning.h"

namespace {

[[noreturn]] void failWith(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Ends once the player plays, fails, goes away or the time is up: the reason it does not play,
// empty when it does.
QFuture<QString> playbackStarted(AudioPlayer *player, int timeoutMs)
{
    // The promise is shared by all four handlers. It stays alive while any of them is connected.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    // The watch object has no parent and is the context of every connection and of the timer.
    // Deleting it cuts all of them once a result is set.
    auto *watch = new QObject;
    const auto finish = [promise, watch](const QString &reason) {
        // The first event wins. Any later one finds the future finished and returns.
        if (promise->future().isFinished())
            return;
        promise->addResult(reason);
        promise->finish();
        watch->deleteLater();
    };
    QObject::connect(player, &AudioPlayer::stateChanged, watch, [finish](AudioPlayer::State state) {
        if (state == AudioPlayer::State::Playing)
            finish(QString());
    });
    QObject::connect(player, &AudioPlayer::failed, watch, [finish](const QString &reason) {
        // A failure with no text reports the same text as a timeout.
        finish(reason.isEmpty() ? QString::fromUtf8(MediaPlatformNative::PlaybackTimeoutText) : reason);
    });
    QObject::connect(player, &QObject::destroyed, watch,
                     [finish] { finish(QString::fromUtf8(MediaPlatformNative::PlaybackTimeoutText)); });
    QTimer::singleShot(timeoutMs, watch,
                       [finish] { finish(QString::fromUtf8(MediaPlatformNative::PlaybackTimeoutText)); });
    return promise->future();
}

} // namespace

namespace MediaPlatformNative {

void openMedia(const QByteArray &bytes, const QString &fileName)
{
    // The type is checked by name before anything is written, so a refused file leaves nothing on
    // disk.
    if (!PrivateFiles::canOpen(PrivateFiles::_name(fileName)))
        failWith(QString::fromUtf8(PrivateFiles::NoApplicationText));
    PrivateFiles::openFile(PrivateFiles::writeFile(bytes, fileName));
}

QCoro::Task<QString> playMedia(AudioPlayer *player, QByteArray bytes, QString fileName, QString contentType)
{
    const QString path = PrivateFiles::writeFile(bytes, fileName);
    QString played = co_await playFile(player, path, contentType);
    co_return played;
}

QCoro::Task<QString> playFile(AudioPlayer *player, QString path, QString contentType)
{
    // If the player is destroyed while this coroutine waits, the guard turns null. After the wait,
    // only the guard is used.
    const QPointer<AudioPlayer> guard(player);
    // A null player keeps this reason, so its file is removed and the call throws.
    QString reason = QString::fromUtf8(PlaybackTimeoutText);
    if (player) {
        // Watch before starting: a player may report at once.
        const QFuture<QString> started = playbackStarted(player, int(Tuning::current().playbackTimeout.count()));
        player->play(path, contentType);
        reason = co_await started;
    }
    if (!reason.isEmpty()) {
        if (guard)
            guard->pause();
        // A path is returned only once playing has started. Every other outcome deletes the file
        // first.
        QFile::remove(path);
        failWith(reason);
    }
    co_return path;
}

void openMicrophoneSettings()
{
    // The settings page cannot be opened, so the user is told to open it themselves.
    if (!Launcher::instance().openUrl(QUrl(QStringLiteral("ms-settings:privacy-microphone"))))
        failWith(QString::fromUtf8(MicrophoneSettingsText));
}

} // namespace MediaPlatformNative
