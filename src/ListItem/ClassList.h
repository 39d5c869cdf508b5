#pragma once

#include <QStringList>

#include "ListItem/ClassFileList.h"
#include "ListItem/ClassStudentList.h"
#include "ListItem/ClassTimeList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchList.h"
#include "ListItem/LevelList.h"
#include "Server/JsonRecord.h"

// The state of a class; travels as its index.
enum class ClassStatus { hold = 0, cancel = 1, finish = 2 };

// What the class forms show for each status, in index order.
inline const QStringList ClassStatusLabels = {QStringLiteral("در حال برگزاری"), QStringLiteral("لغو شده"),
                                              QStringLiteral("تمام شده")};

// "ClassStatus.hold" and so on.
QString classStatusName(ClassStatus status);

// A class with its weekly times, its students and its exercise files.
class ClassList : public JsonRecord<ClassList>
{
public:
    int classId = 0;
    int instituteBranchId = 0;
    int levelId = 0;
    QString name;
    int employeeId = 0; // the teacher
    ClassStatus classStatus = ClassStatus::hold;
    // Kept as the server sends them (Jalali or Gregorian y/m/d, or ISO); read with DateHelper::parseDate.
    QString startDate;
    QString endDate;
    Instant createDate;
    Instant updateDate;
    QList<ClassTimeList> classTimes;
    QList<ClassStudentList> classStudents;
    QList<ClassFileList> classFiles;
    std::optional<LevelList> level;
    std::optional<EmployeeList> employee;
    std::optional<InstituteBranchList> instituteBranch;

    // Reading fails on what does not fit (a status outside 0..2 included).
    static const JsonFields::Table<ClassList> jsonTable;
};
