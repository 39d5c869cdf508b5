/*
 * Binds a student to its JSON field table; every field is defaulted, dates included, so a student
 * with missing fields still reads.
 */
#include "ListItem/StudentList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<StudentList> studentListFields[] = {
    JSON_FIELDS(StudentList, defaulted, studentId, instituteBranchId, name, lastName, userName, password, mobile,
                codePosti, address, createDate, updateDate, code, codemeli),
};
} // namespace

JSON_RECORD_TABLE(StudentList, studentListFields);
