/*
 * Builds the student-adding inputs for the generic branch picker and hands them, under a fixed
 * object name, to BranchPickerPage.
 */
#include "Activity/Links.h"
#include "Activity/StudentBranchPickerPage.h"

namespace {
BranchPicker::Inputs studentPicker(int instituteId)
{
    BranchPicker::Inputs picker;
    picker.instituteId = instituteId;
    picker.title = QStringLiteral("انتخاب شعبه هنرجو");
    picker.noAddressText = QStringLiteral("آماده ثبت هنرجو");
    // value(0) takes the first chosen branch id, or 0 when the list is empty.
    picker.next = [](const QList<int> &branchIds) { return Links::addStudentPage(branchIds.value(0)); };
    return picker;
}
} // namespace

StudentBranchPickerPage::StudentBranchPickerPage(int instituteId, QWidget *parent)
    : BranchPickerPage(QStringLiteral("StudentBranchPickerPage"), studentPicker(instituteId), parent)
{
}
