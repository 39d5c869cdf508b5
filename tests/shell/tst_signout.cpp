/*
 * Tests sign-out and the preference stores behind it: clearing account preferences down to the
 * update-gate keys, an INI store that reads typed values back and recovers after a refused write,
 * and logout through AccountSession::logout. signIn seeds a TestApp with a logged-in account's
 * preferences and an access token. signOut runs one logout and reports through counters that the
 * test owns. Each logout test starts its coroutines without awaiting them, polls with QTRY_COMPARE
 * until every one has finished, and then checks the navigator and both stores.
 */
#include <QtTest>

#include <QCoro/QCoroFuture>

#include "Platform/PageGuard.h"
#include "Platform/StoreFailure.h"
#include "Server/AccountSession.h"
#include "TestApp.h"

namespace {
// The returned task is discarded by the callers, so the two counters are the only outcome a test
// sees; failed counts runs where logout or the awaited future threw a std::exception.
QCoro::Task<> signOut(QWidget *context, int *finished, int *failed)
{
    try {
        const QFuture<void> future = AccountSession::logout(context);
        co_await future;
    } catch (const std::exception &) {
        ++*failed;
    }
    // Outside the try, so finished counts failed runs too; tests wait on it and read failed
    // afterwards.
    ++*finished;
}

// Four account keys plus two starting with app_update_v1_; after sign-out the tests expect exactly
// those two to remain, hence the size 2 checks.
void signIn(TestApp &app)
{
    app.preferences().values = {{"isLogin", "true"},
                                {"instituteId", "12"},
                                {"employeeId", "7"},
                                {"employeeName", "Sara"},
                                {"app_update_v1_ir.vesk.institute_windows_stable", "{}"},
                                {"app_update_v1_ir.vesk.institute_windows_stable_dismissed", "41"}};
    // Sign-out must remove this token; the logout tests check that it is gone.
    app.credentials().values["access_token"] = "secret";
}
} // namespace

class SignOutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only keys beginning with exactly "app_update_v1_" survive: the v2 key and the key with a
    // leading x go with the account keys, leaving 2 of 6.
    void clearKeepsOnlyTheUpdateGatesKeys()
    {
        MemoryPreferences preferences;
        preferences.values = {{"isLogin", "true"},      {"employeeId", "3"},
                              {"app_update_v1_a", "x"}, {"app_update_v1_b_dismissed", "9"},
                              {"app_update_v2_c", "y"}, {"xapp_update_v1_", "z"}};
        clearAccountPreferences(preferences);
        QCOMPARE(preferences.values.keys(), (QStringList{"app_update_v1_a", "app_update_v1_b_dismissed"}));
    }

    void iniStoreReadsTypedValuesBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.ini");
        {
            // Scoped so this store is destroyed before the same path is opened again below, making
            // the reads come from the file.
            IniAppPreferences store(path);
            store.setBool("isLogin", true);
            store.setInt("instituteId", -12);
            // The text holds =, ; and brackets, so it must come back unchanged through the file
            // format.
            store.setString("instituteName", "مؤسسه = نور; [x]");
        }
        IniAppPreferences store(path);
        QCOMPARE(store.getBool("isLogin"), std::optional<bool>(true));
        QCOMPARE(store.getInt("instituteId"), std::optional<int>(-12));
        QCOMPARE(store.getString("instituteName"), std::optional<QString>("مؤسسه = نور; [x]"));
        // A value of another type reads as absent.
        QCOMPARE(store.getInt("isLogin"), std::nullopt);
        QCOMPARE(store.getBool("instituteId"), std::nullopt);
        QCOMPARE(store.getBool("missing"), std::nullopt);
        // No key here has the update prefix, so clearing empties the store.
        clearAccountPreferences(store);
        QVERIFY(store.keys().isEmpty());
    }

    // One write the disk refused (a folder stands where the file goes) leaves the store failing
    // every write until the client restarts, unless it asks the disk again: once the disk takes
    // the file, writing and reading work in the same run.
    void iniStoreWorksAgainAfterAFailedWrite_data()
    {
        QTest::addColumn<QString>("written");
        QTest::newRow("text") << "string";
        QTest::newRow("flag") << "bool";
        QTest::newRow("removal") << "remove";
    }
    void iniStoreWorksAgainAfterAFailedWrite()
    {
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString path = dir.filePath("preferences.ini");
        IniAppPreferences store(path);
        store.setString("instituteName", "نور");
        const auto write = [&] {
            if (written == "string")
                store.setString("employeeName", "سارا");
            else if (written == "bool")
                store.setBool("isLogin", true);
            else
                store.remove("instituteName");
        };
        // Moving the file aside and putting a folder at its path makes the next write fail with
        // StoreFailure; the two steps after it restore the file.
        QVERIFY(QFile::rename(path, path + ".aside"));
        QVERIFY(QDir().mkdir(path));
        QVERIFY_THROWS_EXCEPTION(StoreFailure, write());
        QVERIFY(QDir().rmdir(path));
        QVERIFY(QFile::rename(path + ".aside", path));
        // The same write again on the same store object, now expected to succeed.
        write();
        store.setInt("instituteId", 12);
        QCOMPARE(store.getInt("instituteId"), std::optional<int>(12));
        // A second store on the path shows the writes reached the file, not only the first store's
        // memory.
        const IniAppPreferences reopened(path);
        QCOMPARE(reopened.getInt("instituteId"), std::optional<int>(12));
        if (written == "string")
            QCOMPARE(reopened.getString("employeeName"), std::optional<QString>("سارا"));
        else if (written == "bool")
            QCOMPARE(reopened.getBool("isLogin"), std::optional<bool>(true));
        else
            QCOMPARE(reopened.getString("instituteName"), std::nullopt);
    }

    void concurrentSignOutsRunOnce()
    {
        TestApp app;
        signIn(app);
        // While this delay keeps the first logout running, the other two calls arrive and must
        // join it, so the token is removed once (removes == 1).
        app.credentials().delayMs = 30; // keeps the first sign-out in flight while the others ask
        app.setPage(makePlaceholderPage("Hub"));
        app.navigator()->push(makePlaceholderPage("List"));
        app.navigator()->push(makePlaceholderPage("Form"));
        app.navigator()->showDialog(makePlaceholderPage("Dialog"), false);
        QWidget *form = app.navigator()->topPage();
        int finished = 0, failed = 0;
        for (int i = 0; i < 3; ++i)
            signOut(form, &finished, &failed);
        QTRY_COMPARE(finished, 3);
        QCOMPARE(failed, 0);
        QCOMPARE(app.credentials().removes, 1);
        // The whole stack, including the dialog overlay, is replaced by a single LoginPage.
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        QCOMPARE(app.navigator()->overlayCount(), 0);
        QVERIFY(!app.credentials().values.contains("access_token"));
        QCOMPARE(app.preferences().values.size(), 2);
        // The slot is empty again: a later expiry signs out anew.
        signOut(app.navigator()->topPage(), &finished, &failed);
        QTRY_COMPARE(finished, 4);
        // The second round removes credentials again, bringing the count to 2.
        QCOMPARE(app.credentials().removes, 2);
    }

    void failingStoreStillSignsOutAndReports_data()
    {
        QTest::addColumn<bool>("preferencesFail");
        QTest::newRow("preferences refuse") << true;
        QTest::newRow("keyring refuses") << false;
    }

    void failingStoreStillSignsOutAndReports()
    {
        QFETCH(bool, preferencesFail);
        TestApp app;
        signIn(app);
        app.credentials().delayMs = 20;
        if (preferencesFail)
            app.preferences().failWrites = true;
        else
            app.credentials().failRemoves = true;
        app.setPage(makePlaceholderPage("Hub"));
        int finished = 0, failed = 0;
        signOut(app.navigator()->topPage(), &finished, &failed);
        signOut(app.navigator()->topPage(), &finished, &failed);
        QTRY_COMPARE(finished, 2);
        // Both callers see the failure, including the one that arrived while the first logout was
        // still running.
        QCOMPARE(failed, 2);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
        // Fail closed: whichever store refused, the other one still forgot the account.
        if (preferencesFail)
            QVERIFY(!app.credentials().values.contains("access_token"));
        else
            QCOMPARE(app.preferences().values.size(), 2);
    }

    void signOutFromAPageAlreadyGone()
    {
        TestApp app;
        signIn(app);
        app.setPage(makePlaceholderPage("Hub"));
        // Pushed then popped, so the context passed to logout is no longer shown; the sign-out
        // must still reach LoginPage.
        QWidget *gone = makePlaceholderPage("Gone");
        app.navigator()->push(gone);
        app.navigator()->pop();
        QVERIFY(!PageGuard::isShown(gone));
        int finished = 0, failed = 0;
        signOut(gone, &finished, &failed);
        QTRY_COMPARE(finished, 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
    }
};

QTEST_MAIN(SignOutTest)
#include "tst_signout.moc"
