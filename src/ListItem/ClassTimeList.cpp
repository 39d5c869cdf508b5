#include "ListItem/ClassTimeList.h"

#include "ListItem/JsonFields.h"

ClassTimeList ClassTimeList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "ClassTimeList");
    ClassTimeList record;
    record.classTimeId = JsonFields::requiredInt(object, "classTimeId");
    record.classId = JsonFields::requiredInt(object, "classId");
    record.day = JsonFields::requiredText(object, "day");
    record.fromTime = JsonFields::requiredText(object, "fromTime");
    record.toTime = JsonFields::requiredText(object, "toTime");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    return record;
}

QList<ClassTimeList> ClassTimeList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<ClassTimeList>(answer);
}

Json ClassTimeList::toJson() const
{
    Json json = Json::object();
    json["classTimeId"] = classTimeId;
    json["classId"] = classId;
    json["day"] = JsonFields::text(day);
    json["fromTime"] = JsonFields::text(fromTime);
    json["toTime"] = JsonFields::text(toTime);
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    return json;
}
