#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "Chat/ChatMessage.h"
#include "Chat/ConversationMessages.h"
#include "Server/Json.h"

class AttachmentTile;
class AudioRecorder;
class ChatApi;
class ChatComposeBar;
class CircularProgress;
class MessageList;
class PlainAppBar;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class StyledButton;
class QStackedWidget;
class QToolButton;

// The screen of one conversation: a class's, shared by its members, or a direct one with one
// recipient. It shows the messages oldest first, reloads them silently every 8 s, pages back
// on request, marks a class conversation read after each load, lists a class's members, and
// sends texts, files and voice notes. Every request goes through the page's own ChatApi.
class ChatConversationPage : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        std::optional<qint64> classId; // present: a class conversation
        std::optional<QString> recipientType;
        std::optional<qint64> recipientId;
        QString title;
    };

    explicit ChatConversationPage(Inputs inputs, QWidget *parent = nullptr);
    // The conversation as the whole of `page`, which hands it its focus. A child: when the page
    // goes, the conversation's guard sees it gone too.
    static ChatConversationPage *filling(QWidget *page, Inputs inputs);
    ~ChatConversationPage() override;

    const Inputs inputs;
    bool isClassConversation() const { return inputs.classId.has_value(); }

    // The conversation path; nothing when the recipient cannot name one.
    std::optional<QString> path() const;
    // The same for a step that cannot go on without one: a ChatFailure when there is none.
    QString requiredPath() const;
    int pageSize() const { return isClassConversation() ? 200 : 300; }

    QCoro::Task<> load(bool silent = false);
    QCoro::Task<> older();
    QCoro::Task<> loadMembers();
    void showMembers();
    // Scrolls to the end after the next frame.
    void bottom();
    void error(const std::exception &e);

    QCoro::Task<> send();
    QCoro::Task<> pickFile();
    QCoro::Task<> startRecording();
    QCoro::Task<> stopRecording(bool discard = false);
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // What tests and the screen read.
    const ConversationMessages::Messages &messages() const { return _messages; }
    const QList<Json> &members() const { return _members; }
    MessageList *messageList() const { return _list; }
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
    AttachmentTile *pendingTile() const;

    static constexpr int MaxRecordSeconds = 180;
    static constexpr qint64 MaxFileBytes = 20971520;
    static constexpr int NearBottom = 120;
    // The 22 extensions the picker offers.
    static QStringList pickableExtensions();

    static inline const QString MembersTooltip = QStringLiteral("اعضای کلاس");
    static inline const QString RefreshText = QStringLiteral("به\u200Cروزرسانی گفتگو");
    static inline const QString OlderText = QStringLiteral("پیام\u200Cهای قدیمی\u200Cتر");
    static inline const QString RetryText = QStringLiteral("دریافت دوباره پیام\u200Cها");
    static inline const QString EmptyText = QStringLiteral("اولین پیام را ارسال کنید.");
    static inline const QString MicSettingsText = QStringLiteral("تنظیمات دسترسی میکروفن");
    static inline const QString TooLargeText = QStringLiteral("حداکثر حجم فایل ۲۰ مگابایت است.");
    static inline const QString EmptyFileText = QStringLiteral("فایل خالی یا غیرقابل خواندن است.");
    static inline const QString MicDeniedText = QStringLiteral("برای ضبط ویس، اجازه استفاده از میکروفن را بدهید.");
    static inline const QString StartFailedText = QStringLiteral("ضبط شروع نشد. اتصال و دسترسی میکروفن را بررسی کنید.");
    static inline const QString TakeFailedText = QStringLiteral("ذخیره فایل ممکن نشد.");

private:
    ChatApi &api();
    void rebuild();
    // The end of a step that noted its failure, once its guard said the page is still shown:
    // the failure (if any) as a toast, `busy` off and the page drawn again.
    void settleNoted(bool &busy, const std::exception_ptr &failure);
    void rebuildComposer();
    void setPending(std::optional<QByteArray> bytes, std::optional<QString> name);
    bool nearBottom();
    void setUploadProgress(qint64 sent, qint64 total);
    void tick();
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

    PlainAppBar *_bar;
    QPushButton *_refreshButton;
    QPushButton *_olderButton;
    CircularProgress *_olderProgress;
    QStackedWidget *_main;
    CircularProgress *_loadingIndicator;
    StyledButton *_retryButton;
    MessageList *_list;
    QLabel *_emptyText;
    QPushButton *_micSettingsButton;
    ChatComposeBar *_composeBar;
};
