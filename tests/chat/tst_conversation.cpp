#include "TuningScope.h"
#include "ConversationFixture.h"
#include <QAbstractScrollArea>
#include <QImage>

#include "DateConvert/DateHelper.h"

namespace {

// Where a row's ink stands inside `area` of `bubble`: its leftmost and rightmost columns.
std::pair<int, int> ink(QWidget *bubble, QRect area)
{
    const QImage shot = bubble->grab().toImage();
    int left = area.right();
    int right = area.left();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(shot.pixel(x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// Messages with the even ids 2..to.
Json evenIds(qint64 to)
{
    Json items = Json::array();
    for (qint64 id = 2; id <= to; id += 2)
        items.push_back(messageRange(id, id)[0]);
    return items;
}

} // namespace

// The message half of the conversation page: loading, polling, paging, merging, marking read,
// the list's geometry and the members sheet.
class ConversationTest : public ConversationFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFixture(); }
    void cleanup() { stopFixture(); }

    void firstPage_data()
    {
        QTest::addColumn<bool>("classChat");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("older");
        QTest::newRow("direct 300") << false << 300 << true;
        QTest::newRow("direct 299") << false << 299 << false;
        QTest::newRow("class 200") << true << 200 << true;
        QTest::newRow("class 199") << true << 199 << false;
    }
    void firstPage()
    {
        QFETCH(bool, classChat);
        QFETCH(int, count);
        QFETCH(bool, older);
        conversation->pageSize = 1000;
        conversation->set(messageRange(1, count));
        classChat ? openClass() : openDirect();
        QTRY_COMPARE(page->state().messages().size(), count);
        QTRY_VERIFY(shown("messageList"));
        QCOMPARE(shown("olderMessages"), older);
        QTRY_COMPARE(requestsTo(QStringLiteral("/read"), QStringLiteral("POST")), classChat ? 1 : 0);
        QCOMPARE(requestsTo(QStringLiteral("/members")), classChat ? 1 : 0);
        QCOMPARE(shown("membersButton"), classChat);
        QCOMPARE(named<QLabel>("plainAppBarTitle")->text(), page->inputs.title);
        // Only what is in view is built.
        QVERIFY(page->messageList()->builtBubbles().size() < 60);
        QVERIFY(app->errorToasts().isEmpty());
    }

    void emptyConversationKeepsPolling()
    {
        openClass();
        QTRY_VERIFY(shown("emptyConversation"));
        QCOMPARE(named<QLabel>("emptyConversation")->text(), QStringLiteral("اولین پیام را ارسال کنید."));
        QVERIFY(!shown("olderMessages"));
        QTRY_VERIFY(conversation->newestServed >= 3);
    }

    void pollMergesInPlace()
    {
        conversation->set(messageRange(1, 5));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 5);
        MessageBubble *kept = page->messageList()->bubble(2);
        MessageBubble *edited = page->messageList()->bubble(4);
        QVERIFY(kept && edited);
        Json changed = messageRange(1, 6);
        changed[3]["text"] = "ویرایش شد";
        conversation->set(changed);
        QTRY_COMPARE(page->state().messages().size(), 6);
        QCOMPARE(page->messageList()->bubble(2), kept);
        QCOMPARE(page->messageList()->bubble(4), edited);
        QCOMPARE(edited->findChild<MessageText *>(QStringLiteral("messageText"))->text(), QStringLiteral("ویرایش شد"));
        QCOMPARE(shownIds(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    }

    // A poll brings the newest few; the list shows every message in order with its own text,
    // whether it is updated where it stands or rebuilt.
    void pollsShowTheMergedConversation_data()
    {
        QTest::addColumn<Json>("after");
        QTest::addColumn<QList<qint64>>("ids");
        // Shown first: ids 2, 4, ... 40; a poll brings the newest four of the server's list.
        const Json shown = evenIds(40);
        QList<qint64> evens;
        for (qint64 id = 2; id <= 40; id += 2)
            evens.append(id);
        const auto with = [](QList<qint64> ids, std::initializer_list<qint64> more) {
            ids.append(more);
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        const auto without = [](Json items, qint64 id) {
            Json kept = Json::array();
            for (const Json &item : items)
                if (item["messageId"] != id)
                    kept.push_back(item);
            return kept;
        };
        const auto withText = [](Json items, qint64 id, const std::string &text) {
            for (Json &item : items)
                if (item["messageId"] == id)
                    item["text"] = text;
            return items;
        };
        const auto plus = [](Json items, qint64 id) {
            items.push_back(messageRange(id, id, QStringLiteral("تازه"))[0]);
            std::sort(items.begin(), items.end(),
                      [](const Json &a, const Json &b) { return a["messageId"] < b["messageId"]; });
            return items;
        };
        QTest::newRow("nothing new") << shown << evens;
        QTest::newRow("one new at the end") << plus(shown, 42) << with(evens, {42});
        QTest::newRow("an edit in the newest") << withText(shown, 38, "ویرایش شد") << evens;
        QTest::newRow("a new one among the newest") << plus(shown, 37) << with(evens, {37});
        // The server no longer lists the last shown message: it stays, behind what the poll brought.
        QTest::newRow("an edit with one shown after") << withText(without(shown, 40), 36, "ویرایش شد") << evens;
        QTest::newRow("a new one with one shown after") << plus(without(shown, 40), 37) << with(evens, {37});
        QTest::newRow("a new newest with one shown after") << plus(without(shown, 40), 39) << with(evens, {39});
    }
    void pollsShowTheMergedConversation()
    {
        QFETCH(Json, after);
        QFETCH(QList<qint64>, ids);
        MessageList *list = openAtEnd(evenIds(40));
        QVERIFY(list);
        conversation->pageSize = 4;
        conversation->set(after);
        const int served = conversation->newestServed;
        QTRY_VERIFY(conversation->newestServed >= served + 2 && !page->state().loadInFlight());
        QCOMPARE(shownIds(), ids);
        QCOMPARE(list->count(), ids.size());
        for (qsizetype i = 1; i < ids.size(); ++i)
            QVERIFY(list->topOf(ids[i]) > list->topOf(ids[i - 1]));
        // Every built bubble, at the end and at the start, shows its own message.
        for (const int at : {list->maximum(), 0}) {
            list->jumpTo(at);
            for (const ChatMessage::Message &message : page->state().messages()) {
                if (MessageBubble *bubble = list->bubble(message.id))
                    QCOMPARE(bubble->findChild<MessageText *>(QStringLiteral("messageText"))->text(), message.text);
            }
            verifyStacked(list);
        }
        for (const Json &item : after)
            if (item["messageId"] >= 34)
                QCOMPARE(ChatMessage::text(page->state().messages()[ids.indexOf(item["messageId"].get<qint64>())]),
                         QString::fromStdString(item["text"].get<std::string>()));
    }

    void olderPageNeverReplacesShown()
    {
        conversation->pageSize = 200;
        Json all = messageRange(1, 260);
        conversation->set(all);
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 200);
        // The older page also brings another version of a shown message.
        Json other = all[230];
        other["text"] = "نسخه سرور";
        conversation->olderExtra = Json::array({other});
        page->older();
        QTRY_COMPARE(page->state().messages().size(), 260);
        QVERIFY(!page->state().hasOlder());
        QTRY_VERIFY(!shown("olderMessages"));
        QCOMPARE(ChatMessage::text(page->state().messages()[230]), QStringLiteral("پیام 231"));
        QStringList before;
        for (const FakeRequest &r : server->requests()) {
            if (r.hasQuery(QStringLiteral("beforeId")))
                before.append(r.queryValue(QStringLiteral("beforeId")));
        }
        QCOMPARE(before, QStringList{QStringLiteral("61")});
    }

    void wrongShapes_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::newRow("messageId a text") << QByteArray(R"({"messageId": "7"})");
        QTest::newRow("messageId a fraction") << QByteArray(R"({"messageId": 7.5})");
        QTest::newRow("no messageId") << QByteArray(R"({"text": "x"})");
        QTest::newRow("item not an object") << QByteArray("3");
        QTest::newRow("size a text") << QByteArray(R"({"messageId": 1, "attachment": {"size": "12"}})");
        // Answers this large are read on a worker thread.
        QTest::newRow("large, messageId a text") << QByteArray(20000, ' ') + QByteArray(R"({"messageId": "7"})");
        QTest::newRow("large, not JSON") << QByteArray(20000, 'x');
    }
    void wrongShapes()
    {
        QFETCH(QByteArray, item);
        conversation->newestOverride = FakeResponse::bytes("{\"items\": [" + item + "]}", 200, "application/json");
        openDirect();
        QTRY_VERIFY(shown("retryLoad"));
        QCOMPARE(app->errorToasts(), QStringList{QString::fromUtf8(FormatFailure::Text)});
        conversation->newestOverride.reset();
        conversation->set(messageRange(1, 2));
        button("retryLoad")->click();
        QTRY_COMPARE(page->state().messages().size(), 2);
        QTRY_VERIFY(shown("messageList"));
    }

    void failedMarkRead()
    {
        conversation->readAnswer = FakeResponse::json({{"message", "خطای خواندن"}}, 500);
        conversation->set(messageRange(1, 3));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 3);
        QTRY_VERIFY(shown("refreshConversation"));
        QVERIFY(shown("messageList"));
        QCOMPARE(app->errorToasts(), QStringList{QStringLiteral("خطای خواندن")});
        // Polls stay silent.
        QTRY_VERIFY(conversation->newestServed >= 3);
        QCOMPARE(app->errorToasts().size(), 1);
    }

    void isMineOnlyTrue()
    {
        Json items = messageRange(1, 2);
        items[0]["isMine"] = "true";
        items[1]["isMine"] = true;
        conversation->set(items);
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 2);
        QTRY_VERIFY(page->messageList()->bubble(2));
        MessageBubble *other = page->messageList()->bubble(1);
        MessageBubble *mine = page->messageList()->bubble(2);
        // Physical sides in a right-to-left page: one's own on the right, the others on the left.
        QCOMPARE(other->x(), MessageList::Padding);
        QCOMPARE(mine->geometry().right() + 1, page->messageList()->viewport()->width() - MessageList::Padding);
        QVERIFY(other->findChild<QLabel *>(QStringLiteral("messageSender"))->isVisibleTo(other));
        QVERIFY(!mine->findChild<QLabel *>(QStringLiteral("messageSender"))->isVisibleTo(mine));
    }

    void attachmentWinsOverText()
    {
        Json items = messageRange(1, 2);
        items[0]["attachment"] = {{"fileName", "a.pdf"}, {"size", 2048}, {"downloadPath", "/api/chat/attachments/1"}};
        items[1]["attachment"] = "not an object";
        conversation->set(items);
        openDirect();
        QTRY_VERIFY(page->messageList()->bubble(2));
        auto *tile = page->messageList()->bubble(1)->findChild<AttachmentTile *>(QStringLiteral("attachment-1"));
        QVERIFY(tile);
        QCOMPARE(tile->inputs().contentType, QStringLiteral("application/octet-stream"));
        QVERIFY(!page->messageList()
                     ->bubble(1)
                     ->findChild<MessageText *>(QStringLiteral("messageText"))
                     ->isVisibleTo(page->messageList()->bubble(1)));
        QVERIFY(!page->messageList()->bubble(2)->findChild<AttachmentTile *>());
        // The sender's name shows in class conversations only.
        QVERIFY(!page->messageList()
                     ->bubble(1)
                     ->findChild<QLabel *>(QStringLiteral("messageSender"))
                     ->isVisibleTo(page->messageList()->bubble(1)));
    }

    void bubbleWidths_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("widest");
        QTest::newRow("1000") << 1000 << 416;
        QTest::newRow("400") << 400 << 320;
    }
    void bubbleWidths()
    {
        QFETCH(int, window);
        QFETCH(int, widest);
        app->window()->resize(window, 700);
        Json items = messageRange(1, 1);
        items[0]["text"] = QString(QStringLiteral("کلمه ")).repeated(200).toStdString();
        conversation->set(items);
        openDirect();
        QTRY_VERIFY(page->messageList()->bubble(1));
        QTRY_COMPARE(page->messageList()->bubble(1)->width(), widest);
        QCOMPARE(MessageList::maxBubbleWidth(window), widest);
    }

    void longWordsWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("link") << QStringLiteral("https://example.com/files/") + QString(200, QLatin1Char('a'));
        QTest::newRow("Persian word") << QString(QStringLiteral("سلام")).repeated(60);
    }
    void longWordsWrap()
    {
        QFETCH(QString, text);
        Json items = messageRange(1, 1);
        items[0]["text"] = text.toStdString();
        conversation->set(items);
        openDirect();
        QTRY_VERIFY(page->messageList()->bubble(1));
        MessageBubble *bubble = page->messageList()->bubble(1);
        auto *shown = bubble->findChild<MessageText *>(QStringLiteral("messageText"));
        QCOMPARE(bubble->width(), 416);
        // Broken inside the word over several lines, each within the bubble.
        const QFontMetrics metrics(shown->font());
        QVERIFY(shown->height() >= 3 * metrics.height());
        QVERIFY(shown->geometry().right() < bubble->width());
        QCOMPARE(shown->text(), text);
    }

    void linesStandAtTheStartEdge()
    {
        // A wide first line, then a line of digits alone; the time line is narrower than both.
        Json items = messageRange(1, 1);
        items[0]["text"] = "سلام، کلاس فردا ساعت چهار برگزار می‌شود\n12345";
        conversation->set(items);
        openDirect();
        QTRY_VERIFY(page->messageList()->bubble(1));
        MessageBubble *bubble = page->messageList()->bubble(1);
        QTRY_VERIFY(bubble->isVisible());
        const QRect text = bubble->findChild<QWidget *>(QStringLiteral("messageText"))->geometry();
        const QRect time = bubble->findChild<QLabel *>(QStringLiteral("messageTime"))->geometry();
        const auto digits = ink(bubble, text.adjusted(0, text.height() / 2 + 1, 0, 0));
        const auto stamp = ink(bubble, time);
        // Both end at the right edge of the column, far from its left edge.
        QVERIFY2(text.right() - digits.second <= 6, qPrintable(QString::number(digits.second)));
        QVERIFY(digits.first - text.left() > text.width() / 2);
        QVERIFY2(time.right() - stamp.second <= 6, qPrintable(QString::number(stamp.second)));
        QVERIFY(stamp.first - time.left() > 20);
    }

    // Short lines are drawn at the start edge of a bubble narrower than the column they were
    // measured in: a drag across them from that edge to the other end takes the whole text.
    void dragSelectsWhatIsShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one short line") << QStringLiteral("سلام دوستان");
        QTest::newRow("two short lines") << QStringLiteral("سلام\nتمرین امروز");
    }
    void dragSelectsWhatIsShown()
    {
        QFETCH(QString, text);
        Json items = messageRange(1, 1);
        items[0]["text"] = text.toStdString();
        conversation->set(items);
        openDirect();
        QTRY_VERIFY(page->messageList()->bubble(1) && page->messageList()->bubble(1)->isVisible());
        auto *shown = page->messageList()->bubble(1)->findChild<MessageText *>(QStringLiteral("messageText"));
        QVERIFY(shown->width() < MessageList::maxBubbleWidth(1000) / 2);
        QTest::mousePress(shown, Qt::LeftButton, {}, QPoint(shown->width() - 1, 2));
        QTest::mouseMove(shown, QPoint(1, shown->height() - 2));
        QTest::mouseRelease(shown, Qt::LeftButton, {}, QPoint(1, shown->height() - 2));
        QCOMPARE(shown->selectedText(), text);
    }

    // A bubble's face, at any size, is its rounded rectangle as a painter fills and outlines
    // it: purple for one's own, white with a faint outline for others'.
    void bubbleFacesAreRoundedRectangles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("سلام");
        QTest::newRow("many lines") << QString(QStringLiteral("کلمه ")).repeated(120);
    }
    void bubbleFacesAreRoundedRectangles()
    {
        QFETCH(QString, text);
        conversation->set(messageRange(2, 3, text));
        openDirect();
        QTRY_VERIFY(page->messageList()->bubble(3) && page->messageList()->bubble(3)->isVisible());
        for (const qint64 id : {2, 3}) {
            MessageBubble *bubble = page->messageList()->bubble(id);
            const bool mine = id % 3 == 0;
            QImage shot(bubble->size(), QImage::Format_ARGB32_Premultiplied);
            shot.fill(Qt::transparent);
            bubble->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
            // The same rectangle, drawn as a path.
            QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(bubble->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
            painter.fillPath(path, mine ? QColor(0x51, 0x32, 0xB8) : QColor(Qt::white));
            if (!mine)
                painter.strokePath(path, QPen(QColor(0, 0, 0, 20)));
            painter.end();
            // The ring outside the content, where nothing but the face is painted.
            int worst = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    if (x >= 10 && x < shot.width() - 10 && y >= 6 && y < shot.height() - 6)
                        continue;
                    const QColor a = shot.pixelColor(x, y);
                    const QColor b = expected.pixelColor(x, y);
                    worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                      std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
                }
            }
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("message %1 differs by %2").arg(id).arg(worst)));
        }
    }

    void serverTextIsIsolated()
    {
        const QString name = QStringLiteral("\u202Eعلی");
        const QString body = QStringLiteral("متن \u202Eوارونه\nخط دوم");
        Json items = messageRange(1, 1);
        items[0]["senderName"] = name.toStdString();
        items[0]["text"] = body.toStdString();
        conversation->set(items);
        openClass();
        QTRY_VERIFY(page->messageList()->bubble(1));
        MessageBubble *bubble = page->messageList()->bubble(1);
        const QChar fsi(0x2068);
        const QChar pdi(0x2069);
        // The override does nothing: it would still reverse the words inside the isolate.
        const QString inert(QChar(0x2060));
        QCOMPARE(bubble->findChild<QLabel *>(QStringLiteral("messageSender"))->text(),
                 fsi + inert + QStringLiteral("علی") + pdi);
        auto *text = bubble->findChild<MessageText *>(QStringLiteral("messageText"));
        QCOMPARE(text->shownText(), fsi + QStringLiteral("متن ") + inert + QStringLiteral("وارونه") + pdi +
                                        QLatin1Char('\n') + fsi + QStringLiteral("خط دوم") + pdi);
        // Shown only: what is read and copied is the text as sent.
        QCOMPARE(text->text(), body);
        QString time = bubble->findChild<QLabel *>(QStringLiteral("messageTime"))->text();
        time.remove(QRegularExpression(QStringLiteral("[\u2066-\u2069]")));
        QCOMPARE(time, DateHelper::timestamp(Json("2024-10-01T10:00:00")));
    }

    // The time line as Qt lays it out in the bubble's direction: read from the right, the date
    // comes first, then the time of day, each with its digits in their own order.
    void timeLineReadsDateFirst()
    {
        Json items = messageRange(1, 1);
        items[0]["sentAt"] = "2026-12-12T09:10:00";
        conversation->set(items);
        openDirect();
        QTRY_VERIFY(page->messageList()->bubble(1));
        const auto *label = page->messageList()->bubble(1)->findChild<QLabel *>(QStringLiteral("messageTime"));
        const QString shown = label->text();
        const QString date = QStringLiteral("۱۴۰۵/۰۹/۲۱");
        const QString clock = QStringLiteral("۰۹:۱۰");
        const qsizetype dateAt = shown.indexOf(date);
        const qsizetype clockAt = shown.indexOf(clock);
        QVERIFY2(dateAt >= 0 && clockAt >= 0, qPrintable(shown));

        QTextLayout layout(shown, label->font());
        QTextOption option;
        option.setTextDirection(label->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1000);
        layout.endLayout();
        QCOMPARE(layout.lineCount(), 1);
        // The columns a run of characters covers.
        const auto span = [&line](qsizetype from, qsizetype length) {
            qreal left = std::numeric_limits<qreal>::max();
            qreal right = std::numeric_limits<qreal>::lowest();
            for (qsizetype i = from; i <= from + length; ++i) {
                const qreal x = line.cursorToX(int(i));
                left = std::min(left, x);
                right = std::max(right, x);
            }
            return std::pair(left, right);
        };
        const auto dateSpan = span(dateAt, date.size());
        const auto clockSpan = span(clockAt, clock.size());
        QVERIFY2(dateSpan.first >= clockSpan.second, qPrintable(QStringLiteral("date %1..%2, time %3..%4")
                                                                    .arg(dateSpan.first)
                                                                    .arg(dateSpan.second)
                                                                    .arg(clockSpan.first)
                                                                    .arg(clockSpan.second)));
        // Inside each, its digits run left to right: the year at the date's left, the minutes at
        // the time's right (positions inside the runs, away from where the directions meet).
        QVERIFY(line.cursorToX(int(dateAt + 1)) < line.cursorToX(int(dateAt + date.size() - 1)));
        QVERIFY(line.cursorToX(int(clockAt + 1)) < line.cursorToX(int(clockAt + clock.size() - 1)));
    }

    void refreshKeepsTheNewestInView()
    {
        conversation->set(messageRange(1, 60));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 60);
        MessageList *list = page->messageList();
        QTRY_COMPARE(list->offset(), list->maximum());
        QTRY_VERIFY(!page->state().loadInFlight());
        const int before = list->height();
        conversation->newestOverride = FakeResponse::json({{"message", "خطا"}}, 500);
        QTRY_VERIFY(shown("refreshConversation"));
        QTRY_VERIFY(list->height() < before);
        QCOMPARE(list->offset(), list->maximum());
        QVERIFY(list->bubble(60)->geometry().bottom() < list->viewport()->height());
    }

    void nearTheEnd_data()
    {
        QTest::addColumn<int>("fromEnd");
        QTest::addColumn<bool>("follows");
        QTest::newRow("119 px") << 119 << true;
        QTest::newRow("121 px") << 121 << false;
    }
    void nearTheEnd()
    {
        QFETCH(int, fromEnd);
        QFETCH(bool, follows);
        conversation->set(messageRange(1, 60));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 60);
        MessageList *list = page->messageList();
        QTRY_COMPARE(list->offset(), list->maximum());
        list->jumpTo(list->maximum() - fromEnd);
        const int before = list->offset();
        conversation->append(messageRange(61, 61));
        QTRY_COMPARE(page->state().messages().size(), 61);
        if (follows) {
            QTRY_COMPARE(list->offset(), list->maximum());
        } else {
            QTRY_VERIFY(conversation->newestServed >= 4);
            QCOMPARE(list->offset(), before);
        }
    }

    void olderKeepsTheView_data()
    {
        QTest::addColumn<bool>("pollFirst");
        QTest::newRow("poll answers first") << true;
        QTest::newRow("older page answers first") << false;
    }
    void olderKeepsTheView()
    {
        TuningScope tuning;
        QFETCH(bool, pollFirst);
        // The racing reload is started by the test, not the timer.
        tuning->chatPollInterval = 1h;
        tuning->chatRecordTick = 20ms;
        conversation->set(messageRange(1, 400));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 200);
        MessageList *list = page->messageList();
        QTRY_COMPARE(list->offset(), list->maximum());
        QTRY_VERIFY(!page->state().loadInFlight());
        list->jumpTo(1500);
        const auto anchor = list->firstVisible();
        QVERIFY(anchor);
        // A reload bringing new messages races the older page.
        conversation->append(messageRange(401, 403));
        conversation->olderDelayMs = pollFirst ? 500 : 0;
        conversation->newestDelayMs = pollFirst ? 0 : 500;
        page->older();
        page->load(true);
        QTRY_COMPARE(page->state().messages().size(), 403);
        const QList<qint64> ids = shownIds();
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());
        QCOMPARE(ids.first(), 1);
        QCOMPARE(ids.last(), 403);
        QVERIFY(std::abs(list->topOf(anchor->first) - list->offset() - anchor->second) <= 1);
    }

    // An older page goes in front of what is loaded, however much that is: the message read at
    // the top or in the middle of the view stays where it stood, in every turn while the bubbles
    // around it are built, a slice at a time or all in one.
    void olderPageKeepsTheViewWhateverIsLoaded_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<int>("sliceMs");
        QTest::newRow("200 loaded, read at the top") << 200 << true << 1000;
        QTest::newRow("200 loaded, read at the top, a bubble a turn") << 200 << true << 0;
        QTest::newRow("50,000 loaded, read at the top") << 50000 << true << 1000;
        QTest::newRow("50,000 loaded, read in the middle") << 50000 << false << 1000;
        QTest::newRow("50,000 loaded, read in the middle, a bubble a turn") << 50000 << false << 0;
    }
    void olderPageKeepsTheViewWhateverIsLoaded()
    {
        TuningScope tuning;
        QFETCH(int, loaded);
        QFETCH(bool, atTop);
        QFETCH(int, sliceMs);
        tuning->chatPollInterval = 1h;
        tuning->chatRecordTick = 20ms;
        tuning->chatBuildSlice = std::chrono::milliseconds(sliceMs);
        constexpr int Older = 200;
        // The newest page holds all that is loaded, the page before it the older ones.
        conversation->pageSize = loaded;
        conversation->set(variedTexts(1, Older + loaded, 8));
        openClass();
        QTRY_COMPARE_WITH_TIMEOUT(page->state().messages().size(), loaded, 60000);
        MessageList *list = page->messageList();
        QTRY_COMPARE(list->offset(), list->maximum());
        QTRY_VERIFY(!page->state().loadInFlight());
        list->jumpTo(atTop ? 0 : list->topOf(Older + loaded / 2) + 7);
        QTRY_VERIFY(!list->building());
        const auto anchor = list->firstVisible();
        QVERIFY(anchor);
        MessageBubble *anchored = list->bubble(anchor->first);
        QVERIFY(anchored);
        page->older();
        QTRY_COMPARE_WITH_TIMEOUT(page->state().messages().size(), Older + loaded, 60000);
        QTRY_VERIFY(!page->state().loadingOlder());
        int slices = 0;
        do {
            QCOMPARE(list->topOf(anchor->first) - list->offset(), anchor->second);
            QCOMPARE(list->bubble(anchor->first), anchored);
            QCOMPARE(anchored->y(), anchor->second);
            QCoreApplication::processEvents();
            QVERIFY(++slices < 1000);
        } while (list->building());
        const QList<qint64> ids = shownIds();
        QCOMPARE(ids.first(), 1);
        QCOMPARE(ids.last(), Older + loaded);
        QCOMPARE(list->count(), Older + loaded);
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
        QCOMPARE(list->topOf(anchor->first) - list->offset(), anchor->second);
        QCOMPARE(list->bubble(anchor->first), anchored);
        // Every row around the view has its bubble, one under the other.
        for (const qint64 id : ids) {
            const int top = list->topOf(id) - list->offset();
            if (top >= -MessageList::Margin + 100 && top <= list->viewport()->height() + MessageList::Margin - 100)
                QVERIFY2(list->bubble(id), qPrintable(QString::number(id)));
        }
        verifyStacked(list);
        // The rows in front are laid out above it: the top of the list is the oldest message.
        list->jumpTo(0);
        QCOMPARE(list->firstVisible()->first, 1);
    }

    // Texts of many lengths, so that no guess at a row's height is right before it is measured.
    static Json variedTexts(qint64 from, qint64 to, int mostWords = 90)
    {
        Json items = messageRange(from, to);
        for (Json &item : items) {
            const int words = int(ChatMessage::id(item) * 37 % mostWords);
            item["text"] =
                (QString(QStringLiteral("کلمه‌ای ")).repeated(words) + QStringLiteral("پایان")).toStdString();
        }
        return items;
    }

    // Built bubbles stand one under the other, each as tall as its row.
    static void verifyStacked(MessageList *list)
    {
        QList<MessageBubble *> built;
        for (MessageBubble *bubble : list->builtBubbles()) {
            if (bubble->isVisible())
                built.append(bubble);
        }
        std::sort(built.begin(), built.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
        QVERIFY(built.size() > 3);
        for (qsizetype i = 1; i < built.size(); ++i)
            QCOMPARE(built[i]->y(), built[i - 1]->geometry().bottom() + 1 + MessageList::Spacing);
    }

    // The conversation of `items` (all on its first page), shown at its end.
    MessageList *openAtEnd(const Json &items, bool classChat = false)
    {
        conversation->pageSize = std::max(1000, int(items.size()));
        conversation->set(items);
        classChat ? openClass() : openDirect();
        MessageList *list = page->messageList();
        // 400 messages under the sanitizers on a loaded machine can take longer than the default,
        // and tens of thousands longer still.
        const bool shown = QTest::qWaitFor(
            [&] {
                return page->state().messages().size() == qsizetype(items.size()) &&
                       list->offset() == list->maximum() && !page->state().loadInFlight();
            },
            std::max(30000, int(items.size()) * 2));
        return shown ? list : nullptr;
    }

    void scrollingBackKeepsTheView()
    {
        MessageList *list = openAtEnd(variedTexts(1, 400));
        QVERIFY(list);
        // Step by step to the top, as a wheel goes: what is in view moves by the step alone,
        // however the rows coming into view turn out once measured.
        while (list->offset() > 0) {
            const auto seen = list->firstVisible();
            QVERIFY(seen);
            const int step = std::min(list->offset(), 350);
            list->jumpTo(list->offset() - step);
            QCOMPARE(list->topOf(seen->first) - list->offset(), seen->second + step);
            verifyStacked(list);
        }
        QCOMPARE(list->firstVisible()->first, 1);
        list->jumpTo(list->maximum());
        QCOMPARE(list->offset(), list->maximum());
        QCOMPARE(list->bubble(400)->geometry().bottom() + 1 + MessageList::Padding, list->viewport()->height());
    }

    void resizeKeepsTheMessageRead()
    {
        MessageList *list = openAtEnd(variedTexts(1, 400));
        QVERIFY(list);
        list->jumpTo(list->maximum() / 2);
        // The message at the bottom edge of the view.
        const int edge = list->offset() + list->viewport()->height();
        qint64 read = 1;
        while (!list->bubble(read) || list->topOf(read) + list->bubble(read)->height() <= edge - 1)
            ++read;
        const int fromEdge = edge - list->topOf(read);
        app->window()->resize(600, 700);
        QTRY_COMPARE(list->window()->width(), 600);
        QCOMPARE(list->offset() + list->viewport()->height() - list->topOf(read), fromEdge);
        verifyStacked(list);
    }

    // The message at the bottom edge of the view (the first that reaches it), and how far above
    // that edge its top stands.
    static std::pair<qint64, int> atBottomEdge(MessageList *list)
    {
        const int edge = list->offset() + list->viewport()->height();
        std::pair<qint64, int> found{0, 0};
        for (MessageBubble *bubble : list->builtBubbles()) {
            const qint64 id = bubble->message().id;
            if (bubble->isVisible() && list->topOf(id) + bubble->height() > edge - 1 &&
                (found.first == 0 || id < found.first))
                found = {id, edge - list->topOf(id)};
        }
        return found;
    }

    // A window made narrower wraps the bubbles anew, and one made wider again unwraps them,
    // however much is loaded: the message read at the bottom edge of the view stays there, the
    // top and the end stay where they are, and the rows away from the view are right once they
    // are reached.
    void widthChangeKeepsTheView_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::addColumn<QString>("read");
        QTest::newRow("400 loaded, read in the middle") << 400 << "middle";
        QTest::newRow("50,000 loaded, read in the middle") << 50000 << "middle";
        QTest::newRow("2,000 loaded, at the top") << 2000 << "top";
        QTest::newRow("2,000 loaded, at the end") << 2000 << "end";
    }
    void widthChangeKeepsTheView()
    {
        QFETCH(int, loaded);
        QFETCH(QString, read);
        const auto wrapped = [](MessageList *list) {
            const QList<MessageBubble *> built = list->builtBubbles();
            return std::count_if(built.begin(), built.end(), [](MessageBubble *bubble) {
                return bubble->findChild<MessageText *>(QStringLiteral("messageText"))->lineCount() > 1;
            });
        };
        // Up to a dozen words: one line in a wide bubble, two or three in a narrow one.
        MessageList *list = openAtEnd(variedTexts(1, loaded, 12));
        QVERIFY(list);
        if (read == QStringLiteral("top"))
            list->jumpTo(0);
        else if (read == QStringLiteral("middle"))
            list->jumpTo(list->topOf(loaded / 2) + 7);
        for (const int width : {400, 1000}) {
            const auto [edgeId, fromEdge] = atBottomEdge(list);
            const auto wrappedBefore = wrapped(list);
            app->window()->resize(width, 700);
            QTRY_COMPARE(list->window()->width(), width);
            if (read == QStringLiteral("middle")) {
                QVERIFY(edgeId > 0);
                QCOMPARE(list->offset() + list->viewport()->height() - list->topOf(edgeId), fromEdge);
            } else if (read == QStringLiteral("top")) {
                QCOMPARE(list->offset(), 0);
                QCOMPARE(list->bubble(1)->y(), MessageList::Padding);
            } else {
                QCOMPARE(list->offset(), list->maximum());
                QCOMPARE(list->bubble(loaded)->geometry().bottom() + 1 + MessageList::Padding,
                         list->viewport()->height());
            }
            // The texts did wrap anew: narrower bubbles take more lines, wider ones fewer.
            QVERIFY(width == 400 ? wrapped(list) > wrappedBefore : wrapped(list) < wrappedBefore);
            for (MessageBubble *bubble : list->builtBubbles())
                QVERIFY(bubble->width() <= MessageList::maxBubbleWidth(width));
            verifyStacked(list);
        }
        // Rows measured before the window changed are measured anew as they come into view.
        list->jumpTo(0);
        QCOMPARE(list->firstVisible()->first, 1);
        QCOMPARE(list->bubble(1)->y(), MessageList::Padding);
        verifyStacked(list);
        list->jumpTo(list->maximum());
        QCOMPARE(list->offset(), list->maximum());
        QCOMPARE(list->bubble(loaded)->geometry().bottom() + 1 + MessageList::Padding, list->viewport()->height());
        verifyStacked(list);
    }

    void editAboveTheViewKeepsIt()
    {
        MessageList *list = openAtEnd(messageRange(1, 60), true);
        QVERIFY(list);
        list->jumpTo(list->maximum() / 2);
        const auto seen = list->firstVisible();
        QVERIFY(seen && seen->first > 3);
        // The second message grows by many lines.
        Json edited = messageRange(1, 60);
        edited[1]["text"] = QString(QStringLiteral("سطر\n")).repeated(12).toStdString();
        conversation->set(edited);
        QTRY_VERIFY(ChatMessage::text(page->state().messages()[1]).startsWith(QStringLiteral("سطر")));
        QCOMPARE(list->topOf(seen->first) - list->offset(), seen->second);
    }

    void gapBehindAFullPage()
    {
        conversation->set(messageRange(1, 10));
        openClass();
        QTRY_COMPARE(page->state().messages().size(), 10);
        QVERIFY(!page->state().hasOlder());
        conversation->set(messageRange(1000, 1199));
        QTRY_COMPARE(shownIds().first(), 1000);
        QCOMPARE(page->state().messages().size(), 200);
        QTRY_VERIFY(shown("olderMessages"));
    }

    void hungPollEnds()
    {
        TuningScope tuning;
        tuning->chatRead = 300ms;
        conversation->set(messageRange(1, 3));
        conversation->hangNewest = true;
        openClass();
        QTRY_VERIFY(shown("retryLoad"));
        conversation->hangNewest = false;
        QTRY_COMPARE(page->state().messages().size(), 3);
        QTRY_VERIFY(shown("messageList"));
    }

    void membersSheet()
    {
        openClass();
        QTRY_COMPARE(page->state().members().size(), 2);
        button("membersButton")->click();
        QTRY_VERIFY(app->navigator()->topOverlay());
        QWidget *sheet = app->navigator()->topOverlay();
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("membersTitle"))->text(), QStringLiteral("اعضای کلاس"));
        const auto names = sheet->findChildren<QLabel *>(QStringLiteral("memberName"));
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0]->text(), QStringLiteral("علی"));
        QCOMPARE(sheet->findChildren<QLabel *>(QStringLiteral("memberRole"))[1]->text(), QString());
        QVERIFY(sheet->geometry().bottom() >= app->navigator()->height() - 2);
        // The list under the rows is as white as the sheet, not the window's grey.
        const auto *list = sheet->findChild<QAbstractScrollArea *>(QStringLiteral("membersList"));
        QVERIFY(list);
        const QImage picture = sheet->grab().toImage();
        const QPoint blank = list->mapTo(sheet, QPoint(list->width() / 2, list->height() - 6));
        QCOMPARE(picture.pixelColor(blank * picture.devicePixelRatio()), QColor(Qt::white));
    }

    void closingDuringRequestsShowsNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("load") << "load";
        QTest::newRow("older") << "older";
    }
    void closingDuringRequestsShowsNothing()
    {
        QFETCH(QString, what);
        conversation->set(messageRange(1, 300));
        if (what == "load")
            conversation->hangNewest = true;
        openClass();
        if (what == "older") {
            QTRY_COMPARE(page->state().messages().size(), 200);
            conversation->olderDelayMs = 5000;
            page->older();
            QTRY_VERIFY(page->state().loadingOlder());
        }
        QTRY_VERIFY(server->requestCount() >= 1);
        leave();
        QVERIFY(app->errorToasts().isEmpty());
    }
};

QTEST_MAIN(ConversationTest)
#include "tst_conversation.moc"
