#pragma once

#include "Component/RecordFormPage.h"
#include "ListItem/StudentList.h"

// The form of a new student of one branch. Closes with true after the server saved it; the back
// action closes it without a value.
class AddStudentPage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit AddStudentPage(int branchId, QWidget *parent = nullptr);

    const int branchId;
};

// The form that changes a student; the new password is optional. Closes with true after the
// server saved it; the back action closes it without a value.
class EditStudentPage : public RecordFormPage
{
    Q_OBJECT

public:
    explicit EditStudentPage(StudentList student, QWidget *parent = nullptr);

    const StudentList student;
};
