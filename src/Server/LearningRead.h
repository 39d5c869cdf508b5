#pragma once

#include <QList>
#include <QString>

#include <exception>
#include <optional>

#include "Server/Json.h"

// Reading the learning road's answers. The learning pages keep answers as plain JSON maps and
// lists and read each key where they use it, with its default, so that no value the server
// sends can throw out of a redraw. Only `rows` throws: a list of the wrong shape fails the load.
namespace LearningRead {

using JsonText::field;

// A list of an answer: absent or null is empty; anything but an array of objects throws
// FormatFailure. The elements are copied, so the answer may go.
QList<Json> rows(const Json &value);
QList<Json> rows(const Json &map, const char *key);
// As rows, moving the elements out of `map` (a large answer is not copied).
QList<Json> takeRows(Json &map, const char *key);

// The text form of a present, non-null value (a string as it is, a number as its digits),
// else nothing.
std::optional<QString> text(const Json &map, const char *key);
// The same, with "" for nothing: names and titles.
QString textOr(const Json &map, const char *key);

// Exactly the JSON true; the text "true" or 1 is not.
bool isTrue(const Json &map, const char *key);

// A JSON integer that fits in 64 bits; a fraction, a text or a flag is none.
std::optional<qint64> integer(const Json &value);
// A JSON integer, or a fraction without a fractional part (3.0), that fits in 64 bits.
std::optional<qint64> wholeNumber(const Json &value);

// A number as the learning pages show it, in Persian digits: "—" for null or absent; a whole
// number without decimals, any other with exactly two ("17.50"); any other value its text.
QString number(const Json &value);

// What a learning page shows for a failure: the learning road's own message, else `fallback`.
QString errorText(const std::exception &failure, const QString &fallback);

inline const QString NoNumber = QStringLiteral("—");

} // namespace LearningRead
