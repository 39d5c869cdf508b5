/*
 * Checks what happens to answers that arrive after the page that asked has gone, or after the
 * session whose token they carried has ended. Each test gets a fresh app signed in with TokenA and
 * a fake server that holds answers until releaseHeld. The test first sends a request and waits
 * until the server has it. It then changes the page or the session, releases the answer, and
 * checks which pages, tokens, toasts and log lines changed. A late 500 should only be logged. A
 * late 401 should end the session only when TokenA is still the stored token.
 */
#include <QtTest>

#include <memory>

#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"

#include "Activity/ShowAllBranchesPage.h"
#include "Server/ChatApi.h"
#include "Server/AccountSession.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Server/LearningApi.h"
#include "Server/SignInAnswer.h"

// Answers that arrive after the page that asked, or the session whose token they carried, has
// gone: a failure is the asking page's alone, and a 401 ends only the session it was sent in.
namespace {

// TokenA is stored at init and carried by every request these tests send; TokenB is stored only by
// signInAgain, so a late 401 carrying TokenA can be told apart from the newer session.
const QString TokenA = QStringLiteral("token-a");
const QString TokenB = QStringLiteral("token-b");

// Road picks which of three clients sends the request; each one hits a different one of the three
// held paths registered in the 401 test.
enum class Road { Main, Learning, Chat };
// What happened between sending and the late 401.
enum class Meanwhile { SignedOutAndIn, SignedOut, PageLeft };

// The coroutine is started without being awaited, so the test polls done with QTRY_VERIFY until
// storeAccount has finished.
QCoro::Task<> signInAgain(bool *done)
{
    SignInAnswer account;
    account.token = TokenB;
    account.instituteId = 12;
    account.name = QStringLiteral("مؤسسه");
    co_await storeAccount(account);
    *done = true;
}

// Like signInAgain, done is set only after the sign-out has run to completion, so the test can
// wait for it on the event loop.
QCoro::Task<> signOut(QWidget *from, bool *done)
{
    co_await AccountSession::signOut(from);
    *done = true;
}

} // namespace

// These declarations are what let QTest::addColumn and QFETCH carry the two enums as data columns.
Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Meanwhile)

class LateAnswersTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;

private Q_SLOTS:
    // The token and the isLogin flag make the app start signed in; Hub is the root page, so
    // popping a pushed page leaves a known name on top.
    void init()
    {
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app->credentials().values[AccessTokenKey] = TokenA;
        app->preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        app->setPage(makePlaceholderPage("Hub"));
    }

    void cleanup()
    {
        // Held answers are let go, then the app is torn down before the server it talks to.
        server->releaseHeld();
        app.reset();
        server.reset();
    }

    void failureOfAPageLeftIsOnlyLogged()
    {
        const QString path = QStringLiteral("/api/InstituteBranches/filter");
        // The 500 waits for releaseHeld, so the page can be popped while its request is still
        // open.
        FakeResponse failing = FakeResponse::held(R"({"message": "دیر"})", 0, true, "application/json");
        failing.status = 500;
        server->on("GET", path, failing);
        LogCapture log;
        app->navigator()->push(new ShowAllBranchesPage(12));
        // Waiting for the request ensures the pop below happens after sending, not before.
        QVERIFY(server->waitForRequests(1));
        app->navigator()->pop();
        QCOMPARE(topPageName(app->navigator()), QStringLiteral("Hub"));

        server->releaseHeld();
        // The answer is handled asynchronously after the release, so the log is polled; exactly
        // one failure line carrying the server's message is expected.
        QTRY_COMPARE(log.linesStartingWith(QStringLiteral("Request failed: ")), QStringList{"Request failed: دیر"});
        // Because the asking page is gone, the failure shows no toast.
        QVERIFY(app->errorToasts().isEmpty());
    }

    // Builds nine rows, one for each road crossed with each Meanwhile case, named like "chat:
    // after the sign-out".
    void late401EndsOnlyTheSessionItWasSentIn_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<Meanwhile>("meanwhile");
        const QList<std::pair<const char *, Road>> roads{
            {"main", Road::Main}, {"learning", Road::Learning}, {"chat", Road::Chat}};
        for (const auto &[name, road] : roads) {
            QTest::addRow("%s: signed out and in again", name) << road << Meanwhile::SignedOutAndIn;
            QTest::addRow("%s: after the sign-out", name) << road << Meanwhile::SignedOut;
            QTest::addRow("%s: page left, same session", name) << road << Meanwhile::PageLeft;
        }
    }

    void late401EndsOnlyTheSessionItWasSentIn()
    {
        QFETCH(Road, road);
        QFETCH(Meanwhile, meanwhile);
        // All three paths share one held 401, so whichever road is chosen, the answer waits until
        // releaseHeld.
        FakeResponse expired = FakeResponse::held("{}", 0, true, "application/json");
        expired.status = 401;
        server->on("GET", "/api/Levels/filter", expired);
        server->on("GET", "/api/learning/classes/1/sessions", expired);
        server->on("GET", "/api/chat/classes/1/messages", expired);

        QWidget *asking = makePlaceholderPage("Asking");
        app->navigator()->push(asking);
        // The client and the chat API are built before the branch, because the lambdas capture
        // them by reference and they must outlive the request.
        JsonHttpClient client(Addresses::BaseUrl + Addresses::LevelsPath + "filter", {});
        ChatApi chat(asking);
        std::shared_ptr<Outcome> outcome;
        if (road == Road::Main)
            outcome = start([&client, asking] { return client.sendJsonRequestGet(Json::object(), asking, false); });
        else if (road == Road::Learning)
            outcome =
                start([asking] { return LearningApi::request(asking, "GET", "/api/learning/classes/1/sessions"); });
        else
            outcome = start([&chat] { return chat.messages(ChatApi::classPath(1)); });
        QVERIFY(server->waitForRequests(1));
        // This proves the request went out under the session that the later steps end or keep.
        QCOMPARE(server->lastRequest().header("Authorization"), "Bearer " + TokenA.toUtf8());

        bool done = false;
        if (meanwhile == Meanwhile::PageLeft) {
            app->navigator()->pushAndRemoveUntil(makePlaceholderPage("Next"));
        } else {
            // Signing out from the asking page should land on LoginPage and delete TokenA before
            // the 401 arrives.
            signOut(asking, &done);
            QTRY_VERIFY(done);
            QCOMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        }
        if (meanwhile == Meanwhile::SignedOutAndIn) {
            done = false;
            signInAgain(&done);
            QTRY_VERIFY(done);
            // A new page replaces the stack after signing in, standing for what the new session
            // shows when the stale 401 lands.
            app->navigator()->pushAndRemoveUntil(makePlaceholderPage("Form"));
        }
        // Both of these record the state just before release, so any navigation caused by the late
        // 401 would show up in the checks below.
        QPointer<QWidget> shown = app->navigator()->topPage();
        QSignalSpy pageChanges(app->navigator(), &Navigator::pagesChanged);

        server->releaseHeld();
        QTRY_VERIFY(outcome->done);
        // In every case the asking request itself ends as a failure.
        QVERIFY(!outcome->failureText.isEmpty());
        if (meanwhile == Meanwhile::PageLeft) {
            // The token it carried is still the stored one: it has expired, whoever asked.
            QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
            QVERIFY(!app->credentials().values.contains(AccessTokenKey));
            // The single removal here is the one caused by the 401, since nothing else ended the
            // session in this case.
            QCOMPARE(app->credentials().removes, 1);
            return;
        }
        // A token replaced or deleted since: nothing else ends, nothing replaces what is shown.
        QCOMPARE(app->navigator()->topPage(), shown.data());
        QCOMPARE(pageChanges.count(), 0);
        // The one removal counted here was made by signOut; the late 401 added none.
        QCOMPARE(app->credentials().removes, 1);
        // After signing in again the token is TokenB; otherwise value() gives an empty string for
        // the missing key.
        QCOMPARE(app->credentials().values.value(AccessTokenKey),
                 meanwhile == Meanwhile::SignedOutAndIn ? TokenB : QString());
        QVERIFY(app->errorToasts().isEmpty());
    }
};

QTEST_MAIN(LateAnswersTest)
#include "tst_lateanswers.moc"
