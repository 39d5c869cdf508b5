/*
 * Exercises LearningApi::request against a fake server. The cases cover a normal answer with its
 * headers and body, a missing or empty token, a 401, error statuses and how their message is
 * chosen, answers that are not objects, connection failures, upload progress, and the connect,
 * send and total deadlines. Each request is started with the test page's guard as its context;
 * leavePage swaps the page out and waits until that guard is null. SilentServer accepts
 * connections and never answers. TuningScope shortens the deadlines so the timeout tests finish
 * quickly.
 */
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "TuningScope.h"
#include "FakeServer.h"
#include "RoadHarness.h"
#include "TestApp.h"

#include "Server/ChatSession.h"
#include "Server/Addresses.h"
#include "Server/LearningApi.h"

using namespace std::chrono_literals;

namespace {
// This is the token stored at init; tests compare the Authorization header against it.
const QString Token = QStringLiteral("learning-token");

// Accepts connections and never says or reads anything.
class SilentServer : public QTcpServer
{
public:
    // Listening on port 0 of localhost picks a free port; url builds a base URL on that port with
    // the scheme asked.
    SilentServer() { listen(QHostAddress::LocalHost); }
    QString url(const QString &scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(serverPort());
    }

protected:
    // Sockets are parented to the server, so they stay open until it is destroyed; nothing is ever
    // read from them or written to them.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setReadBufferSize(1); // keeps the client's body from draining into our buffer
        // Together with the one-byte read buffer, a 4096-byte kernel receive buffer lets only a
        // little of a body in, so a large upload stalls.
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    }
};
} // namespace

class LearningApiTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    std::unique_ptr<FakeServer> server;
    // This pointer becomes null when the page is deleted, which leavePage waits for.
    QPointer<QWidget> page;

    // The page pointer is read once, here, and captured by value, so a request started after
    // leavePage gets a null context.
    std::shared_ptr<Outcome> request(QString method, QString path, LearningData data = {}, UploadProgress progress = {})
    {
        QWidget *context = page;
        return start([=] { return LearningApi::request(context, method, path, data, progress); });
    }

    void leavePage()
    {
        // Replacing the whole stack deletes the road page; the test waits for that so later
        // requests really have no page.
        app->navigator()->pushAndRemoveUntil(makePage(QStringLiteral("Elsewhere")));
        QTRY_VERIFY(page.isNull());
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TestApp>();
        server = std::make_unique<FakeServer>();
        Addresses::setBaseUrlForTests(server->baseUrl());
        app->credentials().values[AccessTokenKey] = Token;
        app->preferences().values[QStringLiteral("isLogin")] = QStringLiteral("true");
        page = makePage();
        app->setPage(page);
        // Tests begin only once the road page is on top.
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("RoadPage"));
    }

    void cleanup()
    {
        app.reset();
        server.reset();
    }

    void chatBaseUrlDropsTrailingSlashes_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("one") << "/";
        QTest::newRow("two") << "//";
    }

    // With one or two trailing slashes on the base, chatBaseUrl must return the bare root; the
    // request that follows must still reach a path without a doubled slash.
    void chatBaseUrlDropsTrailingSlashes()
    {
        QFETCH(QString, suffix);
        const QString root = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
        Addresses::setBaseUrlForTests(root + suffix);
        QCOMPARE(chatBaseUrl(), root);
        server->on("GET", "/api/attendance/report", FakeResponse::json({{"items", Json::array()}}));
        const auto outcome = request("GET", "/api/attendance/report");
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());
        QCOMPARE(server->lastRequest().path, QStringLiteral("/api/attendance/report"));
    }

    void answers()
    {
        // The handler echoes the parsed request body back, so the test can compare what arrived
        // with what was sent.
        server->on("POST", "/api/learning/classes/4/tasks", [](const FakeRequest &r) {
            return FakeResponse::json({{"echo", r.json()}, {"id", 12}});
        });
        const Json body = {{"title", "تمرین"}, {"score", 20}};
        const auto outcome = request("POST", "/api/learning/classes/4/tasks", body);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QString());
        QCOMPARE((*outcome->value)["echo"], body);
        const FakeRequest sent = server->lastRequest();
        QCOMPARE(sent.header("Authorization"), "Bearer " + Token.toUtf8());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // The body must be compact JSON with the keys in the order written.
        QCOMPARE(sent.body, QByteArray(R"({"title":"تمرین","score":20})"));
    }

    void missingToken_data()
    {
        QTest::addColumn<bool>("emptyToken");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none, page shown") << false << true;
        QTest::newRow("empty, page shown") << true << true;
        QTest::newRow("none, page gone") << false << false;
    }

    // A removed key and an empty value are treated alike. No request reaches the server, and the
    // failure reads as an expired session. The session is ended (isLogin cleared, LoginPage shown)
    // only when a page was still shown.
    void missingToken()
    {
        QFETCH(bool, emptyToken);
        QFETCH(bool, shown);
        if (emptyToken)
            app->credentials().values[AccessTokenKey] = QString();
        else
            app->credentials().values.remove(AccessTokenKey);
        if (!shown)
            leavePage();
        // The page's guard: null once the page is gone (never a pointer to the deleted page).
        QWidget *context = page;
        const auto outcome = start([=] { return LearningApi::request(context, "GET", "/api/institute-profile"); });
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QStringLiteral("LearningFormatError"));
        QCOMPARE(outcome->failureText, LearningApi::SessionExpiredText);
        // Waiting for the roads to go idle first means that a request sent late would still be
        // counted.
        QVERIFY(waitForRoadsIdle());
        QTRY_COMPARE(server->requestCount(), 0);
        QCOMPARE(app->preferences().values.contains(QStringLiteral("isLogin")), !shown);
        if (shown)
            QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
        QVERIFY(app->errorToasts().isEmpty());
    }

    void expired_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("page shown") << true;
        QTest::newRow("page gone") << false;
    }

    // When the page is left, the 401 is delayed 300 ms so leavePage finishes first; in both rows
    // the token is removed and LoginPage shown.
    void expired()
    {
        QFETCH(bool, shown);
        server->on("GET", "/api/learning/classes/1/sessions",
                   FakeResponse::json({{"message", "x"}}, 401).withDelay(shown ? 0 : 300));
        const auto outcome = request("GET", "/api/learning/classes/1/sessions");
        if (!shown)
            leavePage();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureText, LearningApi::SessionExpiredText);
        // The token it carried is still the stored one: the session ends, whichever page asked.
        QTRY_VERIFY(!app->credentials().values.contains(AccessTokenKey));
        QTRY_COMPARE(topPageName(app->navigator()), QStringLiteral("LoginPage"));
    }

    void failedStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        const QByteArray json = "application/json";
        // How the message is chosen: a string message is used as is, and a numeric one is turned
        // into text ("7"). A null message, or a title alone, falls back to ForbiddenText. HTML, an
        // array or an empty body give FailedText.
        QTest::newRow("404 with message") << 404 << QByteArray(R"({"message": "یافت نشد"})") << json << "یافت نشد";
        QTest::newRow("403 title only") << 403 << QByteArray(R"({"title": "T"})") << json << LearningApi::ForbiddenText;
        QTest::newRow("400 message null")
            << 400 << QByteArray(R"({"message": null})") << json << LearningApi::ForbiddenText;
        QTest::newRow("422 numeric message") << 422 << QByteArray(R"({"message": 7})") << json << "7";
        QTest::newRow("500 HTML") << 500 << QByteArray("<html><body>error</body></html>") << QByteArray("text/html")
                                  << LearningApi::FailedText;
        QTest::newRow("400 array") << 400 << QByteArray("[1]") << json << LearningApi::FailedText;
        QTest::newRow("502 empty") << 502 << QByteArray() << QByteArray() << LearningApi::FailedText;
    }

    void failedStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        server->on("PUT", "/api/x", FakeResponse::bytes(body, status, contentType));
        const auto outcome = request("PUT", "/api/x", Json::object());
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QStringLiteral("LearningFormatError"));
        QCOMPARE(outcome->failureText, message);
        // Failures other than 401 keep the token and show no toast.
        QVERIFY(app->credentials().values.contains(AccessTokenKey));
        QVERIFY(app->errorToasts().isEmpty());
    }

    void answerThatIsNoObject_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("204") << 204 << QByteArray();
        QTest::newRow("200 array") << 200 << QByteArray("[1]");
        QTest::newRow("200 text") << 200 << QByteArray("done");
    }

    // A 204, an array or plain text all count as FormatFailure, unlike the LearningFormatError
    // given for failed statuses.
    void answerThatIsNoObject()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server->on("DELETE", "/api/x",
                   FakeResponse::bytes(body, status, body.isEmpty() ? QByteArray() : "application/json"));
        const auto outcome = request("DELETE", "/api/x");
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QStringLiteral("FormatFailure"));
    }

    void clientFailure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused") << "refused";
        QTest::newRow("closed mid-answer") << "cut";
        QTest::newRow("TLS not trusted") << "tls";
    }

    void clientFailure()
    {
        QFETCH(QString, kind);
        std::unique_ptr<FakeServer> other;
        if (kind == "refused") {
            // A fresh server supplies a port, and resetting it closes that port, so the base URL
            // points where nothing listens.
            other = std::make_unique<FakeServer>();
            Addresses::setBaseUrlForTests(other->baseUrl());
            other.reset();
        } else if (kind == "cut") {
            server->on("GET", "/api/x", FakeResponse::cutOff());
        } else {
            // The TLS row is skipped where the fake server cannot serve TLS.
            FAKESERVER_SKIP_WITHOUT_TLS();
            other = std::make_unique<FakeServer>(FakeServer::Transport::Tls);
            Addresses::setBaseUrlForTests(other->baseUrl());
        }
        const auto outcome = request("GET", "/api/x");
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failureKind, QStringLiteral("LearningFormatError"));
        QCOMPARE(outcome->failureText, LearningApi::ConnectionText);
    }

    // Progress is reported for a 3 MiB file. The total must exceed the file size because the
    // multipart framing and the Title field add bytes, and the last report must have sent equal to
    // total.
    void uploadProgress()
    {
        server->on("POST", "/api/learning/classes/2/tasks", FakeResponse::json({{"isSuccess", true}}));
        QList<std::pair<qint64, qint64>> reports;
        const UploadProgress progress = [&reports](qint64 sent, qint64 total) { reports.append({sent, total}); };
        MultipartForm form;
        form.fields = {{"Title", "فایل"}};
        form.files = {{"File", std::nullopt, QByteArray(3 * 1024 * 1024, 'x'), QStringLiteral("big.bin")}};
        const auto outcome = request("POST", "/api/learning/classes/2/tasks", form, progress);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000);
        QCOMPARE(outcome->failureKind, QString());
        QVERIFY(!reports.isEmpty());
        QVERIFY(reports.last().second > 3 * 1024 * 1024);
        QCOMPARE(reports.last().first, reports.last().second);
        const FakeRequest sent = server->lastRequest();
        // The two parts are the Title field and the file, in that order.
        QCOMPARE(sent.parts.size(), 2);
        QCOMPARE(sent.parts[1].content.size(), 3 * 1024 * 1024);
        QCOMPARE(sent.header("Authorization"), "Bearer " + Token.toUtf8());
    }

    void readingHasATotalDeadline()
    {
        TuningScope tuning;
        tuning->learningTotal = 500ms;
        // Half of the answer, then nothing: only the whole request's deadline ends it.
        const QByteArray answer = R"({"items":[)" + QByteArray(4096, ' ') + "]}";
        server->on("GET", "/api/x", FakeResponse::held(answer, answer.size() / 2, true, "application/json"));
        const auto outcome = request("GET", "/api/x");
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 15000);
        QCOMPARE(outcome->failureText, LearningApi::ConnectionText);
    }

    // Plain TCP connects to SilentServer, but the https handshake never completes. The send
    // deadline is set to 60 s so that only the 300 ms connect deadline can end the request.
    void connectTimeout()
    {
        TuningScope tuning;
        // A TLS handshake that never completes: the connection is never up.
        SilentServer silent;
        Addresses::setBaseUrlForTests(silent.url("https"));
        tuning->learningConnect = 300ms;
        tuning->learningSend = 60s;
        const auto outcome = request("GET", "/api/x");
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QCOMPARE(outcome->failureText, LearningApi::ConnectionText);
    }

    // The 64 MiB multipart body cannot drain into SilentServer's small buffers. The connect
    // deadline is set to 60 s so that only the 500 ms send deadline fires.
    void sendTimeout()
    {
        TuningScope tuning;
        // Connected, but the body never drains: sending cannot finish.
        SilentServer silent;
        Addresses::setBaseUrlForTests(silent.url("http"));
        tuning->learningConnect = 60s;
        tuning->learningSend = 500ms;
        MultipartForm form;
        form.files = {{"File", std::nullopt, QByteArray(64 * 1024 * 1024, 'x'), std::nullopt}};
        const auto outcome = request("POST", "/api/x", form);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 15000);
        QCOMPARE(outcome->failureText, LearningApi::ConnectionText);
    }
};

QTEST_MAIN(LearningApiTest)
#include "tst_learningapi.moc"
