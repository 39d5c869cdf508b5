/*
 * Builds each page factory of the Links namespace. Every function returns a lambda that copies the
 * page's inputs into its captures and, each time it is run, constructs a fresh page from those
 * copies with new and no parent. No widget exists until a link is run, and running one link twice
 * yields two separate pages with equal inputs. None of the functions here answers the empty link.
 * Because the pages are made without a parent, whoever runs the factory has to give the widget an
 * owner.
 */
#include "Activity/Links.h"

#include "Activity/AccountCenterPage.h"
#include "Activity/AddBranchEmployeePage.h"
#include "Activity/AddClassPage.h"
#include "Activity/AddEmployeePage.h"
#include "Activity/AddInstituteBranchCoursePage.h"
#include "Activity/AddInstituteBranchPage.h"
#include "Activity/AddLevelPage.h"
#include "Activity/AddStudentPage.h"
#include "Activity/AttendancePage.h"
#include "Activity/AttendanceReportPage.h"
#include "Activity/BranchEmployeesPage.h"
#include "Activity/ChangePasswordPage.h"
#include "Activity/ClassChatPage.h"
#include "Activity/ClassFileFormPage.h"
#include "Activity/CommunicationCenterPage.h"
#include "Activity/DirectChatsPage.h"
#include "Activity/EditClassPage.h"
#include "Activity/EditEmployeePage.h"
#include "Activity/EditStudentScorePage.h"
#include "Activity/ClassSessionsPage.h"
#include "Activity/ExcelImportPage.h"
#include "Activity/InstituteProfilePage.h"
#include "Activity/LegalDocumentPage.h"
#include "Activity/PasswordRecoveryPage.h"
#include "Activity/RegisterInstitutePage.h"
#include "Activity/ShowAllBranchesPage.h"
#include "Activity/ShowAllClassesPage.h"
#include "Activity/ShowAllInstituteBranchCoursePage.h"
#include "Activity/ShowAllLevelsPage.h"
#include "Activity/ShowAllStudentsPage.h"
#include "Activity/ShowAllTeachersPage.h"
#include "Activity/ShowClassFilesPage.h"
#include "Activity/ShowOneClassPage.h"
#include "Activity/ShowOneInstituteBranchCoursePage.h"
#include "Activity/StudentBranchPickerPage.h"
#include "Activity/TeacherBranchPickerPage.h"
#include "Activity/TeacherNotificationsPage.h"
#include "Activity/UsageGuidePage.h"

namespace Links {

// ---- Sign-in ----------------------------------------------------------------------------------
PageLink registerInstitutePage()
{
    return [] { return new RegisterInstitutePage; };
}
PageLink passwordRecoveryPage(const QString &accountType)
{
    // accountType is captured by value, so the link still holds the text after the caller's string
    // is gone.
    return [accountType] { return new PasswordRecoveryPage(accountType); };
}

// ---- Account ----------------------------------------------------------------------------------
PageLink accountCenterPage()
{
    return [] { return new AccountCenterPage; };
}

PageLink teacherNotificationsPage()
{
    return [] { return new TeacherNotificationsPage; };
}

PageLink instituteProfilePage()
{
    return [] { return new InstituteProfilePage; };
}

PageLink usageGuidePage()
{
    return [] { return new UsageGuidePage; };
}

PageLink changePasswordPage()
{
    return [] { return new ChangePasswordPage; };
}

PageLink legalDocumentPage(const LegalDocument &document, bool requireRead)
{
    // The lambda is not mutable, so its captured LegalDocument is const. Each run copies it into
    // the constructor's by-value parameter, which the page then moves into its own document, and
    // the captured copy stays intact for the next run. requireRead passes through as given: true
    // asks for reading to the end, false only shows the text.
    return [document, requireRead] { return new LegalDocumentPage(document, requireRead); };
}

// ---- Institute structure ----------------------------------------------------------------------
PageLink showAllBranchesPage(int instituteId)
{
    return [instituteId] { return new ShowAllBranchesPage(instituteId); };
}

PageLink addInstituteBranchPage(int instituteId)
{
    return [instituteId] { return new AddInstituteBranchPage(instituteId); };
}

PageLink editInstituteBranchPage(const InstituteBranchList &branch)
{
    // branch arrives by reference but is captured as a copy, so the link outlives the list item it
    // was made from, and later changes to that item do not reach pages built from it.
    return [branch] { return new EditInstituteBranchPage(branch); };
}

PageLink branchEmployeesPage(int branchId, const QString &branchName)
{
    return [branchId, branchName] { return new BranchEmployeesPage(branchId, branchName); };
}

PageLink addBranchEmployeePage(int branchId, const QString &branchName)
{
    // branchName is captured alongside the id, so each page gets both as they stood when the link
    // was made.
    return [branchId, branchName] { return new AddBranchEmployeePage(branchId, branchName); };
}

PageLink editEmployeePage(const EmployeeList &employee)
{
    return [employee] { return new EditEmployeePage(employee); };
}

PageLink showAllTeachersPage(int instituteId, int branchId)
{
    // Unlike showAllStudentsPage below, the institute comes before the branch here; each lambda
    // passes its arguments in the order of its own function.
    return [instituteId, branchId] { return new ShowAllTeachersPage(instituteId, branchId); };
}

PageLink teacherBranchPickerPage(int instituteId)
{
    return [instituteId] { return new TeacherBranchPickerPage(instituteId); };
}

PageLink addEmployeePage(int instituteId, QList<int> branchIds, int typeEmployee)
{
    // branchIds is taken by value and copied again into the lambda, so each page built gets its
    // own copy of the list.
    return [instituteId, branchIds, typeEmployee] { return new AddEmployeePage(instituteId, branchIds, typeEmployee); };
}

PageLink showAllStudentsPage(int branchId, int instituteId)
{
    return [branchId, instituteId] { return new ShowAllStudentsPage(branchId, instituteId); };
}

PageLink studentBranchPickerPage(int instituteId)
{
    return [instituteId] { return new StudentBranchPickerPage(instituteId); };
}

PageLink addStudentPage(int branchId)
{
    return [branchId] { return new AddStudentPage(branchId); };
}

PageLink editStudentPage(const StudentList &student)
{
    return [student] { return new EditStudentPage(student); };
}

PageLink excelImportPage()
{
    return [] { return new ExcelImportPage; };
}

PageLink showAllInstituteBranchCoursePage(int branchId, int instituteId, int employeeId)
{
    return [branchId, instituteId, employeeId] {
        return new ShowAllInstituteBranchCoursePage(branchId, instituteId, employeeId);
    };
}

PageLink addInstituteBranchCoursePage(int branchId, int instituteId)
{
    return [branchId, instituteId] { return new AddInstituteBranchCoursePage(branchId, instituteId); };
}

PageLink editInstituteBranchCoursePage(const InstituteBranchCourseList &course)
{
    return [course] { return new EditInstituteBranchCoursePage(course); };
}

PageLink showOneInstituteBranchCoursePage(int courseId, const QString &title)
{
    return [courseId, title] { return new ShowOneInstituteBranchCoursePage(courseId, title); };
}

PageLink courseFileFormPage(int courseId)
{
    return [courseId] { return new CourseFileFormPage(courseId); };
}

PageLink showAllLevelsPage(int instituteId)
{
    return [instituteId] { return new ShowAllLevelsPage(instituteId); };
}

PageLink addLevelPage(int instituteId)
{
    return [instituteId] { return new AddLevelPage(instituteId); };
}

PageLink editLevelPage(const LevelList &level)
{
    return [level] { return new EditLevelPage(level); };
}

// ---- Classes and teaching ---------------------------------------------------------------------
PageLink showAllClassesPage(int branchId, int instituteId, int employeeId)
{
    return [branchId, instituteId, employeeId] { return new ShowAllClassesPage(branchId, instituteId, employeeId); };
}

PageLink addClassPage(int branchId, int instituteId)
{
    return [branchId, instituteId] { return new AddClassPage(branchId, instituteId); };
}
PageLink editClassPage(const ClassList &classItem, int instituteId)
{
    return [classItem, instituteId] { return new EditClassPage(classItem, instituteId); };
}
PageLink showOneClassPage(std::shared_ptr<ClassList> classItem)
{
    // Only the shared_ptr is copied, so every page built from this link, and the caller, share one
    // ClassList object rather than each holding its own copy.
    return [classItem] { return new ShowOneClassPage(classItem); };
}
PageLink attendanceReportPage()
{
    return [] { return new AttendanceReportPage; };
}
PageLink classSessionsPage(int classId, const QString &className, bool staffView,
                           std::optional<QString> initialSessionDate, int initialSection,
                           AttendanceOpener onOpenAttendance)
{
    // [=] copies all six parameters, the AttendanceOpener std::function included, so each page
    // built from the link receives its own copy of the opener and of initialSessionDate, which may
    // be std::nullopt.
    return [=] {
        return new ClassSessionsPage(classId, className, staffView, initialSessionDate, initialSection,
                                     onOpenAttendance);
    };
}
PageLink attendancePage(std::shared_ptr<ClassList> classItem, std::optional<QString> sessionDate, bool readOnly)
{
    // classItem is shared as in showOneClassPage. sessionDate and readOnly are copied, and an
    // empty sessionDate reaches the page as std::nullopt.
    return [classItem, sessionDate, readOnly] { return new AttendancePage(classItem, sessionDate, readOnly); };
}
PageLink editStudentScorePage(std::shared_ptr<ClassList> classItem)
{
    return [classItem] { return new EditStudentScorePage(classItem); };
}
PageLink classFileFormPage(int classId, std::optional<ClassFileList> classFile)
{
    // classFile is an optional held by value; the lambda keeps its own copy, present or empty, and
    // passes it on unchanged on each run.
    return [classId, classFile] { return new ClassFileFormPage(classId, classFile); };
}
PageLink showClassFilesPage(std::shared_ptr<ClassList> classItem)
{
    return [classItem] { return new ShowClassFilesPage(classItem); };
}

// ---- Messaging --------------------------------------------------------------------------------
PageLink communicationCenterPage()
{
    return [] { return new CommunicationCenterPage; };
}

PageLink directChatsPage()
{
    return [] { return new DirectChatsPage; };
}

PageLink classChatPage(int classId, const QString &title)
{
    return [classId, title] { return new ClassChatPage(classId, title); };
}

PageLink directChatPage(const QString &recipientType, qint64 recipientId, const QString &name)
{
    // recipientId is a qint64 and stays 64-bit through the capture into the page.
    return [recipientType, recipientId, name] { return new DirectChatPage(recipientType, recipientId, name); };
}

} // namespace Links
