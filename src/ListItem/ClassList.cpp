/*
 * Names the class statuses and declares, through the field table, how a ClassList is read from
 * JSON.
 */
#include "ListItem/ClassList.h"

#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/StudentList.h"
#include "Server/JsonFields.h"

QString classStatusName(ClassStatus status)
{
    switch (status) {
    case ClassStatus::hold:
        return QStringLiteral("ClassStatus.hold");
    case ClassStatus::cancel:
        return QStringLiteral("ClassStatus.cancel");
    case ClassStatus::finish:
        return QStringLiteral("ClassStatus.finish");
    }
    return {};
}

namespace {
ClassStatus classStatusOf(const Json &object, const char *key)
{
    const int status = JsonFields::intOr(object, key);
    // A value outside 0..2 fails the read rather than producing a ClassStatus that classStatusName
    // cannot name.
    if (status < 0 || status > 2)
        JsonFields::fail(key, "an index from 0 to 2");
    return ClassStatus(status);
}

// Each entry names members and whether they may be missing. createDate and updateDate are
// required; every other member, the nested records included, is defaulted.
const JsonFields::Field<ClassList> classListFields[] = {
    JSON_FIELDS(ClassList, defaulted, classId, instituteBranchId, levelId, name, employeeId),
    JSON_CUSTOM_FIELD(ClassList, classStatus, classStatusOf),
    JSON_FIELDS(ClassList, defaulted, startDate, endDate),
    JSON_FIELDS(ClassList, required, createDate, updateDate),
    JSON_FIELDS(ClassList, defaulted, classTimes, classStudents, classFiles, level, employee, instituteBranch),
};
} // namespace

JSON_RECORD_TABLE(ClassList, classListFields);
