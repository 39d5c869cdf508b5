#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "Component/PageLink.h"
#include "ListItem/ClassFileList.h"

class QAbstractButton;
class QWidget;
class ClassList;
class EmployeeList;
class InstituteBranchCourseList;
class InstituteBranchList;
class LevelList;
class StudentList;
struct LegalDocument;

// Every page that a hub card, a side-menu entry, an app-bar action, an account-centre tile or a
// login link opens, one function per page, taking that page's inputs. Each answers the page's
// factory (Component/PageLink.h), or an empty link while the page is not built yet; an opener
// bound to an empty link is disabled. Building a page means filling its one function here:
// every opener comes alive.
namespace Links {

// ---- Sign-in: the login page's links ----------------------------------------------------------
PageLink registerInstitutePage();
PageLink passwordRecoveryPage(const QString &accountType); // the login page passes "portal"

// ---- Account: app bars, side menu, account centre -------------------------------------------
PageLink accountCenterPage();
PageLink teacherNotificationsPage();
PageLink instituteProfilePage();
PageLink usageGuidePage();
PageLink changePasswordPage();
PageLink legalDocumentPage(const LegalDocument &document, bool requireRead);

// ---- Institute structure: the administrators' hub and the side menu -------------------------
PageLink showAllBranchesPage(int instituteId);
PageLink addInstituteBranchPage(int instituteId);
PageLink editInstituteBranchPage(const InstituteBranchList &branch);
PageLink branchEmployeesPage(int branchId, const QString &branchName);
PageLink addBranchEmployeePage(int branchId, const QString &branchName);
PageLink editEmployeePage(const EmployeeList &employee);
PageLink showAllTeachersPage(int instituteId, int branchId);
PageLink teacherBranchPickerPage(int instituteId);
PageLink addEmployeePage(int instituteId, QList<int> branchIds, int typeEmployee);
PageLink showAllStudentsPage(int branchId, int instituteId);
PageLink studentBranchPickerPage(int instituteId);
PageLink addStudentPage(int branchId);
PageLink editStudentPage(const StudentList &student);
PageLink excelImportPage();
PageLink showAllInstituteBranchCoursePage(int branchId, int instituteId, int employeeId);
PageLink addInstituteBranchCoursePage(int branchId, int instituteId);
PageLink editInstituteBranchCoursePage(const InstituteBranchCourseList &course);
PageLink showOneInstituteBranchCoursePage(int courseId, const QString &title);
PageLink courseFileFormPage(int courseId);
PageLink showAllLevelsPage(int instituteId);
PageLink addLevelPage(int instituteId);
PageLink editLevelPage(const LevelList &level);

// ---- Classes and teaching: the hubs, the side menu, one class's hub ------------------------
PageLink showAllClassesPage(int branchId, int instituteId, int employeeId);
PageLink addClassPage(int branchId, int instituteId);
PageLink editClassPage(const ClassList &classItem, int instituteId);
PageLink showOneClassPage(std::shared_ptr<ClassList> classItem);
PageLink attendanceReportPage();
// Opens one session date's attendance from the sessions page; completes when that page closes.
using AttendanceOpener = std::function<QFuture<QVariant>(QWidget *context, const QString &sessionDate)>;
PageLink classSessionsPage(int classId, const QString &className, bool staffView,
                           std::optional<QString> initialSessionDate, int initialSection,
                           AttendanceOpener onOpenAttendance);
PageLink attendancePage(std::shared_ptr<ClassList> classItem, std::optional<QString> sessionDate, bool readOnly);
PageLink editStudentScorePage(std::shared_ptr<ClassList> classItem);
PageLink classFileFormPage(int classId, std::optional<ClassFileList> classFile);
PageLink showClassFilesPage(std::shared_ptr<ClassList> classItem);

// ---- Messaging: the side menu, the account centre, one class's hub --------------------------
PageLink communicationCenterPage();
PageLink directChatsPage();
PageLink classChatPage(int classId, const QString &title);
// The direct conversation with one person of the direct-chat list.
PageLink directChatPage(const QString &recipientType, qint64 recipientId, const QString &name);

} // namespace Links
