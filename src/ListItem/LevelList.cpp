#include "ListItem/LevelList.h"

#include "ListItem/JsonFields.h"

LevelList LevelList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "LevelList");
    LevelList record;
    record.levelId = JsonFields::requiredInt(object, "levelId");
    record.instituteId = JsonFields::requiredInt(object, "instituteId");
    record.name = JsonFields::requiredText(object, "name");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    return record;
}

QList<LevelList> LevelList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<LevelList>(answer);
}

Json LevelList::toJson() const
{
    Json json = Json::object();
    json["levelId"] = levelId;
    json["instituteId"] = instituteId;
    json["name"] = JsonFields::text(name);
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    return json;
}
