#pragma once

#include "Component/BranchPicker.h"

// The branches of an institute, to choose the one a new student joins; a tap opens the student
// form for it. Closes with true once a student was added through it; the back action closes it
// without a value.
class StudentBranchPickerPage : public BranchPickerPage
{
    Q_OBJECT

public:
    explicit StudentBranchPickerPage(int instituteId, QWidget *parent = nullptr);
};
