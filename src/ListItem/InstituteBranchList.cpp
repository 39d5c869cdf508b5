#include "ListItem/InstituteBranchList.h"

#include "ListItem/ClassList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/JsonFields.h"
#include "ListItem/StudentList.h"

InstituteBranchList::InstituteBranchList() = default;
InstituteBranchList::InstituteBranchList(const InstituteBranchList &) = default;
InstituteBranchList::InstituteBranchList(InstituteBranchList &&) noexcept = default;
InstituteBranchList &InstituteBranchList::operator=(const InstituteBranchList &) = default;
InstituteBranchList &InstituteBranchList::operator=(InstituteBranchList &&) noexcept = default;
InstituteBranchList::~InstituteBranchList() = default;

InstituteBranchList InstituteBranchList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "InstituteBranchList");
    InstituteBranchList record;
    record.instituteBranchId = JsonFields::requiredInt(object, "instituteBranchId");
    record.instituteId = JsonFields::requiredInt(object, "instituteId");
    record.name = JsonFields::requiredText(object, "name");
    record.address = JsonFields::requiredText(object, "address");
    record.phone = JsonFields::requiredText(object, "phone");
    record.codePosti = JsonFields::requiredText(object, "codePosti");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    record.instituteBranchCourses = JsonFields::listOr<InstituteBranchCourseList>(object, "instituteBranchCourses");
    record.employees = JsonFields::listOr<EmployeeList>(object, "employees");
    record.students = JsonFields::listOr<StudentList>(object, "students");
    record.classes = JsonFields::listOr<ClassList>(object, "classes");
    return record;
}

QList<InstituteBranchList> InstituteBranchList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<InstituteBranchList>(answer);
}

Json InstituteBranchList::toJson() const
{
    Json json = Json::object();
    json["instituteBranchId"] = instituteBranchId;
    json["instituteId"] = instituteId;
    json["name"] = JsonFields::text(name);
    json["address"] = JsonFields::text(address);
    json["phone"] = JsonFields::text(phone);
    json["codePosti"] = JsonFields::text(codePosti);
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    json["instituteBranchCourses"] = JsonFields::listJson(instituteBranchCourses);
    json["employees"] = JsonFields::listJson(employees);
    json["students"] = JsonFields::listJson(students);
    json["classes"] = JsonFields::listJson(classes);
    return json;
}
