#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "Server/Instant.h"
#include "Server/Json.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchList.h"
#include "ListItem/InstituteBranchCourseFileList.h"

// A course of a branch.
class InstituteBranchCourseList
{
public:
    int instituteBranchCourseId = 0;
    int employeeId = 0; // the teacher
    int instituteBranchId = 0;
    QString title;
    QString description;
    qint64 priceTotal = 0;
    Instant createDate;
    Instant updateDate;
    std::optional<EmployeeList> employee;
    std::optional<InstituteBranchList> instituteBranch;
    QList<InstituteBranchCourseFileList> instituteBranchCourseFiles;

    // Throws FormatFailure when the object does not fit.
    static InstituteBranchCourseList fromJson(const Json &json);
    // A bare JSON array of objects; one bad element fails the whole list.
    static QList<InstituteBranchCourseList> listFromJson(const Json &answer);
    Json toJson() const;
};
