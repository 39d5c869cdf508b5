#include "ListItem/StudentList.h"

#include "ListItem/JsonFields.h"

StudentList StudentList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "StudentList");
    StudentList record;
    record.studentId = JsonFields::intOr(object, "studentId");
    record.instituteBranchId = JsonFields::intOr(object, "instituteBranchId");
    record.name = JsonFields::textOr(object, "name");
    record.lastName = JsonFields::textOr(object, "lastName");
    record.userName = JsonFields::textOr(object, "userName");
    record.password = JsonFields::textOr(object, "password");
    record.mobile = JsonFields::textOr(object, "mobile");
    record.codePosti = JsonFields::textOr(object, "codePosti");
    record.address = JsonFields::textOr(object, "address");
    record.createDate = JsonFields::dateTimeOrNow(object, "createDate");
    record.updateDate = JsonFields::dateTimeOrNow(object, "updateDate");
    record.code = JsonFields::intOr(object, "code");
    record.codemeli = JsonFields::textOr(object, "codemeli");
    return record;
}

QList<StudentList> StudentList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<StudentList>(answer);
}

Json StudentList::toJson() const
{
    Json json = Json::object();
    json["studentId"] = studentId;
    json["instituteBranchId"] = instituteBranchId;
    json["name"] = JsonFields::text(name);
    json["lastName"] = JsonFields::text(lastName);
    json["userName"] = JsonFields::text(userName);
    json["password"] = JsonFields::text(password);
    json["mobile"] = JsonFields::text(mobile);
    json["codePosti"] = JsonFields::text(codePosti);
    json["address"] = JsonFields::text(address);
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    json["code"] = code;
    json["codemeli"] = JsonFields::text(codemeli);
    return json;
}
