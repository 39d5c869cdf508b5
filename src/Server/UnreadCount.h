#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The road of the unread badge: the class chats' unread counts, asked with the bearer token
// alone. It never signs out (a 401 is one more failed poll) and never toasts.
namespace UnreadCount {

inline const QString Path = QStringLiteral("api/chat/classes");

// The sum of the unread counts, or nothing on any failure: no token (nothing is sent), no
// answer within `deadline`, a status other than 200, an answer of another shape.
QCoro::Task<std::optional<int>> fetch(std::chrono::milliseconds deadline);

// The sum over "items" of each entry's "unreadCount" (absent or null adds 0, a fraction is
// dropped), held within what an int can show; nothing when the answer is not the expected shape.
std::optional<int> sum(const QByteArray &body);

} // namespace UnreadCount
