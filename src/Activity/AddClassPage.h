#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ClassForm.h"
#include "ListItem/StudentList.h"
#include "Platform/Navigator.h"

class ClassSection;

// The form of a new class: name, branch (only when the opener has none), level, teacher,
// students, status, dates and weekly times, all sent in one request. Closes with true after the
// server saved the class; the back action closes it without a value, except while it saves.
class AddClassPage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    AddClassPage(int branchId, int instituteId, QWidget *parent = nullptr);

    const int branchId;
    const int instituteId;

    // A back request while the class is being saved is refused: the user would not see the
    // class it makes, and might make it twice.
    bool handleBackRequest() override;

    QCoro::Task<> _loadStudents(int branchId) { return _form->loadStudents(branchId); }
    void toggle(bool value);
    QCoro::Task<> _showStudentSelector();
    QCoro::Task<> add();

    // What the page and its form hold, for the tests.
    ClassForm *form() const { return _form; }
    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    QList<StudentList> selectedStudents() const { return _selectedStudents; }

private:
    void _refreshStudentSection();
    void _showBody();

    ClassForm *_form = nullptr;
    ClassSection *_students = nullptr;
    QList<StudentList> _selectedStudents;
    bool _loading = false;
    // Set from the press of save until the add answered; the shared flag may clear earlier.
    bool _saving = false;
};
