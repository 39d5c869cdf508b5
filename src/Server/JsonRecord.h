#pragma once

#include <QList>

#include "Server/Json.h"

namespace JsonFields {
template <typename R> struct Table;
}

// What every record of the server offers, all from the one table of its fields that the record
// declares as `static const JsonFields::Table<R> jsonTable;` and defines in its source file,
// where it also instantiates this: `template class JsonRecord<LevelList>;`.
template <typename R> class JsonRecord
{
public:
    // Throws FormatFailure when the object does not fit.
    static R fromJson(const Json &json);
    // A bare JSON array of objects; one bad element fails the whole list.
    static QList<R> listFromJson(const Json &answer);
    Json toJson() const;
};
