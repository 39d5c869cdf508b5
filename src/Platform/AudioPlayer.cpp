#include "Platform/AudioPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace {
std::function<std::unique_ptr<AudioPlayer>()> &factory()
{
    static std::function<std::unique_ptr<AudioPlayer>()> make;
    return make;
}
} // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::create()
{
    if (factory())
        return factory()();
    return std::make_unique<MediaAudioPlayer>();
}

void AudioPlayer::installFactory(std::function<std::unique_ptr<AudioPlayer>()> make)
{
    factory() = std::move(make);
}

MediaAudioPlayer::MediaAudioPlayer(QObject *parent)
    : AudioPlayer(parent), _player(new QMediaPlayer(this)), _output(new QAudioOutput(this))
{
    _player->setAudioOutput(_output);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this] { Q_EMIT stateChanged(state()); });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT stateChanged(state());
        else if (status == QMediaPlayer::InvalidMedia)
            Q_EMIT failed(_player->errorString());
    });
    connect(_player, &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(_player, &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { Q_EMIT failed(text); });
}

MediaAudioPlayer::~MediaAudioPlayer()
{
    _player->stop();
}

void MediaAudioPlayer::play(const QString &path, const QString &)
{
    _player->setSource(QUrl::fromLocalFile(path));
    _player->play();
}

void MediaAudioPlayer::pause()
{
    _player->pause();
}
void MediaAudioPlayer::resume()
{
    _player->play();
}
void MediaAudioPlayer::seek(qint64 positionMs)
{
    _player->setPosition(positionMs);
}

AudioPlayer::State MediaAudioPlayer::state() const
{
    switch (_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return State::Playing;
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
