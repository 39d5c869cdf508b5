/*
 * Binds a branch to its JSON field table; unlike the other records every scalar field is required,
 * and only the four nested lists default. Special members are defined here, where all four nested
 * types are complete.
 */
#include "ListItem/InstituteBranchList.h"

#include "ListItem/ClassList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/StudentList.h"
#include "Server/JsonFields.h"

JSON_RECORD_DEFAULT_SPECIAL_MEMBERS(InstituteBranchList);

namespace {
const JsonFields::Field<InstituteBranchList> instituteBranchListFields[] = {
    JSON_FIELDS(InstituteBranchList, required, instituteBranchId, instituteId, name, address, phone, codePosti,
                createDate, updateDate),
    JSON_FIELDS(InstituteBranchList, defaulted, instituteBranchCourses, employees, students, classes),
};
} // namespace

JSON_RECORD_TABLE(InstituteBranchList, instituteBranchListFields);
