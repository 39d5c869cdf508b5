#include "Activity/AddEmployeePage.h"

#include "Message/ShowToastError.h"
#include "Platform/PageGuard.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"

namespace {
const QString NewName = QStringLiteral("employeeNameField");
const QString NewLastName = QStringLiteral("employeeLastNameField");
const QString NewMobile = QStringLiteral("employeeMobileField");
const QString NewCodeMeli = QStringLiteral("employeeCodeMeliField");
const QString NewUserName = QStringLiteral("employeeUserNameField");
const QString NewPassword = QStringLiteral("employeePasswordField");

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
    : RecordFormPage(parent), instituteId(instituteId), branchIds(std::move(branchIds)), typeEmployee(typeEmployee)
{
    setObjectName(QStringLiteral("AddEmployeePage"));
    RecordForm::Inputs form;
    form.fields = {
        {NewName, QStringLiteral("نام "), QStringLiteral("نام را وارد کنید"), KeyboardKind::text, {}, false, 16},
        {NewLastName,
         QStringLiteral("نام خانوادگی "),
         QStringLiteral("نام خانوادگی را وارد کنید"),
         KeyboardKind::text,
         {},
         false,
         16},
        {NewMobile,
         QStringLiteral("موبایل "),
         QStringLiteral("موبایل را وارد کنید"),
         KeyboardKind::phone,
         {},
         false,
         16},
        {NewCodeMeli,
         QStringLiteral("کدملی "),
         QStringLiteral("کد ملی را وارد کنید"),
         KeyboardKind::number,
         {},
         false,
         16},
        {NewUserName,
         QStringLiteral("نام کاربری "),
         QStringLiteral("نام کاربری را وارد کنید"),
         KeyboardKind::name,
         {},
         false,
         16},
        {NewPassword,
         QStringLiteral("پسوورد "),
         QStringLiteral("پسوورد را وارد کنید"),
         KeyboardKind::name,
         {},
         true,
         16},
    };
    // As typed, toasts only: a name of blanks passes. The national code is asked for before the mobile.
    form.checks = {
        {NewName, RecordForm::typed(), QStringLiteral("لطفاً نام را وارد کنید"), false},
        {NewLastName, RecordForm::typed(), QStringLiteral("لطفاً نام خانوادگی را وارد کنید"), false},
        {NewCodeMeli, RecordForm::typed(), QStringLiteral("لطفاً کد ملی را وارد کنید"), false},
        {NewMobile, RecordForm::typed(), QStringLiteral("لطفاً موبایل را وارد کنید"), false},
        {NewUserName, RecordForm::atLeast(3, false), QStringLiteral("نام کاربری باید حداقل 3 کاراکتر باشد"), false},
        {NewPassword, RecordForm::atLeast(6, false), QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد"), false},
    };
    // Once the teacher exists only its links are missing: nothing typed is sent again, so a
    // second press can never create the same teacher twice.
    form.check = [this] { return !_unlinkedEmployeeId.is_null() || _form->passesChecks(); };
    form.save = [this] { return _save(); };
    makeForm(std::move(form));
}

QCoro::Task<bool> AddEmployeePage::_save()
{
    const PageGuard guard(this);
    if (_unlinkedEmployeeId.is_null()) {
        const bool created = co_await _createEmployee();
        if (!guard || !created)
            co_return false;
    }
    if (!_unlinkedEmployeeId.is_null()) {
        const bool linked = co_await _linkBranches();
        if (!guard || !linked)
            co_return false;
    }
    ShowToastError::showSuccess(QStringLiteral("کارمند با موفقیت اضافه شد"), this);
    co_return true;
}

QCoro::Task<bool> AddEmployeePage::_createEmployee()
{
    const PageGuard guard(this);
    RecordWrite create;
    create.url = Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("Add");
    create.body = ItemsEnvelope::of(Json{{"instituteId", instituteId},
                                         {"name", JsonText::toStd(_form->value(NewName))},
                                         {"lastName", JsonText::toStd(_form->value(NewLastName))},
                                         {"userName", JsonText::toStd(_form->value(NewUserName))},
                                         {"password", JsonText::toStd(_form->value(NewPassword))},
                                         {"code", 1},
                                         {"codeMeli", JsonText::toStd(_form->value(NewCodeMeli))},
                                         {"mobile", JsonText::toStd(_form->value(NewMobile))},
                                         {"typeEmployee", typeEmployee}});
    // The success toast waits for the links.
    create.successToast = RecordWrite::SuccessToast::None;
    create.fallbackText = QStringLiteral("خطا در ثبت کارمند");
    const std::function<void(bool)> onLoading = _form->loadingCallback();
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
    link.body = ItemsEnvelope::ofList(items);
    // Any answer the road accepts links them; nothing of it is read.
    link.judgedBy = RecordWrite::JudgedBy::Status;
    link.successToast = RecordWrite::SuccessToast::None;
    const std::function<void(bool)> onLoading = _form->loadingCallback();
    const WriteOutcome outcome = co_await writeRecord(link, this, onLoading);
    if (!guard || !outcome)
        co_return false;
    _unlinkedEmployeeId = Json();
    co_return true;
}
