/*
 * Keeps a conversation's messages sorted by id, with each id held once. The functions check a
 * server answer, join two lists, and report a list's id range.
 */
#include "Chat/ConversationMessages.h"

#include <algorithm>
#include <vector>

#include "Chat/ChatApi.h"

// Ids are read once each: a poll with thousands shown runs this every few seconds.
QList<Json> ConversationMessages::validated(Json items)
{
    // Pairs each id with its index in the answer, so the sort moves small pairs and each message
    // is moved just once at the end.
    std::vector<std::pair<qint64, size_t>> order;
    order.reserve(items.size());
    bool sorted = true;
    for (Json &item : items) {
        if (!item.is_object())
            throw FormatFailure("a message that is not a JSON object");
        const qint64 id = ChatMessage::id(item);
        // The size is read only so that an unreadable size throws here.
        if (const Json *attachment = ChatMessage::attachment(item))
            ChatAttachment::size(*attachment);
        // Only strictly rising ids count as sorted. A repeated id forces the sort.
        sorted = sorted && (order.empty() || order.back().first < id);
        order.emplace_back(id, order.size());
    }
    if (!sorted)
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Json> unique;
    unique.reserve(qsizetype(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        // A stable sort keeps equal ids in answer order, so skipping all but the last keeps the
        // later one. For ids [5, 3, 5], the sorted order is (3,1), (5,0), (5,2), and items 1 and 2
        // stay.
        if (i + 1 < order.size() && order[i + 1].first == order[i].first)
            continue;
        unique.append(std::move(items[order[i].second]));
    }
    return unique;
}

QList<Json> ConversationMessages::mergeById(QList<Json> winner, QList<Json> other)
{
    QList<Json> merged;
    merged.reserve(winner.size() + other.size());
    qsizetype w = 0;
    qsizetype o = 0;
    const auto idAt = [](const QList<Json> &list, qsizetype at) {
        return at < list.size() ? std::optional(ChatMessage::id(list[at])) : std::nullopt;
    };
    std::optional<qint64> a = idAt(winner, 0);
    std::optional<qint64> b = idAt(other, 0);
    while (a || b) {
        // On equal ids, `winner` goes first. Its id test `<=` decides ties.
        if (a && (!b || *a <= *b)) {
            // Moves `other` past its copy of the same id, so that copy is dropped.
            if (b && *a == *b)
                b = idAt(other, ++o);
            merged.append(std::move(winner[w]));
            a = idAt(winner, ++w);
        } else {
            merged.append(std::move(other[o]));
            b = idAt(other, ++o);
        }
    }
    return merged;
}

std::optional<std::pair<qint64, qint64>> ConversationMessages::idSpan(const QList<Json> &sorted)
{
    if (sorted.isEmpty())
        return std::pair(qint64(1), qint64(0));
    return std::pair(ChatMessage::id(sorted.first()), ChatMessage::id(sorted.last()));
}
