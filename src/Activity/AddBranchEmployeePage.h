#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/FontStyles.h"
#include "Server/Json.h"

class QLineEdit;
class OutlinedField;
class StyledButton;

// The creation of one staff account of a branch on the branch-administrator endpoint. Closes
// with true once the server took the account; the back action closes it without a value.
class AddBranchEmployeePage : public QWidget
{
    Q_OBJECT

public:
    AddBranchEmployeePage(int branchId, QString branchName, QWidget *parent = nullptr);

    const int branchId;
    const QString branchName;

    bool isSaving() const { return _saving; }

    QCoro::Task<> save();
    // The look shared by the five fields: an outline with the label inside and the icon at the start.
    static OutlinedField *dec(QLineEdit *field, const QString &label, const QString &icon, QWidget *parent);

    inline static const QString Heading = QStringLiteral("افزودن کارمند شعبه");
    inline static const QString SaveText = QStringLiteral("ثبت کارمند شعبه");
    inline static const QString SavingText = QStringLiteral("در حال ثبت...");
    inline static const QString IncompleteText =
        QStringLiteral("نام، نام خانوادگی، نام کاربری و رمز حداقل ۶ کاراکتری لازم است");
    inline static const QString SaveFailedText = QStringLiteral("ثبت کارمند انجام نشد");

private:
    Json _body() const;
    void _setSaving(bool saving);

    QLineEdit *_name;
    QLineEdit *_lastName;
    QLineEdit *_userName;
    QLineEdit *_password;
    QLineEdit *_mobile;
    StyledButton *_saveButton;
    bool _saving = false;
    FontStyles _fontStyles;
};
