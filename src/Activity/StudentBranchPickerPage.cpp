#include "Activity/Links.h"
#include "Activity/StudentBranchPickerPage.h"

StudentBranchPickerPage::StudentBranchPickerPage(int instituteId, QWidget *parent)
    : QWidget(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("StudentBranchPickerPage"));
    BranchPicker::Inputs picker;
    picker.instituteId = instituteId;
    picker.title = QStringLiteral("انتخاب شعبه هنرجو");
    picker.noAddressText = QStringLiteral("آماده ثبت هنرجو");
    picker.next = [](const QList<int> &branchIds) { return Links::addStudentPage(branchIds.value(0)); };
    _picker = new BranchPicker(this, std::move(picker));
}
