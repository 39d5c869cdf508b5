#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "Server/Json.h"

class ChatApi;
class ChatConversationPage;
class CircularProgress;
class ListBody;
class QLabel;
class QStackedWidget;
class RetryButton;

// One person of the direct-chat list, as the server sent it; these read its keys.
namespace ChatRecipient {
// "name" as text; nothing when absent or null.
std::optional<QString> name(const Json &recipient);
QString role(const Json &recipient); // "" when absent
// The kind segment of the conversation's path: a string as it is, a number in decimal.
// Nothing for what cannot name a segment: absent, null, "", ".", "..", an object or a list.
std::optional<QString> recipientType(const Json &recipient);
// "recipientId", a number with its fraction dropped; nothing for anything else.
std::optional<qint64> recipientId(const Json &recipient);
// Whether a row can open a conversation.
bool opens(const Json &recipient);
} // namespace ChatRecipient

// The direct conversation with one person: the conversation page alone, filling the page.
class DirectChatPage : public QWidget
{
    Q_OBJECT

public:
    DirectChatPage(QString recipientType, qint64 recipientId, QString name, QWidget *parent = nullptr);

    const QString recipientType;
    const qint64 recipientId;
    const QString name;

    ChatConversationPage *conversation() const { return _conversation; }

private:
    ChatConversationPage *_conversation;
};

// The people the signed-in account may write to directly, as the server chooses them; a row
// opens the conversation with that person. Loaded once, again only by the retry button.
class DirectChatsPage : public QWidget
{
    Q_OBJECT

public:
    enum class State { Loading, Failed, Loaded };

    explicit DirectChatsPage(QWidget *parent = nullptr);
    ~DirectChatsPage() override;

    State state() const { return _state; }
    const QList<Json> &recipients() const { return _recipients; }
    ListBody *body() const { return _body; }

    // Replaces the list by a new load of the recipients.
    QCoro::Task<> load();

    static inline const QString Title = QStringLiteral("پیام\u200Cهای خصوصی");
    static inline const QString EmptyText = QStringLiteral("مخاطبی برای گفتگو وجود ندارد.");
    static inline const QString DefaultName = QStringLiteral("کاربر");
    static inline const QString DefaultTitle = QStringLiteral("گفتگو");
    static inline const QString RecipientsPath = QStringLiteral("/api/chat/recipients");

private:
    ChatApi &api();
    void rebuild();
    QWidget *buildCard(int index);
    void open(const Json &recipient);

    std::unique_ptr<ChatApi> _api;
    State _state = State::Loading;
    QList<Json> _recipients;
    quint64 _newestLoad = 0;

    QStackedWidget *_main;
    CircularProgress *_progress;
    RetryButton *_retry;
    QLabel *_emptyText;
    ListBody *_body;
};
