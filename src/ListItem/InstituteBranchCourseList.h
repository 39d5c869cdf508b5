/*
 * Declares the course record, which holds its teacher, branch and files by value and so includes
 * their full headers rather than forward declarations.
 */
#pragma once

#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseFileList.h"
#include "ListItem/InstituteBranchList.h"
#include "Server/JsonRecord.h"

// A course of a branch.
class InstituteBranchCourseList : public JsonRecord<InstituteBranchCourseList>
{
public:
    int instituteBranchCourseId = 0;
    int employeeId = 0; // the teacher
    int instituteBranchId = 0;
    QString title;
    QString description;
    // 64 bits, because a price can reach past what an int holds.
    qint64 priceTotal = 0;
    Instant createDate;
    Instant updateDate;
    // Empty when the answer carries no teacher object.
    std::optional<EmployeeList> employee;
    std::optional<InstituteBranchList> instituteBranch;
    QList<InstituteBranchCourseFileList> instituteBranchCourseFiles;

    static const JsonFields::Table<InstituteBranchCourseList> jsonTable;
};
