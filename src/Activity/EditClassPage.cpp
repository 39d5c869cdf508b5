/*
 * Edits an existing class: its own fields through a shared ClassForm, and its student members and
 * weekly times through two ClassSection lists that write to the server one change at a time. The
 * constructor fills the form from classItem, draws both sections from their empty lists and starts
 * _loadData, which runs five loads at once: the form's levels, teachers and branch students, plus
 * the class's members and times. Every list write goes through _change, which checks the list's
 * busy flag, can ask for confirmation, then writes and reloads that list. The sections are redrawn
 * from _classStudents, _classTimes and the busy flags after every change to them.
 */
#include <QCoro/QCoroFuture>

#include "Activity/EditClassPage.h"

#include <QVBoxLayout>

#include "Activity/ClassPageParts.h"
#include "ListItem/PersonName.h"
#include "Platform/BidiText.h"
#include "Component/ButtonStyles.h"
#include "Component/ClassSection.h"
#include "Component/PageFrame.h"
#include "Component/ClassTimeDialog.h"
#include "Component/ConfirmDialog.h"
#include "Component/RecordLoad.h"
#include "Component/StudentSelectorDialog.h"
#include "DateConvert/ClassDates.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {

QString classMemberLine(const ClassStudentList &classStudent)
{
    // The student's name when the nested record came with the member; otherwise a generic label
    // with the id in Persian digits.
    if (classStudent.student)
        return PersonName::shown(classStudent.student->name, classStudent.student->lastName, classStudent.studentId);
    return QStringLiteral("دانش\u200Cآموز ") + Digits::persian(classStudent.studentId);
}

// The delete of one of the class's members or times.
RecordWrite classEditorDelete(const QString &path, const QString &idsKey, qint64 id, const QString &successText,
                              const QString &fallbackText)
{
    // The path and the verb are joined directly, with no separator added between them.
    RecordWrite action = RecordWrite::of(Addresses::BaseUrl + path + QStringLiteral("delete"),
                                         RecordWrite::Verb::Delete, successText, fallbackText);
    // The body carries the single id under the key the caller names.
    action.body = DeleteIdsBody::of(idsKey, id);
    return action;
}

// The initial loads keep no indicator of their own: the page shows one until all have ended.
const std::function<void(bool)> ClassEditorNoIndicator = [](bool) {};

} // namespace

EditClassPage::EditClassPage(ClassList classItem, int instituteId, QWidget *parent)
    : QWidget(parent), classItem(std::move(classItem)), instituteId(instituteId)
{
    const PageFrame pageFrame = ClassForm::pageFrame(this, QStringLiteral("EditClassPage"));

    using Part = ClassForm::Part;
    ClassForm::Inputs form;
    form.instituteId = instituteId;
    form.parts = {Part::Name,  Part::Level,    Part::Teacher,      Part::Status,
                  Part::Dates, Part::Students, Part::TimesSection, Part::Save};
    form.name = this->classItem.name;
    form.levelId = this->classItem.levelId;
    form.teacherId = this->classItem.employeeId;
    // The status enum is handed to the form as its integer value.
    form.status = int(this->classItem.classStatus);
    form.startDate = this->classItem.startDate;
    form.endDate = this->classItem.endDate;
    // The page keeps pointers to both sections to redraw them, and hands them to the form to
    // place.
    _students = new ClassSection(QStringLiteral("studentSection"));
    _times = new ClassSection(QStringLiteral("classTimesSection"));
    form.students = _students;
    form.times = _times;
    form.saveText = QStringLiteral("ویرایش کلاس");
    form.onSave = [this] { _editClass(); };
    // The initial loads report nothing of their own; _loadData raises the page's counter once for
    // all of them.
    form.onLoading = ClassEditorNoIndicator;
    // The add-student button depends on the branch students, so the section is redrawn when they
    // arrive.
    form.onStudentsLoaded = [this] { _refreshStudentSection(); };
    _form = new ClassForm(form, this);
    pageFrame.addBody(_form);
    // Both sections are drawn once before any data arrives, so they show empty lists and a
    // disabled add-student button.
    _refreshStudentSection();
    _refreshClassTimesSection();
    _loadData();
}

// ---- Loads ------------------------------------------------------------------------------------

QCoro::Task<> EditClassPage::_loadData()
{
    const PageGuard guard(this);
    // One count for all five loads, released after the last of them ends.
    _toggleLoading(true);
    // Each task runs up to its request at once, so the five are in flight together; each
    // reports its own failure and never throws.
    QCoro::Task<> levels = _form->loadLevels();
    QCoro::Task<> teachers = _form->loadTeachers();
    QCoro::Task<> students = _form->loadStudents(classItem.instituteBranchId);
    QCoro::Task<> classStudents = _reloadClassStudents();
    QCoro::Task<> classTimes = _reloadClassTimes();
    // All five are already running, so awaiting them in turn takes as long as the slowest one.
    co_await levels;
    co_await teachers;
    co_await students;
    co_await classStudents;
    co_await classTimes;
    // If the page is gone, the counter is left alone.
    if (!guard)
        co_return;
    _toggleLoading(false);
}

QCoro::Task<> EditClassPage::_reloadClassStudents()
{
    const PageGuard guard(this);
    const RecordLoad load = ClassPageParts::recordsOf(Addresses::ClassStudentsPath, classItem.classId);
    std::optional<QList<ClassStudentList>> loaded =
        co_await loadRecords<ClassStudentList>(load, this, ClassEditorNoIndicator);
    if (!guard)
        co_return;
    // A failed read keeps the list shown, but adding waits for a good one.
    _classStudentsLoaded = loaded.has_value();
    if (loaded)
        _classStudents = std::move(*loaded);
    // Redrawn even on failure, so the add button follows _classStudentsLoaded.
    _refreshStudentSection();
}

QCoro::Task<> EditClassPage::_reloadClassTimes()
{
    const PageGuard guard(this);
    const RecordLoad load = ClassPageParts::recordsOf(Addresses::ClassTimesPath, classItem.classId);
    std::optional<QList<ClassTimeList>> loaded =
        co_await loadRecords<ClassTimeList>(load, this, ClassEditorNoIndicator);
    // A failed read leaves the old times in place; unlike the students, no flag records it, so
    // adding times is never held back.
    if (!guard || !loaded)
        co_return;
    _classTimes = std::move(*loaded);
    _refreshClassTimesSection();
}

void EditClassPage::_toggleLoading(bool value)
{
    // When PageGuard::isShown reports false, nothing changes, including the counter.
    if (!PageGuard::isShown(this))
        return;
    // A counter, not a flag, so overlapping loads and writes keep the form loading until the last
    // one ends; an extra release at 0 stays at 0.
    _loadingCount = value ? _loadingCount + 1 : std::max(0, _loadingCount - 1);
    _isLoading = _loadingCount > 0;
    _form->setLoading(_isLoading);
}

// ---- The class's own fields -------------------------------------------------------------------

QCoro::Task<> EditClassPage::_editClass()
{
    const PageGuard guard(this);
    // Refused while anything is loading or when the form's own check fails.
    if (_isLoading || !_form->check())
        co_return;
    Json record = Json::object();
    record["classId"] = classItem.classId;
    record["instituteBranchId"] = classItem.instituteBranchId;
    record["levelId"] = _form->level()->levelId;
    record["employeeId"] = _form->teacher()->employeeId;
    // The name is trimmed before it is sent; the dates go as the form's text.
    record["name"] = JsonText::toStd(_form->name().trimmed());
    record["classStatus"] = _form->status();
    record["startDate"] = JsonText::toStd(_form->startDate());
    record["endDate"] = JsonText::toStd(_form->endDate());

    RecordWrite save =
        RecordWrite::of(Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("update"), RecordWrite::Verb::Put,
                        QStringLiteral("کلاس با موفقیت ویرایش شد"), QStringLiteral("خطا در ویرایش کلاس"));
    save.body = ItemsEnvelope::of(record);
    // The callback built from the guard sends writeRecord's loading reports to _toggleLoading, so
    // a save counts toward the form's loading state.
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    // A failed save keeps the page open with the entered values; only a success closes it.
    if (!guard || !saved)
        co_return;
    // The page is closed with true when a navigator is present.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}

// ---- One change of the students or the times --------------------------------------------------

QCoro::Task<> EditClassPage::_change(List list, RecordWrite write, QString askTitle, QString askMessage)
{
    const PageGuard guard(this);
    // A reference, so the check after the dialog reads the flag as it is then, not as it was when
    // the change started.
    const bool &busy = list == List::Students ? _studentsBusy : _timesBusy;
    if (busy)
        co_return;
    // An empty title means no question: adds and edits write at once, and only deletes ask first.
    if (!askTitle.isEmpty()) {
        ConfirmDialogLook look = ConfirmDialogLook::deleting(askTitle, askMessage);
        look.icon = QStringLiteral("delete");
        // An outlined cancel, as in the editor's other dialogs.
        look.outlinedCancel = true;
        const bool confirmed = co_await askConfirmation(look);
        // If two deletes were clicked, the first confirmed one sets busy, and the second then
        // stops here after its own confirmation.
        if (!guard || !confirmed || busy)
            co_return;
    }
    // Setting the flag redraws the section with every action and the add button disabled.
    _setBusy(list, true);
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome done = co_await writeRecord(write, this, onLoading);
    if (!guard)
        co_return;
    // Only a successful write reloads the list; the list stays busy until the reload ends. A
    // failed write just clears the flag.
    if (done) {
        QCoro::Task<> reload = list == List::Students ? _reloadClassStudents() : _reloadClassTimes();
        co_await reload;
        // A page destroyed during the reload is not touched.
        if (!guard)
            co_return;
    }
    _setBusy(list, false);
}

// Only the section whose flag changed is redrawn.
void EditClassPage::_setBusy(List list, bool busy)
{
    if (list == List::Students) {
        _studentsBusy = busy;
        _refreshStudentSection();
    } else {
        _timesBusy = busy;
        _refreshClassTimesSection();
    }
}

// ---- Students ---------------------------------------------------------------------------------

void EditClassPage::_refreshStudentSection()
{
    ClassSection::Look look = ClassSection::headed(
        QStringLiteral("group"), ClassForm::StudentsTitle, QStringLiteral("studentCountChip"), _classStudents.size(),
        ClassForm::PeopleSuffix, QStringLiteral("دانش\u200Cآموزان این کلاس را مدیریت کنید"));
    look.buttonText = QStringLiteral("افزودن دانش\u200Cآموز");
    look.buttonIcon = QStringLiteral("person-add");
    look.buttonName = QStringLiteral("addStudentButton");
    // Adding needs the branch's students, a good read of the class's members and no change in
    // progress.
    look.buttonEnabled = !_form->branchStudents().isEmpty() && _classStudentsLoaded && !_studentsBusy;
    look.onButton = [this] { _showStudentSelector(); };
    look.heading = QStringLiteral("دانش\u200Cآموزان فعلی");
    look.headingName = QStringLiteral("currentStudentsHeading");
    for (const ClassStudentList &classStudent : std::as_const(_classStudents)) {
        ClassSection::Row row;
        row.objectName = QStringLiteral("classStudentRow");
        row.icon = QStringLiteral("person-outline");
        row.line = classMemberLine(classStudent);
        row.lineName = QStringLiteral("classStudentName");
        // The user-name line is filled only when the name exists; otherwise the row gets no second
        // line.
        if (classStudent.student && !classStudent.student->userName.isEmpty())
            row.subLine = BidiText::serverText(classStudent.student->userName);
        row.subLineName = QStringLiteral("classStudentUserName");
        // Each row's delete captures its member by value, so a later redraw does not change what
        // it removes.
        row.actions << ClassSection::Action{QStringLiteral("delete"),
                                            Palette::ErrorRed,
                                            ClassForm::RemoveStudentTooltip,
                                            QStringLiteral("deleteClassStudentButton"),
                                            !_studentsBusy,
                                            [this, classStudent] { _deleteStudent(classStudent); }};
        look.rows << row;
    }
    _students->setLook(look);
}

QCoro::Task<> EditClassPage::_deleteStudent(ClassStudentList classStudent)
{
    // The first name alone; a student whose names are blank is named as having none.
    QString name = QStringLiteral("این دانش\u200Cآموز");
    // With no nested student record, the generic phrase set above stays as the name.
    if (classStudent.student)
        name =
            classStudent.student->name.trimmed().isEmpty()
                ? PersonName::shown(classStudent.student->name, classStudent.student->lastName, classStudent.studentId)
                : BidiText::serverText(classStudent.student->name);
    const RecordWrite action =
        classEditorDelete(Addresses::ClassStudentsPath, DeleteIdsBody::ClassStudentIds, classStudent.classStudentId,
                          QStringLiteral("دانش\u200Cآموز از کلاس حذف شد"), QStringLiteral("خطا در حذف دانش\u200Cآموز"));
    // The question names the student, so this delete always asks for confirmation before writing.
    QCoro::Task<> change = _change(List::Students, action, QStringLiteral("حذف دانش\u200Cآموز"),
                                   QStringLiteral("آیا از حذف ") + name + QStringLiteral(" از کلاس اطمینان دارید؟"));
    co_await change;
}

QCoro::Task<> EditClassPage::_showStudentSelector()
{
    const PageGuard guard(this);
    // The same conditions as the button's enabled state, checked again because the click may come
    // after the state has changed.
    if (_studentsBusy || _form->branchStudents().isEmpty() || !_classStudentsLoaded)
        co_return;
    // A one-student selector over the branch's students; the current members are passed as already
    // chosen, each with only studentId filled.
    StudentSelectorDialog::Inputs inputs{StudentSelectorDialog::Mode::One, _form->branchStudents(), {}};
    for (const ClassStudentList &member : std::as_const(_classStudents)) {
        StudentList student;
        student.studentId = member.studentId;
        inputs.chosen << student;
    }
    const QFuture<QVariant> closed = StudentSelectorDialog::open(inputs);
    const QVariant answer = co_await closed;
    // A dismissed dialog, or an answer that is not a StudentList, adds nothing.
    if (!guard || !answer.canConvert<StudentList>())
        co_return;
    Json record = Json::object();
    record["classId"] = classItem.classId;
    record["studentId"] = answer.value<StudentList>().studentId;
    // The five score fields are sent as empty strings for the new member.
    for (const char *score : {"mark", "final", "quiz", "homework", "activity"})
        record[score] = "";
    RecordWrite action = RecordWrite::of(
        Addresses::BaseUrl + Addresses::ClassStudentsPath + QStringLiteral("add"), RecordWrite::Verb::Post,
        QStringLiteral("دانش\u200Cآموز با موفقیت به کلاس اضافه شد"), QStringLiteral("خطا در افزودن دانش\u200Cآموز"));
    action.body = ItemsEnvelope::of(record);
    // No title, so the add writes without a confirmation.
    QCoro::Task<> change = _change(List::Students, action);
    co_await change;
}

// ---- Weekly times -----------------------------------------------------------------------------

void EditClassPage::_refreshClassTimesSection()
{
    ClassSection::Look look = ClassSection::headed(
        QStringLiteral("clock"), ClassForm::ScheduleHeading, QStringLiteral("classTimeCountChip"), _classTimes.size(),
        QStringLiteral(" زمان"), QStringLiteral("روز و ساعت برگزاری کلاس را مدیریت کنید"));
    look.buttonText = ClassForm::AddTimeText;
    look.buttonIcon = QStringLiteral("plus");
    look.buttonName = QStringLiteral("addClassTimeButton");
    // Unlike the students' button, this one waits only for the busy flag.
    look.buttonEnabled = !_timesBusy;
    // No stored time opens the dialog in add mode.
    look.onButton = [this] { _showTimeDialog(std::nullopt); };
    look.emptyText = QStringLiteral("هنوز زمانی برای کلاس ثبت نشده است");
    look.emptyName = QStringLiteral("noClassTimes");
    look.emptyIcon = QStringLiteral("clock");
    for (const ClassTimeList &classTime : std::as_const(_classTimes)) {
        ClassSection::Row row;
        row.objectName = QStringLiteral("classTimeRow");
        row.icon = QStringLiteral("calendar");
        row.line = classTime.day;
        row.lineName = QStringLiteral("classTimeDay");
        // The range joins the stored fromTime and toTime strings as they are.
        row.subLine = classTime.fromTime + QStringLiteral(" تا ") + classTime.toTime;
        row.subLineName = QStringLiteral("classTimeRange");
        // Each row has an edit action and a delete action; both are disabled while the times are
        // busy.
        row.actions << ClassSection::Action{QStringLiteral("pencil"),
                                            Palette::Violet,
                                            ButtonStyles::EditText,
                                            QStringLiteral("editClassTimeButton"),
                                            !_timesBusy,
                                            [this, classTime] { _showTimeDialog(classTime); }}
                    << ClassSection::Action{QStringLiteral("delete"),
                                            Palette::ErrorRed,
                                            ButtonStyles::DeleteText,
                                            QStringLiteral("deleteClassTimeButton"),
                                            !_timesBusy,
                                            [this, classTime] { _deleteClassTime(classTime); }};
        look.rows << row;
    }
    _times->setLook(look);
}

QCoro::Task<> EditClassPage::_showTimeDialog(std::optional<ClassTimeList> stored)
{
    const PageGuard guard(this);
    if (_timesBusy)
        co_return;
    // Editing opens with the stored day and its parsed times; adding opens on the first day of
    // ClassDates::WeekDays with no times.
    const QFuture<QVariant> closed =
        stored ? ClassTimeDialog::open(ClassTimeDialog::Mode::Edit, stored->day,
                                       ClassTimeDialog::storedTime(stored->fromTime),
                                       ClassTimeDialog::storedTime(stored->toTime))
               : ClassTimeDialog::open(ClassTimeDialog::Mode::Add, ClassDates::WeekDays.first(), std::nullopt,
                                       std::nullopt);
    const QVariant answer = co_await closed;
    // A dismissed dialog, or an answer of another type, writes nothing.
    if (!guard || !answer.canConvert<ClassTimeChoice>())
        co_return;
    const ClassTimeChoice choice = answer.value<ClassTimeChoice>();
    Json record = Json::object();
    // Only an edit carries the time's id, and it goes to the update path with PUT instead of add
    // with POST.
    if (stored)
        record["classTimeId"] = stored->classTimeId;
    record["classId"] = classItem.classId;
    record["day"] = JsonText::toStd(choice.day);
    // The chosen times are written back in the format of ClassDates::_timeToString.
    record["fromTime"] = JsonText::toStd(ClassDates::_timeToString(choice.fromTime));
    record["toTime"] = JsonText::toStd(ClassDates::_timeToString(choice.toTime));
    RecordWrite action =
        stored ? RecordWrite::of(Addresses::BaseUrl + Addresses::ClassTimesPath + QStringLiteral("update"),
                                 RecordWrite::Verb::Put, QStringLiteral("زمان کلاس با موفقیت ویرایش شد"),
                                 QStringLiteral("خطا در ویرایش زمان کلاس"))
               : RecordWrite::of(Addresses::BaseUrl + Addresses::ClassTimesPath + QStringLiteral("add"),
                                 RecordWrite::Verb::Post, QStringLiteral("زمان کلاس با موفقیت اضافه شد"),
                                 QStringLiteral("خطا در افزودن زمان کلاس"));
    action.body = ItemsEnvelope::of(record);
    // Adds and edits of times write without asking.
    QCoro::Task<> change = _change(List::Times, action);
    co_await change;
}

QCoro::Task<> EditClassPage::_deleteClassTime(ClassTimeList classTime)
{
    const RecordWrite action =
        classEditorDelete(Addresses::ClassTimesPath, DeleteIdsBody::ClassTimeIds, classTime.classTimeId,
                          QStringLiteral("زمان کلاس حذف شد"), QStringLiteral("خطا در حذف زمان کلاس"));
    // The question names the time's day and range.
    QCoro::Task<> change =
        _change(List::Times, action, QStringLiteral("حذف زمان کلاس"),
                QStringLiteral("آیا از حذف زمان ") + classTime.day + QStringLiteral("، ") + classTime.fromTime +
                    QStringLiteral(" تا ") + classTime.toTime + QStringLiteral(" اطمینان دارید؟"));
    co_await change;
}
