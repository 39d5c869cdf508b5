#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "ListItem/LevelList.h"

class FormBody;
class InputStyles;

// The form of a new level. Closes with true after the server saved it; the back action closes
// it without a value.
class AddLevelPage : public QWidget
{
    Q_OBJECT

public:
    explicit AddLevelPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    QString name() const { return _name; }
    bool isLoading() const { return _loading; }

    QCoro::Task<> _addLevel();
    // Whether the name may be sent; shared with EditLevelPage.
    static bool _validateForm(const QString &name, InputStyles *field, QWidget *context);
    void _toggleLoading(bool value);

    inline static const QString Title = QStringLiteral("افزودن سطح کلاس");
    inline static const QString SaveText = QStringLiteral("ثبت مقطع");
    inline static const QString AddedText = QStringLiteral("مقطع با موفقیت اضافه شد");
    inline static const QString AddFailedText = QStringLiteral("خطا در ثبت مقطع");
    inline static const QString NameLabel = QStringLiteral("نام مقطع");
    inline static const QString NameError = QStringLiteral("نام مقطع را وارد کنید");
    inline static const QString NameMissingText = QStringLiteral("لطفاً نام مقطع را وارد کنید");

private:
    InputStyles *_nameField;
    QString _name;
    bool _loading = false;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    FormBody *_body;
};

// The form that renames a level; its id and institute go back unchanged. Closes with true after
// the server saved it; the back action closes it without a value.
class EditLevelPage : public QWidget
{
    Q_OBJECT

public:
    explicit EditLevelPage(LevelList level, QWidget *parent = nullptr);

    const LevelList level;

    QString name() const { return _name; }
    bool isLoading() const { return _loading; }

    QCoro::Task<> _editLevel();
    void _toggleLoading(bool value);

    inline static const QString Title = QStringLiteral("ویرایش سطح کلاس");
    inline static const QString SaveText = QStringLiteral("ویرایش مقطع");
    inline static const QString EditedText = QStringLiteral("مقطع با موفقیت ویرایش شد");
    inline static const QString EditFailedText = QStringLiteral("خطا در ویرایش مقطع");

private:
    InputStyles *_nameField;
    QString _name;
    bool _loading = false;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;
    FormBody *_body;
};
