#include "Activity/AddEmployeePage.h"

#include "Activity/EditEmployeePage.h"
#include "Component/FormBody.h"
#include "Component/RecordWrite.h"
#include "Message/ShowToastError.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"

namespace {
constexpr qsizetype MinUserName = 3;
constexpr qsizetype MinPassword = 6;

bool refuse(const QString &toast, QWidget *context)
{
    ShowToastError::showUnSuccess(toast, context);
    return false;
}

// A branch administrator's new teacher gets no links from here; a store that cannot be read
// counts as "not a branch administrator", as an absent key does.
bool signedInAsBranchAdmin()
{
    try {
        return AppPreferences::instance().getBool(PrefKeys::IsBranchAdmin).value_or(false);
    } catch (const std::exception &) {
        return false;
    }
}

// The new employee's id from a creation answer's "data": an integer in its first element, or
// null, so that no link ever goes out with a made-up id.
Json createdEmployeeId(const Json &data)
{
    if (!data.is_array() || data.empty() || !data.front().is_object())
        return Json();
    const auto id = data.front().find("employeeId");
    if (id == data.front().end() || !id->is_number_integer())
        return Json();
    return *id;
}
} // namespace

AddEmployeePage::AddEmployeePage(int instituteId, QList<int> branchIds, int typeEmployee, QWidget *parent)
    : QWidget(parent), instituteId(instituteId), branchIds(std::move(branchIds)), typeEmployee(typeEmployee),
      _typeEmployee(typeEmployee)
{
    setObjectName(QStringLiteral("AddEmployeePage"));
    const QList<EmployeeForm::Field> fields{
        {"employeeNameField", QStringLiteral("نام "), QStringLiteral("نام را وارد کنید"), KeyboardKind::text, false,
         &_name},
        {"employeeLastNameField", QStringLiteral("نام خانوادگی "), QStringLiteral("نام خانوادگی را وارد کنید"),
         KeyboardKind::text, false, &_lastName},
        {"employeeMobileField", QStringLiteral("موبایل "), QStringLiteral("موبایل را وارد کنید"), KeyboardKind::phone,
         false, &_mobile},
        {"employeeCodeMeliField", QStringLiteral("کدملی "), QStringLiteral("کد ملی را وارد کنید"), KeyboardKind::number,
         false, &_codeMeli},
        {"employeeUserNameField", QStringLiteral("نام کاربری "), QStringLiteral("نام کاربری را وارد کنید"),
         KeyboardKind::name, false, &_userName},
        {"employeePasswordField", QStringLiteral("پسوورد "), QStringLiteral("پسوورد را وارد کنید"), KeyboardKind::name,
         true, &_password},
    };
    const EmployeeForm::Parts parts = EmployeeForm::build(this, fields, [this] { _addEmployee(); }, _buttonStyles);
    _fields = parts.fields;
    _body = parts.body;
}

bool AddEmployeePage::_validateForm()
{
    // As typed: a name of blanks passes. The national code is asked for before the mobile.
    if (_name.isEmpty())
        return refuse(QStringLiteral("لطفاً نام را وارد کنید"), this);
    if (_lastName.isEmpty())
        return refuse(QStringLiteral("لطفاً نام خانوادگی را وارد کنید"), this);
    if (_codeMeli.isEmpty())
        return refuse(QStringLiteral("لطفاً کد ملی را وارد کنید"), this);
    if (_mobile.isEmpty())
        return refuse(QStringLiteral("لطفاً موبایل را وارد کنید"), this);
    if (_userName.size() < MinUserName)
        return refuse(EmployeeForm::UserNameTooShortText, this);
    if (_password.size() < MinPassword)
        return refuse(EmployeeForm::PasswordTooShortText, this);
    return true;
}

void AddEmployeePage::_toggleLoading(bool value)
{
    _requests.count(value);
    _showLoading();
}

void AddEmployeePage::_setSaving(bool saving)
{
    _saving = saving;
    _showLoading();
}

void AddEmployeePage::_showLoading()
{
    _body->setLoading(isLoading());
}

QCoro::Task<> AddEmployeePage::_addEmployee()
{
    const PageGuard guard(this);
    if (isLoading())
        co_return;
    // Once the teacher exists only its links are missing: nothing typed is sent again, so a
    // second press can never create the same teacher twice.
    const bool created = !_unlinkedEmployeeId.is_null();
    if (!created && !_validateForm())
        co_return;
    // One loading state from the creation to the end of the links: the form never shows between.
    _setSaving(true);
    bool done = created;
    if (!created) {
        done = co_await _createEmployee();
        if (!guard)
            co_return;
    }
    if (done && !_unlinkedEmployeeId.is_null()) {
        done = co_await _linkBranches();
        if (!guard)
            co_return;
    }
    _setSaving(false);
    if (!done)
        co_return;
    _password.clear();
    ShowToastError::showSuccess(AddedText, this);
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, true);
}

QCoro::Task<bool> AddEmployeePage::_createEmployee()
{
    const PageGuard guard(this);
    Json item = Json::object();
    item["instituteId"] = instituteId;
    item["name"] = JsonText::toStd(_name);
    item["lastName"] = JsonText::toStd(_lastName);
    item["userName"] = JsonText::toStd(_userName);
    item["password"] = JsonText::toStd(_password);
    item["code"] = _code;
    item["codeMeli"] = JsonText::toStd(_codeMeli);
    item["mobile"] = JsonText::toStd(_mobile);
    item["typeEmployee"] = _typeEmployee;
    RecordWrite create;
    create.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Add");
    create.verb = RecordWrite::Verb::Post;
    create.body = ItemsEnvelope::of(item);
    // The success toast waits for the links.
    create.successToast = RecordWrite::SuccessToast::None;
    create.fallbackText = AddFailedText;
    const std::function<void(bool)> onLoading = guard.callback(&AddEmployeePage::_toggleLoading);
    const WriteOutcome outcome = co_await writeRecord(create, this, onLoading);
    if (!guard || !outcome)
        co_return false;
    if (!signedInAsBranchAdmin() && !branchIds.isEmpty())
        _unlinkedEmployeeId = createdEmployeeId(outcome.result.data);
    co_return true;
}

QCoro::Task<bool> AddEmployeePage::_linkBranches()
{
    const PageGuard guard(this);
    Json items = Json::array();
    for (const int branchId : branchIds)
        items.push_back(Json{{"instituteBranchId", branchId}, {"employeeId", _unlinkedEmployeeId}});
    RecordWrite link;
    link.url = Addresses::BaseUrl + LinksPath;
    link.verb = RecordWrite::Verb::Post;
    link.body = ItemsEnvelope::ofList(items);
    // Any answer the road accepts links them; nothing of it is read.
    link.judgedBy = RecordWrite::JudgedBy::Status;
    link.successToast = RecordWrite::SuccessToast::None;
    const std::function<void(bool)> onLoading = guard.callback(&AddEmployeePage::_toggleLoading);
    const WriteOutcome outcome = co_await writeRecord(link, this, onLoading);
    if (!guard || !outcome)
        co_return false;
    _unlinkedEmployeeId = Json();
    co_return true;
}
