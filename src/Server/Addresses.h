#pragma once

#include <QString>

// Where the server is, and the prefixes of its resources. The base address is built in
// (INSTITUTE_API_BASE_URL at configure time) and ends in "/".
class Addresses
{
public:
    inline static QString BaseUrl = QStringLiteral(INSTITUTE_API_BASE_URL);

    inline static const QString InstituteBranchesPath = QStringLiteral("api/InstituteBranches/");
    inline static const QString EmployeesPath = QStringLiteral("api/Employees/");
    inline static const QString LevelsPath = QStringLiteral("api/Levels/");
    inline static const QString ClassesPath = QStringLiteral("api/Classes/");
    inline static const QString StudentsPath = QStringLiteral("api/Students/");
    inline static const QString ClassStudentsPath = QStringLiteral("api/ClassStudents/");
    inline static const QString ClassTimesPath = QStringLiteral("api/ClassTimes/");
    inline static const QString ClassFilesPath = QStringLiteral("api/ClassFiles/");
    inline static const QString InstituteBranchCoursesPath = QStringLiteral("api/InstituteBranchCourses/");

    // Tests point the client at their own server; nothing else changes the address.
    static void setBaseUrlForTests(const QString &url) { BaseUrl = url; }
};
