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
    if (status < 0 || status > 2)
        JsonFields::fail(key, "an index from 0 to 2");
    return ClassStatus(status);
}

const JsonFields::Field<ClassList> classListFields[] = {
    JsonFields::defaulted<&ClassList::classId>("classId"),
    JsonFields::defaulted<&ClassList::instituteBranchId>("instituteBranchId"),
    JsonFields::defaulted<&ClassList::levelId>("levelId"),
    JsonFields::defaulted<&ClassList::name>("name"),
    JsonFields::defaulted<&ClassList::employeeId>("employeeId"),
    JsonFields::custom<&ClassList::classStatus, classStatusOf>("classStatus"),
    JsonFields::defaulted<&ClassList::startDate>("startDate"),
    JsonFields::defaulted<&ClassList::endDate>("endDate"),
    JsonFields::required<&ClassList::createDate>("createDate"),
    JsonFields::required<&ClassList::updateDate>("updateDate"),
    JsonFields::defaulted<&ClassList::classTimes>("classTimes"),
    JsonFields::defaulted<&ClassList::classStudents>("classStudents"),
    JsonFields::defaulted<&ClassList::classFiles>("classFiles"),
    JsonFields::defaulted<&ClassList::level>("level"),
    JsonFields::defaulted<&ClassList::employee>("employee"),
    JsonFields::defaulted<&ClassList::instituteBranch>("instituteBranch"),
};
} // namespace

JSON_RECORD_TABLE(ClassList, classListFields);
