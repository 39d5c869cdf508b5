#pragma once

// What a record's fields are made of (texts, instants, nested lists and records): a record's
// header includes this header and the records it holds, nothing else.
#include <QList>
#include <QString>

#include <optional>

#include "Server/Instant.h"
#include "Server/Json.h"

namespace JsonFields {
template <typename R> struct Table;
}

// What every record of the server offers, all from the one table of its fields that the record
// declares as `static const JsonFields::Table<R> jsonTable;` and defines in its source file,
// where it also instantiates this: `JSON_RECORD_TABLE(LevelList, levelListFields);` does both.
template <typename R> class JsonRecord
{
public:
    // Throws FormatFailure when the object does not fit.
    static R fromJson(const Json &json);
    // A bare JSON array of objects; one bad element fails the whole list.
    static QList<R> listFromJson(const Json &answer);
    Json toJson() const;
};

// A record that holds records its header only declares (they hold it in turn) cannot have its
// copy, move and destruction made where it is declared: JSON_RECORD_SPECIAL_MEMBERS(R) declares
// them in the class, and JSON_RECORD_DEFAULT_SPECIAL_MEMBERS(R) defaults them in its source
// file, where the nested records are complete. (A type in a declaration takes no parentheses.)
// NOLINTBEGIN(bugprone-macro-parentheses)
#define JSON_RECORD_SPECIAL_MEMBERS(R)                                                                                 \
    R();                                                                                                               \
    R(const R &);                                                                                                      \
    R(R &&) noexcept;                                                                                                  \
    R &operator=(const R &);                                                                                           \
    R &operator=(R &&) noexcept;                                                                                       \
    ~R()

#define JSON_RECORD_DEFAULT_SPECIAL_MEMBERS(R)                                                                         \
    R::R() = default;                                                                                                  \
    R::R(const R &) = default;                                                                                         \
    R::R(R &&) noexcept = default;                                                                                     \
    R &R::operator=(const R &) = default;                                                                              \
    R &R::operator=(R &&) noexcept = default;                                                                          \
    R::~R() = default
// NOLINTEND(bugprone-macro-parentheses)
