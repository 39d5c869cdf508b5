#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "Platform/AudioPlayer.h"
#include "Platform/WavWriter.h"

class QIODevice;

// The media module: the one part of the client that links Qt Multimedia (and the libraries it
// pulls in), a plugin of our own that the client loads the first time a voice note is played or
// recorded, so that starting the client loads none of it. The interfaces below are all that
// passes between the two; they are defined here alone, so the module needs nothing of the core.
namespace MediaModule {

// One local file played on the default output.
class Playback
{
public:
    // What the playback tells its owner, as it happens.
    struct Events {
        std::function<void(AudioPlayer::State)> stateChanged;
        std::function<void(qint64)> positionChanged;
        std::function<void(qint64)> durationChanged;
        std::function<void(const QString &)> failed;
    };

    virtual ~Playback() = default;
    virtual void play(const QString &path) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual AudioPlayer::State state() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
};

// The default input, delivering one take.
class Capture
{
public:
    virtual ~Capture() = default;
    // Chooses the input: the format it will deliver, `wanted` where it takes that; nothing when
    // the system has no input.
    virtual std::optional<PcmFormat> open(const PcmFormat &wanted) = 0;
    // Starts delivering into `sink`: an empty text, or why the input did not open.
    virtual QString start(QIODevice *sink) = 0;
    virtual void stop() = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual bool hasAudioOutput() const = 0;
    virtual std::unique_ptr<Playback> playback(Playback::Events events) = 0;
    // `interrupted` is called when the input goes away during a take.
    virtual std::unique_ptr<Capture> capture(std::function<void()> interrupted) = 0;
};

// The module, loaded on the first call from the program's own folder, or from where the installed
// tree keeps it beside that folder, and never from anywhere else; nothing when it is missing or
// does not load, which the player and the recorder then take for a system without audio.
Backend *backend();
// The module from the first of these folders that holds one that loads; what backend() asks.
Backend *loadFrom(const QStringList &folders);

} // namespace MediaModule

#define INSTITUTE_MEDIA_MODULE_IID "ir.vesk.institute.MediaModule/1"
Q_DECLARE_INTERFACE(MediaModule::Backend, INSTITUTE_MEDIA_MODULE_IID)
