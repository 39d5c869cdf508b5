#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "ListItem/InstituteBranchList.h"

class FormBody;
class InputStyles;

// The four texts of a branch form, as typed.
struct BranchFormTexts {
    QString name;
    QString address;
    QString phone;
    QString codePosti;
};

// The wording that differs between the two branch forms: the phone's.
struct BranchFormWording {
    QString phoneError;   // the line under the phone field
    QString phoneMissing; // the toast of an empty phone
};

// The form of a new branch. Closes with true after the server saved it; the back action closes
// it without a value.
class AddInstituteBranchPage : public QWidget
{
    Q_OBJECT

public:
    explicit AddInstituteBranchPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const BranchFormTexts &texts() const { return _texts; }
    bool isLoading() const { return _loading; }

    QCoro::Task<> add();
    bool _validateForm();
    void toggle(bool value);

    inline static const BranchFormWording Wording{QStringLiteral("شماره تلفن را وارد کنید"),
                                                  QStringLiteral("لطفاً شماره تلفن را وارد کنید")};
    inline static const QString AddedText = QStringLiteral("شعبه با موفقیت اضافه شد");
    inline static const QString AddFailedText = QStringLiteral("خطا در ثبت شعبه");

private:
    std::array<InputStyles *, 4> _fields{};
    BranchFormTexts _texts;
    bool _loading = false;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    FormBody *_body;
};

// The form that changes a branch; its id goes back, its institute does not. Closes with true
// after the server saved it; the back action closes it without a value.
class EditInstituteBranchPage : public QWidget
{
    Q_OBJECT

public:
    explicit EditInstituteBranchPage(InstituteBranchList branch, QWidget *parent = nullptr);

    const InstituteBranchList branch;

    const BranchFormTexts &texts() const { return _texts; }
    bool isLoading() const { return _loading; }

    QCoro::Task<> _edit();
    bool _validateForm();
    void _toggleLoading(bool value);

    inline static const BranchFormWording Wording{QStringLiteral("تلفن را وارد کنید"),
                                                  QStringLiteral("لطفاً تلفن را وارد کنید")};
    inline static const QString EditedText = QStringLiteral("شعبه با موفقیت ویرایش شد");
    inline static const QString EditFailedText = QStringLiteral("خطا در ویرایش شعبه");

private:
    std::array<InputStyles *, 4> _fields{};
    BranchFormTexts _texts;
    bool _loading = false;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    FormBody *_body;
};
