#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Plays one local audio file at a time. One player per audio attachment; the owner releases
// it by deleting it.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    // Completed is told apart from Stopped: the file played to its end.
    enum class State { Stopped, Playing, Paused, Completed };
    Q_ENUM(State)

    using QObject::QObject;

    // Starts loading and playing a local file. Playing is reported through stateChanged;
    // a file that cannot be played through failed.
    virtual void play(const QString &path, const QString &mimeType) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual State state() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;

    // A new player: the system's, unless a test installed a factory; nothing when the system
    // has no audio output.
    static std::unique_ptr<AudioPlayer> create();
    static void installFactory(std::function<std::unique_ptr<AudioPlayer>()> factory);

Q_SIGNALS:
    void stateChanged(AudioPlayer::State state);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void failed(const QString &reason);
};

namespace MediaModule {
class Backend;
class Playback;
} // namespace MediaModule

// The media module's player on the default device. It reports Playing only once the file is
// loaded, and a failure as failed and Stopped.
class MediaAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit MediaAudioPlayer(MediaModule::Backend &media, QObject *parent = nullptr);
    ~MediaAudioPlayer() override;

    // Qt picks the decoder from the file itself; the MIME type is not needed.
    void play(const QString &path, const QString &mimeType) override;
    void pause() override;
    void resume() override;
    void seek(qint64 positionMs) override;
    State state() const override;
    qint64 position() const override;
    qint64 duration() const override;

private:
    std::unique_ptr<MediaModule::Playback> _playback;
};
