/*
 * Tests of the direct-chat list page run against a fake server. Each test gives the recipients
 * path a canned answer, pushes a DirectChatsPage onto the app navigator and waits for its state to
 * settle. It then checks the widget shown in the page's stack, the cards the page built and the
 * requests the server recorded. Rows with a usable kind and a whole-number id open a
 * DirectChatPage, and the test checks its messages path; other rows leave the list on top. Further
 * tests cover a failed load with retry, leaving before the answer arrives, and the two wrapper
 * pages, each holding one ChatConversationPage.
 */
#include "ChatsFixture.h"

#include "Activity/ClassChatPage.h"
#include "Activity/DirectChatsPage.h"
#include "Chat/ChatListCard.h"
#include "Component/ListBody.h"
#include "Component/PlainAppBar.h"

namespace {
// Used both to script the server's answer and to count the requests made to it, so every list test
// hits this one endpoint.
const QString RecipientsPath = QStringLiteral("/api/chat/recipients");
}

// The direct-chat list and the two pages that hold a conversation.
class DirectChatsTest : public ChatsFixture
{
    Q_OBJECT

    DirectChatsPage *open()
    {
        // The page is returned before its answer arrives, so callers poll its state with QTRY
        // rather than reading it at once.
        auto *page = new DirectChatsPage;
        app->navigator()->push(page);
        return page;
    }
    static QWidget *shown(DirectChatsPage *page)
    {
        // The current widget of the stack tells which view is up: the empty label, the loading
        // spinner, the failure view with its retry button, or the list body.
        return findNamed<QStackedWidget>(page, "recipientsMain")->currentWidget();
    }
    static ChatListCard *card(DirectChatsPage *page, int index)
    {
        // Scrolls the body to the row before asking for its card; qobject_cast yields null if that
        // widget is not a ChatListCard.
        page->body()->scrollToIndex(index);
        return qobject_cast<ChatListCard *>(page->body()->card(index));
    }

private Q_SLOTS:
    // Each data row and each test gets a fresh fixture, so server routes and recorded requests
    // never carry over.
    void init() { startFixture(); }
    void cleanup() { stopFixture(); }

    void nothingToList_data()
    {
        QTest::addColumn<Json>("answer");
        // Each of these answers yields no listable recipient and must end in the empty view, not
        // in a failure.
        QTest::newRow("empty list") << Json{{"items", Json::array()}};
        QTest::newRow("no items") << Json::object();
        QTest::newRow("null items") << Json{{"items", nullptr}};
        QTest::newRow("only rows that are no objects") << Json{{"items", Json::array({1, "x", nullptr})}};
    }
    void nothingToList()
    {
        QFETCH(Json, answer);
        server->on("GET", RecipientsPath, FakeResponse::json(answer));
        DirectChatsPage *page = open();
        // Checked right after the push, before the answer arrives, so the title must not depend on
        // the load.
        QCOMPARE(findNamed<QLabel>(page, "plainAppBarTitle")->text(), QStringLiteral("پیام\u200Cهای خصوصی"));
        QTRY_COMPARE(page->state(), DirectChatsPage::State::Loaded);
        QCOMPARE(shown(page)->objectName(), QStringLiteral("recipientsEmpty"));
        QCOMPARE(findNamed<QLabel>(page, "recipientsEmpty")->text(), QStringLiteral("مخاطبی برای گفتگو وجود ندارد."));
        // value(0) gives an empty request if none was recorded, so a missing request fails the
        // comparison instead of crashing.
        QCOMPARE(requestsTo(RecipientsPath).value(0).header("Authorization"), QByteArray("Bearer chat-token"));
    }

    void rowsOpenTheirConversations_data()
    {
        QTest::addColumn<Json>("recipient");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("rawPath"); // "" = the row opens nothing
        QTest::addColumn<QString>("title");
        // The path is built from kind and id, so student and 12 give
        // /api/chat/direct/student/12/messages.
        QTest::newRow("named") << Json{{"name", "سارا کریمی"},
                                       {"role", "هنرجو"},
                                       {"recipientType", "student"},
                                       {"recipientId", 12}}
                               << "سارا کریمی"
                               << "هنرجو"
                               << "/api/chat/direct/student/12/messages"
                               << "سارا کریمی";
        // With no name, the card shows a generic label and the conversation gets a different
        // generic title, with an empty subtitle when no role is given.
        QTest::newRow("no name") << Json{{"recipientType", "employee"}, {"recipientId", 2}} << "کاربر"
                                 << ""
                                 << "/api/chat/direct/employee/2/messages"
                                 << "گفتگو";
        // A name of only spaces counts as blank; the label carries the id in Persian digits (7
        // becomes ۷) and doubles as the conversation title.
        QTest::newRow("blank name") << Json{{"name", "  "}, {"recipientType", "student"}, {"recipientId", 7}}
                                    << "بدون نام (شمارهٔ ۷)"
                                    << ""
                                    << "/api/chat/direct/student/7/messages"
                                    << "بدون نام (شمارهٔ ۷)";
        // A numeric kind is written as its digits and the fractional id 5.8 is cut to 5.
        QTest::newRow("kind a number, id with a fraction")
            << Json{{"name", "دفتر"}, {"recipientType", 3}, {"recipientId", 5.8}} << "دفتر"
            << ""
            << "/api/chat/direct/3/5/messages"
            << "دفتر";
        // The slash is percent-encoded so the kind stays one path segment; rawPath keeps that
        // encoding for the comparison.
        QTest::newRow("kind with a slash") << Json{{"name", "x"}, {"recipientType", "a/b"}, {"recipientId", 1}} << "x"
                                           << ""
                                           << "/api/chat/direct/a%2Fb/1/messages"
                                           << "x";
        // A numeric role is shown as "7", and the markup stays literal because the title label is
        // checked to be plain text.
        QTest::newRow("markup shown as text")
            << Json{{"name", "<b>x</b>"}, {"role", 7}, {"recipientType", "t"}, {"recipientId", 1}} << "<b>x</b>"
            << "7"
            << "/api/chat/direct/t/1/messages"
            << "<b>x</b>";
        // Kinds that are dot segments, empty, null, an object or a list give no path, so the row
        // shows its name but opens nothing.
        for (const auto &[label, kind] :
             std::initializer_list<std::pair<const char *, Json>>{{"kind ..", ".."},
                                                                  {"kind .", "."},
                                                                  {"kind empty", ""},
                                                                  {"kind null", nullptr},
                                                                  {"kind an object", {{"a", 1}}},
                                                                  {"kind a list", Json::array({"a"})}}) {
            QTest::newRow(label) << Json{{"name", "y"}, {"recipientType", kind}, {"recipientId", 1}} << "y"
                                 << ""
                                 << ""
                                 << "";
        }
        // An id given as text, or one too large for an integer, also leaves the row unable to
        // open.
        QTest::newRow("id a text") << Json{{"name", "z"}, {"recipientType", "t"}, {"recipientId", "1"}} << "z"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("id out of range") << Json{{"name", "z"}, {"recipientType", "t"}, {"recipientId", 1e300}} << "z"
                                         << ""
                                         << ""
                                         << "";
    }
    void rowsOpenTheirConversations()
    {
        QFETCH(Json, recipient);
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(QString, rawPath);
        QFETCH(QString, title);
        // A bare 42 comes before the recipient; the count of one below shows that entries which
        // are not objects are skipped.
        server->on("GET", RecipientsPath, FakeResponse::json({{"items", Json::array({42, recipient})}}));
        DirectChatsPage *page = open();
        QTRY_COMPARE(page->state(), DirectChatsPage::State::Loaded);
        QCOMPARE(page->body()->count(), 1);
        ChatListCard *row = card(page, 0);
        QCOMPARE(findNamed<QLabel>(row, "cardTitle")->text(), name);
        QCOMPARE(findNamed<QLabel>(row, "cardTitle")->textFormat(), Qt::PlainText);
        QCOMPARE(findNamed<ClampedLabel>(row, "cardSubtitle")->text(), role);
        // Both the card's opens() flag and its chevron follow whether a path is expected.
        QCOMPARE(row->opens(), !rawPath.isEmpty());
        QCOMPARE(shownIn(row, findNamed(row, "cardChevron")), !rawPath.isEmpty());

        QTest::mouseClick(row, Qt::LeftButton);
        if (rawPath.isEmpty()) {
            // One pass of events gives a click that would push a page its chance before the top is
            // checked.
            QCoreApplication::processEvents();
            QCOMPARE(top(), page);
            return;
        }
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("DirectChatPage"));
        auto *chat = static_cast<DirectChatPage *>(top());
        QCOMPARE(findNamed<QLabel>(chat, "plainAppBarTitle")->text(), title);
        // Waits until the last request is to a messages path before comparing its undecoded path.
        QTRY_VERIFY(!server->requests().isEmpty() && server->requests().last().path.endsWith("/messages"));
        QCOMPARE(server->requests().last().rawPath, rawPath);
        // The list waits for nothing: closing the conversation loads nothing again.
        app->navigator()->maybePop();
        QTRY_COMPARE(top(), page);
        // Only after roads go idle does the single recipients request prove that the return caused
        // no reload.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(requestsTo(RecipientsPath).size(), 1);
    }

    void failureToastsOnceAndRetryLoads()
    {
        // The failure body's message is the text expected in the toast.
        server->on("GET", RecipientsPath, FakeResponse::json({{"message", "فهرست در دسترس نیست"}}, 500));
        DirectChatsPage *page = open();
        QTRY_COMPARE(page->state(), DirectChatsPage::State::Failed);
        QCOMPARE(findButton(shown(page), "retryButton")->text(), QStringLiteral("تلاش دوباره"));
        QTRY_COMPARE(app->errorToasts(), QStringList{"فهرست در دسترس نیست"});

        // The 200 ms delay keeps the retry in flight, so the Loading state and its spinner can be
        // checked right after the click.
        server->on("GET", RecipientsPath,
                   FakeResponse::json(
                       {{"items", Json::array({{{"name", "علی"}, {"recipientType", "t"}, {"recipientId", 1}}})}})
                       .withDelay(200));
        findButton(shown(page), "retryButton")->click();
        QCOMPARE(page->state(), DirectChatsPage::State::Loading);
        QVERIFY(shown(page)->findChild<CircularProgress *>("recipientsLoading"));
        QTRY_COMPARE(page->state(), DirectChatsPage::State::Loaded);
        QCOMPARE(shown(page), page->body());
        QCOMPARE(findNamed<QLabel>(card(page, 0), "cardTitle")->text(), QStringLiteral("علی"));
        // The successful retry adds no toast to the one from the failure.
        QCOMPARE(app->errorToasts().size(), 1);
    }

    void leavingDuringTheLoadShowsNothing()
    {
        // The answer never comes, so the page is popped with its request still pending and must be
        // destroyed without raising a toast.
        server->on("GET", RecipientsPath, FakeResponse::never());
        QPointer<DirectChatsPage> page = open();
        QTRY_COMPARE(requestsTo(RecipientsPath).size(), 1);
        app->navigator()->maybePop();
        QTRY_VERIFY(page.isNull());
        // Several passes give any late callback from the dropped request a chance to show a toast.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(app->errorToasts().isEmpty());
    }

    void wrappersHoldTheirConversation_data()
    {
        QTest::addColumn<bool>("classChat");
        QTest::addColumn<QString>("path");
        QTest::newRow("class 7") << true << "/api/chat/classes/7/messages";
        QTest::newRow("student 12") << false << "/api/chat/direct/student/12/messages";
    }
    void wrappersHoldTheirConversation()
    {
        QFETCH(bool, classChat);
        QFETCH(QString, path);
        // Both branches are cast to QWidget because the two wrapper types differ.
        QWidget *page = classChat ? static_cast<QWidget *>(new ClassChatPage(7, QStringLiteral("کلاس هفت")))
                                  : new DirectChatPage(QStringLiteral("student"), 12, QStringLiteral("سارا"));
        app->navigator()->push(page);
        QPointer<ChatConversationPage> conversation = page->findChild<ChatConversationPage *>();
        QVERIFY(conversation);
        // The conversation inside knows whether it is a class chat and carries the wrapper's
        // title.
        QCOMPARE(conversation->state().isClassConversation(), classChat);
        QCOMPARE(conversation->inputs.title, classChat ? QStringLiteral("کلاس هفت") : QStringLiteral("سارا"));
        // Nothing of the wrapper's own: the conversation fills it.
        QCOMPARE(page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        // Each wrapper loads its own messages path exactly once.
        QTRY_COMPARE(requestsTo(path).size(), 1);
        app->navigator()->maybePop();
        // Popping the wrapper destroys the conversation it holds.
        QTRY_VERIFY(conversation.isNull());
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(DirectChatsTest)
#include "tst_directchats.moc"
