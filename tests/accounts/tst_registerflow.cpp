/*
 * Runs end-to-end flows starting from the real LoginPage: registering a new institute through both
 * policy documents and the code step, recovering a password back to the login, and locking the
 * login page's links while a sign-in is pending. Each test gets a fresh clock, fake server and app
 * from init. top() always reads the navigator's current page, so it follows every push and pop.
 */
#include "VerificationFixture.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

#include "Activity/LegalDocumentPage.h"
#include "Activity/LoginPage.h"
#include "Activity/ShowMenuListPage.h"

// A new user registers from the login page, and a known user recovers the password, as
// they would by hand.
class RegisterFlowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;

    QWidget *top() const { return app->navigator()->topPage(); }

    // The document page enables its read button only after its scroll area reaches the bottom. The
    // helper scrolls to the maximum, presses read, and expects to land back on the registration
    // page.
    void readTopDocument()
    {
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LegalDocumentPage"));
        QWidget *reader = top();
        QScrollBar *bar = reader->findChild<QScrollArea *>(QStringLiteral("documentScroll"))->verticalScrollBar();
        // Waits for the reader to be shown so the scroll range is laid out before the maximum is
        // read.
        QTRY_VERIFY(reader->isVisible());
        bar->setValue(bar->maximum());
        QTRY_VERIFY(findButton(reader, "readButton")->isEnabled());
        press(reader, "readButton");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RegisterInstitutePage"));
    }

private Q_SLOTS:
    void init()
    {
        TestClock::install();
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        app->setPage(new LoginPage);
    }
    void cleanup()
    {
        app.reset();
        server.reset();
        TestClock::uninstall();
    }

    void aNewInstituteRegistersAndLandsOnItsHubAlone()
    {
        server->on("POST", "/api/auth/register-institute/send-code", FakeResponse::json({{"challengeId", "c-9"}}));
        server->on("POST", "/api/auth/register-institute",
                   FakeResponse::json({{"token", "tok-new"}, {"user", {{"instituteId", 12}, {"name", "نور"}}}}));
        press(top(), "registerButton");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RegisterInstitutePage"));
        QWidget *page = top();
        // Both the terms and the privacy document are read before the accept box becomes enabled.
        press(page, "termsTile");
        readTopDocument();
        press(page, "privacyTile");
        readTopDocument();
        auto *box = page->findChild<QCheckBox *>(QStringLiteral("acceptBox"));
        QTRY_VERIFY(box->isEnabled());
        box->click();
        press(page, "continueButton");
        QTRY_VERIFY(findNamed<OutlinedTextField>(page, "mobileField"));

        typeInto(page, "mobileField", QStringLiteral("09121234567"));
        typeInto(page, "instituteNameField", QStringLiteral("نور"));
        typeInto(page, "userNameField", QStringLiteral("noor"));
        typeInto(page, "passwordField", QStringLiteral("secret1"));
        typeInto(page, "nationalCodeField", QStringLiteral("1234567891"));
        press(page, "sendCodeButton");
        QTRY_VERIFY(findNamed<OutlinedTextField>(page, "codeField")->isVisible());
        // typeKeys sends real key presses; the Persian-digit code goes out as "444444", as the
        // last check shows.
        typeKeys(page, "codeField", QStringLiteral("۴۴۴۴۴۴"));
        QTest::keyClick(findNamed<OutlinedTextField>(page, "codeField")->lineEdit(), Qt::Key_Return);

        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowMenuListPage"));
        // Depth 1 means the login page was replaced, not covered, so the hub is alone on the
        // stack.
        QCOMPARE(app->navigator()->depth(), 1);
        QCOMPARE(static_cast<ShowMenuListPage *>(top())->instituteId, 12);
        QCOMPARE(app->credentials().values.value(QStringLiteral("access_token")), QStringLiteral("tok-new"));
        QCOMPARE(app->preferences().getString(QStringLiteral("instituteName")),
                 std::optional<QString>(QStringLiteral("نور")));
        // value(0) gives an empty request if none reached the path, so the comparison fails
        // instead of crashing.
        QCOMPARE(requestsTo(*server, "/api/auth/register-institute").value(0).json()["verificationCode"],
                 Json("444444"));
    }

    void aUserRecoversThePasswordAndIsBackOnTheLogin()
    {
        server->on("POST", "/api/auth/password-recovery/send-code",
                   FakeResponse::json({{"challengeId", "r-1"}, {"maskedMobile", "0912***6789"}}));
        server->on("POST", "/api/auth/password-recovery/verify-code", FakeResponse::json(Json::object()));
        server->on("POST", "/api/auth/password-recovery/reset", FakeResponse::json(Json::object()));
        press(top(), "recoverButton");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("PasswordRecoveryPage"));
        QWidget *page = top();
        typeInto(page, "userNameField", QStringLiteral("admin"));
        typeInto(page, "mobileField", QStringLiteral("09121236789"));
        QTest::keyClick(findNamed<OutlinedTextField>(page, "mobileField")->lineEdit(), Qt::Key_Return);
        // The masked mobile keeps its order inside the Persian line.
        QTRY_COMPARE(labelText(page, "sentToLine"), QStringLiteral("کد ارسال\u200Cشده به \u20660912***6789\u2069"));
        typeInto(page, "codeField", QStringLiteral("123456"));
        QTest::keyClick(findNamed<OutlinedTextField>(page, "codeField")->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(findNamed<OutlinedTextField>(page, "newPasswordField")->isVisible());
        typeInto(page, "newPasswordField", QStringLiteral("newpass"));
        typeInto(page, "repeatField", QStringLiteral("newpass"));
        QTest::keyClick(findNamed<OutlinedTextField>(page, "repeatField")->lineEdit(), Qt::Key_Return);
        // The successful reset pops back to the login page, and depth 1 shows nothing else is left
        // on the stack.
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app->successToasts().last(), QStringLiteral("رمز عبور تغییر کرد؛ با رمز جدید وارد شوید."));
        QCOMPARE(app->navigator()->depth(), 1);
    }

    void theLinksWaitWhileSigningIn()
    {
        // The 300 ms delay keeps the sign-in pending long enough to see both links disabled, then
        // enabled again after the refusal.
        server->on("POST", "/api/auth/login", FakeResponse::json({{"message", "نه"}}).withDelay(300));
        QWidget *login = top();
        typeInto(login, "userNameField", QStringLiteral("ali"));
        typeInto(login, "passwordField", QStringLiteral("secret"));
        press(login, "loginButton");
        QTRY_VERIFY(!findButton(login, "registerButton")->isEnabled());
        QVERIFY(!findButton(login, "recoverButton")->isEnabled());
        QTRY_VERIFY(findButton(login, "registerButton")->isEnabled());
        QVERIFY(findButton(login, "recoverButton")->isEnabled());
    }
};

QTEST_MAIN(RegisterFlowTest)
#include "tst_registerflow.moc"
