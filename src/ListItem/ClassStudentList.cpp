#include "ListItem/ClassStudentList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<ClassStudentList> classStudentListFields[] = {
    JsonFields::required<&ClassStudentList::classStudentId>("classStudentId"),
    JsonFields::required<&ClassStudentList::classId>("classId"),
    JsonFields::required<&ClassStudentList::studentId>("studentId"),
    JsonFields::defaulted<&ClassStudentList::mark>("mark"),
    JsonFields::defaulted<&ClassStudentList::final>("final"),
    JsonFields::defaulted<&ClassStudentList::quiz>("quiz"),
    JsonFields::defaulted<&ClassStudentList::homework>("homework"),
    JsonFields::defaulted<&ClassStudentList::activity>("activity"),
    JsonFields::required<&ClassStudentList::createDate>("createDate"),
    JsonFields::required<&ClassStudentList::updateDate>("updateDate"),
    JsonFields::defaulted<&ClassStudentList::student>("student"),
};
} // namespace

JSON_RECORD_TABLE(ClassStudentList, classStudentListFields);
