/*
 * Builds a class form from an ordered list of parts: a name field, branch, level, teacher and
 * status drop-downs, date buttons, student and time sections supplied by the page, editable weekly
 * time rows, and a save button. The load coroutines fill the branch, level and teacher lists from
 * the server; each refresh keeps the chosen record by its id. Choosing a branch clears that
 * branch's students and loads them again. Date, time and load coroutines hold a PageGuard and drop
 * a result that arrives after the form is gone. check tests the fields in form order and, at the
 * first failure, scrolls to the field and shows a toast.
 */
#include <QCoro/QCoroFuture>

#include "Component/ClassForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Component/ClassFormParts.h"
#include "Component/FormBody.h"
#include "Component/InputStyles.h"
#include "Component/JalaliDateDialog.h"
#include "Component/LabeledDropdown.h"
#include "Component/PageFrame.h"
#include "Component/RecordWrite.h"
#include "Component/TimePicker.h"
#include "DateConvert/ClassDates.h"
#include "DateConvert/DateHelper.h"
#include "ListItem/ClassList.h"
#include "Message/ShowToastError.h"
#include "Platform/Clock.h"
#include "Server/Addresses.h"
#include "Platform/Accessibility.h"

namespace ClassParts = ClassFormParts;

namespace {

// The entry of `list` that is still chosen, by its id; -1 for none.
template <class T, class Id> int classFormIndexOf(const QList<T> &list, const std::optional<T> &chosen, Id T::*id)
{
    // Matched by the id member, not by position, so a reloaded list still finds the choice.
    // Example: a chosen level with id 7 at position 2 of the new list gives 2.
    if (!chosen)
        return -1;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].*id == (*chosen).*id)
            return i;
    return -1;
}

template <class T, class Id> std::optional<T> classFormFind(const QList<T> &list, int wanted, Id T::*id)
{
    for (const T &entry : list)
        if (entry.*id == wanted)
            return entry;
    return std::nullopt;
}

// A list of choices has come: the record the page started with is chosen, unless the user
// chose one already.
template <class T, class Id>
void classFormTake(QList<T> &list, std::optional<T> &chosen, QList<T> loaded, int startId, Id T::*id)
{
    // A choice the user made before the list came is kept; otherwise the start id picks one, or
    // none if it is absent.
    list = std::move(loaded);
    if (!chosen)
        chosen = classFormFind(list, startId, id);
}

template <class T> void classFormChoose(const QList<T> &list, int index, std::optional<T> &chosen)
{
    // An out-of-range index, such as -1 for no selection, leaves the choice as it was.
    if (index >= 0 && index < list.size())
        chosen = list[index];
}

} // namespace

ClassForm::ClassForm(Inputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)), _name(_inputs.name), _status(_inputs.status),
      _startDate(_inputs.startDate), _endDate(_inputs.endDate)
{
    setObjectName(QStringLiteral("classForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _body = new FormBody(this);
    outer->addWidget(_body);
    QVBoxLayout *form = _body->column();
    form->setSpacing(16);
    // One empty weekly time exists from the start, so the form opens with one row.
    if (_inputs.parts.contains(Part::TimeRows))
        _timeItems.append(std::make_shared<ClassTimeItem>());
    for (Part part : std::as_const(_inputs.parts))
        _addPart(part, form);
    form->addStretch(1);
    // The lists are still empty here; the drop-downs fill as the loads finish.
    _refreshLists();
    _refreshDates();
}

void ClassForm::_addPart(Part part, QVBoxLayout *form)
{
    const auto dropdown = [form](QString label, QString icon, QString name, std::function<void(int)> onChosen) {
        auto *box = new LabeledDropdown({std::move(label), std::move(icon), std::move(onChosen)});
        box->setObjectName(name);
        form->addWidget(box);
        return box;
    };
    switch (part) {
    case Part::Name: {
        InputStyles::Inputs name;
        name.label = QStringLiteral("نام کلاس");
        name.errorText = QStringLiteral("نام کلاس را وارد کنید");
        name.keyboardType = KeyboardKind::text;
        name.initialValue = _name;
        // Every edit is stored at once, and check reads _name.
        name.onChanged = [this](const QString &text) { _name = text; };
        // As wide as the drop-downs and buttons around it.
        name.sideMargin = 0;
        _nameField = new InputStyles(name, _body->form());
        _nameField->setObjectName(QStringLiteral("classNameField"));
        form->addWidget(_nameField);
        break;
    }
    case Part::Branch:
        _branchDropdown = dropdown(QStringLiteral("شعبه"), QStringLiteral("office-building"),
                                   QStringLiteral("branchDropdown"), [this](int index) { _chooseBranch(index); });
        break;
    case Part::Level:
        _levelDropdown = dropdown(QStringLiteral("مقطع"), QStringLiteral("school"), QStringLiteral("levelDropdown"),
                                  [this](int index) { classFormChoose(_levels, index, _level); });
        break;
    case Part::Teacher:
        _teacherDropdown =
            dropdown(QStringLiteral("استاد"), QStringLiteral("person-outline"), QStringLiteral("teacherDropdown"),
                     [this](int index) { classFormChoose(_teachers, index, _teacher); });
        break;
    case Part::Status:
        dropdown(QStringLiteral("وضعیت کلاس"), QStringLiteral("info"), QStringLiteral("statusDropdown"),
                 [this](int index) {
                     if (index >= 0 && index < ClassStatusLabels.size())
                         _status = index;
                 })
            ->setItems(ClassStatusLabels, _status);
        break;
    case Part::Dates: {
        auto *dates = new QHBoxLayout;
        dates->setSpacing(12);
        _startButton = ClassParts::outlined(StartDateText, QStringLiteral("calendar"), [this] { _pickDate(true); });
        _startButton->setObjectName(QStringLiteral("startDateButton"));
        _endButton = ClassParts::outlined(EndDateText, QStringLiteral("calendar"), [this] { _pickDate(false); });
        _endButton->setObjectName(QStringLiteral("endDateButton"));
        dates->addWidget(_startButton, 1);
        dates->addWidget(_endButton, 1);
        form->addLayout(dates);
        break;
    }
    case Part::Students:
        // The page's own student and time widgets are added as they are.
        form->addWidget(_inputs.students);
        break;
    case Part::TimesSection:
        form->addWidget(_inputs.times);
        break;
    case Part::TimeRows: {
        auto *heading = ClassParts::plainLabel(ScheduleHeading, FontStyles().bodyBold14(ClassParts::Charcoal));
        heading->setObjectName(QStringLiteral("scheduleHeading"));
        form->addWidget(heading);
        _timeRows = new QVBoxLayout;
        _timeRows->setSpacing(12);
        form->addLayout(_timeRows);
        auto *addTime = ClassParts::outlined(AddTimeText, QStringLiteral("plus"), [this] {
            // A new empty item goes last, and all rows are built again.
            _timeItems.append(std::make_shared<ClassTimeItem>());
            _refreshTimeRows();
        });
        addTime->setObjectName(QStringLiteral("addTimeButton"));
        form->addWidget(addTime);
        _refreshTimeRows();
        break;
    }
    case Part::Save: {
        auto *save = ButtonStyles().save(_inputs.saveText, [this] { _inputs.onSave(); });
        save->setObjectName(QStringLiteral("saveButton"));
        form->addSpacing(8);
        form->addWidget(save, 0, Qt::AlignHCenter);
        break;
    }
    }
}

PageFrame ClassForm::pageFrame(QWidget *page, const QString &objectName)
{
    return PageFrame(page, {.objectName = objectName, .bar = {.onProfile = [] {}, .title = AppTitle}});
}

void ClassForm::setLoading(bool loading)
{
    _body->setLoading(loading);
}

// ---- Loads ------------------------------------------------------------------------------------

RecordLoad ClassForm::_load(const QString &path, JsonQuery query, const char *what) const
{
    // Failures are logged with a prefix only when the inputs ask for it.
    RecordLoad load;
    load.url = Addresses::BaseUrl + path;
    load.query = std::move(query);
    if (_inputs.logsLoadFailures)
        load.consolePrefix = QStringLiteral("Load %1 Error : ").arg(QLatin1String(what));
    return load;
}

QCoro::Task<> ClassForm::loadBranches()
{
    const PageGuard guard(this);
    const RecordLoad load = _load(Addresses::InstituteBranchesPath + QStringLiteral("filter"),
                                  JsonQuery{{"instituteId", _inputs.instituteId}}, "Branch");
    std::optional<QList<InstituteBranchList>> loaded =
        co_await loadRecords<InstituteBranchList>(load, this, _inputs.onLoading);
    // Nothing happens when the form is gone or the load failed.
    if (!guard || !loaded)
        co_return;
    // Unlike levels and teachers, no branch is chosen from the inputs; the user picks one.
    _branches = std::move(*loaded);
    _refreshLists();
}

QCoro::Task<> ClassForm::loadLevels()
{
    const PageGuard guard(this);
    const RecordLoad load = _load(Addresses::LevelsPath + QStringLiteral("filter"),
                                  JsonQuery{{"instituteId", _inputs.instituteId}}, "Level");
    std::optional<QList<LevelList>> loaded = co_await loadRecords<LevelList>(load, this, _inputs.onLoading);
    if (!guard || !loaded)
        co_return;
    classFormTake(_levels, _level, std::move(*loaded), _inputs.levelId, &LevelList::levelId);
    _refreshLists();
}

QCoro::Task<> ClassForm::loadTeachers()
{
    const PageGuard guard(this);
    const RecordLoad load = _load(Addresses::EmployeesPath + QStringLiteral("filter"),
                                  JsonQuery{{"instituteId", _inputs.instituteId}, {"typeEmployee", 0}}, "Teacher");
    std::optional<QList<EmployeeList>> loaded = co_await loadRecords<EmployeeList>(load, this, _inputs.onLoading);
    if (!guard || !loaded)
        co_return;
    classFormTake(_teachers, _teacher, std::move(*loaded), _inputs.teacherId, &EmployeeList::employeeId);
    _refreshLists();
}

QCoro::Task<> ClassForm::loadStudents(int branchId)
{
    const PageGuard guard(this);
    RecordLoad load = _load(Addresses::StudentsPath + QStringLiteral("Filter"),
                            JsonQuery{{"instituteBranchId", branchId}}, "Student");
    // An answer for a branch no longer chosen would offer another branch's students.
    load.loads = &_studentLoads;
    std::optional<QList<StudentList>> loaded = co_await loadRecords<StudentList>(load, this, _inputs.onLoading);
    if (!guard || !loaded)
        co_return;
    // Stored without being shown here; onStudentsLoaded tells the page.
    _branchStudents = std::move(*loaded);
    if (_inputs.onStudentsLoaded)
        _inputs.onStudentsLoaded();
}

// The lists arrived: each drop-down shows its items and what is still chosen.
void ClassForm::_refreshLists()
{
    if (_branchDropdown) {
        QStringList names;
        for (const InstituteBranchList &branch : std::as_const(_branches))
            names << branch.name;
        _branchDropdown->setItems(names, classFormIndexOf(_branches, _branch, &InstituteBranchList::instituteBranchId));
    }
    if (_levelDropdown) {
        QStringList levels;
        for (const LevelList &level : std::as_const(_levels))
            levels << level.name;
        _levelDropdown->setItems(levels, classFormIndexOf(_levels, _level, &LevelList::levelId));
    }
    if (_teacherDropdown) {
        QStringList teachers;
        for (const EmployeeList &teacher : std::as_const(_teachers))
            teachers << ClassParts::teacherName(teacher);
        _teacherDropdown->setItems(teachers, classFormIndexOf(_teachers, _teacher, &EmployeeList::employeeId));
    }
}

void ClassForm::_chooseBranch(int index)
{
    // A click outside the list is ignored.
    if (index < 0 || index >= _branches.size())
        return;
    _branch = _branches[index];
    // Cleared before onBranchChosen, so the page sees no students until the new branch's load
    // finishes.
    _branchStudents.clear();
    if (_inputs.onBranchChosen)
        _inputs.onBranchChosen();
    // The load is started and not awaited.
    loadStudents(_branch->instituteBranchId);
}

// ---- Dates ------------------------------------------------------------------------------------

QCoro::Task<> ClassForm::_pickDate(bool isStart)
{
    const PageGuard guard(this);
    // The dialog opens at the date already held, or at its own default when that is empty.
    const QString current = isStart ? _startDate : _endDate;
    const std::optional<QString> picked = co_await showJalaliDateDialog(this, current);
    // A cancelled pick or a form that is gone changes nothing.
    if (!guard || !picked)
        co_return;
    (isStart ? _startDate : _endDate) = *picked;
    _refreshDates();
}

void ClassForm::_refreshDates()
{
    // The two date buttons are made together, so checking one is enough.
    if (!_startButton)
        return;
    // Shown as held, also a date the server sent in another form.
    // The dates go out as typed; they are shown in the digits of every other date.
    _startButton->setText(_startDate.isEmpty() ? StartDateText : DateHelper::persianDigits(_startDate));
    _endButton->setText(_endDate.isEmpty() ? EndDateText : DateHelper::persianDigits(_endDate));
    Accessibility::nameWithValue(_startButton, StartDateText, _startDate);
    Accessibility::nameWithValue(_endButton, EndDateText, _endDate);
}

void ClassForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a bare Enter (keypad allowed) saves, and only when the form has a save part and a save
    // handler; any other key goes to the base class.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !_inputs.parts.contains(Part::Save) ||
        !_inputs.onSave) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Held down, Enter repeats: one save per press; the page's save refuses while one runs.
    if (!event->isAutoRepeat())
        _inputs.onSave();
}

// ---- Weekly times edited in place -------------------------------------------------------------

QList<ClassTimeItem> ClassForm::timeItems() const
{
    QList<ClassTimeItem> items;
    // Copies, so a caller cannot change the rows behind the form's back.
    for (const auto &item : _timeItems)
        items.append(*item);
    return items;
}

QWidget *ClassForm::_buildTimeItem(const std::shared_ptr<ClassTimeItem> &item, int index)
{
    auto *row = ClassParts::card(QStringLiteral("timeRow"));
    auto *line = BoxLayouts::row(row, 8, {16, 12, 12, 12});
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    // The lambdas hold only a weak pointer, so a removed row's item is freed; a late press then
    // finds null.
    std::weak_ptr<ClassTimeItem> weak = item;
    auto *day = new LabeledDropdown({DayLabel, QStringLiteral("calendar"), [weak](int chosen) {
                                         if (const auto held = weak.lock())
                                             held->day = ClassDates::WeekDays.value(chosen);
                                     }});
    day->setObjectName(QStringLiteral("dayDropdown"));
    // An empty day has no index, so -1 shows none chosen.
    day->setItems(ClassDates::ShownWeekDays, int(ClassDates::WeekDays.indexOf(item->day)));
    column->addWidget(day);
    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    auto *from = ClassParts::outlined(item->fromTime ? ClassDates::timeLabel(*item->fromTime) : FromTimeText,
                                      QStringLiteral("clock"), [this, weak] { _pickTime(true, weak.lock()); });
    from->setObjectName(QStringLiteral("fromTimeButton"));
    auto *to = ClassParts::outlined(item->toTime ? ClassDates::timeLabel(*item->toTime) : ToTimeText,
                                    QStringLiteral("clock"), [this, weak] { _pickTime(false, weak.lock()); });
    to->setObjectName(QStringLiteral("toTimeButton"));
    // Every row has the same two buttons: each is read with the row it sets.
    const QString rowName = QStringLiteral("زمان ") + DateHelper::persianDigits(index + 1);
    // Gives the button's text, then the time when one is set, then the row's name.
    const auto named = [&rowName](const QString &what, const std::optional<QTime> &time) {
        return what + (time ? QLatin1Char(' ') + ClassDates::timeLabel(*time) : QString()) + QStringLiteral("، ") +
               rowName;
    };
    from->setAccessibleName(named(FromTimeText, item->fromTime));
    to->setAccessibleName(named(ToTimeText, item->toTime));
    times->addWidget(from, 1);
    times->addWidget(to, 1);
    column->addLayout(times);
    line->addLayout(column, 1);
    // The first row stays, so the class always keeps one weekly time.
    if (index > 0) {
        auto *remove = ClassParts::iconButton(QStringLiteral("delete"), ClassParts::ErrorRed,
                                              QStringLiteral("حذف زمان ") + QString::number(index + 1));
        remove->setObjectName(QStringLiteral("deleteTimeButton"));
        connect(remove, &QToolButton::clicked, this, [this, weak] {
            const auto held = weak.lock();
            // The item is matched by pointer, so only this row's item goes.
            _timeItems.removeIf([&held](const std::shared_ptr<ClassTimeItem> &entry) { return entry == held; });
            _refreshTimeRows();
        });
        line->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return row;
}

void ClassForm::_refreshTimeRows()
{
    // A row's own delete button may have led here: rows go later, never at once.
    const ClassParts::FocusSpot spot(_timeRows->parentWidget());
    // Every row is built again from _timeItems; its position decides its number and whether it has
    // a delete button.
    ClassParts::clearLayout(_timeRows);
    for (int i = 0; i < _timeItems.size(); ++i)
        _timeRows->addWidget(_buildTimeItem(_timeItems[i], i));
    spot.restore();
}

QCoro::Task<> ClassForm::_pickTime(bool isFrom, std::shared_ptr<ClassTimeItem> item)
{
    const PageGuard guard(this);
    // A row removed before the press has no item.
    if (!item)
        co_return;
    // The picker starts at the time of day now, also on a row that has a time.
    const QTime now = Clock::now().time();
    const std::optional<QTime> picked = co_await showTimePicker(this, QTime(now.hour(), now.minute()));
    // A row deleted while the picker was open is not written.
    if (!guard || !picked || !_timeItems.contains(item))
        co_return;
    (isFrom ? item->fromTime : item->toTime) = *picked;
    _refreshTimeRows();
}

QString ClassForm::_timeRowsError() const
{
    if (_timeItems.isEmpty())
        return QStringLiteral("حداقل یک زمان کلاس وارد کنید");
    // The first row that fails names the error.
    for (const auto &item : std::as_const(_timeItems)) {
        if (item->day.isEmpty())
            return QStringLiteral("لطفاً روز کلاس را انتخاب کنید");
        if (!item->fromTime)
            return QStringLiteral("لطفاً ساعت شروع کلاس را انتخاب کنید");
        if (!item->toTime)
            return QStringLiteral("لطفاً ساعت پایان کلاس را انتخاب کنید");
        // A time that ends before it starts is refused by the class's own times editor too.
        const int from = item->fromTime->hour() * 60 + item->fromTime->minute();
        const int to = item->toTime->hour() * 60 + item->toTime->minute();
        // An end equal to the start is refused. Example: 09:00 to 09:00 gives 540 and 540.
        if (to <= from)
            return QStringLiteral("ساعت پایان باید بعد از ساعت شروع باشد");
    }
    return QString();
}

// ---- Checks -----------------------------------------------------------------------------------

bool ClassForm::check()
{
    // The toast, and the form scrolled to what it is about: the user mends it where it stands.
    const auto fail = [this](const QString &text, QWidget *about) {
        PageFrame::bringIntoView(about);
        ShowToastError::showUnSuccess(text, this);
        return false;
    };
    // The name is checked first, through the shared text check with its own field.
    if (!requireText(_name, QStringLiteral("لطفاً نام کلاس را وارد کنید"), _nameField, this))
        return false;
    // A form without a branch drop-down needs no branch.
    if (_branchDropdown && !_branch)
        return fail(QStringLiteral("لطفاً شعبه را انتخاب کنید"), _branchDropdown);
    if (!_level)
        return fail(QStringLiteral("لطفاً مقطع را انتخاب کنید"), _levelDropdown);
    if (!_teacher)
        return fail(QStringLiteral("لطفاً استاد را انتخاب کنید"), _teacherDropdown);
    if (const QString students = _inputs.checkStudents ? _inputs.checkStudents() : QString(); !students.isEmpty())
        return fail(students, _inputs.students);
    if (_startDate.trimmed().isEmpty())
        return fail(QStringLiteral("لطفاً تاریخ شروع را انتخاب کنید"), _startButton);
    if (_endDate.trimmed().isEmpty())
        return fail(QStringLiteral("لطفاً تاریخ پایان را انتخاب کنید"), _endButton);
    const qint64 start = ClassDates::_persianDateToNumber(_startDate);
    const qint64 end = ClassDates::_persianDateToNumber(_endDate);
    // Either date failing to convert gives 0; the toast then points at the start button.
    if (start == 0 || end == 0)
        return fail(QStringLiteral("فرمت تاریخ صحیح نیست"), _startButton);
    if (end < start)
        return fail(QStringLiteral("تاریخ پایان نمی\u200Cتواند قبل از تاریخ شروع باشد"), _endButton);
    // A form without time rows is done here.
    if (!_timeRows)
        return true;
    if (const QString times = _timeRowsError(); !times.isEmpty()) {
        QLayoutItem *first = _timeRows->count() > 0 ? _timeRows->itemAt(0) : nullptr;
        // Points at the first time row, or at the page's time section when there is no row.
        return fail(times, first && first->widget() ? first->widget() : _inputs.times);
    }
    return true;
}
