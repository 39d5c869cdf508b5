/*
 * Declares the branch record with lists of courses, employees, students and classes that it holds
 * by value.
 */
#pragma once

#include "Server/JsonRecord.h"

// Forward declarations only: InstituteBranchCourseList.h includes this header, so including its
// own headers here would make the includes cycle.
class ClassList;
class EmployeeList;
class InstituteBranchCourseList;
class StudentList;

// A branch of the institute.
class InstituteBranchList : public JsonRecord<InstituteBranchList>
{
public:
    // Declared here but defined in the .cpp, where the four list types are complete.
    JSON_RECORD_SPECIAL_MEMBERS(InstituteBranchList);

    int instituteBranchId = 0;
    int instituteId = 0;
    QString name;
    QString address;
    QString phone;
    QString codePosti; // postal code
    Instant createDate;
    Instant updateDate;
    QList<InstituteBranchCourseList> instituteBranchCourses;
    QList<EmployeeList> employees;
    QList<StudentList> students;
    QList<ClassList> classes;

    static const JsonFields::Table<InstituteBranchList> jsonTable;
};
