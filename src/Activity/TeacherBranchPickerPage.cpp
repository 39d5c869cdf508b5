#include "Activity/Links.h"
#include "Activity/TeacherBranchPickerPage.h"

namespace {
BranchPicker::Inputs teacherPicker(int instituteId)
{
    BranchPicker::Inputs picker;
    picker.instituteId = instituteId;
    picker.many = true;
    picker.title = QStringLiteral("شعبه\u200Cهای استاد");
    picker.noAddressText = QStringLiteral("بدون آدرس");
    picker.heading = QStringLiteral("شعبه\u200Cهای محل فعالیت استاد را انتخاب کنید");
    picker.continueText = QStringLiteral("ادامه و افزودن استاد");
    // An answer that is no list is no branches, without a word; a bad element is toasted.
    picker.notAList = RecordLoad::NotAList::KeepsQuietly;
    picker.next = [instituteId](const QList<int> &branchIds) {
        return Links::addEmployeePage(instituteId, branchIds, 0);
    };
    return picker;
}
} // namespace

TeacherBranchPickerPage::TeacherBranchPickerPage(int instituteId, QWidget *parent)
    : BranchPickerPage(QStringLiteral("TeacherBranchPickerPage"), teacherPicker(instituteId), parent)
{
}
