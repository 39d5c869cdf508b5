#include <QtTest>

#include <QLabel>
#include <QMutex>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "TuningScope.h"
#include "Component/AppBarWidget.h"
#include "FakeServer.h"
#include "Platform/Navigator.h"
#include "Server/Addresses.h"
#include "Server/GetData.h"
#include "TestApp.h"

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(FakeResponse)

namespace {

// Answers of the unread poll in order; the last one repeats.
class Script
{
public:
    explicit Script(QList<FakeResponse> answers) : _answers(std::move(answers)) {}
    FakeResponse next()
    {
        QMutexLocker lock(&_mutex);
        return _answers.size() > 1 ? _answers.takeFirst() : _answers.first();
    }
    void set(QList<FakeResponse> answers)
    {
        QMutexLocker lock(&_mutex);
        _answers = std::move(answers);
    }

private:
    QMutex _mutex;
    QList<FakeResponse> _answers;
};

FakeResponse unread(std::initializer_list<Json> counts)
{
    Json items = Json::array();
    for (const Json &count : counts)
        items.push_back({{"classId", 1}, {"unreadCount", count}});
    return FakeResponse::json({{"items", items}});
}

int unreadPolls(const FakeServer &server)
{
    int polls = 0;
    for (const FakeRequest &request : server.allRequests())
        polls += request.isUnreadPoll() ? 1 : 0;
    return polls;
}

QWidget *pageWithBar(const QString &name, AppBarWidget::Inputs inputs, AppBarWidget **bar = nullptr)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *made = new AppBarWidget(std::move(inputs));
    layout->addWidget(made);
    layout->addStretch(1);
    if (bar)
        *bar = made;
    return page;
}

AppBarWidget::Inputs titled(const QString &title)
{
    AppBarWidget::Inputs inputs;
    inputs.title = title;
    return inputs;
}

QString badgeOf(AppBarWidget *bar)
{
    auto *badge = bar->findChild<QLabel *>("unreadBadge");
    return badge && !badge->isHidden() ? badge->text() : QString();
}

} // namespace

class AppBarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::shared_ptr<Script> script;

    void answer(QList<FakeResponse> answers)
    {
        script = std::make_shared<Script>(std::move(answers));
        auto shared = script;
        server->on("GET", "/api/chat/classes", [shared](const FakeRequest &) { return shared->next(); });
    }

    std::optional<TuningScope> timing;

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        timing.emplace();
        (*timing)->unreadPollInterval = 60ms;
        (*timing)->unreadPollTimeout = 2000ms;
    }
    void cleanup()
    {
        timing.reset();
        server.reset();
    }

    void badgeShowsTheSumOfTheUnreadCounts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("badge");
        QTest::newRow("three classes") << QByteArray(
                                              R"({"items":[{"unreadCount":3},{"unreadCount":0},{"unreadCount":4}]})")
                                       << "۷";
        QTest::newRow("absent and null add nothing")
            << QByteArray(R"({"items":[{"classId":1},{"unreadCount":null},{"unreadCount":5}]})") << "۵";
        QTest::newRow("fractions truncated")
            << QByteArray(R"({"items":[{"unreadCount":2.7},{"unreadCount":1}]})") << "۳";
        QTest::newRow("99 in digits") << QByteArray(R"({"items":[{"unreadCount":90},{"unreadCount":9}]})") << "۹۹";
        QTest::newRow("100 capped") << QByteArray(R"({"items":[{"unreadCount":100}]})") << "+۹۹";
        QTest::newRow("huge capped") << QByteArray(
                                            R"({"items":[{"unreadCount":1e300},{"unreadCount":18446744073709551615}]})")
                                     << "+۹۹";
        QTest::newRow("empty list hides") << QByteArray(R"({"items":[]})") << "";
        QTest::newRow("empty object hides") << QByteArray(R"({})") << "";
        QTest::newRow("null items hide") << QByteArray(R"({"items":null,"other":[1]})") << "";
    }
    void badgeShowsTheSumOfTheUnreadCounts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, badge);
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        // A first answer of 12, so that a hidden badge afterwards shows the new answer was read.
        answer({unread({12}), FakeResponse::bytes(body, 200, "application/json")});
        AppBarWidget *bar = nullptr;
        app.setPage(pageWithBar("Page", titled("t"), &bar));
        // Polls never overlap: a third request means the second answer has been read.
        QTRY_VERIFY(server->allRequests().size() >= 3);
        QCOMPARE(badgeOf(bar), badge);
    }

    void failedPollsKeepTheCountAndTheSession_data()
    {
        QTest::addColumn<FakeResponse>("failure");
        QTest::newRow("500") << FakeResponse::json({{"items", {{{"unreadCount", 1}}}}}, 500);
        QTest::newRow("401") << FakeResponse::json({{"message", "expired"}}, 401);
        QTest::newRow("201 is not 200") << FakeResponse::json({{"items", {{{"unreadCount", 1}}}}}, 201);
        QTest::newRow("not json") << FakeResponse::text("<html>oops</html>");
        QTest::newRow("not utf-8") << FakeResponse::bytes(QByteArray("{\"items\":[],\"x\":\"\xff\"}"), 200,
                                                          "application/json");
        QTest::newRow("array answer") << FakeResponse::json(Json::array({1, 2}));
        QTest::newRow("items not a list") << FakeResponse::json({{"items", {{"unreadCount", 1}}}});
        QTest::newRow("entry not an object") << FakeResponse::json({{"items", {1}}});
        QTest::newRow("count not a number") << FakeResponse::json({{"items", {{{"unreadCount", "3"}}}}});
        QTest::newRow("cut off") << FakeResponse::cutOff(R"({"items":[{"unreadCount":1}]})");
    }
    void failedPollsKeepTheCountAndTheSession()
    {
        QFETCH(FakeResponse, failure);
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        answer({unread({5}), failure});
        AppBarWidget *bar = nullptr;
        app.setPage(pageWithBar("Page", titled("t"), &bar));
        QTRY_COMPARE(badgeOf(bar), QStringLiteral("۵"));
        // Polls never overlap: the fourth request means two failures have been read.
        QTRY_VERIFY(server->allRequests().size() >= 4);
        QCOMPARE(badgeOf(bar), QStringLiteral("۵"));
        QCOMPARE(bar->unreadCount(), 5);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Page"));
        QCOMPARE(app.credentials().values.value(AccessTokenKey), QStringLiteral("tok"));
        QVERIFY(app.toasts().isEmpty());
    }

    void unreachableServerKeepsTheCount()
    {
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        answer({unread({5})});
        AppBarWidget *bar = nullptr;
        app.setPage(pageWithBar("Page", titled("t"), &bar));
        QTRY_COMPARE(badgeOf(bar), QStringLiteral("۵"));
        const int reads = app.credentials().reads;
        server.reset();
        QTRY_VERIFY(app.credentials().reads >= reads + 3);
        QCOMPARE(bar->unreadCount(), 5);
        QVERIFY(app.toasts().isEmpty());
    }

    void pollSendsTheBearerTokenOnly()
    {
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok-1";
        answer({unread({1})});
        app.setPage(pageWithBar("Page", titled("t")));
        QTRY_VERIFY(!server->allRequests().isEmpty());
        const FakeRequest request = server->allRequests().first();
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.path, QStringLiteral("/api/chat/classes"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(request.header("Accept").isEmpty() || request.header("Accept") == "*/*");
        QVERIFY(request.isUnreadPoll());
    }

    void withoutATokenNothingIsSent_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("absent") << false;
        QTest::newRow("empty") << true;
    }
    void withoutATokenNothingIsSent()
    {
        QFETCH(bool, stored);
        TestApp app;
        if (stored)
            app.credentials().values[AccessTokenKey] = "";
        answer({unread({1})});
        app.setPage(pageWithBar("Page", titled("t")));
        QTRY_VERIFY(app.credentials().reads >= 3);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->allRequests().size(), 0);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Page"));
    }

    void coveredPagesKeepPollingEachOnItsOwn()
    {
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        answer({unread({2})});
        AppBarWidget *lower = nullptr;
        AppBarWidget *upper = nullptr;
        app.setPage(pageWithBar("Lower", titled("a"), &lower));
        QTRY_COMPARE(lower->unreadCount(), 2);
        app.navigator()->push(pageWithBar("Upper", titled("b"), &upper));
        QTRY_COMPARE(upper->unreadCount(), 2);
        script->set({unread({9})});
        QTRY_COMPARE(lower->unreadCount(), 9);
        QTRY_COMPARE(upper->unreadCount(), 9);
        // The removed page's bar stops; the covered one goes on.
        QVERIFY(app.navigator()->pop());
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Lower"));
        script->set({unread({4})});
        QTRY_COMPARE(lower->unreadCount(), 4);
    }

    void barsOfOneWindowShareOnePoll()
    {
        TuningScope tuning;
        // No tick in the test's time: only the first question of each poll is sent.
        tuning->unreadPollInterval = 60000ms;
        tuning->unreadPollTimeout = 2000ms;
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        answer({unread({2}), unread({5})});
        server->on("GET", "/fence", FakeResponse::json(Json::object()));
        AppBarWidget *lower = nullptr;
        AppBarWidget *upper = nullptr;
        app.setPage(pageWithBar("Lower", titled("a"), &lower));
        QTRY_COMPARE(lower->unreadCount(), 2);
        // The bar of a page covering the hub (the communication centre) reads the window's count.
        app.navigator()->push(pageWithBar("Upper", titled("b"), &upper));
        QTRY_COMPARE(upper->unreadCount(), 2);
        // A request sent after the new bar stood: a poll of its own would have gone before it.
        JsonHttpClient fence(server->baseUrl() + "fence", [](bool) {});
        const JsonQuery none = Json::object();
        fence.sendJsonRequestGet(none, app.navigator()->topPage(), false);
        QTRY_COMPARE(requestsTo(*server, "/fence").size(), 1);
        QVERIFY(waitForRoadsIdle());
        QCOMPARE(unreadPolls(*server), 1);
        QCOMPARE(upper->unreadCount(), 2);
        // A bar alone in a window of its own asks for itself.
        auto *alone = new AppBarWidget(titled("alone"));
        QTRY_COMPARE(alone->unreadCount(), 5);
        QCOMPARE(unreadPolls(*server), 2);
        delete alone;
    }

    void aWaitingPollIsNotSentAgainAndTimesOut()
    {
        TuningScope tuning;
        tuning->unreadPollInterval = 40ms;
        tuning->unreadPollTimeout = 700ms;
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        answer({FakeResponse::never()});
        AppBarWidget *bar = nullptr;
        app.setPage(pageWithBar("Page", titled("t"), &bar));
        QTRY_COMPARE(server->allRequests().size(), 1);
        // Many ticks pass while the first poll hangs; only its time-out lets the next one go.
        QTRY_VERIFY_WITH_TIMEOUT(server->allRequests().size() >= 2, 5000);
        QCOMPARE(server->allRequests().size(), 2);
        script->set({unread({3})});
        QTRY_VERIFY_WITH_TIMEOUT(bar->unreadCount() == 3, 5000);
    }

    void barRemovedDuringAPollResumesIntoNothing()
    {
        TuningScope tuning;
        tuning->unreadPollInterval = 10000ms;
        tuning->unreadPollTimeout = 10000ms;
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        answer({unread({3}).withDelay(300)});
        app.setPage(makePlaceholderPage("Root"));
        app.navigator()->push(pageWithBar("Page", titled("t")));
        QTRY_COMPARE(server->allRequests().size(), 1);
        QVERIFY(app.navigator()->pop());
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
        // The answer still arrives; the bar's coroutine must find its bar gone (ASan watches).
        // The probe's answer comes later than that one.
        script->set({unread({1}).withDelay(600)});
        auto *probe = new AppBarWidget(titled("probe"));
        QTRY_COMPARE(probe->unreadCount(), 1);
        delete probe;
    }

    void actionsShowAndRunTheirCallbacks()
    {
        TestApp app;
        int profile = 0, refresh = 0, notifications = 0, back = 0;
        AppBarWidget::Inputs inputs = titled("عنوان");
        inputs.onProfile = [&] { ++profile; };
        inputs.onRefresh = [&] { ++refresh; };
        inputs.onNotifications = [&] { ++notifications; };
        inputs.onBack = [&] { ++back; };
        AppBarWidget *bar = nullptr;
        app.setPage(pageWithBar("Page", inputs, &bar));
        auto *refreshButton = bar->findChild<QToolButton *>("appBarRefresh");
        auto *notificationsButton = bar->findChild<QToolButton *>("appBarNotifications");
        QVERIFY(refreshButton->isVisible());
        QCOMPARE(refreshButton->toolTip(), QStringLiteral("بازخوانی"));
        QCOMPARE(notificationsButton->toolTip(), QStringLiteral("اعلان\u200Cهای استاد"));
        for (const char *name : {"appBarProfile", "appBarRefresh", "appBarNotifications", "appBarBack"})
            QTest::mouseClick(bar->findChild<QToolButton *>(name), Qt::LeftButton);
        QCOMPARE(profile, 1);
        QCOMPARE(refresh, 1);
        QCOMPARE(notifications, 1);
        QCOMPARE(back, 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Page"));
        QCOMPARE(bar->findChild<QLabel *>("appBarTitle")->text(), QStringLiteral("عنوان"));
        QCOMPARE(bar->findChild<QLabel *>("appBarTitle")->textFormat(), Qt::PlainText);
        QCOMPARE(bar->sizeHint().height(), 56);
        QCOMPARE(bar->height(), 56);

        // Right to left: the profile button at the right, back at the far left, the title between.
        const auto centreOf = [bar](const char *name) {
            auto *widget = bar->findChild<QWidget *>(name);
            return widget->mapTo(bar, widget->rect().center()).x();
        };
        QVERIFY(centreOf("appBarProfile") > centreOf("appBarTitle"));
        QVERIFY(centreOf("appBarTitle") > centreOf("appBarRefresh"));
        QVERIFY(centreOf("appBarRefresh") > centreOf("appBarNotifications"));
        QVERIFY(centreOf("appBarNotifications") > centreOf("appBarBack"));
    }

    void barWithoutCallbacks()
    {
        TestApp app;
        AppBarWidget::Inputs inputs = titled("t");
        inputs.showProfile = false;
        inputs.logoAsset = "assets/images/not-there.png";
        auto *tabs = new QTabBar;
        tabs->addTab("یک");
        inputs.bottom = tabs;
        AppBarWidget *bar = nullptr;
        app.setPage(makePlaceholderPage("Root"));
        app.navigator()->push(pageWithBar("Page", inputs, &bar));
        QVERIFY(!bar->findChild<QToolButton *>("appBarRefresh")->isVisible());
        QVERIFY(!bar->findChild<QToolButton *>("appBarNotifications")->isVisible());
        QVERIFY(!bar->findChild<QToolButton *>("appBarProfile")->isVisible());
        QVERIFY(bar->findChild<QToolButton *>("appBarBack")->isVisible());
        QVERIFY(!bar->findChild<QLabel *>("appBarLogo")->pixmap().isNull());
        QCOMPARE(bar->sizeHint().height(), 56 + tabs->sizeHint().height());
        // Without onBack the back action pops the page; on the only page it does nothing.
        QTest::mouseClick(bar->findChild<QToolButton *>("appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Root"));

        AppBarWidget *only = nullptr;
        app.setPage(pageWithBar("Only", titled("t"), &only));
        QVERIFY(!only->findChild<QToolButton *>("appBarProfile")->isEnabled());
        QTest::mouseClick(only->findChild<QToolButton *>("appBarBack"), Qt::LeftButton);
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(topPageName(app.navigator()), QStringLiteral("Only"));
    }

    void sessionPageBarHasNoProfileButStillPolls()
    {
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        answer({unread({6})});
        int refreshed = 0;
        auto *page = new QWidget;
        page->setObjectName("Sessions");
        auto *bar = new SessionPageAppBar("جلسات", nullptr, page);
        app.setPage(makePlaceholderPage("Root"));
        app.navigator()->push(page);
        AppBarWidget *inner = bar->appBar();
        QCOMPARE(bar->sizeHint().height(), 56);
        QVERIFY(!inner->findChild<QToolButton *>("appBarProfile")->isVisible());
        QVERIFY(!inner->findChild<QToolButton *>("appBarRefresh")->isVisible());
        QTRY_COMPARE(inner->unreadCount(), 6);
        bar->setOnRefresh([&] { ++refreshed; });
        QVERIFY(inner->findChild<QToolButton *>("appBarRefresh")->isVisible());
        QTest::mouseClick(inner->findChild<QToolButton *>("appBarRefresh"), Qt::LeftButton);
        QCOMPARE(refreshed, 1);
        QCOMPARE(inner->unreadCount(), 6); // the rebuilt bar keeps its count
        QTest::mouseClick(inner->findChild<QToolButton *>("appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(topPageName(app.navigator()), QStringLiteral("Root"));
    }

    void plainBarRunsItsTwoCallbacksAndNeverPolls()
    {
        TestApp app;
        app.credentials().values[AccessTokenKey] = "tok";
        int profile = 0, back = 0;
        auto *page = new QWidget;
        page->setObjectName("OneClass");
        auto *bar = new AppBarWidgetWithOutIcon([&] { ++profile; }, [&] { ++back; }, "کلاس <b>x</b>", page);
        app.setPage(page);
        QTest::mouseClick(bar->findChild<QToolButton *>("appBarProfile"), Qt::LeftButton);
        QTest::mouseClick(bar->findChild<QToolButton *>("appBarBack"), Qt::LeftButton);
        QCOMPARE(profile, 1);
        QCOMPARE(back, 1);
        QCOMPARE(bar->findChild<QLabel *>("appBarTitle")->text(), QStringLiteral("کلاس <b>x</b>"));
        QVERIFY(!bar->findChild<QLabel *>("unreadBadge"));
        QVERIFY(!bar->findChild<QLabel *>("appBarLogo"));
        QCOMPARE(bar->sizeHint().height(), 56);
        QCOMPARE(app.credentials().reads, 0);
    }
};

QTEST_MAIN(AppBarTest)
#include "tst_appbar.moc"
