/*
 * Records one take at a time from the media module's capture into a WAV file. start opens capture
 * and starts a WavWriter that capture feeds. stop finishes the file and returns its path, while
 * cancel or destruction during a take discards it. _capture and _writer are set together only once
 * a take has fully started, and they are cleared together when it ends.
 */
#include "Platform/AudioRecorder.h"

#include <QFile>

#include <stdexcept>

#include "Platform/MediaModule.h"
#include "Platform/Seam.h"
#include "Platform/WavWriter.h"

std::unique_ptr<AudioRecorder> AudioRecorder::create()
{
    if (const auto &make = Seam::maker<AudioRecorder>())
        return make();
    return std::make_unique<QtAudioRecorder>();
}

void AudioRecorder::installFactory(std::function<std::unique_ptr<AudioRecorder>()> make)
{
    Seam::maker<AudioRecorder>() = std::move(make);
}

QtAudioRecorder::QtAudioRecorder(QObject *parent) : AudioRecorder(parent) {}

QtAudioRecorder::~QtAudioRecorder()
{
    // The capture is released before the partial file is discarded; the writer, a child of this
    // object, is deleted with it.
    if (_capture) {
        _capture.reset();
        _writer->discard();
    }
}

QCoro::Task<bool> QtAudioRecorder::hasPermission()
{
    // Answers true without asking the system.
    co_return true;
}

QCoro::Task<> QtAudioRecorder::start(RecordConfig config, QString path)
{
    // A second start during a take throws rather than replacing the running capture.
    if (_capture)
        throw std::runtime_error("a take is already running");
    MediaModule::Backend *media = MediaModule::backend();
    if (!media)
        throw std::runtime_error("no media module");
    std::unique_ptr<MediaModule::Capture> capture = media->capture([this] { Q_EMIT interrupted(); });
    // Only the rate and channel count are overridden. The device may answer another format, and
    // the file is then written in the format it returns.
    PcmFormat wanted = WavWriter::fileFormat();
    wanted.sampleRate = config.sampleRate;
    wanted.channels = config.numChannels;
    const std::optional<PcmFormat> format = capture->open(wanted);
    if (!format)
        throw std::runtime_error("no audio input device");

    auto *writer = new WavWriter(this);
    // On each failure from here, the writer is deleted and no member is set, so the recorder stays
    // ready for another start.
    if (!writer->start(path, *format)) {
        const QString why = writer->errorText();
        delete writer;
        throw std::runtime_error(("cannot write the take: " + why).toStdString());
    }
    const QString refused = capture->start(writer);
    if (!refused.isEmpty()) {
        capture.reset();
        writer->discard();
        delete writer;
        throw std::runtime_error(refused.toStdString());
    }
    _capture = std::move(capture);
    _writer = writer;
    _path = path;
    co_return;
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop()
{
    if (!_capture)
        co_return std::nullopt;
    // The members are cleared before anything can throw, so a failed finish still leaves the
    // recorder idle.
    std::exchange(_capture, nullptr)->stop();
    WavWriter *writer = std::exchange(_writer, nullptr);
    const bool written = writer->finish();
    const QString why = writer->errorText();
    writer->deleteLater();
    if (!written)
        throw std::runtime_error(("cannot complete the take: " + why).toStdString());
    co_return _path;
}

QCoro::Task<> QtAudioRecorder::cancel()
{
    // With no take running, cancel does nothing, just as stop then yields nullopt.
    if (!_capture)
        co_return;
    std::exchange(_capture, nullptr)->stop();
    WavWriter *writer = std::exchange(_writer, nullptr);
    writer->discard();
    writer->deleteLater();
}
