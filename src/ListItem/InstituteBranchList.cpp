#include "ListItem/InstituteBranchList.h"

#include "ListItem/ClassList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/StudentList.h"
#include "Server/JsonFields.h"

JSON_RECORD_DEFAULT_SPECIAL_MEMBERS(InstituteBranchList);

namespace {
const JsonFields::Field<InstituteBranchList> instituteBranchListFields[] = {
    JsonFields::required<&InstituteBranchList::instituteBranchId>("instituteBranchId"),
    JsonFields::required<&InstituteBranchList::instituteId>("instituteId"),
    JsonFields::required<&InstituteBranchList::name>("name"),
    JsonFields::required<&InstituteBranchList::address>("address"),
    JsonFields::required<&InstituteBranchList::phone>("phone"),
    JsonFields::required<&InstituteBranchList::codePosti>("codePosti"),
    JsonFields::required<&InstituteBranchList::createDate>("createDate"),
    JsonFields::required<&InstituteBranchList::updateDate>("updateDate"),
    JsonFields::defaulted<&InstituteBranchList::instituteBranchCourses>("instituteBranchCourses"),
    JsonFields::defaulted<&InstituteBranchList::employees>("employees"),
    JsonFields::defaulted<&InstituteBranchList::students>("students"),
    JsonFields::defaulted<&InstituteBranchList::classes>("classes"),
};
} // namespace

JSON_RECORD_TABLE(InstituteBranchList, instituteBranchListFields);
