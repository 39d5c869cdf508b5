#include "ListItem/LevelList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<LevelList> levelListFields[] = {
    JsonFields::required<&LevelList::levelId>("levelId"),
    JsonFields::required<&LevelList::instituteId>("instituteId"),
    JsonFields::required<&LevelList::name>("name"),
    JsonFields::required<&LevelList::createDate>("createDate"),
    JsonFields::required<&LevelList::updateDate>("updateDate"),
};
} // namespace

JSON_RECORD_TABLE(LevelList, levelListFields);
