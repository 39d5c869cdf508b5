#include "ListItem/LevelList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<LevelList> levelListFields[] = {
    JsonFields::required<&LevelList::levelId>("levelId"),
    JsonFields::required<&LevelList::instituteId>("instituteId"),
    JsonFields::required<&LevelList::name>("name"),
    JsonFields::required<&LevelList::createDate>("createDate"),
    JsonFields::required<&LevelList::updateDate>("updateDate"),
};
} // namespace

LevelList LevelList::fromJson(const Json &json)
{
    return JsonFields::read(json, "LevelList", levelListFields);
}

QList<LevelList> LevelList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<LevelList>(answer);
}

Json LevelList::toJson() const
{
    return JsonFields::write(*this, levelListFields);
}
