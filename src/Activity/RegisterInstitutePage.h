#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "Activity/VerificationPage.h"
#include "Server/Json.h"
#include "Server/SignInAnswer.h"
#include "Server/VerificationRequest.h"

class AppBarWidget;
class BusyButton;
class OutlinedTextField;
class QLabel;
class QScrollArea;
class RegistrationConsentPage;

// A new institute registers itself: the consent gate first, then the form of the institute's
// and its administrator's data, then the six-digit code sent to the administrator's mobile.
// A successful registration signs the administrator in and leaves the hub as the only page.
class RegisterInstitutePage : public VerificationPage
{
    Q_OBJECT

public:
    explicit RegisterInstitutePage(QWidget *parent = nullptr);

    // What the consent gate's continue button does: the gate goes, the form comes.
    void acceptPolicies();

    QString normalizedMobile() const;
    bool validForm();
    QCoro::Task<> sendCode();
    QCoro::Task<> registerInstitute();
    Json consent() const;

    bool codeStep() const { return _codeStep; }

    static VerificationRoad road();

    static inline const QString SendCodePath = QStringLiteral("api/auth/register-institute/send-code");
    static inline const QString RegisterPath = QStringLiteral("api/auth/register-institute");

    static inline const QString MobileOrCodeText =
        QStringLiteral("شماره موبایل ۱۱ رقمی با ۰۹ و کد ملی ۱۰ رقمی را وارد کنید.");
    static inline const QString NationalCodeText = QStringLiteral("کد ملی معتبر وارد کنید.");
    static inline const QString NamesText =
        QStringLiteral("نام مؤسسه، نام کاربری و رمز حداقل ۶ کاراکتری را وارد کنید.");
    static inline const QString CodeDigitsText = QStringLiteral("کد ۶ رقمی پیامک را وارد کنید.");
    static inline const QString NoChallengeText = QStringLiteral("اطلاعات تأیید از سرور دریافت نشد.");
    static inline const QString NoSignInText = QStringLiteral("اطلاعات ورود دریافت نشد.");
    static inline const QString StoreFailedText =
        QStringLiteral("مؤسسه ثبت شد ولی ورود ذخیره نشد؛ از صفحه ورود وارد شوید.");

private:
    void buildSteps();
    QWidget *buildFormStep();
    QWidget *buildCodeStep();
    OutlinedTextField *field(const QString &objectName, const QString &label, const QString &helper = {}, int limit = 0,
                             bool numeric = false, bool secret = false);
    void onMobileEdited();
    void back();
    void leaveCodeStep();
    void refresh() override;
    // Registers the institute: the administrator's sign-in the server answered.
    QCoro::Task<SignInAnswer> _register(Json body, QString typedName);

    RegistrationConsentPage *_gate = nullptr;
    AppBarWidget *_appBar = nullptr;
    QWidget *_formStep = nullptr;
    QWidget *_codeStepWidget = nullptr;

    OutlinedTextField *_instituteName = nullptr;
    OutlinedTextField *_userName = nullptr;
    OutlinedTextField *_password = nullptr;
    OutlinedTextField *_branchName = nullptr;
    OutlinedTextField *_mobile = nullptr;
    OutlinedTextField *_nationalCode = nullptr;
    OutlinedTextField *_code = nullptr;

    bool _acceptedPolicies = false;
    std::optional<QString> _sentMobile;
    bool _codeStep = false;

    BusyButton *_sendButton = nullptr;
    QLabel *_sentTo = nullptr;
    QLabel *_validity = nullptr;
    BusyButton *_confirmButton = nullptr;
    BusyButton *_resendButton = nullptr;
    BusyButton *_editButton = nullptr;
};
