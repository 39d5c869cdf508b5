/*
 * Opens a class conversation page in a 1000 by 760 window and checks its look from one screen
 * grab. The messages come either from a demo server or from twelve local ones that carry a PDF and
 * a WAV attachment. The test scrolls to the newest message, types a draft, then reads one pixel of
 * the last bubble to check that its colour matches who sent it.
 */
#include "ConversationFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

// A class conversation as the user sees it. With INSTITUTE_DEMO_URL set (tools/screenshot
// --chat) it signs in to that demo server and shows its class conversation; with
// INSTITUTE_SCREENSHOT set the window is saved there, so the look can be checked by eye.
class ChatLookTest : public ConversationFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFixture({1000, 760}); }
    void cleanup() { stopFixture(); }

    void classConversation()
    {
        const QString demo = QString::fromLocal8Bit(qgetenv("INSTITUTE_DEMO_URL"));
        // An empty variable picks the local branch, which needs no network.
        if (!demo.isEmpty()) {
            Addresses::setBaseUrlForTests(demo);
            QNetworkAccessManager network;
            QNetworkRequest request(QUrl(demo + QStringLiteral("api/auth/login")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            QNetworkReply *reply = network.post(request, QByteArray(R"({"userName":"teacher","password":"demo1234"})"));
            // The reply is polled for up to ten seconds while the event loop runs.
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
            const Json answer = JsonText::parse(reply->readAll());
            // The login token is stored before open() is called, so the page starts with
            // credentials in place.
            app->credentials().values[AccessTokenKey] = QString::fromStdString(answer["token"].get<std::string>());
            reply->deleteLater();
        } else {
            Json items = messageRange(1, 12);
            items[10]["attachment"] = {{"fileName", "جزوه جلسه اول.pdf"},
                                       {"contentType", "application/pdf"},
                                       {"size", 120000},
                                       {"downloadPath", "/api/chat/attachments/1"}};
            items[11]["attachment"] = {{"fileName", "voice.wav"},
                                       {"contentType", "audio/wav"},
                                       {"size", 64044},
                                       {"downloadPath", "/api/chat/attachments/2"}};
            // Marking entry 11 as the user's own gives the grab one bubble of each side.
            items[11]["isMine"] = true;
            conversation->set(items);
        }
        ChatConversationPage::Inputs inputs;
        // The local messages are set for class 5 and the demo server's class is 1.
        inputs.classId = demo.isEmpty() ? 5 : 1;
        inputs.title = QStringLiteral("کلاس مکالمه ۱");
        open(inputs);
        QTRY_VERIFY_WITH_TIMEOUT(shown("messageList"), 15000);
        // The page must have scrolled fully down, or the last bubble could lie outside the grab.
        QTRY_VERIFY(page->messageList()->offset() == page->messageList()->maximum());
        type(QStringLiteral("سلام، فردا کلاس داریم؟"));
        // Lets the typed draft paint before the window is grabbed.
        QCoreApplication::processEvents();

        const QImage shot = app->window()->grab().toImage();
        // One's own bubble stands purple at the right, another's white at the left.
        const MessageBubble *last = page->messageList()->bubble(ChatMessage::id(page->state().messages().last()));
        QVERIFY(last);
        // Takes a point 6 px in from the bubble's right edge, halfway down, and maps it into
        // window coordinates because the image is of the whole window.
        const QPoint inLast = last->mapTo(app->window(), QPoint(last->width() - 6, last->height() / 2));
        const QColor colour = shot.pixelColor(inLast);
        // Both directions are checked: an own bubble must read blue above 150 and red below 120,
        // while a white one such as (255,255,255) fails red < 120 and must not be one's own.
        QCOMPARE(ChatMessage::isMine(page->state().messages().last()), colour.blue() > 150 && colour.red() < 120);

        const QByteArray target = qgetenv("INSTITUTE_SCREENSHOT");
        if (!target.isEmpty())
            QVERIFY(shot.save(QString::fromLocal8Bit(target), "PNG"));
    }
};

QTEST_MAIN(ChatLookTest)
#include "tst_chatlook.moc"
