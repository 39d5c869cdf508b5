#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"
#include "ListItem/ClassList.h"
#include "ListItem/ClassStudentList.h"
#include "ListItem/ClassTimeList.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/LevelList.h"
#include "ListItem/StudentList.h"

class FormBody;
class InputStyles;
class LabeledDropdown;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class StudentPickList;

// An existing class: its own fields (name, level, teacher, status, dates) saved together by
// "ویرایش کلاس", which closes the page with true; its students and its weekly times saved
// change by change, each followed by a reload of that list alone. The back action closes the
// page without a value, whatever students or times were changed meanwhile.
class EditClassPage : public QWidget
{
    Q_OBJECT

public:
    EditClassPage(ClassList classItem, int instituteId, QWidget *parent = nullptr);

    const ClassList classItem;
    const int instituteId;

    // What the page holds, for the tests.
    QString className() const { return _className; }
    bool isLoading() const { return _isLoading; }
    const QList<LevelList> &levels() const { return _levels; }
    const QList<EmployeeList> &employees() const { return _employees; }
    const QList<StudentList> &branchStudents() const { return _branchStudents; }
    const QList<ClassStudentList> &classStudents() const { return _classStudents; }
    const QList<ClassTimeList> &classTimes() const { return _classTimes; }
    std::optional<LevelList> selectedLevel() const { return _selectedLevel; }
    std::optional<EmployeeList> selectedEmployee() const { return _selectedEmployee; }
    int classStatus() const { return _classStatus; }
    QString startDate() const { return _startDate; }
    QString endDate() const { return _endDate; }
    bool studentsBusy() const { return _studentsBusy; }
    bool timesBusy() const { return _timesBusy; }

    QCoro::Task<> _loadData();
    QCoro::Task<> _loadLevels();
    QCoro::Task<> _loadEmployees();
    QCoro::Task<> _loadStudents();
    // Neither throws nor shows the loading indicator; each ends once the list is shown or its
    // failure reported.
    QCoro::Task<> _reloadClassStudents();
    QCoro::Task<> _reloadClassTimes();
    void _toggleLoading(bool value);
    // The red yes-or-no question before a removal: true only for "حذف".
    static QCoro::Task<bool> _showDeleteDialog(QString message, QString title);
    std::optional<LevelList> _findLevelById(int id) const;
    std::optional<EmployeeList> _findEmployeeById(int id) const;
    QCoro::Task<> _pickDate(bool isStart);
    bool _validateClass();
    QCoro::Task<> _editClass();

    // The students.
    bool isAlreadyInClass(const StudentList &student) const;
    QCoro::Task<> _deleteStudent(ClassStudentList classStudent);
    QCoro::Task<> _showStudentSelector();
    QCoro::Task<> _addStudent(StudentList student);

    // The weekly times.
    QCoro::Task<> _showAddTimeDialog();
    QCoro::Task<> _addClassTime(QString day, QString fromTime, QString toTime);
    QCoro::Task<> _showEditTimeDialog(ClassTimeList classTime);
    QCoro::Task<> _editClassTime(QString day, QString fromTime, ClassTimeList classTime, QString toTime);
    QCoro::Task<> _deleteClassTime(ClassTimeList classTime);
    // A stored time of day: its first hour and minute ("16:00:00" gives 16:00); the time of day
    // now when the text holds none, or an hour above 23 or a minute above 59.
    static QTime _parseTime(const QString &text);

    inline static const QString Title = QStringLiteral("وسک موسسه");
    inline static const QString NameLabel = QStringLiteral("نام کلاس");
    inline static const QString NameError = QStringLiteral("نام کلاس را وارد کنید");
    inline static const QString LevelLabel = QStringLiteral("مقطع");
    inline static const QString TeacherLabel = QStringLiteral("استاد");
    inline static const QString StatusLabel = QStringLiteral("وضعیت کلاس");
    inline static const QString StartDateText = QStringLiteral("تاریخ شروع");
    inline static const QString EndDateText = QStringLiteral("تاریخ پایان");
    inline static const QString SaveText = QStringLiteral("ویرایش کلاس");
    inline static const QString EditedText = QStringLiteral("کلاس با موفقیت ویرایش شد");
    inline static const QString EditFailedText = QStringLiteral("خطا در ویرایش کلاس");

    inline static const QString StudentsTitle = QStringLiteral("دانش\u200Cآموزان کلاس");
    inline static const QString StudentsHint = QStringLiteral("دانش\u200Cآموزان این کلاس را مدیریت کنید");
    inline static const QString AddStudentText = QStringLiteral("افزودن دانش\u200Cآموز");
    inline static const QString CurrentStudentsHeading = QStringLiteral("دانش\u200Cآموزان فعلی");
    inline static const QString RemoveStudentTooltip = QStringLiteral("حذف از کلاس");
    inline static const QString PeopleSuffix = QStringLiteral(" نفر");

    inline static const QString TimesTitle = QStringLiteral("زمان\u200Cبندی کلاس");
    inline static const QString TimesHint = QStringLiteral("روز و ساعت برگزاری کلاس را مدیریت کنید");
    inline static const QString AddTimeText = QStringLiteral("افزودن زمان کلاس");
    inline static const QString EditTimeText = QStringLiteral("ویرایش زمان کلاس");
    inline static const QString TimesSuffix = QStringLiteral(" زمان");
    inline static const QString NoTimesText = QStringLiteral("هنوز زمانی برای کلاس ثبت نشده است");

private:
    void _buildForm();
    QWidget *_buildStudentSection();
    QWidget *_buildClassTimesSection();
    QWidget *_buildClassTimeItem(const ClassTimeList &classTime);
    void _refreshLists();
    void _refreshDates();
    void _refreshStudentSection();
    void _refreshClassTimesSection();
    void _setStudentsBusy(bool busy);
    void _setTimesBusy(bool busy);

    QString _className;
    InputStyles *_nameField = nullptr;
    QList<LevelList> _levels;
    QList<EmployeeList> _employees;
    std::optional<LevelList> _selectedLevel;
    std::optional<EmployeeList> _selectedEmployee;
    QList<StudentList> _branchStudents;
    QList<ClassStudentList> _classStudents;
    QList<ClassTimeList> _classTimes;
    int _classStatus = 0;
    QString _startDate;
    QString _endDate;
    bool _isLoading = false;
    // Requests that show the indicator and are still running.
    int _loadingCount = 0;
    // False while the class's students could not be read: every member would look new.
    bool _classStudentsLoaded = false;
    // From the start of a change until its reload has ended: a second change would be judged
    // against the list as it was before the first, and the reloads would race.
    bool _studentsBusy = false;
    bool _timesBusy = false;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;

    FormBody *_body = nullptr;
    LabeledDropdown *_levelDropdown = nullptr;
    LabeledDropdown *_teacherDropdown = nullptr;
    LabeledDropdown *_statusDropdown = nullptr;
    QAbstractButton *_startButton = nullptr;
    QAbstractButton *_endButton = nullptr;
    QWidget *_studentSection = nullptr;
    QWidget *_timesSection = nullptr;
};

// The branch's students to add one from: members greyed with "عضو کلاس" and not pressable; a
// press on another row closes the dialog and answers that student (a StudentList). "بستن" and
// a tap outside answer nothing.
class ClassStudentSelectorDialog : public QWidget
{
    Q_OBJECT

public:
    ClassStudentSelectorDialog(QList<StudentList> branchStudents, QList<ClassStudentList> classStudents,
                               QWidget *parent = nullptr);

    StudentPickList *list() const { return _list; }
    QAbstractButton *closeButton() const { return _close; }
    bool isAlreadyInClass(const StudentList &student) const;

    QSize sizeHint() const override;

    inline static const QString TitleText = QStringLiteral("افزودن دانش\u200Cآموز");
    inline static const QString MemberText = QStringLiteral("عضو کلاس");
    inline static const QString CloseText = QStringLiteral("بستن");

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ClassStudentList> _classStudents;
    StudentPickList *_list = nullptr;
    QAbstractButton *_close = nullptr;
};

// What the weekly time dialogs answer: the day and the two times.
struct ClassTimeChoice {
    QString day;
    QTime fromTime;
    QTime toTime;
};

// The add and the edit dialog of one weekly time: a day and two times of day. Its confirm
// button checks, and on success closes the dialog and answers a ClassTimeChoice; the checks'
// toasts are shown on the dialog, which stays open.
class ClassTimeDialog : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };
    ClassTimeDialog(Mode mode, QString day, std::optional<QTime> fromTime, std::optional<QTime> toTime,
                    QWidget *parent = nullptr);

    QString day() const { return _day; }
    std::optional<QTime> fromTime() const { return _fromTime; }
    std::optional<QTime> toTime() const { return _toTime; }
    QAbstractButton *confirmButton() const { return _confirm; }

    // Opens the time picker on the chosen time, or on the time of day now.
    QCoro::Task<> _pickTime(bool isStart);
    void confirm();

    QSize sizeHint() const override;

    inline static const QString DayLabel = QStringLiteral("روز");
    inline static const QString FromTimeText = QStringLiteral("از ساعت");
    inline static const QString ToTimeText = QStringLiteral("تا ساعت");
    inline static const QString CancelText = QStringLiteral("انصراف");
    inline static const QString AddText = QStringLiteral("افزودن");
    inline static const QString SaveText = QStringLiteral("ذخیره تغییرات");
    inline static const QString NoStartText = QStringLiteral("لطفاً ساعت شروع را انتخاب کنید");
    inline static const QString NoEndText = QStringLiteral("لطفاً ساعت پایان را انتخاب کنید");
    inline static const QString EndBeforeStartText = QStringLiteral("ساعت پایان باید بعد از ساعت شروع باشد");

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _refreshTimes();

    const Mode _mode;
    QString _day;
    std::optional<QTime> _fromTime;
    std::optional<QTime> _toTime;
    QAbstractButton *_from = nullptr;
    QAbstractButton *_to = nullptr;
    QAbstractButton *_confirm = nullptr;
};
