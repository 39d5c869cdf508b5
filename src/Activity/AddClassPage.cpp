#include <QCoro/QCoroFuture>

#include "Activity/AddClassPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/AppBarWidget.h"
#include "Component/ClampedLabel.h"
#include "Component/ClassFormParts.h"
#include "Component/FormBody.h"
#include "Component/InputStyles.h"
#include "Component/JalaliDateDialog.h"
#include "Component/LabeledDropdown.h"
#include "Component/RecordLoad.h"
#include "Component/RecordWrite.h"
#include "Component/StudentPickList.h"
#include "Component/TimePicker.h"
#include "DateConvert/ClassDates.h"
#include "ListItem/ClassList.h"
#include "Message/ShowToastError.h"
#include "Platform/Clock.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {

using namespace ClassFormParts;

// The number of students, violet while any, grey while none.
void styleCountChip(QLabel *chip, qsizetype count)
{
    ClassFormParts::styleChip(chip, QString::number(count) + AddClassPage::PeopleSuffix, count > 0);
}

template <class T, class Id>
int indexOf(const QList<T> &list, const std::optional<T> &selected, Id T::*id)
{
    if (!selected)
        return -1;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].*id == (*selected).*id)
            return i;
    return -1;
}

} // namespace

AddClassPage::AddClassPage(int branchId, int instituteId, QWidget *parent)
    : QWidget(parent), branchId(branchId), instituteId(instituteId)
{
    setObjectName(QStringLiteral("AddClassPage"));
    _timeItems.append(std::make_shared<ClassTimeItem>());
    _buildForm();
    // The loads run side by side; none waits for another.
    if (branchId != 0)
        _loadStudents(branchId);
    else
        _loadBranches();
    _loadLevels();
    _loadEmployees();
}

void AddClassPage::_buildForm()
{
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppBarWidget::Inputs bar;
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    };
    column->addWidget(new AppBarWidget(bar, this));

    _body = new FormBody(this);
    column->addWidget(_body, 1);
    QVBoxLayout *form = _body->column();
    form->setSpacing(16);

    InputStyles::Inputs name;
    name.label = NameLabel;
    name.errorText = NameError;
    name.keyboardType = KeyboardKind::text;
    name.initialValue = _name;
    name.onChanged = [this](const QString &text) { _name = text; };
    _nameField = new InputStyles(name, _body->form());
    _nameField->setObjectName(QStringLiteral("classNameField"));
    form->addWidget(_nameField);

    if (branchId == 0) {
        _branchDropdown = new LabeledDropdown({BranchLabel, QStringLiteral("office-building"),
                                               [this](int index) { _chooseBranch(index); }});
        _branchDropdown->setObjectName(QStringLiteral("branchDropdown"));
        form->addWidget(_branchDropdown);
    }
    _levelDropdown = new LabeledDropdown({LevelLabel, QStringLiteral("school"), [this](int index) {
                                              if (index < _levels.size())
                                                  _selectedLevel = _levels[index];
                                          }});
    _levelDropdown->setObjectName(QStringLiteral("levelDropdown"));
    form->addWidget(_levelDropdown);
    _teacherDropdown = new LabeledDropdown({TeacherLabel, QStringLiteral("person-outline"), [this](int index) {
                                                if (index < _teachers.size())
                                                    _selectedTeacher = _teachers[index];
                                            }});
    _teacherDropdown->setObjectName(QStringLiteral("teacherDropdown"));
    form->addWidget(_teacherDropdown);

    _studentSection = _buildStudentSection();
    form->addWidget(_studentSection);
    _refreshStudentSection();

    _statusDropdown = new LabeledDropdown({StatusLabel, QStringLiteral("info"), [this](int index) { _status = index; }});
    _statusDropdown->setObjectName(QStringLiteral("statusDropdown"));
    _statusDropdown->setItems(ClassStatusLabels, _status);
    form->addWidget(_statusDropdown);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    _startButton = outlined(StartDateText, QStringLiteral("calendar"), [this] { _pickDate(true); });
    _startButton->setObjectName(QStringLiteral("startDateButton"));
    _endButton = outlined(EndDateText, QStringLiteral("calendar"), [this] { _pickDate(false); });
    _endButton->setObjectName(QStringLiteral("endDateButton"));
    dates->addWidget(_startButton, 1);
    dates->addWidget(_endButton, 1);
    form->addLayout(dates);

    auto *heading = plainLabel(ScheduleHeading, _fontStyles.bodyBold14(Charcoal));
    heading->setObjectName(QStringLiteral("scheduleHeading"));
    form->addWidget(heading);
    _timeRows = new QVBoxLayout;
    _timeRows->setSpacing(12);
    form->addLayout(_timeRows);
    auto *addTime = outlined(AddTimeText, QStringLiteral("plus"), [this] {
        _timeItems.append(std::make_shared<ClassTimeItem>());
        _refreshTimeRows();
    });
    addTime->setObjectName(QStringLiteral("addTimeButton"));
    form->addWidget(addTime);

    auto *save = _buttonStyles.save(SaveText, [this] { add(); });
    save->setObjectName(QStringLiteral("saveButton"));
    form->addSpacing(8);
    form->addWidget(save, 0, Qt::AlignHCenter);
    form->addStretch(1);

    _refreshTimeRows();
    _refreshDates();
}

// ---- Loads ------------------------------------------------------------------------------------

QCoro::Task<> AddClassPage::_loadBranches()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}};
    load.consolePrefix = QStringLiteral("Load Branch Error : ");
    const std::function<void(bool)> onLoading = guard.callback(&AddClassPage::toggle);
    std::optional<QList<InstituteBranchList>> loaded =
        co_await loadRecords<InstituteBranchList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _branches = std::move(*loaded);
    _refreshLists();
}

QCoro::Task<> AddClassPage::_loadLevels()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}};
    load.consolePrefix = QStringLiteral("Load Level Error : ");
    const std::function<void(bool)> onLoading = guard.callback(&AddClassPage::toggle);
    std::optional<QList<LevelList>> loaded = co_await loadRecords<LevelList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _levels = std::move(*loaded);
    _refreshLists();
}

QCoro::Task<> AddClassPage::_loadEmployees()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}, {"typeEmployee", 0}};
    load.consolePrefix = QStringLiteral("Load Teacher Error : ");
    const std::function<void(bool)> onLoading = guard.callback(&AddClassPage::toggle);
    std::optional<QList<EmployeeList>> loaded = co_await loadRecords<EmployeeList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _teachers = std::move(*loaded);
    _refreshLists();
}

QCoro::Task<> AddClassPage::_loadStudents(int branchId)
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Filter");
    load.query = JsonQuery{{"instituteBranchId", branchId}};
    load.consolePrefix = QStringLiteral("Load Student Error : ");
    // An answer for a branch no longer chosen would offer another branch's students.
    load.loads = &_studentLoads;
    const std::function<void(bool)> onLoading = guard.callback(&AddClassPage::toggle);
    std::optional<QList<StudentList>> loaded = co_await loadRecords<StudentList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _branchStudents = std::move(*loaded);
    _refreshStudentSection();
}

void AddClassPage::toggle(bool value)
{
    _loading = value;
    _showBody();
}

void AddClassPage::_showBody() { _body->setLoading(_loading || _saving); }

// The lists arrived: each drop-down shows its items and what is still chosen.
void AddClassPage::_refreshLists()
{
    if (_branchDropdown) {
        QStringList names;
        for (const InstituteBranchList &branch : _branches)
            names << branch.name;
        _branchDropdown->setItems(names, indexOf(_branches, _selectedBranch, &InstituteBranchList::instituteBranchId));
    }
    QStringList levels;
    for (const LevelList &level : _levels)
        levels << level.name;
    _levelDropdown->setItems(levels, indexOf(_levels, _selectedLevel, &LevelList::levelId));
    QStringList teachers;
    for (const EmployeeList &teacher : _teachers)
        teachers << teacherName(teacher);
    _teacherDropdown->setItems(teachers, indexOf(_teachers, _selectedTeacher, &EmployeeList::employeeId));
}

void AddClassPage::_chooseBranch(int index)
{
    if (index < 0 || index >= _branches.size())
        return;
    _selectedBranch = _branches[index];
    _branchStudents.clear();
    _selectedStudents.clear();
    _refreshStudentSection();
    _loadStudents(_selectedBranch->instituteBranchId);
}

bool AddClassPage::handleBackRequest() { return _saving; }

// ---- Dates ------------------------------------------------------------------------------------

QCoro::Task<> AddClassPage::_pickDate(bool isStart)
{
    const PageGuard guard(this);
    const QString current = isStart ? _startDate : _endDate;
    const std::optional<QString> picked = co_await showJalaliDateDialog(this, current);
    if (!guard || !picked)
        co_return;
    (isStart ? _startDate : _endDate) = *picked;
    _refreshDates();
}

void AddClassPage::_refreshDates()
{
    _startButton->setText(_startDate.isEmpty() ? StartDateText : _startDate);
    _endButton->setText(_endDate.isEmpty() ? EndDateText : _endDate);
}

// ---- Students ---------------------------------------------------------------------------------

QWidget *AddClassPage::_buildStudentSection()
{
    auto *section = card(QStringLiteral("studentSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    section->setLayout(column);
    return section;
}

void AddClassPage::_refreshStudentSection()
{
    auto *column = static_cast<QVBoxLayout *>(_studentSection->layout());
    // The press that led here may come from one of these widgets: they go later.
    clearLayout(column);

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto *groupIcon = new QLabel;
    groupIcon->setPixmap(Icons::pixmap(QStringLiteral("group"), 24, Violet, devicePixelRatioF()));
    groupIcon->setStyleSheet(QStringLiteral("border: none;"));
    headerRow->addWidget(groupIcon);
    auto *title = plainLabel(StudentsTitle, _fontStyles.bodyBold14(Charcoal));
    title->setStyleSheet(QStringLiteral("border: none;"));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto *chip = new QLabel;
    chip->setObjectName(QStringLiteral("studentCountChip"));
    chip->setTextFormat(Qt::PlainText);
    _fontStyles.bodySmallRegular12(Qt::white).applyTo(chip);
    styleCountChip(chip, _selectedStudents.size());
    headerRow->addWidget(chip);
    column->addWidget(header);

    auto *hint = plainLabel(StudentsHint, _fontStyles.bodySmallRegular12(HintGrey));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("border: none;"));
    column->addWidget(hint);

    auto *choose = outlined(_selectedStudents.isEmpty() ? ChooseStudentsText : EditStudentsText,
                            QStringLiteral("person-add"), [this] { _showStudentSelector(); });
    choose->setObjectName(QStringLiteral("chooseStudentsButton"));
    choose->setEnabled(!_branchStudents.isEmpty());
    column->addWidget(choose);

    if (_selectedStudents.isEmpty())
        return;
    auto *selectedHeading = plainLabel(SelectedHeading, _fontStyles.bodyBold14(Charcoal));
    selectedHeading->setObjectName(QStringLiteral("selectedHeading"));
    selectedHeading->setStyleSheet(QStringLiteral("border: none;"));
    column->addWidget(selectedHeading);
    for (const StudentList &student : std::as_const(_selectedStudents)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("selectedStudentRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *avatar = new QLabel;
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setPixmap(Icons::pixmap(QStringLiteral("person-outline"), 20, Violet, devicePixelRatioF()));
        avatar->setStyleSheet(QStringLiteral("QLabel { background: rgba(81, 50, 184, 30); border-radius: 18px; border: none; }"));
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new ClampedLabel(student.name + QLatin1Char(' ') + student.lastName,
                                      _fontStyles.bodyBold14(Charcoal), 1, Qt::AlignRight | Qt::AlignAbsolute);
        name->setObjectName(QStringLiteral("selectedStudentName"));
        texts->addWidget(name);
        auto *userName = new ClampedLabel(student.userName, _fontStyles.bodySmallRegular12(HintGrey), 1,
                                          Qt::AlignRight | Qt::AlignAbsolute);
        texts->addWidget(userName);
        line->addLayout(texts, 1);
        auto *remove = iconButton(QStringLiteral("close"), ErrorRed, RemoveStudentTooltip);
        remove->setObjectName(QStringLiteral("removeStudentButton"));
        const int studentId = student.studentId;
        connect(remove, &QToolButton::clicked, this, [this, studentId] {
            _selectedStudents.removeIf([studentId](const StudentList &s) { return s.studentId == studentId; });
            _refreshStudentSection();
        });
        line->addWidget(remove);
        column->addWidget(row);
    }
}

QCoro::Task<> AddClassPage::_showStudentSelector()
{
    const PageGuard guard(this);
    if (_branchStudents.isEmpty()) {
        ShowToastError::showUnSuccess(NoBranchStudentsText, this);
        co_return;
    }
    Navigator *navigator = navigatorKey();
    if (!navigator)
        co_return;
    auto *dialog = new StudentSelectorDialog(_branchStudents, _selectedStudents);
    OverlayOptions options;
    options.closeOnTapOutside = true;
    options.defaultButton = dialog->confirmButton();
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    const QVariant answer = co_await closed;
    if (!guard || !answer.canConvert<QList<StudentList>>())
        co_return;
    _selectedStudents = answer.value<QList<StudentList>>();
    _refreshStudentSection();
}

// ---- Weekly times -----------------------------------------------------------------------------

QList<ClassTimeItem> AddClassPage::timeItems() const
{
    QList<ClassTimeItem> items;
    for (const auto &item : _timeItems)
        items.append(*item);
    return items;
}

QWidget *AddClassPage::_buildTimeItem(const std::shared_ptr<ClassTimeItem> &item, int index)
{
    auto *row = card(QStringLiteral("timeRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 12, 12);
    line->setSpacing(8);
    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    std::weak_ptr<ClassTimeItem> weak = item;
    auto *day = new LabeledDropdown({DayLabel, QStringLiteral("calendar"), [weak](int chosen) {
                                         if (const auto held = weak.lock())
                                             held->day = ClassDates::WeekDays.value(chosen);
                                     }});
    day->setObjectName(QStringLiteral("dayDropdown"));
    day->setItems(ClassDates::WeekDays, int(ClassDates::WeekDays.indexOf(item->day)));
    column->addWidget(day);
    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    auto *from = outlined(item->fromTime ? ClassDates::timeLabel(*item->fromTime) : FromTimeText, QStringLiteral("clock"),
                          [this, weak] { _pickTime(true, weak.lock()); });
    from->setObjectName(QStringLiteral("fromTimeButton"));
    auto *to = outlined(item->toTime ? ClassDates::timeLabel(*item->toTime) : ToTimeText, QStringLiteral("clock"),
                        [this, weak] { _pickTime(false, weak.lock()); });
    to->setObjectName(QStringLiteral("toTimeButton"));
    times->addWidget(from, 1);
    times->addWidget(to, 1);
    column->addLayout(times);
    line->addLayout(column, 1);
    // The first row stays, so the class always keeps one weekly time.
    if (index > 0) {
        auto *remove = iconButton(QStringLiteral("delete"), ErrorRed, QString());
        remove->setObjectName(QStringLiteral("deleteTimeButton"));
        connect(remove, &QToolButton::clicked, this, [this, weak] {
            const auto held = weak.lock();
            _timeItems.removeIf([&held](const std::shared_ptr<ClassTimeItem> &entry) { return entry == held; });
            _refreshTimeRows();
        });
        line->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return row;
}

void AddClassPage::_refreshTimeRows()
{
    // A row's own delete button may have led here: rows go later, never at once.
    while (QLayoutItem *entry = _timeRows->takeAt(0)) {
        if (QWidget *widget = entry->widget()) {
            detach(widget);
        }
        delete entry;
    }
    for (int i = 0; i < _timeItems.size(); ++i)
        _timeRows->addWidget(_buildTimeItem(_timeItems[i], i));
}

QCoro::Task<> AddClassPage::_pickTime(bool isFrom, std::shared_ptr<ClassTimeItem> item)
{
    const PageGuard guard(this);
    if (!item)
        co_return;
    // The picker starts at the time of day now, also on a row that has a time.
    const QTime now = Clock::now().time();
    const std::optional<QTime> picked = co_await showTimePicker(this, QTime(now.hour(), now.minute()));
    if (!guard || !picked || !_timeItems.contains(item))
        co_return;
    (isFrom ? item->fromTime : item->toTime) = *picked;
    _refreshTimeRows();
}

// ---- Save -------------------------------------------------------------------------------------

bool AddClassPage::_validateForm()
{
    const auto fail = [this](const QString &text) {
        ShowToastError::showUnSuccess(text, this);
        return false;
    };
    if (!requireText(_name, QStringLiteral("لطفاً نام کلاس را وارد کنید"), _nameField, this))
        return false;
    if (branchId == 0 && !_selectedBranch)
        return fail(QStringLiteral("لطفاً شعبه را انتخاب کنید"));
    if (!_selectedLevel)
        return fail(QStringLiteral("لطفاً مقطع را انتخاب کنید"));
    if (!_selectedTeacher)
        return fail(QStringLiteral("لطفاً استاد را انتخاب کنید"));
    if (_selectedStudents.isEmpty())
        return fail(QStringLiteral("لطفاً حداقل یک دانش آموز را انتخاب کنید"));
    if (_startDate.isEmpty())
        return fail(QStringLiteral("لطفاً تاریخ شروع را انتخاب کنید"));
    if (_endDate.isEmpty())
        return fail(QStringLiteral("لطفاً تاریخ پایان را انتخاب کنید"));
    const qint64 start = ClassDates::_persianDateToNumber(_startDate);
    const qint64 end = ClassDates::_persianDateToNumber(_endDate);
    if (start == 0 || end == 0)
        return fail(QStringLiteral("فرمت تاریخ صحیح نیست"));
    if (end < start)
        return fail(QStringLiteral("تاریخ پایان نمی\u200Cتواند قبل از تاریخ شروع باشد"));
    if (_timeItems.isEmpty())
        return fail(QStringLiteral("حداقل یک زمان کلاس وارد کنید"));
    for (const auto &item : std::as_const(_timeItems)) {
        if (item->day.isEmpty())
            return fail(QStringLiteral("لطفاً روز کلاس را انتخاب کنید"));
        if (!item->fromTime)
            return fail(QStringLiteral("لطفاً ساعت شروع کلاس را انتخاب کنید"));
        if (!item->toTime)
            return fail(QStringLiteral("لطفاً ساعت پایان کلاس را انتخاب کنید"));
        // A time that ends before it starts is refused by the class's own times editor too.
        const int from = item->fromTime->hour() * 60 + item->fromTime->minute();
        const int to = item->toTime->hour() * 60 + item->toTime->minute();
        if (to <= from)
            return fail(QStringLiteral("ساعت پایان باید بعد از ساعت شروع باشد"));
    }
    return true;
}

QCoro::Task<> AddClassPage::add()
{
    const PageGuard guard(this);
    if (_saving || !_validateForm())
        co_return;

    Json studentIds = Json::array();
    for (const StudentList &student : std::as_const(_selectedStudents))
        studentIds.push_back(student.studentId);
    Json times = Json::array();
    for (const auto &item : std::as_const(_timeItems)) {
        Json time = Json::object();
        time["classId"] = 0;
        time["day"] = JsonText::toStd(item->day);
        time["fromTime"] = JsonText::toStd(ClassDates::_timeToString(*item->fromTime));
        time["toTime"] = JsonText::toStd(ClassDates::_timeToString(*item->toTime));
        times.push_back(time);
    }
    Json record = Json::object();
    record["InstituteBranchId"] = branchId != 0 ? branchId : _selectedBranch->instituteBranchId;
    record["LevelId"] = _selectedLevel->levelId;
    record["EmployeeId"] = _selectedTeacher->employeeId;
    record["name"] = JsonText::toStd(_name.trimmed());
    record["classStatus"] = _status;
    record["startDate"] = JsonText::toStd(_startDate);
    record["endDate"] = JsonText::toStd(_endDate);
    record["studentIds"] = studentIds;
    record["classTimeItems"] = times;

    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("add");
    save.verb = RecordWrite::Verb::Post;
    save.body = ItemsEnvelope::of(record);
    save.successText = AddedText;
    save.fallbackText = AddFailedText;
    _saving = true;
    _showBody();
    const std::function<void(bool)> onLoading = guard.callback(&AddClassPage::toggle);
    const auto saved = co_await writeRecord(save, this, onLoading);
    if (!guard)
        co_return;
    _saving = false;
    _showBody();
    if (!saved)
        co_return;
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}

// ---- The students picker ----------------------------------------------------------------------

StudentSelectorDialog::StudentSelectorDialog(QList<StudentList> branchStudents, QList<StudentList> selected,
                                             QWidget *parent)
    : QWidget(parent), _selection(std::move(selected))
{
    setObjectName(QStringLiteral("studentSelectorDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    const FontStyles fonts;

    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    auto *groupIcon = new QLabel;
    groupIcon->setPixmap(Icons::pixmap(QStringLiteral("group"), 24, Violet, devicePixelRatioF()));
    title->addWidget(groupIcon);
    title->addWidget(plainLabel(TitleText, fonts.titleBold18(Charcoal)));
    title->addStretch(1);
    _chip = new QLabel;
    _chip->setObjectName(QStringLiteral("selectionChip"));
    _chip->setTextFormat(Qt::PlainText);
    fonts.bodySmallRegular12(Qt::white).applyTo(_chip);
    title->addWidget(_chip);

    StudentPickList::Inputs inputs;
    inputs.students = std::move(branchStudents);
    inputs.look = [this](const StudentList &student) {
        StudentRowLook look;
        look.checked = isSelected(student);
        return look;
    };
    inputs.onPressed = [this](const StudentList &student) { toggleStudent(student); };
    inputs.onShownChanged = [this] { rebuild(); };
    _list = new StudentPickList(inputs);
    _list->setFixedSize(500, 500);

    auto *selectAll = new QPushButton(SelectAllText);
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    selectAll->setFlat(true);
    selectAll->setCursor(Qt::PointingHandCursor);
    fonts.bodySmallRegular12(Violet).applyTo(selectAll);
    connect(selectAll, &QPushButton::clicked, this, [this] { selectAllShown(); });
    auto *clear = new QPushButton(RemoveAllText);
    clear->setObjectName(QStringLiteral("removeAllButton"));
    clear->setFlat(true);
    clear->setCursor(Qt::PointingHandCursor);
    fonts.bodySmallRegular12(ErrorRed).applyTo(clear);
    connect(clear, &QPushButton::clicked, this, [this] { removeAll(); });
    _selectAll = selectAll;
    _removeAll = clear;
    _list->addCountLineWidget(selectAll);
    _list->addCountLineWidget(clear);

    auto *cancel = outlined(CancelText, QString(), [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, QVariant());
    });
    cancel->setObjectName(QStringLiteral("selectorCancel"));
    StyledButton::Look confirmLook;
    confirmLook.background = Violet;
    confirmLook.radius = 8;
    confirmLook.text = fonts.bodyRegular14(Qt::white);
    auto *confirm = new StyledButton(ConfirmText, confirmLook);
    _confirm = confirm;
    confirm->setObjectName(QStringLiteral("selectorConfirm"));
    confirm->setMinimumHeight(44);
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, QVariant::fromValue(_selection));
    });
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(cancel, 1);
    actions->addWidget(confirm, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addLayout(title);
    layout->addWidget(_list, 1);
    layout->addLayout(actions);
    rebuild();
}

bool StudentSelectorDialog::isSelected(const StudentList &student) const
{
    return std::any_of(_selection.cbegin(), _selection.cend(),
                       [&student](const StudentList &s) { return s.studentId == student.studentId; });
}

void StudentSelectorDialog::toggleStudent(const StudentList &student)
{
    const auto found = std::find_if(_selection.begin(), _selection.end(),
                                    [&student](const StudentList &s) { return s.studentId == student.studentId; });
    if (found != _selection.end())
        _selection.erase(found);
    else
        _selection.append(student);
    rebuild();
}

void StudentSelectorDialog::selectAllShown()
{
    for (const StudentList &student : _list->shown()) {
        if (!isSelected(student))
            _selection.append(student);
    }
    rebuild();
}

void StudentSelectorDialog::removeAll()
{
    _selection.clear();
    rebuild();
}

void StudentSelectorDialog::rebuild()
{
    // Called once while the list is being made, before the buttons exist.
    if (!_list || !_chip || !_selectAll || !_removeAll)
        return;
    styleCountChip(_chip, _selection.size());
    _selectAll->setEnabled(!_list->shown().isEmpty());
    _removeAll->setEnabled(!_selection.isEmpty());
    _list->refreshRows();
}

QSize StudentSelectorDialog::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(548, 0)); }

void StudentSelectorDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 24, 24);
    painter.fillPath(box, Qt::white);
}
