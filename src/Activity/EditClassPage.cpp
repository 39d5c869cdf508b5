#include <QCoro/QCoroFuture>

#include "Activity/EditClassPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/AppBarWidget.h"
#include "Component/ClampedLabel.h"
#include "Component/ClassFormParts.h"
#include "Component/ConfirmDialog.h"
#include "Component/FormBody.h"
#include "Component/InputStyles.h"
#include "Component/JalaliDateDialog.h"
#include "Component/LabeledDropdown.h"
#include "Component/RecordLoad.h"
#include "Component/RecordWrite.h"
#include "Component/StudentPickList.h"
#include "Component/TimePicker.h"
#include "DateConvert/ClassDates.h"
#include "DateConvert/DateHelper.h"
#include "Message/ShowToastError.h"
#include "Platform/Clock.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Component/BidiText.h"

using namespace ClassFormParts;

namespace {

QString studentLine(const ClassStudentList &classStudent)
{
    if (classStudent.student)
        return classStudent.student->name + QLatin1Char(' ') + classStudent.student->lastName;
    return QStringLiteral("دانش آموز ") + QString::number(classStudent.studentId);
}

QTime nowToTheMinute()
{
    const QTime now = Clock::now().time();
    return QTime(now.hour(), now.minute());
}

// The header of a section: its icon, its title and its count chip.
QWidget *sectionHeader(const QString &icon, const QString &title, const QString &chipName, const QString &chipText,
                       bool filled)
{
    const FontStyles fonts;
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(Icons::pixmap(icon, 24, Violet, 2.0));
    iconLabel->setStyleSheet(QStringLiteral("border: none;"));
    row->addWidget(iconLabel);
    auto *titleLabel = plainLabel(title, fonts.bodyBold14(Charcoal));
    titleLabel->setStyleSheet(QStringLiteral("border: none;"));
    row->addWidget(titleLabel);
    row->addStretch(1);
    auto *chip = new QLabel;
    chip->setObjectName(chipName);
    chip->setTextFormat(Qt::PlainText);
    fonts.bodySmallRegular12(Qt::white).applyTo(chip);
    styleChip(chip, chipText, filled);
    row->addWidget(chip);
    return header;
}

QLabel *hintLine(const QString &text)
{
    auto *hint = plainLabel(text, FontStyles().bodySmallRegular12(HintGrey));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("border: none;"));
    return hint;
}

QLabel *rowIcon(const QString &icon)
{
    auto *label = new QLabel;
    label->setFixedSize(36, 36);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Icons::pixmap(icon, 20, Violet, 2.0));
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(81, 50, 184, 30); border-radius: 18px; border: none; }"));
    return label;
}

// The white rounded box of the class's dialogs.
void paintDialogBox(QWidget *dialog)
{
    QPainter painter(dialog);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(dialog->rect()), 24, 24);
    painter.fillPath(box, Qt::white);
}

QHBoxLayout *dialogTitle(const QString &icon, const QString &text)
{
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(Icons::pixmap(icon, 24, Violet, 2.0));
    title->addWidget(iconLabel);
    title->addWidget(plainLabel(text, FontStyles().titleBold18(Charcoal)));
    title->addStretch(1);
    return title;
}

StyledButton *filledButton(const QString &text)
{
    StyledButton::Look look;
    look.background = Violet;
    look.radius = 8;
    look.text = FontStyles().bodyRegular14(Qt::white);
    auto *button = new StyledButton(text, look);
    button->setMinimumHeight(44);
    return button;
}

} // namespace

EditClassPage::EditClassPage(ClassList classItem, int instituteId, QWidget *parent)
    : QWidget(parent), classItem(std::move(classItem)), instituteId(instituteId)
{
    setObjectName(QStringLiteral("EditClassPage"));
    _className = this->classItem.name;
    _classStatus = int(this->classItem.classStatus);
    _startDate = this->classItem.startDate;
    _endDate = this->classItem.endDate;
    _buildForm();
    _loadData();
}

void EditClassPage::_buildForm()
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
    name.initialValue = _className;
    name.onChanged = [this](const QString &text) { _className = text; };
    _nameField = new InputStyles(name, _body->form());
    _nameField->setObjectName(QStringLiteral("classNameField"));
    form->addWidget(_nameField);

    _levelDropdown = new LabeledDropdown({LevelLabel, QStringLiteral("school"), [this](int index) {
                                              if (index >= 0 && index < _levels.size())
                                                  _selectedLevel = _levels[index];
                                          }});
    _levelDropdown->setObjectName(QStringLiteral("levelDropdown"));
    form->addWidget(_levelDropdown);
    _teacherDropdown = new LabeledDropdown({TeacherLabel, QStringLiteral("person-outline"), [this](int index) {
                                                if (index >= 0 && index < _employees.size())
                                                    _selectedEmployee = _employees[index];
                                            }});
    _teacherDropdown->setObjectName(QStringLiteral("teacherDropdown"));
    form->addWidget(_teacherDropdown);
    _statusDropdown = new LabeledDropdown({StatusLabel, QStringLiteral("info"), [this](int index) {
                                               if (index >= 0 && index < ClassStatusLabels.size())
                                                   _classStatus = index;
                                           }});
    _statusDropdown->setObjectName(QStringLiteral("statusDropdown"));
    _statusDropdown->setItems(ClassStatusLabels, _classStatus);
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

    _studentSection = _buildStudentSection();
    form->addWidget(_studentSection);
    _timesSection = _buildClassTimesSection();
    form->addWidget(_timesSection);

    auto *save = _buttonStyles.save(SaveText, [this] { _editClass(); });
    save->setObjectName(QStringLiteral("saveButton"));
    form->addSpacing(8);
    form->addWidget(save, 0, Qt::AlignHCenter);
    form->addStretch(1);

    _refreshLists();
    _refreshDates();
    _refreshStudentSection();
    _refreshClassTimesSection();
}

// ---- Loads ------------------------------------------------------------------------------------

QCoro::Task<> EditClassPage::_loadData()
{
    const PageGuard guard(this);
    _toggleLoading(true);
    // Each task runs up to its request at once, so the five are in flight together; each
    // reports its own failure and never throws.
    QCoro::Task<> levels = _loadLevels();
    QCoro::Task<> employees = _loadEmployees();
    QCoro::Task<> students = _loadStudents();
    QCoro::Task<> classStudents = _reloadClassStudents();
    QCoro::Task<> classTimes = _reloadClassTimes();
    co_await levels;
    co_await employees;
    co_await students;
    co_await classStudents;
    co_await classTimes;
    if (!guard)
        co_return;
    _selectedLevel = _findLevelById(classItem.levelId);
    _selectedEmployee = _findEmployeeById(classItem.employeeId);
    _refreshLists();
    _toggleLoading(false);
}

namespace {
// The initial loads keep no indicator of their own: the page shows one until all have ended.
const std::function<void(bool)> NoIndicator = [](bool) {};
} // namespace

QCoro::Task<> EditClassPage::_loadLevels()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}};
    std::optional<QList<LevelList>> loaded = co_await loadRecords<LevelList>(load, this, NoIndicator);
    if (!guard || !loaded)
        co_return;
    _levels = std::move(*loaded);
}

QCoro::Task<> EditClassPage::_loadEmployees()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}, {"typeEmployee", 0}};
    std::optional<QList<EmployeeList>> loaded = co_await loadRecords<EmployeeList>(load, this, NoIndicator);
    if (!guard || !loaded)
        co_return;
    _employees = std::move(*loaded);
}

QCoro::Task<> EditClassPage::_loadStudents()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("Filter");
    load.query = JsonQuery{{"instituteBranchId", classItem.instituteBranchId}};
    std::optional<QList<StudentList>> loaded = co_await loadRecords<StudentList>(load, this, NoIndicator);
    if (!guard || !loaded)
        co_return;
    _branchStudents = std::move(*loaded);
    _refreshStudentSection();
}

QCoro::Task<> EditClassPage::_reloadClassStudents()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::ClassStudentsPath + QStringLiteral("filter");
    load.query = JsonQuery{{"classIds", Json::array({classItem.classId})}};
    std::optional<QList<ClassStudentList>> loaded = co_await loadRecords<ClassStudentList>(load, this, NoIndicator);
    if (!guard)
        co_return;
    // A failed read keeps the list shown, but adding waits for a good one.
    _classStudentsLoaded = loaded.has_value();
    if (loaded)
        _classStudents = std::move(*loaded);
    _refreshStudentSection();
}

QCoro::Task<> EditClassPage::_reloadClassTimes()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::ClassTimesPath + QStringLiteral("filter");
    load.query = JsonQuery{{"classIds", Json::array({classItem.classId})}};
    std::optional<QList<ClassTimeList>> loaded = co_await loadRecords<ClassTimeList>(load, this, NoIndicator);
    if (!guard || !loaded)
        co_return;
    _classTimes = std::move(*loaded);
    _refreshClassTimesSection();
}

void EditClassPage::_toggleLoading(bool value)
{
    if (!PageGuard::isShown(this))
        return;
    _loadingCount = value ? _loadingCount + 1 : std::max(0, _loadingCount - 1);
    _isLoading = _loadingCount > 0;
    _body->setLoading(_isLoading);
}

std::optional<LevelList> EditClassPage::_findLevelById(int id) const
{
    for (const LevelList &level : _levels)
        if (level.levelId == id)
            return level;
    return std::nullopt;
}

std::optional<EmployeeList> EditClassPage::_findEmployeeById(int id) const
{
    for (const EmployeeList &employee : _employees)
        if (employee.employeeId == id)
            return employee;
    return std::nullopt;
}

void EditClassPage::_refreshLists()
{
    QStringList levels;
    int levelIndex = -1;
    for (const LevelList &level : _levels) {
        if (_selectedLevel && level.levelId == _selectedLevel->levelId && levelIndex < 0)
            levelIndex = int(levels.size());
        levels << level.name;
    }
    _levelDropdown->setItems(levels, levelIndex);
    QStringList teachers;
    int teacherIndex = -1;
    for (const EmployeeList &teacher : _employees) {
        if (_selectedEmployee && teacher.employeeId == _selectedEmployee->employeeId && teacherIndex < 0)
            teacherIndex = int(teachers.size());
        teachers << teacherName(teacher);
    }
    _teacherDropdown->setItems(teachers, teacherIndex);
}

// ---- The class's own fields ---------------------------------------------------------------------

QCoro::Task<> EditClassPage::_pickDate(bool isStart)
{
    const PageGuard guard(this);
    const QString current = isStart ? _startDate : _endDate;
    const std::optional<QString> picked = co_await showJalaliDateDialog(this, current);
    if (!guard || !picked)
        co_return;
    (isStart ? _startDate : _endDate) = *picked;
    _refreshDates();
}

void EditClassPage::_refreshDates()
{
    // Shown as held, also a date the server sent in another form.
    _startButton->setText(_startDate.isEmpty() ? StartDateText : _startDate);
    _endButton->setText(_endDate.isEmpty() ? EndDateText : _endDate);
}

bool EditClassPage::_validateClass()
{
    const auto fail = [this](const QString &text) {
        ShowToastError::showUnSuccess(text, this);
        return false;
    };
    if (!requireText(_className, QStringLiteral("لطفاً نام کلاس را وارد کنید"), _nameField, this))
        return false;
    if (!_selectedLevel)
        return fail(QStringLiteral("لطفاً مقطع را انتخاب کنید"));
    if (!_selectedEmployee)
        return fail(QStringLiteral("لطفاً استاد را انتخاب کنید"));
    if (_startDate.trimmed().isEmpty())
        return fail(QStringLiteral("لطفاً تاریخ شروع را انتخاب کنید"));
    if (_endDate.trimmed().isEmpty())
        return fail(QStringLiteral("لطفاً تاریخ پایان را انتخاب کنید"));
    const qint64 start = ClassDates::_persianDateToNumber(_startDate);
    const qint64 end = ClassDates::_persianDateToNumber(_endDate);
    if (start == 0 || end == 0)
        return fail(QStringLiteral("فرمت تاریخ صحیح نیست"));
    if (end < start)
        return fail(QStringLiteral("تاریخ پایان نمی\u200Cتواند قبل از تاریخ شروع باشد"));
    return true;
}

QCoro::Task<> EditClassPage::_editClass()
{
    const PageGuard guard(this);
    if (_isLoading || !_validateClass())
        co_return;
    Json record = Json::object();
    record["classId"] = classItem.classId;
    record["instituteBranchId"] = classItem.instituteBranchId;
    record["levelId"] = _selectedLevel->levelId;
    record["employeeId"] = _selectedEmployee->employeeId;
    record["name"] = JsonText::toStd(_className.trimmed());
    record["classStatus"] = _classStatus;
    record["startDate"] = JsonText::toStd(_startDate);
    record["endDate"] = JsonText::toStd(_endDate);

    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::ClassesPath + QStringLiteral("update");
    save.verb = RecordWrite::Verb::Put;
    save.body = ItemsEnvelope::of(record);
    save.successText = EditedText;
    save.fallbackText = EditFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}

QCoro::Task<bool> EditClassPage::_showDeleteDialog(QString message, QString title)
{
    ConfirmDialogLook look;
    look.title = title;
    look.message = message;
    look.cancelText = QStringLiteral("انصراف");
    look.confirmText = ButtonStyles::DeleteText;
    look.icon = QStringLiteral("delete");
    look.destructive = true;
    const bool confirmed = co_await askConfirmation(look);
    co_return confirmed;
}

// ---- Students ---------------------------------------------------------------------------------

QWidget *EditClassPage::_buildStudentSection()
{
    auto *section = card(QStringLiteral("studentSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    return section;
}

void EditClassPage::_refreshStudentSection()
{
    auto *column = static_cast<QVBoxLayout *>(_studentSection->layout());
    clearLayout(column);
    column->addWidget(sectionHeader(QStringLiteral("group"), StudentsTitle, QStringLiteral("studentCountChip"),
                                    QString::number(_classStudents.size()) + PeopleSuffix, !_classStudents.isEmpty()));
    column->addWidget(hintLine(StudentsHint));

    auto *add = outlined(AddStudentText, QStringLiteral("person-add"), [this] { _showStudentSelector(); });
    add->setObjectName(QStringLiteral("addStudentButton"));
    add->setEnabled(!_branchStudents.isEmpty() && _classStudentsLoaded && !_studentsBusy);
    column->addWidget(add);

    if (_classStudents.isEmpty())
        return;
    auto *heading = plainLabel(CurrentStudentsHeading, _fontStyles.bodyBold14(Charcoal));
    heading->setObjectName(QStringLiteral("currentStudentsHeading"));
    heading->setStyleSheet(QStringLiteral("border: none;"));
    column->addWidget(heading);
    for (const ClassStudentList &classStudent : std::as_const(_classStudents)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("classStudentRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(rowIcon(QStringLiteral("person-outline")));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new ClampedLabel(studentLine(classStudent), _fontStyles.bodyBold14(Charcoal), 1,
                                      Qt::AlignRight | Qt::AlignAbsolute);
        name->setObjectName(QStringLiteral("classStudentName"));
        texts->addWidget(name);
        if (classStudent.student && !classStudent.student->userName.isEmpty()) {
            auto *userName = new ClampedLabel(classStudent.student->userName, _fontStyles.bodySmallRegular12(HintGrey), 1,
                                              Qt::AlignRight | Qt::AlignAbsolute);
            userName->setObjectName(QStringLiteral("classStudentUserName"));
            texts->addWidget(userName);
        }
        line->addLayout(texts, 1);
        auto *remove = iconButton(QStringLiteral("delete"), ErrorRed, RemoveStudentTooltip);
        remove->setObjectName(QStringLiteral("deleteClassStudentButton"));
        remove->setEnabled(!_studentsBusy);
        connect(remove, &QToolButton::clicked, this, [this, classStudent] { _deleteStudent(classStudent); });
        line->addWidget(remove);
        column->addWidget(row);
    }
}

void EditClassPage::_setStudentsBusy(bool busy)
{
    _studentsBusy = busy;
    _refreshStudentSection();
}

bool EditClassPage::isAlreadyInClass(const StudentList &student) const
{
    return std::any_of(_classStudents.cbegin(), _classStudents.cend(),
                       [&student](const ClassStudentList &member) { return member.studentId == student.studentId; });
}

QCoro::Task<> EditClassPage::_deleteStudent(ClassStudentList classStudent)
{
    const PageGuard guard(this);
    if (_studentsBusy)
        co_return;
    const QString name = classStudent.student ? classStudent.student->name : QStringLiteral("این دانش آموز");
    const QString message =
        QStringLiteral("آیا از حذف ") + BidiText::serverText(name) + QStringLiteral(" از کلاس اطمینان دارید؟");
    const bool confirmed = co_await _showDeleteDialog(message, QStringLiteral("حذف دانش آموز"));
    if (!guard || !confirmed || _studentsBusy)
        co_return;

    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::ClassStudentsPath + QStringLiteral("delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::ClassStudentIds, classStudent.classStudentId);
    action.successText = QStringLiteral("دانش آموز از کلاس حذف شد");
    action.fallbackText = QStringLiteral("خطا در حذف دانش آموز");
    _setStudentsBusy(true);
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard)
        co_return;
    if (deleted) {
        co_await _reloadClassStudents();
        if (!guard)
            co_return;
    }
    _setStudentsBusy(false);
}

QCoro::Task<> EditClassPage::_showStudentSelector()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator || _studentsBusy || _branchStudents.isEmpty() || !_classStudentsLoaded)
        co_return;
    auto *dialog = new ClassStudentSelectorDialog(_branchStudents, _classStudents);
    OverlayOptions options;
    options.closeOnTapOutside = true;
    options.defaultButton = dialog->closeButton();
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    const QVariant answer = co_await closed;
    if (!guard || !answer.canConvert<StudentList>())
        co_return;
    co_await _addStudent(answer.value<StudentList>());
}

QCoro::Task<> EditClassPage::_addStudent(StudentList student)
{
    const PageGuard guard(this);
    if (_studentsBusy)
        co_return;
    Json record = Json::object();
    record["classId"] = classItem.classId;
    record["studentId"] = student.studentId;
    for (const char *score : {"mark", "final", "quiz", "homework", "activity"})
        record[score] = "";

    RecordWrite action;
    action.verb = RecordWrite::Verb::Post;
    action.url = Addresses::BaseUrl + Addresses::ClassStudentsPath + QStringLiteral("add");
    action.body = ItemsEnvelope::of(record);
    action.successText = QStringLiteral("دانش آموز با موفقیت به کلاس اضافه شد");
    action.fallbackText = QStringLiteral("خطا در افزودن دانش آموز");
    _setStudentsBusy(true);
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome added = co_await writeRecord(action, this, onLoading);
    if (!guard)
        co_return;
    if (added) {
        co_await _reloadClassStudents();
        if (!guard)
            co_return;
    }
    _setStudentsBusy(false);
}

// ---- Weekly times -----------------------------------------------------------------------------

QWidget *EditClassPage::_buildClassTimesSection()
{
    auto *section = card(QStringLiteral("classTimesSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    return section;
}

void EditClassPage::_refreshClassTimesSection()
{
    auto *column = static_cast<QVBoxLayout *>(_timesSection->layout());
    clearLayout(column);
    column->addWidget(sectionHeader(QStringLiteral("clock"), TimesTitle, QStringLiteral("classTimeCountChip"),
                                    QString::number(_classTimes.size()) + TimesSuffix, !_classTimes.isEmpty()));
    column->addWidget(hintLine(TimesHint));
    auto *add = outlined(AddTimeText, QStringLiteral("plus"), [this] { _showAddTimeDialog(); });
    add->setObjectName(QStringLiteral("addClassTimeButton"));
    add->setEnabled(!_timesBusy);
    column->addWidget(add);

    if (_classTimes.isEmpty()) {
        auto *none = new QFrame;
        none->setObjectName(QStringLiteral("noClassTimes"));
        none->setStyleSheet(QStringLiteral("QFrame#noClassTimes { background: #F3F4F6; border-radius: 10px; border: none; }"));
        auto *line = new QHBoxLayout(none);
        line->setContentsMargins(12, 12, 12, 12);
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("clock"), 20, HintGrey, 2.0));
        line->addWidget(icon);
        auto *text = plainLabel(NoTimesText, _fontStyles.bodySmallRegular12(HintGrey));
        text->setObjectName(QStringLiteral("noClassTimesText"));
        line->addWidget(text, 1);
        column->addWidget(none);
        return;
    }
    for (const ClassTimeList &classTime : std::as_const(_classTimes))
        column->addWidget(_buildClassTimeItem(classTime));
}

QWidget *EditClassPage::_buildClassTimeItem(const ClassTimeList &classTime)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("classTimeRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(rowIcon(QStringLiteral("calendar")));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *day = new ClampedLabel(classTime.day, _fontStyles.bodyBold14(Charcoal), 1, Qt::AlignRight | Qt::AlignAbsolute);
    day->setObjectName(QStringLiteral("classTimeDay"));
    texts->addWidget(day);
    auto *range = new ClampedLabel(classTime.fromTime + QStringLiteral(" تا ") + classTime.toTime,
                                   _fontStyles.bodySmallRegular12(HintGrey), 1, Qt::AlignRight | Qt::AlignAbsolute);
    range->setObjectName(QStringLiteral("classTimeRange"));
    texts->addWidget(range);
    line->addLayout(texts, 1);
    auto *edit = iconButton(QStringLiteral("pencil"), Violet, ButtonStyles::EditText);
    edit->setObjectName(QStringLiteral("editClassTimeButton"));
    edit->setEnabled(!_timesBusy);
    connect(edit, &QToolButton::clicked, this, [this, classTime] { _showEditTimeDialog(classTime); });
    line->addWidget(edit);
    auto *remove = iconButton(QStringLiteral("delete"), ErrorRed, ButtonStyles::DeleteText);
    remove->setObjectName(QStringLiteral("deleteClassTimeButton"));
    remove->setEnabled(!_timesBusy);
    connect(remove, &QToolButton::clicked, this, [this, classTime] { _deleteClassTime(classTime); });
    line->addWidget(remove);
    return row;
}

void EditClassPage::_setTimesBusy(bool busy)
{
    _timesBusy = busy;
    _refreshClassTimesSection();
}

QTime EditClassPage::_parseTime(const QString &text)
{
    static const QRegularExpression timePattern(QStringLiteral("([0-9]{1,2}):([0-9]{2})"));
    const auto match = timePattern.match(DateHelper::englishDigits(text));
    if (match.hasMatch()) {
        const int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        if (hour <= 23 && minute <= 59)
            return QTime(hour, minute);
    }
    return nowToTheMinute();
}

QCoro::Task<> EditClassPage::_showAddTimeDialog()
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator || _timesBusy)
        co_return;
    auto *dialog = new ClassTimeDialog(ClassTimeDialog::Mode::Add, ClassDates::WeekDays.first(), std::nullopt, std::nullopt);
    OverlayOptions options;
    options.closeOnTapOutside = true;
    options.defaultButton = dialog->confirmButton();
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    const QVariant answer = co_await closed;
    if (!guard || !answer.canConvert<ClassTimeChoice>())
        co_return;
    const ClassTimeChoice choice = answer.value<ClassTimeChoice>();
    co_await _addClassTime(choice.day, ClassDates::_timeToString(choice.fromTime), ClassDates::_timeToString(choice.toTime));
}

QCoro::Task<> EditClassPage::_addClassTime(QString day, QString fromTime, QString toTime)
{
    const PageGuard guard(this);
    if (_timesBusy)
        co_return;
    Json record = Json::object();
    record["classId"] = classItem.classId;
    record["day"] = JsonText::toStd(day);
    record["fromTime"] = JsonText::toStd(fromTime);
    record["toTime"] = JsonText::toStd(toTime);

    RecordWrite action;
    action.verb = RecordWrite::Verb::Post;
    action.url = Addresses::BaseUrl + Addresses::ClassTimesPath + QStringLiteral("add");
    action.body = ItemsEnvelope::of(record);
    action.successText = QStringLiteral("زمان کلاس با موفقیت اضافه شد");
    action.fallbackText = QStringLiteral("خطا در افزودن زمان کلاس");
    _setTimesBusy(true);
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome added = co_await writeRecord(action, this, onLoading);
    if (!guard)
        co_return;
    if (added) {
        co_await _reloadClassTimes();
        if (!guard)
            co_return;
    }
    _setTimesBusy(false);
}

QCoro::Task<> EditClassPage::_showEditTimeDialog(ClassTimeList classTime)
{
    const PageGuard guard(this);
    Navigator *navigator = navigatorKey();
    if (!navigator || _timesBusy)
        co_return;
    auto *dialog = new ClassTimeDialog(ClassTimeDialog::Mode::Edit, classTime.day, _parseTime(classTime.fromTime),
                                       _parseTime(classTime.toTime));
    OverlayOptions options;
    options.closeOnTapOutside = true;
    options.defaultButton = dialog->confirmButton();
    const QFuture<QVariant> closed = navigator->showDialog(dialog, options);
    const QVariant answer = co_await closed;
    if (!guard || !answer.canConvert<ClassTimeChoice>())
        co_return;
    const ClassTimeChoice choice = answer.value<ClassTimeChoice>();
    co_await _editClassTime(choice.day, ClassDates::_timeToString(choice.fromTime), classTime,
                            ClassDates::_timeToString(choice.toTime));
}

QCoro::Task<> EditClassPage::_editClassTime(QString day, QString fromTime, ClassTimeList classTime, QString toTime)
{
    const PageGuard guard(this);
    if (_timesBusy)
        co_return;
    Json record = Json::object();
    record["classTimeId"] = classTime.classTimeId;
    record["classId"] = classItem.classId;
    record["day"] = JsonText::toStd(day);
    record["fromTime"] = JsonText::toStd(fromTime);
    record["toTime"] = JsonText::toStd(toTime);

    RecordWrite action;
    action.verb = RecordWrite::Verb::Put;
    action.url = Addresses::BaseUrl + Addresses::ClassTimesPath + QStringLiteral("update");
    action.body = ItemsEnvelope::of(record);
    action.successText = QStringLiteral("زمان کلاس با موفقیت ویرایش شد");
    action.fallbackText = QStringLiteral("خطا در ویرایش زمان کلاس");
    _setTimesBusy(true);
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome edited = co_await writeRecord(action, this, onLoading);
    if (!guard)
        co_return;
    if (edited) {
        co_await _reloadClassTimes();
        if (!guard)
            co_return;
    }
    _setTimesBusy(false);
}

QCoro::Task<> EditClassPage::_deleteClassTime(ClassTimeList classTime)
{
    const PageGuard guard(this);
    if (_timesBusy)
        co_return;
    const QString message = QStringLiteral("آیا از حذف زمان ") + classTime.day + QStringLiteral("، ") + classTime.fromTime +
                            QStringLiteral(" تا ") + classTime.toTime + QStringLiteral(" اطمینان دارید؟");
    const bool confirmed = co_await _showDeleteDialog(message, QStringLiteral("حذف زمان کلاس"));
    if (!guard || !confirmed || _timesBusy)
        co_return;

    RecordWrite action;
    action.verb = RecordWrite::Verb::Delete;
    action.url = Addresses::BaseUrl + Addresses::ClassTimesPath + QStringLiteral("delete");
    action.body = DeleteIdsBody::of(DeleteIdsBody::ClassTimeIds, classTime.classTimeId);
    action.successText = QStringLiteral("زمان کلاس حذف شد");
    action.fallbackText = QStringLiteral("خطا در حذف زمان کلاس");
    _setTimesBusy(true);
    const std::function<void(bool)> onLoading = guard.callback(&EditClassPage::_toggleLoading);
    const WriteOutcome deleted = co_await writeRecord(action, this, onLoading);
    if (!guard)
        co_return;
    if (deleted) {
        co_await _reloadClassTimes();
        if (!guard)
            co_return;
    }
    _setTimesBusy(false);
}

// ---- The students' selector -------------------------------------------------------------------

ClassStudentSelectorDialog::ClassStudentSelectorDialog(QList<StudentList> branchStudents,
                                                       QList<ClassStudentList> classStudents, QWidget *parent)
    : QWidget(parent), _classStudents(std::move(classStudents))
{
    setObjectName(QStringLiteral("classStudentSelectorDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);

    StudentPickList::Inputs inputs;
    inputs.students = std::move(branchStudents);
    inputs.look = [this](const StudentList &student) {
        StudentRowLook look;
        if (isAlreadyInClass(student)) {
            look.enabled = false;
            look.endIcon = QStringLiteral("check-circle");
            look.endColor = HintGrey;
            look.endText = MemberText;
        } else {
            look.endIcon = QStringLiteral("plus");
            look.endColor = Violet;
        }
        return look;
    };
    // One student per opening: the first press closes the dialog; a second finds it gone.
    inputs.onPressed = [this](const StudentList &student) {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, QVariant::fromValue(student));
    };
    _list = new StudentPickList(inputs);
    _list->setFixedSize(500, 500);

    auto *close = outlined(CloseText, QString(), [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, QVariant());
    });
    close->setObjectName(QStringLiteral("selectorClose"));
    _close = close;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addLayout(dialogTitle(QStringLiteral("person-add"), TitleText));
    layout->addWidget(_list, 1);
    layout->addWidget(close);
}

bool ClassStudentSelectorDialog::isAlreadyInClass(const StudentList &student) const
{
    return std::any_of(_classStudents.cbegin(), _classStudents.cend(),
                       [&student](const ClassStudentList &member) { return member.studentId == student.studentId; });
}

QSize ClassStudentSelectorDialog::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(548, 0)); }

void ClassStudentSelectorDialog::paintEvent(QPaintEvent *) { paintDialogBox(this); }

// ---- The weekly time dialogs ------------------------------------------------------------------

ClassTimeDialog::ClassTimeDialog(Mode mode, QString day, std::optional<QTime> fromTime, std::optional<QTime> toTime,
                                 QWidget *parent)
    : QWidget(parent), _mode(mode), _day(std::move(day)), _fromTime(fromTime), _toTime(toTime)
{
    setObjectName(QStringLiteral("classTimeDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    setFixedWidth(450);

    // A stored day that is none of the seven shows nothing chosen and is sent back as it is.
    auto *dayBox = new LabeledDropdown({DayLabel, QStringLiteral("calendar"), [this](int index) {
                                         if (index >= 0 && index < ClassDates::WeekDays.size())
                                             _day = ClassDates::WeekDays[index];
                                     }});
    dayBox->setObjectName(QStringLiteral("timeDialogDay"));
    dayBox->setItems(ClassDates::WeekDays, int(ClassDates::WeekDays.indexOf(_day)));

    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    _from = outlined(FromTimeText, QStringLiteral("clock"), [this] { _pickTime(true); });
    _from->setObjectName(QStringLiteral("timeDialogFrom"));
    _to = outlined(ToTimeText, QStringLiteral("clock"), [this] { _pickTime(false); });
    _to->setObjectName(QStringLiteral("timeDialogTo"));
    times->addWidget(_from, 1);
    times->addWidget(_to, 1);

    auto *cancel = outlined(CancelText, QString(), [this] {
        if (Navigator *navigator = navigatorKey())
            navigator->closeOverlay(this, QVariant());
    });
    cancel->setObjectName(QStringLiteral("timeDialogCancel"));
    auto *confirmButton = filledButton(mode == Mode::Add ? AddText : SaveText);
    confirmButton->setObjectName(QStringLiteral("timeDialogConfirm"));
    connect(confirmButton, &QAbstractButton::clicked, this, [this] { confirm(); });
    _confirm = confirmButton;
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(cancel, 1);
    actions->addWidget(confirmButton, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    layout->addLayout(mode == Mode::Add ? dialogTitle(QStringLiteral("plus"), EditClassPage::AddTimeText)
                                        : dialogTitle(QStringLiteral("calendar"), EditClassPage::EditTimeText));
    layout->addWidget(dayBox);
    layout->addLayout(times);
    layout->addLayout(actions);
    _refreshTimes();
}

void ClassTimeDialog::_refreshTimes()
{
    _from->setText(_fromTime ? ClassDates::_timeToString(*_fromTime) : FromTimeText);
    _to->setText(_toTime ? ClassDates::_timeToString(*_toTime) : ToTimeText);
}

QCoro::Task<> ClassTimeDialog::_pickTime(bool isStart)
{
    const PageGuard guard(this);
    const std::optional<QTime> current = isStart ? _fromTime : _toTime;
    const QTime initial = current ? *current : nowToTheMinute();
    const std::optional<QTime> picked = co_await showTimePicker(this, initial);
    if (!guard || !picked)
        co_return;
    (isStart ? _fromTime : _toTime) = *picked;
    _refreshTimes();
}

void ClassTimeDialog::confirm()
{
    if (_mode == Mode::Add && !_fromTime) {
        ShowToastError::showUnSuccess(NoStartText, this);
        return;
    }
    if (_mode == Mode::Add && !_toTime) {
        ShowToastError::showUnSuccess(NoEndText, this);
        return;
    }
    const QTime from = _fromTime.value_or(QTime(0, 0));
    const QTime to = _toTime.value_or(QTime(0, 0));
    if (from.hour() * 60 + from.minute() >= to.hour() * 60 + to.minute()) {
        ShowToastError::showUnSuccess(EndBeforeStartText, this);
        return;
    }
    // Closed before the page sends anything: a second press finds no dialog and does nothing.
    if (Navigator *navigator = navigatorKey())
        navigator->closeOverlay(this, QVariant::fromValue(ClassTimeChoice{_day, from, to}));
}

QSize ClassTimeDialog::sizeHint() const { return QSize(450, QWidget::sizeHint().height()); }

void ClassTimeDialog::paintEvent(QPaintEvent *) { paintDialogBox(this); }
