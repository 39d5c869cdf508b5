#pragma once

#include "Component/BranchPicker.h"

// The institute's branches as check boxes, to choose where a new teacher works before the
// teacher's form opens. Closes with true once a teacher was created through it; the back action
// closes it without a value.
class TeacherBranchPickerPage : public BranchPickerPage
{
    Q_OBJECT

public:
    explicit TeacherBranchPickerPage(int instituteId, QWidget *parent = nullptr);
};
