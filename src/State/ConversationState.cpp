/*
 * Runs one conversation screen's steps as coroutines over its ChatApi: loading and merging the
 * newest page, paging back, fetching class members, sending a text or the pending file, picking a
 * file and recording voice takes with an AudioRecorder. Each coroutine checks its Guard after
 * every await and stops touching state once it is false; the destructor marks the state gone
 * before disposing of the road. Busy flags keep steps from overlapping, composing() bars a second
 * composer step, and settle reports a failure, clears a flag and emits changed. A poll timer
 * repeats silent loads while shown, and a record timer counts a take's seconds up to
 * MaxRecordSeconds.
 */
#include "State/ConversationState.h"

#include <QDebug>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include "Message/CircularProgress.h"
#include "Platform/AudioRecorder.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/PrivateFiles.h"
#include "Platform/Tuning.h"
#include "Platform/Workers.h"
#include "Server/ChatApi.h"
#include "Server/Transport.h"

namespace {

// Reads a picked file off the window's thread; nothing when it cannot be read. One byte more
// than the limit is enough to tell a file that grew after it was picked.
QByteArray readPicked(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(limit + 1);
    // A read error yields an empty array, which pickFile reports with EmptyFileText just as it
    // does an empty file.
    if (file.error() != QFileDevice::NoError)
        return {};
    return bytes;
}

// A take's file removed, quietly: what the user hears of is the step's own outcome.
void removeTake(const std::optional<QString> &path)
{
    // Only std::exception and its subclasses are swallowed here.
    try {
        PrivateFiles::removeRecording(path);
    } catch (const std::exception &) {
    }
}

std::exception_ptr chatFailure(const QString &text)
{
    // Wraps a text into an exception_ptr so the failed signal carries it the same way as a caught
    // failure.
    return std::make_exception_ptr(ChatFailure(text));
}

} // namespace

QStringList ConversationState::pickableExtensions()
{
    return {QStringLiteral("pdf"),  QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
            QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("txt"),
            QStringLiteral("csv"),  QStringLiteral("zip"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
            QStringLiteral("png"),  QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("mp3"),
            QStringLiteral("m4a"),  QStringLiteral("wav"), QStringLiteral("ogg"),  QStringLiteral("webm"),
            QStringLiteral("mp4"),  QStringLiteral("aac")};
}

ConversationState::ConversationState(Address address, std::unique_ptr<ChatApi> api,
                                     std::unique_ptr<AudioRecorder> recorder, QObject *parent)
    : ScreenState(parent), address(std::move(address)), _api(std::move(api)), _recorder(std::move(recorder))
{
    // An interruption keeps the take as the pending file, but only while recording with no start
    // or stop under way; the stop runs without being awaited.
    if (_recorder)
        connect(_recorder.get(), &AudioRecorder::interrupted, this, [this] {
            if (_recording && !_recorderBusy)
                stopRecording(false);
        });
    _recordTimer.setInterval(Tuning::current().chatRecordTick);
    connect(&_recordTimer, &QTimer::timeout, this, &ConversationState::tick);
    _pollTimer.setInterval(Tuning::current().chatPollInterval);
    // Polls load silently and only while shown; a poll that arrives during another load is dropped
    // by load itself.
    connect(&_pollTimer, &QTimer::timeout, this, [this] {
        if (shown())
            load(true);
    });
}

ConversationState::~ConversationState()
{
    // Gone first: disposing of the road resumes the requests still running, which must stop.
    markGone();
    // Timers stop before the road is disposed so neither can start a step on a state that is going
    // away.
    _pollTimer.stop();
    _recordTimer.stop();
    _api->dispose();
    // The recorder and its file move into a coroutine that outlives this object and uses none of
    // its members.
    _disposeRecorder(std::move(_recorder), _recordingFile);
}

QCoro::Task<> ConversationState::_disposeRecorder(std::unique_ptr<AudioRecorder> recorder, std::optional<QString> path)
{
    // After the screen has gone: a start still running on the recorder resumes first.
    QTimer later;
    // A zero-millisecond single shot suspends until the next turn of the event loop.
    later.setSingleShot(true);
    later.start(0);
    co_await later;
    try {
        // The recorder is cancelled only while it still records, and it is destroyed before its
        // file is removed; any failure is only logged.
        if (recorder && recorder->isRecording())
            co_await recorder->cancel();
        recorder.reset();
        PrivateFiles::removeRecording(path);
    } catch (const std::exception &e) {
        qCDebug(lcChat).noquote() << "Recorder clean-up failed:" << e.what();
    }
}

std::optional<QString> ConversationState::path() const
{
    // A class id wins over the recipient fields; a missing type or id reaches directPath as an
    // empty string or 0.
    if (address.classId)
        return ChatApi::classPath(*address.classId);
    return ChatApi::directPath(address.recipientType.value_or(QString()), address.recipientId.value_or(0));
}

QString ConversationState::requiredPath() const
{
    const std::optional<QString> conversation = path();
    // A nameless conversation becomes a ChatFailure with InvalidConversationText, caught by each
    // step's catch-all and reported as that step's failure.
    if (!conversation)
        throw ChatFailure(ChatApi::InvalidConversationText);
    return *conversation;
}

void ConversationState::start()
{
    // Neither load nor loadMembers is awaited; the poll starts at once, and polls that land while
    // the first load runs are dropped.
    load(false);
    if (isClassConversation())
        loadMembers();
    _pollTimer.start();
}

void ConversationState::settle(bool &busy, const std::exception_ptr &failure)
{
    // The failure is reported before the busy flag clears, and changed follows in both cases.
    if (failure)
        Q_EMIT failed(failure);
    busy = false;
    Q_EMIT changed();
}

QCoro::Task<ConversationMessages::Page> ConversationState::fetchPage(QString pagePath)
{
    // Only the request runs here; decoding the body into a page happens on a worker through
    // Transport::decodeAway.
    QCoro::Task<QByteArray> fetching = _api->messageBody(std::move(pagePath));
    const QByteArray body = co_await std::move(fetching);
    // Even a short page is parsed and read on a worker: paging back through a long
    // conversation asks for one page after another, each a frame's worth of work here.
    const std::function<ConversationMessages::Page(const QByteArray &)> read = &ConversationMessages::page;
    QCoro::Task<ConversationMessages::Page> reading = Transport::decodeAway(body, 0, read);
    ConversationMessages::Page page = co_await std::move(reading);
    co_return page;
}

QCoro::Task<> ConversationState::load(bool silent)
{
    const Guard guard(this);
    // A second load while one runs returns at once without a signal.
    if (_loadInFlight)
        co_return;
    _loadInFlight = true;

    std::exception_ptr failure;
    try {
        const QString conversation = requiredPath();
        QCoro::Task<ConversationMessages::Page> fetching = fetchPage(conversation);
        ConversationMessages::Page answered = co_await std::move(fetching);
        if (!guard)
            co_return;
        // The last item in the order received decides "changed".
        const std::optional<qint64> lastReceived = answered.lastReceived;
        QList<ChatMessage::Message> received = std::move(answered.messages);
        // With 200 messages shown ending at id 500 and 200 received ending at 501, the counts
        // match but the last ids differ, so newestChanged is true.
        bool newestChanged = received.size() != _messages.size();
        if (!newestChanged && !received.isEmpty())
            newestChanged = lastReceived != _messages.last().id;

        // A full newest page that is all newer than what is shown leaves a gap behind it: it is
        // shown alone, and paging back fills in from its oldest message.
        const bool gap =
            !_messages.isEmpty() && received.size() >= pageSize() && received.first().id > _messages.last().id;
        // Paging state is recomputed only on the first fill or a gap; e.g. a class page of 200
        // starting at id 950 over messages ending at 900 replaces them and sets hasOlder.
        if (_messages.isEmpty() || gap)
            _hasOlder = received.size() >= pageSize();
        // The span is taken before the messages are moved into the merge.
        const Span span = ConversationMessages::idSpan(received);
        if (gap)
            _messages = ConversationMessages::Messages(std::move(received));
        else
            ConversationMessages::mergeInto(_messages, std::move(received), true);
        _initialLoading = false;
        _loadFailed = false;
        _refreshFailed = false;
        Q_EMIT newestMerged(span, newestChanged);
        // Checked again because a slot of newestMerged may close the screen.
        if (!guard)
            co_return;

        // A class conversation is marked read after every successful load, polls included; a
        // markRead failure counts as a load failure.
        if (address.classId) {
            QCoro::Task<> marking = _api->markRead(*address.classId);
            co_await std::move(marking);
            if (!guard)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // On failure loadFailed is set only when nothing is shown, refreshFailed always; silent
    // withholds only the failed signal, not changed.
    if (failure) {
        _initialLoading = false;
        _loadFailed = _messages.isEmpty();
        _refreshFailed = true;
        Q_EMIT changed();
        if (!silent && guard)
            Q_EMIT failed(failure);
    }
    // Cleared after success and failure alike, so the next poll can load again.
    _loadInFlight = false;
}

QCoro::Task<> ConversationState::older()
{
    const Guard guard(this);
    // Paging back needs an oldest message to name in beforeId.
    if (_loadingOlder || _messages.isEmpty())
        co_return;
    _loadingOlder = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        const QString conversation = requiredPath();
        // With the oldest shown id 120 the path ends in "?beforeId=120".
        const QString before = conversation + QStringLiteral("?beforeId=") + QString::number(_messages.first().id);
        QCoro::Task<ConversationMessages::Page> fetching = fetchPage(before);
        ConversationMessages::Page answered = co_await std::move(fetching);
        if (!guard)
            co_return;
        QList<ChatMessage::Message> received = std::move(answered.messages);
        const qsizetype receivedCount = received.size();
        // A shown message wins over an older page's copy.
        const Span span = ConversationMessages::idSpan(received);
        ConversationMessages::mergeInto(_messages, std::move(received), false);
        // A page shorter than pageSize ends paging back: 150 received in a class conversation,
        // where pageSize is 200, sets hasOlder false.
        _hasOlder = receivedCount >= pageSize();
        Q_EMIT olderMerged(span);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    settle(_loadingOlder, failure);
}

QCoro::Task<> ConversationState::loadMembers()
{
    const Guard guard(this);
    try {
        // start calls this only for class conversations, so the 0 fallback is not reached from
        // there.
        const QString members = QStringLiteral("/api/chat/classes/%1/members").arg(address.classId.value_or(0));
        QCoro::Task<Json> fetching = _api->messages(members);
        const Json items = co_await std::move(fetching);
        if (!guard)
            co_return;
        QList<Json> received;
        for (const Json &item : items)
            received.append(item);
        // The list is replaced only on success, and no signal follows.
        _members = std::move(received);
    } catch (...) {
        // The member list is a convenience: without it the sheet shows its title alone.
    }
}

void ConversationState::setPending(std::optional<QByteArray> bytes, std::optional<QString> name)
{
    _pendingBytes = std::move(bytes);
    _pendingName = std::move(name);
    // pendingChanged is emitted on every call, clearing included.
    Q_EMIT pendingChanged();
}

QCoro::Task<> ConversationState::send(QString text)
{
    const Guard guard(this);
    if (composing())
        co_return;
    // With a pending file the text is not sent; only the file is uploaded.
    if (!_pendingBytes && text.isEmpty())
        co_return;
    _sending = true;
    _uploadProgress.reset();
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        const QString conversation = requiredPath();
        if (!_pendingBytes) {
            QCoro::Task<> sending = _api->send(conversation, text);
            co_await std::move(sending);
            if (!guard)
                co_return;
            Q_EMIT sent(true);
        } else {
            const QPointer<ConversationState> self(this);
            // The upload may report progress after the screen went, so the callback holds a
            // QPointer and checks shown before writing.
            const ChatApi::Progress progress = [self](qint64 sent, qint64 total) {
                if (self && self->shown()) {
                    self->_uploadProgress = CircularProgress::fraction(sent, total);
                    Q_EMIT self->composerChanged();
                }
            };
            QCoro::Task<> uploading =
                _api->upload(conversation, *_pendingBytes, _pendingName.value_or(QString()), progress);
            co_await std::move(uploading);
            if (!guard)
                co_return;
            // The pending file is cleared only after the upload succeeds; a failure keeps it for
            // another try.
            setPending(std::nullopt, std::nullopt);
            Q_EMIT sent(false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        Q_EMIT failed(failure);
    } else {
        // After success a silent load brings the sent message in before sentShown is emitted.
        co_await load(true);
        if (!guard)
            co_return;
        Q_EMIT sentShown();
    }
    if (!guard)
        co_return;
    // _sending clears only after that load, so the composer stays blocked until then.
    _sending = false;
    _uploadProgress.reset();
    Q_EMIT changed();
}

QCoro::Task<> ConversationState::pickFile(Pick pick)
{
    const Guard guard(this);
    if (composing())
        co_return;
    _preparing = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        // A picker that answers nothing leaves no pending file and settles with no failure.
        QCoro::Task<std::optional<PickedFile>> picking = pick();
        const std::optional<PickedFile> picked = co_await std::move(picking);
        if (!guard)
            co_return;
        if (picked) {
            // The picked size is checked before reading, and the bytes read are checked again in
            // case the file grew since.
            if (picked->size > MaxFileBytes)
                throw ChatFailure(ChatApi::TooLargeText);
            const QString filePath = picked->path;
            // The read runs on the workers' pool with its own copies of the path and the limit.
            QFuture<QByteArray> reading = QtConcurrent::run(Workers::pool(), readPicked, filePath, MaxFileBytes);
            QByteArray bytes = co_await reading;
            if (!guard)
                co_return;
            if (bytes.size() > MaxFileBytes)
                throw ChatFailure(ChatApi::TooLargeText);
            if (bytes.isEmpty())
                throw ChatFailure(EmptyFileText);
            setPending(std::move(bytes), picked->name);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    settle(_preparing, failure);
}

QCoro::Task<> ConversationState::startRecording()
{
    const Guard guard(this);
    // No take starts while a file is pending or where no recorder exists.
    if (composing() || _pendingBytes || !_recorder)
        co_return;
    _recorderBusy = true;
    Q_EMIT changed();

    AudioRecorder *recorder = _recorder.get();
    std::optional<QString> file;
    std::optional<QString> failureText;
    try {
        QCoro::Task<bool> asking = recorder->hasPermission();
        const bool allowed = co_await std::move(asking);
        if (!guard)
            co_return;
        if (!allowed)
            throw ChatFailure(MicDeniedText);
        // _recordingFile is set before the start so that a disposal during the start still finds
        // and removes the file.
        file = PrivateFiles::recordingPath();
        _recordingFile = file;
        RecordConfig config;
        QCoro::Task<> starting = recorder->start(config, *file);
        co_await std::move(starting);
        // If the screen went during the start, no state is touched; the recorder, still recording,
        // is cancelled by _disposeRecorder.
        if (guard) {
            _recording = true;
            _recordSeconds = 0;
            _showMicSettings = false;
            _recordTimer.start(Tuning::current().chatRecordTick);
        }
    } catch (const ChatFailure &e) {
        // A ChatFailure's own text is shown; any other failure is logged and shown as
        // StartFailedText.
        failureText = e.message;
    } catch (const std::exception &e) {
        qCDebug(lcChat).noquote() << "Recording did not start:" << e.what();
        failureText = StartFailedText;
    }
    if (!guard) {
        // The recorder is the disposal's now; the file this start made is ours to remove.
        removeTake(file);
        co_return;
    }
    if (failureText) {
        removeTake(file);
        _recordingFile.reset();
        // Any failed start offers the microphone settings; a successful start hides them again.
        _showMicSettings = true;
        Q_EMIT failed(chatFailure(*failureText));
    }
    if (!guard)
        co_return;
    _recorderBusy = false;
    Q_EMIT changed();
}

void ConversationState::tick()
{
    if (!shown() || !_recording)
        return;
    // Each tick while shown and recording adds one to the seconds shown by the composer.
    ++_recordSeconds;
    Q_EMIT composerChanged();
    // The stop is not awaited; the take becomes the pending file like a manual stop.
    if (_recordSeconds >= MaxRecordSeconds)
        stopRecording(false);
}

QCoro::Task<> ConversationState::stopRecording(bool discard)
{
    const Guard guard(this);
    // _recorderBusy bars a stop while a start or another stop is still running.
    if (!_recording || _recorderBusy || !_recorder)
        co_return;
    // The timer stops first so a late tick cannot begin a second stop.
    _recordTimer.stop();
    _recorderBusy = true;
    Q_EMIT changed();

    AudioRecorder *recorder = _recorder.get();
    // noted is the file the start made, yielded the one the recorder hands back; whichever is
    // known is removed afterwards, once the bytes have been read into memory.
    const std::optional<QString> noted = _recordingFile;
    std::optional<QString> yielded;
    std::optional<QString> failureText;
    try {
        if (discard) {
            QCoro::Task<> cancelling = recorder->cancel();
            co_await std::move(cancelling);
        } else {
            QCoro::Task<std::optional<QString>> stopping = recorder->stop();
            yielded = co_await std::move(stopping);
            if (yielded) {
                QByteArray bytes = PrivateFiles::readRecording(*yielded);
                // Only a take longer than 44 bytes becomes pending, and only while the screen is
                // still there; a shorter one is dropped silently.
                if (guard && bytes.size() > 44) {
                    // A wall clock of 1234 ms gives the name "voice-1234.wav".
                    const QString name = QStringLiteral("voice-%1.wav").arg(Clock::now().toMSecsSinceEpoch());
                    setPending(std::move(bytes), name);
                }
            }
        }
    } catch (const ChatFailure &e) {
        failureText = e.message;
    } catch (const std::exception &e) {
        qCDebug(lcChat).noquote() << "Stopping the recording failed:" << e.what();
        failureText = TakeFailedText;
    }
    // The take's file is removed in every outcome, even after the screen went.
    removeTake(yielded ? yielded : noted);
    if (!guard)
        co_return;
    _recordingFile.reset();
    if (failureText)
        Q_EMIT failed(chatFailure(*failureText));
    if (!guard)
        co_return;
    // The take counts as over whether the stop succeeded or failed.
    _recording = false;
    _recorderBusy = false;
    Q_EMIT changed();
}

void ConversationState::applicationStateChanged(Qt::ApplicationState state)
{
    // Inactive, hidden and suspended all count as leaving; returning to active does nothing here.
    const bool leaving =
        state == Qt::ApplicationInactive || state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    if (leaving && _recording && !_recorderBusy)
        stopRecording(false);
}
