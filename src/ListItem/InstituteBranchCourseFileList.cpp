#include "ListItem/InstituteBranchCourseFileList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<InstituteBranchCourseFileList> instituteBranchCourseFileListFields[] = {
    JsonFields::defaulted<&InstituteBranchCourseFileList::instituteBranchCourseFileId>("instituteBranchCourseFileId"),
    JsonFields::defaulted<&InstituteBranchCourseFileList::instituteBranchCourseId>("instituteBranchCourseId"),
    JsonFields::defaulted<&InstituteBranchCourseFileList::file>("file"),
    JsonFields::defaulted<&InstituteBranchCourseFileList::title>("title"),
    JsonFields::defaulted<&InstituteBranchCourseFileList::description>("description"),
    JsonFields::required<&InstituteBranchCourseFileList::createDate>("createDate"),
    JsonFields::required<&InstituteBranchCourseFileList::updateDate>("updateDate"),
};
} // namespace

InstituteBranchCourseFileList InstituteBranchCourseFileList::fromJson(const Json &json)
{
    return JsonFields::read(json, "InstituteBranchCourseFileList", instituteBranchCourseFileListFields);
}

QList<InstituteBranchCourseFileList> InstituteBranchCourseFileList::listFromJson(const Json &answer)
{
    return JsonFields::listFromJson<InstituteBranchCourseFileList>(answer);
}

Json InstituteBranchCourseFileList::toJson() const
{
    return JsonFields::write(*this, instituteBranchCourseFileListFields);
}
