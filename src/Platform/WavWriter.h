#pragma once

#include <QFile>
#include <QIODevice>

// Audio as an input device delivers it: PCM, the channels of a frame one after another, each
// sample in the machine's byte order.
struct PcmFormat {
    enum class Sample { UInt8, Int16, Int32, Float };

    int sampleRate = 0;
    int channels = 0;
    Sample sample = Sample::Int16;

    int bytesPerSample() const
    {
        switch (sample) {
        case Sample::UInt8:
            return 1;
        case Sample::Int16:
            return 2;
        case Sample::Int32:
        case Sample::Float:
            break;
        }
        return 4;
    }
    int bytesPerFrame() const { return channels * bytesPerSample(); }
    bool isValid() const { return sampleRate > 0 && channels > 0; }
};

// Writes a voice take as a WAV file: 16000 Hz, mono, 16-bit PCM. It takes audio in whatever
// format the input device delivers and converts it (channels mixed down, resampled, samples
// made 16-bit), so a take is always the same small format. The 44-byte header is written at
// open and its sizes at finish. The file is created new, readable by its owner alone.
class WavWriter : public QIODevice
{
    Q_OBJECT

public:
    static constexpr int SampleRate = 16000;
    static constexpr int HeaderSize = 44;

    explicit WavWriter(QObject *parent = nullptr);
    ~WavWriter() override;

    // The format written to the file.
    static PcmFormat fileFormat();

    // Creates `path` and writes the header; `input` is the format that write() receives.
    // Answers false (and leaves no file) when it cannot.
    bool start(const QString &path, const PcmFormat &input);
    // Writes the sizes into the header and closes the file; false when that failed.
    bool finish();
    // Closes and deletes the file.
    void discard();

    qint64 dataBytes() const { return _dataBytes; }
    QString errorText() const { return _file.errorString(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    // One sample of the input, from -1 to 1.
    float normalized(const char *sample) const;
    void writeSample(float value);

    QFile _file;
    PcmFormat _input;
    qint64 _dataBytes = 0;
    // Resampling: where the next output sample falls between the last input frame and the
    // next, in input frames.
    double _position = 0;
    float _previous = 0;
    bool _havePrevious = false;
    QByteArray _partialFrame;
};
