/*
 * Creates audio players through a factory a test can install; otherwise wraps the media module's
 * playback in MediaAudioPlayer. That class forwards each call to its playback object and turns the
 * playback's callbacks back into AudioPlayer signals.
 */
#include "Platform/AudioPlayer.h"

#include "Platform/MediaModule.h"
#include "Platform/Seam.h"

std::unique_ptr<AudioPlayer> AudioPlayer::create()
{
    // An installed factory wins even when there is no media module or output device.
    if (const auto &make = Seam::maker<AudioPlayer>())
        return make();
    // Without an output device Qt's player never gets past loading, or claims to play; without
    // the media module there is no player at all.
    MediaModule::Backend *media = MediaModule::backend();
    if (!media || !media->hasAudioOutput())
        return nullptr;
    return std::make_unique<MediaAudioPlayer>(*media);
}

void AudioPlayer::installFactory(std::function<std::unique_ptr<AudioPlayer>()> make)
{
    Seam::maker<AudioPlayer>() = std::move(make);
}

MediaAudioPlayer::MediaAudioPlayer(MediaModule::Backend &media, QObject *parent) : AudioPlayer(parent)
{
    MediaModule::Playback::Events events;
    // Each callback captures this. The player owns _playback, so the playback is destroyed along
    // with the player.
    events.stateChanged = [this](State state) { Q_EMIT stateChanged(state); };
    events.positionChanged = [this](qint64 position) { Q_EMIT positionChanged(position); };
    events.durationChanged = [this](qint64 duration) { Q_EMIT durationChanged(duration); };
    events.failed = [this](const QString &reason) { Q_EMIT failed(reason); };
    _playback = media.playback(std::move(events));
}

// Defaulted here, where MediaModule::Playback is a complete type; the header only forward-declares
// it, and the unique_ptr needs the full type to delete it.
MediaAudioPlayer::~MediaAudioPlayer() = default;

void MediaAudioPlayer::play(const QString &path, const QString &)
{
    _playback->play(path);
}
void MediaAudioPlayer::pause()
{
    _playback->pause();
}
void MediaAudioPlayer::resume()
{
    _playback->resume();
}
void MediaAudioPlayer::seek(qint64 positionMs)
{
    _playback->seek(positionMs);
}
AudioPlayer::State MediaAudioPlayer::state() const
{
    return _playback->state();
}
qint64 MediaAudioPlayer::position() const
{
    return _playback->position();
}
qint64 MediaAudioPlayer::duration() const
{
    return _playback->duration();
}
