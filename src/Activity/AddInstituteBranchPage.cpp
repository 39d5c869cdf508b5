/*
 * Builds the add and edit forms for an institute branch from one shared description of four fields
 * and their checks. Each constructor then gives its form its own address, verb, messages and
 * request body, and hands the whole to makeForm. The body closure runs later and reads the form's
 * current texts through _form, so what is sent is what was typed at save time. Adding posts the
 * record with the institute's id under InstituteId. Editing puts it with the branch's own id under
 * instituteBranchId.
 */
#include "Activity/AddInstituteBranchPage.h"

#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
// One key per field: the same constant names the field, its check and the value branchRecord reads
// back. A key therefore only has to change here.
const QString BranchNameKey = QStringLiteral("branchNameField");
const QString BranchAddressKey = QStringLiteral("branchAddressField");
const QString BranchPhoneKey = QStringLiteral("branchPhoneField");
const QString BranchPostalKey = QStringLiteral("branchPostalCodeField");

// The four fields in order, each checked in turn; only the phone's wording differs.
RecordForm::Inputs branchForm(const InstituteBranchList &start, const QString &phoneError, const QString &phoneMissing)
{
    RecordForm::Inputs form;
    // The last number is the space above each field: 16 for the first and 32 for the rest. The
    // record's texts fill the fields, so a new branch starts with all four blank.
    form.fields = {
        {BranchNameKey, QStringLiteral("نام شعبه"), QStringLiteral("نام شعبه را وارد کنید"), KeyboardKind::text,
         start.name, false, 16},
        {BranchAddressKey, QStringLiteral("آدرس"), QStringLiteral("آدرس را وارد کنید"), KeyboardKind::text,
         start.address, false, 32},
        {BranchPhoneKey, QStringLiteral("تلفن"), phoneError, KeyboardKind::phone, start.phone, false, 32},
        {BranchPostalKey, QStringLiteral("کد پستی"), QStringLiteral("کد پستی را وارد کنید"), KeyboardKind::number,
         start.codePosti, false, 32},
    };
    // No check limits the length or form of the phone or postal code; each only has to be filled.
    form.checks = {
        {BranchNameKey, RecordForm::filled(), QStringLiteral("لطفاً نام شعبه را وارد کنید")},
        {BranchAddressKey, RecordForm::filled(), QStringLiteral("لطفاً آدرس را وارد کنید")},
        {BranchPhoneKey, RecordForm::filled(), phoneMissing},
        {BranchPostalKey, RecordForm::filled(), QStringLiteral("لطفاً کد پستی را وارد کنید")},
    };
    return form;
}

// The texts of a record, trimmed, after the key that says which branch; the phone and postal
// code in ASCII digits whichever were typed.
Json branchRecord(const char *key, int id, const RecordForm *form)
{
    // A phone typed as ۰۹۱۲ goes out as "0912", because digits() is used rather than trimmed().
    return Json{{key, id},
                {"name", JsonText::toStd(form->trimmed(BranchNameKey))},
                {"address", JsonText::toStd(form->trimmed(BranchAddressKey))},
                {"phone", JsonText::toStd(form->digits(BranchPhoneKey))},
                {"codePosti", JsonText::toStd(form->digits(BranchPostalKey))}};
}
} // namespace

AddInstituteBranchPage::AddInstituteBranchPage(int instituteId, QWidget *parent)
    : RecordFormPage(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("AddInstituteBranchPage"));
    RecordForm::Inputs form = branchForm(InstituteBranchList(), QStringLiteral("شماره تلفن را وارد کنید"),
                                         QStringLiteral("لطفاً شماره تلفن را وارد کنید"));
    // The address is the base URL plus the branches path with "add" appended, followed by the
    // success and failure messages.
    form.write = RecordWrite::of(Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("add"),
                                 RecordWrite::Verb::Post, QStringLiteral("شعبه با موفقیت اضافه شد"),
                                 QStringLiteral("خطا در ثبت شعبه"));
    // The closure is evaluated at save time, not now, and reads instituteId through the captured
    // page.
    form.body = [this] { return branchRecord("InstituteId", this->instituteId, _form); };
    makeForm(std::move(form));
}

EditInstituteBranchPage::EditInstituteBranchPage(InstituteBranchList branch, QWidget *parent)
    : RecordFormPage(parent), branch(std::move(branch))
{
    setObjectName(QStringLiteral("EditInstituteBranchPage"));
    // The code reads this->branch, the stored copy, because the parameter of the same name was
    // moved from in the initializer list.
    RecordForm::Inputs form =
        branchForm(this->branch, QStringLiteral("تلفن را وارد کنید"), QStringLiteral("لطفاً تلفن را وارد کنید"));
    form.write = RecordWrite::of(Addresses::BaseUrl + Addresses::InstituteBranchesPath + QStringLiteral("update"),
                                 RecordWrite::Verb::Put, QStringLiteral("شعبه با موفقیت ویرایش شد"),
                                 QStringLiteral("خطا در ویرایش شعبه"));
    // Only the branch's id is sent with the texts, taken from the record given to the constructor,
    // so the server changes that branch.
    form.body = [this] { return branchRecord("instituteBranchId", this->branch.instituteBranchId, _form); };
    makeForm(std::move(form));
}
