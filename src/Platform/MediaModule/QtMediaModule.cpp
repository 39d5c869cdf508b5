/*
 * Implements the media backend with Qt Multimedia. A playback object wraps one QMediaPlayer and
 * maps its playback state, media status and errors onto the four AudioPlayer states. A capture
 * object records from the default input into a device the caller supplies. Playback passes a state
 * on only when it changes, and it latches a failure until the next play or resume. Capture needs
 * open() before start(), because open chooses the device and the format that start records with.
 * The module itself only checks for an output device and hands out these two objects.
 */
#include "Platform/MediaModule/QtMediaModule.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSource>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <utility>

namespace {

using State = AudioPlayer::State;

// QMediaPlayer with a QAudioOutput on the default device. It reports Playing only once the file
// is loaded, and a failure as failed and Stopped.
class QtPlayback final : public MediaModule::Playback
{
public:
    // Every connection uses the player as its context object, so the lambdas, which capture this,
    // are cut off once the player is destroyed.
    explicit QtPlayback(Events events) : _events(std::move(events))
    {
        // The player sounds through _output. Because _output is declared before _player, it is
        // destroyed after it.
        _player.setAudioOutput(&_output);
        QObject::connect(&_player, &QMediaPlayer::playbackStateChanged, &_player, [this] { report(); });
        QObject::connect(&_player, &QMediaPlayer::mediaStatusChanged, &_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             // InvalidMedia counts as a failure with the player's error text. If
                             // errorOccurred fires as well, fail() ignores the second call.
                             if (status == QMediaPlayer::InvalidMedia)
                                 fail(_player.errorString());
                             else
                                 report();
                         });
        QObject::connect(&_player, &QMediaPlayer::positionChanged, &_player,
                         [this](qint64 position) { _events.positionChanged(position); });
        QObject::connect(&_player, &QMediaPlayer::durationChanged, &_player,
                         [this](qint64 duration) { _events.durationChanged(duration); });
        QObject::connect(&_player, &QMediaPlayer::errorOccurred, &_player,
                         [this](QMediaPlayer::Error, const QString &text) { fail(text); });
    }
    ~QtPlayback() override { _player.stop(); }

    void play(const QString &path) override
    {
        // Clearing the latch before loading lets state() read the player again. While the latch is
        // set, a failed player reports Stopped whatever Qt says.
        _failed = false;
        _player.setSource(QUrl::fromLocalFile(path));
        _player.play();
    }
    void pause() override { _player.pause(); }
    void resume() override
    {
        // A resume after a failure is a new attempt, so the latch is cleared here as in play().
        _failed = false;
        _player.play();
    }
    void seek(qint64 positionMs) override { _player.setPosition(positionMs); }
    qint64 position() const override { return _player.position(); }
    qint64 duration() const override { return _player.duration(); }

    State state() const override
    {
        if (_failed)
            return State::Stopped;
        switch (_player.playbackState()) {
        case QMediaPlayer::PlayingState: {
            // Playing only once the file is loaded: before that nothing is heard yet, and a file
            // that cannot be played never gets there.
            const QMediaPlayer::MediaStatus status = _player.mediaStatus();
            // Example: play() on a file still in LoadingMedia gives PlayingState with
            // LoadingMedia, so Stopped is reported. The later mediaStatusChanged to LoadedMedia
            // runs report() again and sends Playing.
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
        // A stopped player that ran to the end reads as Completed. A stop by stop() or before any
        // loading reads as Stopped.
        return _player.mediaStatus() == QMediaPlayer::EndOfMedia ? State::Completed : State::Stopped;
    }

private:
    void report()
    {
        // Both signals land here, and either may leave the mapped state unchanged, so only a state
        // that differs from the last one sent is passed on. Because _reported starts at Stopped,
        // an initial Stopped is never sent.
        const State now = state();
        if (now == _reported)
            return;
        _reported = now;
        _events.stateChanged(now);
    }

    // A player that failed says so and stops: Qt's may stay "playing" after a resource error.
    void fail(const QString &text)
    {
        if (_failed)
            return;
        // The latch is set before stop(), so any state report that stop() sets off already reads
        // Stopped. The report() after it sends Stopped if none did.
        _failed = true;
        _player.stop();
        _events.failed(text);
        report();
    }

    Events _events;
    QAudioOutput _output;
    QMediaPlayer _player;
    State _reported = State::Stopped;
    bool _failed = false;
};

// Our sample formats and Qt's names for them.
constexpr std::pair<PcmFormat::Sample, QAudioFormat::SampleFormat> SampleNames[] = {
    {PcmFormat::Sample::UInt8, QAudioFormat::UInt8},
    {PcmFormat::Sample::Int16, QAudioFormat::Int16},
    {PcmFormat::Sample::Int32, QAudioFormat::Int32},
    {PcmFormat::Sample::Float, QAudioFormat::Float},
};

// A sample format missing from SampleNames leaves the QAudioFormat's default sample format in
// place.
QAudioFormat toQt(const PcmFormat &format)
{
    QAudioFormat qt;
    qt.setSampleRate(format.sampleRate);
    qt.setChannelCount(format.channels);
    for (const auto &[ours, theirs] : SampleNames)
        if (ours == format.sample)
            qt.setSampleFormat(theirs);
    return qt;
}

// A format Qt cannot name comes back invalid, which the writer refuses.
PcmFormat fromQt(const QAudioFormat &qt)
{
    for (const auto &[ours, theirs] : SampleNames)
        if (theirs == qt.sampleFormat())
            return PcmFormat{qt.sampleRate(), qt.channelCount(), ours};
    return PcmFormat{};
}

// QAudioSource on the default input.
class QtCapture final : public MediaModule::Capture
{
public:
    explicit QtCapture(std::function<void()> interrupted) : _interrupted(std::move(interrupted)) {}
    ~QtCapture() override
    {
        if (_source) {
            QObject::disconnect(_watch);
            _source->stop();
        }
    }

    std::optional<PcmFormat> open(const PcmFormat &wanted) override
    {
        // The default input is fetched anew on each open, so a change of default device takes
        // effect on the next recording.
        _device = QMediaDevices::defaultAudioInput();
        if (_device.isNull())
            return std::nullopt;
        const QAudioFormat format = toQt(wanted);
        // A device that refuses our format records its own; the writer converts it.
        _format = _device.isFormatSupported(format) ? format : _device.preferredFormat();
        // Returns the format that will really be recorded, which may differ from wanted. An empty
        // optional means there is no input device.
        return fromQt(_format);
    }

    QString start(QIODevice *sink) override
    {
        // Push mode: the source writes into sink itself, using the device and format that open()
        // chose.
        auto source = std::make_unique<QAudioSource>(_device, _format);
        source->start(sink);
        // On failure the local unique_ptr deletes the source on return, and _source and _watch
        // keep their earlier values. The message carries Qt's error number.
        if (source->error() != QAudio::NoError) {
            const int error = int(source->error());
            source->stop();
            return QStringLiteral("the audio input did not open (%1)").arg(error);
        }
        QAudioSource *watched = source.get();
        // Only a stop with an error counts as an interruption. The connection is kept so that
        // stop() and the destructor can cut it before stopping on purpose.
        _watch = QObject::connect(watched, &QAudioSource::stateChanged, watched, [this, watched](QAudio::State state) {
            if (state == QAudio::StoppedState && watched->error() != QAudio::NoError)
                _interrupted();
        });
        _source = std::move(source);
        // An empty string means the recording started.
        return {};
    }

    void stop() override
    {
        if (!_source)
            return;
        // The connection is cut first so that our own stop is never reported as an interruption.
        // The source is then deleted later from the event loop, not inside the call that stops it.
        QObject::disconnect(_watch);
        _source->stop();
        _source.release()->deleteLater();
    }

private:
    std::function<void()> _interrupted;
    QAudioDevice _device;
    QAudioFormat _format;
    std::unique_ptr<QAudioSource> _source;
    QMetaObject::Connection _watch;
};

} // namespace

bool QtMediaModule::hasAudioOutput() const
{
    // Without an output device Qt's player never gets past loading, or claims to play.
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<MediaModule::Playback> QtMediaModule::playback(MediaModule::Playback::Events events)
{
    return std::make_unique<QtPlayback>(std::move(events));
}

std::unique_ptr<MediaModule::Capture> QtMediaModule::capture(std::function<void()> interrupted)
{
    return std::make_unique<QtCapture>(std::move(interrupted));
}
