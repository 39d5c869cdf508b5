#pragma once

#include <QByteArray>
#include <QString>
#include <QtCore/qtypeinfo.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

// JSON as the client sends and reads it: keys keep their order, and integers stay apart from
// fractions (12 is not 12.0).
using Json = nlohmann::ordered_json;

// Json converts itself to any type on request, so asking whether QDebug can print it tries
// each of QDebug's operands; on Windows one of them is the incomplete MSG, and the conversion
// then fails to compile where it should only not match. A Json metatype has no QDebug output
// (none of the operands was ever a match): say so, so that the question is never asked.
QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE
template <> struct QTypeTraits::has_ostream_operator<QDebug, Json, void> : std::false_type {
};

// An answer that arrived but could not be read: not JSON, not UTF-8, or not of the expected
// shape. Its text is what the user sees.
class FormatFailure : public std::runtime_error
{
public:
    FormatFailure() : std::runtime_error(Text) {}
    // The detail is for the debug console only; the user always sees the fixed text.
    explicit FormatFailure(std::string detail) : std::runtime_error(Text), _detail(std::move(detail)) {}

    const std::string &detail() const { return _detail; }

    static constexpr const char *Text = "پاسخ سرور قابل خواندن نبود.";

private:
    std::string _detail;
};

namespace JsonText {

inline std::string toStd(const QString &text)
{
    return text.toStdString();
}
inline QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// Far deeper than any real answer. Copying or writing out a value recurses once per level, so
// parse refuses deeper nesting before anything can overflow the stack on it.
inline constexpr int MaxDepth = 256;

// Whether brackets outside strings nest deeper than MaxDepth: exact for valid JSON, and the
// parser refuses anything else anyway. A scan costs a small part of a parse.
inline bool nestsTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    for (const char *p = bytes.constBegin(), *end = bytes.constEnd(); p != end; ++p) {
        if (inString) {
            if (*p == '\\') {
                // The escaped character, a quote too, stays inside the string.
                if (++p == end)
                    break;
            } else if (*p == '"') {
                inString = false;
            }
        } else if (*p == '"') {
            inString = true;
        } else if (*p == '[' || *p == '{') {
            if (++depth > MaxDepth)
                return true;
        } else if (*p == ']' || *p == '}') {
            --depth;
        }
    }
    return false;
}

// The value of `key`, or null when the key is absent or `map` is not an object: the readers of
// plain JSON maps take each key with its default where they use it.
inline const Json &field(const Json &map, const char *key)
{
    static const Json absent;
    if (!map.is_object())
        return absent;
    const auto found = map.find(key);
    return found == map.end() ? absent : *found;
}

// Parses bytes as JSON; invalid UTF-8 or JSON throws FormatFailure.
inline Json parse(const QByteArray &bytes)
{
    if (nestsTooDeep(bytes))
        throw FormatFailure("nested deeper than " + std::to_string(MaxDepth) + " levels");
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::parse_error &e) {
        // The parser's own message quotes what it read, and a body may hold secrets: the
        // offset alone.
        throw FormatFailure("not JSON: stopped at byte " + std::to_string(e.byte));
    } catch (const nlohmann::json::exception &) {
        throw FormatFailure("not JSON");
    }
}

// Compact UTF-8 text of a value; invalid UTF-8 inside strings is replaced, never thrown.
inline QByteArray dump(const Json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A value as a text: null is the empty text, a string its content, anything else its JSON text.
inline QString textOf(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromUtf8(dump(value));
}

} // namespace JsonText
