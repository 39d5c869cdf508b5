#include <QtTest>

#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"

#include "Server/ChatApi.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"

Q_DECLARE_METATYPE(FakeResponse)

// A test ends with nothing in flight: closing its window lets the server's held answers go
// and waits until their failures have been reported, so none of them lands in the next test.
class SettleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLeftRequestEndsWithItsTest_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("late failure") << FakeResponse::json({{"message", "late"}}, 500).withDelay(400);
        QTest::newRow("never answered") << FakeResponse::never();
        QTest::newRow("body held") << FakeResponse::held(R"({"items": []})", 3, true, "application/json");
    }

    void aLeftRequestEndsWithItsTest()
    {
        QFETCH(FakeResponse, answer);
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        server.on("GET", "/api/left", answer);
        {
            TestApp first;
            QWidget *page = makePlaceholderPage("Left");
            first.setPage(page);
            JsonHttpClient client(server.url("api/left"), {});
            const auto outcome = start([&] { return client.sendJsonRequestGet(Json::object(), page, true); });
            QVERIFY(server.waitForRequests(1));
            QVERIFY(!roadsAreIdle());
            first.close();
            QVERIFY(outcome->done);
            QVERIFY2(roadsAreIdle(), qPrintable(roadsInFlight()));
        }
        TestApp next;
        QVERIFY(waitForRoadsIdle());
        QVERIFY(next.toasts().isEmpty());
        // The server holds again once settled: draining was for the closing alone.
        QCOMPARE(server.connectionsOpen(), 0);
    }

    // The chat road is counted as well, until its failure has been handled.
    void theChatRoadIsCounted()
    {
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        server.on("GET", ChatApi::classPath(1), FakeResponse::never());
        TestApp app;
        app.credentials().values = {{"access_token", "chat-token"}};
        QWidget *page = makePlaceholderPage("Chat");
        app.setPage(page);
        ChatApi api(page);
        bool ended = false;
        [](ChatApi &chat, bool &done) -> QCoro::Task<> {
            try {
                co_await chat.messages(ChatApi::classPath(1));
            } catch (...) {
            }
            done = true;
        }(api, ended);
        QVERIFY(server.waitForRequests(1));
        QVERIFY(!roadsAreIdle());
        QVERIFY(settleRoads());
        QVERIFY(ended);
    }
};

QTEST_MAIN(SettleTest)
#include "tst_settle.moc"
