/*
 * Builds the add and edit forms of a student from one eight-field description that differs only in
 * a few labels and in its checks. Each constructor then gives its form its own address, verb,
 * messages and request body. The body closures run at save time and read the fields through _form.
 * Names, user name, password and address go trimmed, while mobile, postal code and national code
 * go as ASCII digits. Adding posts a new record under the branch's id; editing puts the student's
 * ids and code back.
 */
#include "Activity/AddStudentPage.h"

#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
// Each key ties a field to its checks and to the value the body reads. A key appears in several
// checks where one field has more than one rule.
const QString StudentName = QStringLiteral("nameField");
const QString StudentLastName = QStringLiteral("lastNameField");
const QString StudentMobile = QStringLiteral("mobileField");
const QString StudentCodeMeli = QStringLiteral("codeMeliField");
const QString StudentUserName = QStringLiteral("userNameField");
const QString StudentPassword = QStringLiteral("passwordField");
const QString StudentPostalCode = QStringLiteral("codePostiField");
const QString StudentAddress = QStringLiteral("addressField");

// Both kinds share every field; the kind changes only two labels and the checks.
enum class StudentFormKind { Add, Edit };

// The eight fields one per row, their texts as starting values (the record's password never
// fills a field: the new one starts empty), and the checks: the national code before the phone.
// The add form shows no error lines.
RecordForm::Inputs studentForm(StudentFormKind kind, const StudentList &start)
{
    const bool add = kind == StudentFormKind::Add;
    RecordForm::Inputs form;
    // Both kinds set the frame's back action to Close.
    form.frame.back = PageFrame::Back::Close;
    // Fields keep their default spacing. Only the password entry passes the extra true, after a
    // start value that is always empty.
    form.fields = {
        {StudentName, QStringLiteral("نام"), QStringLiteral("نام را وارد کنید"), KeyboardKind::text, start.name},
        {StudentLastName, QStringLiteral("نام خانوادگی"), QStringLiteral("نام خانوادگی را وارد کنید"),
         KeyboardKind::text, start.lastName},
        {StudentMobile, add ? QStringLiteral("شماره تماس") : QStringLiteral("موبایل"),
         QStringLiteral("شماره تماس را وارد کنید"), KeyboardKind::phone, start.mobile},
        {StudentCodeMeli, QStringLiteral("کد ملی"), QStringLiteral("کد ملی را وارد کنید"), KeyboardKind::number,
         start.codemeli},
        {StudentUserName, QStringLiteral("نام کاربری"), QStringLiteral("نام کاربری را وارد کنید"), KeyboardKind::text,
         start.userName},
        {StudentPassword, add ? QStringLiteral("رمز عبور") : QStringLiteral("رمز عبور جدید (اختیاری)"),
         QStringLiteral("رمز عبور را وارد کنید"), KeyboardKind::text, QString(), true},
        {StudentPostalCode, QStringLiteral("کد پستی"), QStringLiteral("کد پستی را وارد کنید"), KeyboardKind::number,
         start.codePosti},
        {StudentAddress, QStringLiteral("آدرس"), QStringLiteral("آدرس را وارد کنید"), KeyboardKind::text,
         start.address},
    };
    // These two messages are kept in named locals because both the add and the edit branches below
    // use them.
    const QString userNameShort = QStringLiteral("نام کاربری باید حداقل ۳ کاراکتر باشد");
    const QString passwordShort = QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد");
    // The national code gets two rules, filled() and exactly(10). A 9-character code is non-empty
    // but still fails the second.
    form.checks = {
        {StudentName, RecordForm::filled(), QStringLiteral("لطفاً نام را وارد کنید"), !add},
        {StudentLastName, RecordForm::filled(), QStringLiteral("لطفاً نام خانوادگی را وارد کنید"), !add},
        {StudentCodeMeli, RecordForm::filled(), QStringLiteral("لطفاً کد ملی را وارد کنید"), !add},
        {StudentCodeMeli, RecordForm::exactly(10), QStringLiteral("کد ملی باید ۱۰ رقم باشد"), !add},
        {StudentMobile, RecordForm::filled(), QStringLiteral("لطفاً شماره تماس را وارد کنید"), !add},
    };
    // Adding needs a user name of at least 3 and a password of at least 6. A blank value is
    // shorter than either, so no separate filled() check is added here.
    if (add) {
        form.checks.append({StudentUserName, RecordForm::atLeast(3), userNameShort, false});
        form.checks.append({StudentPassword, RecordForm::atLeast(6), passwordShort, false});
    } else {
        // Editing asks for a user name before its length. blankOr(atLeast(6)) lets a blank
        // password through but not a short one: 0 characters pass, 4 fail.
        form.checks.append({StudentUserName, RecordForm::filled(), QStringLiteral("لطفاً نام کاربری را وارد کنید")});
        form.checks.append({StudentUserName, RecordForm::atLeast(3), userNameShort, false});
        form.checks.append({StudentPassword, RecordForm::blankOr(RecordForm::atLeast(6)), passwordShort, false});
    }
    return form;
}

// The field's trimmed text, converted for the JSON body.
std::string sentText(const RecordForm *form, const QString &field)
{
    return JsonText::toStd(form->trimmed(field));
}

// A number goes in ASCII digits whichever were typed, as the registration sends it: the server
// finds an account by its mobile in those digits.
std::string sentDigits(const RecordForm *form, const QString &field)
{
    return JsonText::toStd(form->digits(field));
}
} // namespace

AddStudentPage::AddStudentPage(int branchId, QWidget *parent) : RecordFormPage(parent), branchId(branchId)
{
    setObjectName(QStringLiteral("AddStudentPage"));
    RecordForm::Inputs form = studentForm(StudentFormKind::Add, StudentList());
    form.write =
        RecordWrite::of(Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("add"), RecordWrite::Verb::Post,
                        QStringLiteral("هنرجو با موفقیت اضافه شد"), QStringLiteral("خطا در ثبت هنرجو"));
    // This runs at save time. The password goes trimmed as typed, and code is the constant 1 for
    // every new student.
    form.body = [this] {
        return Json{{"instituteBranchId", this->branchId},
                    {"name", sentText(_form, StudentName)},
                    {"lastName", sentText(_form, StudentLastName)},
                    {"userName", sentText(_form, StudentUserName)},
                    {"password", sentText(_form, StudentPassword)},
                    {"mobile", sentDigits(_form, StudentMobile)},
                    {"codePosti", sentDigits(_form, StudentPostalCode)},
                    {"codemeli", sentDigits(_form, StudentCodeMeli)},
                    {"code", 1},
                    {"address", sentText(_form, StudentAddress)}};
    };
    makeForm(std::move(form));
}

EditStudentPage::EditStudentPage(StudentList student, QWidget *parent)
    : RecordFormPage(parent), student(std::move(student))
{
    setObjectName(QStringLiteral("EditStudentPage"));
    // The code reads this->student rather than the moved-from parameter for the start values.
    RecordForm::Inputs form = studentForm(StudentFormKind::Edit, this->student);
    form.write = RecordWrite::of(Addresses::BaseUrl + Addresses::StudentsPath + QStringLiteral("update"),
                                 RecordWrite::Verb::Put, QStringLiteral("دانش\u200Cآموز با موفقیت ویرایش شد"),
                                 QStringLiteral("خطا در ویرایش دانش\u200Cآموز"));
    form.body = [this] {
        // The password is read once, so the blank test below and the value sent use the same
        // trimmed text.
        const QString password = _form->trimmed(StudentPassword);
        // studentId, instituteBranchId and code come from the record given to the constructor, so
        // the branch and code go back unchanged.
        return Json{{"studentId", this->student.studentId},
                    {"instituteBranchId", this->student.instituteBranchId},
                    {"name", sentText(_form, StudentName)},
                    {"lastName", sentText(_form, StudentLastName)},
                    {"userName", sentText(_form, StudentUserName)},
                    // A blank new password keeps the old one.
                    {"password", password.isEmpty() ? Json() : Json(JsonText::toStd(password))},
                    {"mobile", sentDigits(_form, StudentMobile)},
                    {"codePosti", sentDigits(_form, StudentPostalCode)},
                    {"codeMeli", sentDigits(_form, StudentCodeMeli)},
                    {"code", this->student.code},
                    {"address", sentText(_form, StudentAddress)}};
    };
    makeForm(std::move(form));
}
