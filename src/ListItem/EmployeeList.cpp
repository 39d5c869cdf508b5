/*
 * Binds an employee record to its JSON field table, where the two dates are required and every
 * other field, nested courses and classes included, is defaulted.
 */
#include "ListItem/EmployeeList.h"

#include "ListItem/ClassList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "Server/JsonFields.h"

// Special members are defined here, after the full ClassList and InstituteBranchCourseList
// headers, since the header only forward-declares those types.
JSON_RECORD_DEFAULT_SPECIAL_MEMBERS(EmployeeList);

namespace {
const JsonFields::Field<EmployeeList> employeeListFields[] = {
    JSON_FIELDS(EmployeeList, defaulted, employeeId, instituteId, code, name, lastName, userName, password, mobile,
                salt, codemeli, typeEmployee),
    JSON_FIELDS(EmployeeList, required, createDate, updateDate),
    JSON_FIELDS(EmployeeList, defaulted, instituteBranchCourses, classes),
};
} // namespace

JSON_RECORD_TABLE(EmployeeList, employeeListFields);
