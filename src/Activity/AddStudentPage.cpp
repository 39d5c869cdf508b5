#include "Activity/AddStudentPage.h"

#include <QVBoxLayout>

#include "Component/AppBarWidget.h"
#include "Component/FormBody.h"
#include "Component/InputStyles.h"
#include "Component/RecordWrite.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
const QString NameMissing = QStringLiteral("لطفاً نام را وارد کنید");
const QString LastNameMissing = QStringLiteral("لطفاً نام خانوادگی را وارد کنید");
const QString CodeMissing = QStringLiteral("لطفاً کد ملی را وارد کنید");
const QString CodeLength = QStringLiteral("کد ملی باید ۱۰ رقم باشد");
const QString MobileMissing = QStringLiteral("لطفاً شماره تماس را وارد کنید");
const QString UserNameMissing = QStringLiteral("لطفاً نام کاربری را وارد کنید");
const QString UserNameShort = QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر باشد");
const QString PasswordShort = QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد");
constexpr qsizetype CodeMeliLength = 10;
constexpr qsizetype MinStudentUserName = 3;
constexpr qsizetype MinStudentPassword = 6;

enum class FormKind { Add, Edit };

struct FieldRow {
    const char *objectName;
    QString addLabel;
    QString editLabel;
    QString errorText;
    KeyboardKind keyboard;
    QString StudentFormTexts::*text;
    InputStyles *StudentFormFields::*field;
    bool obscured = false;
};

const QList<FieldRow> &fieldRows()
{
    static const QList<FieldRow> rows{
        {"nameField", QStringLiteral("نام"), QStringLiteral("نام"), QStringLiteral("نام را وارد کنید"),
         KeyboardKind::text, &StudentFormTexts::name, &StudentFormFields::name},
        {"lastNameField", QStringLiteral("نام خانوادگی"), QStringLiteral("نام خانوادگی"),
         QStringLiteral("نام خانوادگی را وارد کنید"), KeyboardKind::text, &StudentFormTexts::lastName,
         &StudentFormFields::lastName},
        {"mobileField", QStringLiteral("شماره تماس"), QStringLiteral("موبایل"), QStringLiteral("شماره تماس را وارد کنید"),
         KeyboardKind::phone, &StudentFormTexts::mobile, &StudentFormFields::mobile},
        {"codeMeliField", QStringLiteral("کد ملی"), QStringLiteral("کد ملی"), QStringLiteral("کد ملی را وارد کنید"),
         KeyboardKind::number, &StudentFormTexts::codemeli, &StudentFormFields::codemeli},
        {"userNameField", QStringLiteral("نام کاربری"), QStringLiteral("نام کاربری"),
         QStringLiteral("نام کاربری را وارد کنید"), KeyboardKind::text, &StudentFormTexts::userName,
         &StudentFormFields::userName},
        {"passwordField", QStringLiteral("رمز عبور"), QStringLiteral("رمز عبور جدید (اختیاری)"),
         QStringLiteral("رمز عبور را وارد کنید"), KeyboardKind::text, &StudentFormTexts::password,
         &StudentFormFields::password, true},
        {"codePostiField", QStringLiteral("کد پستی"), QStringLiteral("کد پستی"), QStringLiteral("کد پستی را وارد کنید"),
         KeyboardKind::number, &StudentFormTexts::codePosti, &StudentFormFields::codePosti},
        {"addressField", QStringLiteral("آدرس"), QStringLiteral("آدرس"), QStringLiteral("آدرس را وارد کنید"),
         KeyboardKind::text, &StudentFormTexts::address, &StudentFormFields::address},
    };
    return rows;
}

// The page's bar, the eight fields one per row with their texts as starting values, and the
// save button 32 below them. The fields live under the loading indicator, so a refused save
// shows what was typed.
FormBody *buildStudentForm(QWidget *page, FormKind kind, StudentFormTexts *texts, StudentFormFields *fields,
                           std::function<void()> onSave, const ButtonStyles &buttons)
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
    bar.title = QStringLiteral("وسک موسسه");
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = [page] {
        if (Navigator *navigator = navigatorKey())
            navigator->close(page);
    };
    column->addWidget(new AppBarWidget(bar, page));

    auto *body = new FormBody(page);
    column->addWidget(body, 1);
    for (const FieldRow &row : fieldRows()) {
        InputStyles::Inputs inputs;
        inputs.label = kind == FormKind::Add ? row.addLabel : row.editLabel;
        inputs.errorText = row.errorText;
        inputs.keyboardType = row.keyboard;
        inputs.obscureText = row.obscured;
        inputs.initialValue = texts->*row.text;
        QString StudentFormTexts::*member = row.text;
        inputs.onChanged = [texts, member](const QString &text) { texts->*member = text; };
        auto *field = new InputStyles(inputs, body->form());
        field->setObjectName(QString::fromLatin1(row.objectName));
        body->column()->addWidget(field);
        fields->*row.field = field;
    }
    body->column()->addSpacing(32);
    auto *save = buttons.save(QStringLiteral("ذخیره"), std::move(onSave));
    save->setObjectName(QStringLiteral("saveButton"));
    body->column()->addWidget(save, 0, Qt::AlignHCenter);
    body->column()->addStretch(1);
    return body;
}

// A failed check: the toast, and the field's error line where the form shows one.
bool refuse(const QString &toast, InputStyles *line, QWidget *context)
{
    ShowToastError::showUnSuccess(toast, context);
    if (line)
        line->setError();
    return false;
}

std::string sent(const QString &text)
{
    return JsonText::toStd(text.trimmed());
}

void closeWithTrue(QWidget *page)
{
    // By identity: whatever may lie on top now, this form is the one that closes.
    if (Navigator *navigator = navigatorKey())
        navigator->close(page, true);
}
} // namespace

AddStudentPage::AddStudentPage(int branchId, QWidget *parent) : QWidget(parent), branchId(branchId)
{
    setObjectName(QStringLiteral("AddStudentPage"));
    _body = buildStudentForm(this, FormKind::Add, &_texts, &_fields, [this] { _addStudent(); }, _buttonStyles);
}

bool AddStudentPage::_validateForm()
{
    // Toasts only: the add form shows no error lines. The national code comes before the phone.
    if (_texts.name.trimmed().isEmpty())
        return refuse(NameMissing, nullptr, this);
    if (_texts.lastName.trimmed().isEmpty())
        return refuse(LastNameMissing, nullptr, this);
    const QString code = _texts.codemeli.trimmed();
    if (code.isEmpty())
        return refuse(CodeMissing, nullptr, this);
    if (code.size() != CodeMeliLength)
        return refuse(CodeLength, nullptr, this);
    if (_texts.mobile.trimmed().isEmpty())
        return refuse(MobileMissing, nullptr, this);
    if (_texts.userName.trimmed().size() < MinStudentUserName)
        return refuse(UserNameShort, nullptr, this);
    if (_texts.password.trimmed().size() < MinStudentPassword)
        return refuse(PasswordShort, nullptr, this);
    return true;
}

void AddStudentPage::_toggleLoading(bool value)
{
    _loading = value;
    _body->setLoading(value);
}

QCoro::Task<> AddStudentPage::_addStudent()
{
    const PageGuard guard(this);
    if (_loading || !_validateForm())
        co_return;
    Json item = Json::object();
    item["instituteBranchId"] = branchId;
    item["name"] = sent(_texts.name);
    item["lastName"] = sent(_texts.lastName);
    item["userName"] = sent(_texts.userName);
    item["password"] = sent(_texts.password);
    item["mobile"] = sent(_texts.mobile);
    item["codePosti"] = sent(_texts.codePosti);
    item["codemeli"] = sent(_texts.codemeli);
    item["code"] = 1;
    item["address"] = sent(_texts.address);
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("add");
    save.verb = RecordWrite::Verb::Post;
    save.body = ItemsEnvelope::of(item);
    save.successText = AddedText;
    save.fallbackText = AddFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&AddStudentPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    closeWithTrue(this);
}

EditStudentPage::EditStudentPage(StudentList student, QWidget *parent) : QWidget(parent), student(std::move(student))
{
    setObjectName(QStringLiteral("EditStudentPage"));
    // The record's password never fills a field: the new one starts empty.
    _texts.name = this->student.name;
    _texts.lastName = this->student.lastName;
    _texts.mobile = this->student.mobile;
    _texts.codemeli = this->student.codemeli;
    _texts.userName = this->student.userName;
    _texts.codePosti = this->student.codePosti;
    _texts.address = this->student.address;
    _body = buildStudentForm(this, FormKind::Edit, &_texts, &_fields, [this] { _editStudent(); }, _buttonStyles);
}

bool EditStudentPage::_validateForm()
{
    if (_texts.name.trimmed().isEmpty())
        return refuse(NameMissing, _fields.name, this);
    if (_texts.lastName.trimmed().isEmpty())
        return refuse(LastNameMissing, _fields.lastName, this);
    const QString code = _texts.codemeli.trimmed();
    if (code.isEmpty())
        return refuse(CodeMissing, _fields.codemeli, this);
    if (code.size() != CodeMeliLength)
        return refuse(CodeLength, _fields.codemeli, this);
    if (_texts.mobile.trimmed().isEmpty())
        return refuse(MobileMissing, _fields.mobile, this);
    const QString userName = _texts.userName.trimmed();
    if (userName.isEmpty())
        return refuse(UserNameMissing, _fields.userName, this);
    if (userName.size() < MinStudentUserName)
        return refuse(UserNameShort, nullptr, this);
    const QString password = _texts.password.trimmed();
    if (!password.isEmpty() && password.size() < MinStudentPassword)
        return refuse(PasswordShort, nullptr, this);
    return true;
}

void EditStudentPage::_toggleLoading(bool value)
{
    _loading = value;
    _body->setLoading(value);
}

QCoro::Task<> EditStudentPage::_editStudent()
{
    const PageGuard guard(this);
    if (_loading || !_validateForm())
        co_return;
    const QString password = _texts.password.trimmed();
    Json item = Json::object();
    item["studentId"] = student.studentId;
    item["instituteBranchId"] = student.instituteBranchId;
    item["name"] = sent(_texts.name);
    item["lastName"] = sent(_texts.lastName);
    item["userName"] = sent(_texts.userName);
    // A blank new password keeps the old one.
    item["password"] = password.isEmpty() ? Json() : Json(JsonText::toStd(password));
    item["mobile"] = sent(_texts.mobile);
    item["codePosti"] = sent(_texts.codePosti);
    item["codeMeli"] = sent(_texts.codemeli);
    item["code"] = student.code;
    item["address"] = sent(_texts.address);
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("update");
    save.verb = RecordWrite::Verb::Put;
    save.body = ItemsEnvelope::of(item);
    save.successText = EditedText;
    save.fallbackText = EditFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&EditStudentPage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    closeWithTrue(this);
}
