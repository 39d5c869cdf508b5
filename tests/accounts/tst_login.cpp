/*
 * Drives LoginPage inside a TestApp against a FakeServer stubbed on LoginPath. It checks what the
 * page sends, which page ends on top of the navigator, which toasts appear, and what lands in the
 * preferences and credentials stores. Each slot gets a fresh server, points Addresses at it, then
 * builds the app and installs a new LoginPage; cleanup drops the app before the server.
 * Data-driven slots pair an _data table with a body that fetches its columns by name, and signIn
 * is the shared way to fill the form and press the login button.
 */
#include "AccountsFixture.h"

#include "Activity/BranchHomePage.h"
#include "Activity/LoginPage.h"
#include "Activity/PasswordRecoveryPage.h"
#include "Activity/ShowMenuListPage.h"

namespace {
// The one endpoint every sign-in test stubs; the page is expected to POST the credentials here.
const QString LoginPath = QStringLiteral("/api/auth/login");

// Builds a successful reply: the fixed token "tok-1" plus the given text parsed as the user
// object, so a row supplies only the user part. The token is what roleDecidesKeysAndHome reads
// back from the credentials store.
Json answerWith(const char *userJson)
{
    Json answer = Json::object();
    answer["token"] = "tok-1";
    answer["user"] = Json::parse(userJson);
    return answer;
}
} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;
    // Set to a new LoginPage in each init and handed to app->setPage; the tests only read it.
    LoginPage *page = nullptr;

    // An empty argument skips typing, so that field stays as the fresh page left it, while
    // whitespace such as "   " is still typed. The click always happens, so rows that fail
    // validation run the same path as a real press.
    void signIn(const QString &user, const QString &password)
    {
        if (!user.isEmpty())
            typeInto(page, "userNameField", user);
        if (!password.isEmpty())
            typeInto(page, "passwordField", password);
        QTest::mouseClick(findButton(page, "loginButton"), Qt::LeftButton);
    }

private Q_SLOTS:
    // The base URL is set before TestApp is built, so the page under test talks to this test's
    // server.
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        page = new LoginPage;
        app->setPage(page);
    }
    // Tears down in reverse order of creation: app first, then server.
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    // What is typed before any click lands in the user-name field.
    void opensWithTheUserNameFocused()
    {
        QWidget *edit = findField(page, "userNameField")->lineEdit();
        QTRY_COMPARE(app->window()->focusWidget(), edit);
    }

    // The error columns give the text each field must show, with "" meaning none. Whitespace-only
    // input counts as empty, and with both fields empty only the user-name error appears.
    void emptyFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty: user name first") << ""
                                                     << "" << LoginPage::UserNameError << "";
        QTest::newRow("blank user name") << "   "
                                         << "pw" << LoginPage::UserNameError << "";
        QTest::newRow("blank password") << "ali"
                                        << "  "
                                        << "" << LoginPage::PasswordError;
    }

    void emptyFieldsSendNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, userError);
        QFETCH(QString, passwordError);
        signIn(user, password);
        QCOMPARE(page->findChild<InputStyles *>("userNameField")->shownError(), userError);
        QCOMPARE(page->findChild<InputStyles *>("passwordField")->shownError(), passwordError);
        // Letting pending network work settle first means a request sent late would still be
        // counted and fail the zero check.
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(server->requestCount(), 0);
        QVERIFY(app->toasts().isEmpty());
    }

    void sendsTheFieldsUntrimmed()
    {
        server->on("POST", LoginPath, FakeResponse::json(Json::object(), 200));
        signIn(" ali ", " p w ");
        QVERIFY(server->waitForRequests(1));
        const FakeRequest request = server->lastRequest();
        // Compared byte for byte: the spaces in " ali " and " p w " survive, userName comes before
        // password, and there is no whitespace between tokens.
        QCOMPARE(request.body, QByteArray(R"({"userName":" ali ","password":" p w "})"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // No Authorization header is expected on the sign-in request itself.
        QVERIFY(!request.hasHeader("Authorization"));
    }

    // Each row maps a user object to the expected home page, success toast and the exact set of
    // preference keys. No employeeId, absent or null, means institute administrator, with
    // instituteName taken from name and null giving "". An employeeId with typeEmployee 1 or role
    // exactly "BranchAdmin" means branch admin. Any other employee is a teacher, who gets no
    // branchId key.
    void roleDecidesKeysAndHome_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QVariantMap>("keys");
        // Three success toasts, one per kind of account; the administrator's text is held in
        // admin.
        const QString admin = "ورود موسسه موفق بود", branch = "ورود ادمین شعبه موفق بود",
                      teacher = "ورود استاد موفق بود";
        QTest::newRow("institute administrator")
            << QByteArray(R"({"instituteId":5,"name":"نور"})") << "ShowMenuListPage" << admin
            << QVariantMap{{"isLogin", true},
                           {"instituteId", 5},
                           {"isTeacher", false},
                           {"isBranchAdmin", false},
                           {"instituteName", "نور"}};
        // A numeric lastName is ignored for an administrator, while the same value on a staff
        // member fails the sign-in in failedSignInsStoreNothing.
        QTest::newRow("an administrator's lastName is not read")
            << QByteArray(R"({"instituteId":5,"name":"نور","lastName":7})") << "ShowMenuListPage" << admin
            << QVariantMap{{"isLogin", true},
                           {"instituteId", 5},
                           {"isTeacher", false},
                           {"isBranchAdmin", false},
                           {"instituteName", "نور"}};
        QTest::newRow("employeeId null is the administrator")
            << QByteArray(R"({"instituteId":5,"employeeId":null,"name":null})") << "ShowMenuListPage" << admin
            << QVariantMap{{"isLogin", true},
                           {"instituteId", 5},
                           {"isTeacher", false},
                           {"isBranchAdmin", false},
                           {"instituteName", ""}};
        QTest::newRow("typeEmployee 1")
            << QByteArray(
                   R"({"instituteId":5,"employeeId":8,"name":"سارا","lastName":"ک","role":"x","typeEmployee":1,"branchIds":[7,9]})")
            << "BranchHomePage" << branch
            << QVariantMap{{"isLogin", true},         {"instituteId", 5}, {"isTeacher", false},
                           {"isBranchAdmin", true},   {"employeeId", 8},  {"employeeName", "سارا"},
                           {"employeeLastName", "ک"}, {"branchId", 7}};
        // branchId is the first numeric entry, truncated: ["a",9.7,3] skips "a" and turns 9.7 into
        // 9. Missing names are written as "".
        QTest::newRow("role BranchAdmin, first numeric branch")
            << QByteArray(R"({"instituteId":5,"employeeId":8,"role":"BranchAdmin","branchIds":["a",9.7,3]})")
            << "BranchHomePage" << branch
            << QVariantMap{{"isLogin", true}, {"instituteId", 5},   {"isTeacher", false},     {"isBranchAdmin", true},
                           {"employeeId", 8}, {"employeeName", ""}, {"employeeLastName", ""}, {"branchId", 9}};
        // branchIds null still yields a branch admin, with branchId written as 0.
        QTest::newRow("branch admin without branches")
            << QByteArray(R"({"instituteId":5,"employeeId":8,"typeEmployee":1,"branchIds":null})") << "BranchHomePage"
            << branch
            << QVariantMap{{"isLogin", true}, {"instituteId", 5},   {"isTeacher", false},     {"isBranchAdmin", true},
                           {"employeeId", 8}, {"employeeName", ""}, {"employeeLastName", ""}, {"branchId", 0}};
        // The role match is case-sensitive, so "branchadmin" with typeEmployee 0 falls through to
        // teacher.
        QTest::newRow("role in another case is a teacher")
            << QByteArray(R"({"instituteId":5,"employeeId":8,"role":"branchadmin","typeEmployee":0,"branchIds":[4]})")
            << "ShowTeacherMenuPage" << teacher
            << QVariantMap{{"isLogin", true}, {"instituteId", 5},   {"isTeacher", true},     {"isBranchAdmin", false},
                           {"employeeId", 8}, {"employeeName", ""}, {"employeeLastName", ""}};
    }

    void roleDecidesKeysAndHome()
    {
        QFETCH(QByteArray, user);
        QFETCH(QString, home);
        QFETCH(QString, toast);
        QFETCH(QVariantMap, keys);
        // Left by an earlier account: the clearing removes them, the gate's key stays.
        app->preferences().values = {{"branchId", "99"}, {"employeeName", "old"}, {"app_update_v1_x", "kept"}};
        server->on("POST", LoginPath, FakeResponse::json(answerWith(user.constData())));
        signIn("ali", "secret");
        // QTRY because navigation follows the asynchronous reply.
        QTRY_COMPARE(topPageName(app->navigator()), home);
        QCOMPARE(app->navigator()->depth(), 1); // the login page was replaced
        QCOMPARE(app->successToasts(), QStringList{toast});
        QCOMPARE(app->credentials().values.value("access_token"), QStringLiteral("tok-1"));
        // Kept as text, as the INI file keeps every value.
        QMap<QString, QString> expected{{"app_update_v1_x", "kept"}};
        // Each expected value becomes its QVariant text, so true becomes "true" and 5 becomes "5".
        // The stale "99" branchId and "old" employeeName are left out, so a row passes only if
        // they were cleared or overwritten.
        for (auto key = keys.cbegin(); key != keys.cend(); ++key)
            expected.insert(key.key(), key->toString());
        QCOMPARE(app->preferences().values, expected);
    }

    // The token arrives as the JSON number 12345 and must be stored as the text "12345".
    void aTokenOfAnyTypeIsStoredInItsTextForm()
    {
        server->on(
            "POST", LoginPath,
            FakeResponse::bytes(R"({"token":12345,"user":{"instituteId":5,"name":"x"}})", 200, "application/json"));
        signIn("ali", "secret");
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowMenuListPage"));
        QCOMPARE(app->credentials().values.value("access_token"), QStringLiteral("12345"));
    }

    // Each reply must end in exactly one error toast. A server message wins when present. A 401
    // without one gets its own fixed text, and other unusable 200 replies get a generic text. A
    // well-formed reply with a wrongly typed field (string instituteId, numeric staff lastName,
    // scalar branchIds) gets a separate unreadable-reply text.
    void failedSignInsStoreNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("401 with the server's text") << 401 << QByteArray(R"({"message":"رمز اشتباه"})") << "رمز اشتباه";
        QTest::newRow("401 without text") << 401 << QByteArray("") << "نام کاربری یا رمز عبور اشتباه است.";
        QTest::newRow("empty body") << 200 << QByteArray("") << "خطا در ورود";
        QTest::newRow("message without token") << 200 << QByteArray(R"({"message":"حساب غیرفعال"})") << "حساب غیرفعال";
        QTest::newRow("empty token") << 200 << QByteArray(R"({"token":"","user":{"instituteId":5}})") << "خطا در ورود";
        QTest::newRow("null token") << 200 << QByteArray(R"({"token":null,"user":{"instituteId":5}})") << "خطا در ورود";
        QTest::newRow("user not an object") << 200 << QByteArray(R"({"token":"t","user":[1]})") << "خطا در ورود";
        QTest::newRow("mistyped institute")
            << 200 << QByteArray(R"({"token":"t","user":{"instituteId":"5"}})") << "پاسخ سرور قابل خواندن نبود.";
        QTest::newRow("a staff member's lastName not text")
            << 200 << QByteArray(R"({"token":"t","user":{"instituteId":5,"employeeId":3,"lastName":7}})")
            << "پاسخ سرور قابل خواندن نبود.";
        QTest::newRow("mistyped branches")
            << 200
            << QByteArray(R"({"token":"t","user":{"instituteId":5,"employeeId":3,"typeEmployee":1,"branchIds":7}})")
            << "پاسخ سرور قابل خواندن نبود.";
    }

    void failedSignInsStoreNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        // A pre-seeded key that a failed sign-in must leave alone; the key check at the end
        // expects it to be the only one.
        app->preferences().values = {{"app_update_v1_x", "kept"}};
        server->on("POST", LoginPath, FakeResponse::bytes(body, status, "application/json"));
        signIn("ali", "secret");
        QTRY_COMPARE(app->errorToasts(), QStringList{toast});
        // The button re-enables once the reply is handled, so waiting for it keeps the state
        // checks from running mid-request.
        QTRY_VERIFY(findButton(page, "loginButton")->isEnabled());
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QVERIFY(app->credentials().values.isEmpty());
        QCOMPARE(app->preferences().values.keys(), QStringList{"app_update_v1_x"});
        QCOMPARE(app->credentials().removes, 0); // a refused sign-in is not a sign-out
    }

    // Preference writes are made to fail after a valid reply. The test expects StoreFailedText, no
    // access_token in the credentials, and the login page still on top.
    void aFailedWriteLeavesNoHalfAccount()
    {
        server->on("POST", LoginPath, FakeResponse::json(answerWith(R"({"instituteId":5})")));
        app->preferences().failWrites = true;
        signIn("ali", "secret");
        QTRY_COMPARE(app->errorToasts(), QStringList{LoginPage::StoreFailedText});
        QVERIFY(!app->credentials().values.contains("access_token"));
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
    }

    void eachFieldHasItsRoomAbove()
    {
        QWidget *title = page->findChild<QWidget *>("loginTitle");
        QWidget *user = page->findChild<QWidget *>("userNameField");
        QWidget *password = page->findChild<QWidget *>("passwordField");
        QWidget *fields = user->parentWidget();
        QTRY_VERIFY(user->isVisible() && user->height() > 0);
        // Maps a widget's top-left into page coordinates, so widgets under different parents are
        // measured in one frame.
        const auto top = [page = page](QWidget *w) { return w->mapTo(page, QPoint(0, 0)).y(); };
        const auto bottom = [&top](QWidget *w) { return top(w) + w->height(); };
        // Gap 30 after the title, then 32 above the field; the same between the two fields.
        QCOMPARE(top(user) - bottom(title), 30 + LoginPage::FieldTopMargin);
        QCOMPARE(top(password) - bottom(user), 30 + LoginPage::FieldTopMargin);
        // Nothing beside them: each field spans its column.
        QCOMPARE(user->width(), fields->width());
        QCOMPARE(password->width(), fields->width());
    }

    // Register is pushed and popped back to login. Recovery is then pushed with accountType
    // "portal", leaving the login page beneath it at depth 2.
    void linksOpenTheirPages()
    {
        findButton(page, "registerButton")->click();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RegisterInstitutePage"));
        app->navigator()->pop();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        findButton(page, "recoverButton")->click();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("PasswordRecoveryPage"));
        QCOMPARE(static_cast<PasswordRecoveryPage *>(app->navigator()->topPage())->accountType,
                 QStringLiteral("portal"));
        QCOMPARE(app->navigator()->depth(), 2);
    }

    void loadingDisablesTheButtonsAndEnterSignsIn()
    {
        // The 400 ms delay keeps the request in flight long enough to see both buttons disabled.
        // The second Return during loading must not send again, so the request count settles at 1.
        server->on("POST", LoginPath, FakeResponse::json(answerWith(R"({"instituteId":5})")).withDelay(400));
        typeInto(page, "userNameField", "ali");
        typeInto(page, "passwordField", "secret");
        QTest::keyClick(page->findChild<InputStyles *>("passwordField")->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!findButton(page, "loginButton")->isEnabled());
        QVERIFY(!findButton(page, "registerButton")->isEnabled());
        QTest::keyClick(page->findChild<InputStyles *>("passwordField")->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ShowMenuListPage"));
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 1);
    }
};

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
