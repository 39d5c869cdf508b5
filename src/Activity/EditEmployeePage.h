#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/InputStyles.h"
#include "ListItem/EmployeeList.h"

class FormBody;

// The screen the employee forms share: the bar, one labelled field per row in a scrolling
// column, then the save button 32 below. The loading indicator replaces the column while a save
// runs; the fields live on under it.
namespace EmployeeForm {

struct Field {
    const char *objectName;
    QString label;
    QString errorText;
    KeyboardKind keyboard = KeyboardKind::text;
    bool obscure = false;
    QString *text = nullptr; // the page's own text: the field starts from it and writes into it
};

struct Parts {
    QList<InputStyles *> fields; // in the order given
    FormBody *body = nullptr;
};

Parts build(QWidget *page, const QList<Field> &fields, std::function<void()> onSave, const ButtonStyles &buttons);

inline const QString Title = QStringLiteral("وسک موسسه");
inline const QString SaveText = QStringLiteral("ذخیره");
inline const QString UserNameTooShortText = QStringLiteral("نام کاربری باید حداقل 3 کاراکتر باشد");
inline const QString PasswordTooShortText = QStringLiteral("رمز عبور باید حداقل ۶ کاراکتر باشد");

} // namespace EmployeeForm

// The form that changes an employee's name, last name, user name and, when one is typed, the
// password; its id, institute and type go back unchanged. Closes with true after the server saved
// it; the back action closes it without a value.
class EditEmployeePage : public QWidget
{
    Q_OBJECT

public:
    explicit EditEmployeePage(EmployeeList employee, QWidget *parent = nullptr);

    const EmployeeList employee;

    QString name() const { return _name; }
    QString lastName() const { return _lastName; }
    QString userName() const { return _userName; }
    bool isLoading() const { return _loading; }

    bool _validateForm();
    QCoro::Task<> _editEmployee();
    void _toggleLoading(bool value);

    inline static const QString EditedText = QStringLiteral("کارمند با موفقیت ویرایش شد");
    inline static const QString EditFailedText = QStringLiteral("خطا در ویرایش کارمند");

private:
    QString _name;
    QString _lastName;
    QString _userName;
    QString _password;
    const int _typeEmployee;
    bool _loading = false;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    QList<InputStyles *> _fields;
    FormBody *_body;
};
