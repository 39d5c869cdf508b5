#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ClassForm.h"
#include "Component/RecordWrite.h"
#include "ListItem/ClassList.h"
#include "ListItem/ClassStudentList.h"
#include "ListItem/ClassTimeList.h"
#include "ListItem/StudentList.h"

class ClassSection;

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

    // What the page and its form hold, for the tests.
    ClassForm *form() const { return _form; }
    bool isLoading() const { return _isLoading; }
    const QList<ClassStudentList> &classStudents() const { return _classStudents; }
    const QList<ClassTimeList> &classTimes() const { return _classTimes; }
    bool studentsBusy() const { return _studentsBusy; }
    bool timesBusy() const { return _timesBusy; }

    QCoro::Task<> _loadData();
    // Neither throws nor shows the loading indicator; each ends once the list is shown or its
    // failure reported.
    QCoro::Task<> _reloadClassStudents();
    QCoro::Task<> _reloadClassTimes();
    void _toggleLoading(bool value);
    QCoro::Task<> _editClass();

    QCoro::Task<> _deleteStudent(ClassStudentList classStudent);
    QCoro::Task<> _showStudentSelector();
    // Adds a weekly time, or changes the stored one.
    QCoro::Task<> _showTimeDialog(std::optional<ClassTimeList> stored);
    QCoro::Task<> _deleteClassTime(ClassTimeList classTime);

private:
    enum class List { Students, Times };
    // One change of the students or the times: after the red question when `askTitle` is
    // given, the write, then on success the reload of that list. The list is busy from the
    // write until its reload has ended: a second change would be judged against the list as it
    // was before the first, and the reloads would race.
    QCoro::Task<> _change(List list, RecordWrite write, QString askTitle = {}, QString askMessage = {});
    void _setBusy(List list, bool busy);
    void _refreshStudentSection();
    void _refreshClassTimesSection();

    ClassForm *_form = nullptr;
    ClassSection *_students = nullptr;
    ClassSection *_times = nullptr;
    QList<ClassStudentList> _classStudents;
    QList<ClassTimeList> _classTimes;
    bool _isLoading = false;
    // Requests that show the indicator and are still running.
    int _loadingCount = 0;
    // False while the class's students could not be read: every member would look new.
    bool _classStudentsLoaded = false;
    bool _studentsBusy = false;
    bool _timesBusy = false;
};
