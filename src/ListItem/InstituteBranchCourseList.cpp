/*
 * Binds a course to its JSON field table: the two dates are required, while scalar fields and the
 * nested teacher, branch and file list are all defaulted.
 */
#include "ListItem/InstituteBranchCourseList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<InstituteBranchCourseList> instituteBranchCourseListFields[] = {
    JSON_FIELDS(InstituteBranchCourseList, defaulted, instituteBranchCourseId, employeeId, instituteBranchId, title,
                description, priceTotal),
    JSON_FIELDS(InstituteBranchCourseList, required, createDate, updateDate),
    JSON_FIELDS(InstituteBranchCourseList, defaulted, employee, instituteBranch, instituteBranchCourseFiles),
};
} // namespace

JSON_RECORD_TABLE(InstituteBranchCourseList, instituteBranchCourseListFields);
