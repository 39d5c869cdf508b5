/*
 * Recorder behind AudioRecorder's factory. Each recorder made shares the test's Setup and Log,
 * becomes Log::current while it lives, and counts starts, stops, cancels and releases. start waits
 * startDelayMs, then writes a WAV header file; stop appends payload and returns the path; cancel
 * deletes the file.
 */
#include "TestAudioRecorder.h"

#include <QFile>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <stdexcept>

#include "Platform/WavWriter.h"

namespace {
// Resumes from the event loop, so even pause(0) answers only after the caller has moved on.
QCoro::Task<> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
} // namespace

void TestAudioRecorder::install(std::shared_ptr<Setup> setup, std::shared_ptr<Log> log)
{
    AudioRecorder::installFactory([setup, log] { return std::make_unique<TestAudioRecorder>(setup, log); });
}

TestAudioRecorder::TestAudioRecorder(std::shared_ptr<Setup> setup, std::shared_ptr<Log> log)
    : _setup(std::move(setup)), _log(std::move(log))
{
    _log->current = this;
}

TestAudioRecorder::~TestAudioRecorder()
{
    *_alive = false;
    ++_log->released;
    // Cleared only while it still points here, since a newer recorder may already have taken its
    // place.
    if (_log->current == this)
        _log->current = nullptr;
}

QCoro::Task<bool> TestAudioRecorder::hasPermission()
{
    const bool answer = _setup->permission;
    co_await pause(0);
    co_return answer;
}

QCoro::Task<> TestAudioRecorder::start(RecordConfig config, QString path)
{
    // Local copies keep the alive flag, setup and log valid across the await even if the recorder
    // is destroyed meanwhile.
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<Setup> setup = _setup;
    const std::shared_ptr<Log> log = _log;
    ++log->starts;
    log->configs.append(config);
    log->paths.append(path);
    co_await pause(setup->startDelayMs);
    if (setup->startFails)
        throw std::runtime_error("the test microphone refused");
    // The file exists from the start of a take, as a real recorder's does.
    WavWriter writer;
    if (!writer.start(path, WavWriter::fileFormat()) || !writer.finish())
        throw std::runtime_error("cannot write the take");
    // The recorder was released during the wait, so its members are left untouched and the take is
    // not marked as recording.
    if (!*alive)
        co_return;
    _recording = true;
    _path = path;
}

QCoro::Task<std::optional<QString>> TestAudioRecorder::stop()
{
    ++_log->stops;
    if (!_recording)
        co_return std::nullopt;
    _recording = false;
    QFile file(_path);
    if (file.open(QIODevice::ReadWrite)) {
        file.seek(file.size());
        file.write(_setup->payload);
    }
    co_return _path;
}

QCoro::Task<> TestAudioRecorder::cancel()
{
    ++_log->cancels;
    _recording = false;
    QFile::remove(_path);
    co_return;
}
