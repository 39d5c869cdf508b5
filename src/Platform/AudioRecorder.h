#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// How a voice take is recorded. The file is always WAV; the bit rate is what an encoder would
// use, which plain PCM does not need (16-bit mono at 16000 Hz is 256 kbit/s).
struct RecordConfig {
    int sampleRate = 16000;
    int numChannels = 1;
    int bitRate = 128000;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;
};

// Records voice takes into WAV files. One per conversation page; the owner releases it by
// deleting it, which cancels a running take.
class AudioRecorder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the microphone may be used.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Starts recording into a new file at `path`; throws when it cannot (no device, a device
    // that refuses to open, a file that cannot be made).
    virtual QCoro::Task<> start(RecordConfig config, QString path) = 0;
    // Ends the take and completes the file; its path, or nothing when no take ran.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Ends the take and deletes its file.
    virtual QCoro::Task<> cancel() = 0;
    virtual bool isRecording() const = 0;

    // The system's recorder, unless a test installed a factory.
    static std::unique_ptr<AudioRecorder> create();
    static void installFactory(std::function<std::unique_ptr<AudioRecorder>()> factory);

Q_SIGNALS:
    // The input went away during a take; what was recorded so far is complete and can be
    // stopped as usual.
    void interrupted();
};

namespace MediaModule {
class Capture;
} // namespace MediaModule
class WavWriter;

// The media module's capture of the default input into our WavWriter. Qt 6.4 has no permission
// question, so the answer is yes; a missing or refusing device (or a missing module) shows when
// the take starts.
class QtAudioRecorder : public AudioRecorder
{
    Q_OBJECT

public:
    explicit QtAudioRecorder(QObject *parent = nullptr);
    ~QtAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(RecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    bool isRecording() const override { return _capture != nullptr; }

private:
    std::unique_ptr<MediaModule::Capture> _capture;
    WavWriter *_writer = nullptr;
    QString _path;
};
