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

JSON_RECORD_TABLE(InstituteBranchCourseFileList, instituteBranchCourseFileListFields);
