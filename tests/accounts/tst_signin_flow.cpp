/*
 * Drives sign-in end to end against a fake server. A wrong password must raise exactly one error
 * toast and keep the login page on top. The right password must then open the administrator's hub
 * with the institute id from the reply, store the token as the access token and send it as a
 * bearer header on later requests.
 */
#include "AccountsFixture.h"

#include "Activity/ShowMenuListPage.h"

// From a fresh start to the administrator's hub, as a user goes.
class SignInFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSignInAndLandOnTheHub()
    {
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        // Only the pair admin and pass succeeds. Any other body gets a 401 with a message,
        // including one that lacks either key, since a missing key reads as an empty string.
        server.on("POST", "/api/auth/login", [](const FakeRequest &request) {
            const Json body = request.json();
            if (body.value("userName", "") != "admin" || body.value("password", "") != "pass")
                return FakeResponse::json(Json{{"message", "نام کاربری یا رمز عبور اشتباه است."}}, 401);
            return FakeResponse::json(Json{{"token", "tok-admin"}, {"user", {{"instituteId", 3}, {"name", "نور"}}}});
        });
        TestApp app;
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        QWidget *login = app.navigator()->topPage();
        typeInto(login, "userNameField", "admin");
        typeInto(login, "passwordField", "wrong");
        QTest::mouseClick(findButton(login, "loginButton"), Qt::LeftButton);
        // QTRY waits for the asynchronous reply. The plain QCOMPARE after it then checks that the
        // page stayed put once the failure was handled.
        QTRY_COMPARE(app.errorToasts().size(), 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));

        // The same login widget is reused, so only the password is retyped and the user name stays
        // from the first attempt.
        typeInto(login, "passwordField", "pass");
        QTest::mouseClick(findButton(login, "loginButton"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("ShowMenuListPage"));
        auto *hub = qobject_cast<ShowMenuListPage *>(app.navigator()->topPage());
        QCOMPARE(hub->instituteId, 3);
        QCOMPARE(app.credentials().values.value("access_token"), QStringLiteral("tok-admin"));
        // Requests after sign-in carry the token; the app bar's poll is one of them.
        QTRY_VERIFY(!server.allRequests().isEmpty() && server.allRequests().last().isUnreadPoll());
        QCOMPARE(server.allRequests().last().header("Authorization"), QByteArray("Bearer tok-admin"));
    }
};

QTEST_MAIN(SignInFlowTest)
#include "tst_signin_flow.moc"
