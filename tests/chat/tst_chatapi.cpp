/*
 * Tests ChatApi against a FakeServer. It covers exact request shapes for listing, marking read,
 * sending and uploading, upload content types, and how statuses and bodies become ChatFailure
 * messages. It also covers download bytes and refused addresses, direct-chat paths, response
 * shapes, field readers, missing or expired tokens, transport failures and disposal mid-request.
 * runJson, runVoid and runBytes start a call and record into a shared ChatOutcome whether it
 * finished, its value or file bytes, and the kind and text of any exception. Each test starts a
 * call, then waits with QTRY_VERIFY on done while the event loop carries the request.
 */
#include <QtTest>

#include <QDir>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>

#include <memory>
#include <utility>

#include "TuningScope.h"
#include "FakeServer.h"
#include "../roads/RoadHarness.h"
#include "TestApp.h"

#include "ListItem/ChatMessage.h"
#include "Server/ChatApi.h"
#include "Platform/PrivateFiles.h"
#include "Platform/Workers.h"
#include "Server/Addresses.h"
#include "Server/LearningApi.h"

using namespace std::chrono_literals;

namespace {
const QString Token = QStringLiteral("chat-token");

struct ChatOutcome {
    // Set last, after the value or error is recorded, so a test that waits on it sees the rest
    // filled in.
    bool done = false;
    std::optional<Json> value;
    QByteArray bytes;
    // An empty kind means the call succeeded.
    QString kind; // "ChatFailure", "FormatFailure" or another type's name
    QString text;
};

template <class Start> QCoro::Task<> runJson(Start start, std::shared_ptr<ChatOutcome> outcome)
{
    // start() is called inside the try, so a throw while starting is recorded the same way as one
    // while awaiting.
    try {
        auto task = start();
        outcome->value = co_await std::move(task);
    } catch (const ChatFailure &e) {
        outcome->kind = QStringLiteral("ChatFailure");
        outcome->text = e.message;
    } catch (const FormatFailure &e) {
        outcome->kind = QStringLiteral("FormatFailure");
    } catch (const std::exception &e) {
        // typeid names are implementation-defined, so tests only compare this to empty or to the
        // two fixed names.
        outcome->kind = QString::fromLatin1(typeid(e).name());
        outcome->text = QString::fromUtf8(e.what());
    }
    outcome->done = true;
}

template <class Start> QCoro::Task<> runVoid(Start start, std::shared_ptr<ChatOutcome> outcome)
{
    try {
        auto task = start();
        co_await std::move(task);
    } catch (const ChatFailure &e) {
        outcome->kind = QStringLiteral("ChatFailure");
        outcome->text = e.message;
    } catch (const FormatFailure &) {
        outcome->kind = QStringLiteral("FormatFailure");
    } catch (const std::exception &e) {
        // Unlike runJson, no text is kept for other exceptions.
        outcome->kind = QString::fromLatin1(typeid(e).name());
    }
    outcome->done = true;
}

// A download: the bytes of the file it answers.
template <class Start> QCoro::Task<> runBytes(Start start, std::shared_ptr<ChatOutcome> outcome)
{
    try {
        auto task = start();
        // The call answers a file path, and the test compares that file's contents. If the file
        // cannot be opened, bytes stay empty.
        const QString path = co_await std::move(task);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            outcome->bytes = file.readAll();
    } catch (const ChatFailure &e) {
        outcome->kind = QStringLiteral("ChatFailure");
        outcome->text = e.message;
    } catch (const std::exception &e) {
        outcome->kind = QString::fromLatin1(typeid(e).name());
    }
    outcome->done = true;
}
} // namespace

class ChatApiTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;
    QPointer<QWidget> page;
    std::unique_ptr<ChatApi> api;
    std::unique_ptr<QTemporaryDir> folder;

    std::shared_ptr<ChatOutcome> messages(const QString &path)
    {
        // The task is started and not kept. The shared outcome keeps the record alive for the
        // coroutine.
        auto outcome = std::make_shared<ChatOutcome>();
        ChatApi *road = api.get();
        // start runs at once, so the raw pointer is used before this helper returns.
        runJson([road, path] { return road->messages(path); }, outcome);
        return outcome;
    }
    std::shared_ptr<ChatOutcome> download(const QString &path)
    {
        auto outcome = std::make_shared<ChatOutcome>();
        ChatApi *road = api.get();
        runBytes([road, path] { return road->download(path); }, outcome);
        return outcome;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        folder = std::make_unique<QTemporaryDir>();
        PrivateFiles::setTemporaryRootForTests(folder->path());
        app->credentials().values[AccessTokenKey] = Token;
        app->preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        // A page from the road harness, named RoadPage, that the ChatApi is bound to.
        page = makePage();
        app->setPage(page);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
        api = std::make_unique<ChatApi>(page);
    }

    void cleanup()
    {
        // The api goes before the app and server, so nothing is left talking to them.
        api.reset();
        app.reset();
        server.reset();
        PrivateFiles::setTemporaryRootForTests({});
        folder.reset();
    }

    QStringList privateFiles() const
    {
        // Hidden files are included, so a hidden temporary file left behind would also fail the
        // checks.
        return QDir(PrivateFiles::temporaryFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    void exactRequests()
    {
        server->on("GET", "/api/chat/classes/7/messages",
                   FakeResponse::json({{"items", Json::array({{{"messageId", 1}}})}}));
        server->on("POST", "/api/chat/classes/7/read", FakeResponse::empty(204));
        server->on("POST", "/api/chat/classes/7/messages", FakeResponse::json({{"messageId", 2}}));
        server->on("POST", "/api/chat/classes/7/messages/attachment", FakeResponse::json(Json::object()));

        // Each call is awaited before the next starts, so the server records the requests in this
        // order.
        const auto list = messages(ChatApi::classPath(7));
        QTRY_VERIFY(list->done);
        QCOMPARE(list->kind, QString());
        QCOMPARE(list->value->size(), size_t(1));

        ChatApi *road = api.get();
        auto read = std::make_shared<ChatOutcome>();
        runVoid([road] { return road->markRead(7); }, read);
        QTRY_VERIFY(read->done);
        auto sent = std::make_shared<ChatOutcome>();
        runVoid([road] { return road->send(ChatApi::classPath(7), QStringLiteral("سلام")); }, sent);
        QTRY_VERIFY(sent->done);
        auto uploaded = std::make_shared<ChatOutcome>();
        QList<std::pair<qint64, qint64>> progress;
        const ChatApi::Progress onProgress = [&progress](qint64 done, qint64 total) { progress.append({done, total}); };
        runVoid(
            [road, onProgress] {
                return road->upload(ChatApi::classPath(7), QByteArray("RIFF1234"), QStringLiteral("voice-1.WAV"),
                                    onProgress);
            },
            uploaded);
        QTRY_VERIFY(uploaded->done);
        // Concatenated kinds are empty only when all three calls succeeded.
        QCOMPARE(read->kind + sent->kind + uploaded->kind, QString());

        const QList<FakeRequest> requests = server->requests();
        QCOMPARE(requests.size(), 4);
        // Every request carries the bearer token and either has no Accept header or accepts
        // anything.
        for (const FakeRequest &r : requests) {
            QCOMPARE(r.header("Authorization"), "Bearer " + Token.toUtf8());
            QVERIFY(!r.hasHeader("Accept") || r.header("Accept") == "*/*");
        }
        QCOMPARE(requests[0].method, QStringLiteral("GET"));
        QVERIFY(!requests[0].hasHeader("Content-Type"));
        // markRead: an empty POST with its length and no type.
        QCOMPARE(requests[1].path, QStringLiteral("/api/chat/classes/7/read"));
        QCOMPARE(requests[1].header("Content-Length"), QByteArray("0"));
        QVERIFY(!requests[1].hasHeader("Content-Type"));
        QCOMPARE(requests[2].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(requests[2].body, QByteArray(R"({"text":"سلام"})"));
        // An upload is one multipart part named "file". The file name keeps its case, and the type
        // comes from the extension, ignoring case: voice-1.WAV gives audio/wav.
        QCOMPARE(requests[3].parts.size(), 1);
        const FakePart &file = requests[3].parts.first();
        QCOMPARE(file.name, QStringLiteral("file"));
        QCOMPARE(file.fileName, std::optional<QString>(QStringLiteral("voice-1.WAV")));
        QCOMPARE(file.contentType, QByteArray("audio/wav"));
        QCOMPARE(file.content, QByteArray("RIFF1234"));
        QVERIFY(!progress.isEmpty());
        // The last progress report has done equal to total.
        QCOMPARE(progress.last().first, progress.last().second);
    }

    void uploadTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        // Types come from the extension, ignoring case. An unknown extension or no extension gives
        // application/octet-stream.
        QTest::newRow("pdf") << "a.pdf" << QByteArray("application/pdf");
        QTest::newRow("wav") << "a.wav" << QByteArray("audio/wav");
        QTest::newRow("upper case") << "A.JPG" << QByteArray("image/jpeg");
        QTest::newRow("docx") << "r.docx"
                              << QByteArray("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
        QTest::newRow("unknown") << "setup.exe" << QByteArray("application/octet-stream");
        QTest::newRow("no extension") << "README" << QByteArray("application/octet-stream");
    }
    void uploadTypes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        QCOMPARE(ChatApi::uploadType(name), type);
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        const QByteArray json = "application/json";
        // A JSON body speaks only when typed application/json. Its "message" beats "title", a
        // non-string message is written as text (7 gives "7"), and a null message falls back to
        // the title. An empty object gives FailedText. A 413 gives TooLargeText unless it has a
        // JSON message, a 403 with a list gives ForbiddenText, and other unreadable bodies give
        // NotReceivedText.
        QTest::newRow("500 title") << 500 << QByteArray(R"({"title": "T"})") << json << "T";
        QTest::newRow("500 message wins") << 500 << QByteArray(R"({"message": "M", "title": "T"})") << json << "M";
        QTest::newRow("500 numeric message") << 500 << QByteArray(R"({"message": 7})") << json << "7";
        QTest::newRow("500 null message") << 500 << QByteArray(R"({"message": null, "title": "T"})") << json << "T";
        QTest::newRow("500 empty object") << 500 << QByteArray("{}") << json << ChatApi::FailedText;
        QTest::newRow("413 text") << 413 << QByteArray("Request Entity Too Large") << QByteArray("text/plain")
                                  << ChatApi::TooLargeText;
        QTest::newRow("413 empty") << 413 << QByteArray() << QByteArray() << ChatApi::TooLargeText;
        QTest::newRow("413 message") << 413 << QByteArray(R"({"message": "M"})") << json << "M";
        QTest::newRow("403 list") << 403 << QByteArray("[1]") << json << ChatApi::ForbiddenText;
        QTest::newRow("404 html") << 404 << QByteArray("<html>x</html>") << QByteArray("text/html")
                                  << ChatApi::NotReceivedText;
        // JSON only when typed so: text that looks like it never speaks for the server.
        QTest::newRow("500 JSON-looking text")
            << 500 << QByteArray(R"({"message":"PLAIN"})") << QByteArray("text/plain") << ChatApi::NotReceivedText;
        QTest::newRow("413 JSON-looking text")
            << 413 << QByteArray(R"({"message":"PLAIN"})") << QByteArray("text/plain") << ChatApi::TooLargeText;
        QTest::newRow("500 untyped JSON")
            << 500 << QByteArray(R"({"message":"PLAIN"})") << QByteArray() << ChatApi::NotReceivedText;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        server->on("GET", "/api/chat/classes/1/messages", FakeResponse::bytes(body, status, contentType));
        const auto outcome = messages(ChatApi::classPath(1));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->kind, QStringLiteral("ChatFailure"));
        QCOMPARE(outcome->text, message);
        // A failure leaves toasts to the caller, and it does not sign out: the token is kept.
        QVERIFY(app->errorToasts().isEmpty());
        QVERIFY(app->credentials().values.contains(AccessTokenKey));
    }

    void downloadFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Download error bodies are read the same way. Bytes that are not valid UTF-8 give
        // NotReceivedText, and no private file is left behind.
        QTest::newRow("JSON in the bytes") << QByteArray(R"({"message": "M"})") << "M";
        QTest::newRow("not UTF-8") << QByteArray("{\"message\": \"\xff\"}") << ChatApi::NotReceivedText;
    }
    void downloadFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server->on("GET", "/api/chat/attachments/9", FakeResponse::bytes(body, 500, "application/json"));
        const auto outcome = download(QStringLiteral("/api/chat/attachments/9"));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->text, message);
        QCOMPARE(privateFiles(), QStringList());
    }

    void downloadsBytes()
    {
        // The explicit length of 18 keeps the embedded zero byte.
        const QByteArray pdf("%PDF-1.4 \x00\x01 binary", 18);
        // A successful download is saved as it is, even when typed as JSON.
        server->on("GET", "/api/chat/attachments/3", FakeResponse::bytes(pdf, 200, "application/json"));
        const auto outcome = download(QStringLiteral("/api/chat/attachments/3"));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->kind, QString());
        QCOMPARE(outcome->bytes, pdf);
    }

    void downloadRefusals_data()
    {
        QTest::addColumn<QString>("path");
        // Addresses must begin with "/api/chat/" and hold no dot-dot or backslash, even
        // percent-encoded in either case. These are refused before any request is sent.
        QTest::newRow("dot dot") << "/api/chat/../x";
        QTest::newRow("no slash behind chat") << "/api/chatx";
        QTest::newRow("no leading slash") << "api/chat/x";
        QTest::newRow("encoded dot dot") << "/api/chat/%2e%2e/auth";
        QTest::newRow("encoded upper case") << "/api/chat/%2E%2E/auth";
        QTest::newRow("encoded backslash") << "/api/chat/a%5c..%5cauth";
    }
    void downloadRefusals()
    {
        QFETCH(QString, path);
        const auto outcome = download(path);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->text, ChatApi::InvalidFileAddressText);
        // Waits for the roads to settle before counting, so a late request would still be seen.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 0);
    }

    void directPaths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "teacher"
                               << "/api/chat/direct/teacher/5/messages";
        QTest::newRow("slash encoded") << "a/b"
                                       << "/api/chat/direct/a%2Fb/5/messages";
        QTest::newRow("dot dot refused") << ".."
                                         << "";
        QTest::newRow("dot refused") << "."
                                     << "";
        QTest::newRow("empty refused") << ""
                                       << "";
    }
    void directPaths()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QCOMPARE(ChatApi::directPath(kind, 5).value_or(QString()), path);
    }

    void wrongShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        // A missing or null items field reads as an empty list. Items that are not a list, a
        // top-level list, or text that is not JSON each throw FormatFailure.
        QTest::newRow("no items") << QByteArray("{}") << QString() << 0;
        QTest::newRow("null items") << QByteArray(R"({"items": null})") << QString() << 0;
        QTest::newRow("items an object") << QByteArray(R"({"items": {}})") << "FormatFailure" << 0;
        QTest::newRow("a list") << QByteArray("[]") << "FormatFailure" << 0;
        QTest::newRow("not JSON") << QByteArray("{oops") << "FormatFailure" << 0;
    }
    void wrongShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(int, count);
        // The list reader is not tied to message paths, so the recipients path is read the same
        // way.
        server->on("GET", "/api/chat/recipients", FakeResponse::bytes(body, 200, "application/json"));
        const auto outcome = messages(QStringLiteral("/api/chat/recipients"));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->kind, kind);
        if (kind.isEmpty())
            QCOMPARE(int(outcome->value->size()), count);
    }

    void messageFields()
    {
        // Ids must be JSON integers; a string or a fraction throws. isMine counts only a boolean
        // true. Size drops its fraction (1025.9 gives 1025), reads as 0 when missing, and throws
        // on negative, huge or text values. A missing content type gives octet-stream, and an
        // attachment that is not an object reads as null.
        QCOMPARE(ChatMessage::id(Json{{"messageId", 12}}), 12);
        QVERIFY_THROWS_EXCEPTION(FormatFailure, ChatMessage::id(Json{{"messageId", "12"}}));
        QVERIFY_THROWS_EXCEPTION(FormatFailure, ChatMessage::id(Json{{"messageId", 12.5}}));
        QVERIFY_THROWS_EXCEPTION(FormatFailure, ChatMessage::id(Json::object()));
        QVERIFY(ChatMessage::isMine(Json{{"isMine", true}}));
        QVERIFY(!ChatMessage::isMine(Json{{"isMine", "true"}}));
        QVERIFY(!ChatMessage::isMine(Json{{"isMine", 1}}));
        QCOMPARE(ChatAttachment::size(Json{{"size", 1025.9}}), 1025);
        QCOMPARE(ChatAttachment::size(Json::object()), 0);
        QVERIFY_THROWS_EXCEPTION(FormatFailure, ChatAttachment::size(Json{{"size", -1}}));
        QVERIFY_THROWS_EXCEPTION(FormatFailure, ChatAttachment::size(Json{{"size", 1e300}}));
        QVERIFY_THROWS_EXCEPTION(FormatFailure, ChatAttachment::size(Json{{"size", "12"}}));
        QCOMPARE(ChatAttachment::contentType(Json::object()), QStringLiteral("application/octet-stream"));
        QVERIFY(ChatMessage::attachment(Json{{"attachment", "x"}}) == nullptr);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<qint64>("read"); // -999: nothing
        const qint64 none = -999;
        // The fraction is dropped before the bounds are checked: 3.7 reads as 3, while 0.5 reads
        // as 0, which falls under 1 and gives nothing. A value past 2^63 and a quoted number also
        // give nothing.
        QTest::newRow("inside") << QByteArray("5") << qint64(1) << qint64(10) << qint64(5);
        QTest::newRow("at the lower bound") << QByteArray("1") << qint64(1) << qint64(10) << qint64(1);
        QTest::newRow("zero under a positive bound") << QByteArray("0") << qint64(1) << qint64(10) << none;
        QTest::newRow("under a positive bound") << QByteArray("3") << qint64(4) << qint64(10) << none;
        QTest::newRow("above") << QByteArray("11") << qint64(1) << qint64(10) << none;
        QTest::newRow("negative under") << QByteArray("-2") << qint64(-1) << qint64(10) << none;
        QTest::newRow("negative inside") << QByteArray("-1") << qint64(-1) << qint64(10) << qint64(-1);
        QTest::newRow("past 2^63") << QByteArray("18446744073709551615") << qint64(0) << qint64(INT64_MAX) << none;
        QTest::newRow("fraction dropped") << QByteArray("3.7") << qint64(1) << qint64(10) << qint64(3);
        QTest::newRow("fraction under") << QByteArray("0.5") << qint64(1) << qint64(10) << none;
        QTest::newRow("text") << QByteArray("\"5\"") << qint64(1) << qint64(10) << none;
    }
    void wholeNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(qint64, read);
        // Wraps the value as {"n": value}, so each row tests one JSON number or string.
        const Json map = JsonText::parse("{\"n\":" + value + "}");
        const std::optional<qint64> expected = read == -999 ? std::nullopt : std::optional<qint64>(read);
        QCOMPARE(ChatValues::whole(map, "n", min, max), expected);
    }

    void missingToken_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("none") << false;
        QTest::newRow("empty") << true;
    }
    void missingToken()
    {
        QFETCH(bool, empty);
        // An absent token and an empty one behave alike: SessionExpiredText, no request sent, and
        // the login page on top.
        if (empty)
            app->credentials().values[AccessTokenKey] = QString();
        else
            app->credentials().values.remove(AccessTokenKey);
        const auto outcome = messages(ChatApi::classPath(1));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->text, ChatApi::SessionExpiredText);
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 0);
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
    }

    void expiredSignsOutOnce()
    {
        int signOuts = 0;
        // Counts every pagesChanged that leaves LoginPage on top.
        QObject::connect(app->navigator(), &Navigator::pagesChanged, app->navigator(), [&] {
            if (topPageName(app->navigator()) == QLatin1String("LoginPage"))
                ++signOuts;
        });
        server->on("GET", "/api/chat/classes/1/messages", FakeResponse::json({{"message", "M"}}, 401));
        const auto first = messages(ChatApi::classPath(1));
        // Both requests are in flight together and both get a 401. Each reports expiry, but the
        // sign-out happens once and the token is removed.
        const auto second = messages(ChatApi::classPath(1));
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(first->text, ChatApi::SessionExpiredText);
        QCOMPARE(second->text, ChatApi::SessionExpiredText);
        QCOMPARE(signOuts, 1);
        QVERIFY(!app->credentials().values.contains(AccessTokenKey));
    }

    void transportFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused port") << "refused";
        QTest::newRow("cut off") << "cut";
        QTest::newRow("read deadline") << "hung";
    }
    void transportFailures()
    {
        TuningScope tuning;
        QFETCH(QString, kind);
        LogCapture log;
        std::unique_ptr<FakeServer> other;
        // The other server is started and destroyed at once, so its address refuses connections.
        if (kind == "refused") {
            other = std::make_unique<FakeServer>();
            Addresses::setBaseUrlForTests(other->baseUrl());
            other.reset();
        } else if (kind == "cut") {
            server->on("GET", "/api/chat/classes/1/messages", FakeResponse::cutOff());
        } else {
            // A 200 ms read deadline ends the hung request. All three cases give ConnectionText
            // and exactly one log line with the network prefix.
            tuning->chatRead = 200ms;
            server->on("GET", "/api/chat/classes/1/messages", FakeResponse::never());
        }
        const auto outcome = messages(ChatApi::classPath(1));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->text, ChatApi::ConnectionText);
        QCOMPARE(log.linesStartingWith(QStringLiteral("Chat network failure: ")).size(), 1);
    }

    void sendsHaveNoReadDeadline()
    {
        TuningScope tuning;
        tuning->chatRead = 100ms;
        // The 400 ms answer is past the 100 ms read deadline and still succeeds.
        server->on("POST", "/api/chat/classes/1/messages", FakeResponse::json(Json::object()).withDelay(400));
        auto outcome = std::make_shared<ChatOutcome>();
        ChatApi *road = api.get();
        runVoid([road] { return road->send(ChatApi::classPath(1), QStringLiteral("x")); }, outcome);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->kind, QString());
    }

    void disposeMidRequest()
    {
        server->on("GET", "/api/chat/classes/1/messages", FakeResponse::never());
        const auto outcome = messages(ChatApi::classPath(1));
        // Waits until the request reaches the server, so dispose ends a request that is really in
        // flight.
        QVERIFY(server->waitForRequests(1));
        api->dispose();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->text, ChatApi::ConnectionText);
    }

    void disposeWhileALargeAnswerIsDecoded_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("sentFirst");
        // Past what the window's thread keeps itself, so the rest goes to a worker.
        QTest::newRow("the whole body sent") << qsizetype(1536 * 1024) << qsizetype(-1);
        // 1.5 MiB is sent whole. For 6 MiB, the server sends 3 MiB and holds the rest.
        QTest::newRow("the rest held by the server") << qsizetype(6 * 1024 * 1024) << qsizetype(3 * 1024 * 1024);
    }
    void disposeWhileALargeAnswerIsDecoded()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, sentFirst);
        // A request whose body a worker still reads when the road is disposed ends all the
        // same. The one worker is busy until then, so what the reader hands over waits.
        struct BusyWorkers {
            QThreadPool *pool = Workers::pool();
            const int most = pool->maxThreadCount();
            QSemaphore started;
            QSemaphore free;
            bool freed = false;
            // Caps the pool at one thread and parks that thread on a semaphore. Acquiring started
            // means the constructor returns only once the worker is occupied.
            BusyWorkers()
            {
                pool->setMaxThreadCount(1);
                pool->start([this] {
                    started.release();
                    free.acquire();
                });
                started.acquire();
            }
            void release()
            {
                // std::exchange makes release run once, whether it is called by the test or by the
                // destructor.
                if (!std::exchange(freed, true))
                    free.release();
            }
            ~BusyWorkers()
            {
                // Frees the worker, waits for the pool, then restores its old thread limit.
                release();
                pool->waitForDone();
                pool->setMaxThreadCount(most);
            }
        } busy;
        // A JSON list holding one string. The quotes and brackets add 4 bytes, so the body is
        // exactly size bytes; 1536 * 1024 gives 1572864.
        const QByteArray body = "[\"" + QByteArray(size - 4, 'a') + "\"]";
        server->on("GET", "/api/chat/classes/1/messages",
                   sentFirst < 0 ? FakeResponse::bytes(body, 200, "application/json")
                                 : FakeResponse::held(body, sentFirst, true, "application/json"));
        const auto outcome = messages(ChatApi::classPath(1));
        // The large body's waiting file: the reader has handed the rest to the worker.
        QTRY_VERIFY(!privateFiles().isEmpty());
        api->dispose();
        busy.release();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->text, ChatApi::ConnectionText);
        // After the roads settle, the large body's waiting file has been removed.
        QVERIFY(settleRoads());
        QCOMPARE(privateFiles(), QStringList());
    }

    void goneWhileReadingTheToken()
    {
        // Reading the token takes 100 ms, and the api is destroyed within that time. The call ends
        // with ConnectionText and never reaches the server.
        app->credentials().delayMs = 100;
        const auto outcome = messages(ChatApi::classPath(1));
        api.reset();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->text, ChatApi::ConnectionText);
        // The token has arrived by now and found the road closed.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 0);
    }
};

QTEST_MAIN(ChatApiTest)
#include "tst_chatapi.moc"
