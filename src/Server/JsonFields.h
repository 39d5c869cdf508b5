#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "Server/Instant.h"
#include "Server/Json.h"
#include "Server/JsonRecord.h"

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

// Each element of a JSON array read by T::fromJson; one bad element fails the whole list.
template <typename T> QList<T> elementsOf(const Json &array)
{
    QList<T> items;
    items.reserve(qsizetype(array.size()));
    for (const Json &element : array)
        items.append(T::fromJson(element));
    return items;
}

// A nested list: missing or null gives an empty list, otherwise an array of objects, each
// read by T::fromJson; one bad element fails the whole list.
template <typename T> QList<T> listOr(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return {};
    if (!value->is_array())
        fail(key, "a list");
    const NestingGuard guard(key);
    return elementsOf<T>(*value);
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
    return elementsOf<T>(answer);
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

// A record's fields as one table that both reads and writes it, so that each record names
// each field once, its key being its member's name (JSON_FIELDS, JSON_CUSTOM_FIELD below):
//   const JsonFields::Field<LevelList> levelListFields[] = {
//       JSON_FIELDS(LevelList, required, levelId, instituteId),
//       JSON_FIELDS(LevelList, defaulted, name),
//       JSON_CUSTOM_FIELD(LevelList, kind, readKind), ...};
//   JSON_RECORD_TABLE(LevelList, levelListFields); // jsonTable, and JsonRecord's functions from it
// Fields are read in table order (the first bad one fails the record) and written in table
// order (keys keep their order). A required field must be present and not null; a defaulted
// one gives its type's default when missing or null (a date-time: now); nested lists and
// records are always defaulted. Enumerations travel as their index.
template <typename R> struct Field {
    const char *key;
    void (*read)(const Json &object, const char *key, R &record);
    void (*write)(const R &record, const char *key, Json &json);
};

template <typename M> struct MemberOf;
template <typename R, typename V> struct MemberOf<V R::*> {
    using Record = R;
    using Value = V;
};

template <typename T> struct IsList : std::false_type {
};
template <typename T> struct IsList<QList<T>> : std::true_type {
};
template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

template <typename V> V readValue(const Json &object, const char *key, bool isRequired)
{
    if constexpr (std::is_same_v<V, int>)
        return isRequired ? requiredInt(object, key) : intOr(object, key);
    else if constexpr (std::is_same_v<V, qint64>)
        return int64Or(object, key);
    else if constexpr (std::is_same_v<V, QString>)
        return isRequired ? requiredText(object, key) : textOr(object, key);
    else if constexpr (std::is_same_v<V, bool>)
        return isRequired ? requiredBool(object, key) : boolOr(object, key);
    else if constexpr (std::is_same_v<V, double>)
        return isRequired ? requiredDouble(object, key) : doubleOr(object, key);
    else if constexpr (std::is_same_v<V, Instant>)
        return isRequired ? requiredDateTime(object, key) : dateTimeOrNow(object, key);
    else if constexpr (IsList<V>::value)
        return listOr<typename V::value_type>(object, key);
    else
        return recordOr<typename V::value_type>(object, key);
}

template <typename V> Json writeValue(const V &value)
{
    if constexpr (std::is_same_v<V, QString>)
        return text(value);
    else if constexpr (std::is_same_v<V, Instant>)
        return text(value.toIso());
    else if constexpr (std::is_enum_v<V>)
        return int(value);
    else if constexpr (IsList<V>::value)
        return listJson(value);
    else if constexpr (IsOptional<V>::value)
        return recordJson(value);
    else
        return value;
}

// Every field writes its member the same way, whichever way it reads it.
template <auto Member>
void writeMember(const typename MemberOf<decltype(Member)>::Record &record, const char *key, Json &json)
{
    json[key] = writeValue(record.*Member);
}

template <auto Member, bool IsRequired> constexpr auto plainField(const char *key)
{
    using R = typename MemberOf<decltype(Member)>::Record;
    using V = typename MemberOf<decltype(Member)>::Value;
    static_assert(!IsRequired || !(std::is_same_v<V, qint64> || IsList<V>::value || IsOptional<V>::value),
                  "amounts, nested lists and nested records are read as defaulted fields");
    return Field<R>{key,
                    [](const Json &object, const char *name, R &record) {
                        record.*Member = readValue<V>(object, name, IsRequired);
                    },
                    &writeMember<Member>};
}

template <auto Member> constexpr auto required(const char *key)
{
    return plainField<Member, true>(key);
}

template <auto Member> constexpr auto defaulted(const char *key)
{
    return plainField<Member, false>(key);
}

// A field read its own way: Read(object, key) gives the member's value.
template <auto Member, auto Read> constexpr auto custom(const char *key)
{
    using R = typename MemberOf<decltype(Member)>::Record;
    return Field<R>{key, [](const Json &object, const char *name, R &record) { record.*Member = Read(object, name); },
                    &writeMember<Member>};
}

// NOLINTBEGIN(bugprone-macro-parentheses): R is a type, kind a function's name and member a
// member's name, never expressions.

// Fields of one kind (required, defaulted), each keyed by its member's name: a row
// JSON_FIELDS(R, kind, a, b) expands to
//   JsonFields::kind<&R::a>("a"), JsonFields::kind<&R::b>("b")
// (each member after the first is handed on by one more rescan: up to 86 members).
#define JSON_FIELDS(R, kind, ...) __VA_OPT__(JSON_FIELDS_RESCAN(JSON_FIELDS_NEXT(R, kind, __VA_ARGS__)))
#define JSON_FIELDS_NEXT(R, kind, member, ...)                                                                         \
    JsonFields::kind<&R::member>(#member) __VA_OPT__(, JSON_FIELDS_AGAIN JSON_FIELDS_PARENS(R, kind, __VA_ARGS__))
#define JSON_FIELDS_PARENS ()
#define JSON_FIELDS_AGAIN() JSON_FIELDS_NEXT
#define JSON_FIELDS_RESCAN(...)                                                                                        \
    JSON_FIELDS_RESCAN16(JSON_FIELDS_RESCAN16(JSON_FIELDS_RESCAN16(JSON_FIELDS_RESCAN16(__VA_ARGS__))))
#define JSON_FIELDS_RESCAN16(...)                                                                                      \
    JSON_FIELDS_RESCAN4(JSON_FIELDS_RESCAN4(JSON_FIELDS_RESCAN4(JSON_FIELDS_RESCAN4(__VA_ARGS__))))
#define JSON_FIELDS_RESCAN4(...)                                                                                       \
    JSON_FIELDS_RESCAN1(JSON_FIELDS_RESCAN1(JSON_FIELDS_RESCAN1(JSON_FIELDS_RESCAN1(__VA_ARGS__))))
#define JSON_FIELDS_RESCAN1(...) __VA_ARGS__

// A field read its own way, keyed by its member's name: JSON_CUSTOM_FIELD(R, member, Read)
// expands to JsonFields::custom<&R::member, Read>("member").
#define JSON_CUSTOM_FIELD(R, member, Read) JsonFields::custom<&R::member, Read>(#member)

// NOLINTEND(bugprone-macro-parentheses)

// A record's name, for the failure's detail, and the table of its fields.
template <typename R> struct Table {
    const char *what;
    std::span<const Field<R>> fields;
};

// Throws FormatFailure when json is not an object or a field does not fit.
template <typename R> R read(const Json &json, const Table<R> &table)
{
    const Json &from = object(json, table.what);
    R record;
    for (const Field<R> &field : table.fields)
        field.read(from, field.key, record);
    return record;
}

template <typename R> Json write(const R &record, const Table<R> &table)
{
    Json json = Json::object();
    for (const Field<R> &field : table.fields)
        field.write(record, field.key, json);
    return json;
}

} // namespace JsonFields

template <typename R> R JsonRecord<R>::fromJson(const Json &json)
{
    return JsonFields::read(json, R::jsonTable);
}

template <typename R> QList<R> JsonRecord<R>::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<R>(answer);
}

template <typename R> Json JsonRecord<R>::toJson() const
{
    return JsonFields::write(static_cast<const R &>(*this), R::jsonTable);
}

// The last line of a record's source file: R::jsonTable over the array `fields`, named "R" in a
// failure's detail, and JsonRecord<R> (fromJson, listFromJson, toJson) made from it here.
// NOLINTBEGIN(bugprone-macro-parentheses): R is a type and fields an array name, never expressions.
#define JSON_RECORD_TABLE(R, fields)                                                                                   \
    const JsonFields::Table<R> R::jsonTable{#R, fields};                                                               \
    template class JsonRecord<R>
// NOLINTEND(bugprone-macro-parentheses)
