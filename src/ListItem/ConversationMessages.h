#pragma once

#include <QList>

#include <deque>
#include <optional>
#include <utility>

#include "ListItem/ChatMessage.h"
#include "Server/Json.h"

// A conversation's messages as the page keeps them: sorted by id, each id once, each read once.
namespace ConversationMessages {
using Message = ChatMessage::Message;

// The answer's messages sorted by id; of two with one id the later in the answer stays. Every
// item must be a message the page can key: an object with an integer "messageId" and, when it
// has an attachment, a size that reads; else FormatFailure.
QList<Message> validated(const Json &items);

// A page of the conversation as an answer brings it: its messages as `validated` reads them,
// and the id of its last item in the order received (what tells a newest page that changed).
struct Page {
    QList<Message> messages;
    std::optional<qint64> lastReceived;
};
// The "items" of a list answer's bytes read as a page: nothing when they are absent or null;
// FormatFailure for bytes that are not a JSON object, "items" that are not a list, or an item
// `validated` refuses. Any thread may read one.
Page page(const QByteArray &answer);

// The messages as the page keeps them, read like a list. A deque underneath: a page of older
// messages goes in front without moving the tens of thousands already there (a list would
// copy them all into fresh memory whenever its room in front ran out).
class Messages
{
public:
    Messages() = default;
    explicit Messages(QList<Message> messages)
        : _items(std::make_move_iterator(messages.begin()), std::make_move_iterator(messages.end()))
    {
    }
    qsizetype size() const { return qsizetype(_items.size()); }
    bool isEmpty() const { return _items.empty(); }
    const Message &first() const { return _items.front(); }
    const Message &last() const { return _items.back(); }
    const Message &operator[](qsizetype i) const { return _items[size_t(i)]; }
    auto begin() const { return _items.cbegin(); }
    auto end() const { return _items.cend(); }

private:
    friend void mergeInto(Messages &kept, QList<Message> incoming, bool incomingWins);
    std::deque<Message> _items;
};

// `incoming` merged into `kept`, both sorted by id, each id once; where both hold an id, the
// incoming message stays when `incomingWins`, else the kept one. Only the part of `kept` from
// `incoming`'s first id on is touched: a page of older messages goes in front, a poll's newest
// page at the end.
void mergeInto(Messages &kept, QList<Message> incoming, bool incomingWins);

// The lowest and the highest id of a sorted list: only there can a merge change a shown message.
std::optional<std::pair<qint64, qint64>> idSpan(const QList<Message> &sorted);

} // namespace ConversationMessages
