#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/RecordLoad.h"
#include "Component/FontStyles.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchList.h"
#include "ListItem/LevelList.h"
#include "ListItem/StudentList.h"
#include "Platform/Navigator.h"

class FormBody;
class InputStyles;
class LabeledDropdown;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class StudentPickList;

// One weekly time of the new class, as the form holds it until the save.
struct ClassTimeItem {
    QString day; // one of ClassDates::WeekDays; "" while none is chosen
    std::optional<QTime> fromTime;
    std::optional<QTime> toTime;
};

// The form of a new class: name, branch (only when the opener has none), level, teacher,
// students, status, dates and weekly times, all sent in one request. Closes with true after the
// server saved the class; the back action closes it without a value, except while it saves.
class AddClassPage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    AddClassPage(int branchId, int instituteId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;

    // A back request while the class is being saved is refused: the user would not see the
    // class it makes, and might make it twice.
    bool handleBackRequest() override;

    QCoro::Task<> _loadBranches();
    QCoro::Task<> _loadLevels();
    QCoro::Task<> _loadEmployees();
    QCoro::Task<> _loadStudents(int branchId);
    void toggle(bool value);
    QCoro::Task<> _pickDate(bool isStart);
    QCoro::Task<> _showStudentSelector();
    QCoro::Task<> _pickTime(bool isFrom, std::shared_ptr<ClassTimeItem> item);
    bool _validateForm();
    QCoro::Task<> add();

    // What the form holds, for the tests.
    QString name() const { return _name; }
    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    QList<StudentList> branchStudents() const { return _branchStudents; }
    QList<StudentList> selectedStudents() const { return _selectedStudents; }
    QList<ClassTimeItem> timeItems() const;
    int status() const { return _status; }
    QString startDate() const { return _startDate; }
    QString endDate() const { return _endDate; }

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString NameLabel = QStringLiteral("نام کلاس");
    inline static const QString NameError = QStringLiteral("نام کلاس را وارد کنید");
    inline static const QString BranchLabel = QStringLiteral("شعبه");
    inline static const QString LevelLabel = QStringLiteral("مقطع");
    inline static const QString TeacherLabel = QStringLiteral("استاد");
    inline static const QString StatusLabel = QStringLiteral("وضعیت کلاس");
    inline static const QString StartDateText = QStringLiteral("تاریخ شروع");
    inline static const QString EndDateText = QStringLiteral("تاریخ پایان");
    inline static const QString ScheduleHeading = QStringLiteral("زمان\u200Cبندی کلاس");
    inline static const QString AddTimeText = QStringLiteral("افزودن زمان کلاس");
    inline static const QString SaveText = QStringLiteral("ذخیره");
    inline static const QString DayLabel = QStringLiteral("روز");
    inline static const QString FromTimeText = QStringLiteral("از ساعت");
    inline static const QString ToTimeText = QStringLiteral("تا ساعت");
    inline static const QString StudentsTitle = QStringLiteral("دانش\u200Cآموزان کلاس");
    inline static const QString StudentsHint = QStringLiteral("دانش\u200Cآموزان موردنظر را برای این کلاس انتخاب کنید");
    inline static const QString ChooseStudentsText = QStringLiteral("انتخاب دانش\u200Cآموزان");
    inline static const QString EditStudentsText = QStringLiteral("ویرایش دانش\u200Cآموزان");
    inline static const QString SelectedHeading = QStringLiteral("دانش\u200Cآموزان انتخاب\u200Cشده");
    inline static const QString RemoveStudentTooltip = QStringLiteral("حذف از کلاس");
    inline static const QString PeopleSuffix = QStringLiteral(" نفر");
    inline static const QString NoBranchStudentsText = QStringLiteral("دانش آموزی برای این شعبه وجود ندارد");
    inline static const QString AddedText = QStringLiteral("کلاس با موفقیت اضافه شد");
    inline static const QString AddFailedText = QStringLiteral("خطا در ثبت کلاس");

private:
    void _buildForm();
    QWidget *_buildStudentSection();
    void _refreshStudentSection();
    QWidget *_buildTimeItem(const std::shared_ptr<ClassTimeItem> &item, int index);
    void _refreshTimeRows();
    void _refreshLists();
    void _refreshDates();
    void _chooseBranch(int index);
    void _showBody();

    QString _name;
    InputStyles *_nameField = nullptr;
    QList<InstituteBranchList> _branches;
    std::optional<InstituteBranchList> _selectedBranch;
    QList<LevelList> _levels;
    std::optional<LevelList> _selectedLevel;
    QList<EmployeeList> _teachers;
    std::optional<EmployeeList> _selectedTeacher;
    QList<StudentList> _branchStudents;
    QList<StudentList> _selectedStudents;
    bool _loading = false;
    // Set from the press of save until the add answered; the shared flag may clear earlier.
    bool _saving = false;
    // Numbers the students loads: only the newest one's answer fills the branch students.
    PageLoads _studentLoads;
    int _status = 0;
    QString _startDate;
    QString _endDate;
    QList<std::shared_ptr<ClassTimeItem>> _timeItems;

    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    FormBody *_body = nullptr;
    LabeledDropdown *_branchDropdown = nullptr;
    LabeledDropdown *_levelDropdown = nullptr;
    LabeledDropdown *_teacherDropdown = nullptr;
    LabeledDropdown *_statusDropdown = nullptr;
    QWidget *_studentSection = nullptr;
    QAbstractButton *_startButton = nullptr;
    QAbstractButton *_endButton = nullptr;
    QVBoxLayout *_timeRows = nullptr;
};

// The students picker of a new class: works on its own copy of the selection and answers it
// (a QList<StudentList>) on "تأیید انتخاب"; "انصراف" and a tap outside answer nothing.
class StudentSelectorDialog : public QWidget
{
    Q_OBJECT

public:
    StudentSelectorDialog(QList<StudentList> branchStudents, QList<StudentList> selected, QWidget *parent = nullptr);

    QList<StudentList> selection() const { return _selection; }
    StudentPickList *list() const { return _list; }
    QAbstractButton *confirmButton() const { return _confirm; }
    bool isSelected(const StudentList &student) const;
    void toggleStudent(const StudentList &student);
    void selectAllShown();
    void removeAll();

    QSize sizeHint() const override;

    inline static const QString TitleText = QStringLiteral("انتخاب دانش\u200Cآموزان");
    inline static const QString SelectAllText = QStringLiteral("انتخاب همه");
    inline static const QString RemoveAllText = QStringLiteral("حذف همه");
    inline static const QString CancelText = QStringLiteral("انصراف");
    inline static const QString ConfirmText = QStringLiteral("تأیید انتخاب");

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QList<StudentList> _selection;
    StudentPickList *_list = nullptr;
    QLabel *_chip = nullptr;
    QAbstractButton *_selectAll = nullptr;
    QAbstractButton *_removeAll = nullptr;
    QAbstractButton *_confirm = nullptr;
};


