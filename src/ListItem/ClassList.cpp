#include "ListItem/ClassList.h"

#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/JsonFields.h"
#include "ListItem/StudentList.h"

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

ClassList ClassList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "ClassList");
    ClassList record;
    record.classId = JsonFields::intOr(object, "classId");
    record.instituteBranchId = JsonFields::intOr(object, "instituteBranchId");
    record.levelId = JsonFields::intOr(object, "levelId");
    record.name = JsonFields::textOr(object, "name");
    record.employeeId = JsonFields::intOr(object, "employeeId");
    const int status = JsonFields::intOr(object, "classStatus");
    if (status < 0 || status > 2)
        JsonFields::fail("classStatus", "an index from 0 to 2");
    record.classStatus = ClassStatus(status);
    record.startDate = JsonFields::textOr(object, "startDate");
    record.endDate = JsonFields::textOr(object, "endDate");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    record.classTimes = JsonFields::listOr<ClassTimeList>(object, "classTimes");
    record.classStudents = JsonFields::listOr<ClassStudentList>(object, "classStudents");
    record.classFiles = JsonFields::listOr<ClassFileList>(object, "classFiles");
    record.level = JsonFields::recordOr<LevelList>(object, "level");
    record.employee = JsonFields::recordOr<EmployeeList>(object, "employee");
    record.instituteBranch = JsonFields::recordOr<InstituteBranchList>(object, "instituteBranch");
    return record;
}

QList<ClassList> ClassList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<ClassList>(answer);
}

Json ClassList::toJson() const
{
    Json json = Json::object();
    json["classId"] = classId;
    json["instituteBranchId"] = instituteBranchId;
    json["levelId"] = levelId;
    json["name"] = JsonFields::text(name);
    json["employeeId"] = employeeId;
    json["classStatus"] = int(classStatus);
    json["startDate"] = JsonFields::text(startDate);
    json["endDate"] = JsonFields::text(endDate);
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    json["classTimes"] = JsonFields::listJson(classTimes);
    json["classStudents"] = JsonFields::listJson(classStudents);
    json["classFiles"] = JsonFields::listJson(classFiles);
    json["level"] = JsonFields::recordJson(level);
    json["employee"] = JsonFields::recordJson(employee);
    json["instituteBranch"] = JsonFields::recordJson(instituteBranch);
    return json;
}
