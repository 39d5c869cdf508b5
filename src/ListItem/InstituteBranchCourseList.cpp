#include "ListItem/InstituteBranchCourseList.h"

#include "ListItem/JsonFields.h"

InstituteBranchCourseList InstituteBranchCourseList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "InstituteBranchCourseList");
    InstituteBranchCourseList record;
    record.instituteBranchCourseId = JsonFields::intOr(object, "instituteBranchCourseId");
    record.employeeId = JsonFields::intOr(object, "employeeId");
    record.instituteBranchId = JsonFields::intOr(object, "instituteBranchId");
    record.title = JsonFields::textOr(object, "title");
    record.description = JsonFields::textOr(object, "description");
    record.priceTotal = JsonFields::int64Or(object, "priceTotal");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    record.employee = JsonFields::recordOr<EmployeeList>(object, "employee");
    record.instituteBranch = JsonFields::recordOr<InstituteBranchList>(object, "instituteBranch");
    record.instituteBranchCourseFiles =
        JsonFields::listOr<InstituteBranchCourseFileList>(object, "instituteBranchCourseFiles");
    return record;
}

QList<InstituteBranchCourseList> InstituteBranchCourseList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<InstituteBranchCourseList>(answer);
}

Json InstituteBranchCourseList::toJson() const
{
    Json json = Json::object();
    json["instituteBranchCourseId"] = instituteBranchCourseId;
    json["employeeId"] = employeeId;
    json["instituteBranchId"] = instituteBranchId;
    json["title"] = JsonFields::text(title);
    json["description"] = JsonFields::text(description);
    json["priceTotal"] = priceTotal;
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    json["employee"] = JsonFields::recordJson(employee);
    json["instituteBranch"] = JsonFields::recordJson(instituteBranch);
    json["instituteBranchCourseFiles"] = JsonFields::listJson(instituteBranchCourseFiles);
    return json;
}
