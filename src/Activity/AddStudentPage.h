#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "ListItem/StudentList.h"

class FormBody;
class InputStyles;

// What the student forms hold, one text per field, as typed (trimmed only when checked and sent).
struct StudentFormTexts {
    QString name;
    QString lastName;
    QString mobile;
    QString codemeli;
    QString userName;
    QString password; // never logged
    QString codePosti;
    QString address;
};

// The eight fields of a student form, top to bottom.
struct StudentFormFields {
    InputStyles *name = nullptr;
    InputStyles *lastName = nullptr;
    InputStyles *mobile = nullptr;
    InputStyles *codemeli = nullptr;
    InputStyles *userName = nullptr;
    InputStyles *password = nullptr;
    InputStyles *codePosti = nullptr;
    InputStyles *address = nullptr;
};

// The form of a new student of one branch. Closes with true after the server saved it; the back
// action closes it without a value.
class AddStudentPage : public QWidget
{
    Q_OBJECT

public:
    explicit AddStudentPage(int branchId, QWidget *parent = nullptr);

    const int branchId;

    const StudentFormTexts &texts() const { return _texts; }
    bool isLoading() const { return _loading; }

    bool _validateForm();
    QCoro::Task<> _addStudent();
    void _toggleLoading(bool value);

    inline static const QString AddedText = QStringLiteral("هنرجو با موفقیت اضافه شد");
    inline static const QString AddFailedText = QStringLiteral("خطا در ثبت هنرجو");

private:
    StudentFormTexts _texts;
    StudentFormFields _fields;
    bool _loading = false;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    FormBody *_body;
};

// The form that changes a student; the new password is optional. Closes with true after the
// server saved it; the back action closes it without a value.
class EditStudentPage : public QWidget
{
    Q_OBJECT

public:
    explicit EditStudentPage(StudentList student, QWidget *parent = nullptr);

    const StudentList student;

    const StudentFormTexts &texts() const { return _texts; }
    bool isLoading() const { return _loading; }

    bool _validateForm();
    QCoro::Task<> _editStudent();
    void _toggleLoading(bool value);

    inline static const QString EditedText = QStringLiteral("دانش آموز با موفقیت ویرایش شد");
    inline static const QString EditFailedText = QStringLiteral("خطا در ویرایش دانش آموز");

private:
    StudentFormTexts _texts;
    StudentFormFields _fields;
    bool _loading = false;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    FormBody *_body;
};
