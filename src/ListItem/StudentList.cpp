#include "ListItem/StudentList.h"

#include "Server/JsonFields.h"

namespace {
const JsonFields::Field<StudentList> studentListFields[] = {
    JsonFields::defaulted<&StudentList::studentId>("studentId"),
    JsonFields::defaulted<&StudentList::instituteBranchId>("instituteBranchId"),
    JsonFields::defaulted<&StudentList::name>("name"),
    JsonFields::defaulted<&StudentList::lastName>("lastName"),
    JsonFields::defaulted<&StudentList::userName>("userName"),
    JsonFields::defaulted<&StudentList::password>("password"),
    JsonFields::defaulted<&StudentList::mobile>("mobile"),
    JsonFields::defaulted<&StudentList::codePosti>("codePosti"),
    JsonFields::defaulted<&StudentList::address>("address"),
    JsonFields::defaulted<&StudentList::createDate>("createDate"),
    JsonFields::defaulted<&StudentList::updateDate>("updateDate"),
    JsonFields::defaulted<&StudentList::code>("code"),
    JsonFields::defaulted<&StudentList::codemeli>("codemeli"),
};
} // namespace

JSON_RECORD_TABLE(StudentList, studentListFields);
