#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <string>

#include "ListItem/Instant.h"
#include "Server/Json.h"

// Strict typed reads of the fields of a server object. A required field must be present, not
// null and of its type; a defaulted field gives its default when missing or null, and still
// fails when present with another type. Every failure is a FormatFailure whose detail names
// the key, never the value (records carry passwords).
namespace JsonFields {

// The object a record is read from; anything else fails.
const Json &object(const Json &value, const char *what);

int requiredInt(const Json &object, const char *key);
int intOr(const Json &object, const char *key, int fallback = 0);
// Amounts of money reach past 32 bits.
qint64 int64Or(const Json &object, const char *key, qint64 fallback = 0);
QString requiredText(const Json &object, const char *key);
QString textOr(const Json &object, const char *key, const QString &fallback = {});
bool requiredBool(const Json &object, const char *key);
bool boolOr(const Json &object, const char *key, bool fallback = false);
// Any JSON number.
double requiredDouble(const Json &object, const char *key);
double doubleOr(const Json &object, const char *key, double fallback = 0);
// An ISO 8601 text; an unreadable text fails too.
Instant requiredDateTime(const Json &object, const char *key);
Instant dateTimeOrNow(const Json &object, const char *key);

// The value under key, or nullptr when it is missing or null.
const Json *present(const Json &object, const char *key);
[[noreturn]] void fail(const char *key, const char *expected);

// Records nest into each other (a class's teacher has classes of their own...): a hostile
// answer could nest them deep enough to exhaust the stack, so nesting has a limit.
class NestingGuard
{
public:
    explicit NestingGuard(const char *key);
    ~NestingGuard();
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;
};

// A nested list: missing or null gives an empty list, otherwise an array of objects, each
// read by T::fromJson; one bad element fails the whole list.
template <typename T> QList<T> listOr(const Json &object, const char *key)
{
    QList<T> items;
    const Json *value = present(object, key);
    if (!value)
        return items;
    if (!value->is_array())
        fail(key, "a list");
    const NestingGuard guard(key);
    items.reserve(qsizetype(value->size()));
    for (const Json &element : *value)
        items.append(T::fromJson(element));
    return items;
}

// A nested record: missing or null gives none, otherwise an object read by T::fromJson.
template <typename T> std::optional<T> recordOr(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        fail(key, "an object");
    const NestingGuard guard(key);
    return T::fromJson(*value);
}

// A whole list answer (a bare JSON array of objects).
template <typename T> QList<T> listFromJson(const Json &answer)
{
    if (!answer.is_array())
        throw FormatFailure("answer: expected a list");
    QList<T> items;
    items.reserve(qsizetype(answer.size()));
    for (const Json &element : answer)
        items.append(T::fromJson(element));
    return items;
}

inline std::string text(const QString &value)
{
    return value.toStdString();
}

template <typename T> Json listJson(const QList<T> &items)
{
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(item.toJson());
    return array;
}

template <typename T> Json recordJson(const std::optional<T> &record)
{
    return record ? record->toJson() : Json(nullptr);
}

} // namespace JsonFields
