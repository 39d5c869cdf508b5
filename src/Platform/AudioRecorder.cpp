#include "Platform/AudioRecorder.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>

#include <stdexcept>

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
    if (_source) {
        _source->stop();
        _writer->discard();
    }
}

QCoro::Task<bool> QtAudioRecorder::hasPermission()
{
    co_return true;
}

QCoro::Task<> QtAudioRecorder::start(RecordConfig config, QString path)
{
    if (_source)
        throw std::runtime_error("a take is already running");
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throw std::runtime_error("no audio input device");
    QAudioFormat wanted = WavWriter::fileFormat();
    wanted.setSampleRate(config.sampleRate);
    wanted.setChannelCount(config.numChannels);
    // A device that refuses our format records its own; the writer converts it.
    const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();

    auto *writer = new WavWriter(this);
    if (!writer->start(path, format)) {
        const QString why = writer->errorText();
        delete writer;
        throw std::runtime_error(("cannot write the take: " + why).toStdString());
    }
    auto *source = new QAudioSource(device, format, this);
    source->start(writer);
    if (source->error() != QAudio::NoError) {
        const int error = int(source->error());
        source->stop();
        delete source;
        writer->discard();
        delete writer;
        throw std::runtime_error("the audio input did not open (" + std::to_string(error) + ")");
    }
    _source = source;
    _writer = writer;
    _path = path;
    connect(source, &QAudioSource::stateChanged, this, [this, source](QAudio::State state) {
        if (source == _source && state == QAudio::StoppedState && source->error() != QAudio::NoError)
            Q_EMIT interrupted();
    });
    co_return;
}

void QtAudioRecorder::end()
{
    QAudioSource *source = std::exchange(_source, nullptr);
    source->disconnect(this);
    source->stop();
    source->deleteLater();
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop()
{
    if (!_source)
        co_return std::nullopt;
    end();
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
    if (!_source)
        co_return;
    end();
    WavWriter *writer = std::exchange(_writer, nullptr);
    writer->discard();
    writer->deleteLater();
}
