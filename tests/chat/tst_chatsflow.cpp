/*
 * Drives the chat screens of the full app against a fake server that a DemoStore seeds from a JSON
 * file. signIn() builds the store, registers the auth, resource, hub and chat handlers on it, and
 * places a token and preferences into the app, so each test calls it before showing its first
 * page. The first test walks the communication centre's three tabs, opens a class conversation,
 * sends a message and returns. It checks request counts, the unread badge and the subtitle texts.
 * The second test goes from the account centre to the centre and to the direct chats. The
 * cardTitled and badgeOf helpers read the list cards by their object names.
 */
#include "ChatsFixture.h"

#include <QFile>

#include "Activity/AccountCenterPage.h"
#include "Activity/ClassChatPage.h"
#include "Activity/CommunicationCenterPage.h"
#include "Activity/DirectChatsPage.h"
#include "Activity/ShowMenuListPage.h"
#include "Chat/ChatListCard.h"
#include "Activity/DesktopHomeFrame.h"
#include "Component/ListBody.h"
#include "DemoHandlers.h"

namespace {
// A seed file that cannot be opened yields an empty object, so the store starts without data
// instead of failing here.
Json demoSeed()
{
    QFile file(QStringLiteral(DEMO_SEED_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    return JsonText::parse(file.readAll());
}

// The built card of `list` titled `title`, scrolled into view.
ChatListCard *cardTitled(ListBody *list, const QString &title)
{
    // Each index is scrolled to before its card is read. Null comes back when no card carries the
    // title.
    for (int index = 0; index < list->count(); ++index) {
        list->scrollToIndex(index);
        auto *card = qobject_cast<ChatListCard *>(list->card(index));
        if (card && findNamed<QLabel>(card, "cardTitle")->text() == title)
            return card;
    }
    return nullptr;
}

QString badgeOf(ChatListCard *card)
{
    // Gives an empty string both for a null card and for a card with no badge label, so "no badge"
    // and "no card" compare alike.
    auto *badge = card ? findNamed<QLabel>(card, "cardBadge") : nullptr;
    return badge ? badge->text() : QString();
}
} // namespace

// An institute administrator on the demo server, from the hub to a class conversation and back,
// and from the account centre to a direct conversation.
class ChatsFlowTest : public ChatsFixture
{
    Q_OBJECT

    std::unique_ptr<DemoStore> store;

    void signIn()
    {
        // The handlers below get *store, so the store must outlive them; cleanup() resets it only
        // after stopFixture().
        store = std::make_unique<DemoStore>(demoSeed());
        registerAuthHandlers(*server, *store);
        registerResourceHandlers(*server, *store);
        registerHubHandlers(*server, *store);
        registerChatHandlers(*server, *store);
        const Json admin = store->accounts().at(0)["user"];
        // The token is issued for the first seeded account's user.
        app->credentials().values = {{"access_token", QString::fromStdString(store->issueToken(admin))}};
        app->preferences().values = {{"isLogin", "true"}, {"instituteId", "1"}};
    }

private Q_SLOTS:
    void init() { startFixture(QSize(1200, 900), false); }
    void cleanup()
    {
        stopFixture();
        store.reset();
    }

    void sideMenuToAConversationAndBack()
    {
        signIn();
        auto *hub = new ShowMenuListPage(1);
        app->setPage(hub);
        QWidget *menu = hub->findChild<DesktopHomeFrame *>()->sideMenu();
        QTRY_VERIFY(menu->isVisible());
        findButton(menu, "menuChats")->click();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("CommunicationCenterPage"));
        auto *centre = static_cast<CommunicationCenterPage *>(top());

        // The ongoing classes, one without a teacher among them.
        QTRY_VERIFY(centre->tab(0).loaded && !centre->tab(0).loading);
        QVERIFY(!centre->tab(0).failed);
        ChatListCard *summer = cardTitled(centre->list(0), QStringLiteral("کلاس تابستانه"));
        QVERIFY(summer);
        // A class without a teacher shows a dash on the first subtitle line.
        QVERIFY(findNamed<ClampedLabel>(summer, "cardSubtitle")->text().startsWith(QStringLiteral("استاد: —\n")));
        centre->setCurrentTab(1);
        QTRY_VERIFY(centre->tab(1).loaded && !centre->tab(1).loading);
        ChatListCard *exam = cardTitled(centre->list(1), QStringLiteral("کلاس آزمون"));
        QVERIFY(exam);
        QVERIFY(findNamed<ClampedLabel>(exam, "cardSubtitle")->text().contains(QStringLiteral("شروع: ثبت نشده")));

        centre->setCurrentTab(2);
        QTRY_VERIFY(centre->tab(2).loaded && !centre->tab(2).loading);
        ChatListCard *talk = cardTitled(centre->list(2), QStringLiteral("کلاس مکالمه ۱"));
        QVERIFY(talk);
        // The badge shows the count in Persian digits, and the check after the return expects it
        // to be gone.
        QCOMPARE(badgeOf(talk), QStringLiteral("۳"));
        QVERIFY(findNamed<ClampedLabel>(talk, "cardSubtitle")->text().startsWith(QStringLiteral("مرکزی\n")));
        QVERIFY(findNamed<ClampedLabel>(cardTitled(centre->list(2), QStringLiteral("کارگاه نگارش")), "cardSubtitle")
                    ->text()
                    .endsWith(QStringLiteral("شروع گفتگو")));
        // The class-list loads are counted here so the return can be shown to reload the list
        // exactly once.
        const qsizetype loadsBefore = requestsTo(QStringLiteral("/api/chat/classes")).size();

        talk = cardTitled(centre->list(2), QStringLiteral("کلاس مکالمه ۱"));
        QTest::mouseClick(talk, Qt::LeftButton);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("ClassChatPage"));
        ChatConversationPage *conversation = static_cast<ClassChatPage *>(top())->conversation();
        QTRY_COMPARE(conversation->state().messages().size(), 200);
        // Opening the conversation must post one read mark for class 1, no more.
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/chat/classes/1/read"), QStringLiteral("POST")).size(), 1);

        const QString text = QStringLiteral("سلام، جلسه بعد آزمون داریم.");
        auto *box = findNamed<QPlainTextEdit>(conversation, "composeBox");
        box->setFocus();
        // A single key event carries the whole string as its text, so the box receives it in one
        // step.
        QTest::sendKeyEvent(QTest::KeyAction::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
        QCOMPARE(box->toPlainText(), text);
        findButton(conversation, "sendButton")->click();
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/chat/classes/1/messages"), QStringLiteral("POST")).size(), 1);
        // The compose box empties only after the send request has gone out.
        QTRY_VERIFY(box->toPlainText().isEmpty());

        findButton(top(), "backButton")->click();
        QTRY_COMPARE(top(), centre);
        // Coming back triggers exactly one new class-list request.
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/chat/classes")).size(), loadsBefore + 1);
        QTRY_VERIFY(centre->tab(2).loaded && !centre->tab(2).loading);
        talk = cardTitled(centre->list(2), QStringLiteral("کلاس مکالمه ۱"));
        // After the read mark the reloaded card shows no badge, and its subtitle now ends with the
        // text just sent.
        QCOMPARE(badgeOf(talk), QString());
        QVERIFY(findNamed<ClampedLabel>(talk, "cardSubtitle")->text().endsWith(text));
        QVERIFY(app->errorToasts().isEmpty());
    }

    void accountCentreOpensTheCentreAndTheDirectChats()
    {
        signIn();
        auto *account = new AccountCenterPage;
        app->setPage(account);
        findButton(account, "chatsTile")->click();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("CommunicationCenterPage"));
        // Pops the centre so the account page is on top again for the next tile.
        app->navigator()->maybePop();
        QTRY_COMPARE(top(), account);

        findButton(account, "directTile")->click();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("DirectChatsPage"));
        auto *direct = static_cast<DirectChatsPage *>(top());
        QTRY_COMPARE(direct->state(), DirectChatsPage::State::Loaded);
        QVERIFY(cardTitled(direct->body(), QStringLiteral("مریم احمدی")));
        // Each expected direct conversation must be found by its card title.
        QVERIFY(cardTitled(direct->body(), QStringLiteral("کاربر")));
        ChatListCard *office = cardTitled(direct->body(), QStringLiteral("دفتر موسسه"));
        QVERIFY(office);
        office->click();
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("DirectChatPage"));
        // Opening the office chat fetches its messages once, and no error toast may appear along
        // the way.
        QTRY_COMPARE(requestsTo(QStringLiteral("/api/chat/direct/3/1/messages")).size(), 1);
        QVERIFY(app->errorToasts().isEmpty());
    }
};

QTEST_MAIN(ChatsFlowTest)
#include "tst_chatsflow.moc"
