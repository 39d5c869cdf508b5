#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Platform/Navigator.h"

class QPushButton;
class QStackedWidget;
class InputStyles;
class StyledButton;

// The signed-in user replaces the password: the current one, then the new one twice. Closes
// with true after the server changed it; while the request runs the page cannot be left.
class ChangePasswordPage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    explicit ChangePasswordPage(QWidget *parent = nullptr);

    bool isSaving() const { return _saving; }

    QCoro::Task<> save();
    void _back();
    bool handleBackRequest() override;

    inline static const QString Title = QStringLiteral("تغییر رمز عبور");
    inline static const QString CurrentMissingText = QStringLiteral("رمز فعلی را وارد کنید.");
    inline static const QString ChangedText = QStringLiteral("رمز عبور با موفقیت تغییر کرد.");
    inline static const QString NotChangedText = QStringLiteral("رمز عبور تغییر نکرد.");
    inline static const QString ShowText = QStringLiteral("نمایش رمزها");
    inline static const QString HideText = QStringLiteral("پنهان کردن رمزها");
    inline static const QString SaveText = QStringLiteral("ذخیره رمز جدید");
    inline static const QString Path = QStringLiteral("api/auth/change-password");

private:
    void _message(const QString &text);
    void setSaving(bool saving);
    void toggleObscure();
    void applyFieldLook();

    bool _saving = false;
    bool _obscure = true;
    InputStyles *_current;
    InputStyles *_new;
    InputStyles *_repeat;
    QPushButton *_toggle;
    StyledButton *_saveButton;
    QStackedWidget *_saveFace;
};
