#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "Server/Json.h"

// Messages and attachments come as the server's JSON maps; these read their keys, the one place
// that decides what each value means. A value of the wrong type throws FormatFailure where the
// key decides identity or size.
namespace ChatMessage {
// "messageId", a JSON integer; anything else is an answer of the wrong shape.
qint64 id(const Json &message);
// Only the JSON true is the signed-in user's own message.
bool isMine(const Json &message);
QString senderName(const Json &message);
QString text(const Json &message);
Json sentAt(const Json &message); // null when absent
// The attachment when "attachment" is a JSON object.
const Json *attachment(const Json &message);

// A message as a conversation keeps it: its fields read once from its map. Copies share their
// texts and attachment, so a list and its rows hold one message's bytes once.
struct Message {
    qint64 id = 0;
    bool mine = false;
    QString senderName;
    QString text;
    Json sentAt;
    std::shared_ptr<const Json> attachment; // none unless "attachment" is an object

    // Throws FormatFailure as the readers above do; an attachment's size must read.
    static Message read(const Json &message);
    bool operator==(const Message &other) const;
    bool operator!=(const Message &other) const { return !(*this == other); }
};

// The same readers over a message read already.
inline qint64 id(const Message &message)
{
    return message.id;
}
inline bool isMine(const Message &message)
{
    return message.mine;
}
inline QString senderName(const Message &message)
{
    return message.senderName;
}
inline QString text(const Message &message)
{
    return message.text;
}
inline const Json &sentAt(const Message &message)
{
    return message.sentAt;
}
inline const Json *attachment(const Message &message)
{
    return message.attachment.get();
}
} // namespace ChatMessage

namespace ChatAttachment {
QString fileName(const Json &attachment);
QString contentType(const Json &attachment); // "application/octet-stream" when absent
qint64 size(const Json &attachment);         // fraction dropped, 0 when absent; throws outside 0..2^53
QString downloadPath(const Json &attachment);
} // namespace ChatAttachment
