#include "ListItem/ClassTimeList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<ClassTimeList> classTimeListFields[] = {
    JsonFields::required<&ClassTimeList::classTimeId>("classTimeId"),
    JsonFields::required<&ClassTimeList::classId>("classId"),
    JsonFields::required<&ClassTimeList::day>("day"),
    JsonFields::required<&ClassTimeList::fromTime>("fromTime"),
    JsonFields::required<&ClassTimeList::toTime>("toTime"),
    JsonFields::required<&ClassTimeList::createDate>("createDate"),
    JsonFields::required<&ClassTimeList::updateDate>("updateDate"),
};
} // namespace

ClassTimeList ClassTimeList::fromJson(const Json &json)
{
    return JsonFields::read(json, "ClassTimeList", classTimeListFields);
}

QList<ClassTimeList> ClassTimeList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<ClassTimeList>(answer);
}

Json ClassTimeList::toJson() const
{
    return JsonFields::write(*this, classTimeListFields);
}
