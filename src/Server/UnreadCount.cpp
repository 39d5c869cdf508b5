#include "Server/UnreadCount.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Server/Addresses.h"
#include "Server/Json.h"
#include "Server/Transport.h"

namespace UnreadCount {

QCoro::Task<std::optional<int>> fetch(std::chrono::milliseconds deadline)
{
    Transport::Request request;
    request.url = QUrl(Addresses::BaseUrl + Path);
    request.token = Transport::Token::Required;
    request.deadlines = TransferDeadlines::Limits{deadline, deadline, deadline};
    const Transport::Exchange exchange = co_await Transport::exchange(std::move(request));
    if (!exchange.answered() || exchange.status != 200)
        co_return std::nullopt;
    co_return sum(exchange.body);
}

std::optional<int> sum(const QByteArray &body)
{
    Json answer;
    try {
        answer = JsonText::parse(body);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!answer.is_object())
        return std::nullopt;
    const auto items = answer.find("items");
    if (items != answer.end() && !items->is_null() && !items->is_array())
        return std::nullopt;
    // Counts far outside what a badge can show are held in range rather than overflowed.
    constexpr double Limit = 1e12;
    double total = 0;
    if (items != answer.end() && items->is_array()) {
        for (const Json &entry : *items) {
            if (!entry.is_object())
                return std::nullopt;
            const auto count = entry.find("unreadCount");
            if (count == entry.end() || count->is_null())
                continue;
            if (!count->is_number())
                return std::nullopt;
            double value = 0;
            if (count->is_number_unsigned())
                value = double(count->get<std::uint64_t>());
            else if (count->is_number_integer())
                value = double(count->get<std::int64_t>());
            else
                value = std::trunc(count->get<double>());
            total = std::clamp(total + std::clamp(value, -Limit, Limit), -Limit, Limit);
        }
    }
    return int(std::clamp(total, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace UnreadCount
