#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/RecordLoad.h"
#include "Server/Json.h"

class FormBody;
class InputStyles;

// The form of a new teacher. For an institute administrator the new teacher is then linked to
// the branches chosen before; a branch administrator's server does that itself. Closes with
// true once the teacher exists (and is linked); the back action closes it without a value.
class AddEmployeePage : public QWidget
{
    Q_OBJECT

public:
    AddEmployeePage(int instituteId, QList<int> branchIds, int typeEmployee, QWidget *parent = nullptr);

    const int instituteId;
    const QList<int> branchIds;
    const int typeEmployee;

    QString name() const { return _name; }
    QString lastName() const { return _lastName; }
    QString mobile() const { return _mobile; }
    QString codeMeli() const { return _codeMeli; }
    QString userName() const { return _userName; }
    // From the press of save until its last request ended: the form is hidden meanwhile.
    bool isLoading() const { return _saving || _requests.isLoading(); }

    bool _validateForm();
    QCoro::Task<> _addEmployee();
    void _toggleLoading(bool value);

    inline static const QString AddedText = QStringLiteral("کارمند با موفقیت اضافه شد");
    inline static const QString AddFailedText = QStringLiteral("خطا در ثبت کارمند");
    inline static const QString LinksPath = QStringLiteral("api/instituteBranchEmployees/add");

private:
    QCoro::Task<bool> _createEmployee();
    QCoro::Task<bool> _linkBranches();
    void _setSaving(bool saving);
    void _showLoading();

    QString _name;
    QString _lastName;
    QString _mobile;
    QString _codeMeli;
    QString _userName;
    QString _password; // never logged
    const int _code = 1;
    const int _typeEmployee;
    bool _saving = false;
    PageLoads _requests;
    // The id of a teacher created here whose branch links are still to be sent; null when none.
    Json _unlinkedEmployeeId;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    QList<InputStyles *> _fields;
    FormBody *_body;
};
