/*
 * Builds the institute sign-in screen as a scrolling white card holding a user name field, a
 * password field, a sign-in button with a spinner laid over it, and links to registration and
 * password recovery. The field callbacks copy the typed text into _userName and _password, which
 * validate checks and login sends. login guards against a second run, posts the credentials, turns
 * the answer into a SignInAnswer and stores it, then picks a home page by role and replaces this
 * page with it. _loading switches the button, spinner and links together, and a PageGuard stops
 * login after any await that outlives the page.
 */
#include "Activity/LoginPage.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Activity/FirstPages.h"
#include "Activity/Links.h"
#include "Component/BoxLayouts.h"
#include "Component/PlainLabel.h"
#include "Message/CircularProgress.h"
#include "Component/InputStyles.h"
#include "Message/ShowToastError.h"
#include "Platform/CredentialStore.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StoreFailure.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"
#include "Server/JsonFields.h"
#include "Server/SignInAnswer.h"
#include "Component/FirstFieldFocus.h"

LoginPage::LoginPage(QWidget *parent) : QWidget(parent)
{
    focusFirstFieldWhenShown(this);
    setObjectName(QStringLiteral("LoginPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setStyleSheet(StyleSheet::rounded(QStringLiteral("QWidget#loginCard"), Palette::White, 16));
    scroll->setWidget(card);
    auto *column = BoxLayouts::column(card, 0, {24, 24, 24, 24});
    // This stretch and the one added last share the spare height, which keeps the content in the
    // vertical middle of a tall window.
    column->addStretch(1);

    auto *image = new QLabel(card);
    image->setPixmap(QPixmap(QStringLiteral(":/assets/images/login.png"))
                         .scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image->setFixedSize(128, 128);
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *title = plainLabel(QStringLiteral("ورود موسسه"), _fontStyles.headLineBold20(), card, "loginTitle");
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(30);

    auto *fields = new QWidget(card);
    fields->setObjectName(QStringLiteral("loginFields"));
    fields->setFixedWidth(400);
    auto *fieldColumn = BoxLayouts::column(fields, 0);
    fieldColumn->addSpacing(FieldTopMargin);
    InputStyles::Inputs userName;
    userName.label = QStringLiteral("نام کاربری");
    userName.errorText = UserNameError;
    userName.keyboardType = KeyboardKind::text;
    userName.onChanged = [this](const QString &text) { _userName = text; };
    _userNameField = new InputStyles(userName, fields);
    _userNameField->setObjectName(QStringLiteral("userNameField"));
    fieldColumn->addWidget(_userNameField);
    fieldColumn->addSpacing(30 + FieldTopMargin);
    InputStyles::Inputs password;
    password.label = QStringLiteral("رمزعبور");
    password.errorText = PasswordError;
    password.keyboardType = KeyboardKind::text;
    password.obscureText = true;
    // The callbacks keep _userName and _password in step with the fields; validate and login read
    // these members, not the widgets.
    password.onChanged = [this](const QString &text) { _password = text; };
    _passwordField = new InputStyles(password, fields);
    _passwordField->setObjectName(QStringLiteral("passwordField"));
    fieldColumn->addWidget(_passwordField);
    column->addWidget(fields, 0, Qt::AlignHCenter);
    column->addSpacing(36);
    // Enter in either field signs in, as a desktop form does.
    connect(_userNameField->lineEdit(), &QLineEdit::returnPressed, this, [this] { login(); });
    connect(_passwordField->lineEdit(), &QLineEdit::returnPressed, this, [this] { login(); });

    _loginButton = new QPushButton(QStringLiteral("وارد شوید"), card);
    _loginButton->setObjectName(QStringLiteral("loginButton"));
    _loginButton->setFixedSize(176, 48);
    _loginButton->setCursor(Qt::PointingHandCursor);
    _loginButton->setFont(FontStyles::style(FontStyles::SemiBold, 14, Qt::white).font);
    _loginButton->setStyleSheet(StyleSheet(QStringLiteral("QPushButton"))
                                    .background(Palette::Violet)
                                    .color(Palette::White)
                                    .noBorder()
                                    .radius(8));
    auto *shadow = new QGraphicsDropShadowEffect(_loginButton);
    shadow->setColor(Palette::withAlpha(Palette::Violet, 0x40));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 6);
    _loginButton->setGraphicsEffect(shadow);
    // A layout inside the button itself centres the hidden spinner over it. While loading, the
    // text is cleared so that only the spinner shows.
    auto *buttonLayout = new QVBoxLayout(_loginButton);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    _spinner = new CircularProgress(_loginButton, 22, Qt::white, Qt::transparent, 2);
    _spinner->hide();
    buttonLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    connect(_loginButton, &QPushButton::clicked, this, [this] { login(); });
    column->addWidget(_loginButton, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    const QString linkStyle = StyleSheet(QStringLiteral("QPushButton"))
                                  .noBorder()
                                  .color(Palette::Violet)
                                  .background(Qt::transparent)
                                  .rule(QStringLiteral("QPushButton:disabled"))
                                  .color(Palette::BadgeGrey);
    _registerButton = new QPushButton(QStringLiteral("مؤسسه جدید هستید؟ ثبت\u200Cنام کنید"), card);
    _registerButton->setObjectName(QStringLiteral("registerButton"));
    _recoverButton = new QPushButton(QStringLiteral("فراموشی رمز عبور"), card);
    _recoverButton->setObjectName(QStringLiteral("recoverButton"));
    for (QPushButton *link : {_registerButton, _recoverButton}) {
        link->setStyleSheet(linkStyle);
        link->setFont(FontStyles::style(FontStyles::Regular, 14, Qt::black).font);
        column->addWidget(link, 0, Qt::AlignHCenter);
    }
    Links::bind(_registerButton, Links::registerInstitutePage());
    Links::bind(_recoverButton, Links::passwordRecoveryPage(QStringLiteral("portal")));
    // These are read after bind, so they record whether each link could open at all. _loading
    // later re-enables only a link that was enabled here.
    _registerOpens = _registerButton->isEnabled();
    _recoverOpens = _recoverButton->isEnabled();
    column->addStretch(1);
}

bool LoginPage::validate()
{
    // Whitespace counts as empty: a user name of three spaces fails here, though a non-blank one
    // is sent untrimmed. Checking stops at the first empty field, so only one field shows an error
    // at a time.
    if (_userName.trimmed().isEmpty()) {
        _userNameField->setError();
        return false;
    }
    if (_password.trimmed().isEmpty()) {
        _passwordField->setError();
        return false;
    }
    return true;
}

void LoginPage::_loading(bool loading)
{
    // When PageGuard::isShown(this) is false the call changes nothing, _isLoading included.
    if (!PageGuard::isShown(this))
        return;
    _isLoading = loading;
    _loginButton->setText(loading ? QString() : QStringLiteral("وارد شوید"));
    _loginButton->setEnabled(!loading);
    _spinner->setVisible(loading);
    _registerButton->setEnabled(_registerOpens && !loading);
    _recoverButton->setEnabled(_recoverOpens && !loading);
}

QCoro::Task<> LoginPage::login()
{
    // Each co_await below can outlast the page. The guard is tested right after each one, and a
    // false guard ends the coroutine before any member is touched.
    const PageGuard guard(this);
    // Enter in a field still reaches here while the button is disabled, so _isLoading stops a
    // second request from starting.
    if (_isLoading || !validate())
        co_return;
    _loading(true);
    const QString url = Addresses::BaseUrl + QStringLiteral("api/auth/login");
    JsonHttpClient client(url, [](bool) {});
    Json body = Json::object();
    body["userName"] = JsonText::toStd(_userName);
    body["password"] = JsonText::toStd(_password);

    std::optional<SignInAnswer> account;
    std::optional<QString> message;
    bool failed = false;
    try {
        const Json answer = co_await client.sendJsonRequest(body, this, false);
        account = SignInAnswer::fromJson(answer, &message);
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        ShowToastError::showError(e, this);
        failed = true;
    }
    // The password is not kept around longer than the request needs it.
    body.clear();
    if (!guard)
        co_return;
    // The catch already showed the error toast, so only the button state is left to restore.
    if (failed) {
        _loading(false);
        co_return;
    }
    if (!account) {
        // fromJson gave no account: the message it set is shown, or SignInFailedText if it set
        // none.
        ShowToastError::showUnSuccess(message.value_or(SignInFailedText), this);
        _loading(false);
        co_return;
    }

    // The account is stored before any navigation. If storing fails, the user stays on this page
    // with StoreFailedText and can try again.
    const bool stored = co_await storeAccountOrLog(*account, "Sign-in could not be stored:");
    if (!guard)
        co_return;
    if (!stored) {
        ShowToastError::showUnSuccess(StoreFailedText, this);
        _loading(false);
        co_return;
    }

    QWidget *home = nullptr;
    // No employeeId means the institute itself signed in and gets the menu list. An employee who
    // is a branch admin gets the branch home, and any other employee gets the teacher menu, which
    // also takes the employeeId. For example, employeeId 7 with isBranchAdmin false leads to
    // teacherMenuPage(instituteId, 7).
    if (!account->employeeId) {
        ShowToastError::showSuccess(QStringLiteral("ورود موسسه موفق بود"), this);
        home = FirstPages::menuListPage(account->instituteId);
    } else if (account->isBranchAdmin) {
        ShowToastError::showSuccess(QStringLiteral("ورود ادمین شعبه موفق بود"), this);
        home = FirstPages::branchHomePage(account->instituteId);
    } else {
        ShowToastError::showSuccess(QStringLiteral("ورود استاد موفق بود"), this);
        home = FirstPages::teacherMenuPage(account->instituteId, *account->employeeId);
    }
    _loading(false);
    // Without a navigator nothing would take the new page, so it is deleted rather than left
    // without a parent.
    if (Navigator *navigator = navigatorKey())
        navigator->pushReplacement(home);
    else
        delete home;
}
