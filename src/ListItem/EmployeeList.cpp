#include "ListItem/EmployeeList.h"

#include "ListItem/ClassList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "Server/JsonFields.h"

JSON_RECORD_DEFAULT_SPECIAL_MEMBERS(EmployeeList);

namespace {
const JsonFields::Field<EmployeeList> employeeListFields[] = {
    JsonFields::defaulted<&EmployeeList::employeeId>("employeeId"),
    JsonFields::defaulted<&EmployeeList::instituteId>("instituteId"),
    JsonFields::defaulted<&EmployeeList::code>("code"),
    JsonFields::defaulted<&EmployeeList::name>("name"),
    JsonFields::defaulted<&EmployeeList::lastName>("lastName"),
    JsonFields::defaulted<&EmployeeList::userName>("userName"),
    JsonFields::defaulted<&EmployeeList::password>("password"),
    JsonFields::defaulted<&EmployeeList::mobile>("mobile"),
    JsonFields::defaulted<&EmployeeList::salt>("salt"),
    JsonFields::defaulted<&EmployeeList::codemeli>("codemeli"),
    JsonFields::defaulted<&EmployeeList::typeEmployee>("typeEmployee"),
    JsonFields::required<&EmployeeList::createDate>("createDate"),
    JsonFields::required<&EmployeeList::updateDate>("updateDate"),
    JsonFields::defaulted<&EmployeeList::instituteBranchCourses>("instituteBranchCourses"),
    JsonFields::defaulted<&EmployeeList::classes>("classes"),
};
} // namespace

JSON_RECORD_TABLE(EmployeeList, employeeListFields);
