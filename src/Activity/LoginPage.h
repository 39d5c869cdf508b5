#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"
#include "Server/Json.h"

class InputStyles;
class QPushButton;
class CircularProgress;

// The server's answer to a sign-in, read and checked as a whole before anything is stored.
struct SignInAnswer {
    QString token;
    int instituteId = 0;
    std::optional<int> employeeId; // none: the institute's administrator
    QString name;
    QString lastName;
    bool isBranchAdmin = false;
    int branchId = 0; // the first numeric element of "branchIds", for a branch administrator

    // Nothing when the answer carries no usable token or no user: the caller shows `message`
    // (or its own text). A field of the wrong type throws FormatFailure.
    static std::optional<SignInAnswer> fromJson(const Json &answer, std::optional<QString> *message);
};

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
    // Stores the account; on any failure nothing of it is left behind. Throws StoreFailure.
    static QCoro::Task<> storeAccount(SignInAnswer account);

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
