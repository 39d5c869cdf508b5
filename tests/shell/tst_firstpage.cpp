/*
 * Tests how the app picks its first page from stored account state. A table of rows drives
 * decideFirstPage directly. The other slots run a TestApp whose fake preferences and credentials
 * stores are filled before the splash reads them. Each of those checks the page on top of the
 * navigator, the navigator's depth, and counters the fake credential store keeps (answered,
 * adoptions). Two cases replace the page or close the window during the splash's start-up pause,
 * to check that nothing is pushed afterwards.
 */
#include <QtTest>

#include "Activity/BranchHomePage.h"
#include "Platform/PageGuard.h"
#include "TestApp.h"

using Kind = FirstPage::Kind;

namespace {
// Turns a table int into an optional bool: any negative value is an absent key, 1 is true and
// every other value false, so -1 gives nullopt and 0 gives false.
std::optional<bool> b(int v)
{
    return v < 0 ? std::nullopt : std::optional<bool>(v == 1);
}
// Wraps v unless absent is set; decision() passes absent exactly when the column holds INT_MIN, so
// that marker never reaches the state as a real id.
std::optional<int> i(int v, bool absent = false)
{
    return absent ? std::nullopt : std::optional<int>(v);
}
} // namespace

class FirstPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect Login with both ids 0 whenever isLogin isn't true, the token is missing, or
    // a non-teacher's instituteId is absent or 0. A teacher wins over a branch admin and carries
    // employeeId. With isBranchAdmin absent, a positive employeeId gives BranchHome and anything
    // else MenuList. An explicit isBranchAdmin decides on its own.
    void decision_data()
    {
        // -1 stands for an absent key.
        QTest::addColumn<int>("isLogin");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<int>("instituteId"); // INT_MIN: absent
        QTest::addColumn<int>("isTeacher");
        QTest::addColumn<int>("isBranchAdmin");
        QTest::addColumn<int>("employeeId"); // INT_MIN: absent
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expectInstitute");
        QTest::addColumn<int>("expectEmployee");
        // A fills an instituteId or employeeId column that should be absent from the state.
        const int A = INT_MIN;
        QTest::newRow("not signed in") << -1 << true << 12 << -1 << -1 << A << int(Kind::Login) << 0 << 0;
        QTest::newRow("isLogin false") << 0 << true << 12 << 0 << 0 << A << int(Kind::Login) << 0 << 0;
        QTest::newRow("no token") << 1 << false << 12 << 0 << 0 << A << int(Kind::Login) << 0 << 0;
        QTest::newRow("institute absent") << 1 << true << A << 0 << 0 << A << int(Kind::Login) << 0 << 0;
        QTest::newRow("institute 0") << 1 << true << 0 << 0 << 0 << A << int(Kind::Login) << 0 << 0;
        // Both role flags absent and employeeId 7 gives BranchHome, yet the expected employee is
        // 0: only a teacher's page carries the employee id.
        QTest::newRow("fallback branch admin") << 1 << true << 12 << -1 << -1 << 7 << int(Kind::BranchHome) << 12 << 0;
        QTest::newRow("fallback administrator") << 1 << true << 12 << -1 << -1 << A << int(Kind::MenuList) << 12 << 0;
        // An employeeId of -3 is not above 0, so the fallback goes to MenuList even though an id
        // is present.
        QTest::newRow("fallback needs employee > 0")
            << 1 << true << 12 << -1 << -1 << -3 << int(Kind::MenuList) << 12 << 0;
        // A teacher whose employeeId is 0 has no usable employee, so the whole decision falls back
        // to Login.
        QTest::newRow("teacher without employee") << 1 << true << 12 << 1 << -1 << 0 << int(Kind::Login) << 0 << 0;
        QTest::newRow("teacher beats branch admin")
            << 1 << true << 12 << 1 << 1 << 7 << int(Kind::TeacherMenu) << 12 << 7;
        // For a teacher the rows expect even negative institute and employee ids to pass through
        // unchanged, unlike the non-teacher row with institute 0.
        QTest::newRow("teacher negative ids pass")
            << 1 << true << -4 << 1 << -1 << -9 << int(Kind::TeacherMenu) << -4 << -9;
        QTest::newRow("branch admin false explicit")
            << 1 << true << 12 << 0 << 0 << 7 << int(Kind::MenuList) << 12 << 0;
        QTest::newRow("branch admin true explicit")
            << 1 << true << 12 << 0 << 1 << A << int(Kind::BranchHome) << 12 << 0;
    }

    void decision()
    {
        QFETCH(int, isLogin);
        QFETCH(bool, hasToken);
        QFETCH(int, instituteId);
        QFETCH(int, isTeacher);
        QFETCH(int, isBranchAdmin);
        QFETCH(int, employeeId);
        QFETCH(int, kind);
        QFETCH(int, expectInstitute);
        QFETCH(int, expectEmployee);
        StoredAccountState state;
        state.isLogin = b(isLogin);
        state.hasToken = hasToken;
        state.instituteId = i(instituteId, instituteId == INT_MIN);
        state.isTeacher = b(isTeacher);
        state.isBranchAdmin = b(isBranchAdmin);
        state.employeeId = i(employeeId, employeeId == INT_MIN);
        // The whole FirstPage (kind and both ids) is compared, so a right kind with a wrong id
        // still fails.
        const FirstPage expected{Kind(kind), expectInstitute, expectEmployee};
        QCOMPARE(decideFirstPage(state), expected);
    }

    void splashOpensTheStoredRolesHub()
    {
        // Only employeeId is stored, with both role flags absent, so this is the "fallback branch
        // admin" row driven through the real splash.
        TestApp app;
        app.preferences().values = {{"isLogin", "true"}, {"instituteId", "12"}, {"employeeId", "7"}};
        app.credentials().values["access_token"] = "secret";
        // The splash is on top right after construction; QTRY then waits for its asynchronous
        // decision to replace it.
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("SplashScreen"));
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("BranchHomePage"));
        QCOMPARE(app.navigator()->depth(), 1); // the splash is gone, not under the hub
        QCOMPARE(qobject_cast<BranchHomePage *>(app.navigator()->topPage())->instituteId, 12);
    }

    void emptyTokenOpensLogin()
    {
        TestApp app;
        // No employeeId is stored here; an empty token string must count as no token, the same as
        // the "no token" row in decision_data.
        app.preferences().values = {{"isLogin", "true"}, {"instituteId", "12"}};
        app.credentials().values["access_token"] = "";
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
    }

    // A token an earlier build kept under its former name: moved for a signed-in user, so the
    // update signs no one out; after a sign-out that name is no longer ours and stays alone.
    void aTokenUnderItsFormerNameIsMovedForASignedInUser_data()
    {
        QTest::addColumn<QString>("isLogin");
        QTest::addColumn<QString>("token");  // under its name now; "" for none
        QTest::addColumn<QString>("former"); // under the former name
        QTest::addColumn<bool>("moveFails");
        QTest::addColumn<QString>("page");
        // adoptions counts the moves the fake credential store was asked to make; formerAfter is
        // the value expected under the former name afterwards.
        QTest::addColumn<int>("adoptions");
        QTest::addColumn<QString>("formerAfter");
        QTest::newRow("signed in, former name only") << "true"
                                                     << ""
                                                     << "secret" << false << "BranchHomePage" << 1 << "";
        QTest::newRow("signed out") << "false"
                                    << ""
                                    << "theirs" << false << "LoginPage" << 0 << "theirs";
        // The move is still attempted and counted even though it fails, while the token already
        // under its name keeps the user signed in and the former value stays.
        QTest::newRow("move refused, token under its name") << "true"
                                                            << "secret"
                                                            << "theirs" << true << "BranchHomePage" << 1 << "theirs";
    }

    void aTokenUnderItsFormerNameIsMovedForASignedInUser()
    {
        QFETCH(QString, isLogin);
        QFETCH(QString, token);
        QFETCH(QString, former);
        QFETCH(bool, moveFails);
        QFETCH(QString, page);
        QFETCH(int, adoptions);
        QFETCH(QString, formerAfter);
        TestApp app;
        app.preferences().values = {{"isLogin", isLogin}, {"instituteId", "12"}, {"employeeId", "7"}};
        // An empty stored token opens Login (see emptyTokenOpensLogin), so the "none" case leaves
        // the key unset instead of writing "".
        if (!token.isEmpty())
            app.credentials().values["access_token"] = token;
        app.credentials().formerValues["access_token"] = former;
        app.credentials().failAdoptions = moveFails;
        QTRY_COMPARE(topPageName(app.navigator()), page);
        QCOMPARE(app.credentials().adoptions, adoptions);
        QCOMPARE(app.credentials().formerValues.value("access_token"), formerAfter);
    }

    void unreadableStoreOpensLogin_data()
    {
        // The "credentials" row sets failReads on the credential store instead; either unreadable
        // store must end on Login.
        QTest::addColumn<bool>("preferencesFail");
        QTest::newRow("preferences") << true;
        QTest::newRow("credentials") << false;
    }

    void unreadableStoreOpensLogin()
    {
        QFETCH(bool, preferencesFail);
        TestApp app;
        app.preferences().values = {{"isLogin", "true"}, {"instituteId", "12"}};
        app.credentials().values["access_token"] = "secret";
        (preferencesFail ? app.preferences().failReads : app.credentials().failReads) = true;
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        // Depth 1 shows the splash was replaced by Login, not left underneath it.
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void splashRemovedDuringPauseNavigatesNowhere()
    {
        TestApp app;
        app.preferences().values = {{"isLogin", "true"}, {"instituteId", "12"}};
        app.credentials().values["access_token"] = "secret";
        auto *other = makePlaceholderPage("Other");
        // The splash is replaced before its pause ends, so its later decision has no page to act
        // from.
        app.setPage(other);
        // The pause ends with the token read; once it answered, the splash has decided.
        QTRY_COMPARE(app.credentials().answered, 1);
        // After the token read has answered, the navigator still holds only the placeholder: the
        // splash's late decision pushed nothing.
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Other"));
    }

    void windowClosedDuringPauseNavigatesNowhere()
    {
        // Heap-allocated so the app object outlives close() while the splash's pending start-up
        // keeps running.
        auto app = std::make_unique<TestApp>();
        app->credentials().values["access_token"] = "secret";
        app->close();
        QTRY_COMPARE(app->credentials().answered, 1); // the splash's start-up ran on: no crash under ASan
        // Once the window is closed, the global navigator key is expected to be cleared rather
        // than left pointing at the closed navigator.
        QVERIFY(navigatorKey() == nullptr);
    }
};

QTEST_MAIN(FirstPageTest)
#include "tst_firstpage.moc"
