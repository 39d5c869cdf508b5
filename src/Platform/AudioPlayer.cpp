#include "Platform/AudioPlayer.h"

#include <QAudioOutput>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include "Platform/Seam.h"

std::unique_ptr<AudioPlayer> AudioPlayer::create()
{
    if (const auto &make = Seam::maker<AudioPlayer>())
        return make();
    // Without an output device Qt's player never gets past loading, or claims to play.
    if (QMediaDevices::audioOutputs().isEmpty())
        return nullptr;
    return std::make_unique<MediaAudioPlayer>();
}

void AudioPlayer::installFactory(std::function<std::unique_ptr<AudioPlayer>()> make)
{
    Seam::maker<AudioPlayer>() = std::move(make);
}

MediaAudioPlayer::MediaAudioPlayer(QObject *parent)
    : AudioPlayer(parent), _player(new QMediaPlayer(this)), _output(new QAudioOutput(this))
{
    _player->setAudioOutput(_output);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, &MediaAudioPlayer::report);
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            fail(_player->errorString());
        else
            report();
    });
    connect(_player, &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(_player, &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { fail(text); });
}

void MediaAudioPlayer::report()
{
    const State now = state();
    if (now == _reported)
        return;
    _reported = now;
    Q_EMIT stateChanged(now);
}

// A player that failed says so and stops: Qt's may stay "playing" after a resource error.
void MediaAudioPlayer::fail(const QString &text)
{
    if (_failed)
        return;
    _failed = true;
    _player->stop();
    Q_EMIT failed(text);
    report();
}

MediaAudioPlayer::~MediaAudioPlayer()
{
    _player->stop();
}

void MediaAudioPlayer::play(const QString &path, const QString &)
{
    _failed = false;
    _player->setSource(QUrl::fromLocalFile(path));
    _player->play();
}

void MediaAudioPlayer::pause()
{
    _player->pause();
}
void MediaAudioPlayer::resume()
{
    _failed = false;
    _player->play();
}
void MediaAudioPlayer::seek(qint64 positionMs)
{
    _player->setPosition(positionMs);
}

AudioPlayer::State MediaAudioPlayer::state() const
{
    if (_failed)
        return State::Stopped;
    switch (_player->playbackState()) {
    case QMediaPlayer::PlayingState: {
        // Playing only once the file is loaded: before that nothing is heard yet, and a file
        // that cannot be played never gets there.
        const QMediaPlayer::MediaStatus status = _player->mediaStatus();
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
            status == QMediaPlayer::BufferedMedia)
            return State::Playing;
        return State::Stopped;
    }
    case QMediaPlayer::PausedState:
        return State::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return _player->mediaStatus() == QMediaPlayer::EndOfMedia ? State::Completed : State::Stopped;
}

qint64 MediaAudioPlayer::position() const
{
    return _player->position();
}
qint64 MediaAudioPlayer::duration() const
{
    return _player->duration();
}
