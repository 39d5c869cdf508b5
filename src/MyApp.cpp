#include "MyApp.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include "Activity/FirstPages.h"
#include "Component/AppUpdateGate.h"
#include "Component/FocusMark.h"
#include "Component/ResponsiveLayout.h"
#include "Message/CircularProgress.h"
#include "Message/ShowToastError.h"
#include "Message/ToastHost.h"
#include "Platform/Accessibility.h"
#include "Platform/AppFonts.h"
#include "Platform/CredentialStore.h"
#include "Platform/FocusReturn.h"
#include "Platform/Log.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/PrivateFiles.h"
#include "Platform/QtTranslations.h"
#include "Server/AccountSession.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/WindowReports.h"

FirstPage decideFirstPage(const StoredAccountState &state)
{
    const bool isLogin = state.isLogin.value_or(false);
    const bool isTeacher = state.isTeacher.value_or(false);
    const int instituteId = state.instituteId.value_or(0);
    const int employeeId = state.employeeId.value_or(0);
    const bool isBranchAdmin = state.isBranchAdmin.has_value() ? *state.isBranchAdmin : (!isTeacher && employeeId > 0);

    if (!isLogin || !state.hasToken || instituteId == 0)
        return {FirstPage::Kind::Login, 0, 0};
    if (isTeacher)
        return employeeId != 0 ? FirstPage{FirstPage::Kind::TeacherMenu, instituteId, employeeId}
                               : FirstPage{FirstPage::Kind::Login, 0, 0};
    if (isBranchAdmin)
        return {FirstPage::Kind::BranchHome, instituteId, 0};
    return {FirstPage::Kind::MenuList, instituteId, 0};
}

namespace {
QWidget *buildFirstPage(const FirstPage &choice)
{
    switch (choice.kind) {
    case FirstPage::Kind::TeacherMenu:
        return FirstPages::teacherMenuPage(choice.instituteId, choice.employeeId);
    case FirstPage::Kind::BranchHome:
        return FirstPages::branchHomePage(choice.instituteId);
    case FirstPage::Kind::MenuList:
        return FirstPages::menuListPage(choice.instituteId);
    case FirstPage::Kind::Login:
        break;
    }
    return FirstPages::loginPage();
}

// Where a sign-out for `context` shows the sign-in page: the application's navigator, else the
// one holding the page that asked while it is shown.
Navigator *navigatorFor(QWidget *context)
{
    if (Navigator *navigator = navigatorKey())
        return navigator;
    if (!PageGuard::isShown(context))
        return nullptr;
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w))
            return navigator;
    }
    return nullptr;
}
} // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(Title);
    setLayoutDirection(Qt::RightToLeft);
    setFont(AppFonts::font(QStringLiteral("YekanBakh"), 14));
    setMinimumSize(SmallestSize);
    // The focused control shows it, whoever put the focus there.
    FocusMark::follow();
    // Before any widget is asked for its interface: the reader's roles, and the focus kept in
    // its place when the control that had it goes.
    Accessibility::install();
    FocusReturn::follow();

    _navigator = new Navigator;
    _frame = new ResponsiveLayout(_navigator);
    _gate = new AppUpdateGate(QStringLiteral("institute"), QStringLiteral(INSTITUTE_PACKAGE_ID), Addresses::BaseUrl,
                              _frame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_gate);
    _toastHost = new ToastHost(this, _navigator);

    WindowReports::Reports reports;
    // A failure is shown only while the page that asked is; the end of the session is told on
    // the sign-in page that replaced it.
    reports.failed = [](const std::exception &failure, QWidget *context, bool sessionEnded) {
        ShowToastError::showError(failure, sessionEnded && navigatorKey() ? navigatorKey() : context);
    };
    // A sign-out, however it came, ends on the sign-in page.
    reports.signingOut = [](QWidget *context) -> std::function<void()> {
        const QPointer<Navigator> navigator = navigatorFor(context);
        return [navigator] {
            if (navigator)
                navigator->pushAndRemoveUntil(FirstPages::loginPage());
        };
    };
    WindowReports::install(std::move(reports));
    _navigator->push(new SplashScreen);
}

MyApp::~MyApp()
{
    WindowReports::install({});
}

QRect MyApp::openingGeometry(const QRect &available)
{
    const QSize room = (available.size() - FrameAllowance).expandedTo(QSize(1, 1));
    const QSize size = OpenSize.boundedTo(room);
    QRect geometry(QPoint(), size);
    geometry.moveCenter(available.center());
    // The title bar stands above the client area: the whole frame is centred.
    geometry.translate(0, (FrameAllowance.height() - FrameAllowance.width()) / 2);
    return geometry;
}

void MyApp::openWithin(const QRect &available)
{
    const QRect geometry = openingGeometry(available);
    setMinimumSize(SmallestSize.boundedTo(geometry.size()));
    setGeometry(geometry);
}

void MyApp::prepareApplication(QApplication &application)
{
    QApplication::setOrganizationName(QStringLiteral("vesk"));
    QApplication::setApplicationName(QStringLiteral("institute"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PrivateFiles::removeLeftovers();
    if (!AppFonts::registerFonts())
        qCDebug(lcApp) << "The embedded Persian font is missing; using the system's fonts.";
    if (!QtTranslations::install(&application))
        qCDebug(lcApp) << "Qt's Persian translations are missing; Qt's own texts stay English.";
}

MyApp *MyApp::openWindow()
{
    auto *window = new MyApp;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (const QScreen *screen = window->screen())
        window->openWithin(screen->availableGeometry());
    else
        window->resize(OpenSize);
    return window;
}

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new CircularProgress(this), 0, Qt::AlignCenter);
    _checkLogin();
}

QCoro::Task<> SplashScreen::_checkLogin()
{
    const PageGuard guard(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(PauseMs));

    // A store that cannot be read counts as signed out: the sign-in page is always safe.
    StoredAccountState state;
    try {
        AppPreferences &preferences = AppPreferences::instance();
        state.isLogin = preferences.getBool(PrefKeys::IsLogin);
        state.isTeacher = preferences.getBool(PrefKeys::IsTeacher);
        state.isBranchAdmin = preferences.getBool(PrefKeys::IsBranchAdmin);
        state.instituteId = preferences.getInt(PrefKeys::InstituteId);
        state.employeeId = preferences.getInt(PrefKeys::EmployeeId);
        if (state.isLogin.value_or(false)) {
            // A token an earlier build kept under another name is moved first. Only for a
            // signed-in user: after a sign-out an entry of that name is no longer ours.
            try {
                co_await CredentialStore::instance().adoptFormerEntry(AccessTokenKey);
            } catch (const std::exception &e) {
                qCDebug(lcApp).noquote() << "Start-up could not move the stored token:" << e.what();
            }
        }
        const std::optional<QString> token = co_await CredentialStore::instance().read(AccessTokenKey);
        state.hasToken = token.has_value() && !token->isEmpty();
    } catch (const std::exception &e) {
        qCDebug(lcApp).noquote() << "Start-up could not read the stored account:" << e.what();
        state = {};
    }
    if (!guard)
        co_return;
    Navigator *navigator = navigatorKey();
    if (!navigator || !navigator->holds(this))
        co_return;
    navigator->pushReplacement(buildFirstPage(decideFirstPage(state)));
}
