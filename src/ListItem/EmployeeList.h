#pragma once

#include "Server/JsonRecord.h"

class ClassList;
class InstituteBranchCourseList;

// An employee of the institute: a teacher or a branch administrator.
// Holds the password and salt the server sends: never log or show a record.
class EmployeeList : public JsonRecord<EmployeeList>
{
public:
    JSON_RECORD_SPECIAL_MEMBERS(EmployeeList);

    int employeeId = 0;
    int instituteId = 0;
    int code = 0;
    QString name;
    QString lastName;
    QString userName;
    QString password;
    QString mobile;
    QString salt;
    QString codemeli;     // national code
    int typeEmployee = 0; // 0 teacher, 1 branch administrator
    Instant createDate;
    Instant updateDate;
    QList<InstituteBranchCourseList> instituteBranchCourses;
    QList<ClassList> classes;

    static const JsonFields::Table<EmployeeList> jsonTable;
};
