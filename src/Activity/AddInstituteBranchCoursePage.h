#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "Component/FontStyles.h"
#include "Component/RecordFormPage.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/InstituteBranchList.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

// A price as the course forms take it: an optional sign, then ASCII digits or "0x" and hex
// digits, within 64 bits. "015" is fifteen; Persian digits, separators and fractions are refused.
std::optional<qint64> parseWholeNumber(const QString &text);

// One learning file picked for a new course. It owns its row, so removing a row takes exactly
// its own file and texts with it, whatever the positions are by then.
struct CourseFileItem {
    QString file; // the local path, read when the course is sent
    QString name;
    QString title;
    QString description;
    QPointer<InputStyles> titleKey;
    QPointer<InputStyles> descriptionKey;
    QPointer<QWidget> row;
    QPointer<QLabel> number;
};

// The form of a new course with its learning files, sent as one upload. Closes with true after
// the server saved it; the back action closes it without a value.
class AddInstituteBranchCoursePage : public RecordFormPage
{
    Q_OBJECT

public:
    AddInstituteBranchCoursePage(int branchId, int instituteId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;

    const QList<InstituteBranchList> &branches() const { return _branches; }
    const QList<EmployeeList> &teachers() const { return _teachers; }
    const QList<std::shared_ptr<CourseFileItem>> &files() const { return _files; }

private:
    QCoro::Task<> _loadBranches();
    QCoro::Task<> _loadEmployees();
    // Loads the institute's records at `path` into `records` and offers them in `box` by `name`,
    // none chosen; counted by the form's indicator.
    template <typename T>
    QCoro::Task<> _offer(QString path, QList<T> *records, std::optional<T> *chosen, QComboBox *box,
                         QString (*name)(const T &));
    QCoro::Task<> _addFile();
    void _removeFile(const CourseFileItem *item);
    bool _validate();
    MultipartBody _upload() const;
    QWidget *_buildCourseFileItem(const std::shared_ptr<CourseFileItem> &item);
    void _renumber();

    QList<InstituteBranchList> _branches;
    QList<EmployeeList> _teachers;
    std::optional<InstituteBranchList> _chosenBranch;
    std::optional<EmployeeList> _chosenTeacher;
    QList<std::shared_ptr<CourseFileItem>> _files;
    FontStyles _fontStyles;

    QComboBox *_branchBox = nullptr;
    QComboBox *_teacherBox;
    QLabel *_fileCount;
    QVBoxLayout *_rows;
};

// The form that changes a course's teacher, title, description and price; its branch and files
// stay. Closes with true after the server saved it; the back action closes it without a value.
class EditInstituteBranchCoursePage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit EditInstituteBranchCoursePage(InstituteBranchCourseList course, QWidget *parent = nullptr);

    const InstituteBranchCourseList course;

    const QList<EmployeeList> &teachers() const { return _teachers; }

private:
    QCoro::Task<> _loadEmployees();
    void _fillTeachers();

    QList<EmployeeList> _teachers;
    std::optional<EmployeeList> _chosenTeacher;
    QComboBox *_teacherBox;
};
