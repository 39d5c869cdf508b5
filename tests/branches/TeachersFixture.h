/*
 * Shared helpers for the teacher-list tests, layered on the branches fixture. They provide the
 * employee endpoint paths, a builder for teacher records in the list endpoint's shape with
 * optional nested classes and courses, and a filler that types six texts into the new-teacher form
 * in field order. Lookups for the branch picker's checkboxes and tiles by object name complete the
 * set.
 */
#pragma once

#include <QCheckBox>

#include "BranchesFixture.h"
#include "Activity/AddEmployeePage.h"
#include "Activity/ShowAllTeachersPage.h"
#include "Activity/TeacherBranchPickerPage.h"

// The paths are kept as shared constants so that tests and server handlers refer to the same
// strings.
inline const QString EmployeesFilterPath = QStringLiteral("/api/Employees/Filter");
inline const QString EmployeeAddPath = QStringLiteral("/api/Employees/Add");
inline const QString BranchLinksPath = QStringLiteral("/api/instituteBranchEmployees/add");

// One teacher as the list endpoint sends it; `classes` and `courses` nested records of each, or
// no nested lists at all when both are negative.
inline Json teacherJson(int employeeId, const QString &name, const QString &lastName, const QString &userName,
                        int classes = 0, int courses = 0)
{
    // The instituteId of 12 matches the institute set in BranchesEnvironment's preferences.
    Json teacher{{"employeeId", employeeId},
                 {"instituteId", 12},
                 {"code", 1},
                 {"name", name.toStdString()},
                 {"lastName", lastName.toStdString()},
                 {"userName", userName.toStdString()},
                 {"password", ""},
                 {"mobile", "0912"},
                 {"salt", ""},
                 {"codemeli", "001"},
                 {"typeEmployee", 0},
                 {"createDate", "2024-03-01T10:00:00"},
                 {"updateDate", "2024-03-02T10:00:00"}};
    // Only when both counts are negative are the nested keys left out. With classes = -1 and
    // courses = 2, for example, the class loop never runs and "classes" becomes an empty array.
    if (classes < 0 && courses < 0)
        return teacher;
    Json classList = Json::array();
    // Nested ids are employeeId * 10 + i, so employee 3 with two classes gets 30 and 31. Ids stay
    // distinct across teachers only while each count stays below 10.
    for (int i = 0; i < classes; ++i)
        classList.push_back({{"classId", employeeId * 10 + i},
                             {"employeeId", employeeId},
                             {"name", "کلاس"},
                             {"createDate", "2024-03-01T10:00:00"},
                             {"updateDate", "2024-03-01T10:00:00"}});
    Json courseList = Json::array();
    for (int i = 0; i < courses; ++i)
        courseList.push_back({{"instituteBranchCourseId", employeeId * 10 + i},
                              {"employeeId", employeeId},
                              {"createDate", "2024-03-01T10:00:00"},
                              {"updateDate", "2024-03-01T10:00:00"}});
    teacher["classes"] = classList;
    teacher["instituteBranchCourses"] = courseList;
    return teacher;
}

// The six fields of the new-teacher form, top to bottom.
inline const char *const AddEmployeeFields[] = {"employeeNameField",     "employeeLastNameField",
                                                "employeeMobileField",   "employeeCodeMeliField",
                                                "employeeUserNameField", "employeePasswordField"};

// Fills the form in its own order: name, last name, mobile, national code, user name, password.
inline void fillTeacherForm(QWidget *form, const QStringList &texts)
{
    // texts.value(i) returns an empty string past the end of the list, so a shorter list types
    // empty text into the remaining fields.
    for (int i = 0; i < 6; ++i)
        typeText(findField(form, AddEmployeeFields[i]), texts.value(i));
}

inline QStringList validTeacherTexts()
{
    return {QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("0912"),
            QStringLiteral("001"), QStringLiteral("ali"),   QStringLiteral("123456")};
}

inline QCheckBox *branchCheck(QWidget *picker, int row)
{
    // The row indexes the findChildren order, and value() returns nullptr for a row out of range.
    const QList<QCheckBox *> boxes = picker->findChildren<QCheckBox *>(QStringLiteral("branchCheck"));
    return boxes.value(row);
}

inline QList<QAbstractButton *> branchTiles(QWidget *picker)
{
    return picker->findChildren<QAbstractButton *>(QStringLiteral("branchTile"));
}
