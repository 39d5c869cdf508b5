#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "ListItem/ConversationMessages.h"
#include "Platform/FilePicker.h"
#include "Server/Json.h"
#include "State/ScreenState.h"

class AudioRecorder;
class ChatApi;

// What one conversation's screen knows: the messages (oldest first), the members of a class
// conversation, the file or voice take waiting to be sent, and which step runs. It loads the
// newest page and merges it, silently again every poll interval, pages back on request, marks a
// class conversation read after each load, sends texts and files, and records voice takes.
// Every request goes through its own ChatApi.
class ConversationState : public ScreenState
{
    Q_OBJECT

public:
    // A class's conversation, or a direct one with one recipient.
    struct Address {
        std::optional<qint64> classId;
        std::optional<QString> recipientType;
        std::optional<qint64> recipientId;
    };
    // The lowest and the highest id a merge brought: only there can a shown message change.
    using Span = std::optional<std::pair<qint64, qint64>>;
    // The file picker as the screen opens it.
    using Pick = std::function<QCoro::Task<std::optional<PickedFile>>()>;

    // `api`: the screen's road (its context is the screen); `recorder`: none where nothing
    // records.
    ConversationState(Address address, std::unique_ptr<ChatApi> api, std::unique_ptr<AudioRecorder> recorder,
                      QObject *parent = nullptr);
    // Ends the road's requests and the poll, and lets go of the recorder and its file.
    ~ConversationState() override;

    const Address address;
    bool isClassConversation() const { return address.classId.has_value(); }
    ChatApi &api() const { return *_api; }

    // The conversation path; nothing when the recipient cannot name one.
    std::optional<QString> path() const;
    // The same for a step that cannot go on without one: a ChatFailure when there is none.
    QString requiredPath() const;
    int pageSize() const { return isClassConversation() ? 200 : 300; }

    // The first load, the members of a class conversation, and the poll.
    void start();
    // The newest page merged in; `silent`: a failure is not reported. One load at a time.
    QCoro::Task<> load(bool silent = false);
    // The page before the oldest message shown.
    QCoro::Task<> older();
    QCoro::Task<> loadMembers();
    // Sends `text` (trimmed by the screen), or the pending file when there is one.
    QCoro::Task<> send(QString text);
    // Picks a file and reads it as the pending one.
    QCoro::Task<> pickFile(Pick pick);
    void setPending(std::optional<QByteArray> bytes, std::optional<QString> name);
    QCoro::Task<> startRecording();
    // Stops the take and makes it the pending file, or throws it away with `discard`.
    QCoro::Task<> stopRecording(bool discard = false);
    // The application went inactive or hidden: a running take ends as if stopped.
    void applicationStateChanged(Qt::ApplicationState state);

    const ConversationMessages::Messages &messages() const { return _messages; }
    const QList<Json> &members() const { return _members; }
    bool initialLoading() const { return _initialLoading; }
    bool loadInFlight() const { return _loadInFlight; }
    bool loadFailed() const { return _loadFailed; }
    bool refreshFailed() const { return _refreshFailed; }
    bool hasOlder() const { return _hasOlder; }
    bool loadingOlder() const { return _loadingOlder; }
    bool sending() const { return _sending; }
    bool preparing() const { return _preparing; }
    bool recording() const { return _recording; }
    bool recorderBusy() const { return _recorderBusy; }
    bool showMicSettings() const { return _showMicSettings; }
    std::optional<double> uploadProgress() const { return _uploadProgress; }
    int recordSeconds() const { return _recordSeconds; }
    const std::optional<QByteArray> &pendingBytes() const { return _pendingBytes; }
    const std::optional<QString> &pendingName() const { return _pendingName; }
    const std::optional<QString> &recordingFile() const { return _recordingFile; }

    static constexpr int MaxRecordSeconds = 180;
    static constexpr qint64 MaxFileBytes = 20971520;
    // The 22 extensions the picker offers.
    static QStringList pickableExtensions();

    static inline const QString EmptyFileText = QStringLiteral("فایل خالی یا غیرقابل خواندن است.");
    static inline const QString MicDeniedText = QStringLiteral("برای ضبط ویس، اجازه استفاده از میکروفن را بدهید.");
    static inline const QString StartFailedText = QStringLiteral("ضبط شروع نشد. اتصال و دسترسی میکروفن را بررسی کنید.");
    static inline const QString TakeFailedText = QStringLiteral("ذخیره فایل ممکن نشد.");

Q_SIGNALS:
    // A flag changed.
    void changed();
    // The file or take waiting to be sent changed.
    void pendingChanged();
    // The upload's progress or the take's seconds moved.
    void composerChanged();
    // The newest page was merged in; `newestChanged`: its count or its last message differs
    // from what was there (the screen follows to the end when it stood there).
    void newestMerged(ConversationState::Span span, bool newestChanged);
    // An older page went in front.
    void olderMerged(ConversationState::Span span);
    // The server took a message; `text`: a text (else the pending file).
    void sent(bool text);
    // What was sent is in the messages.
    void sentShown();
    // A step failed: what to tell the user.
    void failed(std::exception_ptr failure);

private:
    // A page of the conversation, read away from the window; nothing of the state is read
    // after its request.
    QCoro::Task<ConversationMessages::Page> fetchPage(QString pagePath);
    void tick();
    // A send, a pick or a take runs: the composer starts nothing else meanwhile.
    bool composing() const { return _sending || _preparing || _recorderBusy || _recording; }
    void settle(bool &busy, const std::exception_ptr &failure);
    static QCoro::Task<> _disposeRecorder(std::unique_ptr<AudioRecorder> recorder, std::optional<QString> path);

    std::unique_ptr<ChatApi> _api;
    std::unique_ptr<AudioRecorder> _recorder;
    QTimer _pollTimer;
    QTimer _recordTimer;
    ConversationMessages::Messages _messages;
    QList<Json> _members;
    bool _initialLoading = true;
    bool _sending = false;
    bool _preparing = false;
    bool _recording = false;
    bool _recorderBusy = false;
    bool _loadInFlight = false;
    bool _loadFailed = false;
    bool _refreshFailed = false;
    bool _showMicSettings = false;
    bool _loadingOlder = false;
    bool _hasOlder = false;
    std::optional<double> _uploadProgress;
    int _recordSeconds = 0;
    std::optional<QByteArray> _pendingBytes;
    std::optional<QString> _pendingName;
    std::optional<QString> _recordingFile;
};
