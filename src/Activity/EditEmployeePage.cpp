#include "Activity/EditEmployeePage.h"

#include <QVBoxLayout>

#include "Component/AppBarWidget.h"
#include "Component/FormBody.h"
#include "Component/RecordWrite.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace EmployeeForm {

Parts build(QWidget *page, const QList<Field> &fields, std::function<void()> onSave, const ButtonStyles &buttons)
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
    bar.title = Title;
    bar.logoAsset = QStringLiteral("assets/images/logo.png");
    bar.showProfile = true;
    bar.onProfile = [] {};
    bar.onBack = [] {
        if (Navigator *navigator = navigatorKey())
            navigator->maybePop();
    };
    column->addWidget(new AppBarWidget(bar, page));

    Parts parts;
    parts.body = new FormBody(page);
    column->addWidget(parts.body, 1);
    for (const Field &row : fields) {
        InputStyles::Inputs inputs;
        inputs.label = row.label;
        inputs.errorText = row.errorText;
        inputs.keyboardType = row.keyboard;
        inputs.obscureText = row.obscure;
        QString *text = row.text;
        inputs.initialValue = *text;
        inputs.onChanged = [text](const QString &value) { *text = value; };
        auto *field = new InputStyles(inputs, parts.body->form());
        field->setObjectName(QString::fromLatin1(row.objectName));
        parts.body->column()->addSpacing(16);
        parts.body->column()->addWidget(field);
        parts.fields.append(field);
    }
    parts.body->column()->addSpacing(32);
    auto *save = buttons.save(SaveText, std::move(onSave));
    save->setObjectName(QStringLiteral("saveButton"));
    parts.body->column()->addWidget(save, 0, Qt::AlignHCenter);
    parts.body->column()->addStretch(1);
    return parts;
}

} // namespace EmployeeForm

EditEmployeePage::EditEmployeePage(EmployeeList employee, QWidget *parent)
    : QWidget(parent), employee(std::move(employee)), _name(this->employee.name),
      _lastName(this->employee.lastName), _userName(this->employee.userName),
      _typeEmployee(this->employee.typeEmployee)
{
    setObjectName(QStringLiteral("EditEmployeePage"));
    const QList<EmployeeForm::Field> fields{
        {"employeeNameField", QStringLiteral("نام"), QStringLiteral("نام را وارد کنید"), KeyboardKind::text, false,
         &_name},
        {"employeeLastNameField", QStringLiteral("نام خانوادگی"), QStringLiteral("نام خانوادگی را وارد کنید"),
         KeyboardKind::text, false, &_lastName},
        {"employeeUserNameField", QStringLiteral("نام کاربری"), QStringLiteral("نام کاربری را وارد کنید"),
         KeyboardKind::text, false, &_userName},
        {"employeePasswordField", QStringLiteral("رمز عبور جدید (اختیاری)"), QStringLiteral("رمز عبور را وارد کنید"),
         KeyboardKind::text, true, &_password},
    };
    const EmployeeForm::Parts parts = EmployeeForm::build(this, fields, [this] { _editEmployee(); }, _buttonStyles);
    _fields = parts.fields;
    _body = parts.body;
}

bool EditEmployeePage::_validateForm()
{
    if (!requireText(_name, QStringLiteral("لطفاً نام را وارد کنید"), _fields.value(0), this) ||
        !requireText(_lastName, QStringLiteral("لطفاً نام خانوادگی را وارد کنید"), _fields.value(1), this) ||
        !requireText(_userName, QStringLiteral("لطفاً نام کاربری را وارد کنید"), _fields.value(2), this))
        return false;
    if (_userName.trimmed().size() < 3) {
        ShowToastError::showUnSuccess(EmployeeForm::UserNameTooShortText, this);
        return false;
    }
    const QString password = _password.trimmed();
    if (!password.isEmpty() && password.size() < 6) {
        ShowToastError::showUnSuccess(EmployeeForm::PasswordTooShortText, this);
        return false;
    }
    return true;
}

void EditEmployeePage::_toggleLoading(bool value)
{
    _loading = value;
    _body->setLoading(value);
}

QCoro::Task<> EditEmployeePage::_editEmployee()
{
    const PageGuard guard(this);
    if (_loading || !_validateForm())
        co_return;
    Json record = Json::object();
    record["employeeId"] = employee.employeeId;
    record["instituteId"] = employee.instituteId;
    record["name"] = JsonText::toStd(_name.trimmed());
    record["lastName"] = JsonText::toStd(_lastName.trimmed());
    record["userName"] = JsonText::toStd(_userName.trimmed());
    // Blank keeps the old password. A new one goes as typed: signing in sends it untrimmed, so a
    // trimmed one would not be the password the user chose.
    if (_password.trimmed().isEmpty())
        record["password"] = nullptr;
    else
        record["password"] = JsonText::toStd(_password);
    record["typeEmployee"] = _typeEmployee;
    RecordWrite save;
    save.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("update");
    save.verb = RecordWrite::Verb::Put;
    save.body = ItemsEnvelope::of(record);
    save.successText = EditedText;
    save.fallbackText = EditFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&EditEmployeePage::_toggleLoading);
    const WriteOutcome saved = co_await writeRecord(save, this, onLoading);
    if (!guard || !saved)
        co_return;
    _password.clear();
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}
