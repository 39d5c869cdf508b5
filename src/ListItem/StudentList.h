#pragma once

#include "Server/JsonRecord.h"

// A student of a branch.
// Holds the password the server sends: never log or show a record.
class StudentList : public JsonRecord<StudentList>
{
public:
    int studentId = 0;
    int instituteBranchId = 0;
    QString name;
    QString lastName;
    QString userName;
    QString password;
    QString mobile;
    QString codePosti; // postal code
    QString address;
    Instant createDate;
    Instant updateDate;
    int code = 0;
    QString codemeli; // national code

    static const JsonFields::Table<StudentList> jsonTable;
};
