#include <QtTest>

#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"

#include "Server/ChatSession.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "Server/LearningApi.h"

// Expired sessions met by several requests at once share one sign-out. A store that takes its
// time keeps the first sign-out running while the others arrive; one test per process, so that
// no slowed store operation outlives its store.
class SignOutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void simultaneousExpiriesSignOutOnce()
    {
        TestApp app;
        FakeServer server;
        Addresses::setBaseUrlForTests(server.baseUrl());
        app.credentials().values[AccessTokenKey] = QStringLiteral("tok");
        app.preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        QWidget *page = makePage();
        app.setPage(page);
        QTRY_VERIFY(app.credentials().reads > 0); // the splash page's own read has been made

        server.on("GET", "/api/Levels/filter", FakeResponse::empty(401).withDelay(200));
        server.on("GET", "/api/learning/classes/1/sessions", FakeResponse::empty(401).withDelay(200));
        std::vector<std::unique_ptr<JsonHttpClient>> clients;
        QList<std::shared_ptr<Outcome>> road;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<JsonHttpClient>(Addresses::BaseUrl + Addresses::LevelsPath + "filter",
                                                               std::function<void(bool)>()));
            JsonHttpClient *client = clients.back().get();
            road.append(start([client, page] { return client->sendJsonRequestGet(Json::object(), page, true); }));
        }
        const auto learning =
            start([page] { return LearningApi::request(page, "GET", "/api/learning/classes/1/sessions"); });
        QVERIFY(server.waitForRequests(4));
        app.credentials().delayMs = 300;

        for (const auto &outcome : road) {
            QTRY_VERIFY(outcome->done);
            QCOMPARE(outcome->failureText, JsonHttpClient::SessionExpiredText);
        }
        QTRY_VERIFY(learning->done);
        QCOMPARE(learning->failureText, LearningApi::SessionExpiredText);
        QCOMPARE(app.credentials().removes, 1);
        QVERIFY(!app.preferences().values.contains(QStringLiteral("isLogin")));
        QCOMPARE(app.errorToasts(), QStringList{JsonHttpClient::SessionExpiredText});
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("LoginPage"));
    }
};

QTEST_MAIN(SignOutTest)
#include "tst_signout.moc"
