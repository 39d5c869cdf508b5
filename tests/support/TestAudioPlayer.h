#pragma once

#include <QList>
#include <QString>

#include "Platform/AudioPlayer.h"

// An audio player without a device: records what it is asked to play and reacts as the test
// set it up. Reports arrive from the event loop, as a real player's do.
class TestAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    enum class Start { Plays, Fails, Hangs };

    struct Played {
        QString path;
        QString mimeType;
        QByteArray bytes; // the file's content when play was called
    };

    using AudioPlayer::AudioPlayer;

    void setStart(Start start) { _start = start; }
    QList<Played> played() const { return _played; }

    void play(const QString &path, const QString &mimeType) override;
    void pause() override;
    void resume() override;
    void seek(qint64 positionMs) override;
    State state() const override { return _state; }
    qint64 position() const override { return _position; }
    qint64 duration() const override { return 1000; }

    // Plays to the end.
    void complete();

private:
    void setState(State state);

    Start _start = Start::Plays;
    State _state = State::Stopped;
    qint64 _position = 0;
    QList<Played> _played;
};
