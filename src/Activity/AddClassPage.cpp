/*
 * Builds the new-class page on top of a ClassForm, adds the student choice that the form leaves to
 * the page, and posts the whole class in one request. The constructor sets up the form's parts and
 * callbacks and starts its loads. The student section is redrawn from _selectedStudents after
 * every change to that list. Two flags feed one busy state: _loading follows the form's loads and
 * writes, and _saving spans the add request, so _showBody keeps the form busy while either is set.
 * add() closes the page with true through the navigator once the record was written.
 */
#include <QCoro/QCoroFuture>

#include "Activity/AddClassPage.h"

#include <QVBoxLayout>

#include "Component/ClassSection.h"
#include "Component/PageFrame.h"
#include "Component/RecordWrite.h"
#include "Component/StudentSelectorDialog.h"
#include "DateConvert/ClassDates.h"
#include "ListItem/PersonName.h"
#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

AddClassPage::AddClassPage(int branchId, int instituteId, QWidget *parent)
    : QWidget(parent), branchId(branchId), instituteId(instituteId)
{
    const PageFrame pageFrame = ClassForm::pageFrame(this, QStringLiteral("AddClassPage"));

    using Part = ClassForm::Part;
    ClassForm::Inputs form;
    form.instituteId = instituteId;
    form.parts = {Part::Name,   Part::Level, Part::Teacher,  Part::Students,
                  Part::Status, Part::Dates, Part::TimeRows, Part::Save};
    if (branchId == 0)
        form.parts.insert(1, Part::Branch);
    _students = new ClassSection(QStringLiteral("studentSection"));
    form.students = _students;
    form.saveText = QStringLiteral("ذخیره");
    form.onSave = [this] { add(); };
    // Loading changes from the form arrive at toggle(), which keeps them apart from the page's own
    // saving flag.
    form.onLoading = PageGuard(this).callback(&AddClassPage::toggle);
    form.logsLoadFailures = true;
    form.onBranchChosen = [this] {
        // Students of the earlier branch cannot belong to the new one, so a branch change drops
        // the whole selection.
        _selectedStudents.clear();
        _refreshStudentSection();
    };
    form.onStudentsLoaded = [this] { _refreshStudentSection(); };
    form.checkStudents = [this] {
        // An empty string means the check passes; any other text is what the user is told.
        return _selectedStudents.isEmpty() ? QStringLiteral("لطفاً حداقل یک دانش\u200Cآموز را انتخاب کنید") : QString();
    };
    _form = new ClassForm(form, this);
    pageFrame.addBody(_form);
    // Drawn once now, so the section shows an empty selection with its button off before any
    // students arrive.
    _refreshStudentSection();

    // The loads run side by side; none waits for another.
    if (branchId != 0)
        _form->loadStudents(branchId);
    else
        _form->loadBranches();
    _form->loadLevels();
    _form->loadTeachers();
}

void AddClassPage::toggle(bool value)
{
    _loading = value;
    _showBody();
}

void AddClassPage::_showBody()
{
    // For example, a level load that finishes during the add sets _loading to false, but _saving
    // still keeps the form busy.
    _form->setLoading(_loading || _saving);
}

bool AddClassPage::handleBackRequest()
{
    return _saving;
}

// ---- Students ---------------------------------------------------------------------------------

void AddClassPage::_refreshStudentSection()
{
    // The section is rebuilt whole on every call, chip count and rows included, from
    // _selectedStudents.
    ClassSection::Look look = ClassSection::headed(
        QStringLiteral("group"), ClassForm::StudentsTitle, QStringLiteral("studentCountChip"), _selectedStudents.size(),
        ClassForm::PeopleSuffix, QStringLiteral("دانش\u200Cآموزان موردنظر را برای این کلاس انتخاب کنید"));
    look.buttonText = _selectedStudents.isEmpty() ? QStringLiteral("انتخاب دانش\u200Cآموزان")
                                                  : QStringLiteral("ویرایش دانش\u200Cآموزان");
    look.buttonIcon = QStringLiteral("person-add");
    look.buttonName = QStringLiteral("chooseStudentsButton");
    // The button stays off until the chosen branch has students to pick from.
    look.buttonEnabled = !_form->branchStudents().isEmpty();
    look.onButton = [this] { _showStudentSelector(); };
    look.heading = QStringLiteral("دانش\u200Cآموزان انتخاب\u200Cشده");
    look.headingName = QStringLiteral("selectedHeading");
    for (const StudentList &student : std::as_const(_selectedStudents)) {
        const int studentId = student.studentId;
        // The remove action keeps the student id, not a row index, because the rows are rebuilt
        // after each removal.
        ClassSection::Action remove{QStringLiteral("close"),
                                    Palette::ErrorRed,
                                    ClassForm::RemoveStudentTooltip,
                                    QStringLiteral("removeStudentButton"),
                                    true,
                                    [this, studentId] {
                                        // Removes every entry with that id, then redraws the
                                        // section.
                                        _selectedStudents.removeIf(
                                            [studentId](const StudentList &s) { return s.studentId == studentId; });
                                        _refreshStudentSection();
                                    }};
        // Each row shows the name as PersonName::shown builds it and carries the student's user
        // name.
        look.rows << ClassSection::Row{QStringLiteral("selectedStudentRow"),
                                       QStringLiteral("person-outline"),
                                       PersonName::shown(student.name, student.lastName, student.studentId),
                                       QStringLiteral("selectedStudentName"),
                                       student.userName,
                                       QString(),
                                       {remove}};
    }
    _students->setLook(look);
}

QCoro::Task<> AddClassPage::_showStudentSelector()
{
    const PageGuard guard(this);
    if (_form->branchStudents().isEmpty()) {
        ShowToastError::showUnSuccess(QStringLiteral("دانش\u200Cآموزی برای این شعبه وجود ندارد"), this);
        co_return;
    }
    const QFuture<QVariant> closed =
        StudentSelectorDialog::open({StudentSelectorDialog::Mode::Many, _form->branchStudents(), _selectedStudents});
    const QVariant answer = co_await closed;
    // An answer that is not a student list leaves the selection untouched.
    if (!guard || !answer.canConvert<QList<StudentList>>())
        co_return;
    _selectedStudents = answer.value<QList<StudentList>>();
    _refreshStudentSection();
}

// ---- Save -------------------------------------------------------------------------------------

QCoro::Task<> AddClassPage::add()
{
    const PageGuard guard(this);
    // A second press while saving, or a form that fails its checks, sends nothing.
    if (_saving || !_form->check())
        co_return;

    Json studentIds = Json::array();
    for (const StudentList &student : std::as_const(_selectedStudents))
        studentIds.push_back(student.studentId);
    Json times = Json::array();
    for (const ClassTimeItem &item : _form->timeItems()) {
        Json time = Json::object();
        // classId is 0 in every time row, since the class has no id yet.
        time["classId"] = 0;
        time["day"] = JsonText::toStd(item.day);
        // Both times are dereferenced without a test, so every time item must hold both once
        // check() has passed.
        time["fromTime"] = JsonText::toStd(ClassDates::_timeToString(*item.fromTime));
        time["toTime"] = JsonText::toStd(ClassDates::_timeToString(*item.toTime));
        times.push_back(time);
    }
    Json record = Json::object();
    // The opener's branch wins; only when branchId is 0 does the branch chosen in the form supply
    // it.
    record["InstituteBranchId"] = branchId != 0 ? branchId : _form->branch()->instituteBranchId;
    record["LevelId"] = _form->level()->levelId;
    record["EmployeeId"] = _form->teacher()->employeeId;
    record["name"] = JsonText::toStd(_form->name().trimmed());
    record["classStatus"] = _form->status();
    record["startDate"] = JsonText::toStd(_form->startDate());
    record["endDate"] = JsonText::toStd(_form->endDate());
    record["studentIds"] = studentIds;
    record["classTimeItems"] = times;

    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("add");
    save.verb = RecordWrite::Verb::Post;
    save.body = ItemsEnvelope::of(record);
    save.successText = QStringLiteral("کلاس با موفقیت اضافه شد");
    save.fallbackText = QStringLiteral("خطا در ثبت کلاس");
    // Set before the await and cleared after it, so the form stays busy for the whole request even
    // if writeRecord's loading callback turns _loading off sooner.
    _saving = true;
    _showBody();
    const std::function<void(bool)> onLoading = guard.callback(&AddClassPage::toggle);
    const auto saved = co_await writeRecord(save, this, onLoading);
    if (!guard)
        co_return;
    // Cleared on failure too, so the user can change the form and save again.
    _saving = false;
    _showBody();
    if (!saved)
        co_return;
    // Without a navigator the page stays open.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
