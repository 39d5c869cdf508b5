/*
 * Tests TeacherNotificationsPage, which loads GET /api/notifications into cards and, on a tap, may
 * POST /api/notifications/<id>/read and then reload. Each slot gets a fresh FakeServer and TestApp
 * with access_token "t" already stored. open() sets a page named Hub, pushes the notifications
 * page above it and waits for the first load to finish, so stubs must be registered before open().
 * titles() flattens the cards into "title|message|read state" strings for comparison with the
 * tables.
 */
#include "AccountsFixture.h"

#include <QLabel>

#include "Activity/TeacherNotificationsPage.h"
#include "Component/AppBarWidget.h"
#include "Component/ListBody.h"

// Registered so both types can serve as QTest data columns.
Q_DECLARE_METATYPE(FakeResponse)
Q_DECLARE_METATYPE(Json)

class NotificationsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<TestApp> app;

    TeacherNotificationsPage *open()
    {
        auto *hub = new QWidget;
        hub->setObjectName("Hub");
        app->setPage(hub);
        app->navigator()->push(new TeacherNotificationsPage);
        auto *page = qobject_cast<TeacherNotificationsPage *>(app->navigator()->topPage());
        // QTRY_VERIFY expands to a bare return on failure, which cannot compile in a function
        // returning a pointer, so the immediately called lambda gives it a void scope.
        [&] { QTRY_VERIFY(!page->isLoading()); }();
        return page;
    }

    static QStringList titles(TeacherNotificationsPage *page)
    {
        QStringList shown;
        // Read state comes only from whether a child named bellRead exists in the card.
        for (QWidget *card : page->body()->cards())
            shown << findNamed<QLabel>(card, "notificationTitle")->text() + "|" +
                         findNamed<QLabel>(card, "notificationMessage")->text() + "|" +
                         (findNamed(card, "bellRead") ? "read" : "unread");
        return shown;
    }

    // A single unread item with id 5, reused by the reload and tap tests.
    static Json list()
    {
        return {
            {"items", Json::array({{{"appNotificationId", 5}, {"title", "a"}, {"message", "m"}, {"isRead", false}}})}};
    }

private Q_SLOTS:
    void init()
    {
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app = std::make_unique<TestApp>();
        app->credentials().values["access_token"] = "t";
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }

    // The expected strings trace the fallbacks. A missing or null title shows a fixed default
    // title, and the number 12 shows as "12". A null or absent message is empty. Only boolean true
    // counts as read, so null and the string "true" stay unread. "<b>x</b>" reaches the label text
    // unchanged.
    void answers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("toast");
        const Json items = Json::array({
            {{"appNotificationId", 1}, {"title", "جلسه"}, {"message", "فردا"}, {"isRead", false}},
            {{"appNotificationId", 2}, {"title", "<b>x</b>"}, {"message", nullptr}, {"isRead", true}},
            {{"appNotificationId", 3}, {"message", 12}},
            {{"appNotificationId", 4}, {"title", nullptr}, {"isRead", nullptr}},
            {{"appNotificationId", 6}, {"title", "t"}, {"isRead", "true"}},
        });
        QTest::newRow("list") << FakeResponse::json({{"items", items}})
                              << QStringList{"جلسه|فردا|unread", "<b>x</b>||read", "اعلان|12|unread", "اعلان||unread",
                                             "t||unread"}
                              << "";
        QTest::newRow("empty") << FakeResponse::json({{"items", Json::array()}}) << QStringList() << "";
        QTest::newRow("no items, message") << FakeResponse::json({{"message", "ممنوع"}}) << QStringList() << "ممنوع";
        QTest::newRow("no items, null message")
            << FakeResponse::json({{"message", nullptr}}) << QStringList() << "اعلان\u200Cها دریافت نشد";
        // A top-level array rather than an object, and an item that is not an object, both count
        // as an invalid reply.
        QTest::newRow("bare list") << FakeResponse::json(Json::array()) << QStringList() << "پاسخ سرور معتبر نیست";
        QTest::newRow("element not object")
            << FakeResponse::json({{"items", Json::array({1})}}) << QStringList() << "پاسخ سرور معتبر نیست";
        // "*" accepts any single error toast text.
        QTest::newRow("500") << FakeResponse::json({{"message", "خطا"}}, 500) << QStringList() << "*";
    }

    void answers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, shown);
        QFETCH(QString, toast);
        server->on("GET", "/api/notifications", answer);
        TeacherNotificationsPage *page = open();
        QCOMPARE(titles(page), shown);
        QCOMPARE(page->body()->shown(), shown.isEmpty() ? ListBody::Shown::Empty : ListBody::Shown::Cards);
        if (toast.isEmpty())
            QVERIFY(app->errorToasts().isEmpty());
        else
            QTRY_COMPARE(app->errorToasts().size(), 1);
        if (toast != "*" && !toast.isEmpty())
            QCOMPARE(app->errorToasts().first(), toast);
        // Refreshing is offered with cards only.
        auto *bar = page->findChild<AppBarWidget *>();
        // onRefresh is set exactly when cards are shown, and the notification entry points stay
        // off on this page.
        QCOMPARE(bool(bar->inputs().onRefresh), !shown.isEmpty());
        QVERIFY(!bar->inputs().showNotifications && !bar->inputs().onNotifications);
    }

    void emptyText()
    {
        server->on("GET", "/api/notifications", FakeResponse::json({{"items", Json::array()}}));
        TeacherNotificationsPage *page = open();
        QVERIFY(page->findChild<QLabel *>() != nullptr);
        bool found = false;
        for (QLabel *label : page->findChildren<QLabel *>())
            found =
                found || (label->text() == QStringLiteral("اعلانی برای شما ثبت نشده است.") && label->isVisibleTo(page));
        QVERIFY(found);
    }

    // The reload's reply fails validation, so a toast appears but the earlier card stays.
    void failedReloadKeepsTheList()
    {
        server->on("GET", "/api/notifications", FakeResponse::json(list()));
        TeacherNotificationsPage *page = open();
        server->on("GET", "/api/notifications", FakeResponse::json({{"items", Json::array({1})}}));
        page->findChild<AppBarWidget *>()->inputs().onRefresh();
        QTRY_COMPARE(app->errorToasts(), QStringList{"پاسخ سرور معتبر نیست"});
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(titles(page), QStringList{"a|m|unread"});
    }

    void unreadTapMarksAndReloads()
    {
        server->on("GET", "/api/notifications", FakeResponse::json(list()));
        server->onMatch("POST", QRegularExpression("/api/notifications/([0-9]+)/read"), [](const FakeRequest &) {
            return FakeResponse::json({{"message", "ok"}});
        });
        TeacherNotificationsPage *page = open();
        server->on(
            "GET", "/api/notifications",
            FakeResponse::json(
                {{"items",
                  Json::array({{{"appNotificationId", 5}, {"title", "a"}, {"message", "m"}, {"isRead", true}}})}}));
        // Dropping the initial load makes the tap's POST requests()[0], followed by the reload
        // GET.
        server->clearRequests();
        QTest::mouseClick(page->body()->card(0), Qt::LeftButton);
        QVERIFY(server->waitForRequests(2));
        QCOMPARE(server->requests()[0].method, QStringLiteral("POST"));
        QCOMPARE(server->requests()[0].path, QStringLiteral("/api/notifications/5/read"));
        QCOMPARE(server->requests()[0].body, QByteArray("{}"));
        QCOMPARE(server->requests()[1].method, QStringLiteral("GET"));
        // The reload reply now has isRead true, so the same card redraws as read.
        QTRY_COMPARE(titles(page), QStringList{"a|m|read"});
    }

    // Rows whose tap must send no mark request: already read, or an id that is not accepted: 5.7,
    // the string "5", absent, -3, or 2^64-1.
    void tapsThatSendNothing_data()
    {
        QTest::addColumn<Json>("item");
        QTest::newRow("read") << Json{{"appNotificationId", 5}, {"isRead", true}};
        QTest::newRow("5.7") << Json{{"appNotificationId", 5.7}};
        QTest::newRow("\"5\"") << Json{{"appNotificationId", "5"}};
        QTest::newRow("absent") << Json{{"title", "x"}};
        QTest::newRow("negative") << Json{{"appNotificationId", -3}};
        QTest::newRow("huge") << Json::parse("{\"appNotificationId\": 18446744073709551615}");
    }

    void tapsThatSendNothing()
    {
        QFETCH(Json, item);
        server->on("GET", "/api/notifications", FakeResponse::json({{"items", Json::array({item})}}));
        TeacherNotificationsPage *page = open();
        server->clearRequests();
        QTest::mouseClick(page->body()->card(0), Qt::LeftButton);
        // Tapped twice, so neither a first nor a repeated tap may send.
        QTest::mouseClick(page->body()->card(0), Qt::LeftButton);
        // A request would have arrived by the time a fresh load answers.
        page->load();
        QVERIFY(server->waitForRequests(1));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(waitForRoadsIdle());
        // Only the load's own GET may be recorded.
        QTRY_COMPARE(server->requestCount(), 1);
        QCOMPARE(server->lastRequest().method, QStringLiteral("GET"));
    }

    void markFailureShowsAndDoesNotReload()
    {
        server->on("GET", "/api/notifications", FakeResponse::json(list()));
        server->onMatch("POST", QRegularExpression("/api/notifications/([0-9]+)/read"), [](const FakeRequest &) {
            return FakeResponse::json({{"message", "اعلان پیدا نشد."}}, 404);
        });
        TeacherNotificationsPage *page = open();
        server->clearRequests();
        QTest::mouseClick(page->body()->card(0), Qt::LeftButton);
        QTRY_COMPARE(app->errorToasts().size(), 1);
        // One request after clearing, the failed POST, shows that no reload GET followed the
        // failure.
        QCOMPARE(server->requestCount(), 1);
    }
};

QTEST_MAIN(NotificationsTest)
#include "tst_notifications.moc"
