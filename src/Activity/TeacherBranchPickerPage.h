#pragma once

#include <QWidget>

#include "Component/BranchPicker.h"

// The institute's branches as check boxes, to choose where a new teacher works before the
// teacher's form opens. Closes with true once a teacher was created through it; the back action
// closes it without a value.
class TeacherBranchPickerPage : public QWidget
{
    Q_OBJECT

public:
    explicit TeacherBranchPickerPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    BranchPicker *picker() const { return _picker; }
    const QList<InstituteBranchList> &branches() const { return _picker->branches(); }
    // In the order they were ticked.
    const QList<int> &selectedBranchIds() const { return _picker->selectedBranchIds(); }
    bool isLoading() const { return _picker->isLoading(); }

private:
    BranchPicker *_picker;
};
