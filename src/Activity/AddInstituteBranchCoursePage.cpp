#include "Activity/AddInstituteBranchCoursePage.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

#include "Component/AppBarWidget.h"
#include "Component/FormBody.h"
#include "Component/InputStyles.h"
#include "Component/Palette.h"
#include "Component/RecordWrite.h"
#include "Component/WheelGuard.h"
#include "Message/ShowToastError.h"
#include "Platform/FilePicker.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
using Palette::Ink;
using Palette::Muted;
using Palette::Red;

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// The bar and the scrolling body both course forms stand in.
FormBody *buildCourseFrame(QWidget *page)
{
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(true);
    QPalette background = page->palette();
    background.setColor(QPalette::Window, QColor(0xF9, 0xFA, 0xFB));
    page->setPalette(background);

    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppBarWidget::Inputs bar;
    bar.title = AddInstituteBranchCoursePage::Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    };
    column->addWidget(new AppBarWidget(bar, page));
    auto *body = new FormBody(page);
    column->addWidget(body, 1);
    return body;
}

// A labelled choice of one record; nothing chosen until the user picks.
QComboBox *addChoice(FormBody *body, const QString &label, const QString &hint, const char *name)
{
    FontStyles fonts;
    auto *caption = new QLabel(label, body->form());
    caption->setTextFormat(Qt::PlainText);
    fonts.bodyBold14(Ink).applyTo(caption);
    body->column()->addWidget(caption);
    auto *box = new QComboBox(body->form());
    box->setObjectName(QString::fromLatin1(name));
    guardWheel(box);
    box->setPlaceholderText(hint);
    box->setMinimumHeight(44);
    body->column()->addWidget(box);
    body->column()->addSpacing(12);
    return box;
}

InputStyles *addField(FormBody *body, QWidget *parent, const QString &label, const QString &error, KeyboardKind kind,
                      std::optional<QString> initial, std::function<void(const QString &)> onChanged, const char *name)
{
    InputStyles::Inputs inputs;
    inputs.label = label;
    inputs.errorText = error;
    inputs.keyboardType = kind;
    inputs.initialValue = std::move(initial);
    inputs.onChanged = std::move(onChanged);
    auto *field = new InputStyles(inputs, parent);
    field->setObjectName(QString::fromLatin1(name));
    if (body)
        body->column()->addWidget(field);
    return field;
}

QString employeeName(const EmployeeList &employee)
{
    return employee.name + QLatin1Char(' ') + employee.lastName;
}
} // namespace

std::optional<qint64> parseWholeNumber(const QString &text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    int base = 10;
    if (at + 1 < text.size() && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
        base = 16;
        at += 2;
    }
    if (at >= text.size())
        return std::nullopt;
    // Gathered as a magnitude, so the most negative value fits too.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = digitValue(text[at], base);
        if (digit < 0)
            return std::nullopt;
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    if (negative)
        return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                             : -qint64(magnitude);
    return qint64(magnitude);
}

const QStringList AddInstituteBranchCoursePage::Extensions = {
    QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("zip"),
    QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};

AddInstituteBranchCoursePage::AddInstituteBranchCoursePage(int branchId, int instituteId, QWidget *parent)
    : QWidget(parent), branchId(branchId), instituteId(instituteId)
{
    setObjectName(QStringLiteral("AddInstituteBranchCoursePage"));
    _body = buildCourseFrame(this);
    QVBoxLayout *column = _body->column();
    column->addSpacing(8);
    if (branchId == 0) {
        _branchBox = addChoice(_body, BranchLabel, QString(), "branchChoice");
        connect(_branchBox, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index < _branches.size())
                _chosenBranch = _branches.at(index);
        });
    }
    _teacherBox = addChoice(_body, TeacherLabel, QString(), "teacherChoice");
    connect(_teacherBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < _teachers.size())
            _chosenTeacher = _teachers.at(index);
    });

    _titleKey = addField(_body, _body->form(), TitleLabel, TitleError, KeyboardKind::text, std::nullopt,
                         [this](const QString &text) { _title = text; }, "courseTitleField");
    _descriptionKey = addField(_body, _body->form(), DescriptionLabel, DescriptionError, KeyboardKind::multiline,
                               std::nullopt, [this](const QString &text) { _description = text; },
                               "courseDescriptionField");
    _priceKey = addField(_body, _body->form(), PriceLabel, PriceError, KeyboardKind::number, std::nullopt,
                         [this](const QString &text) { _price = text; }, "coursePriceField");

    column->addSpacing(16);
    auto *heading = new QHBoxLayout;
    auto *headingText = new QLabel(FilesHeading, _body->form());
    headingText->setTextFormat(Qt::PlainText);
    _fontStyles.titleBold18(Ink).applyTo(headingText);
    heading->addWidget(headingText);
    heading->addStretch(1);
    _fileCount = new QLabel(_body->form());
    _fileCount->setObjectName(QStringLiteral("fileCount"));
    _fileCount->setTextFormat(Qt::PlainText);
    _fontStyles.bodyRegular14(Muted).applyTo(_fileCount);
    heading->addWidget(_fileCount);
    column->addLayout(heading);

    _rows = new QVBoxLayout;
    _rows->setSpacing(12);
    column->addLayout(_rows);

    auto *addFile = _buttonStyles.addRightIcon(AddFileText, QStringLiteral("attach-file"), [this] { _addFile(); });
    addFile->setObjectName(QStringLiteral("addFileButton"));
    column->addWidget(addFile);
    column->addSpacing(24);
    auto *save = _buttonStyles.save(SaveText, [this] { _addCourse(); });
    save->setObjectName(QStringLiteral("saveButton"));
    column->addWidget(save, 0, Qt::AlignHCenter);
    column->addStretch(1);
    _renumber();

    // Once the page stands on the navigator; neither load waits for the other.
    QTimer::singleShot(0, this, [this] {
        if (this->branchId == 0)
            _loadBranches();
        _loadEmployees();
    });
}

void AddInstituteBranchCoursePage::_toggleLoading(bool value)
{
    _loads.count(value);
    _body->setLoading(_loads.isLoading());
}

void AddInstituteBranchCoursePage::_fillBranches()
{
    _branchBox->clear();
    for (const InstituteBranchList &branch : std::as_const(_branches))
        _branchBox->addItem(branch.name);
    _branchBox->setCurrentIndex(-1);
    _chosenBranch.reset();
}

void AddInstituteBranchCoursePage::_fillTeachers()
{
    _teacherBox->clear();
    for (const EmployeeList &teacher : std::as_const(_teachers))
        _teacherBox->addItem(employeeName(teacher));
    _teacherBox->setCurrentIndex(-1);
    _chosenTeacher.reset();
}

QCoro::Task<> AddInstituteBranchCoursePage::_loadBranches()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}};
    const std::function<void(bool)> onLoading = guard.callback(&AddInstituteBranchCoursePage::_toggleLoading);
    std::optional<QList<InstituteBranchList>> loaded = co_await loadRecords<InstituteBranchList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _branches = std::move(*loaded);
    _fillBranches();
}

QCoro::Task<> AddInstituteBranchCoursePage::_loadEmployees()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}};
    const std::function<void(bool)> onLoading = guard.callback(&AddInstituteBranchCoursePage::_toggleLoading);
    std::optional<QList<EmployeeList>> loaded = co_await loadRecords<EmployeeList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _teachers = std::move(*loaded);
    _fillTeachers();
}

QCoro::Task<> AddInstituteBranchCoursePage::_addFile()
{
    const PageGuard guard(this);
    FilePicker::Request request;
    request.extensions = Extensions;
    std::optional<PickedFile> picked;
    try {
        picked = co_await FilePicker::instance().pickFile(this, request);
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        ShowToastError::showError(e, this);
        co_return;
    }
    if (!guard || !picked)
        co_return;
    auto item = std::make_shared<CourseFileItem>();
    item->file = picked->path;
    item->name = picked->name;
    _files.append(item);
    _rows->addWidget(_buildCourseFileItem(item));
    _renumber();
}

QWidget *AddInstituteBranchCoursePage::_buildCourseFileItem(const std::shared_ptr<CourseFileItem> &item)
{
    auto *row = new QFrame(_body->form());
    row->setObjectName(QStringLiteral("courseFileRow"));
    row->setStyleSheet(QStringLiteral("QFrame#courseFileRow { background: white; border: 1px solid #E5E7EB;"
                                      " border-radius: 12px; }"));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *number = new QLabel(row);
    number->setObjectName(QStringLiteral("fileNumber"));
    number->setTextFormat(Qt::PlainText);
    _fontStyles.bodyBold14(Ink).applyTo(number);
    top->addWidget(number);
    top->addStretch(1);
    auto *remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("removeFileButton"));
    remove->setIcon(Icons::icon(QStringLiteral("close"), 20, Red));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    // The item itself, not its position: rows renumber as others go.
    const CourseFileItem *owner = item.get();
    connect(remove, &QToolButton::clicked, this, [this, owner] { _removeFile(owner); });
    top->addWidget(remove);
    column->addLayout(top);

    auto *name = new QLabel(item->name, row);
    name->setObjectName(QStringLiteral("fileName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 4);
    _fontStyles.bodyRegular14(Muted).applyTo(name);
    column->addWidget(name);

    std::weak_ptr<CourseFileItem> weak = item;
    item->titleKey = addField(nullptr, row, FileTitleLabel, FileTitleError, KeyboardKind::text, item->title,
                              [weak](const QString &text) {
                                  if (auto held = weak.lock())
                                      held->title = text;
                              },
                              "fileTitleField");
    column->addWidget(item->titleKey);
    item->descriptionKey = addField(nullptr, row, FileDescriptionLabel, FileDescriptionError,
                                    KeyboardKind::multiline, item->description,
                                    [weak](const QString &text) {
                                        if (auto held = weak.lock())
                                            held->description = text;
                                    },
                                    "fileDescriptionField");
    column->addWidget(item->descriptionKey);
    item->row = row;
    item->number = number;
    return row;
}

void AddInstituteBranchCoursePage::_removeFile(const CourseFileItem *item)
{
    for (qsizetype i = 0; i < _files.size(); ++i) {
        if (_files.at(i).get() != item)
            continue;
        const std::shared_ptr<CourseFileItem> gone = _files.takeAt(i);
        if (gone->row)
            gone->row->deleteLater();
        _renumber();
        return;
    }
}

void AddInstituteBranchCoursePage::_renumber()
{
    for (qsizetype i = 0; i < _files.size(); ++i)
        if (_files.at(i)->number)
            _files.at(i)->number->setText(QStringLiteral("فایل شماره ") + QString::number(i + 1));
    _fileCount->setText(QString::number(_files.size()) + QStringLiteral(" فایل"));
}

bool AddInstituteBranchCoursePage::_validate()
{
    const auto refuse = [this](const QString &toast, InputStyles *field) {
        ShowToastError::showUnSuccess(toast, this);
        if (field)
            field->setError();
        return false;
    };
    if (branchId == 0 && !_chosenBranch)
        return refuse(NoBranchText, nullptr);
    if (!_chosenTeacher)
        return refuse(NoTeacherText, nullptr);
    if (_title.trimmed().isEmpty())
        return refuse(TitleMissingText, _titleKey);
    if (_description.trimmed().isEmpty())
        return refuse(DescriptionMissingText, _descriptionKey);
    if (_price.trimmed().isEmpty())
        return refuse(PriceMissingText, _priceKey);
    if (!parseWholeNumber(_price.trimmed()))
        return refuse(PriceWrongText, _priceKey);
    if (_files.isEmpty())
        return refuse(NoFilesText, nullptr);
    for (qsizetype i = 0; i < _files.size(); ++i) {
        const CourseFileItem &file = *_files.at(i);
        const QString n = QString::number(i + 1);
        if (file.title.trimmed().isEmpty())
            return refuse(QStringLiteral("عنوان فایل شماره ") + n + QStringLiteral(" را وارد کنید"), file.titleKey);
        if (file.description.trimmed().isEmpty())
            return refuse(QStringLiteral("توضیحات فایل شماره ") + n + QStringLiteral(" را وارد کنید"),
                          file.descriptionKey);
    }
    return true;
}

QCoro::Task<> AddInstituteBranchCoursePage::_addCourse()
{
    const PageGuard guard(this);
    if (_loads.isLoading() || !_validate())
        co_return;
    const int courseBranch = branchId != 0 ? branchId : _chosenBranch->instituteBranchId;
    TextFields fields;
    fields.append({QStringLiteral("Items[0].EmployeeId"), QString::number(_chosenTeacher->employeeId)});
    fields.append({QStringLiteral("Items[0].InstituteBranchId"), QString::number(courseBranch)});
    fields.append({QStringLiteral("Items[0].Title"), _title.trimmed()});
    fields.append({QStringLiteral("Items[0].Description"), _description.trimmed()});
    fields.append({QStringLiteral("Items[0].PriceTotal"), QString::number(parseWholeNumber(_price.trimmed()).value_or(0))});
    QList<MultipartFileData> files;
    for (qsizetype i = 0; i < _files.size(); ++i) {
        const CourseFileItem &file = *_files.at(i);
        const QString prefix = QStringLiteral("Items[0].InstituteBranchCourseFiles[") + QString::number(i) +
                               QLatin1Char(']');
        fields.append({prefix + QStringLiteral(".Title"), file.title.trimmed()});
        fields.append({prefix + QStringLiteral(".Description"), file.description.trimmed()});
        MultipartFileData part;
        part.fieldName = prefix + QStringLiteral(".File");
        part.file = file.file;
        part.fileName = file.name;
        files.append(part);
    }

    const QString rule(42, QLatin1Char('='));
    qDebug().noquote() << rule;
    qDebug().noquote() << QStringLiteral("📤 Adding Course");
    qDebug().noquote() << QStringLiteral("📤 InstituteBranchId: ") + QString::number(courseBranch);
    qDebug().noquote() << QStringLiteral("📤 Course Files: ") + QString::number(files.size());
    for (const auto &[name, value] : std::as_const(fields))
        qDebug().noquote() << name + QStringLiteral(" = ") + value;
    qDebug().noquote() << rule;

    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("add");
    save.multipart = MultipartBody{fields, files};
    save.successText = AddedText;
    save.fallbackText = AddFailedText;
    save.failurePrefix = QStringLiteral("❌ Add Course Error: ");
    const std::function<void(bool)> onLoading = guard.callback(&AddInstituteBranchCoursePage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    // By identity: whatever may lie on top now, this form is the one that closes.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}

EditInstituteBranchCoursePage::EditInstituteBranchCoursePage(InstituteBranchCourseList course, QWidget *parent)
    : QWidget(parent), course(std::move(course))
{
    setObjectName(QStringLiteral("EditInstituteBranchCoursePage"));
    _title = this->course.title;
    _description = this->course.description;
    _price = QString::number(this->course.priceTotal);
    if (this->course.employee) {
        _teachers.append(*this->course.employee);
        _chosenTeacher = *this->course.employee;
    }

    _body = buildCourseFrame(this);
    _body->column()->addSpacing(8);
    _teacherBox = addChoice(_body, AddInstituteBranchCoursePage::TeacherLabel, TeacherHint, "teacherChoice");
    connect(_teacherBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < _teachers.size())
            _chosenTeacher = _teachers.at(index);
    });
    _fillTeachers();
    _titleKey = addField(_body, _body->form(), AddInstituteBranchCoursePage::TitleLabel,
                         AddInstituteBranchCoursePage::TitleError, KeyboardKind::text, _title,
                         [this](const QString &text) { _title = text; }, "courseTitleField");
    _descriptionKey = addField(_body, _body->form(), DescriptionLabel, AddInstituteBranchCoursePage::DescriptionError,
                               KeyboardKind::multiline, _description,
                               [this](const QString &text) { _description = text; }, "courseDescriptionField");
    _priceKey = addField(_body, _body->form(), AddInstituteBranchCoursePage::PriceLabel,
                         AddInstituteBranchCoursePage::PriceError, KeyboardKind::number, _price,
                         [this](const QString &text) { _price = text; }, "coursePriceField");
    _body->column()->addSpacing(24);
    auto *save = _buttonStyles.save(SaveText, [this] { _edit(); });
    save->setObjectName(QStringLiteral("saveButton"));
    _body->column()->addWidget(save, 0, Qt::AlignHCenter);
    _body->column()->addStretch(1);

    QTimer::singleShot(0, this, [this] { _loadEmployees(); });
}

void EditInstituteBranchCoursePage::_toggleLoading(bool value)
{
    _loads.count(value);
    _body->setLoading(_loads.isLoading());
}

void EditInstituteBranchCoursePage::_fillTeachers()
{
    _teacherBox->clear();
    int chosen = -1;
    for (qsizetype i = 0; i < _teachers.size(); ++i) {
        _teacherBox->addItem(employeeName(_teachers.at(i)));
        if (chosen < 0 && _chosenTeacher && _teachers.at(i).employeeId == _chosenTeacher->employeeId)
            chosen = int(i);
    }
    _teacherBox->setCurrentIndex(chosen);
}

QCoro::Task<> EditInstituteBranchCoursePage::_loadEmployees()
{
    const PageGuard guard(this);
    RecordLoad load;
    load.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("filter");
    load.query = JsonQuery{{"typeEmployee", 0}};
    const std::function<void(bool)> onLoading = guard.callback(&EditInstituteBranchCoursePage::_toggleLoading);
    std::optional<QList<EmployeeList>> loaded = co_await loadRecords<EmployeeList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    _teachers = std::move(*loaded);
    // A teacher the query does not return (a branch administrator) stays offered, as the last entry.
    if (_chosenTeacher) {
        const int chosenId = _chosenTeacher->employeeId;
        const bool listed = std::any_of(_teachers.cbegin(), _teachers.cend(),
                                        [chosenId](const EmployeeList &e) { return e.employeeId == chosenId; });
        if (!listed)
            _teachers.append(*_chosenTeacher);
    }
    for (const EmployeeList &teacher : std::as_const(_teachers)) {
        if (teacher.employeeId == course.employeeId) {
            _chosenTeacher = teacher;
            break;
        }
    }
    _fillTeachers();
}

bool EditInstituteBranchCoursePage::_validateForm()
{
    const auto refuse = [this](const QString &toast, InputStyles *field) {
        ShowToastError::showUnSuccess(toast, this);
        if (field)
            field->setError();
        return false;
    };
    if (!_chosenTeacher)
        return refuse(NoTeacherText, nullptr);
    if (_title.trimmed().isEmpty())
        return refuse(AddInstituteBranchCoursePage::TitleMissingText, _titleKey);
    if (_description.trimmed().isEmpty())
        return refuse(AddInstituteBranchCoursePage::DescriptionMissingText, _descriptionKey);
    if (_price.trimmed().isEmpty())
        return refuse(AddInstituteBranchCoursePage::PriceMissingText, _priceKey);
    if (!parseWholeNumber(_price.trimmed()))
        return refuse(PriceWrongText, _priceKey);
    return true;
}

QCoro::Task<> EditInstituteBranchCoursePage::_edit()
{
    const PageGuard guard(this);
    if (_loads.isLoading() || !_validateForm())
        co_return;
    Json record = Json::object();
    record["instituteBranchCourseId"] = course.instituteBranchCourseId;
    record["employeeId"] = _chosenTeacher->employeeId;
    record["title"] = JsonText::toStd(_title.trimmed());
    record["description"] = JsonText::toStd(_description.trimmed());
    record["priceTotal"] = parseWholeNumber(_price.trimmed()).value_or(0);
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("update");
    save.verb = RecordWrite::Verb::Put;
    save.body = ItemsEnvelope::of(record);
    save.successText = EditedText;
    save.fallbackText = EditFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&EditInstituteBranchCoursePage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    // By identity: whatever may lie on top now, this form is the one that closes.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
