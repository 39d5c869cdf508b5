#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

#include "State/ConversationState.h"

class AttachmentTile;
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
// sends texts, files and voice notes. What it knows and asks is its ConversationState's; the
// page lays it out, follows the end, and tells the user.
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

    QCoro::Task<> load(bool silent = false) { return _state.load(silent); }
    QCoro::Task<> older() { return _state.older(); }
    void showMembers();
    // Scrolls to the end after the next frame.
    void bottom();
    void error(const std::exception &e);

    QCoro::Task<> send();
    QCoro::Task<> pickFile();
    QCoro::Task<> startRecording() { return _state.startRecording(); }
    QCoro::Task<> stopRecording(bool discard = false) { return _state.stopRecording(discard); }
    void didChangeAppLifecycleState(Qt::ApplicationState state) { _state.applicationStateChanged(state); }

    // What the conversation knows (its messages, members, flags and pending file), as tests and
    // the screen read it.
    const ConversationState &state() const { return _state; }
    MessageList *messageList() const { return _list; }
    AttachmentTile *pendingTile() const;

    static constexpr int NearBottom = 120;

    static inline const QString RefreshText = QStringLiteral("به\u200Cروزرسانی گفتگو");
    static inline const QString OlderText = QStringLiteral("پیام\u200Cهای قدیمی\u200Cتر");
    static inline const QString RetryText = QStringLiteral("دریافت دوباره پیام\u200Cها");
    static inline const QString EmptyText = QStringLiteral("اولین پیام را ارسال کنید.");
    static inline const QString MicSettingsText = QStringLiteral("تنظیمات دسترسی میکروفن");
    // What the screen reader is told once the server took a message.
    static inline const QString SentText = QStringLiteral("پیام ارسال شد");

private:
    void rebuild();
    void rebuildComposer();
    bool nearBottom() const;
    void showMerged(ConversationState::Span span, bool newestChanged);
    void showOlder(ConversationState::Span span);
    void showFailure(const std::exception_ptr &failure);
    void announceSent();

    ConversationState _state;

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
    // Tells the reader what only the reader is told.
    QWidget *_announcer;
};
