/*
 * Binds a course's learning file to its JSON field table: both dates are required and the ids,
 * file path, title and description are defaulted.
 */
#include "ListItem/InstituteBranchCourseFileList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<InstituteBranchCourseFileList> instituteBranchCourseFileListFields[] = {
    JSON_FIELDS(InstituteBranchCourseFileList, defaulted, instituteBranchCourseFileId, instituteBranchCourseId, file,
                title, description),
    JSON_FIELDS(InstituteBranchCourseFileList, required, createDate, updateDate),
};
} // namespace

JSON_RECORD_TABLE(InstituteBranchCourseFileList, instituteBranchCourseFileListFields);
