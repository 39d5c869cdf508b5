/*
 * Declares how a ClassStudentList is read from JSON: the three ids and both dates must be present,
 * while the scores and the nested student may be missing and keep their defaults.
 */
#include "ListItem/ClassStudentList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<ClassStudentList> classStudentListFields[] = {
    JSON_FIELDS(ClassStudentList, required, classStudentId, classId, studentId),
    JSON_FIELDS(ClassStudentList, defaulted, mark, final, quiz, homework, activity),
    JSON_FIELDS(ClassStudentList, required, createDate, updateDate),
    JSON_FIELDS(ClassStudentList, defaulted, student),
};
} // namespace

JSON_RECORD_TABLE(ClassStudentList, classStudentListFields);
