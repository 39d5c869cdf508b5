/*
 * Binds a class level to its JSON field table; every field is required.
 */
#include "ListItem/LevelList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<LevelList> levelListFields[] = {
    JSON_FIELDS(LevelList, required, levelId, instituteId, name, createDate, updateDate),
};
} // namespace

JSON_RECORD_TABLE(LevelList, levelListFields);
