/*
 * Lets a new institute sign up, after a consent gate. At first a RegistrationConsentPage fills the
 * page; accepting it replaces the gate with an app bar and two steps, a form and a code step,
 * switched by _codeStep. sendCode() validates the form and asks for a code for the mobile, or just
 * reopens the code step when a live code for the same number exists. registerInstitute() sends the
 * whole form with the challenge id and code, stores the returned sign-in, and then replaces the
 * navigation stack with the institute's menu page. refresh() derives every label and enabled state
 * from _codeStep, busy() and the two countdowns.
 */
#include "Activity/RegisterInstitutePage.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Activity/FirstPages.h"
#include "Activity/RegistrationConsentPage.h"
#include "Component/AppBarWidget.h"
#include "Component/BoxLayouts.h"
#include "Component/BusyButton.h"
#include "Component/ButtonStyles.h"
#include "Component/FirstFieldFocus.h"
#include "Component/FontStyles.h"
#include "Component/OutlinedTextField.h"
#include "Component/PageFrame.h"
#include "Component/PageParts.h"
#include "Component/PlainLabel.h"
#include "Message/Attempt.h"
#include "Message/ShowToastError.h"
#include "Platform/Digits.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/Tuning.h"
#include "Server/SignInAnswer.h"
#include "Platform/TypedText.h"

namespace {

using Palette::Charcoal;
// Shown by noteLine() under the form and again under the code field, HTML-escaped into rich text.
const QString SpamNote = QStringLiteral("ممکن است پیامک کد تأیید در پوشهٔ پیام\u200Cهای هرزنامه (Spam) گوشی قرار بگیرد؛ "
                                        "اگر کد را دریافت نکردید، آن پوشه را هم بررسی کنید.");

// Accepts ASCII 0–9, Extended Arabic-Indic U+06F0–U+06F9 and Arabic-Indic U+0660–U+0669. It is set
// as the code field's character filter, and Verification::digits later reduces the text to digits.
bool isCodeDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= 0x06F0 && u <= 0x06F9) || (u >= 0x0660 && u <= 0x0669);
}

// The national code's check digit: weights 10 down to 2 over the first nine digits, and not
// ten equal digits.
bool validNationalCode(const QString &code)
{
    // Reads indexes 0 to 9 unchecked and expects ASCII digits; validForm() guarantees this by
    // matching ^[0-9]{10}$ first. Example: 123456789 gives a sum of 210, 210 % 11 is 1, and since
    // that is below 2 the check digit must be 1, so 1234567891 passes.
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (code[i].unicode() - u'0') * (10 - i);
    const int r = sum % 11;
    // For r of 2 or more the digit is 11 − r. Example: 000000001 gives a sum of 2, so the check
    // digit must be 9.
    const int expected = r < 2 ? r : 11 - r;
    if (code[9].unicode() - u'0' != expected)
        return false;
    // Ten equal digits are refused here because some of them pass the sum: 0000000000 has sum 0
    // and check digit 0.
    return code != QString(10, code[0]);
}

QLabel *textLine(const QString &text, int pixels, bool bold, QWidget *parent, const char *name = nullptr)
{
    return centredLabel(text, FontStyles::style(bold ? FontStyles::Bold : FontStyles::Regular, pixels, Charcoal),
                        parent, name);
}

// Each call makes a new label named spamNote with 170% line height. The text is escaped so it is
// never read as markup.
QLabel *noteLine(QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QStringLiteral("spamNote"));
    note->setTextFormat(Qt::RichText);
    note->setText(QStringLiteral("<div style=\"line-height: 170%;\">%1</div>").arg(SpamNote.toHtmlEscaped()));
    note->setWordWrap(true);
    FontStyles::style(FontStyles::Regular, 13, Charcoal).applyTo(note);
    return note;
}

} // namespace

VerificationRoad RegisterInstitutePage::road()
{
    // The deadline is read from Tuning::current() on each call, as for every request this page
    // sends.
    return VerificationRoad{
        Tuning::current().registrationDeadline,
        QStringLiteral("پاسخ سرور طول کشید؛ کمی بعد دوباره تلاش کنید."),
        QStringLiteral("ارتباط با سرور برقرار نشد؛ اتصال اینترنت را بررسی کنید."),
        QStringLiteral("انجام درخواست ممکن نشد؛ دوباره تلاش کنید."),
        false,
        true,
    };
}

RegisterInstitutePage::RegisterInstitutePage(QWidget *parent)
    // "۰۵:۰۰": minutes and seconds each in two digits at least, a day at most.
    : VerificationPage(CodeChallenge::Face{.paddedMinutes = true, .ceiling = 86400}, parent)
{
    focusFirstFieldWhenShown(this);
    setObjectName(QStringLiteral("RegisterInstitutePage"));
    // The page is right to left. Only the mobile, national code and code fields are set left to
    // right.
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = BoxLayouts::column(this, 0);
    // The gate is the column's only widget until acceptPolicies() runs; until then no step widgets
    // exist.
    _gate = new RegistrationConsentPage([this] { acceptPolicies(); }, this);
    layout->addWidget(_gate);

    // Every tick refreshes the page; refresh() returns at once until the steps exist.
    connect(&_codeChallenge, &CodeChallenge::ticked, this, &RegisterInstitutePage::refresh);
    // Back from the background, both countdowns show the time that passed meanwhile at once.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The refresh runs only while PageGuard::isShown reports the page shown; otherwise it
        // waits for the next tick.
        if (state == Qt::ApplicationActive && PageGuard::isShown(this))
            refresh();
    });
}

void RegisterInstitutePage::acceptPolicies()
{
    // Guards against a second accept, which would build a second bar and a second set of steps.
    if (_acceptedPolicies)
        return;
    _acceptedPolicies = true;
    // The gate's own click runs this: it may only go once that click is over.
    _gate->hide();
    _gate->deleteLater();
    // _gate is cleared at once, so nothing reaches the widget that deleteLater() will destroy.
    _gate = nullptr;
    // buildSteps() must run before refresh(), which does nothing while _formStep is null.
    buildSteps();
    refresh();
}

void RegisterInstitutePage::buildSteps()
{
    // The gate had the page's column to itself; the bar and the steps follow it there.
    auto *page = static_cast<QVBoxLayout *>(layout());
    _appBar = new AppBarWidget(
        {.onBack = [this] { back(); }, .title = QStringLiteral("ثبت\u200Cنام مؤسسه"), .showProfile = false}, this);
    page->addWidget(_appBar);
    auto *body = new QWidget;
    auto *column = BoxLayouts::column(body, 0);
    auto *logo = new QLabel(body);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/logo.png")).scaledToHeight(110, Qt::SmoothTransformation));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    _formStep = buildFormStep();
    _codeStepWidget = buildCodeStep();
    column->addWidget(_formStep);
    column->addWidget(_codeStepWidget);
    column->addStretch(1);
    // Stretch 1 lets the scroll area take all the height below the bar.
    page->addWidget(PageFrame::scrollArea(PageFrame::centred(body, 600, {20, 20, 20, 20})), 1);
}

OutlinedTextField *RegisterInstitutePage::field(const QString &objectName, const QString &label, const QString &helper,
                                                int limit, bool numeric, bool secret)
{
    OutlinedTextField::Inputs inputs;
    inputs.label = label;
    inputs.helper = helper;
    inputs.limit = limit;
    // A numeric field is laid out left to right and gets a number keyboard; any other field gets a
    // text keyboard.
    inputs.leftToRight = numeric;
    inputs.secret = secret;
    inputs.keyboardType = numeric ? KeyboardKind::number : KeyboardKind::text;
    auto *made = new OutlinedTextField(inputs);
    made->setObjectName(objectName);
    return made;
}

QWidget *RegisterInstitutePage::buildFormStep()
{
    const auto [step, column] = PageParts::namedColumn(QStringLiteral("formStep"));
    column->addWidget(textLine(QStringLiteral("ساخت حساب وسک موسسه"), 22, true, step));
    column->addSpacing(24);

    // The mobile field is limited to 11 characters and the national code to 10. A limit of 0 for
    // the password is passed to OutlinedTextField as is.
    _mobile = field(QStringLiteral("mobileField"), QStringLiteral("شماره موبایل مدیر مؤسسه"), {}, 11, true);
    _instituteName = field(QStringLiteral("instituteNameField"), QStringLiteral("نام مؤسسه"));
    _userName = field(QStringLiteral("userNameField"), QStringLiteral("نام کاربری"));
    _password =
        field(QStringLiteral("passwordField"), QStringLiteral("رمز عبور (حداقل ۶ کاراکتر)"), {}, 0, false, true);
    _nationalCode = field(QStringLiteral("nationalCodeField"), QStringLiteral("کد ملی مدیر مؤسسه"),
                          QStringLiteral("پس از ثبت قابل ویرایش نیست"), 10, true);
    _branchName = field(QStringLiteral("branchNameField"), QStringLiteral("نام شعبه پیش\u200Cفرض"));
    _branchName->setText(QStringLiteral("شعبه اصلی"));
    // The fields are created without a parent and reparented here; the loop order is their order
    // on screen.
    for (OutlinedTextField *each : {_mobile, _instituteName, _userName, _password, _nationalCode, _branchName}) {
        each->setParent(step);
        column->addWidget(each);
        column->addSpacing(12);
    }
    // textEdited fires only on user typing, not on setText, so clearing the field from code never
    // calls onMobileEdited().
    connect(_mobile->lineEdit(), &QLineEdit::textEdited, this, &RegisterInstitutePage::onMobileEdited);

    column->addWidget(noteLine(step));
    column->addSpacing(22);
    _sendButton = BusyButton::named(QStringLiteral("ارسال کد تأیید"), BusyButton::Kind::filled, step,
                                    QStringLiteral("sendCodeButton"), [this] { sendCode(); });
    column->addWidget(_sendButton);
    return step;
}

QWidget *RegisterInstitutePage::buildCodeStep()
{
    const auto [step, column] = PageParts::namedColumn(QStringLiteral("codeStep"));
    column->addWidget(textLine(QStringLiteral("کد تأیید را وارد کنید"), 22, true, step));
    column->addSpacing(12);
    _sentTo = textLine(QString(), 14, false, step, "sentToLine");
    column->addWidget(_sentTo);
    column->addSpacing(16);

    OutlinedTextField::Inputs inputs;
    inputs.label = QStringLiteral("کد ۶ رقمی");
    inputs.limit = 6;
    inputs.leftToRight = true;
    inputs.centred = true;
    inputs.keyboardType = KeyboardKind::number;
    _code = new OutlinedTextField(inputs, step);
    _code->setObjectName(QStringLiteral("codeField"));
    _code->setCharacterFilter(isCodeDigit);
    // Enter in the code field submits, just as the confirm button does.
    connect(_code->lineEdit(), &QLineEdit::returnPressed, this, [this] { registerInstitute(); });
    column->addWidget(_code);
    column->addSpacing(8);

    _validity = textLine(QString(), 14, false, step, "validityLine");
    column->addWidget(_validity);
    column->addSpacing(16);
    column->addWidget(noteLine(step));
    column->addSpacing(22);

    _confirmButton = BusyButton::named(QStringLiteral("تأیید کد و تکمیل ثبت\u200Cنام"), BusyButton::Kind::filled, step,
                                       QStringLiteral("confirmButton"), [this] { registerInstitute(); });
    column->addWidget(_confirmButton);
    column->addSpacing(12);
    _resendButton = BusyButton::named(QStringLiteral("ارسال مجدد کد"), BusyButton::Kind::outlined, step,
                                      QStringLiteral("resendButton"), [this] { sendCode(); });
    column->addWidget(_resendButton);
    _editButton = BusyButton::named(QStringLiteral("ویرایش شماره موبایل و اطلاعات"), BusyButton::Kind::text, step,
                                    QStringLiteral("editButton"), [this] { leaveCodeStep(); });
    _editButton->setIcon(Icons::icon(QStringLiteral("pencil"), 18, Palette::Violet));
    column->addWidget(_editButton);
    return step;
}

QString RegisterInstitutePage::normalizedMobile() const
{
    // Gives an empty string when _mobile is null, so refresh() and sendCode() can call it safely.
    return _mobile ? Verification::digits(_mobile->text()) : QString();
}

bool RegisterInstitutePage::validForm()
{
    static const QRegularExpression nationalPattern(QStringLiteral("^[0-9]{10}$"));
    const QString mobile = normalizedMobile();
    const QString national = Verification::digits(_nationalCode->text());
    QString text;
    // The first failing check picks the message. For example, 1111111111 matches the pattern and
    // its check digit (54 % 11 = 10, so 11 − 10 = 1), but it is ten equal digits, so
    // NationalCodeText is shown. The branch name is not checked.
    if (!Verification::isMobile(mobile) || !nationalPattern.match(national).hasMatch())
        text = MobileOrCodeText;
    else if (!validNationalCode(national))
        text = NationalCodeText;
    else if (TypedText::isBlank(_instituteName->text()) || TypedText::isBlank(_userName->text()) ||
             _password->text().size() < 6)
        text = NamesText;
    if (text.isEmpty())
        return true;
    ShowToastError::showUnSuccess(text, this);
    return false;
}

Json RegisterInstitutePage::consent() const
{
    Json object = Json::object();
    // The consent flag and the two document versions go into both the send-code body and the
    // register body.
    object["acceptedPolicies"] = _acceptedPolicies;
    object["termsVersion"] = JsonText::toStd(LegalDocument::TermsVersion);
    object["privacyVersion"] = JsonText::toStd(LegalDocument::PrivacyVersion);
    return object;
}

QCoro::Task<> RegisterInstitutePage::sendCode()
{
    const PageGuard guard(this);
    if (busy() || !_acceptedPolicies || !validForm())
        co_return;
    const QString mobile = normalizedMobile();
    // The same number with a code still valid just reopens the code step, and no new code is
    // requested.
    if (_sentMobile == mobile && _codeChallenge.challengeId() && _codeChallenge.validSeconds() > 0) {
        _codeStep = true;
        refresh();
        co_return;
    }
    // Quiet while the resend wait runs; the send button's label already shows the clock.
    if (_codeChallenge.resendSeconds() > 0)
        co_return;

    Json body = consent();
    body["mobile"] = JsonText::toStd(mobile);
    const std::optional<VerificationChallenge> challenge =
        co_await askForCode(road(), SendCodePath, body, NoChallengeText);
    if (!guard || !challenge)
        co_return;
    // Remembered so onMobileEdited() and the sent-to line can compare against the number the code
    // went to.
    _sentMobile = mobile;
    _code->setText(QString());
    _codeStep = true;
    _codeChallenge.issue(*challenge);
    setBusy(false);
}

QCoro::Task<> RegisterInstitutePage::registerInstitute()
{
    const PageGuard guard(this);
    // The form is checked again because the edit button returns to the form, where fields can
    // change while the challenge stays.
    if (busy() || !_acceptedPolicies || !_codeChallenge.challengeId() || _codeChallenge.validSeconds() == 0 ||
        !validForm())
        co_return;
    const QString code = Verification::digits(_code->text());
    if (!Verification::isCode(code)) {
        ShowToastError::showUnSuccess(CodeDigitsText, this);
        co_return;
    }

    setBusy(true);
    const QString typedName = _instituteName->text().trimmed();
    Json body = consent();
    body["name"] = JsonText::toStd(typedName);
    body["userName"] = JsonText::toStd(_userName->text().trimmed());
    body["password"] = JsonText::toStd(_password->text());
    body["branchName"] = JsonText::toStd(_branchName->text().trimmed());
    body["mobile"] = JsonText::toStd(normalizedMobile());
    body["nationalCode"] = JsonText::toStd(Verification::digits(_nationalCode->text()));
    body["challengeId"] = JsonText::toStd(*_codeChallenge.challengeId());
    body["verificationCode"] = JsonText::toStd(code);

    // typedName goes along so SignInAnswer::fromRegistration can build the stored account from
    // what was typed.
    QCoro::Task<SignInAnswer> request = _register(std::move(body), typedName);
    const Attempt<SignInAnswer> registered = co_await attempt(std::move(request));
    std::optional<QString> failure = registered.failure;
    // The institute exists once the server said so: its sign-in is stored even when the page
    // went meanwhile, or the administrator could never sign in from this client.
    if (!failure) {
        // A failed store turns into a failure of its own, so the page does not move on without a
        // stored sign-in.
        const bool stored = co_await storeAccountOrLog(*registered.answer, "Registration could not store the sign-in:");
        if (!stored)
            failure = StoreFailedText;
    }
    // A gone page or any failure stops here; on success the password and code are cleared before
    // leaving.
    if (!guard || failed(failure))
        co_return;
    _password->setText(QString());
    _code->setText(QString());
    if (Navigator *navigator = navigatorKey())
        navigator->pushAndRemoveUntil(FirstPages::menuListPage(registered.answer->instituteId));
}

QCoro::Task<SignInAnswer> RegisterInstitutePage::_register(Json body, QString typedName)
{
    const Json answer = co_await Verification::post(road(), RegisterPath, std::move(body));
    const std::optional<SignInAnswer> account = SignInAnswer::fromRegistration(answer, typedName);
    // An answer that fromRegistration cannot read becomes a thrown RegistrationRequestFailure
    // rather than an empty account.
    if (!account)
        throw RegistrationRequestFailure(NoSignInText);
    co_return *account;
}

void RegisterInstitutePage::onMobileEdited()
{
    // Does nothing before any code was sent, or when the edit leaves the same digits as the number
    // the code went to.
    if (!_sentMobile || normalizedMobile() == *_sentMobile)
        return;
    // Another number: the code and its wait belong to the old one (the server keeps its own).
    _code->setText(QString());
    // _sentMobile is kept, so editing back to the old number leaves a cleared challenge behind.
    _codeChallenge.clear();
}

void RegisterInstitutePage::back()
{
    if (busy())
        return;
    // From the code step, back returns to the form and keeps the challenge. Only from the form
    // does it close the page.
    if (_codeStep) {
        leaveCodeStep();
        return;
    }
    if (Navigator *navigator = navigatorKey())
        navigator->close(this);
}

void RegisterInstitutePage::leaveCodeStep()
{
    if (busy())
        return;
    // Keeps the code and its challenge, so sendCode() with the same number can reopen the step
    // without a new request.
    _codeStep = false;
    refresh();
}

void RegisterInstitutePage::refresh()
{
    // Ticks and returns from the background can arrive before the policies are accepted, when no
    // step widgets exist yet.
    if (!_formStep)
        return;
    const QString title = _codeStep ? QStringLiteral("تأیید شماره موبایل") : QStringLiteral("ثبت\u200Cنام مؤسسه");
    if (_appBar->inputs().title != title)
        _appBar->setTitle(title);
    // A step done takes its toast along: an error about the form must not stand over the code.
    if (_formStep->isHidden() != _codeStep)
        ShowToastError::dismissFor(this);
    _formStep->setVisible(!_codeStep);
    _codeStepWidget->setVisible(_codeStep);

    const qint64 left = _codeChallenge.validSeconds();
    const qint64 resend = _codeChallenge.resendSeconds();
    // An expired code counts as none: the button waits out the resend time with its clock.
    const bool liveChallenge = _codeChallenge.challengeId() && left >= 1;
    for (OutlinedTextField *each : {_mobile, _instituteName, _userName, _password, _nationalCode, _branchName})
        each->setEnabled(!busy());
    // Waiting means a resend wait with no live code. Otherwise the label reads as a plain send, or
    // as a continue when a live code exists, which sendCode() answers by reopening the code step.
    const bool waiting = resend > 0 && !liveChallenge;
    _sendButton->setEnabled(!busy() && !waiting);
    _sendButton->setBusy(busy() && !_codeStep);
    if (waiting)
        _sendButton->setLabel(QStringLiteral("ارسال مجدد در ") + _codeChallenge.clock(resend));
    else if (!liveChallenge)
        _sendButton->setLabel(QStringLiteral("ارسال کد تأیید"));
    else
        _sendButton->setLabel(QStringLiteral("ادامهٔ تأیید شماره"));

    // Shows the number the code went to, and the field's current digits before any code was sent.
    _sentTo->setText(QStringLiteral("کد به شمارهٔ ") + Digits::persian(_sentMobile.value_or(normalizedMobile())) +
                     QStringLiteral(" ارسال شد."));
    _code->setEnabled(!busy() && left >= 1);
    _validity->setText(left < 1 ? QStringLiteral("اعتبار کد تمام شده است؛ کد جدید درخواست کنید.")
                                : QStringLiteral("اعتبار کد: ") + _codeChallenge.clock(left));
    _confirmButton->setEnabled(!busy() && left > 0);
    _confirmButton->setBusy(busy() && _codeStep);
    // Resend waits for the resend clock even while the current code is still valid.
    _resendButton->setEnabled(!busy() && resend == 0);
    _resendButton->setLabel(resend < 1 ? QStringLiteral("ارسال مجدد کد")
                                       : QStringLiteral("ارسال مجدد در ") + _codeChallenge.clock(resend));
    _editButton->setEnabled(!busy());
}
