/*
 * Typed readers for the fields of a JSON object. Each required reader throws FormatFailure, naming
 * the key and the kind it expected, when the key is absent, null or of another kind. Each fallback
 * reader returns its fallback only when the key is absent or null, and a value of the wrong kind
 * still throws. NestingGuard counts nested record reads per thread and refuses depth beyond a
 * fixed limit.
 */
#include "Server/JsonFields.h"

#include <limits>

namespace JsonFields {

// Always throws; the message names the key and the expected kind, never the value read.
void fail(const char *key, const char *expected)
{
    throw FormatFailure(std::string("field \"") + key + "\": expected " + expected);
}

const Json &object(const Json &value, const char *what)
{
    if (!value.is_object())
        throw FormatFailure(std::string(what) + ": expected an object");
    return value;
}

// Null counts as absent, so fallback readers fall back on it and required readers fail on it.
const Json *present(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

namespace {
// Each thread keeps its own count, raised by a guard's constructor and lowered by its destructor.
thread_local int nestingDepth = 0;
constexpr int MaxNesting = 32;
} // namespace

NestingGuard::NestingGuard(const char *key)
{
    // The check comes before the increment: a guard that throws is never constructed, its
    // destructor never runs, and the count stays balanced. The 33rd nested guard throws.
    if (nestingDepth >= MaxNesting)
        fail(key, "less deeply nested records");
    ++nestingDepth;
}

NestingGuard::~NestingGuard()
{
    --nestingDepth;
}

namespace {

const Json &requiredValue(const Json &object, const char *key, const char *expected)
{
    const Json *value = present(object, key);
    if (!value)
        fail(key, expected);
    return *value;
}

// nlohmann keeps 12 and 12.0 apart: only the integer kinds are integers here.
template <typename Integer> Integer toInteger(const Json &value, const char *key)
{
    // Only the upper bound can fail here: 3000000000 read as int fails, since it is above
    // 2147483647.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<Integer>::max()))
            fail(key, "an integer in range");
        return Integer(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        // For qint64 every signed 64-bit value fits, so only narrower types are checked.
        if constexpr (sizeof(Integer) < sizeof(std::int64_t)) {
            if (number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max())
                fail(key, "an integer in range");
        }
        return Integer(number);
    }
    // A fraction such as 12.0 or a numeric text such as "12" ends here.
    fail(key, "an integer");
}

QString toText(const Json &value, const char *key)
{
    if (!value.is_string())
        fail(key, "a text");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

bool toBool(const Json &value, const char *key)
{
    if (!value.is_boolean())
        fail(key, "a boolean");
    return value.get<bool>();
}

double toDouble(const Json &value, const char *key)
{
    // Integers are accepted too and read as double.
    if (!value.is_number())
        fail(key, "a number");
    return value.get<double>();
}

Instant toDateTime(const Json &value, const char *key)
{
    // A date-time must be a JSON string that parseIso accepts.
    const auto instant = Instant::parseIso(toText(value, key));
    if (!instant)
        fail(key, "an ISO 8601 date-time");
    return *instant;
}

} // namespace

int requiredInt(const Json &object, const char *key)
{
    return toInteger<int>(requiredValue(object, key, "an integer"), key);
}

int intOr(const Json &object, const char *key, int fallback)
{
    const Json *value = present(object, key);
    return value ? toInteger<int>(*value, key) : fallback;
}

qint64 int64Or(const Json &object, const char *key, qint64 fallback)
{
    const Json *value = present(object, key);
    return value ? toInteger<qint64>(*value, key) : fallback;
}

QString requiredText(const Json &object, const char *key)
{
    return toText(requiredValue(object, key, "a text"), key);
}

QString textOr(const Json &object, const char *key, const QString &fallback)
{
    const Json *value = present(object, key);
    return value ? toText(*value, key) : fallback;
}

bool requiredBool(const Json &object, const char *key)
{
    return toBool(requiredValue(object, key, "a boolean"), key);
}

bool boolOr(const Json &object, const char *key, bool fallback)
{
    const Json *value = present(object, key);
    return value ? toBool(*value, key) : fallback;
}

double requiredDouble(const Json &object, const char *key)
{
    return toDouble(requiredValue(object, key, "a number"), key);
}

double doubleOr(const Json &object, const char *key, double fallback)
{
    const Json *value = present(object, key);
    return value ? toDouble(*value, key) : fallback;
}

Instant requiredDateTime(const Json &object, const char *key)
{
    return toDateTime(requiredValue(object, key, "an ISO 8601 date-time"), key);
}

Instant dateTimeOrNow(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    // An absent or null value gives the local time at the moment of each call.
    return value ? toDateTime(*value, key) : Instant::now();
}

} // namespace JsonFields
