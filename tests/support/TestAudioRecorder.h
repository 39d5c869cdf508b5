#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

#include "Platform/AudioRecorder.h"

// A recorder without a microphone: answers the permission question and the start as the test
// set it up, writes a real WAV file (the header at start, `payload` at stop) and records what
// it was asked. Delayed answers come from the event loop and survive the recorder's release.
class TestAudioRecorder : public AudioRecorder
{
    Q_OBJECT

public:
    // What every recorder made by the installed factory does; the test keeps the pointer.
    struct Setup {
        bool permission = true;
        bool startFails = false;
        int startDelayMs = 0;
        QByteArray payload = QByteArray(3200, '\x01');
    };
    struct Log {
        QList<RecordConfig> configs;
        QStringList paths;
        int starts = 0;
        int stops = 0;
        int cancels = 0;
        int released = 0;
        TestAudioRecorder *current = nullptr;
    };

    // Installs a factory whose recorders follow `setup` and write into `log`.
    static void install(std::shared_ptr<Setup> setup, std::shared_ptr<Log> log);

    TestAudioRecorder(std::shared_ptr<Setup> setup, std::shared_ptr<Log> log);
    ~TestAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(RecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    bool isRecording() const override { return _recording; }

    // The input goes away mid-take.
    void loseDevice() { Q_EMIT interrupted(); }

private:
    std::shared_ptr<Setup> _setup;
    std::shared_ptr<Log> _log;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _recording = false;
    QString _path;
};
