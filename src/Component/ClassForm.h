#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "Component/RecordLoad.h"
#include "ListItem/EmployeeList.h"
#include "ListItem/InstituteBranchList.h"
#include "ListItem/LevelList.h"
#include "ListItem/StudentList.h"

class FormBody;
class PageFrame;
class InputStyles;
class LabeledDropdown;
class QAbstractButton;
class QKeyEvent;
class QVBoxLayout;

// One weekly time of a new class, as the form holds it until the save.
struct ClassTimeItem {
    QString day; // one of ClassDates::WeekDays; "" while none is chosen
    std::optional<QTime> fromTime;
    std::optional<QTime> toTime;
};

// The form of a class, held by the page that adds one and by the page that edits one: name,
// branch (when asked for), level, teacher, status, dates, the page's students section, the
// weekly times and the save button, in the order the page gives. It reads the levels, the
// teachers, the branches and a branch's students itself, with the page's loading callback, and
// checks its fields; the page sends what it holds.
//
//     ClassForm::Inputs inputs;
//     inputs.parts = {Part::Name, Part::Level, ...};
//     inputs.students = mySection;   // a ClassSection the page fills
//     inputs.onSave = [this] { save(); };
//     _form = new ClassForm(inputs, this);
//     _form->loadLevels();
//     if (_form->check()) send(_form->name(), _form->level()->levelId, ...);
class ClassForm : public QWidget
{
    Q_OBJECT

public:
    enum class Part {
        Name,
        Branch, // the drop-down of the institute's branches; choosing one reads its students
        Level,
        Teacher,
        Students, // Inputs::students
        Status,
        Dates,
        TimeRows,     // the weekly times edited in place and sent with the form
        TimesSection, // Inputs::times: the page's own section of stored times
        Save,
    };
    struct Inputs {
        int instituteId = 0;
        QList<Part> parts;
        // What the form shows first; the level and teacher are chosen by id once read.
        QString name;
        int levelId = 0;
        int teacherId = 0;
        int status = 0;
        QString startDate;
        QString endDate;
        QWidget *students = nullptr;
        QWidget *times = nullptr;
        QString saveText;
        std::function<void()> onSave;
        // After the choice of a branch, before its students are read.
        std::function<void()> onBranchChosen;
        // After the branch's students arrived.
        std::function<void()> onStudentsLoaded;
        // The students' check, run after the teacher's: a toast text, or empty when they pass.
        std::function<QString()> checkStudents;
        // The page's loading callback, for every load of the form.
        std::function<void(bool)> onLoading = [](bool) {};
        // A failed load writes a console line.
        bool logsLoadFailures = false;
    };

    explicit ClassForm(Inputs inputs, QWidget *parent = nullptr);

    // The loads; each reports its own failure and never throws.
    QCoro::Task<> loadBranches();
    QCoro::Task<> loadLevels();
    QCoro::Task<> loadTeachers();
    // Only the newest of these loads fills the branch's students.
    QCoro::Task<> loadStudents(int branchId);

    // The frame a class page stands in: the institute's bar without a profile action. The
    // page adds the form as its body.
    static PageFrame pageFrame(QWidget *page, const QString &objectName);

    void setLoading(bool loading);
    // Every check in its order; the first that fails is toasted and answers false.
    bool check();

    QString name() const { return _name; }
    std::optional<InstituteBranchList> branch() const { return _branch; }
    std::optional<LevelList> level() const { return _level; }
    std::optional<EmployeeList> teacher() const { return _teacher; }
    int status() const { return _status; }
    QString startDate() const { return _startDate; }
    QString endDate() const { return _endDate; }
    const QList<StudentList> &branchStudents() const { return _branchStudents; }
    QList<ClassTimeItem> timeItems() const;

    inline static const QString StartDateText = QStringLiteral("تاریخ شروع");
    inline static const QString EndDateText = QStringLiteral("تاریخ پایان");
    inline static const QString ScheduleHeading = QStringLiteral("زمان\u200Cبندی کلاس");
    inline static const QString AddTimeText = QStringLiteral("افزودن زمان کلاس");
    inline static const QString DayLabel = QStringLiteral("روز");
    inline static const QString FromTimeText = QStringLiteral("از ساعت");
    inline static const QString ToTimeText = QStringLiteral("تا ساعت");
    inline static const QString StudentsTitle = QStringLiteral("دانش\u200Cآموزان کلاس");
    inline static const QString RemoveStudentTooltip = QStringLiteral("حذف از کلاس");
    inline static const QString PeopleSuffix = QStringLiteral(" نفر");

protected:
    // Enter in a field does what the save button does, once a press.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _addPart(Part part, QVBoxLayout *form);
    void _refreshLists();
    void _refreshDates();
    void _chooseBranch(int index);
    QCoro::Task<> _pickDate(bool isStart);
    QWidget *_buildTimeItem(const std::shared_ptr<ClassTimeItem> &item, int index);
    void _refreshTimeRows();
    QCoro::Task<> _pickTime(bool isFrom, std::shared_ptr<ClassTimeItem> item);
    QString _timeRowsError() const;
    RecordLoad _load(const QString &path, JsonQuery query, const char *what) const;

    Inputs _inputs;
    QString _name;
    QList<InstituteBranchList> _branches;
    std::optional<InstituteBranchList> _branch;
    QList<LevelList> _levels;
    std::optional<LevelList> _level;
    QList<EmployeeList> _teachers;
    std::optional<EmployeeList> _teacher;
    int _status = 0;
    QString _startDate;
    QString _endDate;
    QList<StudentList> _branchStudents;
    PageLoads _studentLoads;
    QList<std::shared_ptr<ClassTimeItem>> _timeItems;

    FormBody *_body = nullptr;
    InputStyles *_nameField = nullptr;
    LabeledDropdown *_branchDropdown = nullptr;
    LabeledDropdown *_levelDropdown = nullptr;
    LabeledDropdown *_teacherDropdown = nullptr;
    QAbstractButton *_startButton = nullptr;
    QAbstractButton *_endButton = nullptr;
    QVBoxLayout *_timeRows = nullptr;
};
