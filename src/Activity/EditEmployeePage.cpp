/*
 * Fills the edit-employee form from the stored employee, with the password left blank, and tells
 * the form how to check and send the change. The field list, the checks and the body meet through
 * the four field keys below. The body lambda reads the form only when it is called, so it sends
 * what is typed then, not the starting values, by PUT to the employees' update address.
 */
#include "Activity/EditEmployeePage.h"

#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
// Each key names a field, the checks on it and the value the body reads back, so the same key must
// be used in all three places.
const QString EditedName = QStringLiteral("employeeNameField");
const QString EditedLastName = QStringLiteral("employeeLastNameField");
const QString EditedUserName = QStringLiteral("employeeUserNameField");
const QString EditedPassword = QStringLiteral("employeePasswordField");
} // namespace

EditEmployeePage::EditEmployeePage(EmployeeList employee, QWidget *parent)
    : RecordFormPage(parent), employee(std::move(employee))
{
    setObjectName(QStringLiteral("EditEmployeePage"));
    RecordForm::Inputs form;
    form.fields = {
        {EditedName, QStringLiteral("نام"), QStringLiteral("نام را وارد کنید"), KeyboardKind::text, this->employee.name,
         false, 16},
        {EditedLastName, QStringLiteral("نام خانوادگی"), QStringLiteral("نام خانوادگی را وارد کنید"),
         KeyboardKind::text, this->employee.lastName, false, 16},
        {EditedUserName, QStringLiteral("نام کاربری"), QStringLiteral("نام کاربری را وارد کنید"), KeyboardKind::text,
         this->employee.userName, false, 16},
        {EditedPassword, QStringLiteral("رمز عبور جدید (اختیاری)"), QStringLiteral("رمز عبور را وارد کنید"),
         KeyboardKind::text, QString(), true, 16},
    };
    // The user name has two checks, filled and then at least 3 characters. The password check lets
    // a blank through and otherwise wants 6 or more characters, so "abcde" fails and "abcdef"
    // passes.
    form.checks = {
        {EditedName, RecordForm::filled(), QStringLiteral("لطفاً نام را وارد کنید")},
        {EditedLastName, RecordForm::filled(), QStringLiteral("لطفاً نام خانوادگی را وارد کنید")},
        {EditedUserName, RecordForm::filled(), QStringLiteral("لطفاً نام کاربری را وارد کنید")},
        {EditedUserName, RecordForm::atLeast(3), QStringLiteral("نام کاربری باید حداقل 3 کاراکتر باشد"), false},
        {EditedPassword, RecordForm::blankOr(RecordForm::atLeast(6)),
         QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد"), false},
    };
    form.write = RecordWrite::of(Addresses::BaseUrl + Addresses::EmployeesPath + QStringLiteral("update"),
                                 RecordWrite::Verb::Put, QStringLiteral("کارمند با موفقیت ویرایش شد"),
                                 QStringLiteral("خطا در ویرایش کارمند"));
    form.body = [this] {
        // Blank keeps the old password. A new one goes as typed: signing in sends it untrimmed, so
        // a trimmed one would not be the password the user chose.
        const QString password = _form->value(EditedPassword);
        // The id, the institute and the type are taken from the stored record, so the form cannot
        // change them. A password of only spaces counts as blank and goes as null; " abc123 " goes
        // with its spaces.
        return Json{{"employeeId", this->employee.employeeId},
                    {"instituteId", this->employee.instituteId},
                    {"name", JsonText::toStd(_form->trimmed(EditedName))},
                    {"lastName", JsonText::toStd(_form->trimmed(EditedLastName))},
                    {"userName", JsonText::toStd(_form->trimmed(EditedUserName))},
                    {"password", password.trimmed().isEmpty() ? Json(nullptr) : Json(JsonText::toStd(password))},
                    {"typeEmployee", this->employee.typeEmployee}};
    };
    makeForm(std::move(form));
}
