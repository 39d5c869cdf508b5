#pragma once

#include <QWidget>

#include "Component/BranchPicker.h"

// The branches of an institute, to choose the one a new student joins; a tap opens the student
// form for it. Closes with true once a student was added through it; the back action closes it
// without a value.
class StudentBranchPickerPage : public QWidget
{
    Q_OBJECT

public:
    explicit StudentBranchPickerPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    BranchPicker *picker() const { return _picker; }
    const QList<InstituteBranchList> &branches() const { return _picker->branches(); }
    bool isLoading() const { return _picker->isLoading(); }

private:
    BranchPicker *_picker;
};
