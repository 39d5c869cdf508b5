/*
 * Turns audio arriving through write() into a 16000 Hz mono 16-bit WAV file. start creates the
 * file with a zero-size header and opens the device. Each write mixes a frame's channels to one
 * value from -1 to 1, resamples linearly between neighbouring frames, and appends 16-bit samples.
 * finish writes the counted size into the header. Calls go start, writes, then finish or discard.
 */
#include "Platform/WavWriter.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void putLe32(char *at, quint32 value)
{
    qToLittleEndian(value, at);
}
void putLe16(char *at, quint16 value)
{
    qToLittleEndian(value, at);
}
// A chunk's four-letter name, without the text's closing zero.
void putTag(char *at, const char (&tag)[5])
{
    std::copy_n(tag, 4, at);
}

QByteArray header(quint32 dataBytes)
{
    QByteArray bytes(WavWriter::HeaderSize, '\0');
    char *h = bytes.data();
    putTag(h, "RIFF");
    // The RIFF size leaves out its first 8 bytes: 44 - 8 = 36 header bytes plus the data.
    putLe32(h + 4, 36 + dataBytes);
    putTag(h + 8, "WAVE");
    putTag(h + 12, "fmt ");
    putLe32(h + 16, 16);
    putLe16(h + 20, 1); // PCM
    putLe16(h + 22, 1); // mono
    putLe32(h + 24, WavWriter::SampleRate);
    // Bytes per second: 16000 samples of 2 bytes each, so 32000.
    putLe32(h + 28, WavWriter::SampleRate * 2);
    putLe16(h + 32, 2);
    putLe16(h + 34, 16);
    putTag(h + 36, "data");
    putLe32(h + 40, dataBytes);
    return bytes;
}

} // namespace

WavWriter::WavWriter(QObject *parent) : QIODevice(parent) {}

WavWriter::~WavWriter()
{
    // A writer destroyed without finish leaves the file with the zero sizes that start wrote.
    if (_file.isOpen())
        _file.close();
}

PcmFormat WavWriter::fileFormat()
{
    return PcmFormat{SampleRate, 1, PcmFormat::Sample::Int16};
}

bool WavWriter::start(const QString &path, const PcmFormat &input)
{
    if (!input.isValid())
        return false;
    _input = input;
    _dataBytes = 0;
    _position = 0;
    _havePrevious = false;
    _partialFrame.clear();
    _file.setFileName(path);
    // NewOnly makes the open fail on an existing path rather than overwrite it.
    if (!_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (_file.write(header(0)) != HeaderSize || !_file.flush()) {
        // discard removes the file just created, so a failed start leaves no file behind.
        discard();
        return false;
    }
    // Opens this device itself, so calls to write() reach writeData.
    return open(QIODevice::WriteOnly);
}

bool WavWriter::finish()
{
    if (!_file.isOpen())
        return false;
    close();
    // The sizes come from _dataBytes, which counts only the samples the file accepted.
    const bool done = _file.seek(0) && _file.write(header(quint32(_dataBytes))) == HeaderSize && _file.flush();
    _file.close();
    return done;
}

void WavWriter::discard()
{
    close();
    if (_file.isOpen())
        _file.close();
    _file.remove();
}

// Unsigned 8-bit samples centre on 128; the signed ones reach their largest value at 1.
float WavWriter::normalized(const char *sample) const
{
    switch (_input.sample) {
    case PcmFormat::Sample::UInt8:
        return float(quint8(*sample)) / 127.0f - 1.0f;
    case PcmFormat::Sample::Int16:
        return float(qFromUnaligned<qint16>(sample)) / float(std::numeric_limits<qint16>::max());
    case PcmFormat::Sample::Int32:
        return float(qFromUnaligned<qint32>(sample)) / float(std::numeric_limits<qint32>::max());
    case PcmFormat::Sample::Float:
        break;
    }
    return qFromUnaligned<float>(sample);
}

void WavWriter::writeSample(float value)
{
    // For example, 0.5 becomes 16384: 0.5 × 32767 = 16383.5, rounded away from zero.
    const auto sample = qint16(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    char bytes[2];
    qToLittleEndian(sample, bytes);
    if (_file.write(bytes, 2) == 2)
        _dataBytes += 2;
}

qint64 WavWriter::writeData(const char *data, qint64 length)
{
    const int frameBytes = _input.bytesPerFrame();
    const int channels = _input.channels;
    const int sampleBytes = _input.bytesPerSample();
    // Bytes of an incomplete frame left from the previous call go in front of this data.
    QByteArray buffer = _partialFrame + QByteArray::fromRawData(data, length);
    const qint64 frames = buffer.size() / frameBytes;
    // Input frames per output sample: 1 when the device already delivers 16000 Hz.
    const double step = double(_input.sampleRate) / SampleRate;
    for (qint64 f = 0; f < frames; ++f) {
        const char *frame = buffer.constData() + f * frameBytes;
        float mixed = 0;
        for (int c = 0; c < channels; ++c)
            mixed += normalized(frame + qsizetype(c) * sampleBytes);
        mixed /= float(channels);
        if (!_havePrevious) {
            _previous = mixed;
            _havePrevious = true;
            writeSample(mixed);
            // The first frame is written as it is and sets where the next output sample falls.
            _position = step;
            continue;
        }
        // Output samples that fall between the previous frame (at 0) and this one (at 1).
        while (_position <= 1.0) {
            writeSample(float(_previous + (mixed - _previous) * _position));
            _position += step;
        }
        _position -= 1.0;
        _previous = mixed;
    }
    _partialFrame = buffer.mid(frames * frameBytes);
    // All of the data counts as taken, including the partial frame kept for the next call.
    return length;
}
