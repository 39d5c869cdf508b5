/*
 * Declares how a ClassTimeList is read from JSON; every member is required, so a weekly time
 * missing any of them fails.
 */
#include "ListItem/ClassTimeList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<ClassTimeList> classTimeListFields[] = {
    JSON_FIELDS(ClassTimeList, required, classTimeId, classId, day, fromTime, toTime, createDate, updateDate),
};
} // namespace

JSON_RECORD_TABLE(ClassTimeList, classTimeListFields);
