#include "ListItem/ClassTimeList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<ClassTimeList> classTimeListFields[] = {
    JsonFields::required<&ClassTimeList::classTimeId>("classTimeId"),
    JsonFields::required<&ClassTimeList::classId>("classId"),
    JsonFields::required<&ClassTimeList::day>("day"),
    JsonFields::required<&ClassTimeList::fromTime>("fromTime"),
    JsonFields::required<&ClassTimeList::toTime>("toTime"),
    JsonFields::required<&ClassTimeList::createDate>("createDate"),
    JsonFields::required<&ClassTimeList::updateDate>("updateDate"),
};
} // namespace

JSON_RECORD_TABLE(ClassTimeList, classTimeListFields);
