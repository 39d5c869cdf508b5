/*
 * Reads chat messages and their attachments from the server's JSON maps. Each free reader picks
 * one key. Message::read calls them once and keeps the results, with the attachment copied into a
 * shared const Json that copies of a Message share. Identity and size are strict and throw
 * FormatFailure, while texts go through HttpReplies::fieldText.
 */
#include "ListItem/ChatMessage.h"

#include <cmath>

#include "Server/GetData.h"

namespace ChatMessage {

qint64 id(const Json &message)
{
    const Json &value = JsonText::field(message, "messageId");
    // An unsigned JSON value is taken only up to INT64_MAX, so the qint64 read cannot wrap. Floats
    // and texts fail even when whole, so 5.0 is refused.
    if (value.is_number_integer() && (value.is_number_unsigned() ? value.get<quint64>() <= quint64(INT64_MAX) : true))
        return value.get<qint64>();
    throw FormatFailure("a message without an integer messageId");
}

bool isMine(const Json &message)
{
    const Json &value = JsonText::field(message, "isMine");
    return value.is_boolean() && value.get<bool>();
}

QString senderName(const Json &message)
{
    return HttpReplies::fieldText(message, "senderName");
}
QString text(const Json &message)
{
    return HttpReplies::fieldText(message, "text");
}
Json sentAt(const Json &message)
{
    return JsonText::field(message, "sentAt");
}

const Json *attachment(const Json &message)
{
    if (!message.is_object())
        return nullptr;
    const auto found = message.find("attachment");
    return found != message.end() && found->is_object() ? &*found : nullptr;
}

Message Message::read(const Json &message)
{
    Message read;
    read.id = ChatMessage::id(message);
    read.mine = ChatMessage::isMine(message);
    read.senderName = ChatMessage::senderName(message);
    read.text = ChatMessage::text(message);
    read.sentAt = ChatMessage::sentAt(message);
    if (const Json *found = ChatMessage::attachment(message)) {
        // The size is read only for its check and the result is discarded: a size that is not a
        // number or is out of range makes the whole message fail here.
        ChatAttachment::size(*found);
        read.attachment = std::make_shared<const Json>(*found);
    }
    return read;
}

bool Message::operator==(const Message &other) const
{
    // Attachments are compared by pointer first and then by content, so two separately read copies
    // of the same map are equal. A message with an attachment never equals one without.
    const bool sameAttachment =
        attachment == other.attachment || (attachment && other.attachment && *attachment == *other.attachment);
    return id == other.id && mine == other.mine && senderName == other.senderName && text == other.text &&
           sentAt == other.sentAt && sameAttachment;
}

} // namespace ChatMessage

namespace ChatAttachment {

QString fileName(const Json &attachment)
{
    return HttpReplies::fieldText(attachment, "fileName");
}

QString contentType(const Json &attachment)
{
    const Json &value = JsonText::field(attachment, "contentType");
    return value.is_null() ? QStringLiteral("application/octet-stream") : HttpReplies::textForm(value);
}

qint64 size(const Json &attachment)
{
    const Json &value = JsonText::field(attachment, "size");
    if (value.is_null())
        return 0;
    if (!value.is_number())
        throw FormatFailure("an attachment size that is not a number");
    // Up to 2^53, where a JSON number is still exact.
    constexpr double Largest = 9007199254740992.0;
    // !(number >= 0) also catches NaN. For example, 12.7 passes and becomes 12, while -1 and
    // 2^53+2 throw.
    const double number = value.get<double>();
    if (!(number >= 0) || number > Largest)
        throw FormatFailure("an attachment size out of range");
    if (value.is_number_integer())
        return value.get<qint64>();
    return qint64(std::trunc(number));
}

QString downloadPath(const Json &attachment)
{
    return HttpReplies::fieldText(attachment, "downloadPath");
}

} // namespace ChatAttachment
