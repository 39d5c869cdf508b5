#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "Activity/VerificationPage.h"
#include "Server/Json.h"
#include "Server/VerificationRequest.h"

class BusyButton;
class OutlinedTextField;
class QLabel;
class QToolButton;

// A forgotten password, set anew in three steps on one page: the account's user name and
// registered mobile, the six-digit code sent to it, the new password. Pops with true after
// the reset.
class PasswordRecoveryPage : public VerificationPage
{
    Q_OBJECT

public:
    explicit PasswordRecoveryPage(QString accountType, QWidget *parent = nullptr);

    const QString accountType;

    QCoro::Task<> sendCode();
    QCoro::Task<> verifyCode();
    QCoro::Task<> resetPassword();
    void _back();

    Json _challenge() const;
    static QString _digits(const QString &text) { return Verification::digits(text); }

    int step() const { return _step; }

    static VerificationRoad road();
    static inline const QString BasePath = QStringLiteral("api/auth/password-recovery/");

    static inline const QString AccountText =
        QStringLiteral("نام کاربری و شماره موبایل ثبت\u200Cشده را درست وارد کنید.");
    static inline const QString ExpiredText = QStringLiteral("کد منقضی شده است؛ دوباره کد بگیرید.");
    static inline const QString CodeDigitsText = QStringLiteral("کد ۶ رقمی را وارد کنید.");
    static inline const QString NoChallengeText = QStringLiteral("شناسه درخواست از سرور دریافت نشد.");
    static inline const QString SentText = QStringLiteral("کد بازیابی ارسال شد.");
    static inline const QString ResetDoneText = QStringLiteral("رمز عبور تغییر کرد؛ با رمز جدید وارد شوید.");

private:
    // POSTs one operation; a failed status with a wait restarts the resend countdown.
    QCoro::Task<Json> _request(QString operation, Json body);
    // Sets the new password: the text the server answered, or the page's own.
    QCoro::Task<QString> _reset(Json body);
    QWidget *buildAccountStep();
    QWidget *buildCodeStep();
    QWidget *buildPasswordStep();
    OutlinedTextField *makeField(const QString &objectName, const QString &label, const QString &icon);
    // A step's filled submit button; Enter in each of `fields` moves on to the next, and in the
    // last one submits as the button does.
    BusyButton *_submit(const QString &text, std::function<void()> run, const QList<OutlinedTextField *> &fields);
    void onTick();
    void goToCodeStep(bool clearCode);
    void refresh() override;
    void closePage(const QVariant &result);

    OutlinedTextField *_userName;
    OutlinedTextField *_mobile;
    OutlinedTextField *_code;
    OutlinedTextField *_newPassword;
    OutlinedTextField *_repeat;
    bool _obscure = true;
    int _step = 0;
    std::optional<QString> _maskedMobile;
    std::optional<QString> _verifiedCode;

    QLabel *_stepLine;
    QLabel *_stepTitle;
    QWidget *_steps[3];
    QWidget *_codeHeader;
    QLabel *_sentTo;
    QLabel *_validity;
    BusyButton *_sendButton;
    BusyButton *_verifyButton;
    BusyButton *_resendButton;
    BusyButton *_editButton;
    BusyButton *_saveButton;
    QToolButton *_eye;
};
