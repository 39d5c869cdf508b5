/*
 * Declares a sign-in widget that keeps the typed user name and password beside their two input
 * fields, with a loading flag, a spinner and a login button, and a register and a recover button,
 * each paired with a flag. validate(), _loading() and the QCoro coroutine login() are public, as
 * are four static Persian texts and the field margin.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"

class InputStyles;
class QPushButton;
class CircularProgress;

// The sign-in page of every role.
class LoginPage : public QWidget
{
    Q_OBJECT

public:
    explicit LoginPage(QWidget *parent = nullptr);

    bool validate();
    void _loading(bool loading);
    QCoro::Task<> login();

    inline static const QString UserNameError = QStringLiteral("نام کاربری را وارد کنید");
    inline static const QString PasswordError = QStringLiteral("پسوورد را وارد کنید");
    inline static const QString SignInFailedText = QStringLiteral("خطا در ورود");
    inline static const QString StoreFailedText = QStringLiteral("ورود ذخیره نشد. دوباره تلاش کنید.");

    // The room above each of the two fields.
    static constexpr int FieldTopMargin = 32;

private:
    QString _userName;
    QString _password;
    InputStyles *_userNameField;
    InputStyles *_passwordField;
    bool _isLoading = false;
    ColorStyles _colorStyles;
    FontStyles _fontStyles;

    QPushButton *_loginButton;
    CircularProgress *_spinner;
    QPushButton *_registerButton;
    QPushButton *_recoverButton;
    bool _registerOpens = false; // the page it opens exists
    bool _recoverOpens = false;
};
