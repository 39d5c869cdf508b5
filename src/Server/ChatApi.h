#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "Message/RequestFailure.h"
#include "Server/Json.h"

class QNetworkAccessManager;
class QWidget;

// The failure of the chat road: its text form is the Persian message alone.
class ChatFailure : public RequestFailure
{
public:
    using RequestFailure::RequestFailure;
};

// Members stay the server's JSON maps; these read their keys.
namespace ChatMember {
QString name(const Json &member);
QString role(const Json &member);
} // namespace ChatMember

// The lists around the conversations (class entries, recipients) read their keys one by one.
namespace ChatValues {
// The value's text form (a string as it is, a number in decimal); nothing when absent or null.
std::optional<QString> text(const Json &map, const char *key);
// A JSON number with its fraction dropped; nothing for any other value or one outside
// min..max (a double out of range is never cast).
std::optional<qint64> whole(const Json &map, const char *key, qint64 min, qint64 max);
} // namespace ChatValues

// Messaging's road to the chat endpoints, one per page: its own network client, the bearer
// token read anew for every request, every failure a ChatFailure with one Persian message.
// Wrong shapes of a good answer throw FormatFailure. Connecting has 20 s and sending 90 s;
// the reads a page waits for (messages, markRead) have 30 s in all, and a download ends when
// no byte came for its stall time; sends have no bound on reading. An answer has at most
// AnswerReader::JsonLimit bytes, an attachment AttachmentLimit. Requests still running when
// the page disposes of it fail as transport failures; one whose token read outlives the
// instance sends nothing.
class ChatApi
{
public:
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    explicit ChatApi(QWidget *context);
    ~ChatApi();
    ChatApi(const ChatApi &) = delete;
    ChatApi &operator=(const ChatApi &) = delete;

    // The "items" list of a list endpoint (a JSON array, empty when absent or null).
    QCoro::Task<Json> messages(QString path);
    // A conversation's page as it came, unread, for the caller to read away from the window
    // whatever its size; an answer that is not JSON throws FormatFailure.
    QCoro::Task<QByteArray> messageBody(QString path);
    QCoro::Task<> markRead(qint64 classId);
    QCoro::Task<> send(QString path, QString text);
    QCoro::Task<> upload(QString path, QByteArray bytes, QString fileName, Progress progress);
    // The attachment, streamed into a new private file whose path it answers; the caller
    // removes the file. A path that would leave "/api/chat/" is refused unsent; a download
    // that fails, or whose body is not the `size` the message states, leaves no file.
    QCoro::Task<QString> download(QString downloadPath, std::optional<qint64> size = std::nullopt);
    void dispose();

    // The conversation paths, ids in decimal. A recipient kind is one path segment: it is
    // percent-encoded, and "", "." and ".." are refused (nothing).
    static QString classPath(qint64 classId);
    static std::optional<QString> directPath(const QString &recipientType, qint64 recipientId);
    // Whether `path`, as Qt sends it (decoded, dot segments removed), stays under "/api/chat/".
    static bool isChatPath(const QString &path);
    // The content type of an uploaded file, by the extensions the picker offers.
    static QByteArray uploadType(const QString &fileName);

    // The largest file the conversation page sends.
    static constexpr qint64 AttachmentLimit = 20LL * 1024 * 1024;

    static inline const QString SessionExpiredText = QStringLiteral("نشست شما پایان یافته است. دوباره وارد شوید.");
    static inline const QString FailedText = QStringLiteral("انجام درخواست ممکن نشد.");
    static inline const QString TooLargeText = QStringLiteral("حداکثر حجم فایل ۲۰ مگابایت است.");
    static inline const QString ForbiddenText = QStringLiteral("به این گفتگو دسترسی ندارید.");
    static inline const QString NotReceivedText = QStringLiteral("دریافت اطلاعات ممکن نشد.");
    static inline const QString ConnectionText = QStringLiteral("مشکل در ارتباط با سرور. دوباره تلاش کنید.");
    static inline const QString InvalidFileAddressText = QStringLiteral("آدرس فایل معتبر نیست.");
    static inline const QString InvalidConversationText = QStringLiteral("آدرس گفتگو معتبر نیست.");
    static inline const QString SaveFailedText = QStringLiteral("ذخیره فایل ممکن نشد.");

    struct State;

private:
    std::shared_ptr<State> _state;
};
