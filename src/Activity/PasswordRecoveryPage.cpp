/*
 * Builds a three-step password recovery page on VerificationPage: account fields, code entry under
 * a shared header, and a new password. _step (0 to 2) picks the visible step. refresh() rewrites
 * every label, enabled state and busy state from _step, busy() and the _codeChallenge countdowns,
 * and runs after each change and on each tick. sendCode() asks for a code and moves to step 1.
 * verifyCode() has the server check it and moves to step 2, keeping the code. resetPassword()
 * sends that code with the new password and closes the page with true. Going back, expiry and a
 * failed reset return to an earlier step and clear the password fields.
 */
#include "Activity/PasswordRecoveryPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/BusyButton.h"
#include "Component/ButtonStyles.h"
#include "Component/FirstFieldFocus.h"
#include "Component/FontStyles.h"
#include "Component/OutlinedField.h"
#include "Component/OutlinedTextField.h"
#include "Component/PageFrame.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "Message/Attempt.h"
#include "Message/ShowToastError.h"
#include "Platform/BidiText.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Platform/Tuning.h"
#include "Server/GetData.h"

namespace {

using Palette::Charcoal;
using Palette::Violet;

// Wraps centredLabel with a FontStyles style of the given face and pixel size in Charcoal; name,
// when given, is passed on as the label's object name.
QLabel *centredLine(const QString &text, int pixels, const QString &face, QWidget *parent, const char *name = nullptr)
{
    return centredLabel(text, FontStyles::style(face, pixels, Charcoal), parent, name);
}

} // namespace

// Read from Tuning::current() on each call, so every request uses the deadline in force when it is
// sent rather than when the page was built.
VerificationRoad PasswordRecoveryPage::road()
{
    return VerificationRoad{
        Tuning::current().recoveryDeadline,
        QStringLiteral("پاسخ سرور طول کشید. دوباره تلاش کنید."),
        QStringLiteral("مشکل در ارتباط با سرور. اتصال اینترنت را بررسی کنید."),
        QStringLiteral("درخواست انجام نشد. دوباره تلاش کنید."),
        true,
        false,
    };
}

// accountType is moved into the const member and goes into every request body, both in sendCode
// and in _challenge().
PasswordRecoveryPage::PasswordRecoveryPage(QString type, QWidget *parent)
    // "۵:۰۰": whole minutes unpadded.
    : VerificationPage(CodeChallenge::Face{}, parent), accountType(std::move(type))
{
    focusFirstFieldWhenShown(this);
    // The bar's back action runs _back(), which steps back one step and closes the page only from
    // step 0.
    const PageFrame frame(
        this,
        {.objectName = QStringLiteral("PasswordRecoveryPage"),
         .background = std::nullopt,
         .bar = {.onBack = [this] { _back(); }, .title = QStringLiteral("بازیابی رمز عبور"), .showProfile = false}});
    // body has no parent until PageFrame::centred hands it to the frame's scroll body at the end
    // of the constructor.
    auto *body = new QWidget;
    auto *column = PageParts::bareColumn(body);

    auto *icon = new QLabel(body);
    icon->setPixmap(Icons::pixmap(QStringLiteral("lock-reset"), 64, Violet, 2.0));
    icon->setFixedSize(64, 64);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // _stepLine and the title below it are created empty; refresh() fills both from _step.
    _stepLine = centredLine(QString(), 14, FontStyles::Regular, body, "stepLine");
    column->addWidget(_stepLine);
    column->addSpacing(8);
    _stepTitle = centredLine(QString(), 22, FontStyles::Bold, body, "stepTitle");
    column->addWidget(_stepTitle);
    column->addSpacing(24);

    // _steps indexes match _step values, because refresh() shows only _steps[_step]. The header is
    // added to the column between step 0 and step 1, so it sits above the code and password steps,
    // and refresh() shows it only when _step is above 0.
    _steps[0] = buildAccountStep();
    _codeHeader = new QWidget(body);
    auto *header = PageParts::bareColumn(_codeHeader);
    _sentTo = centredLine(QString(), 14, FontStyles::Regular, _codeHeader, "sentToLine");
    header->addWidget(_sentTo);
    header->addSpacing(8);
    header->addWidget(centredLine(QStringLiteral("اگر پیامک را ندیدید، پوشهٔ هرزنامه (Spam) گوشی را هم بررسی کنید."), 13,
                                  FontStyles::Regular, _codeHeader));
    header->addSpacing(8);
    _validity = centredLine(QString(), 14, FontStyles::SemiBold, _codeHeader, "validityLine");
    header->addWidget(_validity);
    header->addSpacing(24);
    _steps[1] = buildCodeStep();
    _steps[2] = buildPasswordStep();
    column->addWidget(_steps[0]);
    column->addWidget(_codeHeader);
    column->addWidget(_steps[1]);
    column->addWidget(_steps[2]);
    column->addStretch(1);
    frame.addScrollBody(PageFrame::centred(body, 520, {20, 24, 20, 24}));

    // The password step watches the code's expiry to go back to the code.
    _codeChallenge.setNeedsTicks([this] { return _step == 2; });
    // Each tick runs onTick(), which may force step 2 back to the code step and then refreshes the
    // countdown texts.
    connect(&_codeChallenge, &CodeChallenge::ticked, this, &PasswordRecoveryPage::onTick);
    // Sets the first state, step 0, before the page is shown; the labels have no text until this
    // call.
    refresh();
}

// Gives fields made here radius 16 and no parent; each caller reparents the result into its step.
OutlinedTextField *PasswordRecoveryPage::makeField(const QString &objectName, const QString &label, const QString &icon)
{
    OutlinedTextField::Inputs inputs;
    inputs.label = label;
    inputs.icon = icon;
    inputs.radius = 16;
    auto *made = new OutlinedTextField(inputs);
    made->setObjectName(objectName);
    return made;
}

BusyButton *PasswordRecoveryPage::_submit(const QString &text, std::function<void()> run,
                                          const QList<OutlinedTextField *> &fields)
{
    auto *button = new BusyButton(text, BusyButton::Kind::filled);
    connect(button, &QPushButton::clicked, this, [run] { run(); });
    // Chains Enter from field i to field i + 1. For {user name, mobile}, Enter in the user name
    // focuses the mobile field, and Enter in the mobile field runs the same action as the button.
    // With one field the loop does nothing.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        OutlinedTextField *next = fields.at(i + 1);
        connect(fields.at(i)->lineEdit(), &QLineEdit::returnPressed, this, [next] { next->lineEdit()->setFocus(); });
    }
    // With an empty list only the button triggers run.
    if (!fields.isEmpty())
        connect(fields.last()->lineEdit(), &QLineEdit::returnPressed, this, [run] { run(); });
    return button;
}

QWidget *PasswordRecoveryPage::buildAccountStep()
{
    const auto [step, column] = PageParts::namedColumn(QStringLiteral("accountStep"));
    column->addWidget(
        centredLine(QStringLiteral("نام کاربری و شماره موبایلی را وارد کنید که برای حساب شما ثبت شده است."), 14,
                    FontStyles::Regular, step));
    column->addSpacing(24);
    // _userName gets no parent here and is reparented into step below, after _submit has wired it.
    // _mobile is parented when it is created.
    _userName =
        makeField(QStringLiteral("userNameField"), QStringLiteral("نام کاربری"), QStringLiteral("person-outline"));
    column->addWidget(_userName);
    column->addSpacing(14);
    OutlinedTextField::Inputs mobile;
    mobile.label = QStringLiteral("شماره موبایل");
    mobile.icon = QStringLiteral("phone");
    mobile.radius = 16;
    mobile.leftToRight = true;
    mobile.keyboardType = KeyboardKind::phone;
    _mobile = new OutlinedTextField(mobile, step);
    _mobile->setObjectName(QStringLiteral("mobileField"));
    column->addWidget(_mobile);
    column->addSpacing(20);
    // The send button's action and Enter in the mobile field both call sendCode(), which refuses
    // while busy or while the resend wait is running.
    _sendButton = _submit(QStringLiteral("ارسال کد تأیید"), [this] { sendCode(); }, {_userName, _mobile});
    _sendButton->setObjectName(QStringLiteral("sendCodeButton"));
    column->addWidget(_sendButton);
    _userName->setParent(step);
    _sendButton->setParent(step);
    return step;
}

QWidget *PasswordRecoveryPage::buildCodeStep()
{
    const auto [step, column] = PageParts::namedColumn(QStringLiteral("codeStep"));
    OutlinedTextField::Inputs code;
    code.label = QStringLiteral("کد پیامک");
    code.icon = QStringLiteral("sms");
    code.radius = 16;
    code.leftToRight = true;
    // Allows at most six characters on a number keyboard. verifyCode() still checks the digits
    // with Verification::isCode.
    code.limit = 6;
    code.keyboardType = KeyboardKind::number;
    _code = new OutlinedTextField(code, step);
    _code->setObjectName(QStringLiteral("codeField"));
    column->addWidget(_code);
    column->addSpacing(16);
    _verifyButton = _submit(QStringLiteral("تأیید کد و ادامه"), [this] { verifyCode(); }, {_code});
    _verifyButton->setObjectName(QStringLiteral("verifyButton"));
    _verifyButton->setParent(step);
    column->addWidget(_verifyButton);
    column->addSpacing(12);
    // Resend goes through sendCode(), so it obeys the same resend wait. Edit goes through _back(),
    // which from step 1 drops the code and returns to the account step.
    _resendButton = BusyButton::named(QStringLiteral("ارسال دوباره کد"), BusyButton::Kind::text, step,
                                      QStringLiteral("resendButton"), [this] { sendCode(); });
    column->addWidget(_resendButton);
    _editButton = BusyButton::named(QStringLiteral("ویرایش اطلاعات حساب"), BusyButton::Kind::text, step,
                                    QStringLiteral("editButton"), [this] { _back(); });
    column->addWidget(_editButton);
    return step;
}

QWidget *PasswordRecoveryPage::buildPasswordStep()
{
    const auto [step, column] = PageParts::namedColumn(QStringLiteral("passwordStep"));
    _newPassword = makeField(QStringLiteral("newPasswordField"), QStringLiteral("رمز جدید (حداقل ۶ کاراکتر)"),
                             QStringLiteral("lock"));
    _newPassword->setParent(step);
    // Both password fields start secret. The eye toggles _obscure, and refresh() applies it to
    // both fields and swaps the icon and tooltip.
    _newPassword->setSecret(true);
    _eye = new QToolButton;
    _eye->setObjectName(QStringLiteral("showPasswordButton"));
    _eye->setAutoRaise(true);
    _eye->setCursor(Qt::PointingHandCursor);
    _eye->setStyleSheet(StyleSheet::flat(QStringLiteral("QToolButton")));
    _eye->setIconSize(QSize(20, 20));
    _newPassword->outline()->addTrailing(_eye);
    connect(_eye, &QToolButton::clicked, this, [this] {
        _obscure = !_obscure;
        refresh();
    });
    column->addWidget(_newPassword);
    column->addSpacing(14);
    _repeat = makeField(QStringLiteral("repeatField"), QStringLiteral("تکرار رمز جدید"), QStringLiteral("lock"));
    _repeat->setParent(step);
    _repeat->setSecret(true);
    column->addWidget(_repeat);
    column->addSpacing(20);
    _saveButton =
        _submit(QStringLiteral("ذخیره رمز و بازگشت به ورود"), [this] { resetPassword(); }, {_newPassword, _repeat});
    _saveButton->setObjectName(QStringLiteral("saveButton"));
    _saveButton->setParent(step);
    column->addWidget(_saveButton);
    return step;
}

// The common body for verify-code and reset. The fields are read at call time, so it carries the
// trimmed user name and the mobile reduced to digits. When no challenge exists, the id is sent as
// an empty string.
Json PasswordRecoveryPage::_challenge() const
{
    Json object = Json::object();
    object["challengeId"] = JsonText::toStd(_codeChallenge.challengeId().value_or(QString()));
    object["accountType"] = JsonText::toStd(accountType);
    object["userName"] = JsonText::toStd(_userName->text().trimmed());
    object["mobile"] = JsonText::toStd(_digits(_mobile->text()));
    return object;
}

QCoro::Task<Json> PasswordRecoveryPage::_request(QString operation, Json body)
{
    // Prefixes BasePath, so "verify-code" posts to api/auth/password-recovery/verify-code through
    // _codeChallenge with this page's road.
    return _codeChallenge.post(road(), BasePath + operation, std::move(body));
}

QCoro::Task<> PasswordRecoveryPage::sendCode()
{
    const PageGuard guard(this);
    // Does nothing while a request is running or while at least one resend second is left.
    if (busy() || _codeChallenge.resendSeconds() >= 1)
        co_return;
    const QString userName = _userName->text().trimmed();
    // Rejects an empty trimmed user name, one over 120 characters, or a mobile whose digits fail
    // isMobile, with one shared toast. No request is sent in that case.
    if (userName.isEmpty() || userName.size() > 120 || !Verification::isMobile(_digits(_mobile->text()))) {
        ShowToastError::showUnSuccess(AccountText, this);
        co_return;
    }
    Json body = Json::object();
    body["accountType"] = JsonText::toStd(accountType);
    body["userName"] = JsonText::toStd(userName);
    body["mobile"] = JsonText::toStd(_digits(_mobile->text()));
    const QString path = BasePath + QStringLiteral("send-code");
    // askForCode gives nullopt when no usable challenge came back; NoChallengeText is passed in
    // for that case.
    const std::optional<VerificationChallenge> challenge = co_await askForCode(road(), path, body, NoChallengeText);
    // A false guard means the page went away during the request, so no widget may be touched.
    if (!guard || !challenge)
        co_return;
    // A new code makes any earlier verification and typed code or passwords stale, so all of them
    // are reset before the step moves to 1 and issue() starts the new countdowns.
    _maskedMobile = challenge->maskedMobile;
    _verifiedCode.reset();
    _code->setText(QString());
    _newPassword->setText(QString());
    _repeat->setText(QString());
    _step = 1;
    _codeChallenge.issue(*challenge);
    ShowToastError::showSuccess(SentText, this);
    setBusy(false);
}

QCoro::Task<> PasswordRecoveryPage::verifyCode()
{
    const PageGuard guard(this);
    // Without a challenge id there is nothing to verify against, so the call quietly ends.
    if (busy() || !_codeChallenge.challengeId())
        co_return;
    // An expired code is refused locally with a toast, and no request is sent.
    if (_codeChallenge.validSeconds() == 0) {
        ShowToastError::showUnSuccess(ExpiredText, this);
        co_return;
    }
    const QString code = _digits(_code->text());
    if (!Verification::isCode(code)) {
        ShowToastError::showUnSuccess(CodeDigitsText, this);
        co_return;
    }
    setBusy(true);
    Json body = _challenge();
    body["code"] = JsonText::toStd(code);
    QCoro::Task<Json> request = _request(QStringLiteral("verify-code"), body);
    // failed() decides on the attempt's failure; when one is set, the page stays on step 1 with
    // the typed code.
    const Attempt<Json> verified = co_await attempt(std::move(request));
    if (!guard || failed(verified.failure))
        co_return;
    // Kept because resetPassword() must send the same verified code again; the code field itself
    // may change later.
    _verifiedCode = code;
    _step = 2;
    // The code is taken: an error about it goes with its step.
    ShowToastError::dismissFor(this);
    // Ticking matters now because the setNeedsTicks predicate is true at step 2, so onTick() can
    // notice the code expiring while a password is typed.
    _codeChallenge.startTicking();
    setBusy(false);
}

QCoro::Task<> PasswordRecoveryPage::resetPassword()
{
    const PageGuard guard(this);
    // A reset needs both a challenge and a code the server has verified.
    if (busy() || !_codeChallenge.challengeId() || !_verifiedCode)
        co_return;
    // If the code ran out at step 2, the page goes back to the code step, keeps the typed code and
    // shows the expiry toast.
    if (_codeChallenge.validSeconds() == 0) {
        goToCodeStep(false);
        ShowToastError::showUnSuccess(ExpiredText, this);
        co_return;
    }
    // newPasswordProblem gives a message when the two fields are unfit or differ; that message is
    // shown as is.
    if (const auto problem = Verification::newPasswordProblem(_newPassword->text(), _repeat->text())) {
        ShowToastError::showUnSuccess(*problem, this);
        co_return;
    }
    setBusy(true);
    Json body = _challenge();
    // Sends the stored verified code, not the code field's current text.
    body["code"] = JsonText::toStd(*_verifiedCode);
    body["newPassword"] = JsonText::toStd(_newPassword->text());
    QCoro::Task<QString> request = _reset(std::move(body));
    const Attempt<QString> reset = co_await attempt(std::move(request));
    if (!guard)
        co_return;
    // A failed reset also returns to the code step, keeping the typed code so it can be checked
    // again or replaced.
    if (failed(reset.failure)) {
        goToCodeStep(false);
        co_return;
    }
    _newPassword->setText(QString());
    _repeat->setText(QString());
    _code->setText(QString());
    // An empty answer text also falls back to ResetDoneText, besides the missing or null message
    // that _reset already covers.
    ShowToastError::showSuccess(reset.answer->isEmpty() ? ResetDoneText : *reset.answer, this);
    closePage(true);
}

QCoro::Task<QString> PasswordRecoveryPage::_reset(Json body)
{
    const Json answer = co_await _request(QStringLiteral("reset"), std::move(body));
    const auto message = answer.find("message");
    // A missing or null "message" gives ResetDoneText; any other value is turned into text by
    // HttpReplies::textForm.
    if (message != answer.end() && !message->is_null())
        co_return HttpReplies::textForm(*message);
    co_return ResetDoneText;
}

// clearCode is true only from onTick() after expiry. resetPassword() passes false so the typed
// code stays.
void PasswordRecoveryPage::goToCodeStep(bool clearCode)
{
    _step = 1;
    _verifiedCode.reset();
    if (clearCode)
        _code->setText(QString());
    _newPassword->setText(QString());
    _repeat->setText(QString());
    refresh();
}

void PasswordRecoveryPage::_back()
{
    // Back is ignored while a request runs, so a step never changes under an answer that is still
    // on its way.
    if (busy())
        return;
    if (_step == 0) {
        closePage({});
        return;
    }
    // From step 2 this lands on step 1 with the code text kept; only the password fields and the
    // verified code are dropped.
    _step -= 1;
    _verifiedCode.reset();
    _newPassword->setText(QString());
    _repeat->setText(QString());
    if (_step == 0) {
        // The resend wait stays: the server keeps it for this account too.
        _codeChallenge.dropCode();
        _code->setText(QString());
    }
    refresh();
}

void PasswordRecoveryPage::onTick()
{
    // Skipped while busy, so a reset already sent is not undone by the tick. A later tick after
    // the request ends catches the expiry.
    if (_step == 2 && _codeChallenge.validSeconds() == 0 && !busy())
        goToCodeStep(true);
    refresh();
}

void PasswordRecoveryPage::closePage(const QVariant &result)
{
    // Without a navigator the page stays open.
    if (Navigator *navigator = navigatorKey())
        navigator->close(this, result);
}

void PasswordRecoveryPage::refresh()
{
    // Indexed by _step, so _step must stay within 0 to 2.
    static const QString titles[3] = {QStringLiteral("اطلاعات حساب"), QStringLiteral("تأیید شماره موبایل"),
                                      QStringLiteral("انتخاب رمز جدید")};
    // _step 1 shows as step 2 of 3 through Digits::persian(_step + 1).
    _stepLine->setText(QStringLiteral("مرحله ") + Digits::persian(_step + 1) + QStringLiteral(" از ۳"));
    _stepTitle->setText(titles[_step]);
    for (int i = 0; i < 3; ++i)
        _steps[i]->setVisible(i == _step);
    _codeHeader->setVisible(_step > 0);

    const qint64 valid = _codeChallenge.validSeconds();
    const qint64 resend = _codeChallenge.resendSeconds();
    _sentTo->setText(QStringLiteral("کد ارسال\u200Cشده به ") +
                     (_maskedMobile ? BidiText::leftToRight(*_maskedMobile) : QStringLiteral("شماره ثبت\u200Cشده")));
    // A validSeconds of 0 replaces the countdown with ExpiredText.
    _validity->setText(valid == 0 ? ExpiredText : QStringLiteral("اعتبار کد: ") + _codeChallenge.validity());

    for (OutlinedTextField *each : {_userName, _mobile, _newPassword, _repeat})
        each->setEnabled(!busy());
    // While the resend wait runs, the label shows the seconds left and the button stays disabled.
    // At 0 the first label returns.
    _sendButton->setLabel(resend == 0
                              ? QStringLiteral("ارسال کد تأیید")
                              : QStringLiteral("ارسال کد ") + Digits::persian(resend) + QStringLiteral(" ثانیه دیگر"));
    _sendButton->setEnabled(!busy() && resend == 0);
    // Only the current step's button shows the busy state, though every control is disabled while
    // busy.
    _sendButton->setBusy(busy() && _step == 0);

    // The code field and the verify button both need at least one valid second left; for whole
    // seconds, >= 1 and > 0 agree.
    _code->setEnabled(!busy() && valid >= 1);
    _verifyButton->setEnabled(!busy() && valid > 0);
    _verifyButton->setBusy(busy() && _step == 1);
    _resendButton->setEnabled(!busy() && resend == 0);
    _resendButton->setLabel(resend == 0 ? QStringLiteral("ارسال دوباره کد")
                                        : QStringLiteral("ارسال مجدد ") + Digits::persian(resend) +
                                              QStringLiteral(" ثانیه دیگر"));
    _editButton->setEnabled(!busy());

    _newPassword->setSecret(_obscure);
    _repeat->setSecret(_obscure);
    _eye->setIcon(Icons::icon(_obscure ? QStringLiteral("eye") : QStringLiteral("eye-off"), 20, Violet));
    _eye->setToolTip(_obscure ? QStringLiteral("نمایش رمز") : QStringLiteral("پنهان کردن رمز"));
    _eye->setEnabled(!busy());
    _saveButton->setEnabled(!busy());
    _saveButton->setBusy(busy() && _step == 2);
}
