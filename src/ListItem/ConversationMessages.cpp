/*
 * Reads pages of conversation messages and keeps a conversation's messages in one deque ordered by
 * id. validated turns a JSON list into messages sorted by id, each id once. page wraps that with
 * the last received id. mergeInto folds a sorted incoming list into the kept deque, and
 * incomingWins decides whose copy stays for an id both hold.
 */
#include "ListItem/ConversationMessages.h"

#include <algorithm>
#include <iterator>
#include <vector>

using ConversationMessages::Message;

// Each message is read once: a poll with thousands shown runs this every few seconds.
QList<Message> ConversationMessages::validated(const Json &items)
{
    std::vector<Message> read;
    read.reserve(items.size());
    bool sorted = true;
    for (const Json &item : items) {
        if (!item.is_object())
            throw FormatFailure("a message that is not a JSON object");
        Message message = Message::read(item);
        // Sorting is skipped when the ids already strictly rise. Equal neighbours count as
        // unsorted, and stable_sort then keeps them in arrival order.
        sorted = sorted && (read.empty() || read.back().id < message.id);
        read.push_back(std::move(message));
    }
    if (!sorted)
        std::stable_sort(read.begin(), read.end(), [](const Message &a, const Message &b) { return a.id < b.id; });
    QList<Message> unique;
    unique.reserve(qsizetype(read.size()));
    // Of equal ids the last one is kept: for ids 3, 5, 5(b) the output is 3, 5(b).
    for (size_t i = 0; i < read.size(); ++i) {
        if (i + 1 < read.size() && read[i + 1].id == read[i].id)
            continue;
        unique.append(std::move(read[i]));
    }
    return unique;
}

ConversationMessages::Page ConversationMessages::page(const QByteArray &answer)
{
    if (answer.isEmpty())
        throw FormatFailure("a list answer that is not a JSON object");
    Json json = JsonText::parse(answer);
    if (!json.is_object())
        throw FormatFailure("a list answer that is not a JSON object");
    const auto found = json.find("items");
    if (found == json.end() || found->is_null())
        return {};
    if (!found->is_array())
        throw FormatFailure("\"items\" is not a list");
    Page read;
    read.messages = validated(*found);
    // validated refused any item without an id.
    if (!found->empty())
        read.lastReceived = ChatMessage::id(found->back());
    return read;
}

namespace {

// Two sorted lists as one, each id once, `winner`'s message where both hold an id.
QList<Message> merged(QList<Message> winner, QList<Message> other)
{
    QList<Message> out;
    out.reserve(winner.size() + other.size());
    qsizetype w = 0;
    qsizetype o = 0;
    while (w < winner.size() || o < other.size()) {
        // Ties go to winner: its message is taken and the other's equal id skipped. For example,
        // winner 2, 4 and other 3, 4 give 2, 3, 4, with 4 from winner. Each input must be sorted
        // with each id once.
        if (w < winner.size() && (o == other.size() || winner[w].id <= other[o].id)) {
            if (o < other.size() && winner[w].id == other[o].id)
                ++o;
            out.append(std::move(winner[w++]));
        } else {
            out.append(std::move(other[o++]));
        }
    }
    return out;
}

} // namespace

void ConversationMessages::mergeInto(Messages &kept, QList<Message> incoming, bool incomingWins)
{
    if (incoming.isEmpty())
        return;
    std::deque<Message> &items = kept._items;
    const auto moved = [](QList<Message> &list) {
        return std::pair(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    };
    // All older than what is there, or nothing there: in front.
    if (items.empty() || incoming.last().id < items.front().id) {
        const auto [from, to] = moved(incoming);
        items.insert(items.begin(), from, to);
        return;
    }
    // What stands before the incoming first id stays as it is.
    const auto from = std::lower_bound(items.begin(), items.end(), incoming.first().id,
                                       [](const Message &message, qint64 id) { return message.id < id; });
    QList<Message> tail;
    tail.reserve(qsizetype(items.end() - from));
    std::move(from, items.end(), std::back_inserter(tail));
    items.erase(from, items.end());
    QList<Message> joined =
        incomingWins ? merged(std::move(incoming), std::move(tail)) : merged(std::move(tail), std::move(incoming));
    const auto [begin, end] = moved(joined);
    items.insert(items.end(), begin, end);
}

std::optional<std::pair<qint64, qint64>> ConversationMessages::idSpan(const QList<Message> &sorted)
{
    // An empty list gives (1, 0), a span whose first exceeds its last; the optional is never empty
    // here.
    if (sorted.isEmpty())
        return std::pair(qint64(1), qint64(0));
    return std::pair(sorted.first().id, sorted.last().id);
}
