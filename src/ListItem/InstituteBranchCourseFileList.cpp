#include "ListItem/InstituteBranchCourseFileList.h"

#include "ListItem/JsonFields.h"

InstituteBranchCourseFileList InstituteBranchCourseFileList::fromJson(const Json &json)
{
    const Json &object = JsonFields::object(json, "InstituteBranchCourseFileList");
    InstituteBranchCourseFileList record;
    record.instituteBranchCourseFileId = JsonFields::intOr(object, "instituteBranchCourseFileId");
    record.instituteBranchCourseId = JsonFields::intOr(object, "instituteBranchCourseId");
    record.file = JsonFields::textOr(object, "file");
    record.title = JsonFields::textOr(object, "title");
    record.description = JsonFields::textOr(object, "description");
    record.createDate = JsonFields::requiredDateTime(object, "createDate");
    record.updateDate = JsonFields::requiredDateTime(object, "updateDate");
    return record;
}

QList<InstituteBranchCourseFileList> InstituteBranchCourseFileList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<InstituteBranchCourseFileList>(answer);
}

Json InstituteBranchCourseFileList::toJson() const
{
    Json json = Json::object();
    json["instituteBranchCourseFileId"] = instituteBranchCourseFileId;
    json["instituteBranchCourseId"] = instituteBranchCourseId;
    json["file"] = JsonFields::text(file);
    json["title"] = JsonFields::text(title);
    json["description"] = JsonFields::text(description);
    json["createDate"] = JsonFields::text(createDate.toIso());
    json["updateDate"] = JsonFields::text(updateDate.toIso());
    return json;
}
