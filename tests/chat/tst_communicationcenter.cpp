/*
 * Tests the communication centre page against a fake server, one scenario per slot. Each init
 * makes a fresh Answers table and installs GET handlers on the portal and chat paths that read
 * from it. A test sets what each tab's request returns, opens the page with open, and switches
 * tabs through the page. It then reads the result three ways: loadsOf counts the recorded requests
 * for each tab, shownState reports which view a tab's stack shows, and cardOf picks out single
 * cards. Tabs 0 and 1 share the portal path and are told apart only by the history query value;
 * tab 2 uses the chat path.
 */
#include "ChatsFixture.h"

#include "Activity/ClassChatPage.h"
#include "Activity/CommunicationCenterPage.h"
#include "Chat/ChatListCard.h"
#include "Component/AppBarWidget.h"
#include "Component/ClampedLabel.h"
#include "Component/ListBody.h"
#include "Component/PullToRefresh.h"

namespace {
// Tabs 0 and 1 both ask here; the handler uses the history query value as the Answers key, "false"
// or "true".
const QString PortalPath = QStringLiteral("/api/portal/classes");
const QString ChatPath = QStringLiteral("/api/chat/classes");

// Builds one portal item with every field a portal card reads. The "portal, full" row in
// cards_data expects its unreadCount of 2 to show as the badge.
Json portalEntry(int id, const QString &name)
{
    return {{"classId", id},
            {"className", name.toStdString()},
            {"teacherName", "علی رضایی"},
            {"startDate", "1403/07/01"},
            {"endDate", "1403/10/30"},
            {"unreadCount", 2}};
}
} // namespace

// The communication centre: its three tabs loading on their own, the answers it refuses, its
// cards, the pull and the conversations it opens.
class CommunicationCenterTest : public ChatsFixture
{
    Q_OBJECT

    // What each tab's road answers: "false", "true" (the portal's history) and "chat".
    struct Answers {
        // Every get and set takes this lock, because the server's handlers and the test body both
        // reach the table.
        std::mutex mutex;
        QHash<QString, FakeResponse> byTab;
        // A tab whose answer was never set gets a list with no items, so the tabs a test ignores
        // settle as empty rather than failing.
        FakeResponse get(const QString &tab)
        {
            std::lock_guard lock(mutex);
            return byTab.value(tab, FakeResponse::json({{"items", Json::array()}}));
        }
        // Replaces the tab's answer for all later requests, so a test can change what a reload
        // returns, as the retry and pull tests do.
        void set(const QString &tab, FakeResponse response)
        {
            std::lock_guard lock(mutex);
            byTab[tab] = std::move(response);
        }
    };
    // Recreated in every init, so answers set by one test never leak into the next.
    std::shared_ptr<Answers> answers;

    // Pushes a fresh page and returns it. The tests then wait on tab 0 without switching, because
    // the first tab is expected to start loading on its own.
    CommunicationCenterPage *open()
    {
        auto *page = new CommunicationCenterPage;
        app->navigator()->push(page);
        return page;
    }
    // Requests of tab `index` so far.
    int loadsOf(int index) const
    {
        if (index == 2)
            return int(requestsTo(ChatPath).size());
        int count = 0;
        for (const FakeRequest &request : requestsTo(PortalPath))
            count += request.rawQuery == (index == 0 ? "history=false" : "history=true") ? 1 : 0;
        return count;
    }
    // A tab that has loaded once but is reloading is not settled, so waiting on this also waits
    // out any reload.
    static bool settled(CommunicationCenterPage *page, int index)
    {
        return page->tab(index).loaded && !page->tab(index).loading;
    }
    // The page names each tab's stack "tabView" followed by the index; this returns null when no
    // such stack exists yet.
    static QWidget *shownView(CommunicationCenterPage *page, int index)
    {
        auto *stack = findNamed<QStackedWidget>(page, qPrintable(QStringLiteral("tabView%1").arg(index)));
        return stack ? stack->currentWidget() : nullptr;
    }
    // The checks run in a fixed order: the loading spinner first, then the retry button. Only when
    // the view has neither is it read as a PullToRefresh, whose content stack shows either the
    // tabEmpty widget or the list.
    static QString shownState(CommunicationCenterPage *page, int index)
    {
        QWidget *view = shownView(page, index);
        if (!view)
            return {};
        if (view->findChild<CircularProgress *>("tabLoading"))
            return QStringLiteral("loading");
        if (view->findChild<QAbstractButton *>("retryButton"))
            return QStringLiteral("retry");
        auto *pull = qobject_cast<PullToRefresh *>(view);
        auto *content = qobject_cast<QStackedWidget *>(pull->content());
        return content->currentWidget()->objectName() == QLatin1String("tabEmpty") ? QStringLiteral("empty")
                                                                                   : QStringLiteral("list");
    }
    // Returns null when the widget at that entry is not a ChatListCard, which cards() then checks
    // with QVERIFY.
    static ChatListCard *cardOf(CommunicationCenterPage *page, int index, int entry)
    {
        return qobject_cast<ChatListCard *>(page->list(index)->card(entry));
    }

private Q_SLOTS:
    // The fixture must start before the handlers are installed, because the handlers are
    // registered on its server.
    void init()
    {
        startFixture();
        answers = std::make_shared<Answers>();
        // The handlers capture their own copy of the pointer, so they keep a live table even if
        // the member is reassigned.
        const std::shared_ptr<Answers> shared = answers;
        server->on("GET", PortalPath,
                   [shared](const FakeRequest &r) { return shared->get(r.queryValue(QStringLiteral("history"))); });
        server->on("GET", ChatPath, [shared](const FakeRequest &r) {
            // The app bar's own poll asks here too; it is answered apart.
            if (r.isUnreadPoll())
                return FakeResponse::json({{"items", Json::array()}});
            return shared->get(QStringLiteral("chat"));
        });
    }
    void cleanup() { stopFixture(); }

    // Only tab 0 loads on open. Tabs 1 and 2 load on their first visit, and returning to a tab
    // that has already loaded sends no further request.
    void tabsLoadOnTheirFirstVisitOnly()
    {
        answers->set("false", FakeResponse::json({{"items", Json::array({portalEntry(1, "الف")})}}));
        CommunicationCenterPage *page = open();
        QTRY_VERIFY(settled(page, 0));
        QCOMPARE(findNamed<QLabel>(page, "appBarTitle")->text(), QStringLiteral("کلاس\u200Cها و گفتگوها"));
        QVERIFY(!findButton(page, "appBarProfile")->isVisible());
        QVERIFY(!findButton(page, "appBarRefresh")->isVisible());
        QVERIFY(!findButton(page, "appBarNotifications")->isVisible());
        QCOMPARE(page->tabBar()->count(), 3);
        QCOMPARE(page->tabBar()->tabText(2), QStringLiteral("گفتگوها"));
        QCOMPARE(shownState(page, 0), QStringLiteral("list"));
        // The query stays part of the path, and nothing is added to it.
        const FakeRequest first = requestsTo(PortalPath).value(0);
        // The page is expected to send exactly the query written in the path, with no extra
        // parameters.
        QCOMPARE(first.rawQuery, QStringLiteral("history=false"));
        QCOMPARE(first.header("Accept"), QByteArray("application/json"));
        QCOMPARE(loadsOf(1) + loadsOf(2), 0);

        // Neither tab has an answer set, so each settles as empty and shows the empty text from
        // the page's own tabs() table.
        for (int index : {1, 2}) {
            page->setCurrentTab(index);
            QTRY_VERIFY(settled(page, index));
            QCOMPARE(loadsOf(index), 1);
            QCOMPARE(shownState(page, index), QStringLiteral("empty"));
            QCOMPARE(findNamed<QLabel>(shownView(page, index), "tabEmpty")->text(),
                     CommunicationCenterPage::tabs()[size_t(index)].emptyText);
        }
        page->setCurrentTab(0);
        page->setCurrentTab(2);
        // Lets any load the tab switches might queue actually start before the counts are taken.
        QCoreApplication::processEvents();
        QCOMPARE(loadsOf(0), 1);
        QCOMPARE(loadsOf(2), 1);
        // Ctrl+Tab walks the tabs, round.
        page->setFocus();
        // Tab 2 is current here, so Ctrl+Tab wrapping round is what brings the page back to tab 0.
        QTest::keyClick(page, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(page->currentTab(), 0);
        QVERIFY(app->errorToasts().isEmpty());
    }

    // A failed tab shows its retry view. Leaving the tab and coming back does not reload it; only
    // the retry button sends a new request.
    void failedTabWaitsForItsRetry()
    {
        // The toast carries the message field from the failing body.
        answers->set("true", FakeResponse::json({{"message", "سرور در دسترس نیست"}}, 500));
        CommunicationCenterPage *page = open();
        QTRY_VERIFY(settled(page, 0));
        page->setCurrentTab(1);
        QTRY_COMPARE(shownState(page, 1), QStringLiteral("retry"));
        QCOMPARE(app->errorToasts(), QStringList{"سرور در دسترس نیست"});
        QCOMPARE(findButton(shownView(page, 1), "retryButton")->text(), QStringLiteral("تلاش دوباره"));
        page->setCurrentTab(0);
        page->setCurrentTab(1);
        QCoreApplication::processEvents();
        QCOMPARE(loadsOf(1), 1);

        // The 200 ms delay keeps the new load visible long enough to check. The next line uses
        // QCOMPARE rather than QTRY, so clicking retry must switch to the loading view at once.
        answers->set("true", FakeResponse::json({{"items", Json::array({portalEntry(4, "قدیمی")})}}).withDelay(200));
        findButton(shownView(page, 1), "retryButton")->click();
        QCOMPARE(shownState(page, 1), QStringLiteral("loading"));
        QTRY_COMPARE(shownState(page, 1), QStringLiteral("list"));
        QCOMPARE(loadsOf(1), 2);
        QCOMPARE(findNamed<QLabel>(cardOf(page, 1, 0), "cardTitle")->text(), QStringLiteral("قدیمی"));
    }

    // Each of the five malformed bodies is expected to give the same invalid-answer toast. An
    // error status gives the server's own message instead.
    void badAnswersFailTheTab_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("toast");
        const QString invalid = QStringLiteral("پاسخ فهرست کلاس\u200Cها معتبر نیست.");
        QTest::newRow("not an object") << FakeResponse::json(Json::array()) << invalid;
        QTest::newRow("no items") << FakeResponse::json({{"count", 1}}) << invalid;
        // Here items is an object holding classId rather than a list.
        QTest::newRow("items not a list") << FakeResponse::json({{"items", {{"classId", 1}}}}) << invalid;
        // A single non-object item fails the whole answer, even though the first item is valid.
        QTest::newRow("an item not an object")
            << FakeResponse::json({{"items", Json::array({portalEntry(1, "الف"), 7})}}) << invalid;
        QTest::newRow("empty body") << FakeResponse::bytes({}, 200, "application/json") << invalid;
        QTest::newRow("road failure") << FakeResponse::json({{"message", "دسترسی ندارید"}}, 403)
                                      << QStringLiteral("دسترسی ندارید");
    }
    // The bad answer goes to tab 2. Tab 0 still loads on open with the default empty answer and
    // adds no toast, so the error toasts hold only this answer's toast. A failed tab keeps no
    // entries.
    void badAnswersFailTheTab()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, toast);
        answers->set("chat", answer);
        CommunicationCenterPage *page = open();
        page->setCurrentTab(2);
        QTRY_COMPARE(shownState(page, 2), QStringLiteral("retry"));
        QTRY_COMPARE(app->errorToasts(), QStringList{toast});
        QVERIFY(page->tab(2).failed);
        QVERIFY(page->tab(2).entries.isEmpty());
    }

    void twoTabsLoadAtOnce()
    {
        // The first tab's answer is held until the third tab has settled.
        answers->set("false", FakeResponse::json({{"items", Json::array({portalEntry(1, "کند")})}}).thenHoldAt(0));
        // This item names its class through className and has none of the portal fields.
        answers->set("chat", FakeResponse::json({{"items", Json::array({{{"classId", 2}, {"className", "تند"}}})}}));
        CommunicationCenterPage *page = open();
        // Waits until tab 0's request has reached the server and is being held before switching,
        // so the two loads overlap.
        QTRY_COMPARE(loadsOf(0), 1);
        page->setCurrentTab(2);
        QTRY_VERIFY(settled(page, 2));
        // Tab 2 settled while tab 0 is still in flight: one slow tab does not block another.
        QVERIFY(page->tab(0).loading);
        QCOMPARE(shownState(page, 0), QStringLiteral("loading"));
        server->releaseHeld();
        QTRY_VERIFY(settled(page, 0));
        QCOMPARE(findNamed<QLabel>(cardOf(page, 0, 0), "cardTitle")->text(), QStringLiteral("کند"));
        QCOMPARE(findNamed<QLabel>(cardOf(page, 2, 0), "cardTitle")->text(), QStringLiteral("تند"));
    }

    // Each row gives a tab, one item, and the title, subtitle, badge and whether a click opens the
    // chat. Subtitles follow two forms. A portal card shows the teacher line above the start and
    // end line, with a dash or the not-recorded text when a field is missing. A chat card shows
    // the branch line above the last message, or the start-conversation text when there is no last
    // message.
    void cards_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("badge"); // "" hidden
        QTest::addColumn<bool>("opens");
        // The second portal line, with the digits of the item's dates shown in Persian numerals.
        const QString dates = QStringLiteral("شروع: ۱۴۰۳/۰۷/۰۱ • پایان: ۱۴۰۳/۱۰/۳۰");
        QTest::newRow("portal, full") << 0 << portalEntry(3, "مکالمه") << "مکالمه"
                                      << "استاد: علی رضایی\n" + dates << "۲" << true;
        QTest::newRow("no teacher, no start")
            << 1 << Json{{"classId", 3}, {"name", "گرامر"}, {"endDate", "1403/10/30"}} << "گرامر"
            << "استاد: —\nشروع: ثبت نشده • پایان: ۱۴۰۳/۱۰/۳۰"
            << "" << true;
        QTest::newRow("conversation without last message")
            << 2 << Json{{"classId", 3}, {"className", "مکالمه"}, {"branchName", "شعبه مرکزی"}, {"unreadCount", 250}}
            << "مکالمه"
            << "شعبه مرکزی\nشروع گفتگو"
            << "۲۵۰" << true;
        // With neither className nor name, the title falls back to a fixed default. With no
        // branchName, the first subtitle line is empty, so the subtitle starts with a newline. An
        // unreadCount of 0 hides the badge.
        QTest::newRow("no names, no branch")
            << 2 << Json{{"classId", 3}, {"lastMessage", "سلام"}, {"unreadCount", 0}} << "کلاس"
            << "\nسلام"
            << "" << true;
        // Null names are read as absent, and a negative count hides the badge just as zero does.
        QTest::newRow("null names, negative count")
            << 2 << Json{{"classId", 3}, {"className", nullptr}, {"name", nullptr}, {"unreadCount", -1}} << "کلاس"
            << "\nشروع گفتگو"
            << "" << true;
        // A classId of 3.9 is cut to 3, so the card still opens chat 3. A count of 4.7 shows as 4.
        // A numeric lastMessage shows its digits. The markup in the name appears literally,
        // because the title label is plain text.
        QTest::newRow("fraction dropped, markup as text")
            << 2 << Json{{"classId", 3.9}, {"className", "<b>x</b>"}, {"lastMessage", 12}, {"unreadCount", 4.7}}
            << "<b>x</b>"
            << "\n12"
            << "۴" << true;
        // Without a class id the card shows no chevron, and a click leaves the page on top.
        QTest::newRow("no class id") << 2 << Json{{"className", "بی‌شناسه"}, {"unreadCount", nullptr}}
                                     << "بی‌شناسه"
                                     << "\nشروع گفتگو"
                                     << "" << false;
        // A value of 1e300 cannot be a valid id or count, so the card is treated as having
        // neither: no badge and no opening.
        QTest::newRow("class id out of range")
            << 2 << Json{{"classId", 1e300}, {"className", "بزرگ"}, {"unreadCount", 1e300}} << "بزرگ"
            << "\nشروع گفتگو"
            << "" << false;
        // An id sent as text is not taken as a number, even though the text is a valid number.
        QTest::newRow("class id a text") << 0 << Json{{"classId", "5"}, {"className", "متن"}} << "متن"
                                         << "استاد: —\nشروع: ثبت نشده • پایان: ثبت نشده"
                                         << "" << false;
    }
    void cards()
    {
        QFETCH(int, tab);
        QFETCH(Json, entry);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, badge);
        QFETCH(bool, opens);
        // The tab decides which Answers key the single item is served under.
        answers->set(tab == 0   ? "false"
                     : tab == 1 ? "true"
                                : "chat",
                     FakeResponse::json({{"items", Json::array({entry})}}));
        CommunicationCenterPage *page = open();
        page->setCurrentTab(tab);
        QTRY_COMPARE(shownState(page, tab), QStringLiteral("list"));
        ChatListCard *card = cardOf(page, tab, 0);
        QVERIFY(card);
        auto *titleLabel = findNamed<QLabel>(card, "cardTitle");
        QCOMPARE(titleLabel->text(), title);
        QCOMPARE(titleLabel->textFormat(), Qt::PlainText);
        auto *subtitleLabel = findNamed<ClampedLabel>(card, "cardSubtitle");
        QCOMPARE(subtitleLabel->text(), subtitle);
        QCOMPARE(subtitleLabel->maxLines(), 3);
        auto *badgeLabel = findNamed<QLabel>(card, "cardBadge");
        // A card with no badge label reads as an empty badge, which matches the rows that expect
        // it hidden.
        QCOMPARE(badgeLabel ? badgeLabel->text() : QString(), badge);
        QCOMPARE(shownIn(card, findNamed(card, "cardChevron")), opens);

        QTest::mouseClick(card, Qt::LeftButton);
        if (opens) {
            QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ClassChatPage"));
            auto *chat = static_cast<ClassChatPage *>(top());
            // Every row that opens uses classId 3, including the one given as 3.9.
            QCOMPARE(chat->classId, 3);
            QCOMPARE(chat->conversation()->inputs.title, title);
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(top(), page);
        }
    }

    void subtitleKeepsToThreeLines()
    {
        // Forty repeats overflow three lines at the width used below, so clamping must happen.
        const QString longMessage = QString(QStringLiteral("پیامی بلند ")).repeated(40);
        answers->set("chat",
                     FakeResponse::json({{"items", Json::array({{{"classId", 1},
                                                                 {"branchName", "شعبه"},
                                                                 {"lastMessage", longMessage.toStdString()}}})}}));
        CommunicationCenterPage *page = open();
        page->setCurrentTab(2);
        QTRY_COMPARE(shownState(page, 2), QStringLiteral("list"));
        auto *subtitle = findNamed<ClampedLabel>(cardOf(page, 2, 0), "cardSubtitle");
        // The subtitle is laid out at width 300; the first line is the branch and the last must
        // end with an ellipsis (U+2026).
        const QStringList lines = subtitle->lines(300);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), QStringLiteral("شعبه"));
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.join('|')));
    }

    void closingAConversationReloadsItsTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("ongoing") << 0;
        QTest::newRow("history") << 1;
        QTest::newRow("conversations") << 2;
    }
    // Closing a conversation reloads only the tab it was opened from. Opening it sends no tab
    // request; the reload comes once the page is back on top.
    void closingAConversationReloadsItsTab()
    {
        QFETCH(int, tab);
        for (const char *key : {"false", "true", "chat"})
            answers->set(key, FakeResponse::json({{"items", Json::array({portalEntry(7, "هفت")})}}));
        CommunicationCenterPage *page = open();
        page->setCurrentTab(tab);
        QTRY_COMPARE(shownState(page, tab), QStringLiteral("list"));
        const int before = loadsOf(tab);
        cardOf(page, tab, 0)->click();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ClassChatPage"));
        // Waits until the conversation has asked for its messages, so it has really started before
        // it is popped.
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/chat/classes/7/messages")).size(), 1);
        QCOMPARE(loadsOf(tab), before);
        app->navigator()->maybePop();
        QTRY_COMPARE(top(), page);
        QTRY_COMPARE(loadsOf(tab), before + 1);
        QTRY_VERIFY(settled(page, tab));
        for (int other = 0; other < 3; ++other) {
            if (other != tab)
                QCOMPARE(loadsOf(other), other == 0 ? 1 : 0);
        }
    }

    void pullReloads_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("drag on a card") << "drag";
        QTest::newRow("drag on the empty text") << "drag empty";
        QTest::newRow("wheel past the top") << "wheel";
        QTest::newRow("F5") << "key";
    }
    // Each gesture must reload tab 0. The second answer is delayed 300 ms so the loading view can
    // be seen, and the pull indicator must be gone by the time it shows.
    void pullReloads()
    {
        QFETCH(QString, gesture);
        const bool empty = gesture == QLatin1String("drag empty");
        answers->set("false",
                     FakeResponse::json({{"items", empty ? Json::array() : Json::array({portalEntry(1, "الف")})}}));
        CommunicationCenterPage *page = open();
        QTRY_COMPARE(shownState(page, 0), empty ? QStringLiteral("empty") : QStringLiteral("list"));
        answers->set("false", FakeResponse::json({{"items", Json::array({portalEntry(1, "الف")})}}).withDelay(300));
        PullToRefresh *pull = page->pull(0);
        QWidget *target = empty ? findNamed(pull, "tabEmpty") : cardOf(page, 0, 0);
        // The press starts 10 px below the top of the target, where a drag down counts as a pull.
        const QPoint start(target->width() / 2, 10);
        if (gesture.startsWith(QLatin1String("drag"))) {
            QTest::mousePress(target, Qt::LeftButton, {}, start);
            // Six moves of 20 px reach 120, and pullDistance is expected to follow the finger one
            // to one.
            for (int dy = 20; dy <= 120; dy += 20)
                QTest::mouseMove(target, start + QPoint(0, dy));
            QCOMPARE(pull->pullDistance(), 120);
            QVERIFY(pull->indicatorShown());
            QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(0, 120));
        } else if (gesture == QLatin1String("wheel")) {
            // Two wheel turns of 120 each, with rising timestamps. The first turn must only show
            // the indicator; the reload is expected once the second has been sent.
            for (int turn = 0; turn < 2; ++turn) {
                const QPoint at = target->mapToGlobal(start);
                QWheelEvent wheel(start, at, {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                wheel.setTimestamp(ulong(1000 + turn));
                QApplication::sendEvent(target, &wheel);
                if (turn == 0)
                    QVERIFY(pull->indicatorShown());
            }
        } else {
            QTest::keyClick(page, Qt::Key_F5);
        }
        QTRY_COMPARE(shownState(page, 0), QStringLiteral("loading"));
        QVERIFY(!pull->indicatorShown());
        QTRY_COMPARE(shownState(page, 0), QStringLiteral("list"));
        QCOMPARE(loadsOf(0), 2);
        // The press that turned into a pull opened nothing.
        QCOMPARE(top(), page);
    }

    // Three cases that must not reload. A pull of 40 px falls short of the threshold and is not a
    // tap either. A wobble of 2 by 5 px stays within the slop and still taps. A drag on a scrolled
    // list is not a pull.
    void shortDragOrScrolledListDoesNotReload()
    {
        Json many = Json::array();
        for (int id = 1; id <= 40; ++id)
            many.push_back(portalEntry(id, QStringLiteral("کلاس %1").arg(id)));
        answers->set("false", FakeResponse::json({{"items", many}}));
        CommunicationCenterPage *page = open();
        QTRY_COMPARE(shownState(page, 0), QStringLiteral("list"));
        ChatListCard *card = cardOf(page, 0, 0);
        // A pull let go short of the threshold neither reloads nor taps.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(card, QPoint(20, 50));
        QCOMPARE(page->pull(0)->pullDistance(), 40);
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(20, 50));
        QCoreApplication::processEvents();
        QCOMPARE(top(), page);
        QCOMPARE(loadsOf(0), 1);
        QVERIFY(!page->pull(0)->indicatorShown());
        // A finger that wobbles within the slop still taps.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(card, QPoint(22, 15));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(22, 15));
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ClassChatPage"));
        app->navigator()->maybePop();
        QTRY_COMPARE(top(), page);
        // The closed conversation's counts moved: the tab is loaded again once, and only then
        // is the list at rest.
        QTRY_COMPARE(loadsOf(0), 2);
        QTRY_VERIFY(settled(page, 0));
        // Taken only after the tab has settled, so the check at the end compares against a quiet
        // count.
        const int loads = loadsOf(0);
        // Scrolled down, a drag down is no pull.
        page->list(0)->scrollToIndex(30);
        QWidget *lower = page->list(0)->card(30);
        QTest::mousePress(lower, Qt::LeftButton, {}, QPoint(20, 5));
        QTest::mouseMove(lower, QPoint(20, 150));
        QCOMPARE(page->pull(0)->pullDistance(), 0);
        QTest::mouseRelease(lower, Qt::LeftButton, {}, QPoint(20, 150));
        QCoreApplication::processEvents();
        QCOMPARE(loadsOf(0), loads);
    }
};

// Runs every private slot above in declaration order. init and cleanup run around each test and
// each data row.
QTEST_MAIN(CommunicationCenterTest)
#include "tst_communicationcenter.moc"
