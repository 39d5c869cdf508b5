#include "ConversationFixture.h"

#include <QAccessible>

#include <algorithm>
#include <functional>

#include "Platform/Digits.h"

Q_DECLARE_METATYPE(Json)

namespace {

QAccessible::Role roleOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->role() : QAccessible::NoRole;
}

QString nameOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The names of the items a reader finds under `face`, in the order it finds them.
QStringList itemsUnder(QAccessibleInterface *face)
{
    QStringList items;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *each) {
        for (int i = 0; i < each->childCount(); ++i) {
            QAccessibleInterface *child = each->child(i);
            if (!child)
                continue;
            if (child->role() == QAccessible::ListItem)
                items << child->text(QAccessible::Name);
            else
                walk(child);
        }
    };
    walk(face);
    return items;
}

// What a reader is told of a message of messageRange.
QString rangeItem(qint64 id)
{
    const QString sender = id % 3 == 0 ? QStringLiteral("شما") : QStringLiteral("سارا");
    return sender + QStringLiteral("، پیام ") + Digits::persian(QString::number(id)) +
           QStringLiteral("، ۱۴۰۳/۰۷/۱۰، ۱۰:۰۰");
}

} // namespace

// The conversation as a screen reader and the keyboard meet it: a list whose items are its
// messages, each read by who wrote it, what it says and when, and reached by Tab or the arrows.
class MessageReadingTest : public ConversationFixture
{
    Q_OBJECT

    MessageList *list() const { return page->messageList(); }

    void openWith(const Json &items, bool classChat = true)
    {
        conversation->set(items);
        classChat ? openClass() : openDirect();
        QTRY_COMPARE(page->state().messages().size(), qsizetype(items.size()));
        QTRY_VERIFY(!page->state().loadInFlight());
        QTRY_VERIFY(!list()->building());
    }

    QWidget *focused() const { return app->window()->focusWidget(); }
    qint64 focusedId() const
    {
        auto *bubble = qobject_cast<MessageBubble *>(focused());
        return bubble ? bubble->message().id : -1;
    }
    bool wholeInView(qint64 id) const
    {
        MessageBubble *bubble = list()->bubble(id);
        return bubble && bubble->isVisible() && list()->viewport()->rect().contains(bubble->geometry());
    }

private Q_SLOTS:
    void init() { startFixture(); }
    void cleanup() { stopFixture(); }

    void eachMessageIsReadAsAnItem_data()
    {
        QTest::addColumn<bool>("classChat");
        QTest::addColumn<Json>("item");
        QTest::addColumn<QString>("said");
        const Json sent = "2024-10-01T10:00:00";
        QTest::newRow("another's text")
            << true << Json{{"messageId", 1}, {"senderName", "سارا"}, {"text", "سلام 12"}, {"sentAt", sent}}
            << QStringLiteral("سارا، سلام ۱۲، ۱۴۰۳/۰۷/۱۰، ۱۰:۰۰");
        QTest::newRow("one's own")
            << true
            << Json{{"messageId", 1}, {"isMine", true}, {"senderName", "علی"}, {"text", "سلام"}, {"sentAt", sent}}
            << QStringLiteral("شما، سلام، ۱۴۰۳/۰۷/۱۰، ۱۰:۰۰");
        QTest::newRow("a file in place of its text")
            << true
            << Json{{"messageId", 1},
                    {"senderName", "سارا"},
                    {"text", "نادیده"},
                    {"attachment",
                     {{"fileName", "a.pdf"}, {"size", 2048}, {"downloadPath", "/api/chat/attachments/1"}}},
                    {"sentAt", sent}}
            << QStringLiteral("سارا، a.pdf، ۱۴۰۳/۰۷/۱۰، ۱۰:۰۰");
        QTest::newRow("no name, no date")
            << false << Json{{"messageId", 1}, {"text", "  سلام  "}} << QStringLiteral("سلام");
        QTest::newRow("a name in isolates")
            << true << Json{{"messageId", 1}, {"senderName", "\u2068Sara\u2069"}, {"text", "hi"}, {"sentAt", sent}}
            << QStringLiteral("Sara، hi، ۱۴۰۳/۰۷/۱۰، ۱۰:۰۰");
    }
    void eachMessageIsReadAsAnItem()
    {
        QFETCH(bool, classChat);
        QFETCH(Json, item);
        QFETCH(QString, said);
        openWith(Json::array({item}), classChat);
        MessageBubble *bubble = list()->bubble(1);
        QVERIFY(bubble);
        QCOMPARE(roleOf(bubble), QAccessible::ListItem);
        QCOMPARE(nameOf(bubble), said);
        QVERIFY(bubble->focusPolicy() & Qt::TabFocus);
        QCOMPARE(roleOf(list()), QAccessible::List);
        QCOMPARE(nameOf(list()), QStringLiteral("پیام‌ها"));
    }

    // The panel is not one text of every message: the reader finds one item a built bubble, in
    // the order of the conversation.
    void theListHoldsItsMessagesOneByOne()
    {
        openWith(messageRange(1, 6));
        QStringList expected;
        for (qint64 id = 1; id <= 6; ++id)
            expected << rangeItem(id);
        QCOMPARE(itemsUnder(QAccessible::queryAccessibleInterface(list())), expected);
        // A poll that changes a message tells the reader the new text on its own item.
        Json edited = messageRange(1, 6);
        edited[1]["text"] = "ویرایش شد";
        conversation->set(edited);
        expected[1] = QStringLiteral("سارا، ویرایش شد، ۱۴۰۳/۰۷/۱۰، ۱۰:۰۰");
        QTRY_COMPARE(itemsUnder(QAccessible::queryAccessibleInterface(list())), expected);
    }

    // Tab and Shift+Tab go from message to message as they are read, through a conversation
    // longer than its view, each message coming into view; past the last, on out of the list.
    void tabGoesThroughTheMessages()
    {
        openWith(messageRange(1, 60));
        list()->bubble(60)->setFocus(Qt::TabFocusReason);
        for (qint64 id = 59; id >= 30; --id) {
            QTest::keyClick(focused(), Qt::Key_Backtab);
            QCOMPARE(focusedId(), id);
            QVERIFY2(wholeInView(id), qPrintable(QString::number(id)));
        }
        for (qint64 id = 31; id <= 60; ++id) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(focusedId(), id);
            QVERIFY2(wholeInView(id), qPrintable(QString::number(id)));
        }
        QTest::keyClick(focused(), Qt::Key_Tab);
        QVERIFY(focused() && !list()->isAncestorOf(focused()));
        QTest::keyClick(focused(), Qt::Key_Backtab);
        QCOMPARE(focusedId(), 60);
    }

    // Up and Down go message by message through a conversation far longer than its view, Home
    // and End to its ends; each message comes into view as the focus comes to it, and only
    // those near the view are ever built.
    void arrowsWalkALongConversation()
    {
        openWith(messageRange(1, 150));
        QVERIFY(list()->bubble(150));
        list()->bubble(150)->setFocus(Qt::TabFocusReason);
        qsizetype mostBuilt = 0;
        for (qint64 id = 149; id >= 110; --id) {
            QTest::keyClick(focused(), Qt::Key_Up);
            QCOMPARE(focusedId(), id);
            QVERIFY2(wholeInView(id), qPrintable(QString::number(id)));
            mostBuilt = std::max(mostBuilt, list()->builtBubbles().size());
        }
        QVERIFY2(mostBuilt < 40, qPrintable(QString::number(mostBuilt)));
        const std::pair<Qt::Key, qint64> steps[] = {
            {Qt::Key_Home, 1}, {Qt::Key_Up, 1}, {Qt::Key_Down, 2}, {Qt::Key_End, 150}, {Qt::Key_Down, 150}};
        for (const auto &[key, id] : steps) {
            QTest::keyClick(focused(), key);
            QCOMPARE(focusedId(), id);
            QVERIFY(wholeInView(id));
        }
    }

    // New messages that a poll brings leave the focus on the message being read.
    void aNewMessageLeavesTheFocusWhereItIs()
    {
        openWith(messageRange(1, 5));
        list()->bubble(3)->setFocus(Qt::TabFocusReason);
        conversation->append(messageRange(6, 7));
        QTRY_COMPARE(page->state().messages().size(), 7);
        QTRY_VERIFY(list()->bubble(7));
        QCOMPARE(focusedId(), 3);
    }
};

QTEST_MAIN(MessageReadingTest)
#include "tst_messagereading.moc"
