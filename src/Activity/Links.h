#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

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
// factory, or an empty link while the page is not built yet; an opener bound to an empty link is
// disabled. Building a page means filling its one function here: every opener comes alive.
namespace Links {

// Makes the page when the user opens it; empty while the page does not exist.
using PageLink = std::function<QWidget *()>;
// Told the page's result when the page has closed, only while its opener is still shown.
using OnClosed = std::function<void(const QVariant &result)>;

// Pushes the page of `link` on the navigator for `opener` (nothing for an empty link). With
// `onClosed`, the opener hears the page's result once it closes, if the opener is still shown.
void open(const PageLink &link, QWidget *opener, OnClosed onClosed = {});

// The same push for an opener that awaits the page: the navigator's future, completing with the
// page's result when it closes. Nothing is pushed for an empty link or an opener no longer
// shown; the future has then already completed without a result.
QFuture<QVariant> push(const PageLink &link, QWidget *opener);

// Binds a button (a card's add or view button, a side-menu entry, a tile): disabled while the
// link is empty, pushing the page on a click otherwise. The button is the opener.
void bind(QAbstractButton *button, PageLink link, OnClosed onClosed = {});

// The same for inputs that take a callback (an app bar's profile and notifications actions):
// an empty callback while the link is empty, so the control shows disabled.
std::function<void()> opener(PageLink link, QWidget *context, OnClosed onClosed = {});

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
