/*
 * Holds the two course pages, which share one three-text form built by courseForm, plus the
 * whole-number parser used for the price. The add page sits on a RecordForm, with choice boxes for
 * branch (when the opener gives none) and teacher above the texts and a list of file rows below.
 * Each file is a shared CourseFileItem whose row fields write typed text back into it, and a save
 * checks the choices, the texts and every file before sending a multipart body built by _upload.
 * The edit page starts with the course's own teacher, reloads the teacher list and sends the texts
 * and teacher as a JSON PUT. Both pages start their list loads from a zero-delay timer after
 * construction.
 */
#include "Activity/AddInstituteBranchCoursePage.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

#include "Component/BoxLayouts.h"
#include "Component/FormBody.h"
#include "Component/GuardedFilePick.h"
#include "Component/WheelGuard.h"
#include "ListItem/PersonName.h"
#include "Platform/BidiText.h"
#include "Platform/Digits.h"
#include "Platform/FilePicker.h"
#include "Platform/Log.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Platform/TypedText.h"
#include "Platform/Accessibility.h"

namespace {
using Palette::Ink;
using Palette::Muted;
using Palette::Red;

// Field keys shared by both pages' courseForm and by the reads in coursePrice, _upload and the
// edit body.
const QString CourseTitleKey = QStringLiteral("courseTitleField");
const QString CourseDescriptionKey = QStringLiteral("courseDescriptionField");
const QString CoursePriceKey = QStringLiteral("coursePriceField");
const QString TeacherLabel = QStringLiteral("مدرس");
// The picker offers these only.
const QStringList CourseFileExtensions = {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                                          QStringLiteral("zip"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png")};

// Value of one ASCII digit in the given base, or -1: 'b' gives 11 in base 16 but -1 in base 10,
// and a digit outside ASCII always gives -1.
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
    // -1 is below any base, so it passes through unchanged.
    return value < base ? value : -1;
}

// The three texts both course forms ask for, and their checks; only the wording of a price that
// is no number differs.
RecordForm::Inputs courseForm(const QString &title, const QString &description, const QString &price,
                              const QString &priceWrong)
{
    // Title, description and price fill the texts as given; the fourth argument is only the
    // message for a price that does not parse.
    RecordForm::Inputs form;
    form.fields = {
        {CourseTitleKey, QStringLiteral("عنوان دوره"), QStringLiteral("عنوان دوره را وارد کنید"), KeyboardKind::text,
         title},
        {CourseDescriptionKey, QStringLiteral("توضیحات دوره"), QStringLiteral("توضیحات دوره را وارد کنید"),
         KeyboardKind::multiline, description},
        {CoursePriceKey, QStringLiteral("هزینه دوره"), QStringLiteral("هزینه دوره را وارد کنید"), KeyboardKind::number,
         price},
    };
    // The price has two checks: it must be filled, and after trimming it must parse with
    // parseWholeNumber. So "12.5", or a price typed in Persian digits, fails the second check.
    form.checks = {
        {CourseTitleKey, RecordForm::filled(), QStringLiteral("لطفاً عنوان دوره را وارد کنید")},
        {CourseDescriptionKey, RecordForm::filled(), QStringLiteral("لطفاً توضیحات دوره را وارد کنید")},
        {CoursePriceKey, RecordForm::filled(), QStringLiteral("لطفاً هزینه دوره را وارد کنید")},
        {CoursePriceKey, [](const QString &value) { return parseWholeNumber(value.trimmed()).has_value(); },
         priceWrong},
    };
    form.saveSpacing = 24;
    return form;
}

qint64 coursePrice(const RecordForm *form)
{
    // Zero only when the text does not parse, which the price check is there to stop.
    return parseWholeNumber(form->trimmed(CoursePriceKey)).value_or(0);
}

// A labelled choice of one record; nothing chosen until the user picks.
QComboBox *addChoice(RecordForm *form, const QString &label, const QString &hint, const char *name)
{
    // Caption and box go into the area above the texts, with 12 pixels after the box; the caption
    // is the box's buddy and the label is its accessible name.
    FontStyles fonts;
    auto *caption = new QLabel(label, form->body()->form());
    caption->setTextFormat(Qt::PlainText);
    fonts.bodyBold14(Ink).applyTo(caption);
    form->above()->addWidget(caption);
    auto *box = new QComboBox(form->body()->form());
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(label);
    caption->setBuddy(box);
    guardWheel(box);
    box->setPlaceholderText(hint);
    box->setMinimumHeight(44);
    form->above()->addWidget(box);
    form->above()->addSpacing(12);
    return box;
}

// A field of a file's row that starts with `member` of the item and writes what is typed back
// into it while the item lives.
InputStyles *fileField(QWidget *row, const QString &label, const QString &error, KeyboardKind kind,
                       const std::shared_ptr<CourseFileItem> &item, QString CourseFileItem::*member, const char *name)
{
    InputStyles::Inputs inputs;
    inputs.label = label;
    inputs.errorText = error;
    inputs.keyboardType = kind;
    // The field starts from the item's current value of that member, for example
    // &CourseFileItem::title.
    inputs.initialValue = (*item).*member;
    // A weak pointer, so the field does not keep a removed item alive; typing after the item is
    // gone changes nothing.
    std::weak_ptr<CourseFileItem> weak = item;
    inputs.onChanged = [weak, member](const QString &text) {
        if (auto held = weak.lock())
            (*held).*member = text;
    };
    auto *field = new InputStyles(inputs, row);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Plain functions, so _offer can take a pointer that names a record of either list.
QString branchName(const InstituteBranchList &branch)
{
    return branch.name;
}

QString employeeName(const EmployeeList &employee)
{
    return PersonName::plain(employee.name, employee.lastName, employee.employeeId);
}
} // namespace

// Reads an optional sign, an optional "0x" or "0X" prefix, then only digits of that base, with no
// spaces. For example, "-0x1F" gives -31, while "12a", "" and "0x" alone (no digit after the
// prefix) give no value.
std::optional<qint64> parseWholeNumber(const QString &text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    int base = 10;
    // The bound test on at + 1 keeps a lone "0" from reading past the end; "0" stays a base-10
    // zero.
    if (at + 1 < text.size() && text[at] == u'0' && (text[at + 1] == u'x' || text[at + 1] == u'X')) {
        base = 16;
        at += 2;
    }
    if (at >= text.size())
        return std::nullopt;
    // Gathered as a magnitude, so the most negative value fits too.
    const quint64 limit =
        negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    // The magnitude may reach limit: 2^63 − 1 for a positive number, 2^63 for a negative one.
    quint64 magnitude = 0;
    for (; at < text.size(); ++at) {
        const int digit = digitValue(text[at], base);
        if (digit < 0)
            return std::nullopt;
        // The test runs before multiplying, so the unsigned value never wraps: the next value fits
        // only if magnitude ≤ (limit − digit) / base. For example, "9223372036854775808" fails,
        // while "-9223372036854775808" fits.
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    // 2^63 cannot be negated as a qint64, so that one magnitude maps straight to the minimum.
    if (negative)
        return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                            : -qint64(magnitude);
    return qint64(magnitude);
}

AddInstituteBranchCoursePage::AddInstituteBranchCoursePage(int branchId, int instituteId, QWidget *parent)
    : RecordFormPage(parent), branchId(branchId), instituteId(instituteId)
{
    setObjectName(QStringLiteral("AddInstituteBranchCoursePage"));
    // A new course starts with no texts.
    RecordForm::Inputs form = courseForm(QString(), QString(), QString(), QStringLiteral("هزینه دوره صحیح نیست"));
    form.saveText = QStringLiteral("ثبت دوره");
    form.check = [this] { return _validate(); };
    form.write = RecordWrite::of(Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("add"),
                                 RecordWrite::Verb::Post, QStringLiteral("دوره با موفقیت اضافه شد"),
                                 QStringLiteral("خطا در ثبت دوره"));
    form.write.failurePrefix = QStringLiteral("❌ Add Course Error: ");
    // This page's save goes out as the multipart body from _upload, not as a JSON body.
    form.multipart = [this] { return _upload(); };
    makeForm(std::move(form));

    _form->above()->addSpacing(8);
    if (branchId == 0) {
        // Only without a branch from the opener is there a branch box, and _branchBox is used only
        // under the same test.
        _branchBox = addChoice(_form, QStringLiteral("شعبه"), QString(), "branchChoice");
        // activated fires only on the user's pick; the index maps into _branches because _offer
        // fills the box in list order.
        connect(_branchBox, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index < _branches.size())
                _chosenBranch = _branches.at(index);
        });
    }
    _teacherBox = addChoice(_form, TeacherLabel, QString(), "teacherChoice");
    connect(_teacherBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < _teachers.size())
            _chosenTeacher = _teachers.at(index);
    });

    QVBoxLayout *below = _form->below();
    QWidget *holder = _form->body()->form();
    below->addSpacing(16);
    auto *heading = new QHBoxLayout;
    auto *headingText = new QLabel(QStringLiteral("فایل\u200cهای دوره"), holder);
    headingText->setTextFormat(Qt::PlainText);
    _fontStyles.titleBold18(Ink).applyTo(headingText);
    heading->addWidget(headingText);
    heading->addStretch(1);
    // Shows the file count as "n فایل" and is kept up to date by _renumber.
    _fileCount = new QLabel(holder);
    _fileCount->setObjectName(QStringLiteral("fileCount"));
    _fileCount->setTextFormat(Qt::PlainText);
    _fontStyles.bodyRegular14(Muted).applyTo(_fileCount);
    heading->addWidget(_fileCount);
    below->addLayout(heading);

    // One card per file, in the same order as _files.
    _rows = new QVBoxLayout;
    _rows->setSpacing(12);
    below->addLayout(_rows);

    auto *addFile = ButtonStyles().addRightIcon(QStringLiteral("افزودن فایل"), QStringLiteral("attach-file"),
                                                [this] { _addFile(); });
    addFile->setObjectName(QStringLiteral("addFileButton"));
    below->addWidget(addFile);
    // Shows a count of zero files before any is added.
    _renumber();

    // Once the page stands on the navigator; neither load waits for the other.
    QTimer::singleShot(0, this, [this] {
        if (this->branchId == 0)
            _loadBranches();
        _loadEmployees();
    });
}

template <typename T>
QCoro::Task<> AddInstituteBranchCoursePage::_offer(QString path, QList<T> *records, std::optional<T> *chosen,
                                                   QComboBox *box, QString (*name)(const T &))
{
    const PageGuard guard(this);
    RecordLoad load;
    // The filter endpoint of the given path, limited to this institute.
    load.url = Addresses::BaseUrl + path + QStringLiteral("filter");
    load.query = JsonQuery{{"instituteId", instituteId}};
    const std::function<void(bool)> onLoading = _form->loadingCallback();
    std::optional<QList<T>> loaded = co_await loadRecords<T>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    *records = std::move(*loaded);
    box->clear();
    for (const T &record : std::as_const(*records))
        box->addItem(name(record));
    // Nothing is selected after a load and any earlier choice is dropped, so after a reload the
    // user must pick again.
    box->setCurrentIndex(-1);
    chosen->reset();
}

QCoro::Task<> AddInstituteBranchCoursePage::_loadBranches()
{
    return _offer<InstituteBranchList>(Addresses::InstituteBranchesPath, &_branches, &_chosenBranch, _branchBox,
                                       branchName);
}

QCoro::Task<> AddInstituteBranchCoursePage::_loadEmployees()
{
    return _offer<EmployeeList>(Addresses::EmployeesPath, &_teachers, &_chosenTeacher, _teacherBox, employeeName);
}

QCoro::Task<> AddInstituteBranchCoursePage::_addFile()
{
    const PageGuard guard(this);
    FilePicker::Request request;
    request.extensions = CourseFileExtensions;
    std::optional<PickedFile> picked = co_await GuardedFilePick::pick(this, request);
    if (!guard || !picked)
        co_return;
    // A new item starts with the picked file's path and name; its title and description stay empty
    // until typed, and _validate refuses them while blank.
    auto item = std::make_shared<CourseFileItem>();
    item->file = picked->path;
    item->name = picked->name;
    _files.append(item);
    // The card goes at the end, matching the item's place in _files.
    _rows->addWidget(_buildCourseFileItem(item));
    _renumber();
}

QWidget *AddInstituteBranchCoursePage::_buildCourseFileItem(const std::shared_ptr<CourseFileItem> &item)
{
    auto *row = new QFrame(_form->body()->form());
    row->setObjectName(QStringLiteral("courseFileRow"));
    row->setStyleSheet(StyleSheet::card(QStringLiteral("QFrame#courseFileRow"), 12));
    auto *column = BoxLayouts::column(row, 8, {12, 12, 12, 12});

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

    // The file name goes through BidiText::fileName and wraps to at most two lines: twice the line
    // spacing plus 4 pixels.
    auto *name = new QLabel(BidiText::fileName(item->name), row);
    name->setObjectName(QStringLiteral("fileName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setMaximumHeight(QFontMetrics(name->font()).lineSpacing() * 2 + 4);
    _fontStyles.bodyRegular14(Muted).applyTo(name);
    column->addWidget(name);

    // Both fields write into the item as they change, so _validate and _upload read the item
    // rather than the widgets; the widgets are kept so a refusal can point at the right field.
    item->titleKey = fileField(row, QStringLiteral("عنوان فایل"), QStringLiteral("عنوان فایل را وارد کنید"),
                               KeyboardKind::text, item, &CourseFileItem::title, "fileTitleField");
    column->addWidget(item->titleKey);
    item->descriptionKey =
        fileField(row, QStringLiteral("توضیحات فایل"), QStringLiteral("توضیحات فایل را وارد کنید"),
                  KeyboardKind::multiline, item, &CourseFileItem::description, "fileDescriptionField");
    column->addWidget(item->descriptionKey);
    // row and number let _removeFile delete the card and let _renumber relabel it.
    item->row = row;
    item->number = number;
    return row;
}

void AddInstituteBranchCoursePage::_removeFile(const CourseFileItem *item)
{
    // Linear search by pointer; an item that is no longer in _files is ignored.
    for (qsizetype i = 0; i < _files.size(); ++i) {
        if (_files.at(i).get() != item)
            continue;
        const std::shared_ptr<CourseFileItem> gone = _files.takeAt(i);
        // The card is deleted later rather than at once, because this runs from a click on its own
        // remove button.
        if (gone->row)
            gone->row->deleteLater();
        _renumber();
        return;
    }
}

void AddInstituteBranchCoursePage::_renumber()
{
    // Numbers are 1-based and written in Persian digits, so the third file reads "فایل شماره ۳".
    for (qsizetype i = 0; i < _files.size(); ++i) {
        const CourseFileItem &file = *_files.at(i);
        if (file.number)
            file.number->setText(QStringLiteral("فایل شماره ") + Digits::persian(i + 1));
        // Each row's remove names the file it removes.
        if (auto *remove = file.row ? file.row->findChild<QToolButton *>(QStringLiteral("removeFileButton")) : nullptr)
            remove->setAccessibleName(
                Accessibility::spoken(QStringLiteral("حذف فایل شماره ") + Digits::persian(i + 1)));
    }
    _fileCount->setText(Digits::persian(_files.size()) + QStringLiteral(" فایل"));
}

// The choices first, then the texts, then the files, each file's title before its description.
bool AddInstituteBranchCoursePage::_validate()
{
    // Each refusal returns at the first broken rule; it passes the field to point at when there is
    // one, and nullptr for the choices and for an empty file list.
    if (branchId == 0 && !_chosenBranch)
        return RecordForm::refuse(QStringLiteral("شعبه را انتخاب کنید"), nullptr, this);
    if (!_chosenTeacher)
        return RecordForm::refuse(QStringLiteral("مدرس را انتخاب کنید"), nullptr, this);
    if (!_form->passesChecks())
        return false;
    if (_files.isEmpty())
        return RecordForm::refuse(QStringLiteral("حداقل یک فایل برای دوره انتخاب کنید"), nullptr, this);
    // The files are checked one by one, title before description. If file 1's description and file
    // 2's title are both blank, the message names file 1's description.
    for (qsizetype i = 0; i < _files.size(); ++i) {
        const CourseFileItem &file = *_files.at(i);
        const QString n = Digits::persian(i + 1);
        if (TypedText::isBlank(file.title))
            return RecordForm::refuse(QStringLiteral("عنوان فایل شماره ") + n + QStringLiteral(" را وارد کنید"),
                                      file.titleKey, this);
        if (TypedText::isBlank(file.description))
            return RecordForm::refuse(QStringLiteral("توضیحات فایل شماره ") + n + QStringLiteral(" را وارد کنید"),
                                      file.descriptionKey, this);
    }
    return true;
}

MultipartBody AddInstituteBranchCoursePage::_upload() const
{
    // The chosen branch is read only when branchId is 0, the one case in which _validate requires
    // it.
    const int courseBranch = branchId != 0 ? branchId : _chosenBranch->instituteBranchId;
    TextFields fields;
    // All course fields sit under Items[0]. The price is sent as the parsed whole number, so
    // "0x10" goes out as "16".
    fields.append({QStringLiteral("Items[0].EmployeeId"), QString::number(_chosenTeacher->employeeId)});
    fields.append({QStringLiteral("Items[0].InstituteBranchId"), QString::number(courseBranch)});
    fields.append({QStringLiteral("Items[0].Title"), _form->trimmed(CourseTitleKey)});
    fields.append({QStringLiteral("Items[0].Description"), _form->trimmed(CourseDescriptionKey)});
    fields.append({QStringLiteral("Items[0].PriceTotal"), QString::number(coursePrice(_form))});
    QList<MultipartFileData> files;
    for (qsizetype i = 0; i < _files.size(); ++i) {
        const CourseFileItem &file = *_files.at(i);
        // File i's fields are indexed by its place in _files; the first file's title goes out as
        // "Items[0].InstituteBranchCourseFiles[0].Title".
        const QString prefix =
            QStringLiteral("Items[0].InstituteBranchCourseFiles[") + QString::number(i) + QLatin1Char(']');
        fields.append({prefix + QStringLiteral(".Title"), file.title.trimmed()});
        fields.append({prefix + QStringLiteral(".Description"), file.description.trimmed()});
        MultipartFileData part;
        part.fieldName = prefix + QStringLiteral(".File");
        part.file = file.file;
        part.fileName = file.name;
        files.append(part);
    }

    // The log block is framed by two rules of 42 '=' characters and lists every text field with
    // its value.
    const QString rule(42, QLatin1Char('='));
    qCDebug(lcPage).noquote() << rule;
    qCDebug(lcPage).noquote() << QStringLiteral("📤 Adding Course");
    qCDebug(lcPage).noquote() << QStringLiteral("📤 InstituteBranchId: ") + QString::number(courseBranch);
    qCDebug(lcPage).noquote() << QStringLiteral("📤 Course Files: ") + QString::number(files.size());
    for (const auto &[name, value] : std::as_const(fields))
        qCDebug(lcPage).noquote() << name + QStringLiteral(" = ") + value;
    qCDebug(lcPage).noquote() << rule;
    return MultipartBody{fields, files};
}

EditInstituteBranchCoursePage::EditInstituteBranchCoursePage(InstituteBranchCourseList course, QWidget *parent)
    : RecordFormPage(parent), course(std::move(course))
{
    setObjectName(QStringLiteral("EditInstituteBranchCoursePage"));
    // With a known employee, the list starts with that one entry, already chosen, so the box is
    // not empty before the load answers.
    if (this->course.employee) {
        _teachers.append(*this->course.employee);
        _chosenTeacher = *this->course.employee;
    }
    RecordForm::Inputs form =
        courseForm(this->course.title, this->course.description, QString::number(this->course.priceTotal),
                   QStringLiteral("هزینه دوره باید عدد باشد"));
    // fields[1] is courseForm's description field; only its label changes here.
    form.fields[1].label = QStringLiteral("توضیحات");
    // This page has no branch choice; only the teacher is checked before the texts.
    form.check = [this] {
        return _chosenTeacher ? _form->passesChecks()
                              : RecordForm::refuse(QStringLiteral("لطفاً مدرس را انتخاب کنید"), nullptr, this);
    };
    form.write = RecordWrite::of(Addresses::BaseUrl + Addresses::InstituteBranchCoursesPath + QStringLiteral("update"),
                                 RecordWrite::Verb::Put, QStringLiteral("دوره با موفقیت ویرایش شد"),
                                 QStringLiteral("خطا در ویرایش دوره"));
    // The body is built at save time from the chosen teacher and the trimmed texts, with the price
    // passed through coursePrice.
    form.body = [this] {
        return Json{{"instituteBranchCourseId", this->course.instituteBranchCourseId},
                    {"employeeId", _chosenTeacher->employeeId},
                    {"title", JsonText::toStd(_form->trimmed(CourseTitleKey))},
                    {"description", JsonText::toStd(_form->trimmed(CourseDescriptionKey))},
                    {"priceTotal", coursePrice(_form)}};
    };
    makeForm(std::move(form));
    _form->above()->addSpacing(8);
    _teacherBox = addChoice(_form, TeacherLabel, QStringLiteral("انتخاب مدرس"), "teacherChoice");
    connect(_teacherBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < _teachers.size())
            _chosenTeacher = _teachers.at(index);
    });
    // Fills the box now from the starting list of at most one teacher.
    _fillTeachers();

    QTimer::singleShot(0, this, [this] { _loadEmployees(); });
}

void EditInstituteBranchCoursePage::_fillTeachers()
{
    _teacherBox->clear();
    // -1 selects nothing; otherwise the first entry with the chosen id is selected.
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
    // Asks for employees with typeEmployee 0 and puts no institute in the query.
    load.query = JsonQuery{{"typeEmployee", 0}};
    const std::function<void(bool)> onLoading = _form->loadingCallback();
    std::optional<QList<EmployeeList>> loaded = co_await loadRecords<EmployeeList>(load, this, onLoading);
    if (!guard || !loaded)
        co_return;
    // Replaces the list, so the starting entry is gone unless the load returns it or it is
    // appended below.
    _teachers = std::move(*loaded);
    // A teacher the query does not return (a branch administrator) stays offered, as the last entry.
    if (_chosenTeacher) {
        const int chosenId = _chosenTeacher->employeeId;
        const bool listed = std::any_of(_teachers.cbegin(), _teachers.cend(),
                                        [chosenId](const EmployeeList &e) { return e.employeeId == chosenId; });
        if (!listed)
            _teachers.append(*_chosenTeacher);
    }
    // When the list holds the course's own employeeId, that entry becomes the choice after every
    // load, whatever the user picked before the load answered.
    for (const EmployeeList &teacher : std::as_const(_teachers)) {
        if (teacher.employeeId == course.employeeId) {
            _chosenTeacher = teacher;
            break;
        }
    }
    _fillTeachers();
}
