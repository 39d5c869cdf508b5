#pragma once

#include <QWidget>

#include "Component/RecordForm.h"
#include "ListItem/StudentList.h"

// The form of a new student of one branch. Closes with true after the server saved it; the back
// action closes it without a value.
class AddStudentPage : public QWidget
{
    Q_OBJECT

public:
    explicit AddStudentPage(int branchId, QWidget *parent = nullptr);

    const int branchId;

    RecordForm *form() const { return _form; }
    bool isLoading() const { return _form->isLoading(); }

private:
    RecordForm *_form;
};

// The form that changes a student; the new password is optional. Closes with true after the
// server saved it; the back action closes it without a value.
class EditStudentPage : public QWidget
{
    Q_OBJECT

public:
    explicit EditStudentPage(StudentList student, QWidget *parent = nullptr);

    const StudentList student;

    RecordForm *form() const { return _form; }
    bool isLoading() const { return _form->isLoading(); }

private:
    RecordForm *_form;
};
