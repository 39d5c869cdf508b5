#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchCourseList.h"
#include "ListItem/InstituteBranchList.h"

class FormBody;
class InputStyles;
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
class AddInstituteBranchCoursePage : public QWidget
{
    Q_OBJECT

public:
    AddInstituteBranchCoursePage(int branchId, int instituteId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;

    const QList<InstituteBranchList> &branches() const { return _branches; }
    const QList<EmployeeList> &teachers() const { return _teachers; }
    const QList<std::shared_ptr<CourseFileItem>> &files() const { return _files; }
    bool isLoading() const { return _loads.isLoading(); }

    QCoro::Task<> _loadBranches();
    QCoro::Task<> _loadEmployees();
    QCoro::Task<> _addFile();
    void _removeFile(const CourseFileItem *item);
    bool _validate();
    QCoro::Task<> _addCourse();
    void _toggleLoading(bool value);

    // The picker offers these only.
    static const QStringList Extensions;

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString BranchLabel = QStringLiteral("شعبه");
    inline static const QString TeacherLabel = QStringLiteral("مدرس");
    inline static const QString TitleLabel = QStringLiteral("عنوان دوره");
    inline static const QString TitleError = QStringLiteral("عنوان دوره را وارد کنید");
    inline static const QString DescriptionLabel = QStringLiteral("توضیحات دوره");
    inline static const QString DescriptionError = QStringLiteral("توضیحات دوره را وارد کنید");
    inline static const QString PriceLabel = QStringLiteral("هزینه دوره");
    inline static const QString PriceError = QStringLiteral("هزینه دوره را وارد کنید");
    inline static const QString FilesHeading = QStringLiteral("فایل\u200cهای دوره");
    inline static const QString FileTitleLabel = QStringLiteral("عنوان فایل");
    inline static const QString FileTitleError = QStringLiteral("عنوان فایل را وارد کنید");
    inline static const QString FileDescriptionLabel = QStringLiteral("توضیحات فایل");
    inline static const QString FileDescriptionError = QStringLiteral("توضیحات فایل را وارد کنید");
    inline static const QString AddFileText = QStringLiteral("افزودن فایل");
    inline static const QString SaveText = QStringLiteral("ثبت دوره");
    inline static const QString AddedText = QStringLiteral("دوره با موفقیت اضافه شد");
    inline static const QString AddFailedText = QStringLiteral("خطا در ثبت دوره");
    inline static const QString NoBranchText = QStringLiteral("شعبه را انتخاب کنید");
    inline static const QString NoTeacherText = QStringLiteral("مدرس را انتخاب کنید");
    inline static const QString TitleMissingText = QStringLiteral("لطفاً عنوان دوره را وارد کنید");
    inline static const QString DescriptionMissingText = QStringLiteral("لطفاً توضیحات دوره را وارد کنید");
    inline static const QString PriceMissingText = QStringLiteral("لطفاً هزینه دوره را وارد کنید");
    inline static const QString PriceWrongText = QStringLiteral("هزینه دوره صحیح نیست");
    inline static const QString NoFilesText = QStringLiteral("حداقل یک فایل برای دوره انتخاب کنید");

private:
    QWidget *_buildCourseFileItem(const std::shared_ptr<CourseFileItem> &item);
    void _renumber();
    void _fillBranches();
    void _fillTeachers();

    QList<InstituteBranchList> _branches;
    QList<EmployeeList> _teachers;
    std::optional<InstituteBranchList> _chosenBranch;
    std::optional<EmployeeList> _chosenTeacher;
    QString _title;
    QString _description;
    QString _price;
    QList<std::shared_ptr<CourseFileItem>> _files;
    PageLoads _loads;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;

    FormBody *_body;
    QComboBox *_branchBox = nullptr;
    QComboBox *_teacherBox;
    InputStyles *_titleKey;
    InputStyles *_descriptionKey;
    InputStyles *_priceKey;
    QLabel *_fileCount;
    QVBoxLayout *_rows;
};

// The form that changes a course's teacher, title, description and price; its branch and files
// stay. Closes with true after the server saved it; the back action closes it without a value.
class EditInstituteBranchCoursePage : public QWidget
{
    Q_OBJECT

public:
    explicit EditInstituteBranchCoursePage(InstituteBranchCourseList course, QWidget *parent = nullptr);

    const InstituteBranchCourseList course;

    const QList<EmployeeList> &teachers() const { return _teachers; }
    const std::optional<EmployeeList> &chosenTeacher() const { return _chosenTeacher; }
    bool isLoading() const { return _loads.isLoading(); }

    QCoro::Task<> _loadEmployees();
    bool _validateForm();
    QCoro::Task<> _edit();
    void _toggleLoading(bool value);

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString TeacherHint = QStringLiteral("انتخاب مدرس");
    inline static const QString DescriptionLabel = QStringLiteral("توضیحات");
    inline static const QString SaveText = QStringLiteral("ذخیره");
    inline static const QString EditedText = QStringLiteral("دوره با موفقیت ویرایش شد");
    inline static const QString EditFailedText = QStringLiteral("خطا در ویرایش دوره");
    inline static const QString NoTeacherText = QStringLiteral("لطفاً مدرس را انتخاب کنید");
    inline static const QString PriceWrongText = QStringLiteral("هزینه دوره باید عدد باشد");

private:
    void _fillTeachers();

    QList<EmployeeList> _teachers;
    std::optional<EmployeeList> _chosenTeacher;
    QString _title;
    QString _description;
    QString _price;
    PageLoads _loads;
    ButtonStyles _buttonStyles;

    FormBody *_body;
    QComboBox *_teacherBox;
    InputStyles *_titleKey;
    InputStyles *_descriptionKey;
    InputStyles *_priceKey;
};
