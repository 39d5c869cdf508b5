/*
 * Walks an institute administrator through the account centre from end to end, against a fake
 * server scripted with the profile, mobile update, password change, notification list and
 * mark-as-read routes. The path runs from the hub to the account centre, the profile edit, the
 * password change, back to the hub, into the notifications and out again, and ends with sign-out
 * on the login page. Every step waits for the navigator's top page before touching it, since each
 * page is reached through a click.
 */
#include "AccountsFixture.h"

#include "Activity/ShowMenuListPage.h"
#include "Activity/TeacherNotificationsPage.h"
#include "Component/ListBody.h"
#include "Message/SnackBar.h"

// The account centre as the institute administrator goes through it, from the hub to the
// sign-in page.
class AccountFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void adminWalksThroughTheAccountCentre()
    {
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        server.on(
            "GET", "/api/institute-profile",
            FakeResponse::json({{"name", "موسسه نمونه"}, {"nationalCode", "0012345678"}, {"mobile", "09120000000"}}));
        server.on("PUT", "/api/institute-profile/mobile", FakeResponse::json({{"message", "ok"}}));
        server.on("POST", "/api/auth/change-password", FakeResponse::json({{"message", "رمز عبور تغییر کرد."}}));
        server.on("GET", "/api/notifications",
                  FakeResponse::json({{"items", Json::array({{{"appNotificationId", 7}, {"title", "اعلان تازه"}}})}}));
        // Any numeric notification id matches this route, so the id a tap sends can be read from
        // the recorded request path.
        server.onMatch("POST", QRegularExpression("/api/notifications/([0-9]+)/read"),
                       [](const FakeRequest &) { return FakeResponse::json(Json::object()); });

        // The window is 600 by 900.
        TestApp app(QSize(600, 900));
        app.credentials().values["access_token"] = "t";
        app.preferences().values = {{"isLogin", "true"}, {"instituteId", "12"}, {"instituteName", "موسسه نمونه"}};
        auto *hub = new ShowMenuListPage(12);
        app.setPage(hub);

        QTest::mouseClick(findButton(hub, "appBarProfile"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("AccountCenterPage"));
        QWidget *centre = app.navigator()->topPage();

        QTest::mouseClick(findButton(centre, "contactTile"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("InstituteProfilePage"));
        QWidget *profile = app.navigator()->topPage();
        QTRY_COMPARE(findField(profile, "mobileField")->text(), QStringLiteral("09120000000"));
        // The mobile number is typed in Persian digits, and the request body checked below must
        // carry ASCII digits, so saving converts them.
        typeInto(profile, "mobileField", "۰۹۱۲۳۴۵۶۷۸۹");
        QTest::mouseClick(findButton(profile, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY(SnackBar::current(profile));
        QCOMPARE(server.lastRequest().body, QByteArray(R"({"mobile":"09123456789"})"));
        QTest::mouseClick(findButton(profile, "appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(app.navigator()->topPage(), centre);

        QTest::mouseClick(findButton(centre, "passwordTile"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("ChangePasswordPage"));
        QWidget *password = app.navigator()->topPage();
        typeInto(password, "currentPasswordField", "demo1234");
        typeInto(password, "newPasswordField", "fresh-pass");
        typeInto(password, "repeatPasswordField", "fresh-pass");
        QTest::mouseClick(findButton(password, "saveButton"), Qt::LeftButton);
        // A successful change pops back to the account centre on its own and shows the server's
        // message as a success toast.
        QTRY_COMPARE(app.navigator()->topPage(), centre);
        QCOMPARE(app.successToasts().last(), QStringLiteral("رمز عبور تغییر کرد."));

        QTest::mouseClick(findButton(centre, "appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(app.navigator()->topPage(), hub);
        QTest::mouseClick(findButton(hub, "appBarNotifications"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("TeacherNotificationsPage"));
        auto *notifications = qobject_cast<TeacherNotificationsPage *>(app.navigator()->topPage());
        QTRY_VERIFY(notifications->body()->card(0));
        // Requests are cleared first, so the list holds only what the card tap causes: two
        // requests, the first marking notification 7 as read.
        server.clearRequests();
        QTest::mouseClick(notifications->body()->card(0), Qt::LeftButton);
        QVERIFY(server.waitForRequests(2));
        QCOMPARE(server.requests().first().path, QStringLiteral("/api/notifications/7/read"));
        QTRY_VERIFY(!notifications->isLoading());
        QTest::mouseClick(findButton(notifications, "appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(app.navigator()->topPage(), hub);

        QTest::mouseClick(findButton(hub, "appBarProfile"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("AccountCenterPage"));
        // Signing out from a freshly opened centre must leave LoginPage alone on the stack, with
        // the credentials emptied.
        QTest::mouseClick(findButton(app.navigator()->topPage(), "signOutButton"), Qt::LeftButton);
        QTRY_VERIFY(overlayButton(app, "confirmAccept"));
        QTest::mouseClick(overlayButton(app, "confirmAccept"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app.navigator()->depth(), 1);
        QTRY_VERIFY(app.credentials().values.isEmpty());
    }
};

QTEST_MAIN(AccountFlowTest)
#include "tst_accountflow.moc"
