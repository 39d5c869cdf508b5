/*
 * Reads values out of the learning road's JSON answers with a default for every miss, and throws
 * only for lists. listOf checks that a value is null or an array of objects before it takes any
 * element. keyedList puts the key before any failure it reports, and rows and takeRows are the
 * public ways into the two. The scalar readers turn a value into text, a flag or a 64-bit whole
 * number, and number formats a value for display in Persian digits.
 */
#include "Server/LearningRead.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "Platform/Digits.h"
#include "Server/LearningApi.h"

namespace LearningRead {

namespace {
// Checks the shape of a list first, then copies or moves its elements.
template <typename Value> QList<Json> listOf(Value &&value)
{
    QList<Json> result;
    if (value.is_null())
        return result;
    if (!value.is_array())
        throw FormatFailure("expected a list");
    // Every element is checked before any is taken, so a throw leaves a source that would be moved
    // from untouched: takeRows never loses half a list.
    for (std::size_t i = 0; i < value.size(); ++i)
        if (!value[i].is_object())
            throw FormatFailure("[" + std::to_string(i) + "]: expected an object");
    result.reserve(qsizetype(value.size()));
    for (auto &element : value) {
        // A const source is copied; a non-const one, as takeRows forwards it, gives up its
        // elements.
        if constexpr (std::is_const_v<std::remove_reference_t<Value>>)
            result.append(element);
        else
            result.append(std::move(element));
    }
    return result;
}

template <typename Value> QList<Json> keyedList(const char *key, Value &&value)
{
    try {
        return listOf(std::forward<Value>(value));
    } catch (const FormatFailure &e) {
        // Example: the key "items" and an inner "[2]: expected an object" make "items: [2]:
        // expected an object".
        throw FormatFailure(std::string(key) + ": " + e.detail());
    }
}
} // namespace

QList<Json> rows(const Json &value)
{
    return listOf(value);
}

QList<Json> rows(const Json &map, const char *key)
{
    return keyedList(key, field(map, key));
}

QList<Json> takeRows(Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto found = map.find(key);
    if (found == map.end())
        return {};
    QList<Json> result = keyedList(key, std::move(*found));
    *found = nullptr;
    return result;
}

std::optional<QString> text(const Json &map, const char *key)
{
    const Json &value = field(map, key);
    if (value.is_null())
        return std::nullopt;
    return JsonText::textOf(value);
}

QString textOr(const Json &map, const char *key)
{
    return text(map, key).value_or(QString());
}

bool isTrue(const Json &map, const char *key)
{
    const Json &value = field(map, key);
    return value.is_boolean() && value.get<bool>();
}

std::optional<qint64> integer(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        // Example: 2^63 arrives unsigned, exceeds qint64's maximum and gives none.
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(n);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<qint64> wholeNumber(const Json &value)
{
    if (!value.is_number_float())
        return integer(value);
    const double n = value.get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(n) || std::floor(n) != n || n < -9.2233720368547758e18 || n >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(n);
}

QString number(const Json &value)
{
    if (value.is_null())
        return NoNumber;
    QString digits;
    if (value.is_number_float()) {
        const double n = value.get<double>();
        // Example: 17.5 shows as "17.50" and 4.0 as "4".
        digits = std::floor(n) == n ? QString::number(n, 'f', 0) : QString::number(n, 'f', 2);
    } else {
        digits = JsonText::textOf(value);
    }
    return Digits::persian(digits);
}

QString errorText(const std::exception &failure, const QString &fallback)
{
    if (const auto *learning = dynamic_cast<const LearningFormatError *>(&failure))
        return learning->message;
    return fallback;
}

} // namespace LearningRead
