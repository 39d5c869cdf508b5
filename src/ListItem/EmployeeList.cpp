#include "ListItem/EmployeeList.h"

#include "ListItem/ClassList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/JsonFields.h"

EmployeeList::EmployeeList() = default;
EmployeeList::EmployeeList(const EmployeeList &) = default;
EmployeeList::EmployeeList(EmployeeList &&) noexcept = default;
EmployeeList &EmployeeList::operator=(const EmployeeList &) = default;
EmployeeList &EmployeeList::operator=(EmployeeList &&) noexcept = default;
EmployeeList::~EmployeeList() = default;

EmployeeList EmployeeList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "EmployeeList");
    EmployeeList record;
    record.employeeId = JsonFields::intOr(object, "employeeId");
    record.instituteId = JsonFields::intOr(object, "instituteId");
    record.code = JsonFields::intOr(object, "code");
    record.name = JsonFields::textOr(object, "name");
    record.lastName = JsonFields::textOr(object, "lastName");
    record.userName = JsonFields::textOr(object, "userName");
    record.password = JsonFields::textOr(object, "password");
    record.mobile = JsonFields::textOr(object, "mobile");
    record.salt = JsonFields::textOr(object, "salt");
    record.codemeli = JsonFields::textOr(object, "codemeli");
    record.typeEmployee = JsonFields::intOr(object, "typeEmployee");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    record.instituteBranchCourses = JsonFields::listOr<InstituteBranchCourseList>(object, "instituteBranchCourses");
    record.classes = JsonFields::listOr<ClassList>(object, "classes");
    return record;
}

QList<EmployeeList> EmployeeList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<EmployeeList>(answer);
}

Json EmployeeList::toJson() const
{
    Json json = Json::object();
    json["employeeId"] = employeeId;
    json["instituteId"] = instituteId;
    json["code"] = code;
    json["name"] = JsonFields::text(name);
    json["lastName"] = JsonFields::text(lastName);
    json["userName"] = JsonFields::text(userName);
    json["password"] = JsonFields::text(password);
    json["mobile"] = JsonFields::text(mobile);
    json["salt"] = JsonFields::text(salt);
    json["codemeli"] = JsonFields::text(codemeli);
    json["typeEmployee"] = typeEmployee;
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    json["instituteBranchCourses"] = JsonFields::listJson(instituteBranchCourses);
    json["classes"] = JsonFields::listJson(classes);
    return json;
}
