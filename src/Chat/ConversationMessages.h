#pragma once

#include <QList>

#include <optional>
#include <utility>

#include "Server/Json.h"

// A conversation's messages as the page keeps them: sorted by id, each id once.
namespace ConversationMessages {

// The answer's messages sorted by id; of two with one id the later in the answer stays. Every
// item must be a message the page can key: an object with an integer "messageId" and, when it
// has an attachment, a size that reads; else FormatFailure.
QList<Json> validated(Json items);

// Two lists sorted by id as one, each id once; where both hold an id, `winner`'s message stays.
QList<Json> mergeById(QList<Json> winner, QList<Json> other);

// The lowest and the highest id of a sorted list: only there can a merge change a shown message.
std::optional<std::pair<qint64, qint64>> idSpan(const QList<Json> &sorted);

} // namespace ConversationMessages
