#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Server/Instant.h"
#include "Server/Json.h"

// A student of a branch.
// Holds the password the server sends: never log or show a record.
class StudentList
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

    // Throws FormatFailure when the object does not fit.
    static StudentList fromJson(const Json &json);
    // A bare JSON array of objects; one bad element fails the whole list.
    static QList<StudentList> listFromJson(const Json &answer);
    Json toJson() const;
};
