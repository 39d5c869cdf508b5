/*
 * Audio player without a device. play reads the file's bytes now, records them and then reports
 * Playing, reports a failure, or stays silent, according to the Start setting. The reports come
 * one event-loop turn later, while pause, resume, seek and complete emit at once.
 */
#include "TestAudioPlayer.h"

#include <QFile>
#include <QTimer>

void TestAudioPlayer::play(const QString &path, const QString &mimeType)
{
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened is still recorded, with empty bytes.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    _played.append({path, mimeType, bytes});
    switch (_start) {
    case Start::Plays:
        QTimer::singleShot(0, this, [this] { setState(State::Playing); });
        break;
    case Start::Fails:
        QTimer::singleShot(0, this, [this] { Q_EMIT failed(QStringLiteral("test player: cannot decode")); });
        break;
    case Start::Hangs:
        break;
    }
}

void TestAudioPlayer::pause()
{
    if (_state == State::Playing)
        setState(State::Paused);
}

void TestAudioPlayer::resume()
{
    setState(State::Playing);
}

void TestAudioPlayer::seek(qint64 positionMs)
{
    _position = positionMs;
    Q_EMIT positionChanged(positionMs);
}

void TestAudioPlayer::complete()
{
    _position = duration();
    setState(State::Completed);
}

void TestAudioPlayer::setState(State state)
{
    _state = state;
    Q_EMIT stateChanged(state);
}
